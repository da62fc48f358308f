// An ITCPClient that records the frames handed to it.
#pragma once
#include <vector>

#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"

// Stands in for a live connection: sendPacket stores a copy of each frame in sent, and clearing
// accept makes both send calls fail. Nothing is ever received.
struct FakeTcpClient : ITCPClient {
  std::vector<std::vector<uint8_t>> sent;
  bool accept = true;
  void setProxy(const char*, uint16_t) override {}
  int connect(const char*, uint16_t) override { return 0; }
  void shutdown() override {}
  void setKey(uint16_t) override {}
  uint16_t getKey() override { return 0; }
  void flipPackets() override {}
  uint8_t* popPacket() override { return nullptr; }
  int getPacketCount() override { return 0; }
  void clearPackets() override {}
  bool sendPacket(uint8_t* frame, bool, bool) override {
    if (!accept) return false;
    // The two trailer bytes are left out, so an empty-body frame of 10 bytes is stored as 8.
    sent.emplace_back(frame, frame + FrameSize(frame) - 2);
    return true;
  }
  bool sendCommand(uint8_t, uint8_t, bool, bool) override { return accept; }
  bool flush() override { return true; }
  bool isConnected() override { return true; }
};
