#include "client/src/net/INetClientMgr.h"

#include <string>

ITCPClient* g_tcpClient = nullptr;
IUDPClient* g_udpClient = nullptr;
Reconnector* g_reconnector = nullptr;

namespace {

class TcpClient final : public ITCPClient {
 public:
  void setProxy(const char* host, uint16_t port) override {
    proxyHost_ = host;
    proxyPort_ = port;
  }

 private:
  std::string proxyHost_;
  uint16_t proxyPort_ = 0;
};

class UdpClient final : public IUDPClient {
 public:
  void setProxy(const char* host, uint16_t port, const char*, const char*) override {
    proxyHost_ = host;
    proxyPort_ = port;
  }
  bool open(uint16_t, bool) override { return true; }

 private:
  std::string proxyHost_;
  uint16_t proxyPort_ = 0;
};

}  // namespace

INetClientMgr* INetClientMgr::getInstance() {
  static INetClientMgr manager;
  return &manager;
}

bool INetClientMgr::init(uint32_t protocol, LogCallback log) {
  protocol_ = protocol;
  log_ = log;
  return true;
}

void INetClientMgr::uninit() { log_ = nullptr; }
ITCPClient* INetClientMgr::createTCPClient() { return new TcpClient(); }
IUDPClient* INetClientMgr::createUDPClient() { return new UdpClient(); }
void INetClientMgr::releaseTCPClient(ITCPClient* client) { delete client; }
void INetClientMgr::releaseUDPClient(IUDPClient* client) { delete client; }

Reconnector::Reconnector() { g_reconnector = this; }
Reconnector::~Reconnector() {
  if (g_reconnector == this) g_reconnector = nullptr;
}
