/*
 * Runs a game connection over a non-blocking socket watched by the notify thread. connect tries
 * the server directly, then through the proxy, and registers entry_ so that OnEvent receives the
 * socket's events. Incoming bytes gather in stream_ until NetDispatcher::Deframe has taken the
 * whole frames out. Outgoing bytes wait in one of two buffers until the next Append or flush sends
 * them. Where both locks are needed, the notify lock is taken before sendLock_.
 */
#include "client/src/net/LegacyTCPClient.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/SocketLayer.h"
#include "client/src/net/protocol.h"
#include "platform/net/notify.h"
#include "platform/net/socket.h"

int LegacyTCPClient::timeoutMs = 10000;

LegacyTCPClient::LegacyTCPClient() {
  stream_ = static_cast<uint8_t*>(std::malloc(kStreamSize));
  sendBuffers_[0] = static_cast<uint8_t*>(std::malloc(kSendSize));
  sendBuffers_[1] = static_cast<uint8_t*>(std::malloc(kSendSize));
  entry_.owner = this;
  entry_.onEvent = &LegacyTCPClient::OnEvent;
  printEveryRoundTrip_ = true;
}

LegacyTCPClient::~LegacyTCPClient() {
  TCPClient::clearPackets();
  INetClientMgr::log("TCP客户端[0x%08lx]析构", reinterpret_cast<unsigned long>(this));
  shutdown();
  // Waits for a callback of the notify thread that may still be running.
  RemoveNotifySocket(&entry_);
  std::free(stream_);
  std::free(sendBuffers_[0]);
  std::free(sendBuffers_[1]);
}

void LegacyTCPClient::setProxy(const char* host, uint16_t port) {
  proxyHost_ = host ? host : "";
  proxyPort_ = port;
}

void LegacyTCPClient::clearPackets() {
  TCPClient::clearPackets();
  // Drops a partial frame, so the bytes of an old connection are not joined to those of the next.
  held_ = 0;
}

int LegacyTCPClient::connect(const char* ip, uint16_t port) {
  if (entry_.fd >= 0) shutdown();
  INetClientMgr::log("TCP客户端[0x%08lx]连接服务器 ", reinterpret_cast<unsigned long>(this));
  clearPackets();
  serverHost_ = ip ? ip : "";
  serverPort_ = port;
  TCPClient::setKeyOnly(kInitialKey);
  pending_ = 0;
  throughProxy_ = false;
  int fd = plat::net::ConnectTcp(serverHost_.c_str(), port, "", timeoutMs);
  if (fd < 0) {
    INetClientMgr::log("TCP客户端[0x%08lx]连接错误, 错误代码(%d)", reinterpret_cast<unsigned long>(this), errno);
    fd = ConnectThroughProxy(serverHost_.c_str(), port);
    if (fd < 0) {
      resetRolling();
      return -1;
    }
    throughProxy_ = true;
  }
  // The socket's own time limits are cleared, including those set for the proxy handshake; from
  // here waits go through WaitWritable with timeoutMs.
  plat::net::SetTimeouts(fd, 0, 0);
  plat::net::SetNonBlocking(fd, true);
  // Set before AddNotifySocket, which refuses an entry with a negative descriptor and matches
  // events by it.
  entry_.fd = fd;
  INetClientMgr::log("添加连接的套接字TCP客户端[0x%08lx]", reinterpret_cast<unsigned long>(this));
  AddNotifySocket(&entry_, kMsgLegacyTcp,
                  plat::net::kNotifyRead | plat::net::kNotifyConnect | plat::net::kNotifyClose);
  connected_ = true;
  // Goes straight to the socket, past the send buffers. A failure is only logged, and connect
  // still returns 0.
  if (!plat::net::WaitWritable(fd, timeoutMs) || plat::net::Send(fd, "NOOP", 4, false) != 4)
    INetClientMgr::log("TCP客户端[0x%08lx]发送NOOP错误, 错误代码(%d)", reinterpret_cast<unsigned long>(this), errno);
  resetRolling();
  return 0;
}

int LegacyTCPClient::ConnectThroughProxy(const char* ip, uint16_t port) {
  uint32_t address = 0;
  // The request carries a numeric IPv4 address, so a host name fails here, as does an unset proxy.
  if (proxyHost_.empty() || !plat::net::ParseIPv4(ip, &address)) return -1;
  int fd = plat::net::ConnectTcp(proxyHost_.c_str(), proxyPort_, "", 2000);
  if (fd < 0) return -1;
  plat::net::SetTimeouts(fd, 2000, 2000);
  // A SOCKS4 connect request: version 4, command 1, the port with its high byte first, the
  // address, and a zero that ends an empty user name. Port 8080 (0x1F90) becomes the bytes 31 and
  // 144.
  uint8_t request[9] = {4, 1, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port), 0, 0, 0, 0, 0};
  std::memcpy(request + 4, &address, 4);
  uint8_t reply[100] = {};
  long n = -1;
  if (plat::net::SendAll(fd, request, sizeof request) && plat::net::WaitReadable(fd, 2000))
    n = plat::net::Receive(fd, reply, sizeof reply, false);
  // The code 'Z' is 90, the SOCKS4 answer for a granted request; anything else closes the socket.
  if (n < 2 || reply[0] != 0 || reply[1] != 'Z') {
    plat::net::CloseSocket(fd);
    return -1;
  }
  return fd;
}

void LegacyTCPClient::shutdown() {
  // Taken before sendLock_ because OnNotify already holds it when a close event leads here; the
  // opposite order could deadlock the two threads.
  auto notify = LockNotifySockets();
  INetClientMgr::log("TCP客户端[0x%08lx]SHUTDOWN(Active:%d)", reinterpret_cast<unsigned long>(this),
                     connected_ ? 1 : 0);
  // A repeated call ends here, so the destructor and connect may call this on a closed client.
  if (entry_.fd < 0 || !connected_) return;
  throughProxy_ = false;
  INetClientMgr::log("删除断开的套接字TCP客户端[0x%08lx]", reinterpret_cast<unsigned long>(this));
  // The watch ends before the close, since the system may give the same descriptor number to
  // another socket.
  RemoveNotifySocket(&entry_);
  std::lock_guard<std::recursive_mutex> g(sendLock_);
  plat::net::CloseSocket(entry_.fd);
  entry_.fd = -1;
  connected_ = false;
}

void LegacyTCPClient::OnEvent(NotifySocket* self, uint32_t event, int error) {
  auto* c = static_cast<LegacyTCPClient*>(self->owner);
  if (event == plat::net::kNotifyRead) c->Receive();
  if (event == plat::net::kNotifyConnect) {
    c->connected_ = true;
    INetClientMgr::log("TCP客户端[0x%08lx] FD_CONNECT", reinterpret_cast<unsigned long>(c));
  }
  if (event == plat::net::kNotifyClose) {
    INetClientMgr::log("TCP客户端[0x%08lx] FD_CLOSE:错误代码(%d)", reinterpret_cast<unsigned long>(c), error);
    c->shutdown();
  }
}

// Reads until the socket has nothing more to give, handing over frames after each piece.
void LegacyTCPClient::Receive() {
  for (;;) {
    if (held_ == kStreamSize) {
      // A frame that can never fit: the connection cannot go on.
      shutdown();
      return;
    }
    long n = plat::net::Receive(entry_.fd, stream_ + held_, kStreamSize - held_, true);
    if (n <= 0) return;
    if (n > 1000)
      INetClientMgr::log("TCP客户端[0x%08lx]接收网络数据(%d)", reinterpret_cast<unsigned long>(this),
                         static_cast<int>(n));
    held_ += static_cast<size_t>(n);
    size_t used = NetDispatcher::Deframe(this, stream_, held_);
    // Moves the unfinished rest to the front: with 700 bytes held and 500 used, 200 remain and the
    // next read lands at offset 200.
    std::memmove(stream_, stream_ + used, held_ - used);
    held_ -= used;
  }
}

void LegacyTCPClient::OnNoop() { Append("NOOP", 4); }

bool LegacyTCPClient::sendBytes(const void* bytes, size_t count) { return Append(bytes, count); }

// Sends whatever is pending, then leaves the last part of the new bytes in the buffer. On an empty
// buffer 20,000 bytes go out as 8,192 and 8,192, and 3,616 wait for the next Append or flush.
bool LegacyTCPClient::Append(const void* bytes, size_t count) {
  std::lock_guard<std::recursive_mutex> g(sendLock_);
  const auto* p = static_cast<const uint8_t*>(bytes);
  // What does not fit is flushed first; a frame larger than the buffer goes in parts.
  while (count > 0) {
    if (!flush()) {
      INetClientMgr::log("TCP客户端[0x%08lx]发送网络数据失败", reinterpret_cast<unsigned long>(this));
      return false;
    }
    size_t n = count < kSendSize ? count : kSendSize;
    std::memcpy(sendBuffers_[filling_], p, n);
    pending_ = n;
    p += n;
    count -= n;
    if (count > 0 && !flush()) return false;
  }
  return true;
}

bool LegacyTCPClient::flush() {
  std::lock_guard<std::recursive_mutex> g(sendLock_);
  if (pending_ == 0) return true;
  int fd = entry_.fd;
  if (fd < 0) return false;
  uint8_t* out = sendBuffers_[filling_];
  // The buffers change places and pending_ is cleared before sending, so after a failure these
  // bytes are not sent again.
  filling_ ^= 1;
  size_t size = pending_;
  pending_ = 0;
  size_t sent = 0;
  while (sent < size) {
    // The time limit applies to each wait, not to the whole buffer, so a slow peer that keeps
    // taking bytes can hold this call longer.
    if (!plat::net::WaitWritable(fd, timeoutMs)) {
      INetClientMgr::log("TCP客户端[0x%08lx]flush send buf select error. 错误代码(%d)",
                         reinterpret_cast<unsigned long>(this), errno);
      return false;
    }
    long n = plat::net::Send(fd, out + sent, size - sent, true);
    // The socket took nothing this time; going back to the wait avoids a busy loop.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (n <= 0) {
      INetClientMgr::log("TCP客户端[0x%08lx]flush send buf WSASend error. 错误代码(%d)",
                         reinterpret_cast<unsigned long>(this), errno);
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}
