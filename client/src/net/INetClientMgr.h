// The network client manager and its clients.
#pragma once
#include <cstdint>

class ITCPClient {
 public:
  virtual ~ITCPClient() = default;
  virtual void setProxy(const char* host, uint16_t port) = 0;
};

class IUDPClient {
 public:
  virtual ~IUDPClient() = default;
  virtual void setProxy(const char* host, uint16_t port, const char* user, const char* password) = 0;
  virtual bool open(uint16_t localPort, bool throughProxy) = 0;
};

class INetClientMgr {
 public:
  using LogCallback = void (*)(const char* text);
  static INetClientMgr* getInstance();
  bool init(uint32_t protocol, LogCallback log);
  void uninit();
  ITCPClient* createTCPClient();
  IUDPClient* createUDPClient();
  void releaseTCPClient(ITCPClient* client);
  void releaseUDPClient(IUDPClient* client);

 private:
  LogCallback log_ = nullptr;
  uint32_t protocol_ = 0;
};

extern ITCPClient* g_tcpClient;
extern IUDPClient* g_udpClient;

class Reconnector {
 public:
  Reconnector();  // registers itself in g_reconnector
  ~Reconnector();
};
extern Reconnector* g_reconnector;
