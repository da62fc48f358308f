// The sprite cache: sharing, the released list, the loader thread's ring
// and its overflow, tinted variants and the exit with loads still queued.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/sprCache.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tools/formats/sprite/SpriteWriter.h"

using rendertest::Fmt;
using rendertest::Screen;
using rendertest::UseTable;

namespace {

constexpr uint16_t kRed = 0xF800;

spritewriter::SpriteFile SolidSprite(int frames, uint16_t colour = kRed) {
  spritewriter::SpriteFile file;
  for (int i = 0; i < frames; ++i) {
    spritewriter::Frame f{2, 2, 0, 0, {}};
    f.rows.assign(2, {spritewriter::RowItem::Run({colour, colour})});
    file.frames.push_back(f);
  }
  return file;
}

// A run folder of its own and a fresh cache for every test.
class SpriteCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    UseTable(Fmt::k565);
    SpriteCache::Destroy();
    InitFileSystem();
  }
  void TearDown() override {
    SpriteCache::Destroy();
    ShutdownFileSystem();
  }
  void Write(const std::string& name, int frames = 1) { ASSERT_TRUE(spritewriter::WriteFile(name, SolidSprite(frames))); }
  // Waits (real time) until the loader thread has loaded what is queued.
  static void WaitLoader() {
    for (int i = 0; i < 5000 && !SpriteCache::Instance()->loader()->Idle(); ++i)
      usleep(1000);
    ASSERT_TRUE(SpriteCache::Instance()->loader()->Idle());
  }
  // `count` names that all fall into one bucket.
  static std::vector<std::string> SameBucketNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; static_cast<int>(names.size()) < count; ++i) {
      std::string n = "s" + std::to_string(i) + ".spr";
      if ((HashSpriteName(n.c_str()) & 7) == 3) names.push_back(n);
    }
    return names;
  }
  testsupport::TempDir dir_;
};

TEST_F(SpriteCacheTest, ASpriteAskedForTwiceIsReadOnceAndShared) {
  Write("a.spr", 3);
  SpriteHandle one("a.spr", false), two;
  ASSERT_NE(one.Get(), nullptr);
  EXPECT_EQ(one.Get()->GetFrameCount(), 3);
  EXPECT_TRUE(one.Load("a.spr", false));  // the same name again: nothing changes
  EXPECT_EQ(one.entry()->refcount, 1);
  std::filesystem::remove("a.spr");  // a second read would now find nothing
  EXPECT_TRUE(two.Load("a.spr", false));
  EXPECT_EQ(two.entry(), one.entry());
  EXPECT_EQ(one.entry()->refcount, 2);
  EXPECT_EQ(two.Get()->GetFrameCount(), 3);

  SpriteCacheBucket* bucket = one.entry()->bucket;
  one.Release();
  EXPECT_EQ(bucket->InUseCount(), 1);
  two.Release();
  EXPECT_EQ(bucket->InUseCount(), 0);
  EXPECT_EQ(bucket->ReleasedCount(), 1);
  SpriteHandle back("a.spr", false);  // revived from the released list, not read
  EXPECT_EQ(back.Get()->GetFrameCount(), 3);
  EXPECT_EQ(bucket->ReleasedCount(), 0);
}

TEST_F(SpriteCacheTest, NamesCompareByteForByteAndNullEmpties) {
  Write("a.spr");
  SpriteHandle lower("a.spr", false), upper("A.spr", false);
  EXPECT_NE(lower.entry(), upper.entry());  // the file system finds both; the cache keeps two
  EXPECT_FALSE(lower.Load(nullptr, false));
  EXPECT_EQ(lower.Get(), nullptr);
  SpriteHandle copy(upper);
  EXPECT_EQ(upper.entry()->refcount, 2);
  copy = copy;
  EXPECT_EQ(upper.entry()->refcount, 2);
  copy.Assign(lower);  // an empty handle
  EXPECT_EQ(copy.Get(), nullptr);
  EXPECT_EQ(upper.entry()->refcount, 1);
}

TEST_F(SpriteCacheTest, TheFiftyFirstReleaseFreesTheOldest) {
  SpriteCache::Instance()->SetLimit(50);
  std::vector<std::string> names = SameBucketNames(51);
  for (const std::string& n : names) Write(n);
  for (const std::string& n : names) SpriteHandle h(n.c_str(), false);  // loaded and released at once
  SpriteCacheBucket* bucket = SpriteCache::Instance()->GetBucket(3);
  EXPECT_EQ(bucket->ReleasedCount(), 50);
  for (const std::string& n : names) std::filesystem::remove(n);
  SpriteHandle last(names.back().c_str(), false);
  EXPECT_EQ(last.Get()->GetFrameCount(), 1) << "the 51st waits in the list";
  SpriteHandle first(names.front().c_str(), false);
  EXPECT_EQ(first.Get()->GetFrameCount(), 0) << "the first was freed, so it is read again";

  SpriteCache::Instance()->SetLimit(0);  // every bucket holds 8 from now on
  for (const std::string& n : SameBucketNames(60)) SpriteHandle h(n.c_str(), false);
  EXPECT_LE(bucket->ReleasedCount(), 8);
  SpriteCache::Instance()->FlushReleased();
  EXPECT_EQ(bucket->ReleasedCount(), 0);
  EXPECT_EQ(bucket->InUseCount(), 2);
}

TEST_F(SpriteCacheTest, AsyncLoadsDrawNothingUntilTheLoaderRan) {
  Write("b.spr", 2);
  Screen screen(8, 8);
  SpriteHandle h("b.spr", true);
  WaitLoader();
  ASSERT_TRUE(h.Get()->IsLoaded());
  h.Get()->DrawFrame(0, 1, 1, 256, 0);
  EXPECT_EQ(screen.At(1, 1), kRed);
  EXPECT_EQ(h.Get()->GetFrameCount(), 2);

  SpriteHandle missing("nothing.spr", true);
  WaitLoader();
  EXPECT_TRUE(missing.Get()->IsLoaded());
  EXPECT_EQ(missing.Get()->GetFrameCount(), 0);
  EXPECT_EQ(missing.Get()->GetFrameWidth(0), 0);
}

// A queued item that records its turn, held back until the gate opens.
struct Gate {
  std::atomic<bool> open{false};
  std::vector<int> order;  // written by the loader thread only
};
class GateItem : public SpriteLoaderItem {
 public:
  GateItem(Gate* gate, int id) : gate_(gate), id_(id) {}
  SpriteLoaderItem* Clone() const override { return new GateItem(gate_, id_); }
  void Delete() override { delete this; }
  void LoadNow() override {
    while (!gate_->open.load()) usleep(200);
    gate_->order.push_back(id_);
  }

 private:
  Gate* gate_;
  int id_;
};

TEST_F(SpriteCacheTest, AFullRingSendsCopiesToTheOverflowListInOrder) {
  Gate gate;
  SpriteLoader* loader = SpriteCache::Instance()->loader();
  int inRing = 0;
  for (int i = 0; i < 1100; ++i) inRing += loader->Push(GateItem(&gate, i)) ? 1 : 0;
  EXPECT_EQ(inRing, 1023);
  EXPECT_EQ(loader->OverflowCount(), 77);
  gate.open = true;
  WaitLoader();
  EXPECT_EQ(loader->OverflowCount(), 77) << "the overflow moves only at a later Push";
  EXPECT_TRUE(loader->Push(GateItem(&gate, 1100)));
  EXPECT_EQ(loader->OverflowCount(), 0);
  WaitLoader();
  ASSERT_EQ(gate.order.size(), 1101u);
  for (int i = 0; i <= 1100; ++i) ASSERT_EQ(gate.order[i], i);

  // Handles queue the same way; each is loaded once by the loader thread.
  Write("q.spr", 2);
  std::vector<SpriteHandle> handles(50);
  for (SpriteHandle& h : handles) h.Load("q.spr", true);
  EXPECT_EQ(handles[0].entry()->refcount, 51) << "50 handles and one queued copy";
  WaitLoader();
  EXPECT_EQ(handles[49].Get()->GetFrameCount(), 2);
}

TEST_F(SpriteCacheTest, ATintedVariantDrawsFromTheSecondFrame) {
  Write("c.spr");
  Screen screen(4, 4);
  SpriteHandle h("c.spr", false);
  // The loader is held, so the variant cannot be made before the draw looks.
  Gate gate;
  ASSERT_TRUE(SpriteCache::Instance()->loader()->Push(GateItem(&gate, 0)));
  h.Get()->DrawFrame(0, 0, 0, 256, 0, 0, 128, 256, 256);  // half the red
  EXPECT_EQ(screen.At(0, 0), 0) << "first frame: the variant is only queued";
  gate.open = true;
  WaitLoader();
  h.Get()->DrawFrame(0, 0, 0, 256, 0, 0, 128, 256, 256);
  EXPECT_NE(screen.At(0, 0), 0) << "next frame: the variant is drawn";
  EXPECT_NE(screen.At(0, 0), kRed);

  // Neutral colours with mode 8 draw directly; mode 1 goes through a variant.
  Screen fresh(4, 4);
  h.Get()->DrawFrame(0, 0, 0, 256, 0, 8, 256, 256, 256);
  EXPECT_EQ(fresh.At(0, 0), kRed);
  Screen again(4, 4);
  Gate held;
  ASSERT_TRUE(SpriteCache::Instance()->loader()->Push(GateItem(&held, 0)));
  h.Get()->DrawFrame(0, 0, 0, 256, 0, 1, 256, 256, 256);
  EXPECT_EQ(again.At(0, 0), 0);
  held.open = true;
  WaitLoader();

  SpriteResource keyed;
  char key[kTintKeySize];
  MakeTintKey(key, "a.spr", 10, 20, 30, 2);
  EXPECT_STREQ(key, "*10*20*30*2*a.spr");
  keyed.SetName(key);
  EXPECT_STREQ(keyed.GetName(), "a.spr");
}

TEST_F(SpriteCacheTest, APalettisedFileDrawsWithPaletteZero) {
  spritewriter::SpriteFile file;
  file.version = 8;
  spritewriter::Frame f{1, 1, 0, 0, {}};
  f.rows.push_back({spritewriter::RowItem::Run({5})});
  file.frames = {f};
  std::array<uint16_t, 256> p0{}, p1{};
  p0[5] = kRed;
  p1[5] = 0x001F;
  file.palettes = {p0, p1};
  ASSERT_TRUE(spritewriter::WriteFile("p.spr", file));
  Screen screen(2, 2);
  SpriteHandle h("p.spr", false);
  h.Get()->DrawFrame(0, 0, 0, 256, 0);
  EXPECT_EQ(screen.At(0, 0), kRed);
}

// Quitting with the loader thread busy: it is stopped and joined before any
// entry or queued copy is freed (the sanitizer build checks the rest).
TEST_F(SpriteCacheTest, QuittingWhileTheLoaderIsBusyEndsCleanly) {
  for (int i = 0; i < 40; ++i) Write("busy" + std::to_string(i) + ".spr", 20);
  for (int round = 0; round < 5; ++round) {
    std::vector<SpriteHandle> handles;
    handles.reserve(1540);
    for (int i = 0; i < 1500; ++i) handles.emplace_back(("busy" + std::to_string(i % 40) + "_" + std::to_string(i) + ".spr").c_str(), true);
    for (int i = 0; i < 40; ++i) handles.emplace_back(("busy" + std::to_string(i) + ".spr").c_str(), true);
    for (SpriteHandle& h : handles) h.Forget();  // the process is ending: nobody releases
    SpriteCache::Destroy();
  }
}

}  // namespace
