// The manager's socket list: sockets of the UDP client and the older TCP
// client, watched by the manager's notify thread. A client embeds one entry
// (its socket field, with a pointer back to itself) and is called back on
// the notify thread.
#pragma once
#include <cstdint>
#include <mutex>

inline constexpr uint32_t kMsgLegacyTcp = 1190;  // read, connect, close
inline constexpr uint32_t kMsgUdp = 1191;        // read, close

struct NotifySocket {
  int fd = -1;
  void* owner = nullptr;  // the client the entry belongs to
  void (*onEvent)(NotifySocket* self, uint32_t event, int error) = nullptr;
};

// Adds the entry and selects its events (plat::net::NotifyEvent bits) with the message.
bool AddNotifySocket(NotifySocket* entry, uint32_t message, uint32_t events);
// Removes it; once this returns no callback for it is running or will run.
void RemoveNotifySocket(NotifySocket* entry);

// Holds the socket list: while held, no callback of the notify thread runs.
// A client that closes its socket from the game thread and from a callback
// holds it around the close, so the two cannot interleave.
std::unique_lock<std::recursive_mutex> LockNotifySockets();
