/*
 * Runs one thread that waits in epoll and calls a handler for the sockets chosen with Select. The
 * selections map, guarded by its mutex, holds the message and wishes for each descriptor, and Run
 * looks each event up there. The handler is called on that thread without the mutex held, so it
 * may call Select itself. Start must come before Select, and Stop clears the selections.
 */
#include "platform/net/notify.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace plat::net {

bool NotifyThread::Start(Handler handler) {
  if (running_) return false;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ < 0 || wake_ < 0) {
    if (epoll_ >= 0) close(epoll_);
    if (wake_ >= 0) close(wake_);
    epoll_ = wake_ = -1;
    return false;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  // No socket has descriptor -1, so Run can tell the wake-up from socket events.
  ev.data.fd = -1;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
  handler_ = std::move(handler);
  done_ = false;
  // Set before the thread exists, because Run leaves its loop as soon as it sees running_ false.
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

bool NotifyThread::Stop(int timeoutMs) {
  if (!running_) return true;
  // Cleared before the eventfd is written, so the woken thread finds it false and leaves. The
  // eventfd is not read, as it is needed just once per run.
  running_ = false;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t w = write(wake_, &one, sizeof one);
  bool ended = true;
  // Polls done_ in steps of one millisecond because a thread join has no time limit.
  for (int waited = 0; !done_; waited += 1) {
    if (waited >= timeoutMs) {
      ended = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (ended) {
    thread_.join();
    close(epoll_);
    close(wake_);
  } else {
    thread_.detach();  // its descriptors stay open for it
  }
  epoll_ = wake_ = -1;
  std::lock_guard<std::mutex> g(selectionsLock_);
  selections_.clear();
  return ended;
}

bool NotifyThread::Select(int fd, uint32_t message, uint32_t events) {
  if (epoll_ < 0 || fd < 0) return false;
  std::lock_guard<std::mutex> g(selectionsLock_);
  auto& mine = selections_;
  if (events == 0) {
    mine.erase(fd);
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    return true;
  }
  epoll_event ev{};
  // Translates the wishes: read and close (1 + 32 = 33) become EPOLLIN and EPOLLRDHUP. Connect
  // shares EPOLLOUT with write, since a finished connect shows as writable.
  ev.events = ((events & kNotifyRead) ? EPOLLIN : 0u) | ((events & (kNotifyWrite | kNotifyConnect)) ? EPOLLOUT : 0u) |
              ((events & kNotifyClose) ? EPOLLRDHUP : 0u);
  ev.data.fd = fd;
  // epoll refuses to add a descriptor twice or to modify an unknown one, so the map decides which
  // operation applies.
  int op = mine.count(fd) ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
  if (epoll_ctl(epoll_, op, fd, &ev) != 0) return false;
  mine[fd] = {message, events};
  return true;
}

void NotifyThread::Run() {
  epoll_event events[32];
  while (running_) {
    int n = epoll_wait(epoll_, events, 32, -1);
    for (int i = 0; i < n && running_; ++i) {
      int fd = events[i].data.fd;
      if (fd < 0) continue;
      Selection sel{};
      {
        std::lock_guard<std::mutex> g(selectionsLock_);
        auto& mine = selections_;
        auto it = mine.find(fd);
        if (it == mine.end()) continue;
        // Copied so the lock can be released before Select, which takes the same non-recursive
        // mutex, and before the handler.
        sel = it->second;
      }
      uint32_t e = events[i].events;
      int error = 0;
      // Reading SO_ERROR also clears it, so it is fetched once and the same value goes to each
      // report for this event.
      if (e & EPOLLERR) {
        socklen_t len = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
      }
      if ((sel.events & kNotifyConnect) && (e & EPOLLOUT)) {
        // Reported once: the wish for "writable" ends with the connect.
        uint32_t rest = sel.events & ~(kNotifyConnect | kNotifyWrite);
        // A connected socket stays writable, so without this the connect would be reported on
        // every round. Read, connect and close (49) leave 33; a rest of 0 unselects the socket.
        Select(fd, sel.message, rest);
        handler_(sel.message, fd, kNotifyConnect, error);
      }
      if ((sel.events & kNotifyRead) && (e & EPOLLIN)) handler_(sel.message, fd, kNotifyRead, error);
      if ((sel.events & kNotifyClose) && (e & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
        // Reported once; the handler normally closes the socket.
        std::unique_lock<std::mutex> g(selectionsLock_);
        // The connect or read handler above may have unselected the socket, so it is looked up
        // again before a close is reported.
        auto& mine = selections_;
        auto it = mine.find(fd);
        bool still = it != mine.end();
        g.unlock();
        if (still) {
          // Unselected before the handler runs, while the descriptor is still open; a hang-up
          // would otherwise keep waking the loop.
          Select(fd, sel.message, 0);
          handler_(sel.message, fd, kNotifyClose, error);
        }
      }
    }
  }
  done_ = true;
}

}  // namespace plat::net
