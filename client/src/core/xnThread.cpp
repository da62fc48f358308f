#include "client/src/core/xnThread.h"


namespace {

// A posted message with this number ends the worker's loop when it is reached.
constexpr uint32_t kQuitMessage = 0x0012;
constexpr int kPostAttempts = 21;

// The sound worker's message handler. The media code attaches the real
// work; until it does, the worker only takes its messages.
std::atomic<xnThread::Callback> g_soundThreadHandler{nullptr};

bool SoundThreadEntry(void* userData, const xnMessage& message) {
  xnThread::Callback handler = g_soundThreadHandler.load();
  return handler ? handler(userData, message) : true;
}

}  // namespace

xnThread* g_soundThread = nullptr;

void SetSoundThreadHandler(xnThread::Callback handler) { g_soundThreadHandler = handler; }

xnThread* xnThread::Create(Callback callback, void* userData) {
  xnThread* t = new xnThread;
  t->userData_ = userData;
  t->callback_ = callback;
  t->state_ = kSuspended;
  return t;
}

void xnThread::Destroy(xnThread* thread) {
  if (!thread) return;
  thread->Stop(true);
  delete thread;
}

int xnThread::Resume() {
  std::lock_guard<std::mutex> hold(lock_);
  if (state_ != kSuspended) return 0;
  if (!started_) {
    // First start: the worker sets the running state itself.
    started_ = true;
    thread_ = std::thread(&xnThread::ThreadProc, this);
    return 1;
  }
  // Release a worker held by Suspend; it is in its loop already.
  paused_ = false;
  state_ = kRunning;
  wake_.notify_all();
  return 1;
}

int xnThread::Suspend() {
  std::lock_guard<std::mutex> hold(lock_);
  if (state_ != kRunning) return 0;
  state_ = kSuspended;
  paused_ = true;
  return 0;
}

bool xnThread::TryPost(const xnMessage& m) {
  std::lock_guard<std::mutex> hold(lock_);
  if (state_ != kRunning || quit_ || queue_.size() >= kQueueLimit) return false;
  queue_.push_back(m);
  wake_.notify_one();
  return true;
}

int xnThread::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (state_ != kRunning) return 0;
  const xnMessage m{message, wParam, lParam};
  for (int attempt = 0; attempt < kPostAttempts; ++attempt) {
    if (TryPost(m)) return 1;
    if (state_ != kRunning) return 0;
  }
  return 0;
}

void xnThread::Stop(bool terminate) {
  if (terminate) {
    std::lock_guard<std::mutex> hold(lock_);
    quit_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void xnThread::SetPriority(int /*priority*/) {
  // Worker threads run at the normal priority of the process.
}

std::thread::id xnThread::id() const { return thread_.get_id(); }

void xnThread::ThreadProc() {
  std::unique_lock<std::mutex> lk(lock_);
  state_ = kRunning;
  for (;;) {
    wake_.wait(lk, [this] { return quit_ || (!paused_ && !queue_.empty()); });
    if (quit_) break;
    xnMessage m = queue_.front();
    queue_.pop_front();
    if (m.message == kQuitMessage || !callback_) break;
    lk.unlock();
    bool keepGoing = callback_(userData_, m);
    lk.lock();
    if (!keepGoing) break;
  }
  queue_.clear();
  state_ = kEnded;
}

bool StartSoundThread() {
  g_soundThread = xnThread::Create(&SoundThreadEntry, nullptr);
  g_soundThread->Resume();
  while (g_soundThread->state() == xnThread::kSuspended)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return true;
}
