/*
 * Two recursive locks behind one interface, one that sleeps and one that spins, and the factory
 * that picks between them. Both keep the owning thread's id in an atomic and count nested
 * acquisitions, so the lock becomes free only when unlock has run once per acquisition.
 */
#include "client/src/net/NetLock.h"

#include "platform/sys/lock.h"

namespace {

// A critical section: the owning thread may take it again; a waiter spins
// a little before it sleeps, as the holders keep it only for short appends.
class MutexLock final : public NetLock {
 public:
  void lock() override {
    std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id, so a match proves it is the holder and the check
    // needs no mutex.
    if (owner_.load() == self) {
      ++depth_;
      return;
    }
    m_.lock();
    owner_.store(self);
    depth_ = 1;
  }
  void unlock() override {
    if (--depth_ == 0) {
      // The owner is cleared while the mutex is still held; afterwards, the store could erase the
      // id the next holder had just written.
      owner_.store(std::thread::id{});
      m_.unlock();
    }
  }
  bool tryLock() override {
    std::thread::id self = std::this_thread::get_id();
    if (owner_.load() == self) {
      ++depth_;
      return true;
    }
    if (!m_.try_lock()) return false;
    owner_.store(self);
    depth_ = 1;
    return true;
  }

 private:
  plat::sys::AdaptiveMutex m_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // touched only by the owner
};

class SpinLock final : public NetLock {
 public:
  void lock() override {
    std::thread::id self = std::this_thread::get_id();
    if (owner_.load() != self) {
      std::thread::id none{};
      while (!owner_.compare_exchange_weak(none, self)) {
        // A failed exchange writes the current owner into none; without this reset the next
        // attempt would compare against that owner.
        none = std::thread::id{};
        std::this_thread::yield();
      }
    }
    ++depth_;
  }
  void unlock() override {
    if (--depth_ == 0) owner_.store(std::thread::id{});
  }
  bool tryLock() override {
    std::thread::id self = std::this_thread::get_id();
    std::thread::id none{};
    if (owner_.load() == self || owner_.compare_exchange_strong(none, self)) {
      ++depth_;
      return true;
    }
    return false;
  }

 private:
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
};

}  // namespace

NetLock* NetLock::Create(bool spin) {
  if (spin) return new SpinLock();
  return new MutexLock();
}
