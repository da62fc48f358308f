// The INI tables of the data subsystem, one group of cases per table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/data/BaseColor.h"
#include "client/src/data/DataServices.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/data/GameConfig.h"
#include "client/src/data/Holders.h"
#include "client/src/data/IniKeyMap.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/data/ItemTrump.h"
#include "client/src/data/MakeItemBase.h"
#include "client/src/data/SmallTables.h"
#include "client/src/data/VideoModeConfig.h"
#include "client/src/data/skillList.h"
#include "client/src/render/Bitmap16.h"
#include "tests/support/TempDir.h"
#include "tools/formats/records/RecordWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

// Writes small INI files into a temporary directory, loads the client's tables from them and
// checks lookups, defaults and missing files. Most tables are shared instances that outlive a
// test, so the cases rely on a load replacing what was there before. Tables held in globals, such
// as the skills and colours, are set and cleared by the tests that use them. Services such as font
// loading or the character's level are replaced by lambdas and reset after each test.
class Tables : public ::testing::Test {
 protected:
  // The cases use the holders straight away, so an empty registry stops a test before its body.
  void SetUp() override { ASSERT_GT(DataHolderCount(), 0); }
  void TearDown() override { GetDataServices() = DataServices{}; }
  testsupport::TempDir dir_;
};

// Three lifetimes are covered: holders that exist from the start, a game configuration made by the
// first GetOrCreate, and a font configuration known only while an object of it lives.
TEST_F(Tables, HoldersExistBeforeUseAndGameConfigIsMadeOnDemand) {
  for (const void* holder : std::initializer_list<const void*>{
           MeridianConfig::Instance(), SpItemConfig::Instance(), PathConfig::Instance(), PullulateConfig::Instance(),
           CountryFlags::Instance(), ShenQiConfig::Instance(), TextConfig::Instance(), VideoModeConfig::Instance(),
           BabyLevelUpConfig::Instance(), SlaveEquipConfig::Instance(), AdvExpConfig::Instance(),
           BabyIdList::Instance(), MapObjIconList::Instance(), WarAwardConfig::Instance(),
           ItemSkillConfig::Instance(), ClientSkillLimit::Instance()})
    EXPECT_NE(holder, nullptr);
  EXPECT_EQ(GetGameConfig(), nullptr);
  GameConfig* a = GameConfig::GetOrCreate();
  EXPECT_EQ(GameConfig::GetOrCreate(), a);
  EXPECT_EQ(GetGameConfig(), a);
  GameConfig::Destroy();
  EXPECT_EQ(GetGameConfig(), nullptr);
  {
    FontConfig fonts;
    // Constructing the object registers it, and leaving the scope takes it out again, so no stale
    // pointer remains.
    EXPECT_EQ(FontConfig::Instance(), &fonts);
  }
  EXPECT_EQ(FontConfig::Instance(), nullptr);
}

TEST_F(Tables, VideoModesAndGameConstants) {
  dir_.Write("v.ini",
             "[BlankBmp]\nFile=title\\blank.jpg\n"
             "[VideoMode1]\nWidth=800\nHeight=600\nBits=16\nVideoScale0=1024,768\nInterfacePos=2\n"
             "[VideoMode3]\nWidth=1024\nHeight=768\n");
  VideoModeConfig* modes = VideoModeConfig::Instance();
  ASSERT_TRUE(modes->Load("v.ini"));
  ASSERT_EQ(modes->Count(), 1);  // mode 2 is missing: mode 3 is never read
  EXPECT_EQ(modes->GetBlankBmp(), "title\\blank.jpg");
  // The file counts from 1 and the table from 0, so 2 is stored as 1. A missing key gives -1, as
  // the second file shows.
  EXPECT_EQ(modes->modes[0].interfacePos, 1);
  EXPECT_EQ(modes->modes[0].scales[0][0], 1024);
  // Only scale 0 is in the file; one that is absent takes the mode's own 800 by 600.
  EXPECT_EQ(modes->modes[0].scales[2][0], 800);
  EXPECT_EQ(modes->modes[0].scales[2][1], 600);
  dir_.Write("v.ini", "[VideoMode1]\nWidth=640\n");
  ASSERT_TRUE(modes->Load("v.ini"));
  EXPECT_EQ(modes->modes[0].interfacePos, -1);
  EXPECT_FALSE(modes->Load("missing.ini"));

  dir_.Write("g.ini",
             "[CommonSettings]\nScreenEffectID_Whack=12\n"
             "[CountrySystem1]\nKingSpr=king.spr\nGenSpr=gen.spr\n");
  GameConfig* game = GameConfig::GetOrCreate();
  // Before a load, and for keys the file lacks, the effect is -1, so 0 remains usable as a real
  // ID.
  EXPECT_EQ(game->screenEffectWhack, -1);
  ASSERT_TRUE(game->Load("g.ini"));
  EXPECT_EQ(game->screenEffectWhack, 12);
  EXPECT_EQ(game->screenEffectIgnoreDefence, -1);
  EXPECT_EQ(game->countrySprites[1], "king.spr");
  // A sprite the section does not name stays an empty string at its own index, so the later ones
  // do not move up.
  EXPECT_EQ(game->countrySprites[2], "");
  EXPECT_EQ(game->countrySprites[4], "gen.spr");
  EXPECT_FALSE(game->Load("missing.ini"));
  GameConfig::Destroy();
}

TEST_F(Tables, FontsTextsAndPath) {
  static std::vector<std::string> loaded;
  loaded.clear();
  GetDataServices().loadFont = [](const char* path, bool, int, bool) {
    loaded.push_back(path);
    return reinterpret_cast<Font*>(loaded.size());
  };
  dir_.Write("fontconfig.ini", "[SmallFont]\n[BigFont]\n[MiddleExFont]\nPath=m.fnt\nLineSpace=5\nAntialiased=1\n");
  FontConfig fonts;
  fonts.Load("fontconfig.ini");
  // A section that is present but empty gets its defaults, whereas a font without a section, like
  // slot 1, is not loaded at all.
  EXPECT_EQ(fonts.slots[0].path, "small.fnt");
  EXPECT_EQ(fonts.slots[0].lineSpace, 3);
  EXPECT_FALSE(fonts.slots[0].lineReturn);
  EXPECT_FALSE(fonts.slots[1].present);
  EXPECT_EQ(fonts.Get(1), nullptr);
  EXPECT_EQ(fonts.slots[2].lineSpace, 5);
  EXPECT_TRUE(fonts.slots[2].antialias);
  EXPECT_EQ(fonts.slots[3].path, "BigFont.fnt");
  EXPECT_EQ(fonts.slots[3].lineSpace, 2);
  EXPECT_TRUE(fonts.slots[3].lineReturn);
  // Fonts load in slot order, not in file order: BigFont stands before MiddleExFont in the file
  // but is loaded last.
  EXPECT_EQ(loaded, (std::vector<std::string>{"small.fnt", "m.fnt", "BigFont.fnt"}));
  EXPECT_NE(fonts.Get(3), nullptr);

  dir_.Write("t.ini", "[a]\ntext=first\n[b]\nother=1\n[c]\ntext=third\n");
  TextConfig* texts = TextConfig::Instance();
  ASSERT_TRUE(texts->Load("t.ini"));
  // A section without a text still uses up an index, so "third" is found at 2 and not at 1.
  EXPECT_EQ(texts->GetText(1), nullptr);
  EXPECT_STREQ(texts->GetText(2), "third");
  EXPECT_FALSE(texts->Load("missing.ini"));
  // The failed load dropped the earlier texts as well.
  EXPECT_EQ(texts->GetText(0), nullptr);

  dir_.Write("p.txt", "[path]\ncnt=2\nptx1=3\npty1=4\nptx2=5\n");
  PathConfig::Instance()->Load("p.txt");
  ASSERT_EQ(PathConfig::Instance()->points.size(), 2u);
  EXPECT_EQ(PathConfig::Instance()->points[1].x, 5);
  // pty2 is not in the file, so the coordinate is 0 while the point still counts.
  EXPECT_EQ(PathConfig::Instance()->points[1].y, 0);
  dir_.Write("p.txt", "[path]\ncnt=0\n");
  PathConfig::Instance()->Load("p.txt");
  EXPECT_TRUE(PathConfig::Instance()->points.empty());
}

TEST_F(Tables, ItemPetAndCountryTables) {
  dir_.Write("pull.ini", "[Score]\nScore1=10\nScore3=30\nx=1\n[PullulateTool]\n");
  PullulateConfig* pull = PullulateConfig::Instance();
  pull->Load("pull.ini");
  ASSERT_EQ(pull->levelScores.size(), 3u);
  EXPECT_EQ(pull->GetLevelScore(1), 10);
  // Levels count from 1. A level without a score, level 0 and a level past the end all give 0.
  EXPECT_EQ(pull->GetLevelScore(2), 0);
  EXPECT_EQ(pull->GetLevelScore(0), 0);
  EXPECT_EQ(pull->GetLevelScore(4), 0);
  // The empty section still makes 15 slots, which hold 0; that is why item 0 passes as a tool
  // here.
  EXPECT_EQ(pull->tools.size(), 15u);
  EXPECT_TRUE(pull->IsTool(0));
  EXPECT_EQ(pull->GetTool(16), 0);

  dir_.Write("sq.ini", "[5001]\nTypeCnt=2\nType1=3\nPer1=10:20\nValue1=1:2:3:4\n");
  ShenQiConfig::Instance()->Load("sq.ini");
  ASSERT_TRUE(ShenQiConfig::Instance()->HasItem(5001));
  const ShenQiRecord& r = ShenQiConfig::Instance()->records[5001];
  EXPECT_EQ(r.types[0].per[0], 10);
  EXPECT_EQ(r.types[0].per[1], 20);
  // Per1 has two numbers, and the remaining places are 0.
  EXPECT_EQ(r.types[0].per[2], 0);
  EXPECT_EQ(r.types[0].value[3], 4);
  EXPECT_FALSE(ShenQiConfig::Instance()->HasItem(5002));

  dir_.Write("tm.txt", "[冲脉]\nstate=3\nspr=a.spr\ncnt=2\ncore1=一\npos1=10,20\ncore2=二\n"
                       "[任脉]\ncnt=3\ncore1=x\ncore2=y\ncore3=z\n");
  MeridianConfig::Instance()->Load("tm.txt");
  ASSERT_EQ(MeridianConfig::Instance()->records.size(), 2u);
  const MeridianRecord& first = MeridianConfig::Instance()->records[0];
  EXPECT_STREQ(first.name, "冲脉");
  EXPECT_EQ(first.points[0].x, 10);
  EXPECT_EQ(first.points[0].y, 20);
  // Point numbers run on across the sections. The first takes 0 and 1, so the third point of the
  // second is 2 + 2 = 4.
  EXPECT_EQ(MeridianConfig::Instance()->records[1].points[2].index, 4);

  dir_.Write("se.txt", "[3_4]\naddtype=2\nupPer=50\n[3_4]\naddtype=9\n");
  SlaveEquipConfig* equip = SlaveEquipConfig::Instance();
  equip->Load("se.txt");
  equip->Load("se.txt");  // the pet window loads it on every creation
  // Two loads of a file with two sections leave two entries, so loading replaces and does not
  // append.
  EXPECT_EQ(equip->entries.size(), 2u);
  // Only the low byte of the second key counts: 260 - 256 = 4. Of the two 3_4 sections the first
  // is found.
  ASSERT_NE(equip->Find(3, 260), nullptr);  // 260 looks for 4
  EXPECT_EQ(equip->Find(3, 260)->addType, 2);
  EXPECT_EQ(equip->Find(4, 4), nullptr);

  dir_.Write("baby.ini", "[1001]\nlevel=30\nnewslaveindex=2\n");
  BabyLevelUpConfig::Instance()->Load("baby.ini");
  EXPECT_TRUE(BabyLevelUpConfig::Instance()->Contains(1001));
  EXPECT_FALSE(BabyLevelUpConfig::Instance()->Contains(1002));

  dir_.Write("sp.txt", "[sp]\ncnt=2\nitem1=7\ndesc1=宝物\nitem2=8\n");
  SpItemConfig::Instance()->Load("sp.txt");
  ASSERT_NE(SpItemConfig::Instance()->GetAt(1), nullptr);
  // Positions count from 0. The second item has no description and gets this default text.
  EXPECT_STREQ(SpItemConfig::Instance()->GetAt(1)->desc, "未知");
  EXPECT_EQ(SpItemConfig::Instance()->GetAt(2), nullptr);

  CountryFlags* flags = CountryFlags::Instance();
  // The flags are 1 until a reply arrives. Countries count from 1, so country 1 reads the first
  // byte of the reply.
  EXPECT_EQ(flags->Get(1), 1);
  const uint8_t reply[4] = {0, 1, 0, 1};
  flags->Set(reply);
  EXPECT_EQ(flags->Get(1), 0);
  EXPECT_EQ(flags->Get(4), 1);
  EXPECT_EQ(flags->Get(0), 0);
  EXPECT_EQ(flags->Get(5), 0);
  const uint8_t all[4] = {1, 1, 1, 1};
  // The instance is shared, so the flags go back to their starting state of 1.
  flags->Set(all);

  LockFlags lock;
  // Slots run from 0 to 3. Setting slot 4 is refused, and reading an index below 0 gives 0.
  EXPECT_FALSE(lock.Set(4, 1));
  EXPECT_TRUE(lock.Set(3, 7));
  EXPECT_EQ(lock.Get(3), 7);
  EXPECT_EQ(lock.Get(-1), 0);

  for (const char* missing : {"none.ini"}) {
    pull->Load(missing);
    ShenQiConfig::Instance()->Load(missing);
    equip->Load(missing);
    // Loading a missing file clears the table, so nothing from the earlier files can still be
    // found.
    EXPECT_EQ(pull->GetLevelScore(1), 0);
    EXPECT_FALSE(pull->IsTool(0));
    EXPECT_FALSE(ShenQiConfig::Instance()->HasItem(5001));
    EXPECT_EQ(equip->Find(3, 4), nullptr);
  }
}

// A key is the section and the name joined by an underscore, and the first of two equal keys wins.
// The fallback applies to absent keys only: text that is no number gives 0, not 45.
TEST_F(Tables, IniKeyMap) {
  dir_.Write("revive.txt", "[Revive]\nRMB=30\nRMB=99\nText=abc\n");
  IniKeyMap map("revive.txt");
  EXPECT_EQ(map.GetInt("Revive_RMB", 45), 30);
  EXPECT_EQ(map.GetInt("Revive_Text", 45), 0);
  EXPECT_EQ(map.GetInt("Revive_Gold", 45), 45);
  map.Clear();
  EXPECT_EQ(map.GetInt("Revive_RMB", 45), 45);
  IniKeyMap none("missing.txt");
  EXPECT_EQ(none.Size(), 0u);
}

TEST_F(Tables, TreasureTableAndRecord) {
  dir_.Write("ItemTrump.txt", "[a]\nid=9\nskill0=10\npower=70000\nquality=3\n[b]\nid=9\nquality=4\n");
  ItemTrumpTable::Load("ItemTrump.txt");
  ASSERT_NE(ItemTrumpTable::Find(9), nullptr);
  EXPECT_EQ(ItemTrumpTable::Find(9)->quality, 3);
  // The field has 16 bits, so 70000 is stored as 4464.
  EXPECT_EQ(ItemTrumpTable::Find(9)->power, static_cast<uint16_t>(70000));
  // ID 0 matches nothing, which lets 0 stand for "no treasure" in a record.
  EXPECT_EQ(ItemTrumpTable::Find(0), nullptr);

  // The tooltip takes its skill names from the global table, so the three skills are written to a
  // file and loaded first.
  auto skills = recordwriter::SkillFile(0x11111119, {[] {
                                          recordwriter::Skill s;
                                          s.name = "甲";
                                          s.id = 1;
                                          return s;
                                        }(),
                                                     [] {
                                                       recordwriter::Skill s;
                                                       s.name = "乙";
                                                       s.id = 2;
                                                       return s;
                                                     }(),
                                                     [] {
                                                       recordwriter::Skill s;
                                                       s.name = "丙";
                                                       s.id = 3;
                                                       return s;
                                                     }()});
  dir_.Write("skills.bin", std::string(skills.begin(), skills.end()));
  g_skillTable = LoadSkillTable("skills.bin");
  ASSERT_EQ(g_skillTable->count, 3);

  // The record proper starts at byte 1. The first byte belongs to the caller, and the encoder must
  // leave it alone.
  uint8_t record[33] = {0xAB};
  // Numbers are stored low byte first. 0xD2 0x04 is 1234, which the tooltip splits into 12 points
  // and 34%. The last pair, 9, is the treasure's ID. Skill 99 is not in the table.
  const uint8_t body[32] = {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 0, 99, 0, 3, 0, 0, 0, 0xD2, 0x04,
                            5, 0, 0, 0, 50, 0, 40, 0, 7, 0, 9, 0};
  std::memcpy(record + 1, body, 32);
  TrumpInfo info;
  info.Decode(record);
  EXPECT_EQ(info.templ, ItemTrumpTable::Find(9));
  EXPECT_EQ(info.experienceNeeded, 700u);
  std::string text;
  ASSERT_TRUE(TrumpInfo::BuildTooltip(&info, text));
  // The unknown skill 99 is left out without taking a place, so the third known name starts the
  // second row.
  EXPECT_EQ(text,
            "\x01(255,102,204)法宝等级: 7 元灵: 40/50\n技能点: 12  技能经验: 34%\n经验: 5/700\n"
            "\x01(255,153,153)甲  乙\n丙\n");
  uint8_t copy[33] = {0xCD};
  ASSERT_TRUE(info.Encode(copy));
  EXPECT_EQ(copy[0], 0xCD);
  // Decoding and encoding must give back the same 32 bytes, including the skill that was not
  // found.
  EXPECT_EQ(std::memcmp(copy + 1, record + 1, 32), 0);

  // Byte 31 is the low byte of the ID, so this turns 9 into 0. Without a template the encoder
  // refuses and writes nothing.
  record[31] = 0;
  TrumpInfo none;
  none.Decode(record);
  EXPECT_EQ(none.templ, nullptr);
  uint8_t untouched[33] = {};
  EXPECT_FALSE(none.Encode(untouched));
  EXPECT_EQ(std::memcmp(untouched, std::vector<uint8_t>(33, 0).data(), 33), 0);
  EXPECT_FALSE(TrumpInfo::BuildTooltip(nullptr, text));
  // The global is cleared right after the table is freed, so later lookups do not follow a dead
  // pointer.
  FreeSkillTable(g_skillTable);
  g_skillTable = nullptr;
  ItemTrumpTable::Free();
  EXPECT_EQ(ItemTrumpTable::Find(9), nullptr);
}

// Matching and masking work on bytes. A Chinese character takes two, so 坏蛋 becomes four stars and
// abc becomes three.
TEST_F(Tables, ForbiddenWords) {
  dir_.Write("forbid.txt", "[a]\nCnt=3\n1=坏蛋\n2=**\n3=\n[b]\nCnt=1\n1=abc\n[c]\nCnt=-1\n1=x\n");
  // Cnt limits the numbered keys that are read, so the section with -1 adds no word.
  PtrArray* list = ForbidBase::Load("forbid.txt");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 2);  // the word of stars and the empty word are left out
  struct Case {
    const char* text;
    const char* masked;
  };
  const Case cases[] = {
      {"你是坏蛋吗坏蛋", "你是****吗****"},
      {"xabcx", "x***x"},
      {"a bc", "a bc"},
      {"**abc", "*****"},
  };
  for (const Case& c : cases) {
    // Mask returns a new string that the caller frees, and leaves its input as it was.
    char* masked = ForbidBase::Mask(list, c.text);
    EXPECT_STREQ(masked, c.masked);
    MemFree(masked);
  }
  // A word only matches at a character boundary: the trail byte of 谁
  // (0xCB 0xAD) followed by 何 must not match a word made of 0xAD 0xBA 0xCE.
  PtrArray* odd = PtrArray::Create();
  // The list owns its words, so this one is allocated and goes away with ForbidBase::Free.
  PtrArray::Add(odd, MemStrDup("\xAD\xBA\xCE"));
  char* kept = ForbidBase::Mask(odd, "\xCB\xAD\xBA\xCE");
  EXPECT_STREQ(kept, "\xCB\xAD\xBA\xCE");
  MemFree(kept);
  ForbidBase::Free(odd);
  // A word split by a space is caught only after StripSpaces.
  char* spaced = ForbidBase::Mask(list, "坏 蛋");
  EXPECT_STREQ(spaced, "坏 蛋");
  // Both the plain space and the full-width one are removed, and the result is again a new string
  // to free.
  char* stripped = StripSpaces("坏 　蛋");
  EXPECT_STREQ(stripped, "坏蛋");
  char* masked = ForbidBase::Mask(list, stripped);
  EXPECT_STREQ(masked, "****");
  for (char* p : {spaced, stripped, masked}) MemFree(p);
  // Without a list the text is still copied, so a caller frees the result either way. A null list
  // is what Load gives for a missing file.
  char* copy = ForbidBase::Mask(nullptr, "text");
  EXPECT_STREQ(copy, "text");
  MemFree(copy);
  ForbidBase::Free(list);
  EXPECT_EQ(ForbidBase::Load("missing.txt"), nullptr);
}

TEST_F(Tables, SmallLookupTables) {
  dir_.Write("war.ini", "[10]\nitemid=1\n[50]\nitemid=5\n[100]\nitemid=10\n");
  WarAwardConfig* war = WarAwardConfig::Instance();
  war->Load("war.ini");
  int next = -1;
  // The section with the highest number not above 60 is 50, which gives item 5. NextAward then
  // looks above 60 and finds 100.
  EXPECT_EQ(war->AwardFor(60), 5);
  EXPECT_EQ(war->NextAward(60, &next), 10);
  EXPECT_EQ(next, 100);
  EXPECT_EQ(war->AwardFor(5), 0);
  EXPECT_EQ(war->NextAward(100, &next), 0);
  // At the top there is no next step, and the output is set to 0 and does not keep the earlier
  // 100.
  EXPECT_EQ(next, 0);

  dir_.Write("adv.txt", "[10]\nball=3\n[266]\nball=7\n");
  AdvExpConfig::Instance()->Load("adv.txt");
  EXPECT_EQ(AdvExpConfig::Instance()->balls.size(), 1u);  // both land on level 10
  // 266 - 256 = 10, so the later section overwrites the 3 with 7.
  EXPECT_EQ(AdvExpConfig::Instance()->GetBall(10), 7);
  EXPECT_EQ(AdvExpConfig::Instance()->GetBall(11), 0);

  dir_.Write("babyid.ini", "[7]\n[12]\n");
  BabyIdList::Instance()->Load("babyid.ini");
  EXPECT_TRUE(BabyIdList::Instance()->Contains(12));
  EXPECT_FALSE(BabyIdList::Instance()->Contains(8));

  dir_.Write("icons.txt", "[icons]\nmon_boss=5\n");
  MapObjIconList::Instance()->Load("icons.txt");
  EXPECT_EQ(MapObjIconList::Instance()->GetIcon(5), 5);
  EXPECT_EQ(MapObjIconList::Instance()->GetIcon(10), 6);
  EXPECT_EQ(MapObjIconList::Instance()->GetIcon(11), 0);

  dir_.Write("is.ini", "[a]\nItemID=100\nSkillID=5\n[b]\nItemID=100\nSkillID=6\n");
  ItemSkillConfig::Instance()->Load("is.ini");
  // The first pair for an item wins. An unknown item gives -1, not 0.
  EXPECT_EQ(ItemSkillConfig::Instance()->GetSkill(100), 5);
  EXPECT_EQ(ItemSkillConfig::Instance()->GetSkill(101), -1);

  // The limit row of skill 40: level 30, prerequisites 101 and 102.
  dir_.Write("limit.txt", "[40]\nlvl=30\nprvid1=101\nprvid2=102\n");
  ClientSkillLimit::Instance()->Load("limit.txt");
  // AddLearnedSkill refuses skills that are not in the global table, so skill 102 has to exist
  // there first.
  auto skills = recordwriter::SkillFile(0x11111119, {[] {
                                          recordwriter::Skill s;
                                          s.id = 102;
                                          return s;
                                        }()});
  dir_.Write("skills.bin", std::string(skills.begin(), skills.end()));
  g_skillTable = LoadSkillTable("skills.bin");
  static PtrArray* learned = NewLearnedSkillList();
  static int level = 20;
  GetDataServices().characterLevel = [] { return level; };
  GetDataServices().learnedSkills = []() -> const PtrArray* { return learned; };
  // A skill without a row has no limit.
  EXPECT_TRUE(ClientSkillLimit::Instance()->IsAllowed(41));
  // Level 20 is below 30 and neither prerequisite is learned, so both ways to pass are closed.
  EXPECT_FALSE(ClientSkillLimit::Instance()->IsAllowed(40));
  LearnedSkill e{};
  e.skillId = 102;
  ASSERT_NE(AddLearnedSkill(learned, &e), nullptr);
  // One of the two prerequisites is enough, even though the level is still 20.
  EXPECT_TRUE(ClientSkillLimit::Instance()->IsAllowed(40));
  // The entry was zero-filled, so its slot is 0.
  RemoveLearnedSkill(learned, 0);
  level = 30;
  // With the prerequisite gone, reaching level 30 is enough by itself.
  EXPECT_TRUE(ClientSkillLimit::Instance()->IsAllowed(40));
  FreeSkillTable(g_skillTable);
  g_skillTable = nullptr;

  dir_.Write("skilllist.txt", "[1]\n0=11\n23=99\n[2]\n0=21\n[9]\n0=1\n[3]\n0=31\n");
  dir_.Write("arrowlist.txt", "[1]\n0=1\n");
  dir_.Write("need.txt", "[x]\n0=1\n5=6\n[y]\n");
  ClassSkillTables* cls = ClassSkillTables::Load("skilllist.txt", "arrowlist.txt", "need.txt");
  // The highest key is 23, and the list has 24 places counted from 0.
  ASSERT_EQ(cls->GetSkillList(1)->size(), 24u);
  EXPECT_EQ(cls->GetSkillList(1)->at(23), 99);
  EXPECT_EQ(cls->GetSkillList(2)->at(0), 21);
  EXPECT_TRUE(cls->GetSkillList(3)->empty());  // section 9 ends the reading
  // Section 9 stops more than the skill lists: the arrow and need-point lists stay empty too. A
  // missing skill file does not stop them, as the second load shows.
  EXPECT_TRUE(cls->GetArrowList(1)->empty());
  EXPECT_TRUE(cls->GetNeedPointList()->empty());
  EXPECT_EQ(cls->GetSkillList(6), nullptr);
  delete cls;
  cls = ClassSkillTables::Load("missing1", "arrowlist.txt", "need.txt");
  EXPECT_EQ(cls->GetArrowList(1)->size(), 20u);
  EXPECT_EQ(cls->GetNeedPointList()->size(), 12u);
  EXPECT_EQ(cls->GetNeedPointList()->at(5), 6);
  delete cls;
}

// Products stand before the '<' and materials after it, separated by '|'. The first product is
// item and count; a by-product is item, percent and count. Unused places are null.
TEST_F(Tables, Recipes) {
  Recipe* r = MakeItemBase::ParseLine("501:1|502:30:2<301:5|302:1", 8);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->productId, 501);
  EXPECT_EQ(r->productCount, 1);
  EXPECT_EQ(r->vigor, 8);
  ASSERT_NE(r->byProducts[0], nullptr);
  EXPECT_EQ(r->byProducts[0]->itemId, 502);
  EXPECT_EQ(r->byProducts[0]->percent, 30);
  EXPECT_EQ(r->byProducts[0]->count, 2);
  EXPECT_EQ(r->byProducts[1], nullptr);
  EXPECT_EQ(r->materials[0]->count, 5);
  EXPECT_EQ(r->materials[1]->itemId, 302);
  EXPECT_EQ(r->materials[2], nullptr);
  MakeItemBase::FreeRecipe(r);
  r = MakeItemBase::ParseLine("1:1|2:50|3:50:4|4:5|5:5|6:5|7:5<1:1|2:2|3:3|4:4|5:5|6:6|7:7", 9);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->byProducts[0]->count, 9);  // no third number: the previous one (the vigor)
  // The third by-product, 4:5, has no count and takes the 4 of the one before it.
  EXPECT_EQ(r->byProducts[2]->count, 4);
  EXPECT_EQ(r->byProducts[4]->itemId, 6);  // the seventh product is not read
  // Six materials are kept as well, so the seventh is dropped.
  EXPECT_EQ(r->materials[5]->itemId, 6);
  EXPECT_EQ(r->materials[5]->count, 6);
  MakeItemBase::FreeRecipe(r);
  // A line needs the '<' and something on both sides of it.
  for (const char* rejected : {"12", "501:1<", "<301:5"}) {
    Recipe* none = MakeItemBase::ParseLine(rejected, 0);
    EXPECT_EQ(none, nullptr) << rejected;
    MakeItemBase::FreeRecipe(none);
  }
  dir_.Write("make.txt", "[Weapons]\ntype=3\nvigor=12\nr1=501:1<301:5\nr2=bad\n[Other]\n");
  MakeItemBase::Create();
  ASSERT_TRUE(MakeItemBase::Load("make.txt"));
  // Group names ignore letter case.
  const RecipeGroup* g = MakeItemBase::Find("weapons");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kind, 3);
  // The line "bad" is skipped without leaving a gap, so index 1 is past the end.
  EXPECT_EQ(g->recipes->count, 1);
  // The vigor is set once for the section and passed on to its recipes.
  EXPECT_EQ(MakeItemBase::GetRecipe(g, 0)->vigor, 12);
  EXPECT_EQ(MakeItemBase::GetRecipe(g, 1), nullptr);
  EXPECT_EQ(MakeItemBase::GetRecipe(g, -1), nullptr);
  EXPECT_EQ(MakeItemBase::Find("none"), nullptr);
  MakeItemBase::Free();
  EXPECT_FALSE(MakeItemBase::Load("missing.txt"));
  MakeItemBase::Free();
}

TEST_F(Tables, ColoursAndBattlefields) {
  dir_.Write("c.txt", "[ColorTable]\ncount=3\ncolor0=255, 0, 0\ncolor2=0, 0, 255\n");
  g_baseColor = BaseColor::Load("c.txt");
  ASSERT_NE(g_baseColor, nullptr);
  ASSERT_EQ(g_baseColor->count, 3);
  // A colour missing from the file keeps its entry, as black, so color2 stays at index 2.
  EXPECT_EQ(BaseColor::GetPixel(1), 0);
  EXPECT_EQ(static_cast<BaseColorEntry*>(g_baseColor->items[2])->blue, 255);
  EXPECT_EQ(BaseColor::GetPixel(0), MakeColor(255, 0, 0));
  EXPECT_EQ(BaseColor::GetPixel(3), 0);
  BaseColor::Free(g_baseColor);
  g_baseColor = BaseColor::Load("missing.txt");
  EXPECT_EQ(g_baseColor, nullptr);
  // With no table loaded the lookup still answers 0, so it can be called before loading and after
  // a failed load.
  EXPECT_EQ(BaseColor::GetPixel(0), 0);

  dir_.Write("b.txt",
             "[b1]\nBattleID=3\nBattleName=战场\nBattleText=第一行\\n第二行\nForceNum=2\nForceName1=红\n"
             "ForcePoint1=10,20\nForceName2=蓝\nTime=5,6\nWinnerHonour=1,2,3\nWinnerItemID=7,700,8,800\n"
             "ResourceName1=矿\n"
             "[b2]\nBattleID=3\nBattleName=second\n[b3]\nBattleID=70000\n");
  BattleInfo* battles = BattleInfo::Load("b.txt");
  const BattleRecord* b = battles->Find(3);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "战场");
  // The file holds a backslash and an n, which the loader turns into a real line break.
  EXPECT_STREQ(b->description, "第一行\n第二行");
  ASSERT_EQ(b->forces->count, 2);
  EXPECT_EQ(static_cast<BattleForce*>(b->forces->items[0])->pointY, 20);
  EXPECT_STREQ(static_cast<BattleForce*>(b->forces->items[1])->name, "蓝");
  EXPECT_EQ(b->time[1], 6);
  EXPECT_EQ(b->winnerHonour[2], 3);
  EXPECT_EQ(b->winnerHonour[3], 0);
  // The list is read in pairs of item and second number: 7,700 and then 8,800.
  EXPECT_EQ(b->winnerItems[1].first, 8);
  EXPECT_EQ(b->winnerItems[1].second, 800);
  EXPECT_STREQ(b->resourceNames[0], "矿");
  EXPECT_EQ(battles->Find(static_cast<uint16_t>(70000)), nullptr);  // 70000 never matches a 16-bit id
  // The stored ID was not cut to 16 bits either; otherwise 70000 would be found as 4464.
  EXPECT_EQ(battles->Find(4464), nullptr);
  BattleInfo::Free(battles);
  battles = BattleInfo::Load("missing.txt");
  // Unlike the colours, a missing file gives an empty table here, which still has to be freed.
  EXPECT_EQ(battles->records->count, 0);
  EXPECT_EQ(battles->Find(3), nullptr);
  BattleInfo::Free(battles);
}

TEST_F(Tables, SkillIconDrawsItsFrameOnlyWhenItExists) {
  spritewriter::SpriteFile file;
  spritewriter::Frame f{4, 4, 0, 0, {}};
  for (int y = 0; y < 4; ++y) f.rows.push_back({spritewriter::RowItem::Run(std::vector<uint16_t>(4, 0xFFFF))});
  // Two frames mean the indexes 0 and 1, so icon 2 has no frame.
  file.frames = {f, f};
  ASSERT_TRUE(spritewriter::WriteFile(dir_.path() + "/skilllist.spr", file));
  Bitmap16* target = CreateBitmap16(8, 8, 0);
  // The target and clip are global drawing state. The clip's last row and column are included, so
  // 7 covers the whole 8 by 8 bitmap.
  SetRenderTarget(target);
  SetClipRect(0, 0, 7, 7);
  auto fill = [&](uint16_t v) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) target->rows[y][x] = v;
  };
  static int selectFrames = 0;
  selectFrames = 0;
  GetDataServices().drawSelectFrame = [](int, int, int frame, int) { selectFrames += frame == 1; };
  SkillRecord skill;
  for (uint32_t icon : {1u, 2u}) {
    // Refilling removes the previous icon; otherwise its white pixels would make icon 2 look
    // drawn.
    fill(0x1234);
    skill.icon = icon;
    DrawSkillIcon(&skill, 2, 2, 256, 0, 0, 1, nullptr, 0);
    // The 4 by 4 frame drawn at (2, 2) covers (3, 3) but not (0, 0).
    EXPECT_EQ(target->rows[3][3], icon == 1 ? 0xFFFF : 0x1234) << icon;
    EXPECT_EQ(target->rows[0][0], 0x1234);
  }
  // The loop runs twice but the count is 1, so the missing icon gets no overlay either.
  EXPECT_EQ(selectFrames, 1);  // no hero: the icon shows as cooling down
  FreeSkillTable(nullptr);     // drops the cached icon sprites
  // The target is reset before its bitmap is freed, so the global never points at released memory.
  ResetRenderTarget();
  FreeBitmap16(target);
}

}  // namespace
