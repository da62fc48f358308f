#include "client/src/net/HttpQuery.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http/http.h"

namespace {
constexpr size_t kAddressLimit = 30720;  // characters of the full address
constexpr size_t kDefaultBody = 30720;   // bytes read when no length is given
std::atomic<int> g_timeoutMs{15000};
}  // namespace

void HttpQuery::SetTimeoutMs(int ms) { g_timeoutMs = ms; }
int HttpQuery::TimeoutMs() { return g_timeoutMs.load(); }

char* WebGetAsync(const char* address, const char* query) {
  if (!address) return nullptr;
  std::string url = address;
  if (query) {
    url += '?';
    url += query;
  }
  if (url.size() >= kAddressLimit) return nullptr;
  // Long replies are cut: a reply without a length is read up to 30,720
  // bytes, one with a length up to that length.
  plat::http::Reply reply;
  size_t limit = kDefaultBody;
  if (!plat::http::Get(url, g_timeoutMs.load(), 1 << 20, &reply)) return nullptr;
  if (reply.status < 200 || reply.status > 299) return nullptr;
  if (reply.contentLength > 0) limit = static_cast<size_t>(reply.contentLength);
  if (reply.body.size() > limit) reply.body.resize(limit);
  // The replies are text: they end at their first zero byte.
  size_t length = std::strlen(reply.body.c_str());
  if (length == 0) return nullptr;
  char* text = static_cast<char*>(std::malloc(length + 1));
  if (!text) return nullptr;
  std::memcpy(text, reply.body.data(), length);
  text[length] = '\0';
  return text;
}

HttpQuery& HttpQuery::Instance() {
  static HttpQuery query;
  return query;
}

void HttpQuery::Free(char* text) {
  if (text) std::free(text);
}

char* HttpQuery::GetFirstOf(const std::vector<const char*>& addresses, const char* query) {
  if (addresses.empty()) return nullptr;
  struct Race {
    std::mutex lock;
    std::condition_variable decided;
    bool finished = false;
    char* result = nullptr;
  };
  auto race = std::make_shared<Race>();
  std::string q = query ? query : "";
  bool hasQuery = query != nullptr;
  for (const char* a : addresses) {
    std::string address = a ? a : "";
    std::thread([race, address, q, hasQuery] {
      char* text = WebGetAsync(address.c_str(), hasQuery ? q.c_str() : nullptr);
      if (!text) {
        std::lock_guard<std::mutex> g(race->lock);
        if (race->finished) return;
      }
      if (!text) text = WebGetAsync(address.c_str(), hasQuery ? q.c_str() : nullptr);
      std::lock_guard<std::mutex> g(race->lock);
      if (!race->finished) {
        race->finished = true;
        race->result = text;
        race->decided.notify_all();
      } else {
        std::free(text);
      }
    }).detach();
  }
  std::unique_lock<std::mutex> g(race->lock);
  race->decided.wait(g, [&] { return race->finished; });
  return race->result;
}
