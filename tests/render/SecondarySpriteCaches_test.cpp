// The recency cache (with and without its workers) and the
// reference-counted cache.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "client/src/core/FileSystem.h"
#include "client/src/render/SecondarySpriteCaches.h"
#include "client/src/render/Sprite.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

// Checks two sprite caches that are keyed by name. Each test starts with six one-pixel files,
// s0.spr to s5.spr, on disk in RGB565. Deleting a file shows where a sprite comes from: a lookup
// that still succeeds was served from memory, while one that fails went back to the disk.
class SecondaryCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    rendertest::UseTable(rendertest::Fmt::k565);
    InitFileSystem();
    for (int i = 0; i < 6; ++i) Write("s" + std::to_string(i) + ".spr");
  }
  void TearDown() override { ShutdownFileSystem(); }
  static void Write(const std::string& name) {
    spritewriter::SpriteFile file;
    spritewriter::Frame f{1, 1, 0, 0, {}};
    f.rows.push_back({spritewriter::RowItem::Run({0xF800})});
    file.frames = {f};
    ASSERT_TRUE(spritewriter::WriteFile(name, file));
  }
  testsupport::TempDir dir_;
};

TEST_F(SecondaryCacheTest, RecencyCacheKeepsTheMostRecentAndEvictsTheRest) {
  // With a limit of 2 the count still reaches 3, because a miss evicts before it adds: s3 drops
  // s0, keeps s2 and s1, then joins them.
  RecencySpriteCache cache(2, false);
  EXPECT_EQ(cache.Lookup(""), nullptr);
  Sprite* s0 = cache.Lookup("s0.spr");
  ASSERT_NE(s0, nullptr);
  EXPECT_EQ(cache.Lookup("S0.SPR"), s0) << "letter case ignored";
  cache.Lookup("s1.spr");
  cache.Lookup("s2.spr");
  EXPECT_EQ(cache.Count(), 3);
  cache.Lookup("s3.spr");  // the miss evicts what is past the two most recent
  EXPECT_EQ(cache.Count(), 3);
  std::filesystem::remove("s0.spr");
  std::filesystem::remove("s1.spr");
  // This hit has to come before the s0 miss, which would itself evict s1 as the third most recent.
  EXPECT_NE(cache.Lookup("s1.spr"), nullptr) << "still cached";
  EXPECT_EQ(cache.Lookup("s0.spr"), nullptr) << "evicted, read again, now missing";
}

TEST_F(SecondaryCacheTest, ThreadedRecencyCacheLoadsOnItsWorkers) {
  RecencySpriteCache cache(4, true);
  Sprite* s = cache.Lookup("s4.spr");  // null until a worker has loaded it
  for (int i = 0; i < 2000 && !s; ++i) {
    usleep(1000);
    s = cache.Lookup("s4.spr");
  }
  EXPECT_NE(s, nullptr);
  for (int i = 0; i < 6; ++i) cache.Lookup(("s" + std::to_string(i) + ".spr").c_str());
}  // destroyed with loads possibly still queued

TEST_F(SecondaryCacheTest, CountedCacheSharesReleasesAndBinds) {
  CountedSpriteCache cache;
  CountedSpriteEntry* a = cache.Get("s0.spr");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.Get("s0.spr"), a);
  EXPECT_EQ(a->refcount, 2);
  EXPECT_EQ(cache.Get("missing.spr"), nullptr);
  // Two Gets took two references, so the entry moves to the free list only at the second release.
  cache.Release(a);
  cache.Release(a);
  EXPECT_EQ(cache.InUseCount(), 0);
  EXPECT_EQ(cache.FreeCount(), 1);
  std::filesystem::remove("s0.spr");
  EXPECT_EQ(cache.Get("s0.spr"), a) << "back from the free list with its sprite";
  CountedSpriteBinding binding;
  EXPECT_TRUE(cache.Bind(&binding, "s5.spr"));
  EXPECT_TRUE(cache.Bind(&binding, "s5.spr"));
  EXPECT_EQ(binding.entry->refcount, 1);
  EXPECT_FALSE(cache.Bind(&binding, "missing.spr"));
  // The entry `a` is in use again, so the one free entry is s5's, let go by the failed Bind.
  EXPECT_EQ(cache.FreeCount(), 1);
  cache.Unbind(&binding);
  cache.Release(a);
}

}  // namespace
