// Game frames in datagrams: voice frames of the team and the line pings.
#pragma once
#include <cstddef>
#include <cstdint>

struct PeerInfo {
  char ip[16] = {};   // dotted IPv4 text
  uint16_t port = 0;  // host order
  uint16_t reserved = 0;
};
static_assert(sizeof(PeerInfo) == 20);

struct UDP_Packet {
  uint8_t bytes[32] = {};
};

// A received datagram: the sender, then the frame (header, body, trailer).
struct UdpRecord {
  PeerInfo peer;
  uint8_t frame[1];
};
inline constexpr size_t kUdpRecordFrameOffset = sizeof(PeerInfo);

class IUDPClient {
 public:
  IUDPClient() = default;
  virtual ~IUDPClient() = default;
  virtual bool open(uint16_t localPort, bool throughProxy) = 0;
  virtual void close() = 0;
  virtual void setKey(uint16_t key) = 0;
  // Records (malloc blocks the caller frees): the game's queue and the ping queue.
  virtual uint8_t* popPacket() = 0;
  virtual uint8_t* popPacket2() = 0;
  virtual int getPacketCount() = 0;
  virtual void clearPackets() = 0;
  virtual bool sendPacket(const PeerInfo& peer, uint8_t* frame, bool scramble) = 0;
  virtual bool sendCommand(const PeerInfo& peer, uint8_t main, uint8_t sub, bool scramble) = 0;
  virtual bool sendTo(const PeerInfo& peer, const uint8_t* bytes, size_t count) = 0;
  virtual void setProxy(const char* host, uint16_t port, const char* user, const char* password) = 0;
  virtual bool isOpen() = 0;

  // The peers whose datagrams reach the game's queue, each for one main
  // command (the line's datagram peer, the voice peers of the team).
  // Datagrams from anyone else, or for another main command, are dropped.
  virtual void addPeer(const PeerInfo& peer, uint8_t mainCmd) = 0;
  virtual void removePeer(const PeerInfo& peer) = 0;
  virtual void clearPeers() = 0;

  // Line pings: a probe sent opens the ping queue to replies from its
  // address; the end of the round closes it again and drops what is left.
  virtual void endPingRound() {}
};
