/*
 * Wraps IPv4 TCP and UDP sockets as plain descriptors, with -1 for a failed open or accept.
 * Addresses are kept in network byte order as inet_pton gives them, while ports are in host order
 * and converted at each call. The opening functions hand ownership of the descriptor to the caller
 * and close it themselves on their failure paths. Waiting is done with poll, so a time limit works
 * on blocking sockets too.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace plat::net {

bool ParseIPv4(const char* text, uint32_t* address) {
  if (!text) return false;
  in_addr a{};
  // Accepts dotted numbers only, not host names; on failure the output is left untouched.
  if (inet_pton(AF_INET, text, &a) != 1) return false;
  *address = a.s_addr;
  return true;
}

std::string FormatIPv4(uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

bool SetNonBlocking(int fd, bool on) {
  // Reads the flags first so that only O_NONBLOCK changes and the others survive.
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(fd, F_SETFL, flags) == 0;
}

bool SetTimeouts(int fd, int sendMs, int recvMs) {
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 µs. A value of
  // 0 means no time limit to the kernel.
  timeval s{sendMs / 1000, (sendMs % 1000) * 1000};
  timeval r{recvMs / 1000, (recvMs % 1000) * 1000};
  return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &s, sizeof s) == 0 &&
         setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r) == 0;
}

static bool WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    // Also true when poll reports just an error or hang-up, so the caller learns of it from its
    // next socket call. A negative time limit waits without end.
    return r > 0;
  }
}

bool WaitReadable(int fd, int timeoutMs) { return WaitFor(fd, POLLIN, timeoutMs); }
bool WaitWritable(int fd, int timeoutMs) { return WaitFor(fd, POLLOUT, timeoutMs); }

int ConnectTcp(const char* host, uint16_t port, const char* localAddress, int timeoutMs) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  if (!ParseIPv4(host, &to.sin_addr.s_addr)) {
    errno = EINVAL;
    return -1;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // A null or empty local address leaves the zeroed one, which lets the system choose the
  // interface. The local port stays 0, so a free one is picked.
  if (localAddress && *localAddress && !ParseIPv4(localAddress, &local.sin_addr.s_addr)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  // Non-blocking during the connect, so that timeoutMs bounds the wait rather than the system's
  // own connect limit.
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || !SetNonBlocking(fd, true)) {
    // Saved because close may overwrite errno, which the caller reads for the reason.
    int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (errno != EINPROGRESS || !WaitWritable(fd, timeoutMs)) {
      // A poll that runs out of time does not set errno, so the value from connect is still there
      // and is turned into ETIMEDOUT.
      int e = errno == EINPROGRESS ? ETIMEDOUT : errno;
      close(fd);
      errno = e;
      return -1;
    }
    int err = 0;
    socklen_t len = sizeof err;
    // Writable means only that the attempt is over. A refused connect gets here too, and SO_ERROR
    // holds its outcome.
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) {
      close(fd);
      errno = err;
      return -1;
    }
  }
  int one = 1;
  // Turns off Nagle's algorithm, so small writes are not held back while earlier data awaits
  // acknowledgement.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  SetNonBlocking(fd, false);
  return fd;
}

// Port 0 binds to a free port, which LocalPort can then tell.
int OpenUdp(uint16_t localPort) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(localPort);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int ListenTcpLoopback(uint16_t* port) { return ListenTcpOn("127.0.0.1", port); }

int ListenTcpOn(const char* address, uint16_t* port) {
  uint32_t host = 0;
  if (!ParseIPv4(address, &host)) return -1;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return -1;
  int one = 1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = host;
  a.sin_port = htons(port ? *port : 0);  // 0: any free port
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 128) != 0) {
    close(fd);
    return -1;
  }
  // Writes back the real port: a caller that passed 0 learns which one was chosen.
  if (port) *port = LocalPort(fd);
  return fd;
}

int AcceptTcp(int listenSocket, int timeoutMs) {
  // Running out of time and failing both give -1.
  if (!WaitReadable(listenSocket, timeoutMs)) return -1;
  int fd = accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

void CloseSocket(int fd) {
  if (fd < 0) return;
  // Shutdown ends the connection even if another descriptor still refers to the socket, and wakes
  // threads blocked on it; close alone would not. Negative descriptors are ignored, so a failed
  // open may be passed in.
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

uint16_t LocalPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

uint32_t LocalAddress(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return a.sin_addr.s_addr;
}

// Repeats send until everything is taken: if 600 of 1000 bytes go first, the next call starts at
// byte 600 with 400 left. On false, part of the data may already have been sent.
bool SendAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

long SendTo(int fd, const void* data, size_t size, uint32_t address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(port);
  return sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

long RecvFrom(int fd, void* data, size_t size, uint32_t* address, uint16_t* port) {
  sockaddr_in from{};
  socklen_t len = sizeof from;
  // Does not wait even on a blocking socket: with no datagram queued it returns -1 at once. A
  // result of 0 is an empty datagram, not a close, and a datagram longer than size is cut off.
  ssize_t n = recvfrom(fd, data, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 0) return -1;
  if (address) *address = from.sin_addr.s_addr;
  if (port) *port = ntohs(from.sin_port);
  return n;
}

long Send(int fd, const void* data, size_t size, bool dontWait) {
  // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
  // that would by default end the process. The result may be less than size.
  return static_cast<long>(::send(fd, data, size, MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0)));
}

long Receive(int fd, void* data, size_t size, bool dontWait) {
  return static_cast<long>(::recv(fd, data, size, dontWait ? MSG_DONTWAIT : 0));
}

}  // namespace plat::net
