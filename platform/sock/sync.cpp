/*
 * Builds waitable events on eventfd descriptors and joins threads to them, so that one poll call
 * can cover both. Setting an event makes its descriptor readable, which is what the waits look
 * for. A thread sets its own event as its last step, so waiting for its end is an ordinary event
 * wait.
 */
#include "platform/sock/sync.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <vector>

namespace plat::sock {

Event::Event(bool signalled) {
  fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (signalled) Set();
}

Event::~Event() {
  if (fd_ >= 0) close(fd_);
}

void Event::Set() {
  if (fd_ < 0) return;
  // The flag goes up before the write, so a thread woken through poll already finds IsSet true.
  set_.store(true, std::memory_order_release);
  uint64_t one = 1;
  // The counter only grows; a set event stays readable until Reset.
  ssize_t r = write(fd_, &one, sizeof one);
  (void)r;
}

void Event::Reset() {
  if (fd_ < 0) return;
  set_.store(false, std::memory_order_release);
  uint64_t value = 0;
  // One read takes the whole counter to zero, however many Set calls came before; on an unset
  // event it returns at once because the descriptor is non-blocking.
  ssize_t r = read(fd_, &value, sizeof value);
  (void)r;
}

bool Event::Wait(uint32_t ms) const {
  const Event* self = this;
  return WaitAny(&self, 1, ms) == 0;
}

int WaitAny(const Event* const* events, int count, uint32_t ms) {
  std::vector<pollfd> fds;
  std::vector<int> index;
  fds.reserve(count);
  for (int i = 0; i < count; ++i) {
    if (events[i] && events[i]->valid()) {
      fds.push_back(pollfd{events[i]->fd(), POLLIN, 0});
      index.push_back(i);
    }
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int timeout = -1;
    if (ms != kInfinite) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      timeout = spent >= ms ? 0 : static_cast<int>(ms - spent);
    }
    int r = poll(fds.data(), fds.size(), timeout);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    for (size_t i = 0; i < fds.size(); ++i) {
      // Skipped entries shift positions, so the caller's index is looked up: with null, A, B and
      // only B set, position 1 maps to 2.
      if (fds[i].revents & POLLIN) return index[i];
    }
    return -1;
  }
}

std::unique_ptr<Thread> Thread::Start(std::function<void()> body) {
  std::unique_ptr<Thread> t(new Thread());
  if (!t->ended_.valid()) return nullptr;
  std::atomic<uint32_t> id{0};
  Event started;
  Thread* raw = t.get();
  try {
    t->thread_ = std::thread([raw, body = std::move(body), &id, &started]() {
      id = CurrentThreadId();
      started.Set();
      body();
      raw->ended_.Set();
    });
  } catch (...) {
    return nullptr;
  }
  // The new thread writes to id and started, which live on this stack, so Start must not return
  // before the signal.
  started.Wait(kInfinite);
  t->id_ = id.load();
  return t;
}

Thread::~Thread() {
  // The join comes before the members are destroyed, so the thread's closing Set on ended_ still
  // finds a live event.
  if (thread_.joinable()) thread_.join();
}

uint32_t CurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

uint32_t TickCount() {
  auto d = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace plat::sock
