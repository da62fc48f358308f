#include "client/src/net/NetLock.h"

#include <pthread.h>

namespace {

// A critical section: the owning thread may take it again; a waiter spins
// a little before it sleeps, as the holders keep it only for short appends.
class MutexLock final : public NetLock {
 public:
  MutexLock() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&m_, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  ~MutexLock() override { pthread_mutex_destroy(&m_); }
  void lock() override {
    pthread_t self = pthread_self();
    if (pthread_equal(owner_.load(), self)) {
      ++depth_;
      return;
    }
    pthread_mutex_lock(&m_);
    owner_.store(self);
    depth_ = 1;
  }
  void unlock() override {
    if (--depth_ == 0) {
      owner_.store(pthread_t{});
      pthread_mutex_unlock(&m_);
    }
  }
  bool tryLock() override {
    pthread_t self = pthread_self();
    if (pthread_equal(owner_.load(), self)) {
      ++depth_;
      return true;
    }
    if (pthread_mutex_trylock(&m_) != 0) return false;
    owner_.store(self);
    depth_ = 1;
    return true;
  }

 private:
  pthread_mutex_t m_;
  std::atomic<pthread_t> owner_{};
  int depth_ = 0;  // touched only by the owner
};

class SpinLock final : public NetLock {
 public:
  void lock() override {
    std::thread::id self = std::this_thread::get_id();
    if (owner_.load() != self) {
      std::thread::id none{};
      while (!owner_.compare_exchange_weak(none, self)) {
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
