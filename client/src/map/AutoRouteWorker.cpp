/*
 * Runs route searches off the main thread and hands the answers back by number. Request copies the
 * inputs into a pooled record and posts it to the worker thread, where Run searches, stores the
 * answer under the id and recycles the record. The requester polls TakeResult with that id. Cancel
 * only notes the id, and PurgeCancelled frees the answer later. The shared containers are used
 * under lock_, but the search runs outside it, so a long search does not hold up the other calls.
 */
#include "client/src/map/AutoRouteWorker.h"

#include <thread>

#include "client/src/core/xnThread.h"
#include "client/src/map/PathWorldRead.h"
#include "client/src/windows/chat/ChatSystem.h"

namespace {
const char kNoRouteText[] = "对不起，此项不能自动寻路";
}

AutoRouteWorker* AutoRouteWorker::Create(void* owner) { return new AutoRouteWorker(owner); }

void AutoRouteWorker::Free(AutoRouteWorker* worker) { delete worker; }

AutoRouteWorker::AutoRouteWorker(void* owner) : owner_(owner) {
  worker_ = xnThread::Create(&AutoRouteWorker::Handler, this);
  if (worker_) {
    worker_->Resume();
    while (worker_->state() == xnThread::kSuspended) std::this_thread::yield();
  }
}

AutoRouteWorker::~AutoRouteWorker() {
  // The thread goes first: Run uses the records and containers freed below.
  xnThread::Destroy(worker_);
  worker_ = nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  cancelled_.clear();
  for (auto& [id, route] : results_) Route::Free(route);
  results_.clear();
  for (RouteRequest* r : pool_) delete r;
  // Release takes a record out of outstanding_ before pooling it, so no record sits in both and is
  // deleted twice.
  for (RouteRequest* r : outstanding_) delete r;
  pool_.clear();
  outstanding_.clear();
}

bool AutoRouteWorker::Handler(void* self, const xnMessage& message) {
  return static_cast<AutoRouteWorker*>(self)->Run(message);
}

int32_t AutoRouteWorker::Request(int fromMap, int toMap, int x, int y, int targetX, int targetY, int country,
                                 void* userData) {
  // Ids run on past the largest value; 0 means "none" to the character.
  counter_ = static_cast<int32_t>(static_cast<uint32_t>(counter_) + 1);
  // The unsigned addition wraps without overflow: 2147483647 is followed by -2147483648, and after
  // -1 comes 0, which is skipped for 1.
  if (counter_ == 0) counter_ = 1;
  const int32_t id = counter_;
  RouteRequest* r = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!pool_.empty()) {
      r = pool_.front();
      pool_.pop_front();
    } else {
      r = new RouteRequest();
    }
    *r = {fromMap, toMap, x, y, targetX, targetY, country, userData};
    outstanding_.insert(r);
  }
  if (!worker_ || !worker_->PostMessage(kRouteMessage, reinterpret_cast<uintptr_t>(r), id)) {
    // Never queued: answered none at once, so the character is not left waiting.
    Release(r);
    StoreResult(id, nullptr);
  }
  return id;
}

bool AutoRouteWorker::Run(const xnMessage& message) {
  if (message.message != kRouteMessage) return true;
  auto* r = reinterpret_cast<RouteRequest*>(message.wParam);
  const int32_t id = static_cast<int32_t>(message.lParam);
  Route* answer = nullptr;
  if (!IsCancelled(id)) {
    answer = FindRoute(r->fromMap, r->toMap, r->x, r->y, r->targetX, r->targetY, r->country);
    // An empty route becomes null, so the requester has one form of "no route" to test.
    if (answer && answer->Count() == 0) {
      Route::Free(answer);
      answer = nullptr;
    }
    if (answer) {
      answer->userData = r->userData;
    } else {
      // Only counted here, because the chat message has to be shown by the main thread in
      // PurgeCancelled.
      std::lock_guard<std::mutex> hold(lock_);
      ++failures_;
    }
  }
  StoreResult(id, answer);
  Release(r);
  return true;
}

void AutoRouteWorker::Release(RouteRequest* r) {
  std::lock_guard<std::mutex> hold(lock_);
  outstanding_.erase(r);
  if (pool_.size() <= kPoolKeep)
    pool_.push_back(r);
  else
    delete r;
}

bool AutoRouteWorker::IsCancelled(int32_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  for (int32_t c : cancelled_)
    if (c == id) return true;
  return false;
}

void AutoRouteWorker::StoreResult(int32_t id, Route* answer) {
  std::lock_guard<std::mutex> hold(lock_);
  auto [it, inserted] = results_.emplace(id, answer);
  // An id can come round again after a wrap or SetLastId; the answer nobody took is freed before
  // the new one replaces it.
  if (!inserted) {
    Route::Free(it->second);
    it->second = answer;
  }
}

bool AutoRouteWorker::TakeResult(int32_t id, Route** out) {
  Route* answer = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = results_.find(id);
    if (it == results_.end()) return false;
    answer = it->second;
    results_.erase(it);
  }
  if (out)
    *out = answer;
  else
    Route::Free(answer);
  return true;
}

void AutoRouteWorker::Cancel(int32_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  cancelled_.push_back(id);
}

void AutoRouteWorker::PurgeCancelled() {
  std::list<int32_t> ids;
  int failures = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Works on a copy, since TakeResult locks lock_ itself and a std::mutex must not be locked
    // twice by one thread.
    ids = cancelled_;
    failures = failures_;
    failures_ = 0;
  }
  for (int32_t id : ids) {
    // Not answered yet: the id stays listed, so IsCancelled can still spare the search and a later
    // frame tries again.
    if (!TakeResult(id, nullptr)) continue;
    std::lock_guard<std::mutex> hold(lock_);
    cancelled_.remove(id);
  }
  for (int i = 0; i < failures; ++i) ChatSystem::ShowSystemMessage("%s", 5, 0, kNoRouteText);
}

size_t AutoRouteWorker::PoolSize() {
  std::lock_guard<std::mutex> hold(lock_);
  return pool_.size();
}

size_t AutoRouteWorker::CancelledCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return cancelled_.size();
}
