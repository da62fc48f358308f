// A worker thread with its own message queue: the owner posts numbered
// messages and the callback runs each of them, in posting order, on the
// worker. Workers stop cooperatively (a quit message and a join).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

struct xnMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

class xnThread {
 public:
  // false ends the worker.
  using Callback = bool (*)(void* userData, const xnMessage& message);

  enum State : uint8_t { kRunning = 1, kEnded = 2, kSuspended = 3 };

  // Created suspended: nothing runs until Resume.
  static xnThread* Create(Callback callback, void* userData);
  // Ends the worker cooperatively (quit, join) and frees the block.
  static void Destroy(xnThread* thread);

  int Resume();
  // Holds the worker between two messages; posting is refused until Resume.
  int Suspend();
  // Nonzero when queued. Refused unless running; a full queue is retried
  // at once, 21 attempts in all.
  int PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // terminate: ask the worker to quit, then wait; otherwise only wait.
  void Stop(bool terminate);
  void SetPriority(int priority);

  State state() const { return state_.load(); }
  std::thread::id id() const;

  static constexpr size_t kQueueLimit = 10000;

 private:
  xnThread() = default;
  ~xnThread() = default;
  void ThreadProc();
  bool TryPost(const xnMessage& m);

  std::thread thread_;
  void* userData_ = nullptr;
  Callback callback_ = nullptr;
  std::atomic<State> state_{kSuspended};
  bool started_ = false;

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<xnMessage> queue_;
  bool quit_ = false;
  bool paused_ = false;
};

// The sound worker: started, and waited for until it runs.
extern xnThread* g_soundThread;
bool StartSoundThread();
// The media code's handler of the sound thread's messages.
void SetSoundThreadHandler(xnThread::Callback handler);
