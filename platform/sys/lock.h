// A mutex whose waiters spin a little before they sleep, for locks held only
// around short appends (the network's critical sections).
#pragma once
#include <cstdint>

namespace plat::sys {

class AdaptiveMutex {
 public:
  AdaptiveMutex();
  ~AdaptiveMutex();
  AdaptiveMutex(const AdaptiveMutex&) = delete;
  AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;
  void lock();
  void unlock();
  bool try_lock();

 private:
  alignas(8) unsigned char storage_[64];
};

}  // namespace plat::sys
