// HTTP GET on libcurl for short text replies. The call blocks its thread
// until the reply is read or the time limit passes; callers run it on
// worker threads. Each call has its own handle: calls on different threads
// share nothing.
#pragma once
#include <cstddef>
#include <string>

namespace plat::http {

struct Reply {
  long status = 0;          // HTTP status code
  long contentLength = -1;  // -1 when the server gave none
  std::string body;         // at most maxBody bytes of it
};

// false when no reply came (refused, timed out, broken). Reading stops once
// maxBody bytes have arrived.
bool Get(const std::string& url, int timeoutMs, size_t maxBody, Reply* reply);

}  // namespace plat::http
