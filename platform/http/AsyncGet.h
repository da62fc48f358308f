// One HTTP GET on libcurl, run on the calling thread with time limits and
// cancellable from any other thread (the stand-in for the desktop's
// asynchronous internet requests). http and https only; redirects are
// followed; the reply always comes from the server (no cache).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace plat::http {

struct GetLimits {
  uint32_t connectTimeoutMs = 10000;
  uint32_t totalTimeoutMs = 30000;  // the whole request, head and body
};

struct ReplyHead {
  long status = 0;
  int64_t contentLength = -1;  // -1 when the reply states none
};

class AsyncGet {
 public:
  enum class Result {
    kDone,       // the whole reply arrived
    kStopped,    // a sink asked to stop
    kFailed,     // no connection, a broken or truncated reply
    kTimedOut,   // a time limit ran out
    kCancelled,  // Cancel was called
  };
  // Called once before the first body block (or at the end of an empty reply);
  // false stops the transfer.
  using HeadSink = std::function<bool(const ReplyHead& head)>;
  // Called with each block of the body as it arrives; false stops the transfer.
  using BodySink = std::function<bool(const char* data, size_t size)>;

  explicit AsyncGet(std::string url, GetLimits limits = {});
  ~AsyncGet();
  AsyncGet(const AsyncGet&) = delete;
  AsyncGet& operator=(const AsyncGet&) = delete;

  Result Run(const HeadSink& onHead, const BodySink& onBody);
  // Ends a Run in progress soon (or the next Run at once). Any thread.
  void Cancel();
  const std::string& error() const { return error_; }

 private:
  std::string url_;
  GetLimits limits_;
  std::string error_;
  std::atomic<bool> cancelled_{false};
  std::mutex multiLock_;
  void* multi_ = nullptr;  // the running transfer's multi handle, for wake-ups
};

}  // namespace plat::http
