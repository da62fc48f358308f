/*
 * Turns received bytes into frames and queues them on the client that belongs to the socket.
 * OnReceive finds the client by handle, Deframe cuts and checks the frames, and HandleFrame deals
 * with the low main commands: it unpacks bundles, stamps latency replies and swallows round-trip
 * frames. The handle map is read under a shared lock while frames are delivered and changed under
 * an exclusive one, so Unregister waits for a delivery in progress.
 */
#include <cstdlib>
#include <cstring>

#include "client/src/core/compress.h"
#include "client/src/core/debug_def.h"
#include "client/src/net/MainCmd.h"
#include "client/src/net/SocketLayer.h"
#include "client/src/net/TCPClient.h"
#include "client/src/net/protocol.h"
#include "platform/sys/clock.h"

void NetDispatcher::Register(SocketHandle* handle, TCPClient* client) {
  if (!handle) return;
  std::unique_lock<std::shared_mutex> g(mapLock_);
  clients_[handle] = client;
}

void NetDispatcher::Unregister(TCPClient* client) {
  if (!client) return;
  std::unique_lock<std::shared_mutex> g(mapLock_);
  // The handle stays in the map without a client: OnReceive then closes it, and OnClosed erases
  // the entry.
  for (auto& entry : clients_)
    if (entry.second == client) entry.second = nullptr;
}

void NetDispatcher::OnConnected(SocketHandle* handle, void* context) {
  if (context) Register(handle, static_cast<TCPClient*>(context));
}

void NetDispatcher::OnClosed(SocketHandle* handle) {
  std::unique_lock<std::shared_mutex> g(mapLock_);
  auto it = clients_.find(handle);
  if (it == clients_.end()) return;
  if (it->second) it->second->DropHandle();
  clients_.erase(it);
}

size_t NetDispatcher::OnReceive(SocketHandle* handle, uint8_t* bytes, size_t count) {
  {
    // Held while the frames are handed over: a client is released only
    // after its socket's registration is gone.
    std::shared_lock<std::shared_mutex> g(mapLock_);
    auto it = clients_.find(handle);
    if (it != clients_.end() && it->second) return Deframe(it->second, bytes, count);
  }
  // The shared lock is released before this call, because OnClosed takes the same mutex
  // exclusively.
  handle->close();
  return 0;
}

// Returns how many bytes were used up; the caller must keep the rest and offer it again with more
// data behind it.
size_t NetDispatcher::Deframe(TCPClient* client, uint8_t* p, size_t n) {
  size_t remaining = n;
  client->BeginBatch();
  while (remaining >= kFrameOverhead) {
    uint16_t tag = GetU16(p);
    if (tag == kFrameTag || tag == kScrambledTag) {
      size_t size = FrameSize(p);
      // An incomplete frame is left untouched, and so is still scrambled when it comes back whole.
      // With 60 bytes of a 100-byte frame at the end, those 60 count as unused.
      if (remaining < size) break;
      if (tag == kScrambledTag) UnscrambleFrame(p);
      // The frame's last two bytes must equal the client's current key. On a mismatch only one
      // byte is skipped, so the search can find a real frame that starts inside the false one.
      if (GetU16(p + size - 2) == client->keyNow()) {
        // Main commands above Login need no handling of their own here.
        if (FrameMain(p) > static_cast<uint8_t>(MainCmd::Login))
          client->Enqueue(p, size);
        else
          HandleFrame(client, p);
        p += size;
        remaining -= size;
      } else {
        ++p;
        --remaining;
      }
    } else if (IsNoop(p)) {
      client->OnNoop();
      p += 4;
      remaining -= 4;
    } else {
      ++p;
      --remaining;
    }
  }
  client->EndBatch();
  return n - remaining;
}

// A bundle is queued only as far as it holds whole frames: the decoder
// never writes past the unpacked size, and an inner frame that would run past
// it ends the walk.
void NetDispatcher::HandleBundle(TCPClient* client, const uint8_t* frame) {
  uint16_t length = FrameLength(frame);
  if (length < 2) return;
  const uint8_t* body = FrameBody(frame);
  size_t unpacked = GetU16(body);
  if (unpacked == 0) return;
  auto* buffer = static_cast<uint8_t*>(std::malloc(unpacked));
  if (!buffer) return;
  // The first two body bytes hold the unpacked size, so a body of 102 bytes carries 100 packed
  // ones.
  long written = LzssDecode(buffer, unpacked, body + 2, length - 2u);
  size_t end = written < 0 ? 0 : static_cast<size_t>(written);
  size_t q = 0;
  while (q + kFrameOverhead <= end) {
    size_t inner = FrameSize(buffer + q);
    if (q + inner > end) break;
    client->Enqueue(buffer + q, inner);
    q += inner;
  }
  // Called before the free, while the bytes handed to Enqueue still exist.
  client->FlushSpan();
  std::free(buffer);
}

void NetDispatcher::HandleFrame(TCPClient* client, uint8_t* frame) {
  uint8_t main = FrameMain(frame);
  uint8_t sub = FrameSub(frame);
  uint16_t length = FrameLength(frame);
  if (main == static_cast<uint8_t>(MainCmd::Transport) && sub == kSubBundle) {
    HandleBundle(client, frame);
    return;
  }
  if (main == static_cast<uint8_t>(MainCmd::Login) && sub == kSubLatency) {
    // The arrival time goes to body offset 13, only when the body reaches that far.
    if (length >= 17) PutU32(FrameBody(frame) + 13, plat::TimeGetTime());
  } else if (main == static_cast<uint8_t>(MainCmd::Login) && sub == kSubRoundTrip) {
    if (length >= 4) {
      uint32_t sent = GetU32(FrameBody(frame));
      // Unsigned subtraction stays right when the millisecond clock wraps. A frame sent at 5000
      // and received at 5012 gives 12, printed as "5000:12" unless every trip is printed.
      int32_t t = static_cast<int32_t>(plat::TimeGetTime() - sent);
      if (client->printEveryRoundTrip())
        DebugPrintf("%d\n", t);
      else if (t > 10)
        DebugPrintf("%d:%d\n", static_cast<int>(sent), t);
    }
    // Round-trip frames end here and never reach the queue, whereas a stamped latency frame goes
    // on to it.
    return;
  }
  client->Enqueue(frame, length + kFrameOverhead);
}
