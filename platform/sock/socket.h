// Non-blocking IPv4 TCP sockets for the launcher's downloads. Every wait
// can be cut short by events (a stop event, a cancel event), so a socket
// can be abandoned from another thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sock/sync.h"

namespace plat::sock {

// Host-order IPv4 address of a dotted text; false when the text is not one.
bool ParseDotted(const std::string& text, uint32_t* address);
std::string DottedText(uint32_t address);

// Name lookup. Result codes: 0 found, kTryAgain (temporary failure), or
// kNotFound.
enum ResolveResult { kResolved = 0, kTryAgain = 1, kNotFound = 2 };
using Resolver = std::function<ResolveResult(const std::string& host, std::vector<uint32_t>* addresses)>;
ResolveResult Resolve(const std::string& host, std::vector<uint32_t>* addresses);
// Replaces the system resolver (tests); an empty function restores it.
void SetResolver(Resolver resolver);

// A TCP socket, closed when destroyed.
class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool Create();  // a new non-blocking stream socket
  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Close();

  // Starts a connect and waits for it: 0 connected, otherwise an errno
  // value (ECANCELED when one of the events was set first). There is no
  // time limit beyond the system's own.
  int Connect(uint32_t address, uint16_t port, const Event* const* events, int eventCount);

  // One non-blocking send: bytes sent, or -1 (error() tells why).
  long Send(const void* data, size_t size);
  // One non-blocking receive: bytes, 0 when the peer closed, -1 on error
  // (EAGAIN when nothing is there yet).
  long Receive(void* buffer, size_t size);
  // Waits until the socket is readable (or writable), one of the events is
  // set, or ms pass: 1 ready, 0 time-out, -1 an event.
  int WaitReadable(uint32_t ms, const Event* const* events, int eventCount) const;
  int WaitWritable(uint32_t ms, const Event* const* events, int eventCount) const;

  // The fewest bytes that make a waiting socket readable (1 by default);
  // a closed peer or an error makes it readable whatever this is.
  bool SetReceiveLowWater(int bytes);

  // The peer's address (host order), 0 when unknown.
  uint32_t PeerAddress() const;

  int error() const { return error_; }

 private:
  int Wait(short what, uint32_t ms, const Event* const* events, int eventCount) const;
  int fd_ = -1;
  int error_ = 0;
};

// The system's text for an errno value ("" for 0).
std::string ErrorText(int code);

}  // namespace plat::sock
