// The lock objects of the network library.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

class NetLock {
 public:
  virtual ~NetLock() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
  virtual bool tryLock() = 0;
  // Frees the lock (the object itself).
  void destroy() { delete this; }

  // spin false: a lock that sleeps (recursive, like a critical section);
  // spin true: a spin lock that the owning thread may take again.
  static NetLock* Create(bool spin);
};
