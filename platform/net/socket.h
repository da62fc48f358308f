// Sockets on POSIX: IPv4 TCP and UDP, non-blocking where the callers wait
// through the completion engine or the notify thread. Every blocking wait
// here has a time limit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::net {

inline constexpr int kInvalidSocket = -1;

// Parses dotted IPv4 text into a network-order address; false for anything else.
bool ParseIPv4(const char* text, uint32_t* addressNetOrder);
// Dotted text of a network-order address.
std::string FormatIPv4(uint32_t addressNetOrder);

// A TCP socket bound to the local address text (any when empty) and port 0,
// connected to host:port within timeoutMs. -1 on any failure (errno kept).
int ConnectTcp(const char* host, uint16_t port, const char* localAddress, int timeoutMs);
// A UDP socket bound to any address and the port (0: the system picks).
int OpenUdp(uint16_t localPort);
// A listening TCP socket on 127.0.0.1 and a free port (tests, peers).
// *port in: the port to bind (0 any free one); out: the port bound.
int ListenTcpLoopback(uint16_t* port);
// The same on another local address (e.g. one of 127.0.0.0/8); -1 when the
// text is not an address.
int ListenTcpOn(const char* address, uint16_t* port);
int AcceptTcp(int listenSocket, int timeoutMs);

bool SetNonBlocking(int fd, bool on);
bool SetTimeouts(int fd, int sendMs, int recvMs);
void CloseSocket(int fd);  // shutdown both ways and close
uint16_t LocalPort(int fd);
uint32_t LocalAddress(int fd);  // network order

// Blocking send of all bytes (with the socket's own send time-out); false on failure.
bool SendAll(int fd, const void* data, size_t size);
// Waits up to timeoutMs for the socket to be readable (true) or writable.
bool WaitReadable(int fd, int timeoutMs);
bool WaitWritable(int fd, int timeoutMs);

// Datagrams: network-order address and host-order port.
long SendTo(int fd, const void* data, size_t size, uint32_t address, uint16_t port);
// -1 when nothing is waiting (non-blocking) or on error.
long RecvFrom(int fd, void* data, size_t size, uint32_t* address, uint16_t* port);
// One send that never raises SIGPIPE (at most size bytes); without waiting
// when dontWait. send(2)'s result.
long Send(int fd, const void* data, size_t size, bool dontWait);
// One receive of what has arrived on a connected socket (at most size
// bytes); without waiting when dontWait. recv(2)'s result.
long Receive(int fd, void* data, size_t size, bool dontWait);

}  // namespace plat::net
