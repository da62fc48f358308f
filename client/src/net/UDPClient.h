// The UDP client: frames in datagrams with a CRC-16, optionally scrambled,
// directly or through a SOCKS5 UDP association. Its socket is watched by
// the manager's notify thread, which reads and queues the datagrams.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "client/src/net/IUDPClient.h"
#include "client/src/net/NotifySockets.h"

struct PtrArray;

inline constexpr size_t kUdpDatagramLimit = 307200;
inline constexpr size_t kUdpPayloadLimit = kUdpDatagramLimit - 6;

struct SocksRelay {
  bool active = false;
  char host[16] = {};
  uint16_t port = 0;
  char user[32] = {};
  char password[32] = {};
  uint32_t endpointAddress = 0;  // network order
  uint16_t endpointPort = 0;
  int control = -1;

  // Associates the UDP socket with the relay; false leaves it inactive.
  bool Associate(int udpSocket);
  void Close();
  // Time limit of each step of the control connection (ms).
  static int timeoutMs;
};

class UDPClient : public IUDPClient {
 public:
  UDPClient();
  ~UDPClient() override;

  bool open(uint16_t localPort, bool throughProxy) override;
  void close() override;
  void setKey(uint16_t key) override { key_ = key; }
  uint8_t* popPacket() override;
  uint8_t* popPacket2() override;
  int getPacketCount() override;
  void clearPackets() override;
  bool sendPacket(const PeerInfo& peer, uint8_t* frame, bool scramble) override;
  bool sendCommand(const PeerInfo& peer, uint8_t main, uint8_t sub, bool scramble) override;
  bool sendTo(const PeerInfo& peer, const uint8_t* bytes, size_t count) override;
  void setProxy(const char* host, uint16_t port, const char* user, const char* password) override;
  bool isOpen() override { return open_; }
  void addPeer(const PeerInfo& peer, uint8_t mainCmd) override;
  void removePeer(const PeerInfo& peer) override;
  void clearPeers() override;
  void endPingRound() override;

  // Replies the ping queue holds at most; a probe keeps its address open
  // this long if the round is never ended.
  static constexpr int kPingQueueLimit = 64;
  static constexpr uint32_t kPingWindowMs = 15000;
  int pingQueueCount();

  uint16_t localPort() const;
  bool relayActive() const { return relay_.active; }

  // Reads one run of bytes from a sender: the bytes used, or -1 (rescan
  // from the next byte).
  long ParseDatagram(const PeerInfo& sender, const uint8_t* bytes, size_t count);
  // Reads every waiting datagram (the notify thread's job).
  void Receive();

 private:
  static void OnEvent(NotifySocket* self, uint32_t event, int error);
  bool Allowed(const PeerInfo& peer, uint8_t main);
  bool WasPinged(const PeerInfo& peer);

  NotifySocket entry_;  // the socket field
  std::mutex queueLock_;
  PtrArray* recvQueue_;
  PtrArray* pingQueue_;
  uint8_t* buffer_;
  uint16_t tag_ = 0x1234;
  uint16_t key_;
  uint16_t localPort_ = 0;
  bool open_ = false;
  SocksRelay relay_;

  struct Known {
    uint32_t address;
    uint16_t port;
    uint8_t main;
  };
  std::mutex peersLock_;
  std::vector<Known> peers_;
  struct Pinged {
    uint32_t address;
    uint16_t port;
    uint32_t until;  // the time the reply window closes
  };
  std::vector<Pinged> pinged_;
};
