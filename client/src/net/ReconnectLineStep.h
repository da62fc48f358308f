// The first step of the reconnect sequence: the address and port of the
// game-server line the client last connected to, so that the reconnector
// can connect to the same line again after the connection is lost. The
// reconnector hands it every successful connect (login screen and line
// change) and supplies its two operations.
#pragma once
#include <cstdint>

class Reconnector;

class ReconnectLineStep {
 public:
  // The step's table of operations, in this order: running the step (which
  // only calls the second) and the wait for the line's greeting (1/0).
  struct Ops {
    void (*run)(ReconnectLineStep* step, Reconnector* owner);
    void (*awaitGreeting)(ReconnectLineStep* step, Reconnector* owner);
  };
  static constexpr int kAddressSize = 16;  // 15 characters and the terminator

  // Nothing remembered: the address empty, the port 0.
  explicit ReconnectLineStep(const Ops* ops = nullptr);

  // Remembers a line; replaces what an earlier call stored. At most 15
  // characters of the address are kept, always terminated.
  void SetLine(const char* address, int32_t port);
  // A line is remembered: an address and a port other than 0.
  bool HasLine() const { return address_[0] != 0 && port_ != 0; }
  const char* address() const { return address_; }
  int32_t port() const { return port_; }

  void Run(Reconnector* owner);
  void AwaitGreeting(Reconnector* owner);

 private:
  const Ops* ops_;
  char address_[kAddressSize];
  int32_t port_;
};
