/*
 * Carries protocol frames over UDP, either straight to a peer or inside a SOCKS5 association.
 * Outgoing, sendPacket stamps the key and sendTo adds a tag, length and CRC. Incoming, the notify
 * thread calls OnEvent, Receive drains the socket, and ParseDatagram queues a checked copy that
 * popPacket or popPacket2 hands to another thread. Frames are admitted only from peers named by
 * addPeer or recently probed with a latency frame. peersLock_ guards both of those lists and
 * queueLock_ both queues. setProxy has to come before an open through the relay, which reads its
 * settings.
 */
#include "client/src/net/UDPClient.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstddef>

#include "client/src/core/PtrArray.h"
#include "client/src/core/checksum.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/MainCmd.h"
#include "client/src/net/protocol.h"
#include "platform/net/notify.h"
#include "platform/net/socket.h"
#include "platform/sys/clock.h"

int SocksRelay::timeoutMs = 2000;

namespace {

void FillPeer(PeerInfo* peer, uint32_t address, uint16_t port) {
  std::snprintf(peer->ip, sizeof peer->ip, "%s", plat::net::FormatIPv4(address).c_str());
  peer->port = port;
}

uint32_t PeerAddress(const PeerInfo& peer) {
  uint32_t a = 0;
  char ip[sizeof peer.ip + 1] = {};
  std::memcpy(ip, peer.ip, sizeof peer.ip);
  plat::net::ParseIPv4(ip, &a);
  return a;
}

// Reads one reply of the control connection within the time limit.
long ReadReply(int fd, uint8_t* buffer, size_t size) {
  // A timeout gives -1, which the callers' minimum length checks turn into a failed association.
  if (!plat::net::WaitReadable(fd, SocksRelay::timeoutMs)) return -1;
  return plat::net::Receive(fd, buffer, size, false);
}

}  // namespace

// ---- SocksRelay ----

bool SocksRelay::Associate(int udpSocket) {
  // Port 0 means no relay is set. Nothing has been opened yet, so there is nothing to undo.
  if (port == 0) return false;
  control = plat::net::ConnectTcp(host, port, "", timeoutMs);
  if (control < 0) return false;
  plat::net::SetTimeouts(control, timeoutMs, timeoutMs);
  // From here on each failure must go through this, or the control connection would stay open with
  // the relay inactive.
  auto fail = [this] {
    Close();
    return false;
  };
  // Only the no-authentication method is offered.
  if (user[0] != '\0') return fail();
  // SOCKS5 greeting: version 5, one method follows, method 0. The server repeats the method it
  // picks in reply[1].
  const uint8_t offer[3] = {5, 1, 0};
  if (!plat::net::SendAll(control, offer, sizeof offer)) return fail();
  uint8_t reply[256] = {};
  long n = ReadReply(control, reply, sizeof reply);
  if (n < 2 || reply[1] != 0) return fail();
  // Version 5, command 3 (UDP ASSOCIATE), a reserved zero, address type 1 (IPv4). Bytes 4 to 7
  // take the address and 8 to 9 the port, high byte first: port 5000 goes out as 0x13 0x88.
  uint8_t request[10] = {5, 3, 0, 1};
  uint32_t local = plat::net::LocalAddress(udpSocket);
  uint16_t localPort = plat::net::LocalPort(udpSocket);
  std::memcpy(request + 4, &local, 4);
  request[8] = static_cast<uint8_t>(localPort >> 8);
  request[9] = static_cast<uint8_t>(localPort);
  if (!plat::net::SendAll(control, request, sizeof request)) return fail();
  std::memset(reply, 0, sizeof reply);
  n = ReadReply(control, reply, sizeof reply);
  if (n < 10 || reply[0] != 5 || reply[1] != 0) return fail();
  std::memcpy(&endpointAddress, reply + 4, 4);
  endpointPort = static_cast<uint16_t>((reply[8] << 8) | reply[9]);
  // A relay that answers with "any address" means its own address.
  if (endpointAddress == 0) plat::net::ParseIPv4(host, &endpointAddress);
  // The control connection stays open on success, because a SOCKS5 server ends the UDP association
  // when its TCP connection closes.
  active = true;
  return true;
}

// Can be called repeatedly: control becomes -1, so a second call closes nothing. Host and port are
// kept for a later Associate.
void SocksRelay::Close() {
  if (control >= 0) plat::net::CloseSocket(control);
  control = -1;
  active = false;
}

// ---- UDPClient ----

UDPClient::UDPClient() : key_(kInitialKey) {
  recvQueue_ = PtrArray::Create();
  pingQueue_ = PtrArray::Create();
  buffer_ = static_cast<uint8_t*>(std::malloc(kUdpDatagramLimit));
  entry_.owner = this;
  entry_.onEvent = &UDPClient::OnEvent;
}

UDPClient::~UDPClient() {
  close();
  // Waits for a callback of the notify thread that may still be running.
  RemoveNotifySocket(&entry_);
  clearPackets();
  PtrArray::Free(recvQueue_);
  PtrArray::Free(pingQueue_);
  std::free(buffer_);
  relay_.Close();
}

uint16_t UDPClient::localPort() const { return entry_.fd >= 0 ? plat::net::LocalPort(entry_.fd) : 0; }

bool UDPClient::open(uint16_t port, bool throughRelay) {
  if (open_) close();
  localPort_ = port;
  int fd = plat::net::OpenUdp(port);
  if (fd < 0) return false;
  plat::net::SetNonBlocking(fd, true);
  entry_.fd = fd;
  // The association is made before the notify thread watches the socket,
  // so the reader sees the relay complete; datagrams wait in the socket.
  if (throughRelay) relay_.Associate(fd);
  INetClientMgr::log("添加连接的套接字TCP客户端[0x%08lx]", reinterpret_cast<unsigned long>(this));
  // If the socket can't be watched, the steps above are undone and fd returns to -1, so the client
  // counts as closed.
  if (!AddNotifySocket(&entry_, kMsgUdp, plat::net::kNotifyRead | plat::net::kNotifyClose)) {
    RemoveNotifySocket(&entry_);
    relay_.Close();
    plat::net::CloseSocket(fd);
    entry_.fd = -1;
    return false;
  }
  open_ = true;
  return true;
}

void UDPClient::close() {
  // Both the user of this client and OnEvent may call close(). Testing fd and open_ under this
  // guard lets the first call do the work and the next one return.
  auto notify = LockNotifySockets();
  if (entry_.fd < 0 || !open_) return;
  INetClientMgr::log("删除断开的套接字TCP客户端[0x%08lx]", reinterpret_cast<unsigned long>(this));
  // Unregistered before the socket is closed; otherwise the system could reuse the descriptor
  // number while it is still watched.
  RemoveNotifySocket(&entry_);
  if (relay_.active) relay_.Close();
  plat::net::CloseSocket(entry_.fd);
  entry_.fd = -1;
  open_ = false;
}

void UDPClient::OnEvent(NotifySocket* self, uint32_t event, int) {
  auto* client = static_cast<UDPClient*>(self->owner);
  if (event == plat::net::kNotifyRead) client->Receive();
  if (event == plat::net::kNotifyClose) client->close();
}

void UDPClient::setProxy(const char* host, uint16_t port, const char* user, const char* password) {
  std::snprintf(relay_.host, sizeof relay_.host, "%s", host ? host : "");
  relay_.port = port;
  std::snprintf(relay_.user, sizeof relay_.user, "%s", user ? user : "");
  std::snprintf(relay_.password, sizeof relay_.password, "%s", password ? password : "");
}

// The caller's buffer must have two bytes after the body, since the key is written there, at 8 +
// length.
bool UDPClient::sendPacket(const PeerInfo& peer, uint8_t* frame, bool scramble) {
  uint16_t length = FrameLength(frame);
  PutU16(frame + 8 + length, key_);
  if (FrameMain(frame) == static_cast<uint8_t>(MainCmd::Login) && FrameSub(frame) == kSubLatency) {
    // The peer may answer this probe.
    std::lock_guard<std::mutex> g(peersLock_);
    // Recorded before sending, so that even an immediate reply finds its window open. Probing the
    // same peer again extends its entry instead of adding a second.
    uint32_t address = PeerAddress(peer), until = plat::TimeGetTime() + kPingWindowMs;
    auto it = std::find_if(pinged_.begin(), pinged_.end(),
                           [&](const Pinged& e) { return e.address == address && e.port == peer.port; });
    if (it != pinged_.end())
      it->until = until;
    else
      pinged_.push_back({address, peer.port, until});
  }
  if (scramble) ScrambleUdpFrame(frame);
  bool ok = sendTo(peer, frame, length + kFrameOverhead);
  // Scrambling twice restores the bytes, so the caller gets its frame back readable and can send
  // it again.
  if (scramble) ScrambleUdpFrame(frame);
  return ok;
}

bool UDPClient::sendCommand(const PeerInfo& peer, uint8_t main, uint8_t sub, bool scramble) {
  uint8_t frame[kFrameHeaderSize + 10 + 2] = {};
  WriteFrameHeader(frame, 10, main, sub);
  return sendPacket(peer, frame, scramble);
}

bool UDPClient::sendTo(const PeerInfo& peer, const uint8_t* bytes, size_t n) {
  if (n > kUdpPayloadLimit || entry_.fd < 0) return false;
  // Room for the 10-byte relay header is reserved in front. A direct send starts at d, a relayed
  // one at the start of the vector, and the payload is copied once for both.
  std::vector<uint8_t> datagram(10 + 6 + n);
  uint8_t* d = datagram.data() + 10;
  PutU16(d, tag_);
  PutU16(d + 2, static_cast<uint16_t>(n));
  PutU16(d + 4, Crc16(bytes, n));
  std::memcpy(d + 6, bytes, n);
  uint32_t address = PeerAddress(peer);
  if (relay_.active) {
    uint8_t* h = datagram.data();
    // SOCKS5 UDP header: two reserved zeros, fragment 0, address type 1, then the final
    // destination's address and port.
    h[0] = h[1] = h[2] = 0;
    h[3] = 1;
    std::memcpy(h + 4, &address, 4);
    h[8] = static_cast<uint8_t>(peer.port >> 8);
    h[9] = static_cast<uint8_t>(peer.port);
    long sent = plat::net::SendTo(entry_.fd, h, datagram.size(), relay_.endpointAddress, relay_.endpointPort);
    return sent > 10;
  }
  return plat::net::SendTo(entry_.fd, d, n + 6, address, peer.port) > 0;
}

void UDPClient::Receive() {
  for (;;) {
    uint32_t from = 0;
    uint16_t fromPort = 0;
    long n = plat::net::RecvFrom(entry_.fd, buffer_, kUdpDatagramLimit, &from, &fromPort);
    // The way out of the loop relies on the non-blocking mode set in open(); a blocking socket
    // would hold the notify thread here.
    if (n <= 0) return;
    PeerInfo sender;
    const uint8_t* p = buffer_;
    size_t count = static_cast<size_t>(n);
    if (relay_.active) {
      if (from != relay_.endpointAddress || fromPort != relay_.endpointPort) return;
      if (count <= 10) continue;
      uint32_t a;
      std::memcpy(&a, p + 4, 4);
      // The real sender stands in the relay's header; the datagram's own source is just the relay.
      FillPeer(&sender, a, static_cast<uint16_t>((p[8] << 8) | p[9]));
      p += 10;
      count -= 10;
    } else {
      FillPeer(&sender, from, fromPort);
    }
    // One datagram may hold several frames. A sendCommand frame is 8 + 10 + 2 = 20 bytes, 26 with
    // its prefix, so the next parse starts at 26; unrecognised bytes are skipped singly.
    size_t at = 0;
    while (at < count) {
      long used = ParseDatagram(sender, p + at, count - at);
      at += used > 0 ? static_cast<size_t>(used) : 1;
    }
  }
}

long UDPClient::ParseDatagram(const PeerInfo& sender, const uint8_t* bytes, size_t count) {
  if (count <= 5 || GetU16(bytes) != tag_) return -1;
  size_t n = GetU16(bytes + 2);
  // The payload is one whole frame: at least its header and trailer, and
  // its own length must agree with the payload's.
  if (n < kFrameOverhead || count < n + 6) return -1;
  const uint8_t* frame = bytes + 6;
  if (GetU16(frame + n - 2) != key_ || FrameLength(frame) + kFrameOverhead != n) return -1;
  // Tag, key and lengths already agree here, so a frame with a bad CRC is stepped over whole
  // instead of being rescanned.
  if (Crc16(frame, n) != GetU16(bytes + 4)) return static_cast<long>(n + 6);
  // A record is the sender followed by the frame at kUdpRecordFrameOffset. The 32 extra bytes must
  // cover that offset plus the frame's 10 bytes of header and trailer.
  auto* record = static_cast<uint8_t*>(std::calloc(1, FrameLength(frame) + 32));
  if (!record) return static_cast<long>(n + 6);
  std::memcpy(record, &sender, sizeof sender);
  uint8_t* f = record + kUdpRecordFrameOffset;
  std::memcpy(f, frame, n);
  if (GetU16(f) == kScrambledTag) ScrambleUdpFrame(f);
  bool ping = FrameMain(f) == static_cast<uint8_t>(MainCmd::Login) && FrameSub(f) == kSubLatency;
  // Latency frames need an open probe window; any other frame needs its sender registered for that
  // main command.
  if (ping ? !WasPinged(sender) : !Allowed(sender, FrameMain(f))) {
    std::free(record);
    return static_cast<long>(n + 6);
  }
  std::lock_guard<std::mutex> g(queueLock_);
  if (ping && pingQueue_->count >= kPingQueueLimit) {
    std::free(record);
    return static_cast<long>(n + 6);
  }
  PtrArray::Add(ping ? pingQueue_ : recvQueue_, record);
  return static_cast<long>(n + 6);
}

bool UDPClient::Allowed(const PeerInfo& peer, uint8_t main) {
  uint32_t a = PeerAddress(peer);
  std::lock_guard<std::mutex> g(peersLock_);
  for (const Known& k : peers_)
    if (k.address == a && k.port == peer.port && k.main == main) return true;
  return false;
}

bool UDPClient::WasPinged(const PeerInfo& peer) {
  uint32_t address = PeerAddress(peer), now = plat::TimeGetTime();
  std::lock_guard<std::mutex> g(peersLock_);
  // The signed difference survives the wrap of the 32-bit clock: until 0x100 and now 0xFFFFFF00
  // give 512 ms left.
  for (const Pinged& e : pinged_)
    if (e.address == address && e.port == peer.port && static_cast<int32_t>(e.until - now) > 0) return true;
  return false;
}

// The windows are cleared first, so replies checked from then on are refused, and then the queued
// ones are freed. The two locks are taken in turn, not nested.
void UDPClient::endPingRound() {
  {
    std::lock_guard<std::mutex> g(peersLock_);
    pinged_.clear();
  }
  std::lock_guard<std::mutex> g(queueLock_);
  for (int i = 0; i < pingQueue_->count; ++i) std::free(pingQueue_->items[i]);
  PtrArray::Clear(pingQueue_);
}

int UDPClient::pingQueueCount() {
  std::lock_guard<std::mutex> g(queueLock_);
  return pingQueue_->count;
}

void UDPClient::addPeer(const PeerInfo& peer, uint8_t main) {
  Known k{PeerAddress(peer), peer.port, main};
  std::lock_guard<std::mutex> g(peersLock_);
  for (const Known& e : peers_)
    if (e.address == k.address && e.port == k.port && e.main == k.main) return;
  peers_.push_back(k);
}

// A peer has one entry for each main command it was added with; all of them go.
void UDPClient::removePeer(const PeerInfo& peer) {
  uint32_t a = PeerAddress(peer);
  std::lock_guard<std::mutex> g(peersLock_);
  peers_.erase(std::remove_if(peers_.begin(), peers_.end(),
                              [&](const Known& k) { return k.address == a && k.port == peer.port; }),
               peers_.end());
}

void UDPClient::clearPeers() {
  std::lock_guard<std::mutex> g(peersLock_);
  peers_.clear();
}

// Takes the oldest record, or null when there is none. The record leaves the queue, so the
// receiver must release it with std::free.
uint8_t* UDPClient::popPacket() {
  std::lock_guard<std::mutex> g(queueLock_);
  if (recvQueue_->count == 0) return nullptr;
  return static_cast<uint8_t*>(PtrArray::RemoveAt(recvQueue_, 0));
}

uint8_t* UDPClient::popPacket2() {
  std::lock_guard<std::mutex> g(queueLock_);
  if (pingQueue_->count == 0) return nullptr;
  return static_cast<uint8_t*>(PtrArray::RemoveAt(pingQueue_, 0));
}

int UDPClient::getPacketCount() {
  std::lock_guard<std::mutex> g(queueLock_);
  return recvQueue_->count;
}

void UDPClient::clearPackets() {
  std::lock_guard<std::mutex> g(queueLock_);
  for (int i = 0; i < recvQueue_->count; ++i) std::free(recvQueue_->items[i]);
  PtrArray::Clear(recvQueue_);
  for (int i = 0; i < pingQueue_->count; ++i) std::free(pingQueue_->items[i]);
  PtrArray::Clear(pingQueue_);
}
