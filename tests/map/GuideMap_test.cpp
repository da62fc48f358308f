// The guide-map file of every version: markers by id and by name, the
// country's name lists, and damaged files.
#include <gtest/gtest.h>

#include "client/src/map/GuideMap.h"
#include "client/src/player/Character.h"
#include "tests/map/MapFixture.h"
#include "tools/formats/records/GuideMapWriter.h"
#include "tools/formats/records/RecordWriter.h"

namespace {

using recordwriter::GuideMapRecordOut;
using recordwriter::GuideMarker;

// Each test gets a fresh guide map, made once the file system is up and freed before the file
// system goes down. The tests load bytes made by the record writer, so they check writer and
// reader against each other.
class GuideMapTest : public maptest::MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    guide_ = GuideMap::Create();
  }
  void TearDown() override {
    GuideMap::Free();
    // Not every test needs a character, so it is destroyed only where a test has made one.
    if (g_character) Character::Destroy();
    MapTest::TearDown();
  }
  bool Load(const std::vector<uint8_t>& bytes) {
    // Overwrites the file of an earlier call, which lets one test load several versions in turn.
    dir_.Write("MiniMap/GuideMap.dat", std::string(bytes.begin(), bytes.end()));
    return guide_->Load("MiniMap\\GuideMap.dat");
  }
  // Map 1 (open to all) with two NPCs, a monster area and a marker of kind 2;
  // map 3 of country 2 with one NPC; a record of map 0.
  static std::vector<GuideMapRecordOut> Maps() {
    GuideMapRecordOut one;
    one.mapId = 1, one.name = "sample1";
    one.markers = {{10002, 0, 640, 320, 0, "商人老王", "杂货"},
                   {10001, 0, 128, 64, 0, "卫兵", "守卫"},
                   {10003, 1, 900, 900, 0, "野狼", "10级"},
                   {10004, 2, 50, 50, 0, "别的", ""}};
    GuideMapRecordOut zero;
    zero.mapId = 0, zero.name = "none";
    zero.markers = {{5, 0, 1, 1, 0, "无名", ""}};
    GuideMapRecordOut three;
    three.mapId = 3, three.name = "north", three.country = 2;
    three.markers = {{30001, 0, 64, 64, 7, "铁匠", "打造"}};
    // The records go out as 3, 0, 1, and map 1 lists marker 10002 before 10001, so the ascending
    // order checked later comes from loading and not from the file.
    return {three, zero, one};
  }
  GuideMap* guide_ = nullptr;
};

TEST_F(GuideMapTest, EveryVersionReadsItsMapsAndMarkers) {
  for (uint32_t tag : {kGuideMapTag12, kGuideMapTag13, kGuideMapTag14}) {
    SCOPED_TRACE(tag);
    ASSERT_TRUE(Load(recordwriter::GuideMapFile(tag, Maps())));
    // Still two in the second and third rounds: a load replaces the maps of the one before it
    // instead of adding to them.
    ASSERT_EQ(guide_->maps().size(), 2u) << "map 0 is dropped";
    EXPECT_EQ(guide_->maps()[0]->mapId, 1) << "ordered by map id";
    EXPECT_STREQ(GuideMap::MapName(1), "sample1");
    EXPECT_EQ(GuideMap::MapName(2), nullptr);
    GuideMapEntry* one = guide_->FindMap(1);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->byId[0].size(), 2u) << "kind 2 is dropped";
    EXPECT_EQ(one->byId[0][0]->id, 10001);
    // This list goes by name length, so the guard's two characters come before the merchant's
    // four.
    EXPECT_EQ(one->byLength[0][0]->name, "卫兵");
    ASSERT_EQ(one->byId[1].size(), 1u);
    int32_t mapId = 0;
    GuideElement* e = guide_->FindElementById(10002, 0, &mapId);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->x, 640);
    EXPECT_EQ(e->title, "杂货");
    EXPECT_EQ(mapId, 1);
    EXPECT_EQ(guide_->FindElementById(10003, 0, nullptr), nullptr) << "wrong kind";
    EXPECT_NE(guide_->FindElementById(10003, 1, nullptr), nullptr);
    // A field the version does not carry reads as 0. The country needs the newest tag, while the
    // extra value 7 already survives with the middle one.
    EXPECT_EQ(guide_->FindMap(3)->country, tag == kGuideMapTag14 ? 2 : 0);
    EXPECT_EQ(guide_->FindMap(3)->byId[0][0]->extra, tag == kGuideMapTag12 ? 0 : 7);
  }
}

TEST_F(GuideMapTest, OldestMarkersAreListedButNeverFoundById) {
  // A tag that is none of the three known ones is read in the oldest layout, not refused. The
  // monster and the marker of kind 2 then count as NPCs too, giving 4 where the newer versions
  // give 2.
  ASSERT_TRUE(Load(recordwriter::GuideMapFile(0x1234, Maps())));
  GuideMapEntry* one = guide_->FindMap(1);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->byId[0].size(), 4u) << "every marker is an NPC of id 0";
  EXPECT_EQ(one->byId[0][0]->id, 0);
  EXPECT_EQ(guide_->FindElementById(0, 0, nullptr), nullptr);
  ASSERT_TRUE(Load(recordwriter::GuideMapFile(kGuideMapTag12, Maps())));
  EXPECT_EQ(guide_->FindElementById(9999, 0, nullptr), nullptr);
  EXPECT_EQ(guide_->FindElementById(10001, 5, nullptr), nullptr);
}

TEST_F(GuideMapTest, NameListsHoldOnlyMapsOpenToTheCountry) {
  ASSERT_TRUE(Load(recordwriter::GuideMapFile(kGuideMapTag14, Maps())));
  // Loading fills the lists by id but not those by name, which depend on the character's country
  // and wait for RebuildNameLists.
  EXPECT_EQ(guide_->FindElement("卫兵", 0, nullptr), nullptr) << "empty until rebuilt";
  Character::Create();
  g_character->country = 1;
  guide_->RebuildNameLists();
  int32_t mapId = 0;
  GuideElement* e = guide_->FindElement("商人老王", 0, &mapId);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(mapId, 1);
  EXPECT_NE(guide_->FindElement("野狼", 1, nullptr), nullptr);
  EXPECT_EQ(guide_->FindElement("铁匠", 0, nullptr), nullptr) << "map 3 belongs to country 2";
  EXPECT_EQ(guide_->FindMap(3)->byId[0].size(), 1u) << "but keeps its markers";
  g_character->country = 2;
  guide_->RebuildNameLists();
  EXPECT_NE(guide_->FindElement("铁匠", 0, nullptr), nullptr);
  EXPECT_EQ(guide_->FindElement(nullptr, 0, nullptr), nullptr);
}

TEST_F(GuideMapTest, DamagedFilesAreRefusedFromTheFault) {
  EXPECT_FALSE(guide_->Load("MiniMap\\GuideMap.dat")) << "missing";
  EXPECT_EQ(guide_->FindMap(1), nullptr);
  // A head counting one record: the second record is not read.
  ASSERT_TRUE(Load(recordwriter::GuideMapFile(kGuideMapTag12, {Maps()[2], Maps()[0]}, 1)));
  EXPECT_EQ(guide_->maps().size(), 1u);
  // The last text without its zero: that record is refused, the first kept.
  std::vector<uint8_t> bytes = recordwriter::GuideMapFile(kGuideMapTag12, {Maps()[2], Maps()[0]});
  // The cut text belongs to map 3, written second here. Load still answers true because map 1 was
  // read before the fault.
  bytes.pop_back();
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(guide_->maps().size(), 1u);
  EXPECT_EQ(guide_->maps()[0]->mapId, 1);
  // A marker count far beyond the bytes.
  recordwriter::Bytes b;
  // The only record breaks off at its marker count, so nothing is kept and Load answers false. The
  // count has to be checked against the bytes left before it is used for reading or reserving.
  b.U32(kGuideMapTag12), b.U32(1), b.U32(4), b.Fill(0, 16), b.Text("x"), b.Text(""), b.U32(0x7FFFFFFF);
  EXPECT_FALSE(Load(b.data));
}

}  // namespace
