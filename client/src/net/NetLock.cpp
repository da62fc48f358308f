#include "client/src/net/NetLock.h"

namespace {

class MutexLock final : public NetLock {
 public:
  void lock() override { m_.lock(); }
  void unlock() override { m_.unlock(); }
  bool tryLock() override { return m_.try_lock(); }

 private:
  std::recursive_mutex m_;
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
