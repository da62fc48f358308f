/*
 * Fetches short text replies over HTTP and hands them out as malloc blocks. WebGetAsync does one
 * blocking query: it builds the address, collects the body through two callbacks and copies the
 * text out. GetFirstOf runs that query on one detached thread per address and sleeps until one of
 * them decides the race. The time limit is an atomic, so it can be changed while queries run on
 * other threads.
 */
#include "client/src/net/HttpQuery.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http/AsyncGet.h"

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
  plat::http::GetLimits limits;
  limits.connectTimeoutMs = static_cast<uint32_t>(g_timeoutMs.load());
  limits.totalTimeoutMs = static_cast<uint32_t>(g_timeoutMs.load());
  plat::http::AsyncGet get(url, limits);
  // A status outside 200-299 ends the query before the body. The body is
  // read up to its stated length, or up to 30,720 bytes when none is stated.
  size_t limit = kDefaultBody;
  std::string body;
  auto result = get.Run(
      [&](const plat::http::ReplyHead& head) {
        if (head.status < 200 || head.status > 299) return false;
        if (head.contentLength > 0) limit = static_cast<size_t>(head.contentLength);
        return true;
      },
      [&](const char* data, size_t size) {
        // The cut keeps body.size() at or below limit, so the subtraction cannot wrap. With 30,000
        // of 30,720 bytes held, a 1,000-byte piece adds 720 and the false return ends the read.
        body.append(data, std::min(size, limit - body.size()));
        return body.size() < limit;
      });
  // Reaching the limit ends the read early on purpose, so kStopped counts as success here. A
  // refused status leaves the body empty and becomes null at the length check below.
  if (result != plat::http::AsyncGet::Result::kDone && result != plat::http::AsyncGet::Result::kStopped)
    return nullptr;
  // The replies are text: they end at their first zero byte.
  size_t length = std::strlen(body.c_str());
  if (length == 0) return nullptr;
  char* text = static_cast<char*>(std::malloc(length + 1));
  if (!text) return nullptr;
  std::memcpy(text, body.data(), length);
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
  // Shared ownership keeps the race alive for slower threads that finish after this function has
  // returned.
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
      // A failed first attempt is repeated once, unless another address has already decided the
      // race.
      if (!text) text = WebGetAsync(address.c_str(), hasQuery ? q.c_str() : nullptr);
      std::lock_guard<std::mutex> g(race->lock);
      if (!race->finished) {
        race->finished = true;
        race->result = text;
        race->decided.notify_all();
      } else {
        // The race was decided earlier, so nobody will receive this text and the thread frees it
        // itself.
        std::free(text);
      }
    }).detach();
  }
  std::unique_lock<std::mutex> g(race->lock);
  race->decided.wait(g, [&] { return race->finished; });
  return race->result;
}
