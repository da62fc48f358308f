// The older TCP client: a plain socket watched by the manager's notify
// thread instead of the completion engine, buffered sends, and a SOCKS4
// proxy when the direct connection fails. Nothing in the game creates it.
#pragma once
#include <mutex>
#include <string>

#include "client/src/net/NotifySockets.h"
#include "client/src/net/TCPClient.h"

class LegacyTCPClient : public TCPClient {
 public:
  static constexpr size_t kStreamSize = 307200;
  static constexpr size_t kSendSize = 8192;

  LegacyTCPClient();
  ~LegacyTCPClient() override;

  void setProxy(const char* host, uint16_t port) override;
  int connect(const char* ip, uint16_t port) override;
  void shutdown() override;
  void clearPackets() override;
  bool flush() override;
  bool isConnected() override { return connected_; }
  bool sendBytes(const void* bytes, size_t count) override;
  void OnNoop() override;

  bool throughProxy() const { return throughProxy_; }
  // Reads what has arrived (the notify thread's job).
  void Receive();
  // Time limit of every wait of this client (ms).
  static int timeoutMs;

 private:
  static void OnEvent(NotifySocket* self, uint32_t event, int error);
  int ConnectThroughProxy(const char* ip, uint16_t port);
  bool Append(const void* bytes, size_t count);

  NotifySocket entry_;
  uint16_t serverPort_ = 0;
  std::string serverHost_;
  std::atomic<bool> connected_{false};
  std::string proxyHost_;
  uint16_t proxyPort_ = 0;
  bool throughProxy_ = false;
  uint8_t* stream_;
  size_t held_ = 0;
  std::recursive_mutex sendLock_;
  uint8_t* sendBuffers_[2];
  int filling_ = 0;
  size_t pending_ = 0;
};
