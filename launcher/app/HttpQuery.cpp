/*
 * Fetches text over HTTP, either from one address or from several servers at once. A parallel
 * query starts a worker thread per address, and each makes up to two attempts through the same
 * single-request routine that a plain get uses. The workers share one state on the caller's stack,
 * guarded by its lock, and the caller waits there for a result or for the last worker to leave. It
 * then cancels what still runs and joins every thread before the state goes away.
 */
#include "launcher/app/HttpQuery.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "launcher/app/DebugLog.h"
#include "platform/http/AsyncGet.h"
#include "platform/sys/process.h"

namespace {

// Atomic because worker threads read them while SetHttpTimeouts may store new values; a request
// takes its limits when it is created, so a change affects later ones.
std::atomic<uint32_t> g_connectMs{10000};
std::atomic<uint32_t> g_totalMs{30000};

int ThreadId() { return plat::sys::CurrentThreadId(); }

plat::http::GetLimits Limits() {
  plat::http::GetLimits limits;
  limits.connectTimeoutMs = g_connectMs.load();
  limits.totalTimeoutMs = g_totalMs.load();
  return limits;
}

// One GET through a request the caller may cancel from another thread.
std::optional<std::string> GetWith(plat::http::AsyncGet& get, const std::string& url) {
  g_xDebugLog.Write("get %s net information ", url.c_str());
  bool headOk = false;
  bool headFailed = false;
  uint64_t length = 0;
  uint64_t total = 0;
  bool whole = false;  // the reply ended by reaching its length or the cap
  std::string text;

  auto onHead = [&](const plat::http::ReplyHead& head) {
    g_xDebugLog.Write("(%4d) _httpQueryInfo", ThreadId());
    if (head.status < 200 || head.status > 299) {
      g_xDebugLog.Write("(%4d) _httpQueryInfo return status code(%ld), not int(200,300)", ThreadId(), head.status);
      headFailed = true;
      return false;
    }
    headOk = true;
    if (head.contentLength > 0) {
      length = static_cast<uint64_t>(head.contentLength);
      g_xDebugLog.Write("(%4d) _httpQueryInfo Content-Length (%lld)", ThreadId(),
                        static_cast<long long>(head.contentLength));
    } else {
      // Without a usable length the cap takes its place, so onBody needs just one limit.
      length = kHttpReplyCap;
      g_xDebugLog.Write("(%4d) _httpQueryInfo Content-Length(0)", ThreadId());
    }
    return true;
  };
  auto onBody = [&](const char* data, size_t size) {
    if (total + size > length) {
      whole = true;  // this block would pass the length: the text before it is the reply
      return false;
    }
    text.append(data, strnlen(data, size));  // the reply is text: a zero byte ends the block's share
    // Counts the full block, not the text kept, so it stays comparable with the announced length:
    // a 10-byte block with a zero at index 4 adds 4 characters but 10 to total.
    total += size;
    if (total == length) {
      whole = true;
      return false;
    }
    return true;
  };

  using Result = plat::http::AsyncGet::Result;
  const Result result = get.Run(onHead, onBody);
  std::optional<std::string> reply;
  // A stopped run is a success only if onBody stopped it at the limit; one cancelled from another
  // thread leaves whole false and yields no reply, even if some text had arrived.
  if (headOk && (result == Result::kDone || (result == Result::kStopped && whole)) && total > 0 && !text.empty()) {
    g_xDebugLog.Write("(%4d) ==== 读取数据成功", ThreadId());
    reply = std::move(text);
  } else if (!headFailed) {
    g_xDebugLog.Write("(%4d) ===== 请求连接 %s 失败 (%s)", ThreadId(), url.c_str(), get.error().c_str());
  }
  if (headFailed || !headOk) {
    g_xDebugLog.Write("get %s net end FAIL\n===========\n", url.c_str());
  } else {
    g_xDebugLog.Write("get %s net end (0x%08x)\n===========\n", url.c_str(),
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(&get)));
  }
  return reply;
}

// The shared state of one parallel query.
struct QueryState {
  std::mutex lock;
  std::condition_variable doneSignal;
  bool done = false;
  bool stop = false;
  int running = 0;
  std::optional<std::string> result;
  std::vector<plat::http::AsyncGet*> active;

  // The caller must hold lock. Workers take their request off the list under the same lock before
  // it is destroyed, so the pointers here are alive.
  void CancelAllLocked() {
    for (plat::http::AsyncGet* get : active) get->Cancel();
  }
};

void QueryWorker(QueryState* state, std::string url, std::string query) {
  std::string request = query.empty() ? url : url + "?" + query;
  if (request.size() >= kHttpReplyCap) request.resize(kHttpReplyCap - 1);
  g_xDebugLog.Write("(%4d) thread to get URL: %s start！", ThreadId(), request.c_str());

  std::optional<std::string> reply;
  for (int attempt = 0; attempt < 2 && !reply; ++attempt) {
    plat::http::AsyncGet get(request, Limits());
    {
      std::lock_guard<std::mutex> hold(state->lock);
      // Checked under the lock together with joining the list: a request is either seen by the
      // cancelling thread or never started.
      if (state->stop) break;
      if (attempt > 0) g_xDebugLog.Write("(%4d) thread Get Fail and to get url again！", ThreadId());
      state->active.push_back(&get);
    }
    reply = GetWith(get, request);
    std::lock_guard<std::mutex> hold(state->lock);
    state->active.erase(std::find(state->active.begin(), state->active.end(), &get));
  }

  std::lock_guard<std::mutex> hold(state->lock);
  if (!state->stop && reply) {
    g_xDebugLog.Write("(%4d) thread get net information OK， URL：%s! let mainthread go!", ThreadId(), request.c_str());
    state->result = std::move(reply);
    state->done = true;
    state->doneSignal.notify_all();
  }
  --state->running;
  // Wakes the caller when no worker brought a result; otherwise it would wait forever.
  if (!state->done && state->running == 0) {
    g_xDebugLog.Write("last thread quit! let mainthread go!");
    state->done = true;
    state->doneSignal.notify_all();
  }
  if (state->running > 0 && !state->stop) {
    // The first worker to finish decides; the others need not go on.
    state->stop = true;
    state->CancelAllLocked();
  }
  g_xDebugLog.Write("(%4d) thread END", ThreadId());
}

}  // namespace

void SetHttpTimeouts(uint32_t connectMs, uint32_t totalMs) {
  g_connectMs = connectMs;
  g_totalMs = totalMs;
}

std::optional<std::string> HttpGetText(const std::string& url) {
  plat::http::AsyncGet get(url, Limits());
  return GetWith(get, url);
}

std::optional<std::string> HttpQueryServers(const std::vector<std::string>& urls, const std::string& query) {
  g_xDebugLog.Write("multithread to get net information!");
  if (urls.empty()) {
    g_xDebugLog.Write("multithread to get net information----FAIL");
    return std::nullopt;
  }
  QueryState state;
  std::vector<std::thread> workers;
  {
    // Held until all workers are started: they need this lock before their first request, so none
    // can lower running before it has been counted.
    std::lock_guard<std::mutex> hold(state.lock);
    for (const std::string& url : urls) {
      try {
        workers.emplace_back(QueryWorker, &state, url, query);
        // Counted after the thread exists, so one that failed to start is not waited for.
        ++state.running;
      } catch (...) {
      }
    }
    g_xDebugLog.Write("wininet thread cnt：%d", state.running);
    if (state.running == 0) state.done = true;
  }
  {
    std::unique_lock<std::mutex> hold(state.lock);
    state.doneSignal.wait(hold, [&] { return state.done; });
    state.stop = true;
    state.CancelAllLocked();
  }
  // Workers hold a pointer to state, so none may outlive this function.
  for (std::thread& worker : workers) worker.join();
  g_xDebugLog.Write(state.result ? "multithread to get net information----OK"
                                 : "multithread to get net information----FAIL");
  // A member of a local is not moved by itself on return; without std::move the text would be
  // copied.
  return std::move(state.result);
}
