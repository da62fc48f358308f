// An IUDPClient standing in for the network: probes sent to a line are
// answered through the ping queue by a function the test gives.
#pragma once
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "client/src/net/IUDPClient.h"
#include "client/src/net/protocol.h"

// Plays the network inside the test: sendPacket hands a copy of the frame and its peer to onSend,
// which returns nothing and answers by calling Queue. popPacket2 then gives the records out in the
// order they were queued.
struct FakeUdpClient : IUDPClient {
  // Receives the probe (plain) and its peer; returns the records to queue.
  std::function<void(const PeerInfo&, const std::vector<uint8_t>&)> onSend;
  // Guards pings alone and is not held while onSend runs, so onSend may call Queue without
  // deadlock.
  std::mutex lock;
  std::deque<uint8_t*> pings;

  void Queue(const PeerInfo& from, const std::vector<uint8_t>& frame) {
    // A record is the peer, then the frame at kUdpRecordFrameOffset; calloc leaves the two bytes
    // after the frame zero.
    auto* record = static_cast<uint8_t*>(std::calloc(1, kUdpRecordFrameOffset + frame.size() + 2));
    std::memcpy(record, &from, sizeof from);
    std::memcpy(record + kUdpRecordFrameOffset, frame.data(), frame.size());
    std::lock_guard<std::mutex> g(lock);
    pings.push_back(record);
  }
  ~FakeUdpClient() override {
    // Only records still queued are freed here; a popped one belongs to the caller, who releases
    // it with free.
    for (uint8_t* r : pings) std::free(r);
  }
  bool open(uint16_t, bool) override { return true; }
  void close() override {}
  void setKey(uint16_t) override {}
  uint8_t* popPacket() override { return nullptr; }
  uint8_t* popPacket2() override {
    std::lock_guard<std::mutex> g(lock);
    if (pings.empty()) return nullptr;
    uint8_t* r = pings.front();
    pings.pop_front();
    return r;
  }
  int getPacketCount() override { return 0; }
  void clearPackets() override {}
  bool sendPacket(const PeerInfo& peer, uint8_t* frame, bool) override {
    if (onSend) onSend(peer, std::vector<uint8_t>(frame, frame + FrameSize(frame)));
    return true;
  }
  bool sendCommand(const PeerInfo&, uint8_t, uint8_t, bool) override { return true; }
  bool sendTo(const PeerInfo&, const uint8_t*, size_t) override { return true; }
  void setProxy(const char*, uint16_t, const char*, const char*) override {}
  bool isOpen() override { return true; }
  void addPeer(const PeerInfo&, uint8_t) override {}
  void removePeer(const PeerInfo&) override {}
  void clearPeers() override {}
};
