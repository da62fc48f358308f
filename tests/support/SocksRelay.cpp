/*
 * Runs two small proxies, each a listening socket plus one worker thread. Start binds the listener
 * before launching Run, so port() holds the real number once Start returns true; Stop clears
 * running_, joins the thread and only then closes the listener. Both loops poll in 50 ms steps so
 * that they notice running_ going false. The SOCKS5 loop keeps one association and strips or adds
 * a ten-byte header on datagrams, while the SOCKS4 loop copies TCP bytes both ways. Counters and
 * switches are atomic because the test's thread uses them while Run works.
 */
#include "tests/support/SocksRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace testsupport {
namespace {

// Binding with port 0 lets the kernel choose a free port, which getsockname then reads back. On
// failure returns -1 and leaves *port untouched.
int Listen(uint16_t* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// Also true on hang-up or error, so the recv that follows is what tells data from a closed
// connection.
bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

// Reads exactly n bytes within a second.
bool ReadExact(int fd, uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    // The limit applies to each wait, not to the whole read, because TCP may deliver the n bytes
    // in pieces.
    if (!Readable(fd, 1000)) return false;
    ssize_t r = recv(fd, out + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

bool Socks5UdpRelay::Start() {
  listen_ = Listen(&port_);
  if (listen_ < 0) return false;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Socks5UdpRelay::Stop() {
  // The exchange lets one call through per successful Start, so the destructor can follow an
  // explicit Stop without a second join or close.
  if (!running_.exchange(false)) return;
  thread_.join();
  close(listen_);
}

void Socks5UdpRelay::Run() {
  int control = -1;
  int udp = -1;
  sockaddr_in client{};
  bool clientKnown = false;
  std::vector<uint8_t> buf(400000);
  while (running_) {
    std::vector<pollfd> fds = {{listen_, POLLIN, 0}};
    if (control >= 0) fds.push_back({control, POLLIN, 0});
    if (udp >= 0) fds.push_back({udp, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 50) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      uint8_t offer[3];
      if (c >= 0 && ReadExact(c, offer, 3)) {
        // Method 0 is no authentication, 0xFF none acceptable. After a refusal the test below
        // short-circuits and the connection is closed.
        uint8_t method[2] = {5, static_cast<uint8_t>(refuse_ ? 0xFF : 0)};
        send(c, method, 2, MSG_NOSIGNAL);
        uint8_t req[10];
        if (!refuse_ && ReadExact(c, req, 10) && req[1] == 3) {
          // A new association replaces the current one, whose sockets must be closed before their
          // descriptors are overwritten.
          if (control >= 0) close(control);
          if (udp >= 0) close(udp);
          control = c;
          udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
          sockaddr_in a{};
          a.sin_family = AF_INET;
          a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a);
          socklen_t len = sizeof a;
          getsockname(udp, reinterpret_cast<sockaddr*>(&a), &len);
          // The client named its own UDP address in the request.
          client.sin_family = AF_INET;
          // Address and port are in network order both in the request and in sockaddr_in, so they
          // are copied without conversion.
          std::memcpy(&client.sin_addr.s_addr, req + 4, 4);
          std::memcpy(&client.sin_port, req + 8, 2);
          if (client.sin_addr.s_addr == 0) client.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          clientKnown = client.sin_port != 0;
          uint8_t reply[10] = {5, 0, 0, 1};
          std::memcpy(reply + 4, &a.sin_addr.s_addr, 4);
          std::memcpy(reply + 8, &a.sin_port, 2);
          send(control, reply, 10, MSG_NOSIGNAL);
          ++associations_;
          // fds still lists the descriptors from before the change, so the pass ends here; poll
          // reports waiting datagrams again next time.
          continue;
        }
      }
      if (c >= 0) close(c);
      continue;
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      if (fds[i].fd == control) {
        uint8_t b[64];
        // The association lives as long as its control connection: when that ends, the UDP socket
        // goes too. Bytes that arrive on it are dropped.
        if (recv(control, b, sizeof b, 0) <= 0) {
          close(control);
          control = -1;
          close(udp);
          udp = -1;
        }
        // The next entry may name the UDP socket just closed, so the rest of this pass is skipped.
        break;
      }
      sockaddr_in from{};
      socklen_t len = sizeof from;
      // Ten bytes stay free in front, so a header can be added for the client without moving the
      // payload: 100 bytes from a peer leave as 110.
      ssize_t n = recvfrom(udp, buf.data() + 10, buf.size() - 10, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0) continue;
      bool fromClient = clientKnown ? (from.sin_addr.s_addr == client.sin_addr.s_addr && from.sin_port == client.sin_port)
                                    : false;
      if (fromClient) {
        // The client's datagrams start with the ten-byte header naming the destination; 30 bytes
        // received means 20 forwarded, and a bare header is dropped.
        if (n <= 10) continue;
        const uint8_t* h = buf.data() + 10;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        std::memcpy(&to.sin_addr.s_addr, h + 4, 4);
        std::memcpy(&to.sin_port, h + 8, 2);
        ++out_;  // counted before it goes, so whoever receives it sees the count
        sendto(udp, h + 10, n - 10, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      } else {
        uint8_t* h = buf.data();
        h[0] = h[1] = h[2] = 0;
        h[3] = 1;
        std::memcpy(h + 4, &from.sin_addr.s_addr, 4);
        std::memcpy(h + 8, &from.sin_port, 2);
        ++in_;
        sendto(udp, h, n + 10, 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
      }
    }
  }
  if (control >= 0) close(control);
  if (udp >= 0) close(udp);
}

bool Socks4Relay::Start() {
  listen_ = Listen(&port_);
  if (listen_ < 0) return false;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Socks4Relay::Stop() {
  if (!running_.exchange(false)) return;
  thread_.join();
  close(listen_);
}

void Socks4Relay::Run() {
  // One connection at a time is enough for the tests.
  while (running_) {
    if (!Readable(listen_, 50)) continue;
    int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    uint8_t req[8];
    uint8_t b = 1;
    // Version 4, command 1 (CONNECT), then port and address; the user id that follows ends with a
    // zero byte.
    bool ok = ReadExact(c, req, 8) && req[0] == 4 && req[1] == 1;
    while (ok && b != 0) ok = ReadExact(c, &b, 1);  // the user id
    int target = -1;
    if (ok && grant_) {
      sockaddr_in to{};
      to.sin_family = AF_INET;
      std::memcpy(&to.sin_port, req + 2, 2);
      std::memcpy(&to.sin_addr.s_addr, req + 4, 4);
      // Recorded before the override: a request for 5000 with targetPort_ 6000 reports 5000 but
      // connects to 6000, at the address the request named.
      requestedPort_ = ntohs(to.sin_port);
      if (targetPort_) to.sin_port = htons(targetPort_);
      target = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(target, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(target);
        target = -1;
      }
    }
    uint8_t reply[8] = {0, static_cast<uint8_t>(target >= 0 ? 0x5A : 0x5B)};
    send(c, reply, 8, MSG_NOSIGNAL);
    if (target < 0) {
      close(c);
      continue;
    }
    ++connections_;
    std::vector<uint8_t> buf(65536);
    bool open = true;
    while (running_ && open) {
      pollfd fds[2] = {{c, POLLIN, 0}, {target, POLLIN, 0}};
      if (poll(fds, 2, 50) <= 0) continue;
      for (int i = 0; i < 2 && open; ++i) {
        // Hang-ups and errors are read as well, so that recv returns 0 or less and ends the loop.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = recv(fds[i].fd, buf.data(), buf.size(), 0);
        if (n <= 0) {
          open = false;
          break;
        }
        send(fds[1 - i].fd, buf.data(), n, MSG_NOSIGNAL);
      }
    }
    close(target);
    close(c);
  }
}

}  // namespace testsupport
