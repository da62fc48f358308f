// The game's connection to a game server line.
#pragma once
#include <cstdint>

class ITCPClient {
 public:
  ITCPClient() = default;
  virtual ~ITCPClient() = default;
  virtual void setProxy(const char* host, uint16_t port) = 0;
  // 0 connected, -1 failed.
  virtual int connect(const char* ip, uint16_t port) = 0;
  virtual void shutdown() = 0;
  virtual void setKey(uint16_t key) = 0;
  virtual uint16_t getKey() = 0;
  virtual void flipPackets() = 0;
  // The oldest frame of the read list (a malloc block the caller frees), or null.
  virtual uint8_t* popPacket() = 0;
  virtual int getPacketCount() = 0;
  virtual void clearPackets() = 0;
  // frame: header and body built by the caller, with room for the trailer.
  virtual bool sendPacket(uint8_t* frame, bool scramble, bool rollKey) = 0;
  virtual bool sendCommand(uint8_t main, uint8_t sub, bool scramble, bool rollKey) = 0;
  virtual bool flush() = 0;
  virtual bool isConnected() = 0;
};
