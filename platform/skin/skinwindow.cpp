/*
 * Creates skin windows through a registered factory, or as a HeadlessWindow when none is set. In
 * the headless window, Post fills a locked queue that Pump empties into the client's OnMessage,
 * and RunModal repeats Pump until EndModal. Invalidate gathers a dirty area that Paint takes and
 * hands to OnPaint. The queue and the dirty area have locks; timers and modal state have none and
 * belong to the window's thread.
 */
#include "platform/skin/skinwindow.h"

namespace plat {
namespace {

std::mutex g_factoryLock;
SkinWindowFactory g_factory;

}  // namespace

void SetSkinWindowFactory(SkinWindowFactory factory) {
  std::lock_guard<std::mutex> lock(g_factoryLock);
  g_factory = std::move(factory);
}

std::unique_ptr<SkinWindow> CreateSkinWindow(const SkinWindowParams& params, SkinWindowClient* client) {
  SkinWindowFactory factory;
  {
    std::lock_guard<std::mutex> lock(g_factoryLock);
    // Copied so that the factory runs without the lock and may itself call these functions.
    factory = g_factory;
  }
  if (factory) return factory(params, client);
  return std::make_unique<HeadlessWindow>(params, client);
}

bool PostedQueue::Push(const Item& item) {
  std::lock_guard<std::mutex> lock(lock_);
  const bool wasEmpty = items_.empty();
  items_.push_back(item);
  return wasEmpty;
}

bool PostedQueue::Pop(Item* item) {
  std::lock_guard<std::mutex> lock(lock_);
  if (items_.empty()) return false;
  *item = items_.front();
  items_.pop_front();
  return true;
}

size_t PostedQueue::Size() {
  std::lock_guard<std::mutex> lock(lock_);
  return items_.size();
}

HeadlessWindow::HeadlessWindow(const SkinWindowParams& params, SkinWindowClient* client)
    : client_(client), thread_(std::this_thread::get_id()), canvas_(params.width, params.height), title_(params.titleGbk) {
  dirty_ = Rect{0, 0, params.width, params.height};
}

void HeadlessWindow::Invalidate(const Rect& r) {
  std::lock_guard<std::mutex> lock(dirtyLock_);
  // Only one bounding box is kept: {0, 0, 2, 2} and {8, 8, 10, 10} become {0, 0, 10, 10}.
  dirty_ = dirty_.Union(r.Intersect(Rect{0, 0, canvas_.width(), canvas_.height()}));
}

Rect HeadlessWindow::dirty() const {
  std::lock_guard<std::mutex> lock(dirtyLock_);
  return dirty_;
}

void HeadlessWindow::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) { queue_.Push({message, wParam, lParam}); }

void HeadlessWindow::SetTimer(uint32_t id, uint32_t intervalMs) { timers_[id] = intervalMs; }
void HeadlessWindow::KillTimer(uint32_t id) { timers_.erase(id); }

uint32_t HeadlessWindow::TimerInterval(uint32_t id) const {
  auto it = timers_.find(id);
  return it == timers_.end() ? 0 : it->second;
}

void HeadlessWindow::FireTimer(uint32_t id) {
  if (timers_.count(id)) client_->OnTimer(id);
}

int HeadlessWindow::Pump() {
  int n = 0;
  PostedQueue::Item item;
  // Messages posted by a handler are delivered in the same call.
  while (queue_.Pop(&item)) {
    client_->OnMessage(item.message, item.wParam, item.lParam);
    ++n;
  }
  return n;
}

int HeadlessWindow::RunModal() {
  ended_ = false;
  // Never waits: a round that delivers nothing ends the loop with -1. EndModal takes effect after
  // the current Pump has emptied the queue.
  while (!ended_ && Pump() > 0) {
  }
  return ended_ ? endCode_ : -1;
}

void HeadlessWindow::EndModal(int code) {
  ended_ = true;
  endCode_ = code;
}

const Canvas& HeadlessWindow::Paint() {
  Rect r;
  {
    std::lock_guard<std::mutex> lock(dirtyLock_);
    r = dirty_;
    // Cleared before OnPaint, so an Invalidate made while painting survives for the next Paint.
    dirty_ = Rect{};
  }
  if (!r.Empty()) client_->OnPaint(canvas_, r);
  return canvas_;
}

}  // namespace plat
