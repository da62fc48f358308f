// Action files through the parser and the player against the fake clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/render/ActionPlayer.h"
#include "platform/sys/clock.h"
#include "platform/sys/frametime.h"
#include "tests/support/TempDir.h"
#include "tools/formats/act/ActWriter.h"

using actwriter::ActFile;

namespace {

// Builds action files in memory, parses them and steps a player through their clips on a fake
// clock. SetAction only selects a clip; the next Update starts it at the current time, and later
// calls move to whichever frame is due by then. Events met on the way go through Record into this
// list, which the tests share and therefore clear before each stretch they check. The remaining
// tests cover clips and files that must be refused and the cache of parsed files.
std::vector<std::string> g_events;
// The user pointer is read as zero-terminated text and put in front of the event, so it must not
// be null and has to live as long as the callback is set.
void Record(const char* text, void* user) {
  g_events.push_back(std::string(static_cast<const char*>(user)) + text);
}

// A parsed file and a player on it.
struct Loaded {
  // The player only borrows the clips; the file owns them and is freed by the destructor. A failed
  // parse is kept in ok and not asserted here, so tests check it themselves before they play.
  explicit Loaded(const ActFile& act) { ok = ParseActionFile(file, act.bytes().data(), act.bytes().size()); player.clips = file->clips; }
  ~Loaded() { FreeActionFile(file); }
  ActionFile* file = new ActionFile();
  ActionPlayer player;
  bool ok;
};

TEST(ActionPlayer, AThreeFrameClipWithoutLoopFollowsTheClock) {
  plat::ScopedFakeClock clock(1000);
  Loaded a(ActFile().Loop(false).Name("walk").Clip({{10, 100}, {11, 100}, {12, 100}}).End());
  ASSERT_TRUE(a.ok);
  ASSERT_TRUE(a.player.SetAction("WALK"));  // letter case ignored
  EXPECT_EQ(a.player.Update(), ActionPlayer::kPlaying);
  EXPECT_EQ(a.player.position, 0);
  EXPECT_EQ(a.player.frame, 10);
  // The first Update started the clip at 1000, so its frames end at 1100, 1200 and 1300. At 1250
  // one call goes straight to the third frame; 1299 is still playing and 1300 is the end.
  clock.Advance(250);
  a.player.Update();
  EXPECT_EQ(a.player.position, 2);
  EXPECT_EQ(a.player.frame, 12);
  clock.Advance(49);
  EXPECT_EQ(a.player.Update(), ActionPlayer::kPlaying);
  clock.Advance(1);
  EXPECT_EQ(a.player.Update(), ActionPlayer::kFinished);
  EXPECT_EQ(a.player.frame, 12) << "the last frame stays shown";
  // The ended clip's shown frame takes the new rate: 100 ms at 25 fps, 50 at 50.
  EXPECT_EQ(a.player.SetFps(50), 50);
  EXPECT_EQ(a.player.SetFps(25), 100);
  clock.Advance(1000);
  EXPECT_EQ(a.player.Update(), ActionPlayer::kFinished);
  a.player.Restart();
  EXPECT_EQ(a.player.Update(), ActionPlayer::kPlaying);
  EXPECT_EQ(a.player.frame, 10);
  // The position changes at the next Update, which is why each of these calls is followed by one
  // before the frame is compared.
  a.player.SetFrame(1);
  a.player.Update();
  EXPECT_EQ(a.player.frame, 11) << "SetFrame(n) shows position n next";
  a.player.JumpToLast();
  a.player.Update();
  EXPECT_EQ(a.player.frame, 12);
}

// Within a frame the player steps to the time the frame began, however long
// the frame takes; outside frames it follows the clock.
TEST(ActionPlayer, AFrameStepsToTheTimeItBegan) {
  plat::ScopedFakeClock clock(1000);
  Loaded a(ActFile().Loop(false).Name("walk").Clip({{10, 100}, {11, 100}, {12, 100}}).End());
  ASSERT_TRUE(a.ok);
  ASSERT_TRUE(a.player.SetAction("walk"));
  {
    plat::FrameTimeScope frame;
    EXPECT_EQ(a.player.Update(), ActionPlayer::kPlaying);
    // The clock now reads 1150, when frame 11 would be due, but the scope still answers 1000. Once
    // the scope closes the same Update sees 1150 and moves on.
    clock.Advance(150);
    a.player.Update();
    EXPECT_EQ(a.player.frame, 10) << "the frame's time stays where the frame began";
    {
      plat::FrameTimeScope inner;  // nested: the same reading
      EXPECT_EQ(plat::FrameTime(), 1000u);
    }
    EXPECT_EQ(plat::FrameTime(), 1000u);
  }
  EXPECT_EQ(plat::FrameTime(), 1150u);
  a.player.Update();
  EXPECT_EQ(a.player.frame, 11);
  clock.Advance(100);
  // A new scope takes a fresh reading, 1250 here, which is past the second frame's end at 1200.
  plat::FrameTimeScope next;
  a.player.Update();
  EXPECT_EQ(a.player.frame, 12);
}

// Empty parts between semicolons are dropped, so "a;;b" gives two events, but a semicolon at the
// very start stays with its part: ";x;y" gives ";x" and "y". The event at position 7 has no frame
// and is left out without failing the parse.
TEST(ActionPlayer, EventsFireOncePerPassAndSplitAtSemicolons) {
  plat::ScopedFakeClock clock(0);
  Loaded a(ActFile()
               .Name("idle")
               .Clip({{0, 10}, {1, 10}})
               .Event(0, "a;;b")
               .Event(1, ";x;y")
               .Event(7, "skipped: no such position")
               .End());
  ASSERT_TRUE(a.ok);
  char tag[] = "";
  a.player.SetEventCallback(&Record, tag);
  ASSERT_TRUE(a.player.SetAction("idle"));
  g_events.clear();
  clock.Advance(5);
  a.player.Update();
  EXPECT_EQ(g_events, (std::vector<std::string>{"a", "b"}));
  g_events.clear();
  // The clip started at 5, so frames fall due at 15, 25, 35, 45 and 55. The clock now reads
  // exactly 55, and one Update fires the events of all five in order.
  clock.Advance(50);  // a long pause on a looping clip: every due frame
  EXPECT_EQ(a.player.Update(), ActionPlayer::kLooped);
  EXPECT_EQ(g_events, (std::vector<std::string>{";x", "y", "a", "b", ";x", "y", "a", "b", ";x", "y"}));
}

TEST(ActionPlayer, ScaleAndFps) {
  plat::ScopedFakeClock clock(100);
  Loaded a(ActFile().Name("run").Clip({{0, 100}, {1, 100}}).End());
  EXPECT_EQ(a.player.SetFps(50), 20) << "no clip: the frame time";
  ASSERT_TRUE(a.player.SetAction("run"));
  // The clip is selected but has no running frame to rescale, so the result is 0 until the first
  // Update.
  EXPECT_EQ(a.player.SetFps(25), 0) << "a clip not yet started";
  a.player.Update();
  EXPECT_EQ(a.player.duration, 100);
  // The scale is 1000 / fps in milliseconds, and a stored duration is multiplied by scale / 40. At
  // 50 fps that is 100 * 20 / 40 = 50, and the frame begun at 100 now ends at 150.
  EXPECT_EQ(a.player.SetFps(50), 50);
  EXPECT_EQ(a.player.nextTime, 150u);
  // 1000 / 2000 is 0 in whole numbers; the scale falls back to 40 so that it does not shorten
  // every frame to nothing.
  a.player.SetFps(2000);
  EXPECT_EQ(a.player.scale, 40);
  EXPECT_EQ(a.player.SetFps(0), 0);
  ActionPlayer bare;
  EXPECT_EQ(bare.SetFps(20), 50);
  EXPECT_EQ(bare.scale, 50);
  EXPECT_EQ(bare.Update(), 0);
}

TEST(ActionPlayer, ClipsThatCannotBeSelected) {
  plat::ScopedFakeClock clock(0);
  Loaded a(ActFile().Clip({{0, 10}}).Name("empty").Clip({}).Name("ok").Clip({{3, 0}, {4, 0}}).End());
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.file->clips->count, 3);
  EXPECT_FALSE(a.player.SetAction("empty")) << "a clip without frames";
  EXPECT_EQ(a.player.state, 0);
  EXPECT_FALSE(a.player.SetAction(""));
  EXPECT_FALSE(a.player.SetAction(nullptr));
  ASSERT_TRUE(a.player.SetAction("ok"));
  // Both frames last 0 ms, so the next one is due at once, forever. Update has to stop by itself
  // after a pass that takes no time.
  clock.Advance(5);
  EXPECT_EQ(a.player.Update(), ActionPlayer::kLooped) << "zero durations end the update instead of spinning";
  // Durations a damaged file holds: passes that go back in time, and values
  // whose scaled form leaves 32 bits.
  Loaded back(ActFile()
                  .Name("back")
                  .Clip({{0, -1}, {1, 0}})
                  .Event(0, "e")
                  .Name("huge")
                  .Clip({{0, 0x7FFFFFF0}, {1, -0x7FFFFFF0}})
                  .End());
  char tag[] = "";
  back.player.SetEventCallback(&Record, tag);
  ASSERT_TRUE(back.player.SetAction("back"));
  g_events.clear();
  clock.Advance(1000000);
  back.player.Update();
  EXPECT_LE(g_events.size(), 2u) << "a pass going backwards ends the update";
  // At 1 fps the scale is 1000, so durations grow 25 times. The two frames of "huge" then leave
  // the 32-bit range on either side and are held at its limits.
  back.player.SetFps(1);
  // A newly selected clip stands on its last frame, so the duration read first is the negative
  // one; the first Update wraps round to frame 0 and its positive one.
  ASSERT_TRUE(back.player.SetAction("huge"));  // on its last frame, ready to start
  EXPECT_EQ(back.player.duration, INT32_MIN);
  back.player.Update();
  EXPECT_EQ(back.player.duration, INT32_MAX);
  // An end record alone is a valid file with no clips, not a damaged one.
  Loaded only(ActFile().End());
  EXPECT_TRUE(only.ok);
  EXPECT_EQ(only.file->clips->count, 0);
  EXPECT_FALSE(only.player.SetAction("any"));
}

TEST(ActionPlayer, DamagedFilesAreRefused) {
  std::vector<uint8_t> good = ActFile().Name("walk").Loop(true).Clip({{1, 2}, {3, 4}}).Event(1, "hit").End().bytes();
  // Every proper prefix is tried, from no bytes to all but the last, so the parser has to notice
  // an end inside any record. The file is freed after each failed parse too, because the caller
  // still owns it.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    ActionFile* f = new ActionFile();
    std::vector<uint8_t> part(good.begin(), good.begin() + cut);
    EXPECT_FALSE(ParseActionFile(f, part.data(), part.size())) << "cut at " << cut;
    FreeActionFile(f);
  }
  // Each entry spoils a single thing and still closes with an end record, so a refusal comes from
  // the named damage and not from a missing end.
  struct Bad {
    const char* what;
    ActFile file;
  } bad[] = {
      {"unknown record", ActFile().Name("a").Raw({7}).End()},
      {"clip count past the end", ActFile().Raw({2, 0xFF, 0xFF, 0xFF, 0x0F, 1, 2, 3}).End()},
      {"name without its zero", ActFile().Raw({1, 2, 0, 0, 0, 'a', 'b'}).End()},
      {"event text without its zero", ActFile().Name("a").Clip({{0, 1}}).Raw({4, 5, 0, 0, 0, 0, 0, 0, 0, 'x'}).End()},
      {"length past the end", ActFile().Raw({3, 0xF0, 0xFF, 0xFF, 0xFF, 1}).End()},
  };
  for (Bad& b : bad) {
    ActionFile* f = new ActionFile();
    EXPECT_FALSE(ParseActionFile(f, b.file.bytes().data(), b.file.bytes().size())) << b.what;
    FreeActionFile(f);
  }
}

TEST(ActionPlayer, FilesAreCachedByName) {
  testsupport::TempDir dir;
  InitFileSystem();
  ASSERT_TRUE(ActFile().Name("action").Clip({{0, 40}}).End().WriteFile("a.act"));
  ASSERT_TRUE(ActFile().Name("action").Raw({2, 9}).WriteFile("cut.act"));
  ActionPlayer* p = CreateActionPlayer("a.act");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->SetAction("action"));
  // Equal pointers show that the second request got the parsed file already held, not a new parse.
  EXPECT_EQ(GetActionFile("a.act"), GetActionFile("a.act"));
  EXPECT_EQ(CreateActionPlayer("cut.act"), nullptr) << "a truncated file is refused";
  EXPECT_EQ(CreateActionPlayer("missing.act"), nullptr);
  FreeActionPlayer(p);
  ShutdownFileSystem();
}

}  // namespace
