/*
 * Runs one GET on a private libcurl multi handle, so the calling thread can sleep in a poll that
 * another thread can interrupt. Run sets up the handles, publishes the multi handle for Cancel,
 * then alternates perform and poll until the transfer ends. Data reaches the caller through
 * OnWrite, which first has DeliverHead announce the reply and then passes on the block. Cancel and
 * Run share an atomic flag and a handle pointer guarded by multiLock_.
 */
#include "platform/http/AsyncGet.h"

#include <curl/curl.h>

#include <mutex>

namespace plat::http {
namespace {

std::once_flag g_curlInit;

struct Transfer {
  CURL* easy = nullptr;
  const AsyncGet::HeadSink* onHead = nullptr;
  const AsyncGet::BodySink* onBody = nullptr;
  bool headDelivered = false;
  bool stopped = false;
};

// Tells the head sink once and remembers a refusal, so later calls just repeat the answer. OnWrite
// calls it before each block and Run calls it at the end, which covers replies without a body.
bool DeliverHead(Transfer* t) {
  if (t->headDelivered) return !t->stopped;
  t->headDelivered = true;
  ReplyHead head;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &head.status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
    head.contentLength = static_cast<int64_t>(length);
  }
  if (*t->onHead && !(*t->onHead)(head)) t->stopped = true;
  return !t->stopped;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // Returning fewer bytes than were offered makes libcurl fail the transfer; the stopped flag
  // later tells this apart from a real error.
  if (!DeliverHead(t)) return 0;
  if (*t->onBody && !(*t->onBody)(data, bytes)) {
    t->stopped = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  return bytes;
}

}  // namespace

AsyncGet::AsyncGet(std::string url, GetLimits limits) : url_(std::move(url)), limits_(limits) {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

AsyncGet::~AsyncGet() = default;

void AsyncGet::Cancel() {
  // The flag is set before the handle is looked at: if Run has not published its handle yet, no
  // wake-up is sent, but Run still sees the flag before it polls. Nothing resets it, so later Runs
  // return kCancelled too.
  cancelled_ = true;
  std::lock_guard<std::mutex> hold(multiLock_);
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

AsyncGet::Result AsyncGet::Run(const HeadSink& onHead, const BodySink& onBody) {
  error_.clear();
  if (cancelled_) return Result::kCancelled;
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    error_ = "libcurl could not start";
    return Result::kFailed;
  }
  Transfer transfer;
  transfer.easy = easy;
  transfer.onHead = &onHead;
  transfer.onBody = &onBody;

  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_multi_add_handle(multi, easy);
  {
    std::lock_guard<std::mutex> hold(multiLock_);
    multi_ = multi;
  }

  Result result = Result::kFailed;
  CURLcode code = CURLE_OK;
  bool finished = false;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        code = msg->data.result;
        finished = true;
      }
    }
    if (finished || running == 0) break;
    if (cancelled_) break;
    // A wake-up sent just before this call still makes it return at once; otherwise it waits at
    // most 200 ms.
    curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    if (cancelled_) break;
  }

  // A transfer that finished keeps its own result even if Cancel came at the same moment.
  if (cancelled_ && !finished) {
    result = Result::kCancelled;
    error_ = "cancelled";
  } else if (transfer.stopped) {
    result = Result::kStopped;
  } else if (finished && code == CURLE_OK) {
    // An HTTP error status such as 404 also ends here as kDone, since libcurl is not told to fail
    // on it; the head sink sees the status.
    result = DeliverHead(&transfer) ? Result::kDone : Result::kStopped;
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    result = Result::kTimedOut;
    error_ = curl_easy_strerror(code);
  } else {
    result = Result::kFailed;
    error_ = finished ? curl_easy_strerror(code) : "transfer did not finish";
  }

  {
    // Withdrawn under the lock before cleanup, so Cancel cannot wake a freed handle.
    std::lock_guard<std::mutex> hold(multiLock_);
    multi_ = nullptr;
  }
  curl_multi_remove_handle(multi, easy);
  curl_multi_cleanup(multi);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  return result;
}

}  // namespace plat::http
