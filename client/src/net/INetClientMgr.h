// The entry point of the network library: one manager per process that
// starts the socket machinery, creates and releases the TCP and UDP
// clients, keeps the protocol constant and writes the library's log lines.
#pragma once
#include <cstdint>

#include "client/src/net/ITCPClient.h"
#include "client/src/net/IUDPClient.h"

class INetClientMgr {
 public:
  using LogCallback = void (*)(const char* text);

  INetClientMgr() = default;
  virtual ~INetClientMgr() = default;

  // Starts the library once; a second call returns the first manager and
  // ignores its arguments. Null when the machinery cannot start.
  static INetClientMgr* init(unsigned long protocolConstant, LogCallback log);
  static void uninit();
  static INetClientMgr& getInstance() { return *s_pSingleton; }
  static INetClientMgr* getInstancePtr() { return s_pSingleton; }

  virtual ITCPClient* createTCPClient() = 0;
  virtual IUDPClient* createUDPClient() = 0;
  virtual void releaseTCPClient(ITCPClient* client) = 0;
  virtual void releaseUDPClient(IUDPClient* client) = 0;

  // One log line: the formatted text (cut to fit 4,096 bytes) and a line feed.
  static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static uint32_t protocolConstant();

 protected:
  static INetClientMgr* s_pSingleton;
};

extern ITCPClient* g_tcpClient;
extern IUDPClient* g_udpClient;

#include "client/src/net/Reconnector.h"
