// Events and threads of the platform's socket layer, which the engine's
// waits are made of.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/sock/socket.h"
#include "platform/sock/sync.h"

namespace {

using plat::sock::Event;
using plat::sock::Thread;

TEST(SyncTest, AManualResetEventStaysSetUntilReset) {
  Event e;
  EXPECT_FALSE(e.IsSet());
  e.Set();
  e.Set();
  EXPECT_TRUE(e.Wait(0));
  // Waiting does not use up the set state, and Set does not count: after two Sets one Reset is
  // enough to clear the event.
  EXPECT_TRUE(e.Wait(0));
  e.Reset();
  EXPECT_FALSE(e.Wait(10));
  Event initially(true);
  EXPECT_TRUE(initially.IsSet());
}

TEST(SyncTest, WaitAnyNamesTheFirstSetEventOrTimesOut) {
  Event a, b;
  const Event* events[] = {&a, nullptr, &b};
  // A null entry is skipped but keeps its place, so b is reported as 2, its array index; -1 means
  // the time ran out.
  EXPECT_EQ(plat::sock::WaitAny(events, 3, 20), -1);
  b.Set();
  EXPECT_EQ(plat::sock::WaitAny(events, 3, plat::sock::kInfinite), 2);
}

TEST(SyncTest, AThreadSignalsItsEnd) {
  Event go;
  std::atomic<bool> ran{false};
  auto t = Thread::Start([&]() {
    // The thread is held here until go is set, so Running and the failed 20 ms wait below do not
    // depend on its speed.
    go.Wait(plat::sock::kInfinite);
    ran = true;
  });
  ASSERT_TRUE(t);
  EXPECT_NE(t->id(), 0u);
  EXPECT_TRUE(t->Running());
  EXPECT_FALSE(t->Wait(20));
  go.Set();
  EXPECT_TRUE(t->Wait(5000));
  EXPECT_TRUE(ran);
  const Event* ended[] = {&t->ended()};
  EXPECT_EQ(plat::sock::WaitAny(ended, 1, 0), 0);
}

TEST(SyncTest, DottedAddresses) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t address;
  } cases[] = {{"127.0.0.1", true, 0x7F000001}, {"10.0.0.255", true, 0x0A0000FF}, {"256.0.0.1", false, 0},
               {"1.2.3", false, 0},            {"1.2.3.4.5", false, 0},         {"a.b.c.d", false, 0},
               {"1.2.3.4 ", false, 0}};
  for (const Case& c : cases) {
    uint32_t a = 0;
    EXPECT_EQ(plat::sock::ParseDotted(c.text, &a), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(a, c.address);
      EXPECT_EQ(plat::sock::DottedText(a), c.text);
    }
  }
}

}  // namespace
