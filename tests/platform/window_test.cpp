#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/window/window.h"

namespace {

std::vector<uint32_t> g_seen;

intptr_t Record(plat::Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
  g_seen.push_back(msg);
  return plat::DefaultWindowProc(w, msg, wp, lp);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    g_seen.clear();
    plat::WindowParams p;
    p.title = "test";
    p.width = 64;
    p.height = 48;
    window_ = plat::Window::Create(p, Record);
    ASSERT_NE(window_, nullptr);
    plat::ResetMessageQueue();  // drop what the desktop reported about the new window
  }
  void TearDown() override {
    plat::Window::Destroy(window_);
    plat::ResetMessageQueue();
  }
  plat::Window* window_ = nullptr;
};

TEST_F(WindowTest, QueueKeepsOrderAcrossThreadsAndEndsOnQuit) {
  std::thread poster([this] {
    for (uint32_t i = 0; i < 100; ++i) plat::PostMessage(window_, plat::kMsgUser + i, i, 0);
    plat::PostQuitMessage(3);
  });
  std::vector<uint32_t> got;
  plat::Message m;
  while (plat::GetMessage(&m)) {
    if (m.message >= plat::kMsgUser) got.push_back(m.message - plat::kMsgUser);
  }
  poster.join();
  EXPECT_EQ(m.message, plat::kMsgQuit);
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_EQ(got.size(), 100u);
  for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);
}

TEST_F(WindowTest, PeekWithoutRemovingLeavesTheMessage) {
  plat::Message m;
  EXPECT_FALSE(plat::PeekMessage(&m, false));
  plat::PostMessage(window_, plat::kMsgUser, 1, 2);
  ASSERT_TRUE(plat::PeekMessage(&m, false));
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.lParam, 2);
  plat::DispatchMessage(m);
  EXPECT_EQ(g_seen, std::vector<uint32_t>{plat::kMsgUser});
  EXPECT_FALSE(plat::PeekMessage(&m, true));
}

TEST_F(WindowTest, TimersFireOnTheClockOnlyWhenTheQueueIsEmpty) {
  plat::ScopedFakeClock clock(0xFFFFFFF0u);  // crosses the wrap
  plat::SetTimer(window_, 7, 100);
  plat::Message m;
  clock.Advance(99);
  EXPECT_FALSE(plat::PeekMessage(&m, true));
  clock.Advance(1);
  plat::PostMessage(window_, plat::kMsgUser, 0, 0);
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgUser);  // posted messages come first
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgTimer);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(plat::PeekMessage(&m, true));  // once per interval
  clock.Advance(100);
  plat::KillTimer(window_, 7);
  EXPECT_FALSE(plat::PeekMessage(&m, true));
}

TEST_F(WindowTest, CloseByDefaultDestroysAndBoxPolicyAnswersWithinTheButtons) {
  plat::SendMessage(window_, plat::kMsgClose, 0, 0);
  EXPECT_EQ(g_seen, (std::vector<uint32_t>{plat::kMsgClose, plat::kMsgDestroy}));
  plat::SetMessageBoxPolicy([](const std::string&, const std::string&, plat::MsgBoxButtons) { return plat::kIdNo; });
  EXPECT_EQ(plat::MessageBox(window_, "q", "c", plat::MsgBoxButtons::kYesNo), plat::kIdNo);
  EXPECT_EQ(plat::MessageBox(window_, "q", "c", plat::MsgBoxButtons::kOk), plat::kIdOk);
  EXPECT_EQ(plat::MessageBox(window_, "q", "c", plat::MsgBoxButtons::kOkCancel), plat::kIdCancel);
  plat::SetMessageBoxPolicy(nullptr);
}

// With no policy and no desktop to show the box on, nothing is confirmed by
// default: every kind of box answers its safe button, and so does an answer
// variable that names no button.
TEST_F(WindowTest, UnansweredBoxesGiveTheSafeButton) {
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "PLAT_MESSAGEBOX_ANSWER"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? v : "", v != nullptr});
    unsetenv(name);
  }
  const std::pair<plat::MsgBoxButtons, int> cases[] = {
      {plat::MsgBoxButtons::kOk, plat::kIdOk},
      {plat::MsgBoxButtons::kOkCancel, plat::kIdCancel},
      {plat::MsgBoxButtons::kYesNo, plat::kIdNo},
      {plat::MsgBoxButtons::kYesNoCancel, plat::kIdCancel},
      {plat::MsgBoxButtons::kRetryCancel, plat::kIdCancel},
  };
  for (const char* env : {static_cast<const char*>(nullptr), "sure"}) {
    if (env) setenv("PLAT_MESSAGEBOX_ANSWER", env, 1);
    for (const auto& [buttons, safe] : cases)
      EXPECT_EQ(plat::MessageBox(window_, "q", "c", buttons), safe) << static_cast<int>(buttons) << " " << (env ? env : "");
  }
  setenv("PLAT_MESSAGEBOX_ANSWER", "yes", 1);
  EXPECT_EQ(plat::MessageBox(window_, "q", "c", plat::MsgBoxButtons::kYesNo), plat::kIdYes);
  for (const Saved& s : saved) s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
}

}  // namespace
