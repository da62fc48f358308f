// The TCP client on the completion engine.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/src/core/checksum.h"
#include "client/src/net/ITCPClient.h"

struct PtrArray;
class NetLock;
struct SocketHandle;

// Whole frames laid end to end in one growing block.
struct FrameBytes {
  uint8_t* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  FrameBytes() = default;
  FrameBytes(const FrameBytes&) = delete;
  FrameBytes& operator=(const FrameBytes&) = delete;
  ~FrameBytes() { std::free(data); }
  // false: no room could be made, nothing added. forOtherThread: the bytes
  // are read next by another thread.
  bool Append(const uint8_t* bytes, size_t count, bool forOtherThread = false);
  void Swap(FrameBytes& other);
};

class TCPClient : public ITCPClient {
 public:
  TCPClient();
  ~TCPClient() override;

  void setProxy(const char* host, uint16_t port) override {}
  int connect(const char* ip, uint16_t port) override;
  void shutdown() override;
  void setKey(uint16_t key) override;
  uint16_t getKey() override { return keyNow(); }
  void flipPackets() override;
  uint8_t* popPacket() override;
  int getPacketCount() override;
  void clearPackets() override;
  bool sendPacket(uint8_t* frame, bool scramble, bool rollKey) override;
  bool sendCommand(uint8_t main, uint8_t sub, bool scramble, bool rollKey) override;
  bool flush() override { return true; }
  bool isConnected() override;
  size_t sendPending() const;  // bytes taken but not yet sent

  virtual bool sendBytes(const void* bytes, size_t count);

  // Used by the socket layer's threads.
  // "NOOP" from the server: this client lets it pass.
  virtual void OnNoop() {}
  // 1/11 reports: the older client prints every round trip.
  bool printEveryRoundTrip() const { return printEveryRoundTrip_; }
  uint16_t keyNow() const { return key_.load(std::memory_order_relaxed); }
  void Enqueue(const uint8_t* frame, size_t size) {
    // While a run is cut, a frame that follows the last one only extends the span.
    if (batching_ && frame == spanEnd_) {
      spanEnd_ += size;
      ++spanCount_;
      return;
    }
    EnqueueApart(frame, size);
  }
  // The frames of one run of received bytes are gathered as spans of that
  // run and join the receive list together.
  void BeginBatch() { batching_ = true; }
  void EndBatch() {
    FlushSpan();
    batching_ = false;
  }
  // Copies the frames gathered so far (before the bytes they lie in go away).
  void FlushSpan();
  void DropHandle() { handle_.store(nullptr); }
  uint16_t rolling(int i) const { return rolling_[i]; }

 protected:
  void setKeyOnly(uint16_t key) { key_ = key; }
  void resetRolling() { rolling_[0] = rolling_[1] = 0; }
  bool printEveryRoundTrip_ = false;

 private:
  void EnqueueApart(const uint8_t* frame, size_t size);

  uint16_t tag_ = 0x1234;
  std::atomic<uint16_t> key_;
  uint16_t rolling_[2] = {0, 0};
  NetLock* lock_;
  Rng rng_;
  std::atomic<SocketHandle*> handle_{nullptr};
  // The two lists hold whole frames laid end to end. The network thread's
  // side, the game thread's side and the count the game thread polls lie on
  // cache lines of their own, so neither thread's writes evict what the
  // other keeps reading.
  // The receive list (appended by the network threads under the lock) and
  // the frames of the run being cut, not yet copied.
  alignas(64) FrameBytes recv_;
  bool batching_ = false;
  int spanCount_ = 0;
  const uint8_t* spanStart_ = nullptr;
  const uint8_t* spanEnd_ = nullptr;
  // Frames in the receive list; changed under the lock.
  alignas(64) std::atomic<int> recvCount_{0};
  // The read list, the game thread's only.
  alignas(64) FrameBytes read_;
  size_t readPos_ = 0;
  std::atomic<int> readLeft_{0};
};
