// SOCKS relays for the network tests, on 127.0.0.1 and free ports: a SOCKS5
// relay that serves UDP ASSOCIATE (no authentication) and a SOCKS4 relay
// that serves CONNECT.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

namespace testsupport {

class Socks5UdpRelay {
 public:
  Socks5UdpRelay() = default;
  ~Socks5UdpRelay() { Stop(); }
  bool Start();
  void Stop();
  uint16_t port() const { return port_; }
  // Refuses the method offer (no acceptable method).
  void SetRefuse(bool refuse) { refuse_ = refuse; }
  int associations() const { return associations_.load(); }
  int relayedOut() const { return out_.load(); }  // client to peers
  int relayedIn() const { return in_.load(); }    // peers to client

 private:
  void Run();
  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> refuse_{false};
  std::atomic<int> associations_{0}, out_{0}, in_{0};
  std::thread thread_;
};

class Socks4Relay {
 public:
  Socks4Relay() = default;
  ~Socks4Relay() { Stop(); }
  bool Start();
  void Stop();
  uint16_t port() const { return port_; }
  void SetGrant(bool grant) { grant_ = grant; }
  // Reaches this loopback port whatever the request names (a server the
  // client cannot reach directly).
  void SetTargetPort(uint16_t port) { targetPort_ = port; }
  uint16_t requestedPort() const { return requestedPort_.load(); }
  int connections() const { return connections_.load(); }

 private:
  void Run();
  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> grant_{true};
  std::atomic<uint16_t> targetPort_{0};
  std::atomic<uint16_t> requestedPort_{0};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace testsupport
