// Events and threads that can be waited for together with sockets: an event
// is an eventfd, a thread signals an event when it ends. Threads stop
// cooperatively; nothing here ends a thread by force.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace plat::sock {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// A manual-reset event: stays set until Reset.
class Event {
 public:
  explicit Event(bool signalled = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  bool valid() const { return fd_ >= 0; }
  void Set();
  void Reset();
  bool IsSet() const { return set_.load(std::memory_order_acquire); }
  // True when the event is (or becomes) set within ms.
  bool Wait(uint32_t ms) const;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::atomic<bool> set_{false};  // mirrors the eventfd so a look costs no system call
};

// Waits until one of the events is set: its index, or -1 on time-out.
// Null entries are skipped.
int WaitAny(const Event* const* events, int count, uint32_t ms);

// A started thread. Its end sets `ended()`. Destroying a Thread joins it.
class Thread {
 public:
  static std::unique_ptr<Thread> Start(std::function<void()> body);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  bool Wait(uint32_t ms) const { return ended_.Wait(ms); }
  bool Running() const { return !ended_.IsSet(); }
  const Event& ended() const { return ended_; }
  uint32_t id() const { return id_; }

 private:
  Thread() = default;
  Event ended_;
  std::thread thread_;
  uint32_t id_ = 0;
};

// The calling thread's system id.
uint32_t CurrentThreadId();

// Milliseconds of a monotonic clock (wrapping).
uint32_t TickCount();

}  // namespace plat::sock
