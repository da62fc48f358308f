// A skinned window: an undecorated window shaped by a region whose whole
// face is painted by its owner into a Canvas. Posted messages and timers run
// on the window's thread. The desktop host (GTK) registers a factory; without
// one, windows are headless (tests drive them by hand).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/skin/canvas.h"

namespace plat {

enum class CursorKind { kArrow, kHand };

// Mouse messages handed to the owner (the desktop's numbers).
enum : uint32_t {
  kSkinMouseMove = 0x0200,
  kSkinLButtonDown = 0x0201,
  kSkinLButtonUp = 0x0202,
  kSkinMouseWheel = 0x020A,
  kSkinMouseLeave = 0x02A3,
  kSkinKeyDown = 0x0100,
};

// What a window's owner answers; every call comes on the window's thread.
class SkinWindowClient {
 public:
  virtual ~SkinWindowClient() = default;
  // The canvas is the window's size; only dirty needs to be painted.
  virtual void OnPaint(Canvas& canvas, const Rect& dirty) = 0;
  // delta: wheel notches times 120 (kSkinMouseWheel), 0 otherwise.
  virtual void OnMouse(uint32_t message, int x, int y, int delta) = 0;
  // True where a press drags the window (its background).
  virtual bool IsCaption(int x, int y) = 0;
  virtual CursorKind CursorAt(int x, int y) = 0;
  virtual void OnKey(uint32_t virtualKey) = 0;
  virtual void OnTimer(uint32_t id) = 0;
  virtual void OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  // The desktop asks the window to close (its close key or the window manager).
  virtual void OnCloseRequest() = 0;
};

class SkinWindow;

struct SkinWindowParams {
  std::string titleGbk;
  int width = 0, height = 0;
  SkinWindow* parent = nullptr;  // a modal dialog's owner
};

class SkinWindow {
 public:
  virtual ~SkinWindow() = default;

  // Any thread.
  virtual void Invalidate(const Rect& r) = 0;
  virtual void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  virtual bool IsWindowThread() const = 0;
  // Hands every message still queued to the owner now (before it goes, so
  // that what the messages own is freed). The window's thread.
  virtual int DeliverPosted() = 0;
  // Runs whatever the window's thread has pending (boxes asked by workers,
  // posted work) without waiting; for a thread that waits on a worker.
  virtual void RunPending() = 0;

  // The window's thread.
  virtual void SetTimer(uint32_t id, uint32_t intervalMs) = 0;
  virtual void KillTimer(uint32_t id) = 0;
  virtual void SetShape(const Region& region) = 0;
  virtual void SetTitle(const std::string& gbk) = 0;
  // Shows the window centred on the screen and brings it to the front.
  virtual void Show() = 0;
  // Runs the window until EndModal and returns its code.
  virtual int RunModal() = 0;
  virtual void EndModal(int code) = 0;

  // The embedded web page (a real browser view on the desktop).
  virtual void CreateWebView(const Rect& r) = 0;
  virtual void ShowWebView(bool visible) = 0;
  virtual void Navigate(const std::string& url) = 0;
  virtual void StopWebView() = 0;
};

using SkinWindowFactory = std::function<std::unique_ptr<SkinWindow>(const SkinWindowParams&, SkinWindowClient*)>;
void SetSkinWindowFactory(SkinWindowFactory factory);
std::unique_ptr<SkinWindow> CreateSkinWindow(const SkinWindowParams& params, SkinWindowClient* client);

// Messages posted from any thread, taken in order by the window's thread.
class PostedQueue {
 public:
  struct Item {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  // True when the queue was empty (the caller wakes the window's thread).
  bool Push(const Item& item);
  bool Pop(Item* item);
  size_t Size();

 private:
  std::mutex lock_;
  std::deque<Item> items_;
};

// A window without a desktop: paints into its own canvas on demand, runs
// posted messages and timers when the test says so, records what was asked.
class HeadlessWindow : public SkinWindow {
 public:
  HeadlessWindow(const SkinWindowParams& params, SkinWindowClient* client);

  void Invalidate(const Rect& r) override;
  void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool IsWindowThread() const override { return std::this_thread::get_id() == thread_; }
  void SetTimer(uint32_t id, uint32_t intervalMs) override;
  void KillTimer(uint32_t id) override;
  void SetShape(const Region& region) override { shape_ = region; }
  void SetTitle(const std::string& gbk) override { title_ = gbk; }
  void Show() override { shown_ = true; }
  int RunModal() override;
  void EndModal(int code) override;
  void CreateWebView(const Rect& r) override { webRect_ = r; }
  void ShowWebView(bool visible) override { webVisible_ = visible; }
  void Navigate(const std::string& url) override { url_ = url; }
  void StopWebView() override { webStopped_ = true; }

  int DeliverPosted() override { return Pump(); }
  void RunPending() override { Pump(); }

  // Test controls.
  int Pump();  // runs every posted message; returns how many
  void FireTimer(uint32_t id);
  bool TimerRunning(uint32_t id) const { return timers_.count(id) != 0; }
  uint32_t TimerInterval(uint32_t id) const;
  const Canvas& Paint();  // paints everything invalid (the first time: all)
  Rect dirty() const;
  const Region& shape() const { return shape_; }
  const std::string& title() const { return title_; }
  bool shown() const { return shown_; }
  const Rect& webRect() const { return webRect_; }
  bool webVisible() const { return webVisible_; }
  const std::string& url() const { return url_; }
  bool webStopped() const { return webStopped_; }
  bool ended() const { return ended_; }
  int endCode() const { return endCode_; }

 private:
  SkinWindowClient* client_;
  std::thread::id thread_;
  Canvas canvas_;
  mutable std::mutex dirtyLock_;
  Rect dirty_;
  PostedQueue queue_;
  std::map<uint32_t, uint32_t> timers_;
  Region shape_;
  std::string title_, url_;
  bool shown_ = false, webVisible_ = false, webStopped_ = false, ended_ = false;
  int endCode_ = 0;
  Rect webRect_;
};

}  // namespace plat
