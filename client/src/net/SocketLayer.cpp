/*
 * Runs pooled TCP sockets on a completion port and reports their events to one owner. Open
 * connects a pooled socket, announces it and posts its first receive; worker threads then take
 * completions from the port, hand received bytes to the owner and drain queued sends. Closing has
 * two stages: Close shuts the descriptor, and a kOpClosed notice, posted once the receive has
 * ended, puts the socket back in the pool. Create must come before Resume, and Resume before Open.
 */
#include "client/src/net/SocketLayer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/net/INetClientMgr.h"
#include "platform/net/socket.h"

int CompletionPortEngine::connectTimeoutMs = 21000;

namespace {
// Set once by Worker. TCPClient::FlushSpan reads it through OnEngineThread to choose the copy
// meant for another thread's reader.
thread_local bool t_engineThread = false;
}  // namespace

bool OnEngineThread() { return t_engineThread; }

// ---- SocketHandle ----

bool SocketHandle::send(const void* bytes, size_t count) {
  SSocket* s = socket.load();
  if (!s || !s->owner) return false;
  return s->owner->Send(s, bytes, count);
}

void SocketHandle::close() {
  SSocket* s = socket.load();
  if (s && s->owner) s->owner->Close(s);
}

bool SocketHandle::valid() const {
  SSocket* s = socket.load();
  return s && s->open && s->handle == this;
}

size_t SocketHandle::pending() const {
  SSocket* s = socket.load();
  if (!s || s->handle != this) return 0;
  std::lock_guard<std::recursive_mutex> g(s->lock);
  return s->pending;
}

// ---- SSocket ----

SSocket::SSocket() {
  sendBuffer = static_cast<uint8_t*>(std::malloc(kSocketSendLimit));
  sendRequest.op = kOpSend;
}

SSocket::~SSocket() {
  reset();
  std::free(sendBuffer);
  std::free(remoteHost);
}

// Leaves handle, remoteHost and sendBuffer alone: the next Open replaces the first two, and the
// buffer serves the pooled socket until it is deleted.
void SSocket::reset() {
  std::lock_guard<std::recursive_mutex> g(lock);
  if (fd >= 0) {
    if (channel.registered) {
      // The engine is gone or the socket never reached it: nothing to wait for.
      channel.registered = false;
    }
    plat::net::CloseSocket(fd);
    fd = -1;
  }
  open = false;
  clientId = 0;
  owner = nullptr;
  sendInFlight = false;
  pending = 0;
  inFlight = 0;
  held = 0;
}

// ---- CompletionPortEngine ----

CompletionPortEngine::CompletionPortEngine(SocketEvents* owner, int poolLimit) : owner_(owner), limit_(poolLimit) {}

CompletionPortEngine::~CompletionPortEngine() { Stop(); }

bool CompletionPortEngine::Create() {
  if (created_) return true;
  unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown; one worker is then started.
  if (n == 0) n = 1;
  if (!port_.Create()) return false;
  for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { Worker(); });
  created_ = true;
  return true;
}

bool CompletionPortEngine::Resume() {
  if (!created_) return false;
  running_ = true;
  {
    // Changed under the lock so that a worker between testing released_ and going to sleep cannot
    // miss the wake-up.
    std::lock_guard<std::mutex> g(startLock_);
    released_ = true;
  }
  startWake_.notify_all();
  return true;
}

// Does nothing when the engine was not created or has already stopped, so the destructor may call
// it again.
void CompletionPortEngine::Stop() {
  if (!created_) return;
  if (!running_) Resume();  // workers held at the start gate must be able to end
  {
    std::vector<SSocket*> open;
    {
      std::lock_guard<std::mutex> g(activeLock_);
      // Closes from a copy: Open takes a socket's lock and then activeLock_, so calling Close
      // under activeLock_ would take the two in the opposite order.
      open = active_;
    }
    for (SSocket* s : open) Close(s);
  }
  // A null request ends one worker, so one is posted for each. The joins must finish before the
  // sockets are deleted, because workers still use them.
  for (size_t i = 0; i < workers_.size(); ++i) port_.Post(nullptr, nullptr, 0);
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  {
    std::lock_guard<std::mutex> g(activeLock_);
    active_.clear();
  }
  {
    std::lock_guard<std::mutex> g(poolLock_);
    for (SSocket* s : all_) delete s;
    all_.clear();
    // Handles returned by Open end here too; no pointer to one may be used after Stop.
    for (SocketHandle* h : retired_) delete h;
    retired_.clear();
    free_.clear();
    made_ = 0;
  }
  port_.Destroy();
  running_ = false;
  created_ = false;
  released_ = false;
}

int CompletionPortEngine::activeCount() {
  std::lock_guard<std::mutex> g(activeLock_);
  return static_cast<int>(active_.size());
}

// Returns null once limit_ sockets exist and none is free: with a limit of 2 and both in use, a
// third Open fails.
SSocket* CompletionPortEngine::TakeFromPool() {
  std::lock_guard<std::mutex> g(poolLock_);
  if (!free_.empty()) {
    SSocket* s = free_.front();  // the oldest free one
    free_.erase(free_.begin());
    return s;
  }
  if (made_ >= limit_) return nullptr;
  ++made_;
  SSocket* s = new SSocket();
  all_.push_back(s);
  return s;
}

void CompletionPortEngine::ReturnToPool(SSocket* s) {
  // Reset before the socket is listed as free, or another Open could take it half cleared.
  s->reset();
  std::lock_guard<std::mutex> g(poolLock_);
  free_.push_back(s);
}

SocketHandle* CompletionPortEngine::Open(const char* host, uint16_t port, bool stream, const char* localAddress,
                                         void* context) {
  if (!running_ || !host) return nullptr;
  SSocket* s = TakeFromPool();
  if (!s) return nullptr;
  uint32_t id;
  {
    std::lock_guard<std::mutex> g(poolLock_);
    // Zero is skipped when the counter wraps, because reset gives it to idle sockets: a late send
    // completion, tagged with a real id, then never matches one.
    if (++nextClientId_ == 0) nextClientId_ = 1;
    id = nextClientId_;
  }
  {
    // A late completion of the socket's earlier connection may be looking.
    std::lock_guard<std::recursive_mutex> g(s->lock);
    s->clientId = id;
    s->owner = this;
  }
  // Each connection gets its own handle: a handle kept from an earlier
  // connection of this pooled socket stays cleared and cannot reach the new
  // one. Old handles live until the engine stops.
  auto* fresh = new SocketHandle();
  {
    std::lock_guard<std::mutex> pool(poolLock_);
    retired_.push_back(fresh);
  }
  bool ok = false;
  if (stream) {
    int fd = plat::net::ConnectTcp(host, port, localAddress, connectTimeoutMs);
    if (fd >= 0) {
      // Held until the first receive is posted. The lock has to be recursive, since Close takes it
      // again on the failure path.
      std::lock_guard<std::recursive_mutex> g(s->lock);
      s->fd = fd;
      s->stream = true;
      s->remotePort = port;
      plat::net::ParseIPv4(host, &s->remoteAddress);
      std::free(s->remoteHost);
      s->remoteHost = MemStrDup(host);
      s->held = 0;
      s->pending = 0;
      s->sendInFlight = false;
      // The socket itself is the key, which Worker casts back for each completion.
      if (port_.Attach(&s->channel, fd, s)) {
        s->handle = fresh;
        s->handle->socket.store(s);
        s->open = true;
        // In the active list before anything can be received: a closed
        // notice always finds the socket there.
        AddActive(s);
        // The owner hears of the socket before its first receive is posted,
        // so nothing received can meet a socket nobody owns yet.
        owner_->OnConnected(s->handle, context);
        if (PostRecv(s)) {
          ok = true;
        } else {
          INetClientMgr::log("Push recv context on SSocket::OnAccept WSARecv error socket:%d\n", s->clientId);
          // With no receive outstanding, no completion will post the closed notice, so the socket
          // leaves the active list here and is pooled below.
          Close(s);
          RemoveActive(s);
        }
      }
    }
  }
  if (!ok) {
    if (s->handle) s->handle->socket.store(nullptr);
    ReturnToPool(s);
    return nullptr;
  }
  return fresh;
}

void CompletionPortEngine::AddActive(SSocket* s) {
  std::lock_guard<std::mutex> g(activeLock_);
  auto at = std::lower_bound(active_.begin(), active_.end(), s,
                             [](SSocket* a, SSocket* b) { return a->clientId < b->clientId; });
  active_.insert(at, s);
}

// Searches by clientId, so it must run before reset sets that to 0. Only the call that really
// removes the socket gets true.
bool CompletionPortEngine::RemoveActive(SSocket* s) {
  std::lock_guard<std::mutex> g(activeLock_);
  auto at = std::lower_bound(active_.begin(), active_.end(), s->clientId,
                             [](SSocket* a, uint32_t id) { return a->clientId < id; });
  if (at == active_.end() || *at != s) return false;
  active_.erase(at);
  return true;
}

// Receives behind the bytes still held: with 100 held, up to 10140 more fit. The op is set anew
// each time because the same request also carries the closed notice.
bool CompletionPortEngine::PostRecv(SSocket* s) {
  s->recvRequest.op = kOpRecv;
  return port_.Receive(&s->channel, &s->recvRequest, reinterpret_cast<char*>(s->recvBuffer) + s->held,
                       kSocketRecvBufferSize - s->held);
}

bool CompletionPortEngine::Send(SSocket* s, const void* bytes, size_t n) {
  std::lock_guard<std::recursive_mutex> g(s->lock);
  if (!s->owner || !s->open) return true;  // dropped
  // The total must stay below 92160: with 92000 pending, 159 more bytes are taken, while 160 close
  // the socket.
  if (s->pending + n >= kSocketSendLimit) {
    INetClientMgr::log("send buffer is full,socket will shutdown. ClientID(%d)\n", s->clientId);
    Close(s);
    return false;
  }
  std::memcpy(s->sendBuffer + s->pending, bytes, n);
  s->pending += n;
  // One send runs at a time. Bytes added meanwhile wait behind it in the buffer, and OnSendDone
  // posts them, which keeps their order.
  if (!s->sendInFlight) {
    s->sendRequest.tag = s->clientId;
    s->inFlight = s->pending;
    if (!port_.Send(&s->channel, &s->sendRequest, reinterpret_cast<char*>(s->sendBuffer), s->pending)) {
      INetClientMgr::log("WSASend error:%d,socket will shutdown. ClientID(%d)\n", errno, s->clientId);
      Close(s);
      return false;
    }
    s->sendInFlight = true;
  }
  return true;
}

void CompletionPortEngine::Close(SSocket* s) {
  SocketHandle* handle = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(s->lock);
    // Only the first of several closers gets past this, so OnClosed is called once per connection.
    if (!s->open) return;
    s->open = false;
    // Detached first: once the descriptor is closed, the system may give its number to another
    // socket.
    port_.Detach(&s->channel);
    plat::net::CloseSocket(s->fd);
    s->fd = -1;
    s->remoteAddress = 0;
    s->sendInFlight = false;  // an unfinished send ends with the socket
    handle = s->handle;
    // Called with the socket's lock held and before the handle is cleared, so the owner can still
    // look up its client by it.
    owner_->OnClosed(handle);
    INetClientMgr::log("Shutdown:  ClientID(%d)\n", s->clientId);
    if (handle) handle->socket.store(nullptr);
  }
}

void CompletionPortEngine::Worker() {
  t_engineThread = true;
  {
    std::unique_lock<std::mutex> g(startLock_);
    startWake_.wait(g, [this] { return released_; });
  }
  for (;;) {
    uint32_t n = 0;
    void* key = nullptr;
    plat::net::IoRequest* request = nullptr;
    uint32_t tag = 0;
    port_.Get(&n, &key, &request, &tag);
    if (!request) return;
    auto* s = static_cast<SSocket*>(key);
    switch (request->op) {
      case kOpRecv:
        OnRecvDone(s, n);
        break;
      case kOpSend:
        OnSendDone(s, n, tag);
        break;
      case kOpClosed:
        OnClosedNotice(s);
        break;
      default:
        break;
    }
  }
}

// The next receive is posted only at the end, so one worker at a time handles a socket's received
// bytes, and OnReceive runs without the socket's lock.
void CompletionPortEngine::OnRecvDone(SSocket* s, uint32_t n) {
  if (!s->owner) return;
  if (n == 0) {
    INetClientMgr::log("Recv data== 0,close socket,error:%d ClientID(%d)\n", errno, s->clientId);
    Close(s);
    s->recvRequest.op = kOpClosed;
    port_.Post(s, &s->recvRequest, 0);
    return;
  }
  s->held += n;
  size_t consumed = owner_->OnReceive(s->handle, s->recvBuffer, s->held);
  if (consumed > 0) {
    if (consumed > s->held) consumed = s->held;
    // An incomplete frame stays at the front: with 100 held and 80 consumed, 20 move down and the
    // next receive writes from offset 20.
    std::memmove(s->recvBuffer, s->recvBuffer + consumed, s->held - consumed);
    s->held -= consumed;
  }
  // Testing open and posting the receive under one lock keeps a Close on another thread from
  // falling between them.
  std::lock_guard<std::recursive_mutex> g(s->lock);
  if (!s->open) {
    // Closed while the bytes were handled: the notice still has to come.
    s->recvRequest.op = kOpClosed;
    port_.Post(s, &s->recvRequest, 0);
    return;
  }
  if (!PostRecv(s)) {
    INetClientMgr::log("WSARecv error:%d,socket will shutdown. ClientID(%d)\n", errno, s->clientId);
    Close(s);
    s->recvRequest.op = kOpClosed;
    port_.Post(s, &s->recvRequest, 0);
  }
}

void CompletionPortEngine::OnSendDone(SSocket* s, uint32_t n, uint32_t clientId) {
  std::lock_guard<std::recursive_mutex> g(s->lock);
  // A send of an earlier connection of this pooled socket ended late: it
  // belongs to nothing that is still open.
  if (clientId != s->clientId) return;
  if (!s->owner || n == 0 || !s->open) {
    INetClientMgr::log("Send failed: ClientID(%d)\n", s->clientId);
    s->sendInFlight = false;
    return;
  }
  if (n >= s->pending) {
    s->pending = 0;
  } else {
    // Bytes queued during the send move to the front: after 100 of 150 pending went out, 50 remain
    // and are sent next, with sendInFlight still true.
    std::memmove(s->sendBuffer, s->sendBuffer + n, s->pending - n);
    s->pending -= n;
  }
  if (s->open && s->pending > 0) {
    s->sendRequest.tag = s->clientId;
    s->inFlight = s->pending;
    if (!port_.Send(&s->channel, &s->sendRequest, reinterpret_cast<char*>(s->sendBuffer), s->pending)) {
      INetClientMgr::log("WSASend error:%d,socket will shutdown. ClientID(%d) \n", errno, s->clientId);
      s->sendInFlight = false;
      Close(s);
    }
  } else {
    s->sendInFlight = false;
  }
}

void CompletionPortEngine::OnClosedNotice(SSocket* s) {
  if (!s) {
    std::printf("pClient == NULL\n");
    return;
  }
  // Logged first, because returning the socket to the pool clears its id.
  INetClientMgr::log("Socket closed:%d\n", s->clientId);
  if (RemoveActive(s)) ReturnToPool(s);
}
