/*
 * Drives a worker thread that hands posted messages to a callback, and checks its states, the
 * order of messages and every way to end it. A worker is created suspended, and posts are refused
 * with 0 until Resume has brought it to running. A Recorder serves as the callback's user data,
 * keeps the messages seen and can hold the worker inside message 1, so tests can act at a known
 * moment. It must outlive its worker, which is why Destroy comes before the Recorder goes out of
 * scope.
 */
#include "client/src/core/xnThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits (really) until the condition holds; false after two seconds.
bool WaitFor(const std::function<bool()>& condition) {
  // Uses the steady clock so that a change of the system time can't shorten or stretch the limit.
  auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Two locks keep the parts apart: one guards the list of messages, the other the gate. A worker
// held at the gate therefore doesn't block Count. No test posts message 0, so the default stopAt
// never ends a worker.
struct Recorder {
  std::mutex lock;
  std::vector<xnMessage> seen;
  uint32_t stopAt = 0;  // a message number for which the callback returns false
  // While closed, the callback holds inside message 1.
  std::mutex gateLock;
  std::condition_variable gateCv;
  bool gateOpen = true;
  std::atomic<int> entered{0};  // callbacks begun

  size_t Count() {
    std::lock_guard<std::mutex> hold(lock);
    return seen.size();
  }
  void Open() {
    std::lock_guard<std::mutex> hold(gateLock);
    gateOpen = true;
    gateCv.notify_all();
  }

  static bool Callback(void* user, const xnMessage& m) {
    auto* self = static_cast<Recorder*>(user);
    // Counted before the gate, so a test can tell that the worker is inside message 1 although it
    // isn't in the list yet.
    ++self->entered;
    if (m.message == 1) {
      std::unique_lock<std::mutex> lk(self->gateLock);
      self->gateCv.wait(lk, [self] { return self->gateOpen; });
    }
    std::lock_guard<std::mutex> hold(self->lock);
    // Recorded before the answer is given, so the message that ends the worker counts as handled.
    self->seen.push_back(m);
    return m.message != self->stopAt;
  }
};

// Waits for the running state because a post made earlier would be refused. The caller must
// destroy the returned worker.
xnThread* StartWorker(Recorder* r) {
  xnThread* t = xnThread::Create(&Recorder::Callback, r);
  t->Resume();
  EXPECT_TRUE(WaitFor([t] { return t->state() == xnThread::kRunning; }));
  return t;
}

TEST(xnThreadTest, RefusesPostsUntilResumedThenRunsThemInOrder) {
  Recorder r;
  xnThread* t = xnThread::Create(&Recorder::Callback, &r);
  EXPECT_EQ(t->state(), xnThread::kSuspended);
  EXPECT_EQ(t->PostMessage(5, 1, 2), 0);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(t->state(), xnThread::kSuspended);  // created suspended: nothing runs

  t->Resume();
  ASSERT_TRUE(WaitFor([t] { return t->state() == xnThread::kRunning; }));
  const uint32_t first = 0x400;  // user message numbers (0x0012 would be a quit)
  for (uint32_t i = first; i < first + 500; ++i)
    ASSERT_NE(t->PostMessage(i, i * 10, -static_cast<intptr_t>(i)), 0);
  ASSERT_TRUE(WaitFor([&] { return r.Count() == 500; }));
  for (uint32_t i = 0; i < 500; ++i) {
    EXPECT_EQ(r.seen[i].message, first + i);
    EXPECT_EQ(r.seen[i].wParam, (first + i) * 10);
    EXPECT_EQ(r.seen[i].lParam, -static_cast<intptr_t>(first + i));
  }
  EXPECT_NE(t->id(), std::this_thread::get_id());

  t->Stop(true);
  // Stop ends the thread but leaves the object, so its state can still be read and Destroy is
  // still needed.
  EXPECT_EQ(t->state(), xnThread::kEnded);
  EXPECT_EQ(t->PostMessage(3, 0, 0), 0);
  xnThread::Destroy(t);
}

TEST(xnThreadTest, EndsOnFalseCallbackOrQuitMessageAndRefusesLaterPosts) {
  struct Case {
    const char* name;
    uint32_t last;  // 7 makes the callback answer false; 0x0012 is a quit
    size_t handled;
  };
  // The callback sees 5, 6 and 7 in the first case; in the second the quit message ends the worker
  // without reaching it, which leaves two.
  for (const Case& c : {Case{"callback false", 7, 3}, Case{"quit message", 0x0012, 2}}) {
    SCOPED_TRACE(c.name);
    Recorder r;
    r.stopAt = 7;
    xnThread* t = StartWorker(&r);
    ASSERT_NE(t->PostMessage(5, 0, 0), 0);
    ASSERT_NE(t->PostMessage(6, 0, 0), 0);
    ASSERT_NE(t->PostMessage(c.last, 0, 0), 0);
    ASSERT_TRUE(WaitFor([t] { return t->state() == xnThread::kEnded; }));
    EXPECT_EQ(t->PostMessage(8, 0, 0), 0);
    t->Stop(false);  // the worker has ended: the join returns
    EXPECT_EQ(r.Count(), c.handled);
    xnThread::Destroy(t);
  }
}

TEST(xnThreadTest, SuspendHoldsQueuedMessagesUntilResume) {
  Recorder r;
  r.gateOpen = false;
  xnThread* t = StartWorker(&r);
  ASSERT_NE(t->PostMessage(1, 0, 0), 0);  // the worker holds inside this one
  ASSERT_NE(t->PostMessage(2, 0, 0), 0);
  ASSERT_NE(t->PostMessage(3, 0, 0), 0);
  ASSERT_TRUE(WaitFor([&] { return r.entered == 1; }));

  t->Suspend();
  EXPECT_EQ(t->state(), xnThread::kSuspended);
  // Refused, not queued: after Resume the list must be 1, 2, 3, 5 with no 4.
  EXPECT_EQ(t->PostMessage(4, 0, 0), 0);
  r.Open();
  ASSERT_TRUE(WaitFor([&] { return r.Count() == 1; }));
  // Gives a worker that ignored the suspension time to take message 2, which the next check would
  // catch.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(r.Count(), 1u);

  t->Resume();
  EXPECT_EQ(t->state(), xnThread::kRunning);
  ASSERT_NE(t->PostMessage(5, 0, 0), 0);
  ASSERT_TRUE(WaitFor([&] { return r.Count() == 4; }));
  EXPECT_EQ(r.seen[1].message, 2u);
  EXPECT_EQ(r.seen[2].message, 3u);
  EXPECT_EQ(r.seen[3].message, 5u);
  xnThread::Destroy(t);
}

TEST(xnThreadTest, DestroyEndsWorkersInEveryState) {
  xnThread::Destroy(nullptr);
  Recorder r;
  xnThread::Destroy(xnThread::Create(&Recorder::Callback, &r));  // never started

  xnThread* suspended = StartWorker(&r);
  suspended->Suspend();
  xnThread::Destroy(suspended);  // held between messages: the quit still wakes it

  r.gateOpen = false;
  xnThread* busy = StartWorker(&r);
  ASSERT_NE(busy->PostMessage(1, 0, 0), 0);
  ASSERT_NE(busy->PostMessage(2, 0, 0), 0);
  ASSERT_TRUE(WaitFor([&] { return r.entered == 1; }));
  // Destroy blocks until the callback returns, so another thread has to open the gate; opening it
  // on this thread afterwards would never happen.
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    r.Open();
  });
  xnThread::Destroy(busy);  // waits for the message in hand, drops the rest
  opener.join();
  EXPECT_EQ(r.Count(), 1u);
}

TEST(xnThreadTest, StartSoundThreadReturnsWithTheWorkerRunning) {
  ASSERT_TRUE(StartSoundThread());
  ASSERT_NE(g_soundThread, nullptr);
  EXPECT_EQ(g_soundThread->state(), xnThread::kRunning);
  EXPECT_NE(g_soundThread->PostMessage(0x401, 0, 0), 0);
  xnThread::Destroy(g_soundThread);
  // The worker is gone, so the global must not keep pointing at it.
  g_soundThread = nullptr;
}

}  // namespace
