/*
 * Owns the process's network manager, which joins two socket paths: the dispatcher with its
 * engine, and a notify thread that reports events for listed sockets. init builds both and
 * publishes the log callback only when everything has started; uninit stops them before the
 * manager is deleted. The free functions at the end add and remove list entries, and OnNotify
 * looks an event's descriptor up in that list. The socketsLock mutex guards the list and is held
 * while a handler runs.
 */
#include "client/src/net/INetClientMgr.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "client/src/core/PtrArray.h"
#include "client/src/net/NotifySockets.h"
#include "client/src/net/SocketLayer.h"
#include "client/src/net/TCPClient.h"
#include "client/src/net/UDPClient.h"
#include "platform/net/notify.h"

ITCPClient* g_tcpClient = nullptr;
IUDPClient* g_udpClient = nullptr;

INetClientMgr* INetClientMgr::s_pSingleton = nullptr;

namespace {

std::atomic<INetClientMgr::LogCallback> g_log{nullptr};
std::atomic<uint32_t> g_protocol{0};

class NetClientMgr final : public INetClientMgr {
 public:
  ~NetClientMgr() override {
    // The thread is stopped first because its callback reads the socket list freed below.
    notify.Stop(3000);
    delete dispatcher;
    PtrArray::Free(sockets);
  }

  ITCPClient* createTCPClient() override {
    auto* c = new TCPClient();
    log("创建TCP客户端[0x%08lx]", reinterpret_cast<unsigned long>(c));
    return c;
  }
  IUDPClient* createUDPClient() override {
    auto* c = new UDPClient();
    log("创建UDP客户端[0x%08lx]", reinterpret_cast<unsigned long>(c));
    return c;
  }
  void releaseTCPClient(ITCPClient* c) override {
    log("释放TCP客户端[0x%08lx]", reinterpret_cast<unsigned long>(c));
    delete c;
  }
  void releaseUDPClient(IUDPClient* c) override {
    log("释放UDP客户端[0x%08lx]", reinterpret_cast<unsigned long>(c));
    delete c;
  }

  void OnNotify(uint32_t message, int fd, uint32_t event, int error) {
    // Recursive because a handler may remove its own entry on this thread, as LegacyTCPClient does
    // when it shuts down on a close event.
    std::lock_guard<std::recursive_mutex> g(socketsLock);
    for (int i = 0; i < sockets->count; ++i) {
      auto* entry = static_cast<NotifySocket*>(sockets->items[i]);
      if (entry->fd == fd) {
        if (entry->onEvent) entry->onEvent(entry, event, error);
        // The handler may have changed the list, so the walk must not go on after it.
        return;
      }
    }
    // Sockets not in the list are not ours: nothing is done.
  }

  NetDispatcher* dispatcher = nullptr;
  plat::net::NotifyThread notify;
  std::recursive_mutex socketsLock;
  PtrArray* sockets = nullptr;
};

NetClientMgr* Impl() { return static_cast<NetClientMgr*>(INetClientMgr::getInstancePtr()); }

}  // namespace

NetDispatcher* GetNetDispatcher() {
  NetClientMgr* m = Impl();
  return m ? m->dispatcher : nullptr;
}

INetClientMgr* INetClientMgr::init(unsigned long protocolConstant, LogCallback callback) {
  if (s_pSingleton) return s_pSingleton;
  auto* m = new NetClientMgr();
  s_pSingleton = m;
  m->sockets = PtrArray::Create();
  m->dispatcher = new NetDispatcher(kSocketPoolLimit);
  bool ok = m->dispatcher->engine().Create() && m->dispatcher->engine().Resume() &&
            m->notify.Start([m](uint32_t message, int fd, uint32_t event, int error) {
              m->OnNotify(message, fd, event, error);
            });
  if (!ok) {
    // The destructor also stops the notify thread, so a start that failed halfway is undone here
    // and init can be tried again.
    delete m;
    s_pSingleton = nullptr;
    return nullptr;
  }
  g_protocol = static_cast<uint32_t>(protocolConstant);
  g_log = callback;
  log("网络初始化 ok");
  return m;
}

void INetClientMgr::uninit() {
  if (!s_pSingleton) return;
  NetClientMgr* m = Impl();
  m->dispatcher->engine().Stop();
  if (!m->notify.Stop(3000)) log("notify thread did not end in time");
  delete m;
  s_pSingleton = nullptr;
  g_log = nullptr;
}

uint32_t INetClientMgr::protocolConstant() { return g_protocol.load(); }

void INetClientMgr::log(const char* format, ...) {
  LogCallback callback = g_log.load();
  if (!callback) return;
  char text[4096] = {};
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text - 1, format, args);
  va_end(args);
  // Two bytes stay reserved for the line feed and the terminator. A 5,000-byte text is cut to
  // 4,094 bytes, with the line feed at index 4094 and the zero at 4095; a formatting error gives
  // an empty line.
  size_t len = n < 0 ? 0 : (static_cast<size_t>(n) < sizeof text - 2 ? static_cast<size_t>(n) : sizeof text - 2);
  text[len] = '\n';
  text[len + 1] = '\0';
  callback(text);
}

bool AddNotifySocket(NotifySocket* entry, uint32_t message, uint32_t events) {
  NetClientMgr* m = Impl();
  if (!m || !entry || entry->fd < 0) return false;
  // The lock covers both steps, so OnNotify cannot look for the entry between them.
  std::lock_guard<std::recursive_mutex> g(m->socketsLock);
  PtrArray::Add(m->sockets, entry);
  return m->notify.Select(entry->fd, message, events);
}

void RemoveNotifySocket(NotifySocket* entry) {
  NetClientMgr* m = Impl();
  if (!m || !entry) return;
  std::lock_guard<std::recursive_mutex> g(m->socketsLock);
  // Selecting with no events ends the watch, which needs the descriptor: remove the entry before
  // setting fd to -1.
  if (entry->fd >= 0) m->notify.Select(entry->fd, 0, 0);
  PtrArray::Remove(m->sockets, entry);
}

// The caller holds off OnNotify for as long as it keeps the returned lock. Without a manager the
// lock is empty and holds nothing.
std::unique_lock<std::recursive_mutex> LockNotifySockets() {
  NetClientMgr* m = Impl();
  if (!m) return {};
  return std::unique_lock<std::recursive_mutex>(m->socketsLock);
}

