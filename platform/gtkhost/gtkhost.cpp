/*
 * Puts the program's skinned windows and message boxes on GTK 3, with WebKitGTK for an embedded
 * page. Install records the GTK thread and registers a window factory and a box presenter, through
 * which the rest of the program gets here. A client paints into a memory canvas, which the draw
 * handler copies to the screen, and GTK input events are turned into client calls. Work from other
 * threads is queued to the GTK main loop and reaches its window through a small shared block,
 * which the window empties when it is destroyed, so late calls do nothing.
 */
#include "platform/gtkhost/gtkhost.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/skin/skinwindow.h"
#include "platform/text/codepage.h"
#include "platform/window/window.h"

namespace plat::gtkhost {
namespace {

// Set by Install; decides whether a call may touch GTK directly or must be queued.
std::thread::id g_guiThread;
std::atomic<int> g_modalDepth{0};
// The program's main window (the first top-level window still open): the
// message boxes are centred on it. Used on the GTK thread only.
GtkWidget* g_mainWindow = nullptr;

// Runs a function on the GTK thread later (never at once, even when called
// there) and returns.
void InvokeLater(std::function<void()> fn) {
  // The GLib source owns this copy and deletes it through the destroy notify, after the call or
  // when the source is dropped without running.
  auto* heap = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// Appends the parts of a that lie outside b (at most four rectangles).
void AddOutside(const Rect& a, const Rect& b, std::vector<Rect>* out) {
  // Full-width strips go above and below the cut, and the sides fill the rows between, so the
  // parts do not overlap. For a = {0,0,100,100} and b = {20,30,60,70} they are {0,0,100,30},
  // {0,70,100,100}, {0,30,20,70} and {60,30,100,70}. When b covers a, nothing is added.
  const Rect cut = a.Intersect(b);
  if (cut.Empty()) {
    out->push_back(a);
    return;
  }
  const Rect parts[] = {{a.left, a.top, a.right, cut.top},
                        {a.left, cut.bottom, a.right, a.bottom},
                        {a.left, cut.top, cut.left, cut.bottom},
                        {cut.right, cut.top, a.right, cut.bottom}};
  for (const Rect& p : parts) {
    if (!p.Empty()) out->push_back(p);
  }
}

// What outlives the window for callbacks still queued: they find it gone.
struct Core {
  // Guards the pointer only. Callbacks release it before they use the window, because client code
  // may destroy the window there and the destructor takes this same lock. The window must
  // therefore be destroyed on the GTK thread, where those callbacks run.
  std::mutex lock;
  class GtkSkinWindow* window = nullptr;
};

// A borderless window of fixed size: a drawing area shows the client's face, and an optional web
// page lies over part of it. Changes collect as dirty rectangles, are painted by the client in one
// queued pass and then copied out by OnDraw. Methods that touch widgets go through OnGui, while
// posted messages and repaints are always queued through Later.
class GtkSkinWindow : public SkinWindow {
 public:
  // The client is borrowed and must outlive the window, whose destructor still hands it messages.
  GtkSkinWindow(const SkinWindowParams& params, SkinWindowClient* client)
      : client_(client), width_(params.width), height_(params.height), core_(std::make_shared<Core>()) {
    core_->window = this;
    face_.Reset(width_, height_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window_), width_, height_);
    gtk_widget_set_size_request(window_, width_, height_);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_title(GTK_WINDOW(window_), text::GbkToUtf8(params.titleGbk).c_str());
    // A null parent fails the cast as well. A window with a parent is modal to it and never
    // becomes the main window.
    if (auto* parent = dynamic_cast<GtkSkinWindow*>(params.parent)) {
      gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(parent->window_));
      gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
      gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER_ON_PARENT);
    } else if (!g_mainWindow) {
      g_mainWindow = window_;
    }
    // A fixed container allows the web page to be placed at pixel positions on top of the drawing
    // area.
    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    area_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(area_, width_, height_);
    // A drawing area does not receive these events unless they are asked for.
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK);
    gtk_fixed_put(GTK_FIXED(fixed_), area_, 0, 0);
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(area_, "leave-notify-event", G_CALLBACK(OnLeave), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    // Only queues the first paint, so the client's OnPaint is not called from inside the
    // constructor.
    Invalidate(Rect{0, 0, width_, height_});
  }

  ~GtkSkinWindow() override {
    {
      // Done first, so that calls still queued in the main loop find no window from here on.
      std::lock_guard<std::mutex> guard(core_->lock);
      core_->window = nullptr;
    }
    std::lock_guard<std::mutex> guard(timerLock_);
    // Removing a source also frees its TimerData through the destroy notify.
    for (auto& [id, source] : timers_) g_source_remove(source);
    timers_.clear();
    if (web_) webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(web_));
    if (g_mainWindow == window_) g_mainWindow = nullptr;
    gtk_widget_destroy(window_);
    // Messages still queued are handed over so that what they own is freed.
    PostedQueue::Item item;
    while (queue_.Pop(&item)) client_->OnMessage(item.message, item.wParam, item.lParam);
  }

  // May be called from any thread: it records the rectangle under the lock and leaves the painting
  // to the GTK thread. Parts outside the window are cut off.
  void Invalidate(const Rect& r) override {
    const Rect part = r.Intersect(Rect{0, 0, width_, height_});
    if (part.Empty()) return;
    bool schedule;
    {
      // Each change keeps its own rectangle: a union of two far-apart
      // controls would repaint everything between them.
      std::lock_guard<std::mutex> guard(dirtyLock_);
      // The union equals d when d already contains the new part. With {0,0,50,50} kept,
      // {10,10,20,20} adds nothing, while {0,0,80,80} takes its place.
      bool covered = false;
      for (Rect& d : dirty_) {
        if (d.Union(part) == d) covered = true;
        else if (part.Union(d) == part) d = part, covered = true;
        if (covered) break;
      }
      if (!covered) dirty_.push_back(part);
      // One queued pass serves many changes. PaintDirty clears the flag under the same lock as it
      // takes the list, so a later change queues a new pass.
      schedule = !paintScheduled_;
      if (schedule) paintScheduled_ = true;
    }
    if (schedule) Later([](GtkSkinWindow* w) { w->PaintDirty(); });
  }

  void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (queue_.Push({message, wParam, lParam})) Later([](GtkSkinWindow* w) { w->Drain(); });
  }

  bool IsWindowThread() const override { return std::this_thread::get_id() == g_guiThread; }

  // Does not block: returns once no source is ready. Handlers of any window may run inside, so the
  // caller can be re-entered.
  void RunPending() override {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // Messages posted by OnMessage itself are delivered in the same loop and counted. A Drain queued
  // earlier then finds the queue empty and does nothing.
  int DeliverPosted() override {
    int n = 0;
    PostedQueue::Item item;
    while (queue_.Pop(&item)) {
      client_->OnMessage(item.message, item.wParam, item.lParam);
      ++n;
    }
    return n;
  }

  void SetTimer(uint32_t id, uint32_t intervalMs) override {
    // Replaces a timer of the same id. It takes timerLock_ itself, so it has to run before the
    // lock is taken below.
    KillTimer(id);
    auto* data = new TimerData{core_, id};
    const guint source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, intervalMs,
        [](gpointer p) -> gboolean {
          auto* t = static_cast<TimerData*>(p);
          GtkSkinWindow* w;
          {
            std::lock_guard<std::mutex> guard(t->core->lock);
            w = t->core->window;
          }
          if (w) w->client_->OnTimer(t->id);
          // The timer repeats until KillTimer or the destructor removes it; ending it here would
          // leave a stale source number in timers_.
          return G_SOURCE_CONTINUE;
        },
        data, [](gpointer p) { delete static_cast<TimerData*>(p); });
    std::lock_guard<std::mutex> guard(timerLock_);
    timers_[id] = source;
  }

  // An unknown id is ignored, so a timer may be stopped twice.
  void KillTimer(uint32_t id) override {
    std::lock_guard<std::mutex> guard(timerLock_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    g_source_remove(it->second);
    timers_.erase(it);
  }

  void SetShape(const Region& region) override {
    // The region is captured by value, since the call may run after the caller's own is gone.
    OnGui([region](GtkSkinWindow* w) {
      cairo_region_t* shape = cairo_region_create();
      for (const Rect& r : region.rects()) {
        // Cairo wants a size instead of a far corner: {10,20,110,70} becomes x 10, y 20, width
        // 100, height 50.
        cairo_rectangle_int_t c{r.left, r.top, r.Width(), r.Height()};
        cairo_region_union_rectangle(shape, &c);
      }
      gtk_widget_shape_combine_region(w->window_, shape);
      cairo_region_destroy(shape);
    });
  }

  void SetTitle(const std::string& gbk) override {
    const std::string utf8 = text::GbkToUtf8(gbk);
    OnGui([utf8](GtkSkinWindow* w) { gtk_window_set_title(GTK_WINDOW(w->window_), utf8.c_str()); });
  }

  void Show() override {
    // The widgets are shown one by one so that a web page created earlier stays hidden until
    // ShowWebView.
    OnGui([](GtkSkinWindow* w) {
      gtk_widget_show(w->fixed_);
      gtk_widget_show(w->area_);
      gtk_widget_show(w->window_);
      gtk_window_present(GTK_WINDOW(w->window_));
    });
  }

  // Blocks its caller in a nested main loop, in which painting, timers and input go on, and
  // returns the code given to EndModal. The window is hidden afterwards, not destroyed.
  int RunModal() override {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    {
      std::lock_guard<std::mutex> guard(modalLock_);
      loop_ = loop;
      if (ended_) g_main_loop_quit(loop);
    }
    ++g_modalDepth;
    g_main_loop_run(loop);
    --g_modalDepth;
    {
      std::lock_guard<std::mutex> guard(modalLock_);
      // Cleared under the lock before the loop is released, so EndModal on another thread cannot
      // quit a freed loop.
      loop_ = nullptr;
    }
    g_main_loop_unref(loop);
    gtk_widget_hide(window_);
    return code_;
  }

  void EndModal(int code) override {
    std::lock_guard<std::mutex> guard(modalLock_);
    // The first code counts; later calls change nothing.
    if (ended_) return;
    ended_ = true;
    code_ = code;
    if (loop_) g_main_loop_quit(loop_);  // thread-safe
  }

  void CreateWebView(const Rect& r) override {
    OnGui([r](GtkSkinWindow* w) {
      // A second call keeps the first page and its rectangle.
      if (w->web_) return;
      w->webRect_ = r;
      w->web_ = webkit_web_view_new();
      gtk_widget_set_size_request(w->web_, r.Width(), r.Height());
      gtk_fixed_put(GTK_FIXED(w->fixed_), w->web_, r.left, r.top);
    });
  }

  void ShowWebView(bool visible) override {
    OnGui([visible](GtkSkinWindow* w) {
      if (!w->web_) return;
      gtk_widget_set_visible(w->web_, visible);
      // The face under a page that goes away was not kept current.
      if (!visible) w->Invalidate(w->webRect_);
    });
  }

  void Navigate(const std::string& url) override {
    OnGui([url](GtkSkinWindow* w) {
      // Without a page the address is dropped, not kept for later.
      if (w->web_) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(w->web_), url.c_str());
    });
  }

  void StopWebView() override {
    OnGui([](GtkSkinWindow* w) {
      if (w->web_) webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(w->web_));
    });
  }

 private:
  struct TimerData {
    // Keeps the shared block alive until the source is removed, whatever happens to the window.
    std::shared_ptr<Core> core;
    uint32_t id;
  };

  // Runs fn on the GTK thread with the window, if it still exists then.
  void Later(std::function<void(GtkSkinWindow*)> fn) {
    // The queued call holds the shared block and not this, which may be gone by the time it runs.
    std::shared_ptr<Core> core = core_;
    InvokeLater([core, fn = std::move(fn)] {
      GtkSkinWindow* w;
      {
        std::lock_guard<std::mutex> guard(core->lock);
        w = core->window;
      }
      if (w) fn(w);
    });
  }

  // Runs fn now on the GTK thread, or later there.
  void OnGui(std::function<void(GtkSkinWindow*)> fn) {
    // Calls made on the GTK thread run at once and so can overtake calls that other threads queued
    // earlier.
    if (IsWindowThread()) {
      fn(this);
      return;
    }
    Later(std::move(fn));
  }

  void PaintDirty() {
    std::vector<Rect> dirty;
    {
      std::lock_guard<std::mutex> guard(dirtyLock_);
      // Taking the list and clearing the flag in one step leaves the lock free during OnPaint,
      // which may call Invalidate again.
      dirty.swap(dirty_);
      paintScheduled_ = false;
    }
    // A visible page covers its area: nothing of the face is drawn there.
    std::vector<Rect> parts;
    const bool page = web_ && gtk_widget_get_visible(web_);
    for (const Rect& r : dirty) {
      if (page) {
        AddOutside(r, webRect_, &parts);
      } else {
        parts.push_back(r);
      }
    }
    for (const Rect& r : parts) {
      // The client updates the canvas first; the queued redraw then has OnDraw copy it to the
      // screen.
      client_->OnPaint(face_, r);
      gtk_widget_queue_draw_area(area_, r.left, r.top, r.Width(), r.Height());
    }
  }

  void Drain() { DeliverPosted(); }

  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* w = static_cast<GtkSkinWindow*>(self);
    // Wraps the canvas pixels without copying them. Rows are taken as packed at 4 bytes a pixel,
    // so a width of 200 needs a stride of 800.
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(w->face_.data()),
                                                             CAIRO_FORMAT_RGB24, w->width_, w->height_, w->width_ * 4);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(s);
    return TRUE;
  }

  static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer self) {
    auto* w = static_cast<GtkSkinWindow*>(self);
    const int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    // GDK sends a double click as an extra event type besides the plain presses; dropping it
    // leaves one button-down per press.
    if (e->button != 1 || (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE)) return TRUE;
    if (e->type == GDK_BUTTON_PRESS) {
      if (w->client_->IsCaption(x, y)) {
        // The window manager takes over the drag, and the client gets no button-down for it. Root
        // coordinates are needed because the window itself moves.
        gtk_window_begin_move_drag(GTK_WINDOW(w->window_), 1, static_cast<int>(e->x_root), static_cast<int>(e->y_root),
                                   e->time);
        return TRUE;
      }
      w->client_->OnMouse(kSkinLButtonDown, x, y, 0);
    } else {
      w->client_->OnMouse(kSkinLButtonUp, x, y, 0);
    }
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* e, gpointer self) {
    auto* w = static_cast<GtkSkinWindow*>(self);
    const int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    w->client_->OnMouse(kSkinMouseMove, x, y, 0);
    const CursorKind kind = w->client_->CursorAt(x, y);
    // The cursor is set only when its kind changes, not on every motion event.
    if (kind != w->cursor_ && gtk_widget_get_window(widget)) {
      w->cursor_ = kind;
      GdkCursor* c = kind == CursorKind::kHand ? gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer")
                                               : nullptr;
      // A null cursor falls back to the parent window's. GDK holds its own reference, so ours is
      // released below.
      gdk_window_set_cursor(gtk_widget_get_window(widget), c);
      if (c) g_object_unref(c);
    }
    return TRUE;
  }

  static gboolean OnLeave(GtkWidget*, GdkEventCrossing*, gpointer self) {
    // The position -1, -1 lies outside the window, so it hits no control.
    static_cast<GtkSkinWindow*>(self)->client_->OnMouse(kSkinMouseLeave, -1, -1, 0);
    return TRUE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
    int delta = 0;
    if (e->direction == GDK_SCROLL_UP) delta = 120;
    if (e->direction == GDK_SCROLL_DOWN) delta = -120;
    // Sideways and smooth scrolling leave delta at 0 and are not passed on.
    if (delta) static_cast<GtkSkinWindow*>(self)->client_->OnMouse(kSkinMouseWheel, static_cast<int>(e->x), static_cast<int>(e->y), delta);
    return TRUE;
  }

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* e, gpointer self) {
    auto* w = static_cast<GtkSkinWindow*>(self);
    // Virtual-key codes: Enter, Esc, End, Home, Up, Down.
    switch (e->keyval) {
      case GDK_KEY_Return: case GDK_KEY_KP_Enter: w->client_->OnKey(0x0D); break;
      case GDK_KEY_Escape: w->client_->OnKey(0x1B); break;
      case GDK_KEY_End: case GDK_KEY_KP_End: w->client_->OnKey(0x23); break;
      case GDK_KEY_Home: case GDK_KEY_KP_Home: w->client_->OnKey(0x24); break;
      case GDK_KEY_Up: case GDK_KEY_KP_Up: w->client_->OnKey(0x26); break;
      case GDK_KEY_Down: case GDK_KEY_KP_Down: w->client_->OnKey(0x28); break;
      // FALSE lets GTK go on to the focused widget, such as the web page; the keys handled above
      // do not get that far.
      default: return FALSE;
    }
    return TRUE;
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkSkinWindow*>(self)->client_->OnCloseRequest();
    // TRUE keeps GTK from destroying the widget under this object; closing is left to the client.
    return TRUE;
  }

  SkinWindowClient* client_;
  int width_, height_;
  std::shared_ptr<Core> core_;
  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* web_ = nullptr;
  // The client's picture of the whole window, kept between draws so that an exposed area needs no
  // new OnPaint.
  Canvas face_;
  // Guards dirty_ and paintScheduled_.
  std::mutex dirtyLock_;
  std::vector<Rect> dirty_;
  Rect webRect_;
  bool paintScheduled_ = false;
  PostedQueue queue_;
  std::mutex timerLock_;
  std::map<uint32_t, guint> timers_;
  // Guards loop_ and ended_, which EndModal may reach from another thread.
  std::mutex modalLock_;
  GMainLoop* loop_ = nullptr;
  bool ended_ = false;
  int code_ = 0;
  CursorKind cursor_ = CursorKind::kArrow;
};

int RunBox(const std::string& text, const std::string& caption, MsgBoxButtons buttons) {
  // Centred on the main window while it is shown, in the program's language.
  GtkWindow* owner = g_mainWindow && gtk_widget_get_visible(g_mainWindow) ? GTK_WINDOW(g_mainWindow) : nullptr;
  // The "%s" format keeps percent signs in the text literal. GTK's own buttons are left out so
  // that the labels below are used.
  GtkWidget* box = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                          text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_window_set_position(GTK_WINDOW(box), owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  switch (buttons) {
    case MsgBoxButtons::kOk: gtk_dialog_add_button(GTK_DIALOG(box), "确定", kIdOk); break;
    case MsgBoxButtons::kOkCancel:
      gtk_dialog_add_button(GTK_DIALOG(box), "确定", kIdOk);
      gtk_dialog_add_button(GTK_DIALOG(box), "取消", kIdCancel);
      break;
    case MsgBoxButtons::kYesNo:
      gtk_dialog_add_button(GTK_DIALOG(box), "是", kIdYes);
      gtk_dialog_add_button(GTK_DIALOG(box), "否", kIdNo);
      break;
    case MsgBoxButtons::kYesNoCancel:
      gtk_dialog_add_button(GTK_DIALOG(box), "是", kIdYes);
      gtk_dialog_add_button(GTK_DIALOG(box), "否", kIdNo);
      gtk_dialog_add_button(GTK_DIALOG(box), "取消", kIdCancel);
      break;
    case MsgBoxButtons::kRetryCancel:
      gtk_dialog_add_button(GTK_DIALOG(box), "重试", kIdRetry);
      gtk_dialog_add_button(GTK_DIALOG(box), "取消", kIdCancel);
      break;
  }
  // Runs a nested main loop, so timers and queued calls go on while the box is open. GTK's own
  // responses, such as closing the box, are negative, so the button ids must not be.
  const int answer = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // Closed without a button: the box's cancel (or its only button).
  if (answer < 0) return buttons == MsgBoxButtons::kOk ? kIdOk : buttons == MsgBoxButtons::kYesNo ? kIdNo : kIdCancel;
  return answer;
}

// On the GTK thread the box runs at once; a worker's box runs on the GTK
// thread while only the worker waits for the answer.
int PresentBox(const std::string& text, const std::string& caption, MsgBoxButtons buttons) {
  // Queuing and waiting here would block the very loop that has to show the box. For the same
  // reason the GTK thread must not wait for a worker that is showing one.
  if (std::this_thread::get_id() == g_guiThread) return RunBox(text, caption, buttons);
  struct Wait {
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    int answer = kIdCancel;
  };
  // Shared by both threads, so it stays alive until notify_all has returned even if the worker
  // wakes and leaves first.
  auto wait = std::make_shared<Wait>();
  InvokeLater([wait, text, caption, buttons] {
    const int answer = RunBox(text, caption, buttons);
    std::lock_guard<std::mutex> guard(wait->lock);
    wait->answer = answer;
    wait->answered = true;
    wait->done.notify_all();
  });
  std::unique_lock<std::mutex> guard(wait->lock);
  // The test covers an answer that came before the wait began as well as spurious wake-ups.
  wait->done.wait(guard, [&] { return wait->answered; });
  return wait->answer;
}

}  // namespace

// Call it on the thread that will run the GTK main loop, before windows or boxes are made. When
// GTK cannot start, for example without a display, it returns false and registers nothing.
bool Install(int* argc, char*** argv) {
  if (!gtk_init_check(argc, argv)) return false;
  g_guiThread = std::this_thread::get_id();
  SetSkinWindowFactory([](const SkinWindowParams& params, SkinWindowClient* client) -> std::unique_ptr<SkinWindow> {
    return std::make_unique<GtkSkinWindow>(params, client);
  });
  SetMessageBoxPresenter(&PresentBox);
  return true;
}

}  // namespace plat::gtkhost
