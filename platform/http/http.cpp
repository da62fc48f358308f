/*
 * Performs a blocking GET with a fresh easy handle and collects the body in memory up to a limit.
 * Get passes OnData a Sink that lives on its stack, which works because the transfer ends before
 * Get returns. Redirects are not followed, so the caller receives the 3xx status itself.
 */
#include "platform/http/http.h"

#include <curl/curl.h>

#include <mutex>

namespace plat::http {
namespace {

struct Sink {
  Reply* reply;
  size_t maxBody;
  bool full = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  // With maxBody 10 and 8 bytes held, a block of 5 adds 2 and ends the transfer. A body of exactly
  // 10 bytes fits and ends normally.
  size_t room = sink->maxBody - sink->reply->body.size();
  if (n > room) {
    sink->reply->body.append(data, room);
    sink->full = true;
    return 0;  // ends the transfer
  }
  sink->reply->body.append(data, n);
  return n;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool Get(const std::string& url, int timeoutMs, size_t maxBody, Reply* reply) {
  GlobalInit();
  *reply = Reply{};
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  Sink sink{reply, maxBody};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // Replies are never taken from a cache.
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply->status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) reply->contentLength = length;
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // A write error counts as success only when OnData caused it by reaching the limit. On other
  // failures the reply may still hold a status and part of a body.
  return rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && sink.full);
}

}  // namespace plat::http
