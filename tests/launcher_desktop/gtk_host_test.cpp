// The GTK host in this process on a private Xvfb: messages posted from many
// threads, and a message box asked from a worker.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtkhost/gtkhost.h"
#include "platform/skin/skinwindow.h"
#include "platform/window/window.h"
#include "tests/support/Xvfb.h"

namespace {

// Allocated by a posting thread and carried as a raw pointer in a message's wParam; the handler
// that receives it frees it.
struct Payload {
  int thread;
  int index;
};

// The fields have no lock: the tests count on the host making these callbacks on the thread that
// runs RunModal, whichever thread posted.
struct Recorder : plat::SkinWindowClient {
  plat::SkinWindow* window = nullptr;
  // One list per posting thread, indexed by Payload::thread (0 to 7), so order is checked within a
  // thread and not between threads.
  std::vector<std::vector<int>> seen = std::vector<std::vector<int>>(8);
  int delivered = 0;
  int timerTicks = 0;
  void OnPaint(plat::Canvas& canvas, const plat::Rect& dirty) override { canvas.Fill(dirty, plat::Rgb(1, 2, 3)); }
  void OnMouse(uint32_t, int, int, int) override {}
  bool IsCaption(int, int) override { return true; }
  plat::CursorKind CursorAt(int, int) override { return plat::CursorKind::kArrow; }
  void OnKey(uint32_t) override {}
  void OnTimer(uint32_t) override { ++timerTicks; }
  // Takes ownership of the payload, so every message posted to this client must carry a heap
  // Payload in wParam.
  void OnMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
    std::unique_ptr<Payload> p(reinterpret_cast<Payload*>(wParam));
    seen[static_cast<size_t>(p->thread)].push_back(p->index);
    // 8 threads x 125 messages = 1000: the last delivery ends the modal loop with 1. If a message
    // were lost, this call would not be reached.
    if (++delivered == 1000) window->EndModal(1);
  }
  void OnCloseRequest() override {}
};

class GtkHost : public ::testing::Test {
 protected:
  // DISPLAY has to name the private server before Install, which needs a display to connect to.
  // Each test asserts ready_ first, since a failure here does not stop them.
  static void SetUpTestSuite() {
    xvfb_ = new testsupport::Xvfb();
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    unsetenv("PLAT_MESSAGEBOX_ANSWER");
    ready_ = xvfb_->ok() && plat::gtkhost::Install(nullptr, nullptr);
  }
  static void TearDownTestSuite() {
    plat::SetSkinWindowFactory(nullptr);
    plat::SetMessageBoxPresenter(nullptr);
    delete xvfb_;  // the private X server goes with the suite
    xvfb_ = nullptr;
  }
  static testsupport::Xvfb* xvfb_;
  static bool ready_;
};
testsupport::Xvfb* GtkHost::xvfb_ = nullptr;
bool GtkHost::ready_ = false;

TEST_F(GtkHost, ThousandMessagesFromEightThreadsInOrderPerThread) {
  ASSERT_TRUE(ready_);
  Recorder client;
  plat::SkinWindowParams params;
  params.width = 64;
  params.height = 48;
  auto window = plat::CreateSkinWindow(params, &client);
  client.window = window.get();
  window->Show();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while earlier threads are still running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 125; ++i) client.window->Post(0x500, reinterpret_cast<uintptr_t>(new Payload{t, i}), 0);
    });
  }
  // The loop runs before the joins, so messages are delivered while threads may still be posting.
  EXPECT_EQ(window->RunModal(), 1);
  for (auto& th : threads) th.join();
  EXPECT_EQ(client.delivered, 1000);
  for (const auto& list : client.seen) {
    // Asserted, not expected: the loop below indexes 125 entries.
    ASSERT_EQ(list.size(), 125u);
    for (int i = 0; i < 125; ++i) EXPECT_EQ(list[static_cast<size_t>(i)], i);
  }
}

// What the answering callback saw of the box.
struct BoxSeen {
  std::string retry, cancel;
  bool centredOnTheWindow = false;
};
// Global because the timeout callback is a plain C function pointer and can't capture; its one
// data pointer already carries the Recorder.
BoxSeen g_boxSeen;

// Gives an empty string when the dialog has no button for the response or the button has no label.
std::string ButtonLabel(GtkDialog* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
  const char* label = button ? gtk_button_get_label(GTK_BUTTON(button)) : nullptr;
  return label ? label : "";
}

TEST_F(GtkHost, WorkerMessageBoxRunsOnTheWindowThreadWhileOnlyTheWorkerWaits) {
  ASSERT_TRUE(ready_);
  Recorder client;
  plat::SkinWindowParams params;
  params.width = 64;
  params.height = 48;
  auto window = plat::CreateSkinWindow(params, &client);
  client.window = window.get();
  window->Show();
  window->SetTimer(7, 20);
  // The window's thread answers the box once the timer has run meanwhile.
  g_timeout_add(50, [](gpointer data) -> gboolean {
    auto* c = static_cast<Recorder*>(data);
    // Three ticks of the 20 ms timer take about 60 ms, so the first call at 50 ms normally just
    // waits for the next.
    if (c->timerTicks < 3) return G_SOURCE_CONTINUE;
    GList* all = gtk_window_list_toplevels();
    bool answered = false;
    for (GList* l = all; l; l = l->next) {
      // The worker's box may not be up yet; then nothing is answered and the timeout tries again.
      if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
        GtkWindow* box = GTK_WINDOW(l->data);
        g_boxSeen.retry = ButtonLabel(GTK_DIALOG(box), plat::kIdRetry);
        g_boxSeen.cancel = ButtonLabel(GTK_DIALOG(box), plat::kIdCancel);
        GValue position = G_VALUE_INIT;
        g_value_init(&position, GTK_TYPE_WINDOW_POSITION);
        g_object_get_property(G_OBJECT(box), "window-position", &position);
        g_boxSeen.centredOnTheWindow = gtk_window_get_transient_for(box) != nullptr &&
                                       g_value_get_enum(&position) == GTK_WIN_POS_CENTER_ON_PARENT;
        g_value_unset(&position);
        // Answered last, after labels and position are read, because the response may close the
        // box.
        gtk_dialog_response(GTK_DIALOG(l->data), plat::kIdRetry);
        answered = true;
      }
    }
    // Frees only the list; the windows in it belong to GTK.
    g_list_free(all);
    return answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
  }, &client);
  std::atomic<int> answer{0};
  std::thread worker([&] {
    answer = plat::MessageBox(nullptr, "again?", "box", plat::MsgBoxButtons::kRetryCancel);
    // Reached only once the box is answered, so RunModal returning 2 shows that the worker got its
    // answer.
    client.window->EndModal(2);
  });
  EXPECT_EQ(window->RunModal(), 2);
  worker.join();
  EXPECT_EQ(answer.load(), plat::kIdRetry);
  // In the program's language, centred on its window.
  EXPECT_EQ(g_boxSeen.retry, "重试");
  EXPECT_EQ(g_boxSeen.cancel, "取消");
  EXPECT_TRUE(g_boxSeen.centredOnTheWindow);
  EXPECT_GE(client.timerTicks, 3);
  window->KillTimer(7);
}

}  // namespace
