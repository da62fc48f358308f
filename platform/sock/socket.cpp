/*
 * Opens IPv4 TCP connections and moves bytes over them with non-blocking calls. All blocking on a
 * connection happens in one poll loop that watches the socket together with eventfd-backed events;
 * connecting, read waits and write waits go through it. A caller creates the descriptor, connects,
 * then alternates transfers with waits, and a failed create, connect, send or receive leaves its
 * errno value in the object. Name lookup goes through a process-wide replaceable function guarded
 * by a mutex.
 */
#include "platform/sock/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace plat::sock {
namespace {

std::mutex g_resolverMutex;
Resolver g_resolver;

ResolveResult SystemResolve(const std::string& host, std::vector<uint32_t>* addresses) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int r = getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (r == EAI_AGAIN) return kTryAgain;
  if (r != 0) return kNotFound;
  for (addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    bool seen = false;
    // The list may name an address more than once; repeats are dropped and the resolver's order is
    // kept.
    for (uint32_t x : *addresses) seen = seen || x == address;
    if (!seen) addresses->push_back(address);
  }
  freeaddrinfo(list);
  return addresses->empty() ? kNotFound : kResolved;
}

}  // namespace

bool ParseDotted(const std::string& text, uint32_t* address) {
  // Exactly four decimal fields 0..255.
  uint32_t value = 0;
  int fields = 0;
  size_t i = 0;
  while (fields < 4) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    uint32_t part = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      part = part * 10 + (text[i] - '0');
      // Checked at each digit, so part cannot overflow: 256 fails on its third digit and 0001 on
      // its fourth, while 010 passes as decimal 10.
      if (++digits > 3 || part > 255) return false;
      ++i;
    }
    value = (value << 8) | part;
    ++fields;
    if (fields < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  *address = value;
  return true;
}

std::string DottedText(uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) + "." +
         std::to_string(a & 255);
}

ResolveResult Resolve(const std::string& host, std::vector<uint32_t>* addresses) {
  addresses->clear();
  // The function is copied under the lock and called outside it, so a slow lookup holds up neither
  // SetResolver nor other lookups.
  Resolver r;
  {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    r = g_resolver;
  }
  return r ? r(host, addresses) : SystemResolve(host, addresses);
}

void SetResolver(Resolver resolver) {
  std::lock_guard<std::mutex> lock(g_resolverMutex);
  g_resolver = std::move(resolver);
}

Socket::~Socket() { Close(); }

bool Socket::Create() {
  // A reused object gives up its old descriptor first, so it does not leak.
  Close();
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

void Socket::Close() {
  if (fd_ >= 0) close(fd_);
  // The -1 makes a second Close do nothing, including the one in the destructor.
  fd_ = -1;
}

int Socket::Connect(uint32_t address, uint16_t port, const Event* const* events, int eventCount) {
  if (fd_ < 0) return error_ = EBADF;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(address);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return error_ = 0;
  if (errno != EINPROGRESS) return error_ = errno;
  for (;;) {
    int w = Wait(POLLOUT, 100, events, eventCount);
    if (w < 0) return error_ = ECANCELED;
    // A 100 ms slice without a result only leads to the next one.
    if (w == 0) continue;
    // Writable means only that the attempt has finished; SO_ERROR tells how it ended, for example
    // ECONNREFUSED.
    int soError = 0;
    socklen_t len = sizeof soError;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    return error_ = soError;
  }
}

long Socket::Send(const void* data, size_t size) {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  // Without MSG_NOSIGNAL, sending on a connection the peer has closed could raise SIGPIPE, which
  // by default ends the process.
  ssize_t n = send(fd_, data, size, MSG_NOSIGNAL);
  if (n < 0) error_ = errno;
  return n;
}

long Socket::Receive(void* buffer, size_t size) {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  ssize_t n;
  do {
    n = recv(fd_, buffer, size, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) error_ = errno;
  return n;
}

int Socket::WaitReadable(uint32_t ms, const Event* const* events, int eventCount) const {
  return Wait(POLLIN, ms, events, eventCount);
}

int Socket::WaitWritable(uint32_t ms, const Event* const* events, int eventCount) const {
  return Wait(POLLOUT, ms, events, eventCount);
}

int Socket::Wait(short what, uint32_t ms, const Event* const* events, int eventCount) const {
  pollfd fds[8];
  int n = 0;
  // The socket keeps index 0, so the scan for events below starts at 1.
  fds[n++] = pollfd{fd_, what, 0};
  for (int i = 0; i < eventCount && n < 8; ++i) {
    if (events[i] && events[i]->valid()) fds[n++] = pollfd{events[i]->fd(), POLLIN, 0};
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int timeout = -1;
    if (ms != kInfinite) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      // Recomputed on every round, so an interrupted poll does not restart the full wait: with ms
      // 500 and 200 spent, 300 remain.
      timeout = spent >= ms ? 0 : static_cast<int>(ms - spent);
    }
    int r = poll(fds, n, timeout);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return 0;
    // Events are looked at before the socket is reported, so a stop wins even when data is ready
    // too.
    for (int i = 1; i < n; ++i) {
      if (fds[i].revents & POLLIN) return -1;
    }
    return 1;  // ready, or an error/hang-up the next call reports
  }
}

bool Socket::SetReceiveLowWater(int bytes) {
  if (fd_ < 0) return false;
  if (bytes < 1) bytes = 1;
  return setsockopt(fd_, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0;
}

uint32_t Socket::PeerAddress() const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET) return 0;
  return ntohl(sa.sin_addr.s_addr);
}

std::string ErrorText(int code) {
  if (code == 0) return {};
  char buf[256];
  // This is the GNU form, whose returned pointer need not be buf, so the text is read through the
  // pointer.
  const char* text = strerror_r(code, buf, sizeof buf);
  return text ? text : "";
}

}  // namespace plat::sock
