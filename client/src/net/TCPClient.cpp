#include "client/src/net/TCPClient.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "client/src/core/PtrArray.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/NetLock.h"
#include "client/src/net/SocketLayer.h"
#include "client/src/net/protocol.h"

TCPClient::TCPClient() : key_(kInitialKey) {
  lock_ = NetLock::Create(false);
}

TCPClient::~TCPClient() {
  clearPackets();
  INetClientMgr::log("TCP客户端[0x%08lx]析构", reinterpret_cast<unsigned long>(this));
  INetClientMgr::log("TCP客户端[0x%08lx]SHUTDOWN(Active:%d)", reinterpret_cast<unsigned long>(this),
                     isConnected() ? 1 : 0);
  SocketHandle* h = handle_.load();
  if (h && h->valid()) h->close();
  // The socket's close notice and any receive still running come from engine
  // threads: they must no longer find this client.
  if (NetDispatcher* d = GetNetDispatcher()) d->Unregister(this);
  lock_->destroy();
}

int TCPClient::connect(const char* ip, uint16_t port) {
  if (SocketHandle* h = handle_.exchange(nullptr)) h->close();
  INetClientMgr::log("TCP客户端[0x%08lx]连接服务器 ", reinterpret_cast<unsigned long>(this));
  clearPackets();
  key_ = kInitialKey;
  rolling_[0] = rolling_[1] = 0;
  NetDispatcher* d = GetNetDispatcher();
  if (!d) return -1;
  // The client is registered before the socket's first receive is posted.
  SocketHandle* h = d->OpenSocket(ip, port, true, "", this);
  if (!h) return -1;
  handle_ = h;
  sendBytes("NOOP", 4);
  return 0;
}

void TCPClient::shutdown() {
  INetClientMgr::log("TCP客户端[0x%08lx]SHUTDOWN(Active:%d)", reinterpret_cast<unsigned long>(this),
                     isConnected() ? 1 : 0);
  SocketHandle* h = handle_.load();
  if (h && h->valid()) {
    h->close();
    handle_ = nullptr;
  }
}

void TCPClient::setKey(uint16_t key) {
  key_ = key;
  uint32_t c = INetClientMgr::protocolConstant();
  rng_.Seed(static_cast<uint16_t>(key ^ (c >> 16) ^ (c & 0xFFFF)));
  rolling_[0] = static_cast<uint16_t>(rng_.RandRange(0, 65535));
  rolling_[1] = static_cast<uint16_t>(rng_.RandRange(0, 65535));
}

namespace {

// Frames cut on an engine thread are read next on the game thread's core.
// Long runs are written past this core's cache: the copy then needs no
// ownership of the lines the game thread read last time round, which would
// cost a cross-core round trip per line.
void CopyForReader(uint8_t* to, const uint8_t* from, size_t count) {
#if defined(__SSE2__)
  if (count >= 2048) {
    size_t head = (16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15;
    std::memcpy(to, from, head);
    to += head;
    from += head;
    count -= head;
    for (; count >= 64; count -= 64, to += 64, from += 64) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
      __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
      _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
    }
    std::memcpy(to, from, count);
    _mm_sfence();  // the streamed bytes are in place before the lock is given up
    return;
  }
#endif
  std::memcpy(to, from, count);
}

}  // namespace

bool FrameBytes::Append(const uint8_t* bytes, size_t count, bool forOtherThread) {
  if (size + count > capacity) {
    size_t want = capacity ? capacity * 2 : 16384;
    while (want < size + count) want *= 2;
    auto* grown = static_cast<uint8_t*>(std::realloc(data, want));
    if (!grown) return false;  // the frames are lost, as a failed heap copy would lose them
    data = grown;
    capacity = want;
  }
  if (forOtherThread)
    CopyForReader(data + size, bytes, count);
  else
    std::memcpy(data + size, bytes, count);
  size += count;
  return true;
}

void FrameBytes::Swap(FrameBytes& other) {
  std::swap(data, other.data);
  std::swap(size, other.size);
  std::swap(capacity, other.capacity);
}

void TCPClient::flipPackets() {
  if (readLeft_.load() > 0) return;
  read_.size = 0;
  readPos_ = 0;
  // An empty receive list would only be exchanged for the empty read list:
  // the lock is left to the network threads.
  if (recvCount_.load() == 0) return;
  lock_->lock();
  read_.Swap(recv_);
  int count = recvCount_.exchange(0);
  readLeft_ = count;
  lock_->unlock();
  if (count > 100)
    INetClientMgr::log("TCP客户端[0x%08lx] Flip Packet Count(%d)", reinterpret_cast<unsigned long>(this), count);
}

// Frames wait in the lists as bytes laid end to end; each one becomes its
// own heap block when the game thread takes it.
uint8_t* TCPClient::popPacket() {
  if (readLeft_.load() == 0) return nullptr;
  size_t size = FrameSize(read_.data + readPos_);
  auto* frame = static_cast<uint8_t*>(std::malloc(size));
  if (!frame) return nullptr;
  std::memcpy(frame, read_.data + readPos_, size);
  readPos_ += size;
  --readLeft_;
  return frame;
}

int TCPClient::getPacketCount() { return readLeft_.load() + recvCount_.load(); }

void TCPClient::clearPackets() {
  INetClientMgr::log("TCP客户端[0x%08lx]清除所有剩余包", reinterpret_cast<unsigned long>(this));
  lock_->lock();
  recv_.size = 0;
  recvCount_ = 0;
  lock_->unlock();
  read_.size = 0;
  readPos_ = 0;
  readLeft_ = 0;
}

void TCPClient::EnqueueApart(const uint8_t* frame, size_t size) {
  if (!batching_) {
    lock_->lock();
    if (recv_.Append(frame, size)) ++recvCount_;
    lock_->unlock();
    return;
  }
  // A frame that does not follow the span starts a new one.
  FlushSpan();
  spanStart_ = frame;
  spanEnd_ = frame + size;
  spanCount_ = 1;
}

// The run is cut without the lock; it is taken only while a span of
// whole frames is copied to the receive list, so the game thread's
// exchange of the lists waits for a copy at most.
void TCPClient::FlushSpan() {
  if (spanCount_ > 0) {
    lock_->lock();
    if (recv_.Append(spanStart_, static_cast<size_t>(spanEnd_ - spanStart_), OnEngineThread()))
      recvCount_ += spanCount_;
    lock_->unlock();
  }
  spanStart_ = spanEnd_ = nullptr;
  spanCount_ = 0;
}

bool TCPClient::sendPacket(uint8_t* frame, bool scramble, bool rollKey) {
  size_t size = FrameSize(frame);
  uint8_t small[kSendBufferSize + kFrameOverhead];
  std::vector<uint8_t> large;
  uint8_t* out = small;
  if (size > sizeof small) {
    large.resize(size);
    out = large.data();
  }
  // The caller's buffer holds room for the trailer; the copy is what leaves.
  std::memcpy(out, frame, size - 2);
  uint16_t keyField = 0;
  if (rollKey) {
    keyField = rolling_[0];
    rolling_[0] = static_cast<uint16_t>(rolling_[0] + rolling_[1]);
  }
  SealFrame(out, key_.load(), keyField, scramble);
  return sendBytes(out, size);
}

bool TCPClient::sendCommand(uint8_t main, uint8_t sub, bool, bool) {
  uint8_t frame[kFrameHeaderSize + 10 + 2] = {};
  WriteFrameHeader(frame, 10, main, sub);
  return sendPacket(frame, true, true);
}

bool TCPClient::isConnected() {
  SocketHandle* h = handle_.load();
  return h && h->valid();
}

size_t TCPClient::sendPending() const {
  SocketHandle* h = handle_.load();
  return h ? h->pending() : 0;
}

bool TCPClient::sendBytes(const void* bytes, size_t count) {
  SocketHandle* h = handle_.load();
  if (!h) return false;
  return h->send(bytes, count);
}
