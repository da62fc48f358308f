/*
 * Turns epoll readiness into completions kept in one queue. Receive and Send try the socket at
 * once and queue the result; if the socket would block, the request is parked in the channel and
 * epoll armed. Workers in Get pop the queue or sleep in epoll, where Service retries parked
 * requests. A channel's lock guards its fields and may be held while Push takes the queue lock, so
 * the queue lock must not be held when taking a channel lock.
 */
#include "platform/net/completion.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/socket.h"

namespace plat::net {
namespace {
// Set on the threads that take completions: what they queue themselves they
// will find without being woken.
thread_local bool t_isWorker = false;
}  // namespace

CompletionPort::~CompletionPort() { Destroy(); }

bool CompletionPort::Create() {
  if (epoll_ >= 0) return true;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ < 0 || wake_ < 0) {
    Destroy();
    return false;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  // A null pointer marks the eventfd in Get; sockets carry their Channel here.
  ev.data.ptr = nullptr;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev) != 0) {
    Destroy();
    return false;
  }
  return true;
}

void CompletionPort::Destroy() {
  if (epoll_ >= 0) close(epoll_);
  if (wake_ >= 0) close(wake_);
  epoll_ = wake_ = -1;
  std::lock_guard<std::mutex> g(queueLock_);
  queue_.clear();
}

bool CompletionPort::Attach(Channel* ch, int fd, void* key) {
  // Held across registration, so a worker that gets an early event waits in Service until the
  // fields are filled in.
  std::lock_guard<std::mutex> g(ch->lock);
  if (!SetNonBlocking(fd, true)) return false;
  epoll_event ev{};
  // One-shot with nothing wanted yet: the socket stays quiet, apart from errors and hang-ups,
  // until Arm names a direction.
  ev.events = EPOLLONESHOT;
  ev.data.ptr = ch;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
  ch->fd = fd;
  ch->key = key;
  ch->recv = ch->send = nullptr;
  ch->registered = true;
  return true;
}

void CompletionPort::Detach(Channel* ch) {
  IoRequest* r = nullptr;
  void* key = nullptr;
  {
    std::lock_guard<std::mutex> g(ch->lock);
    // A second Detach finds registered false and does nothing, so the pending receive completes
    // only once.
    if (!ch->registered) return;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, ch->fd, nullptr);
    r = ch->recv;
    key = ch->key;
    ch->recv = ch->send = nullptr;
    ch->registered = false;
    ch->fd = -1;
  }
  // Like a socket closed under an overlapped operation: it ends with nothing.
  if (r) Push({key, r, 0, r->tag});
}

void CompletionPort::Arm(Channel* ch) {
  epoll_event ev{};
  // The modification replaces the whole mask, so both parked directions are named each time;
  // otherwise posting a send would drop the wait for a receive. It also checks readiness anew, so
  // data that arrived just before arming is still reported.
  ev.events = EPOLLONESHOT | (ch->recv ? EPOLLIN | EPOLLRDHUP : 0u) | (ch->send ? EPOLLOUT : 0u);
  ev.data.ptr = ch;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, ch->fd, &ev);
}

bool CompletionPort::Receive(Channel* ch, IoRequest* req, char* buffer, size_t length) {
  std::lock_guard<std::mutex> g(ch->lock);
  if (!ch->registered || ch->recv) return false;
  req->buffer = buffer;
  req->length = length;
  if (length == 0) {
    // No room: completes at once with nothing, as an empty overlapped receive does.
    Push({ch->key, req, 0, req->tag});
    return true;
  }
  // Bytes already waiting complete the receive at once, without a trip
  // through epoll.
  ssize_t n = ::recv(ch->fd, buffer, length, MSG_DONTWAIT);
  // Only "would block" and an interrupted call leave the request to epoll. Other errors complete
  // with 0 bytes, just like a closed connection.
  if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    Push({ch->key, req, n > 0 ? static_cast<uint32_t>(n) : 0u, req->tag});
    return true;
  }
  ch->recv = req;
  Arm(ch);
  return true;
}

bool CompletionPort::Send(Channel* ch, IoRequest* req, const char* buffer, size_t length) {
  std::lock_guard<std::mutex> g(ch->lock);
  if (!ch->registered || ch->send) return false;
  req->buffer = const_cast<char*>(buffer);
  req->length = length;
  ssize_t n = ::send(ch->fd, buffer, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  // A short send also completes: if 4000 of 10000 bytes are taken, the completion says 4000 and
  // the caller must post the rest.
  if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    Push({ch->key, req, n > 0 ? static_cast<uint32_t>(n) : 0u, req->tag});
    return true;
  }
  ch->send = req;
  Arm(ch);
  return true;
}

void CompletionPort::Service(Channel* ch, uint32_t events) {
  std::lock_guard<std::mutex> g(ch->lock);
  // An event may have been fetched before Detach ran; it is dropped here. If the channel already
  // serves a new socket, the calls below do not block and merely leave the request parked.
  if (!ch->registered) return;
  // An error or hang-up retries both directions, so the socket call itself reports the outcome.
  bool failed = (events & (EPOLLERR | EPOLLHUP)) != 0;
  if (ch->recv && (events & (EPOLLIN | EPOLLRDHUP) || failed)) {
    IoRequest* r = ch->recv;
    ssize_t n = ::recv(ch->fd, r->buffer, r->length, MSG_DONTWAIT);
    if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      ch->recv = nullptr;
      Push({ch->key, r, n > 0 ? static_cast<uint32_t>(n) : 0u, r->tag});
    }
  }
  if (ch->send && (events & EPOLLOUT || failed)) {
    IoRequest* s = ch->send;
    ssize_t n = ::send(ch->fd, s->buffer, s->length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      ch->send = nullptr;
      Push({ch->key, s, n > 0 ? static_cast<uint32_t>(n) : 0u, s->tag});
    }
  }
  // The one-shot event has disarmed the socket; a request still parked needs it armed again.
  if (ch->recv || ch->send) Arm(ch);
}

void CompletionPort::Post(void* key, IoRequest* request, uint32_t bytes) {
  Push({key, request, bytes, request ? request->tag : 0u});
}

void CompletionPort::Push(const Completion& c) {
  {
    std::lock_guard<std::mutex> g(queueLock_);
    queue_.push_back(c);
  }
  // A thread that has called Get skips the wake-up, as it returns to the queue itself. The check
  // at the end of Get passes on what it does not take.
  if (!t_isWorker) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t w = write(wake_, &one, sizeof one);
  }
}

bool CompletionPort::TryPop(Completion* c) {
  std::lock_guard<std::mutex> g(queueLock_);
  if (queue_.empty()) return false;
  *c = queue_.front();
  queue_.pop_front();
  return true;
}

void CompletionPort::Get(uint32_t* bytes, void** key, IoRequest** request, uint32_t* tag) {
  t_isWorker = true;
  Completion c{};
  epoll_event events[16];
  while (!TryPop(&c)) {
    int n = epoll_wait(epoll_, events, 16, -1);
    for (int i = 0; i < n; ++i) {
      auto* ch = static_cast<Channel*>(events[i].data.ptr);
      if (!ch) {
        uint64_t v;
        // Resets the counter so that epoll stops reporting it. Several workers may wake for one
        // write; the eventfd is non-blocking, so those that come late do not hang here.
        [[maybe_unused]] ssize_t r = read(wake_, &v, sizeof v);
        continue;
      }
      Service(ch, events[i].events);
    }
  }
  // Completions left in the queue may belong to workers asleep in epoll.
  {
    std::lock_guard<std::mutex> g(queueLock_);
    // Wakes are handed on in a chain: with three completions queued, this worker takes one and
    // wakes another, which takes the second and wakes for the third.
    if (!queue_.empty()) {
      uint64_t one = 1;
      [[maybe_unused]] ssize_t w = write(wake_, &one, sizeof one);
    }
  }
  *bytes = c.bytes;
  *key = c.key;
  *request = c.request;
  *tag = c.tag;
}

}  // namespace plat::net
