/*
 * Runs path searches on a worker thread and keeps the answers by request id. Request posts a
 * record to the worker, Handler passes it to Search, and Search stores the answer until TakeResult
 * or Poll removes it. Separate locks guard the records, the answers and the cancelled ids. Where
 * two are held at once, resultsLock_ is the inner one, and that order must be kept to avoid a
 * deadlock.
 */
#include "client/src/map/MTFindPath.h"

#include <thread>

#include "client/src/core/xnThread.h"
#include "client/src/map/findpath.h"
#include "client/src/map/map.h"

MTFindPath::MTFindPath(Map* map) : map_(map) {
  worker_ = xnThread::Create(&MTFindPath::Handler, this);
  if (worker_) {
    worker_->Resume();
    // The worker takes messages once its thread runs: wait for that, so the
    // first request is not refused.
    while (worker_->state() == xnThread::kSuspended) std::this_thread::yield();
  }
}

MTFindPath::~MTFindPath() {
  // Set before the worker is destroyed, so that a long search does not hold up the shutdown. The
  // containers below are emptied without their locks, so the worker has to be finished by then.
  stop_ = true;  // a search under way gives up at its next check
  xnThread::Destroy(worker_);
  worker_ = nullptr;
  cancelled_.clear();
  for (auto& [id, path] : results_) FreeGridPath(path);
  results_.clear();
  for (RequestRecord* r : pool_) delete r;
  for (RequestRecord* r : outstanding_) delete r;  // requests the worker never reached
  pool_.clear();
  outstanding_.clear();
}

bool MTFindPath::Handler(void* self, const xnMessage& message) {
  if (message.message != kSearchMessage) return true;
  // wParam carries the record and lParam the id, as Request posts them.
  static_cast<MTFindPath*>(self)->Search(reinterpret_cast<RequestRecord*>(message.wParam), static_cast<int32_t>(message.lParam));
  return true;
}

int32_t MTFindPath::Request(int fromX, int fromY, int toX, int toY, int near) {
  // Ids start at 1. The counter is raised outside the locks, so requests must come from one thread
  // at a time.
  int32_t id = ++lastId_;
  RequestRecord* r = nullptr;
  {
    std::lock_guard<std::mutex> hold(poolLock_);
    if (!pool_.empty()) {
      r = pool_.front();
      pool_.pop_front();
    } else {
      r = new RequestRecord();
    }
    *r = {fromX, fromY, toX, toY, near};
    // Recorded before posting, so the destructor can still free a record whose message was never
    // handled.
    outstanding_.insert(r);
  }
  if (!worker_ || !worker_->PostMessage(kSearchMessage, reinterpret_cast<uintptr_t>(r), id)) {
    // Not queued: answer none at once so the requester is not left waiting.
    std::lock_guard<std::mutex> hold(poolLock_);
    outstanding_.erase(r);
    pool_.push_back(r);
    StoreResult(id, nullptr);
  }
  return id;
}

void MTFindPath::Search(RequestRecord* r, int32_t id) {
  GridPath* answer = nullptr;
  // A cancelled request still stores an empty answer, because Poll forgets an id only once its
  // answer has arrived. Cancelling is checked only here and does not interrupt a search already
  // running.
  if (!IsCancelled(id) && !stop_)
    answer = Map::FindPath(map_ ? map_->m_barrier : nullptr, {r->fromX, r->fromY}, {r->toX, r->toY}, r->near, false,
                           &stop_);
  StoreResult(id, answer);
  ReturnRecord(r);
}

void MTFindPath::ReturnRecord(RequestRecord* r) {
  std::lock_guard<std::mutex> hold(poolLock_);
  outstanding_.erase(r);
  if (pool_.size() <= kPoolKeep)
    pool_.push_back(r);
  else
    delete r;
}

size_t MTFindPath::PoolSize() {
  std::lock_guard<std::mutex> hold(poolLock_);
  return pool_.size();
}

bool MTFindPath::TakeResult(int32_t id, GridPath** out) {
  std::lock_guard<std::mutex> hold(resultsLock_);
  auto it = results_.find(id);
  if (it == results_.end()) return false;
  if (out)
    *out = it->second;
  else
    FreeGridPath(it->second);
  results_.erase(it);
  return true;
}

void MTFindPath::Cancel(int32_t id) {
  std::lock_guard<std::mutex> hold(cancelLock_);
  cancelled_.push_back(id);
}

bool MTFindPath::IsCancelled(int32_t id) {
  std::lock_guard<std::mutex> hold(cancelLock_);
  for (int32_t c : cancelled_)
    if (c == id) return true;
  return false;
}

void MTFindPath::StoreResult(int32_t id, GridPath* path) {
  {
    std::lock_guard<std::mutex> hold(resultsLock_);
    auto [it, inserted] = results_.emplace(id, path);
    // emplace leaves an existing entry as it is, so the older path is freed before the new one
    // replaces it.
    if (!inserted) {
      FreeGridPath(it->second);
      it->second = path;
    }
  }
  resultStored_.notify_all();
}

bool MTFindPath::WaitForResult(int32_t id, int ms) {
  std::unique_lock<std::mutex> hold(resultsLock_);
  // The condition is tested before waiting, so an answer stored earlier returns at once and a
  // spurious wake-up goes back to waiting.
  return resultStored_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return results_.count(id) != 0; });
}

void MTFindPath::Poll() {
  std::lock_guard<std::mutex> hold(cancelLock_);
  for (auto it = cancelled_.begin(); it != cancelled_.end();) {
    // An id without an answer yet stays listed for a later Poll.
    if (TakeResult(*it, nullptr))
      it = cancelled_.erase(it);
    else
      ++it;
  }
}
