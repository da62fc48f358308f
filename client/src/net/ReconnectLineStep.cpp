/*
 * Keeps a bounded copy of one server address with its port and forwards the step's two operations
 * to a caller-supplied table, doing nothing where the table or an entry is null.
 */
#include "client/src/net/ReconnectLineStep.h"

#include <cstring>

ReconnectLineStep::ReconnectLineStep(const Ops* ops) : ops_(ops), port_(0) {
  std::memset(address_, 0, sizeof address_);
}

void ReconnectLineStep::SetLine(const char* address, int32_t port) {
  size_t n = address ? strnlen(address, kAddressSize - 1) : 0;
  if (n) std::memcpy(address_, address, n);
  address_[n] = 0;
  port_ = port;
}

void ReconnectLineStep::Run(Reconnector* owner) {
  if (ops_ && ops_->run) ops_->run(this, owner);
}

void ReconnectLineStep::AwaitGreeting(Reconnector* owner) {
  if (ops_ && ops_->awaitGreeting) ops_->awaitGreeting(this, owner);
}
