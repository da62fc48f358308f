// A thread that watches sockets and reports their events to one handler,
// the way a hidden window receives socket messages: each socket is selected
// with a message number and the events wanted; the handler gets (message,
// socket, event, error). Readiness is reported while it lasts (level
// triggered), so a handler that reads until nothing is left sees each
// arrival once. Stopping is cooperative (an eventfd and a join).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <thread>

namespace plat::net {

enum NotifyEvent : uint32_t { kNotifyRead = 1, kNotifyWrite = 2, kNotifyConnect = 16, kNotifyClose = 32 };

class NotifyThread {
 public:
  using Handler = std::function<void(uint32_t message, int fd, uint32_t event, int error)>;

  NotifyThread() = default;
  ~NotifyThread() { Stop(); }
  NotifyThread(const NotifyThread&) = delete;
  NotifyThread& operator=(const NotifyThread&) = delete;

  bool Start(Handler handler);
  // Ends the thread within timeoutMs; false when it did not end in time
  // (it is then left to end by itself, never killed).
  bool Stop(int timeoutMs = 3000);
  bool running() const { return running_.load(); }

  // Selects the socket's events (kNotifyRead | kNotifyClose ...); 0 unselects.
  bool Select(int fd, uint32_t message, uint32_t events);

 private:
  void Run();
  int epoll_ = -1;
  int wake_ = -1;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> done_{false};
  Handler handler_;
  struct Selection {
    uint32_t message;
    uint32_t events;
  };
  std::mutex selectionsLock_;
  std::unordered_map<int, Selection> selections_;
};

}  // namespace plat::net
