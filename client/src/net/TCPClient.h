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
  void Append(const uint8_t* bytes, size_t count);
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
  uint16_t getKey() override { return key_.load(); }
  void flipPackets() override;
  uint8_t* popPacket() override;
  int getPacketCount() override;
  void clearPackets() override;
  bool sendPacket(uint8_t* frame, bool scramble, bool rollKey) override;
  bool sendCommand(uint8_t main, uint8_t sub, bool scramble, bool rollKey) override;
  bool flush() override { return true; }
  bool isConnected() override;

  virtual bool sendBytes(const void* bytes, size_t count);

  // Used by the socket layer's threads.
  // "NOOP" from the server: this client lets it pass.
  virtual void OnNoop() {}
  // 1/11 reports: the older client prints every round trip.
  bool printEveryRoundTrip() const { return printEveryRoundTrip_; }
  void Enqueue(const uint8_t* frame, size_t size);
  // The frames of one run of received bytes join the receive list together.
  void BeginBatch();
  void EndBatch();
  // Copies the frames gathered so far (before the bytes they lie in go away).
  void FlushSpan();
  void DropHandle() { handle_.store(nullptr); }
  uint16_t rolling(int i) const { return rolling_[i]; }

 protected:
  void setKeyOnly(uint16_t key) { key_ = key; }
  void resetRolling() { rolling_[0] = rolling_[1] = 0; }
  bool printEveryRoundTrip_ = false;

 private:
  uint16_t tag_ = 0x1234;
  std::atomic<uint16_t> key_;
  uint16_t rolling_[2] = {0, 0};
  // The receive list (filled by the network threads under the lock) and the
  // read list (the game thread's): whole frames laid end to end.
  FrameBytes recv_;
  std::atomic<int> recvCount_{0};
  FrameBytes read_;
  size_t readPos_ = 0;
  std::atomic<int> readLeft_{0};
  bool batching_ = false;  // the lock is held for a run of received bytes
  int batchCount_ = 0;
  const uint8_t* spanStart_ = nullptr;  // frames of the run not yet copied
  const uint8_t* spanEnd_ = nullptr;
  NetLock* lock_;
  Rng rng_;
  std::atomic<SocketHandle*> handle_{nullptr};
};
