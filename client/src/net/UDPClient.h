// The UDP client.
#pragma once
#include "client/src/net/IUDPClient.h"

class UDPClient : public IUDPClient {
 public:
  bool open(uint16_t localPort, bool throughProxy) override { return true; }
  void close() override {}
  void setKey(uint16_t key) override {}
  uint8_t* popPacket() override { return nullptr; }
  uint8_t* popPacket2() override { return nullptr; }
  int getPacketCount() override { return 0; }
  void clearPackets() override {}
  bool sendPacket(const PeerInfo& peer, uint8_t* frame, bool scramble) override { return false; }
  bool sendCommand(const PeerInfo& peer, uint8_t main, uint8_t sub, bool scramble) override { return false; }
  bool sendTo(const PeerInfo& peer, const uint8_t* bytes, size_t count) override { return false; }
  void setProxy(const char* host, uint16_t port, const char* user, const char* password) override {}
  bool isOpen() override { return false; }
};
