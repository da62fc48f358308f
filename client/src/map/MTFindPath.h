// The map's path worker: numbered path requests searched on a thread of
// their own, answers kept until the requester takes them.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <unordered_set>

class Map;
class xnThread;
struct GridPath;
struct xnMessage;

class MTFindPath {
 public:
  struct RequestRecord {
    int32_t fromX, fromY, toX, toY, near;
  };
  static constexpr uint32_t kSearchMessage = 3024;
  static constexpr size_t kPoolKeep = 500;  // a returned record joins a pool of up to this many (then 501)

  explicit MTFindPath(Map* map);
  // Stops the worker: a running search ends at once, queued requests are dropped.
  ~MTFindPath();

  int32_t Request(int fromX, int fromY, int toX, int toY, int near);
  // false while there is no answer; true once, handing the path (maybe none)
  // to out, or freeing it when out is null.
  bool TakeResult(int32_t id, GridPath** out);
  void Cancel(int32_t id);
  bool IsCancelled(int32_t id);
  void StoreResult(int32_t id, GridPath* path);
  // Blocks until the answer of that request has arrived (it stays to be
  // taken) or ms have passed; true when it has.
  bool WaitForResult(int32_t id, int ms);
  // Throws away the answers of cancelled requests that have arrived.
  void Poll();

  size_t PoolSize();
  // The worker's handling of one search (also its message handler's body).
  void Search(RequestRecord* record, int32_t id);
  // Gives a record back: kept while the pool holds kPoolKeep or fewer.
  void ReturnRecord(RequestRecord* record);

 private:
  static bool Handler(void* self, const xnMessage& message);

  std::deque<RequestRecord*> pool_;
  std::unordered_set<RequestRecord*> outstanding_;  // handed to the worker, not yet back
  std::mutex poolLock_;
  std::map<int32_t, GridPath*> results_;
  std::mutex resultsLock_;
  std::condition_variable resultStored_;  // with resultsLock_
  std::mutex cancelLock_;
  xnThread* worker_ = nullptr;
  int32_t lastId_ = 0;
  Map* map_;
  std::list<int32_t> cancelled_;
  std::atomic<bool> stop_{false};
};
