// The start-up loader in process on the sample run folder: every table of
// the data subsystem filled from "data.pak", and every table empty without
// the optional files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/logo.h"
#include "client/src/data/BaseColor.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/data/GameConfig.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/data/ItemTrump.h"
#include "client/src/data/MakeItemBase.h"
#include "client/src/data/QuestList.h"
#include "client/src/data/SmallTables.h"
#include "client/src/data/skillList.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/windows/npc/QuestIndex.h"
#include "client/src/windows/pets/SlaveConfigs.h"
#include "tests/support/TempDir.h"
#include "tests/support/BuiltProgram.h"

namespace {

// Fixture that runs the loader on the test's own thread. Start lays out the folder and brings up
// the file system and the fonts, the test then calls LoadGameData itself, and TearDown takes it
// all down in reverse order. The tables can be checked as soon as LoadGameData returns, with no
// thread to wait for.
class Loader : public ::testing::Test {
 protected:
  // A failed ASSERT in here leaves just this method, not the test that called it. Both tests
  // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on to load from a
  // half-prepared folder.
  void Start(bool withSample) {
    if (withSample) {
      std::string command = std::string(SAMPLEDATA_PROGRAM) + " " + dir_.path() + " >/dev/null";
      // A non-zero status means the generator failed, and then there would be no pack to mount
      // below.
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
    InitFileSystem();
    if (withSample) {
      ASSERT_TRUE(MountPack("data.pak", true));
    }
    AddGameSearchPaths();
    // The pointer is not kept: the object is reached, and deleted in TearDown, through
    // FontConfig::Instance().
    new FontConfig();
  }
  void TearDown() override {
    // For the first test this is a second call, since its body has already freed the tables, so
    // FreeLoadedData has to cope with globals that are already null.
    FreeLoadedData();
    delete FontConfig::Instance();
    ShutdownFileSystem();
  }
  testsupport::TempDir dir_;
};

TEST_F(Loader, FillsEveryTableFromThePackAndFreesThem) {
  ASSERT_NO_FATAL_FAILURE(Start(true));
  LoadGameData();
  EXPECT_EQ(LoadingBar::Instance()->percent.load(), 100);
  // ASSERT guards a table pointer that is dereferenced next, so a table that did not load ends the
  // test with a message instead of a crash.
  ASSERT_NE(g_objectTypes, nullptr);
  EXPECT_STREQ(static_cast<ObjectType*>(g_objectTypes->Find(0))->outsideSprite, "object\\tree.spr");
  ASSERT_NE(g_monsterTypes, nullptr);
  auto* bandit = static_cast<CreatureType*>(g_monsterTypes->Find(2));
  ASSERT_NE(bandit, nullptr);
  ASSERT_NE(bandit->look, nullptr);
  EXPECT_EQ(bandit->look->bytes[1], 1) << "the blade";
  ASSERT_NE(g_npcTypes, nullptr);
  EXPECT_STREQ(static_cast<CreatureType*>(g_npcTypes->Find(1))->folder, "npc\\smith");
  ASSERT_NE(g_chunkTypes, nullptr);
  EXPECT_EQ(static_cast<ChunkType*>(g_chunkTypes->GetAt(0))->stages->count, 3);
  ASSERT_NE(g_skillTable, nullptr);
  EXPECT_EQ(g_skillTable->count, 20);  // to cast, the skill tree, cultivation, the pets' skills, the rest skill and the burst pair
  ASSERT_NE(FindSkill(g_skillTable, 1002), nullptr);
  EXPECT_STREQ(FindSkill(g_skillTable, 1002)->GetName(), "火球术");
  EXPECT_EQ(FindSkill(g_skillTable, 1002)->v19Byte, 0);
  ASSERT_NE(QuestIndex::FindQuest(2), nullptr);
  EXPECT_STREQ(QuestIndex::FindQuest(2)->title, "驱赶野狼");
  EXPECT_EQ(QuestIndex::FindQuest(1)->GetRewardMoney(10), 500u);
  EXPECT_TRUE(FontConfig::Instance()->slots[3].present);
  EXPECT_NE(MakeItemBase::Find("锻造"), nullptr);
  ASSERT_NE(g_forbidText, nullptr);
  // Mask hands back a new string that the caller releases with MemFree. The two forbidden
  // characters become four asterisks, two for each, and the three characters before them stay as
  // they were.
  char* masked = ForbidBase::Mask(g_forbidText, "你这个坏蛋");
  EXPECT_STREQ(masked, "你这个****");
  MemFree(masked);
  ASSERT_NE(g_forbidName, nullptr);
  EXPECT_EQ(g_forbidName->count, 2);
  ASSERT_NE(g_baseColor, nullptr);
  EXPECT_EQ(g_baseColor->count, 28);
  EXPECT_STREQ(TextConfig::Instance()->GetText(5), "自动战斗已停止。");
  EXPECT_EQ(PullulateConfig::Instance()->GetLevelScore(3), 600);
  EXPECT_EQ(PathConfig::Instance()->points.size(), 2u);
  EXPECT_EQ(MeridianConfig::Instance()->records.size(), 1u);
  EXPECT_NE(ItemTrumpTable::Find(4001), nullptr);
  ASSERT_NE(g_battleInfo, nullptr);
  ASSERT_NE(g_battleInfo->Find(1), nullptr);
  EXPECT_STREQ(g_battleInfo->Find(1)->description, "两军对垒。\n先夺旗者胜。");
  EXPECT_EQ(MapObjIconList::Instance()->GetIcon(5), 7);
  EXPECT_TRUE(BabyLevelUpConfig::Instance()->Contains(1));
  EXPECT_NE(SpItemConfig::Instance()->GetAt(0), nullptr);
  EXPECT_EQ(ItemSkillConfig::Instance()->GetSkill(3301), 1003);
  EXPECT_EQ(ClientSkillLimit::Instance()->rows.size(), 1u);
  EXPECT_TRUE(BabyIdList::Instance()->Contains(1));
  EXPECT_EQ(WarAwardConfig::Instance()->AwardFor(600), 47702);
  EXPECT_EQ(AdvExpConfig::Instance()->GetBall(10), 2);
  ASSERT_NE(g_classSkillTables, nullptr);
  // at() checks the range, so a list with fewer than two entries throws and fails the test instead
  // of reading past its end.
  EXPECT_EQ(g_classSkillTables->GetSkillList(1)->at(1), 1002);

  // Freeing must also reset the globals to null, because other code takes null to mean that a
  // table is absent. The static lookups at the end must go on answering null once their data is
  // gone.
  FreeLoadedData();
  EXPECT_EQ(g_objectTypes, nullptr);
  EXPECT_EQ(g_monsterTypes, nullptr);
  EXPECT_EQ(g_npcTypes, nullptr);
  EXPECT_EQ(g_chunkTypes, nullptr);
  EXPECT_EQ(g_skillTable, nullptr);
  EXPECT_EQ(g_makeItemBase, nullptr);
  EXPECT_EQ(g_forbidText, nullptr);
  EXPECT_EQ(g_baseColor, nullptr);
  EXPECT_EQ(g_battleInfo, nullptr);
  EXPECT_EQ(g_classSkillTables, nullptr);
  EXPECT_EQ(QuestIndex::FindQuest(2), nullptr);
  EXPECT_EQ(ItemTrumpTable::Find(4001), nullptr);
}

// Absence shows in two ways: some globals stay null, while others point to a table that exists but
// is empty. Callers depend on which it is, so the two kinds are checked separately.
TEST_F(Loader, WithoutTheOptionalFilesEveryLookupReportsAbsence) {
  ASSERT_NO_FATAL_FAILURE(Start(false));
  LoadGameData();
  EXPECT_EQ(g_objectTypes, nullptr);
  EXPECT_EQ(g_monsterTypes, nullptr);
  EXPECT_EQ(g_npcTypes, nullptr);
  EXPECT_EQ(g_chunkTypes, nullptr);
  // The skill table is created even with no data, with a count of 0, so FindSkill can search it
  // and return null.
  ASSERT_NE(g_skillTable, nullptr);
  EXPECT_EQ(g_skillTable->count, 0);
  EXPECT_EQ(FindSkill(g_skillTable, 1002), nullptr);
  EXPECT_EQ(QuestIndex::FindQuest(1), nullptr);
  EXPECT_FALSE(FontConfig::Instance()->slots[0].present);
  EXPECT_EQ(MakeItemBase::Find("锻造"), nullptr);
  EXPECT_EQ(g_forbidText, nullptr);
  // With a null table Mask still returns a string of its own, here an unchanged copy, so callers
  // can free the result in both cases.
  char* copy = ForbidBase::Mask(g_forbidText, "坏蛋");
  EXPECT_STREQ(copy, "坏蛋");
  MemFree(copy);
  EXPECT_EQ(BaseColor::GetPixel(0), 0);
  EXPECT_EQ(TextConfig::Instance()->GetText(0), nullptr);
  EXPECT_EQ(PullulateConfig::Instance()->GetLevelScore(1), 0);
  EXPECT_FALSE(PullulateConfig::Instance()->IsTool(3101));
  EXPECT_TRUE(PathConfig::Instance()->points.empty());
  EXPECT_TRUE(MeridianConfig::Instance()->records.empty());
  EXPECT_EQ(ItemTrumpTable::Find(4001), nullptr);
  ASSERT_NE(g_battleInfo, nullptr);
  EXPECT_EQ(g_battleInfo->Find(1), nullptr);
  EXPECT_EQ(MapObjIconList::Instance()->GetIcon(5), 0);
  EXPECT_FALSE(BabyLevelUpConfig::Instance()->Contains(1));
  EXPECT_EQ(SpItemConfig::Instance()->GetAt(0), nullptr);
  // This lookup reports a missing item as -1, unlike the icon, award and ball lookups around it,
  // which answer 0.
  EXPECT_EQ(ItemSkillConfig::Instance()->GetSkill(3301), -1);
  // With no limit rows loaded a skill counts as allowed: a missing limit table must not lock
  // skills.
  EXPECT_TRUE(ClientSkillLimit::Instance()->IsAllowed(1002));
  EXPECT_FALSE(BabyIdList::Instance()->Contains(1));
  EXPECT_EQ(WarAwardConfig::Instance()->AwardFor(600), 0);
  EXPECT_EQ(AdvExpConfig::Instance()->GetBall(10), 0);
  ASSERT_NE(g_classSkillTables, nullptr);
  EXPECT_TRUE(g_classSkillTables->GetSkillList(1)->empty());
}

}  // namespace
