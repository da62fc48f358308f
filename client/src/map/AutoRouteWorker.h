// Plans cross-map routes on a thread of its own: numbered requests, answers
// kept under one lock until the character takes them. A failed search leaves
// its message in a queue that the main thread shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <unordered_set>

class xnThread;
struct Route;
struct xnMessage;

class AutoRouteWorker {
 public:
  struct RouteRequest {
    int32_t fromMap, toMap, x, y, targetX, targetY;
    int32_t country;  // the player's, taken on the main thread
    void* userData;
  };
  static constexpr uint32_t kRouteMessage = 3024;
  static constexpr size_t kPoolKeep = 500;  // a released record joins a pool of up to this many (then 501)

  static AutoRouteWorker* Create(void* owner);
  static void Free(AutoRouteWorker* worker);  // null is ignored
  explicit AutoRouteWorker(void* owner);
  // Stops the worker thread, then frees every answer and record.
  ~AutoRouteWorker();

  int32_t Request(int fromMap, int toMap, int x, int y, int targetX, int targetY, int country, void* userData);
  // true once the request is answered: the route (maybe none) goes to out,
  // or is freed when out is null.
  bool TakeResult(int32_t id, Route** out);
  void Cancel(int32_t id);
  // Once per frame on the main thread: frees the answers of cancelled
  // requests and shows the messages of failed searches.
  void PurgeCancelled();

  // The worker's side.
  bool Run(const xnMessage& message);
  bool IsCancelled(int32_t id);
  void StoreResult(int32_t id, Route* answer);

  // Gives a record back to the pool, which keeps up to kPoolKeep + 1.
  void Release(RouteRequest* record);
  size_t PoolSize();
  size_t CancelledCount();
  int32_t LastId() const { return counter_; }
  void SetLastId(int32_t id) { counter_ = id; }  // the next id follows it
  void* owner() const { return owner_; }

 private:
  static bool Handler(void* self, const xnMessage& message);

  std::mutex lock_;  // results, cancelled, pool, outstanding, failures
  std::deque<RouteRequest*> pool_;
  std::unordered_set<RouteRequest*> outstanding_;
  std::map<int32_t, Route*> results_;
  std::list<int32_t> cancelled_;
  int failures_ = 0;
  xnThread* worker_ = nullptr;
  int32_t counter_ = 0;
  void* owner_ = nullptr;
};
