// The sockets under the TCP clients: pooled sockets (SSocket) on the
// completion engine, one worker per processor, and the NetDispatcher that
// routes their events to the TCP client that owns each socket.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "platform/net/completion.h"

struct SSocket;
class CompletionPortEngine;
class TCPClient;

// What a TCP client holds: it refers to its socket while that is open.
struct SocketHandle {
  std::atomic<SSocket*> socket{nullptr};
  bool send(const void* bytes, size_t count);
  void close();
  bool valid() const;
  size_t pending() const;  // bytes taken but not yet sent
};

inline constexpr size_t kSocketRecvBufferSize = 10240;
inline constexpr size_t kSocketSendLimit = 92160;  // pending bytes must stay below
inline constexpr int kSocketPoolLimit = 100;

enum SocketOp : int { kOpRecv = 2, kOpSend = 3, kOpClosed = 5 };

struct SSocket {
  SocketHandle* handle = nullptr;  // of its current (or last) connection; owned by the engine
  CompletionPortEngine* owner = nullptr;
  int fd = -1;
  std::atomic<bool> open{false};
  bool stream = true;
  uint16_t remotePort = 0;
  uint32_t remoteAddress = 0;
  char* remoteHost = nullptr;
  uint8_t recvBuffer[kSocketRecvBufferSize];
  size_t held = 0;
  plat::net::IoRequest recvRequest;
  uint8_t* sendBuffer = nullptr;  // kSocketSendLimit bytes
  size_t pending = 0;
  size_t inFlight = 0;
  plat::net::IoRequest sendRequest;
  std::recursive_mutex lock;
  bool sendInFlight = false;
  uint32_t clientId = 0;
  plat::net::Channel channel;

  SSocket();
  ~SSocket();
  void reset();
};

// The owner of an engine receives its events.
class SocketEvents {
 public:
  virtual ~SocketEvents() = default;
  // context: what the opener passed; the event comes before the first receive is posted.
  virtual void OnConnected(SocketHandle* handle, void* context) {}
  virtual void OnClosed(SocketHandle* handle) {}
  // Returns the number of bytes consumed from the front.
  virtual size_t OnReceive(SocketHandle* handle, uint8_t* bytes, size_t count) { return count; }
};

class CompletionPortEngine {
 public:
  CompletionPortEngine(SocketEvents* owner, int poolLimit);
  ~CompletionPortEngine();

  bool Create();  // the port and the workers, held until Resume
  bool Resume();
  void Stop();    // closes every socket, ends the workers, frees the pool

  SocketHandle* Open(const char* host, uint16_t port, bool stream, const char* localAddress, void* context);
  bool Send(SSocket* s, const void* bytes, size_t count);
  void Close(SSocket* s);

  int activeCount();
  SocketEvents* owner() const { return owner_; }
  // Connect time limit for Open (milliseconds).
  static int connectTimeoutMs;

 private:
  void Worker();
  void OnRecvDone(SSocket* s, uint32_t n);
  void OnSendDone(SSocket* s, uint32_t n, uint32_t clientId);
  void OnClosedNotice(SSocket* s);
  bool PostRecv(SSocket* s);  // false when the post failed
  void AddActive(SSocket* s);
  bool RemoveActive(SSocket* s);
  SSocket* TakeFromPool();
  void ReturnToPool(SSocket* s);

  SocketEvents* owner_;
  plat::net::CompletionPort port_;
  std::vector<std::thread> workers_;
  std::atomic<bool> running_{false};
  bool created_ = false;
  std::mutex startLock_;
  std::condition_variable_any startWake_;
  bool released_ = false;

  uint32_t nextClientId_ = 0;
  std::mutex activeLock_;
  std::vector<SSocket*> active_;  // sorted by ClientID
  std::mutex poolLock_;
  std::vector<SSocket*> free_;
  std::vector<SSocket*> all_;
  std::vector<SocketHandle*> retired_;  // every handle made, freed when the engine stops
  int made_ = 0;
  int limit_;
};

class NetDispatcher : public SocketEvents {
 public:
  explicit NetDispatcher(int poolLimit) : engine_(this, poolLimit) {}
  ~NetDispatcher() override { engine_.Stop(); }

  CompletionPortEngine& engine() { return engine_; }
  // The client is registered for the socket before its first receive.
  SocketHandle* OpenSocket(const char* host, uint16_t port, bool stream, const char* localAddress, TCPClient* client) {
    return engine_.Open(host, port, stream, localAddress, client);
  }
  void Register(SocketHandle* handle, TCPClient* client);
  // Forgets the client on every socket it was registered for; once this
  // returns no engine thread reaches it, so it may be freed.
  void Unregister(TCPClient* client);

  void OnConnected(SocketHandle* handle, void* context) override;
  void OnClosed(SocketHandle* handle) override;
  size_t OnReceive(SocketHandle* handle, uint8_t* bytes, size_t count) override;

  // Cuts the frames out of a run of bytes for the client; returns the bytes consumed.
  static size_t Deframe(TCPClient* client, uint8_t* bytes, size_t count);
  static void HandleFrame(TCPClient* client, uint8_t* frame);
  static void HandleBundle(TCPClient* client, const uint8_t* frame);

 private:
  CompletionPortEngine engine_;
  std::shared_mutex mapLock_;
  std::map<SocketHandle*, TCPClient*> clients_;
};

NetDispatcher* GetNetDispatcher();
// True on the engine's worker threads.
bool OnEngineThread();
