// The versioned record files (quests, skills) and the object type lists,
// written by the format writers and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/data/DataServices.h"
#include "client/src/data/QuestList.h"
#include "client/src/data/RecordCursor.h"
#include "client/src/data/skillList.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/windows/npc/QuestIndex.h"
#include "tests/support/TempDir.h"
#include "tools/formats/records/RecordWriter.h"

namespace {

using recordwriter::Quest;
using recordwriter::Skill;

// Builds quest, skill and type-list files in memory with the format writers, parses them and
// compares the fields that come back. Small owning structs hold the parsed quest and skill arrays
// and release them at the end of a scope, while the type lists are freed by hand. The tests vary
// the version tag, the record count in the head and the place where the data is cut. The later
// skill tests go through the global skill table and the replaceable data services, both of which
// the fixture resets after a test.
struct Quests {
  // The default member values are set before this body runs, so a parse that yields nothing leaves
  // a null array and a zero count for the destructor.
  explicit Quests(const std::vector<uint8_t>& bytes) { n = ParseQuestFile(bytes.data(), bytes.size(), &records); }
  ~Quests() { FreeQuestRecords(records, n); }
  QuestRecord** records = nullptr;
  int n = 0;
};

// Fills fields of old and new versions alike. The tag handed to the writer decides which of them
// reach the file, so a test can compare what was read with either the value here or the parser's
// default.
Quest SampleQuest(uint32_t id) {
  Quest q;
  q.id = id;
  q.minLevel = 10;
  q.jobMask = 3;
  q.giver = "村长";
  q.turnIn = "铁匠";
  q.title = "送信";
  q.headText = "head";
  q.rewardExp = 500;
  q.rewardMoney = 100;
  q.choice[0][0] = 3001;
  q.choice[0][1] = 2;
  q.fixed[4][0] = 4001;
  q.fixed[4][1] = 7;
  q.anyOf[1] = 77;
  q.v13Int3 = 13;
  q.v14Text = "v14";
  q.description = "说明";
  q.maxLevel = 60;
  // Differs from 2, the value a record gets when its version does not carry this field, so the two
  // cases can be told apart.
  q.restrictValue = 1;
  q.v19Int = 1919;
  q.v19Byte = 19;
  q.v1AText = "v1a";
  q.v1AShort = 0x1A1A;
  q.rewardFlags = 2;
  q.v1DInt = 0x1D;
  return q;
}

TEST(QuestFile, EmptyTextRecordSizes) {
  // With every text empty a head is 227 bytes, 0x11111113 529, 0x1111111D 799.
  struct Case {
    uint32_t tag;
    size_t recordSize;
  };
  for (Case c : {Case{0x11111112, 227}, Case{0x11111113, 529}, Case{0x1111111D, 799}}) {
    Quest q;
    q.id = 5;
    auto bytes = recordwriter::QuestFile(c.tag, {q, q});
    // Eight bytes of head come before the records, so two of 227 bytes make 8 + 454 = 462.
    ASSERT_EQ(bytes.size(), 8 + 2 * c.recordSize) << std::hex << c.tag;
    Quests parsed(bytes);
    EXPECT_EQ(parsed.n, 2) << std::hex << c.tag;
    // Starting at offset 8 puts the cursor on the first record. The record head takes 227 bytes
    // whatever the tag; the longer versions put their extra bytes after it.
    RecordCursor cursor(bytes.data(), bytes.size(), 8);
    QuestRecord r;
    EXPECT_EQ(ParseQuestRecordHead(&r, cursor), 227u);
    // This record is on the stack and belongs to no Quests, so its texts are released by hand.
    r.Free();
  }
}

// These three tags share one layout without the later fields. The sample sets a description,
// v13Int3 and a restrictValue of 1, yet the parsed record shows none, 0 and the default 2.
TEST(QuestFile, OldTagsParseAlike) {
  std::vector<Quest> quests = {SampleQuest(7), SampleQuest(8)};
  for (uint32_t tag : {0x11111111u, 0x11111112u, 0x22222222u}) {
    Quests parsed(recordwriter::QuestFile(tag, quests));
    ASSERT_EQ(parsed.n, 2) << std::hex << tag;
    // The second record is the one checked because it reads correctly only if the first was
    // consumed to its exact length.
    const QuestRecord* r = parsed.records[1];
    EXPECT_EQ(r->id, 8u);
    EXPECT_STREQ(r->giverNpc, "村长");
    EXPECT_STREQ(r->turnInNpc, "铁匠");
    EXPECT_STREQ(r->title, "送信");
    EXPECT_EQ(r->anyOfQuests[1], 77u);
    EXPECT_EQ(r->choiceRewards[0].itemId, 3001u);
    EXPECT_EQ(r->fixedRewards[4].count, 7u);
    EXPECT_EQ(r->restrictValue, 2);
    EXPECT_EQ(r->description, nullptr);
    EXPECT_EQ(r->v13Int3, 0u);
  }
}

// The versions build on one another: a row keeps the fields of the row above and may add more.
// Where a column is false, the record must hold the default and not bytes taken from a
// neighbouring field.
TEST(QuestFile, EveryVersionCarriesItsFields) {
  struct Case {
    uint32_t tag;
    bool description, level, v19, v1a, flags, v1d;
  };
  const Case cases[] = {
      {0x11111113, false, false, false, false, false, false}, {0x11111117, true, false, false, false, false, false},
      {0x11111118, true, true, false, false, false, false},   {0x11111119, true, true, true, false, false, false},
      {0x1111111A, true, true, true, true, false, false},     {0x1111111B, true, true, true, true, true, false},
      {0x1111111D, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    Quests parsed(recordwriter::QuestFile(c.tag, {SampleQuest(1), SampleQuest(2)}));
    ASSERT_EQ(parsed.n, 2) << std::hex << c.tag;
    const QuestRecord* r = parsed.records[1];
    // The trace prints the tag in decimal: 0x11111113 shows as 286331155.
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(r->id, 2u);
    EXPECT_EQ(r->v13Int3, 13u);
    EXPECT_EQ(r->description != nullptr, c.description);
    EXPECT_EQ(r->maxLevel, c.level ? 60 : 0);
    EXPECT_EQ(r->restrictValue, c.level ? 1 : 2);  // 0x11111117 leaves 0 and 2
    EXPECT_EQ(r->v19Int, c.v19 ? 1919u : 0u);
    EXPECT_EQ(r->v1AShort, c.v1a ? 0x1A1A : 0);
    EXPECT_EQ(r->rewardFlags, c.flags ? 2 : 0);
    EXPECT_EQ(r->v1DInt, c.v1d ? 0x1Du : 0u);
  }
}

// With flags 2 the money is multiplied by the level, 100 * 30 = 3000, and the experience stays 7.
// With flags 1 it is the other way round: the experience becomes 7 * 30 = 210 and the money stays
// 100.
TEST(QuestFile, RewardsPerLevel) {
  QuestRecord r;
  r.rewardMoney = 100;
  r.rewardExp = 7;
  r.rewardFlags = 2;
  EXPECT_EQ(r.GetRewardMoney(30), 3000u);
  EXPECT_EQ(r.GetRewardExp(30), 7u);
  r.rewardFlags = 1;
  EXPECT_EQ(r.GetRewardMoney(30), 100u);
  EXPECT_EQ(r.GetRewardExp(30), 210u);
}

TEST(QuestFile, CountsAndCutDataAreBounded) {
  // The last argument replaces the record count written into the head; without it the head tells
  // the real number.
  auto bytes = recordwriter::QuestFile(0x1111111D, {SampleQuest(1), SampleQuest(2), SampleQuest(3)}, 2);
  {
    Quests parsed(bytes);  // more records than the head says: the head wins
    EXPECT_EQ(parsed.n, 2);
  }
  // The head promises a million records but the bytes hold one. The count returned has to follow
  // the data, since the destructor frees that many.
  auto lying = recordwriter::QuestFile(0x1111111D, {SampleQuest(1)}, 1000000);
  {
    Quests parsed(lying);
    EXPECT_EQ(parsed.n, 1);
  }
  {
    auto three = recordwriter::QuestFile(0x1111111D, {SampleQuest(1), SampleQuest(2), SampleQuest(3)});
    three.resize(three.size() - 3);  // the last record runs past the data
    Quests parsed(three);
    EXPECT_EQ(parsed.n, 2);
  }
  // Sizes 0 and 4 are shorter than the head. Size 8 is a whole head, filled with 0x12 bytes, that
  // has no record behind it.
  for (size_t n : {0u, 4u, 8u}) {
    Quests parsed(std::vector<uint8_t>(n, 0x12));
    EXPECT_EQ(parsed.n, 0);
  }
}

// The records are stored as 30, 10, 20, so a lookup cannot count on the order of the file. The
// file is written under the directory's path but loaded by its bare name.
TEST(QuestFile, IndexFindsByIdAndMissingFileReadsNothing) {
  testsupport::TempDir dir;
  recordwriter::WriteFileBytes(dir.path() + "/q.txt",
                               recordwriter::QuestFile(0x1111111D, {SampleQuest(30), SampleQuest(10), SampleQuest(20)}));
  EXPECT_EQ(QuestIndex::Load("q.txt"), 3);
  ASSERT_NE(QuestIndex::FindQuest(20), nullptr);
  EXPECT_EQ(QuestIndex::FindQuest(20)->id, 20u);
  EXPECT_EQ(QuestIndex::FindQuest(21), nullptr);
  // Any recognisable non-null address would do here; it is compared and never followed. It shows
  // that a failed read leaves the caller's pointer unwritten, so callers must go by the returned
  // count before they use the array.
  QuestRecord** untouched = reinterpret_cast<QuestRecord**>(&dir);
  QuestRecord** records = untouched;
  EXPECT_EQ(ReadQuestFile("missing.txt", &records), 0);
  EXPECT_EQ(records, untouched);
  // A failed load also empties the index: quest 20 was found a few lines above and is gone now.
  EXPECT_EQ(QuestIndex::Load("missing.txt"), 0);
  EXPECT_EQ(QuestIndex::FindQuest(20), nullptr);
  QuestIndex::Free();
}

// ---- skills ----

struct Skills {
  // The parser hands over an array of separately allocated records, which the destructor takes
  // apart.
  explicit Skills(const std::vector<uint8_t>& bytes) { n = ParseSkillFile(bytes.data(), bytes.size(), &records); }
  ~Skills() {
    // The records go before the array that points to them. With a count of 0 the loop does
    // nothing, and delete[] accepts a null array.
    for (int i = 0; i < n; ++i) delete records[i];
    delete[] records;
  }
  SkillRecord** records = nullptr;
  int n = 0;
};

// Sets fields of all the versions under test; as with quests, the tag picks those that are
// written. Values such as levelMode 2 and v19Byte 7 differ from the parser's defaults of 0 and 1.
Skill SampleSkill(uint32_t id) {
  Skill s;
  s.name = "火球术";
  s.id = id;
  s.level = 3;
  s.icon = 2;
  s.description = "desc";
  s.action = "Magic";
  s.cooldown = 3000;
  s.cooldownGroup = 9;
  // The values run from 101 to 142, so a parameter shows its own index: number 13 holds 113. All
  // fit in a byte, whichever width the field has.
  for (int i = 1; i <= 42; ++i) s.params[i] = static_cast<uint32_t>(100 + i) & 0xFF;
  s.triples[0][0] = 11;
  s.triples[0][1] = 12;
  s.triples[3][2] = 43;
  s.text7 = "t7";
  s.hpEffect = -250.0f;
  s.manaCost = -0.5f;
  s.v12Byte = 0x12;
  s.v14Int = 0x14;
  s.levelMode = 2;
  s.v16Ints[11] = 0x16;
  s.v17Int = 0x17;
  s.v16Bytes[3] = 0x61;
  s.v18Int = 0x18;
  s.v19Byte = 7;
  return s;
}

// Each row keeps the fields of the row above and adds one. The wide column is about the triples:
// 0x11111112 carries just the first number of a triple, while 0x11111113 and later carry all
// three.
TEST(SkillFile, EveryTagAndTheHeadlessForm) {
  struct Case {
    uint32_t tag;
    bool wide, v14, v15, v16, v17, v18, v19;
  };
  const Case cases[] = {
      {0x11111111, false, false, false, false, false, false, false},  // headless
      {0x11111112, false, false, false, false, false, false, false},
      {0x11111113, true, false, false, false, false, false, false},
      {0x11111114, true, true, false, false, false, false, false},
      {0x11111115, true, true, true, false, false, false, false},
      {0x11111116, true, true, true, true, false, false, false},
      {0x11111117, true, true, true, true, true, false, false},
      {0x11111118, true, true, true, true, true, true, false},
      {0x11111119, true, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Skills parsed(recordwriter::SkillFile(c.tag, {SampleSkill(1), SampleSkill(2)}));
    ASSERT_EQ(parsed.n, 2);
    const SkillRecord* r = parsed.records[1];
    EXPECT_EQ(r->id, 2u);
    EXPECT_STREQ(r->GetName(), "火球术");
    EXPECT_STREQ(r->action, "Magic");
    EXPECT_EQ(r->cooldownGroup, 9);
    EXPECT_EQ(r->param13, 113u);
    EXPECT_EQ(r->param42, 142);
    EXPECT_EQ(r->triple1[0], 11u);
    // In the narrow form the 11 is read and the 12 is left at 0. Reading three numbers there would
    // shift the fields that follow.
    EXPECT_EQ(r->triple1[1], c.wide ? 12u : 0u);
    EXPECT_EQ(r->triple4[2], c.wide ? 43u : 0u);
    EXPECT_FLOAT_EQ(r->hpEffect, -250.0f);
    EXPECT_STREQ(r->text7, "t7");
    // The sample never sets this text, and an empty text comes back as an empty string, not as
    // null.
    EXPECT_STREQ(r->text6, "");
    EXPECT_EQ(r->v12Byte, c.tag == 0x11111111 ? 0 : 0x12);
    EXPECT_EQ(r->v14Int, c.v14 ? 0x14u : 0u);
    EXPECT_EQ(r->levelMode, c.v15 ? 2 : 0);
    EXPECT_EQ(r->v16Ints[11], c.v16 ? 0x16u : 0u);
    EXPECT_EQ(r->v16Bytes[3], c.v16 ? 0x61 : 0);
    EXPECT_EQ(r->v17Int, c.v17 ? 0x17u : 0u);
    EXPECT_EQ(r->v18Int, c.v18 ? 0x18u : 0u);
    // A file without this byte gives 1, not 0.
    EXPECT_EQ(r->v19Byte, c.v19 ? 7 : 1);
  }
}

TEST(SkillFile, HeadlessNameStartingWithATagByteRun) {
  Skill s = SampleSkill(4);
  // Four 0x11 bytes read as one 32-bit number give 0x11111111, which looks like a version tag. In
  // a headless file they belong to the name, so all five characters must come back.
  s.name = std::string("\x11\x11\x11\x11") + "x";
  Skills parsed(recordwriter::SkillFile(0, {s}));
  ASSERT_EQ(parsed.n, 1);
  EXPECT_EQ(std::string(parsed.records[0]->name), s.name);
  EXPECT_EQ(parsed.records[0]->id, 4u);
}

TEST(SkillFile, CutRecordsAndLyingCountsAreDropped) {
  // The head says 2 although three records follow, so the third is not read.
  auto bytes = recordwriter::SkillFile(0x11111119, {SampleSkill(1), SampleSkill(2), SampleSkill(3)}, 2);
  {
    Skills parsed(bytes);
    EXPECT_EQ(parsed.n, 2);
  }
  {
    // The largest signed 32-bit count must not decide how many records are returned; the data
    // holds one.
    Skills parsed(recordwriter::SkillFile(0x11111119, {SampleSkill(1)}, 0x7FFFFFFF));
    EXPECT_EQ(parsed.n, 1);
  }
  auto headless = recordwriter::SkillFile(0, {SampleSkill(1), SampleSkill(2)});
  // A headless file has no count, so the end of the data is the only limit. One missing byte makes
  // the second record incomplete, and it is dropped whole.
  headless.pop_back();
  {
    Skills parsed(headless);
    EXPECT_EQ(parsed.n, 1);
  }
}

TEST(SkillFile, HeadlessFormStopsAtItsLimit) {
  // A headless file of 65,536 minimal records keeps 65,535 of them.
  Skill tiny;
  tiny.name = "";
  tiny.action = "";
  auto one = recordwriter::SkillFile(0, {tiny});
  std::vector<uint8_t> bytes;
  // Reserving the full size first avoids growing and copying the buffer during 65,536 inserts.
  bytes.reserve(one.size() * 65536);
  for (int i = 0; i < 65536; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
  Skills parsed(bytes);
  EXPECT_EQ(parsed.n, 65535);
}

// Puts four skills into the global table that the lookup, learned-list and tooltip functions read.
// Skill 10 names skill 20 as its next level, which the tooltip tests rely on.
class SkillTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Skill a = SampleSkill(10), b = SampleSkill(20), c = SampleSkill(30), big = SampleSkill(70000);
    a.nextLevelSkill = 20;
    b.name = "火球术二";
    b.level = 4;
    b.skillPoints = 9;
    b.description = "下一级";
    auto bytes = recordwriter::SkillFile(0x11111119, {a, b, c, big});
    SkillRecord** records = nullptr;
    int n = ParseSkillFile(bytes.data(), bytes.size(), &records);
    g_skillTable = PtrArray::Create();
    // The table takes over the record pointers; FreeSkillTable releases them later.
    for (int i = 0; i < n; ++i) PtrArray::Add(g_skillTable, records[i]);
    // Only the array goes here. Deleting the records as well would leave the table with dead
    // pointers.
    delete[] records;
  }
  void TearDown() override {
    FreeSkillTable(g_skillTable);
    g_skillTable = nullptr;
    // The tests install lambdas over static or local data, so the services go back to their
    // defaults before another test can call them.
    GetDataServices() = DataServices{};
  }
  SkillRecord* Get(uint16_t id) { return FindSkill(g_skillTable, id); }
};

TEST_F(SkillTable, FindByShortKey) {
  ASSERT_NE(Get(20), nullptr);
  EXPECT_EQ(Get(20)->level, 4);
  EXPECT_EQ(Get(21), nullptr);
  // The cast turns 70000 into 4464. The table keeps the full number, so the two do not match.
  EXPECT_EQ(Get(static_cast<uint16_t>(70000)), nullptr);  // 70000 is never found
  EXPECT_EQ(FindSkill(nullptr, 20), nullptr);
}

// The order of steps matters: the entries are added out of order, refused entries must leave the
// count at 3, and the update and removal then work on that list.
TEST_F(SkillTable, LearnedListStaysSortedAndRefusesUnknownAndTwice) {
  // The slot is byte 0, and the skill is bytes 1 and 2, low byte first, so 0x34 0x12 gives 0x1234.
  // Progress starts at byte 9 and the owner at byte 13, where four 0xFF bytes give -1.
  const uint8_t wire[kLearnedSkillSize] = {5, 0x34, 0x12, 9, 9, 9, 9, 9, 9, 16, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  LearnedSkill decoded = DecodeLearnedSkill(wire);
  EXPECT_EQ(decoded.slot, 5);
  EXPECT_EQ(decoded.skillId, 0x1234);
  EXPECT_EQ(decoded.progress, 16u);
  EXPECT_EQ(decoded.owner, -1);
  PtrArray* list = NewLearnedSkillList();
  uint8_t slot = 1;
  // Slots 1, 2 and 3 go to skills 30, 10 and 20, so slot order and skill order differ.
  for (uint16_t id : {30, 10, 20}) {
    LearnedSkill e{};
    e.slot = slot++;
    e.skillId = id;
    e.owner = -1;
    // The entry is gone after each turn of the loop but the list is read later, so the list cannot
    // keep this pointer.
    EXPECT_NE(AddLearnedSkill(list, &e), nullptr);
  }
  LearnedSkill again{};
  again.slot = 9;
  again.skillId = 10;
  // A new slot number does not help: the skill itself is already in the list.
  EXPECT_EQ(AddLearnedSkill(list, &again), nullptr);
  LearnedSkill unknown{};
  unknown.skillId = 11;
  // Skill 11 is not in the global table, so it cannot be learned.
  EXPECT_EQ(AddLearnedSkill(list, &unknown), nullptr);
  ASSERT_EQ(list->count, 3);
  EXPECT_EQ(static_cast<LearnedSkill*>(list->items[0])->skillId, 10);
  EXPECT_EQ(static_cast<LearnedSkill*>(list->items[1])->skillId, 20);
  EXPECT_EQ(static_cast<LearnedSkill*>(list->items[2])->skillId, 30);
  LearnedSkill update{};
  update.slot = 2;
  update.skillId = 10;
  update.progress = 55;
  UpdateLearnedSkill(list, &update);
  EXPECT_EQ(FindLearnedSkill(list, 10)->progress, 55u);
  // The argument is a slot, not a position. Slot 2 is skill 10; position 2 would have been skill
  // 30.
  RemoveLearnedSkill(list, 2);
  EXPECT_EQ(FindLearnedSkillByNumber(list, 2), nullptr);
  EXPECT_EQ(list->count, 2);
  FreeLearnedSkillList(list);
}

// A cost or effect of size up to 1 is a share of the maximum, and a larger one is an absolute
// amount: -0.5 gives 50%, -120 gives 120, and exactly 1.0 still means 100%. A positive effect
// heals and a negative one does damage. Times are in milliseconds, so 1500 shows as 1.5 seconds.
TEST_F(SkillTable, TooltipLines) {
  struct Case {
    float manaCost, hpEffect;
    uint32_t castTime, cooldown;
    const char* expected;
  };
  const Case cases[] = {
      {-0.5f, 0, 0, 0, "需要50%法力"},
      {-120.0f, 0, 0, 0, "需要120法力"},
      {0, 1.0f, 0, 0, "回复目标最大生命值100%的生命"},
      {0, 300.0f, 0, 0, "回复目标300的生命"},
      {0, -0.25f, 0, 0, "对目标造成最大生命值25%的伤害"},
      {0, 0, 1500, 3000, "1.5秒施法      \x01(255,255,255)3.0秒冷却 "},
      {0, 0, 0, 3000, "冷却时间3.0秒 "},
  };
  SkillRecord* s = Get(30);
  // All four fields are set in each case because the cases share one record, and a value left over
  // would add its own line.
  for (const Case& c : cases) {
    s->manaCost = c.manaCost;
    s->hpEffect = c.hpEffect;
    s->castTime = c.castTime;
    s->cooldown = c.cooldown;
    std::string text = SkillTooltipText(s, -1, 0, 0, 1, 0);
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

TEST_F(SkillTable, TooltipTitlesNextLevelAndItems) {
  // Static, so that the lambda can read it without a capture.
  static int level = 50;
  GetDataServices().characterLevel = [] { return level; };
  GetDataServices().itemTemplateName = [](uint32_t id) -> const char* { return id == 500 ? "灵石" : nullptr; };
  // One item is held while two are required, which puts the item line in red.
  GetDataServices().countItemsOfTemplate = [](uint32_t) { return 1; };
  SkillRecord* s = Get(10);
  s->requiredItem = 500;
  s->requiredItemCount = 2;
  s->requiredLevel = 60;
  s->levelMode = 0;
  std::string learned = SkillTooltipText(s, -1, 0, 1, 1, 0);
  // Searching backwards from position 0 matches only at the start, so this checks the title as a
  // prefix.
  EXPECT_EQ(learned.rfind("\x01(0,255,0)火球术\x01(255,255,255)(等级3)", 0), 0u) << learned;
  EXPECT_NE(learned.find("\n\x01(255,0,0)需要物品:灵石 数量:2"), std::string::npos);
  EXPECT_NE(learned.find("\n\x01(0,255,0)火球术二\x01(255,255,255)(等级4)"), std::string::npos);
  // The 0 is the required level of skill 20, the next level; skill 10 itself was given 60.
  EXPECT_NE(learned.find("\n\x01(219,0,141)需要人物等级:0"), std::string::npos);
  EXPECT_NE(learned.find("\n\x01(255,255,0)下一级"), std::string::npos);
  EXPECT_EQ(learned.find("提升此技能需要技能点"), std::string::npos);
  // Level carried by the learned entry: the title shows the progress.
  EXPECT_EQ(SkillTooltipText(Get(30), -1, 4, 0, 1, 0).rfind("\x01(0,255,0)火球术\x01(255,255,0)(等级4 已满级)", 0), 0u);
  // The last argument, 12, is the number of points quoted in the activation line.
  std::string treasure = SkillTooltipText(Get(30), 5, 0, 0, 0, 12);
  EXPECT_EQ(treasure.rfind("\x01(0,255,0)火球术\x01(200,200,200)(此技能尚未激活)", 0), 0u);
  EXPECT_NE(treasure.find("累计消耗技能点数12可激活此阶技能"), std::string::npos);
  EXPECT_NE(treasure.find("元灵值"), std::string::npos);
  // A long description grows the text instead of being cut at 1024 bytes.
  std::string longText(3000, 'a');
  // The record owns its description, so the old one is freed and the new one is allocated with the
  // matching function.
  MemFree(s->description);
  s->description = MemStrDup(longText.c_str());
  EXPECT_NE(SkillTooltipText(s, -1, 0, 0, 1, 0).find(longText), std::string::npos);
  std::string shown;
  // The lambda cannot capture, so it reaches the local string through a static pointer. TearDown
  // removes the service before anything could show a tooltip through it again.
  static std::string* sink = &shown;
  GetDataServices().showTooltip = [](int, int, const char* text) { *sink = text; };
  BuildSkillTooltip(s, 10, 10, -1, 0, 0, 1, 0);
  EXPECT_EQ(shown, SkillTooltipText(s, -1, 0, 0, 1, 0));
}

// A hovered skill's text is built once and again only when the skill, the
// arguments, the held count of its item or the character's level change.
TEST_F(SkillTable, TooltipTextKeptWhileHovered) {
  static int level = 50, held = 1;
  static std::string shown;
  GetDataServices().characterLevel = [] { return level; };
  GetDataServices().countItemsOfTemplate = [](uint32_t) { return held; };
  GetDataServices().itemTemplateName = [](uint32_t) -> const char* { return "灵石"; };
  GetDataServices().showTooltip = [](int, int, const char* text) { shown = text; };
  SkillRecord* s = Get(10);
  s->requiredItem = 500, s->requiredItemCount = 2, s->requiredLevel = 60;
  uint32_t progress = 3;
  BuildSkillTooltip(s, 10, 10, -1, progress, 0, 1, 0);
  uint64_t built = SkillTooltipTextsBuilt();
  // The position moves with each frame and still nothing is rebuilt: where the tooltip stands is
  // not part of what decides its text.
  for (int frame = 0; frame < 5; ++frame) BuildSkillTooltip(s, 10 + frame, 10, -1, progress, 0, 1, 0);
  EXPECT_EQ(SkillTooltipTextsBuilt(), built) << "an unchanged hover builds nothing";
  struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"character level", [] { level = 60; }},
      {"items held", [] { held = 2; }},
      {"proficiency", [&] { progress = 4; }},
      {"the record", [&] { s->cooldown = 4000; }},
      {"its description", [&] {
         // The new string may land at the address just freed, so a changed description has to be
         // noticed by its content and not by its pointer alone.
         MemFree(s->description);
         s->description = MemStrDup("新的说明");
       }},
      {"the next level's record", [&] { Get(20)->skillPoints = 11; }},
  };
  for (const auto& c : changes) {
    c.apply();
    BuildSkillTooltip(s, 10, 10, -1, progress, 0, 1, 0);
    // The changes pile up on one record, and each must cost exactly one build, so the expected
    // number rises by one per turn.
    EXPECT_EQ(SkillTooltipTextsBuilt(), ++built) << c.change;
    // Asking for the text directly does not raise the counter; otherwise the check after the
    // second hover would fail.
    EXPECT_EQ(shown, SkillTooltipText(s, -1, progress, 0, 1, 0)) << c.change;
    BuildSkillTooltip(s, 10, 10, -1, progress, 0, 1, 0);
    EXPECT_EQ(SkillTooltipTextsBuilt(), built) << c.change << ", shown again";
  }
  // Another skill, then back: each shows its own text.
  BuildSkillTooltip(Get(30), 10, 10, -1, 0, 0, 1, 0);
  EXPECT_EQ(shown, SkillTooltipText(Get(30), -1, 0, 0, 1, 0));
  BuildSkillTooltip(s, 10, 10, -1, progress, 0, 1, 0);
  EXPECT_EQ(shown, SkillTooltipText(s, -1, progress, 0, 1, 0));
}

// ---- type lists ----

TEST(TypeLists, GapsAreNotFoundAndNamesLoseTheClientDataPrefix) {
  // An entry is found only where its ID equals its position. Entry b has ID 5 but stands at
  // position 1, so neither 5 nor 1 finds it, and GetAt is the way to reach it.
  recordwriter::ObjectEntry a, b;
  a.id = 0;
  a.outside = ".\\clientdata\\tree.spr";
  a.inside = "";
  a.sound = ".\\ClientData\\wind.wav";
  a.leftOfPos = 40;
  a.aboveOfPos = 90;
  a.width = 80;
  b.id = 5;
  b.outside = "house_out.spr";
  b.inside = ".\\CLIENTDATA\\house_in.spr";
  auto bytes = recordwriter::ObjectListFile({a, b});
  ObjectTypeList* list = ParseObjectList(bytes.data(), bytes.size());
  ASSERT_EQ(list->entries->count, 2);
  EXPECT_EQ(list->Find(5), nullptr);
  EXPECT_EQ(list->Find(1), nullptr);
  EXPECT_EQ(list->Find(-1), nullptr);
  auto* tree = static_cast<ObjectType*>(list->Find(0));
  ASSERT_NE(tree, nullptr);
  // The prefix goes whatever its letter case, but the sound name further down keeps it.
  EXPECT_STREQ(tree->outsideSprite, "tree.spr");
  EXPECT_EQ(tree->insideSprite, nullptr);
  EXPECT_STREQ(tree->soundName, ".\\ClientData\\wind.wav");
  // The writer's offsets come back with their sign turned: 40 to the left becomes -40.
  EXPECT_EQ(tree->boxX, -40);
  EXPECT_EQ(tree->boxY, -90);
  EXPECT_EQ(tree->width, 80);
  EXPECT_STREQ(static_cast<ObjectType*>(list->GetAt(1))->insideSprite, "house_in.spr");
  FreeObjectList(list);
  // A tail cut inside a record is dropped.
  bytes.resize(bytes.size() - 1);
  list = ParseObjectList(bytes.data(), bytes.size());
  EXPECT_EQ(list->entries->count, 1);
  FreeObjectList(list);
}

TEST(TypeLists, CreatureDigitsLooksAndActionFiles) {
  testsupport::TempDir dir;
  dir.Write("other2player.txt", "[guard]\nweapon=3\nhand=2\ndress=0x10\nhorse=4\neffect=5\nsex=1\n");
  static std::vector<std::string> asked;
  // The vector is static so the lambda can reach it, and is cleared because it outlives the test
  // body.
  asked.clear();
  GetDataServices().cacheActionFile = [](const char* path) { asked.push_back(path); };
  std::vector<recordwriter::CreatureEntry> entries = {
      {0, "0110000_wolf", ".\\ClientData\\monster\\wolf", 7},
      {1, "player_guard", "npc\\guard", 0},
      {2, "player_nobody", "npc\\x", 0},
      {3, "1234567890_long", "m\\long", 0},
      {4, "plain", "m\\plain", 0},
  };
  auto bytes = recordwriter::CreatureListFile(entries);
  ObjectTypeList* list = ParseCreatureList(bytes.data(), bytes.size());
  ASSERT_EQ(list->entries->count, 5);
  auto* wolf = static_cast<CreatureType*>(list->Find(0));
  EXPECT_STREQ(wolf->folder, "monster\\wolf");
  EXPECT_EQ(wolf->speed, 7);
  // The seven digits before the underscore fill the first places, and the last two stay 0.
  const uint8_t wolfDigits[9] = {0, 1, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(wolf->digits, wolfDigits, 9), 0);
  auto* guard = static_cast<CreatureType*>(list->Find(1));
  ASSERT_NE(guard->look, nullptr);
  // The dress value is written as 0x10 and read as hexadecimal.
  EXPECT_EQ(guard->look->bytes[3], 0x10);
  EXPECT_EQ(guard->look->bytes[8], 1);
  // A creature with a look from the text file gets no digits from its name.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(guard->GetDigit(i), 0);
  auto* nobody = static_cast<CreatureType*>(list->Find(2));
  EXPECT_EQ(nobody->look, nullptr);
  // No section is called nobody, so the name is read as digits after all. The letters before the
  // underscore count as characters minus 48: 'p' gives 112 - 48 = 64.
  EXPECT_EQ(nobody->GetDigit(0), static_cast<uint8_t>('p' - 48));
  EXPECT_EQ(nobody->GetDigit(5), static_cast<uint8_t>('r' - 48));
  EXPECT_EQ(nobody->GetDigit(6), 0);
  // Ten characters before the underscore are more than the nine places, and "plain" has no
  // underscore. Both give zeros throughout.
  for (int id : {3, 4})
    for (int i = 0; i < 9; ++i) EXPECT_EQ(static_cast<CreatureType*>(list->Find(id))->GetDigit(i), 0);
  EXPECT_EQ(wolf->GetDigit(9), 0);
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_EQ(asked[0], "monster\\wolf\\action.act");
  FreeCreatureList(list);
  // This test has no fixture, so it restores the services itself.
  GetDataServices() = DataServices{};
}

TEST(TypeLists, ChunksKeepEmptyStagesAndCutTails) {
  recordwriter::ChunkEntry e;
  for (int i = 1; i < 11; ++i) e.header[i] = i * 10;
  e.stages = {{{1, 2, 3}, {4, 5, 6}}, {}, {{7, 8, 9}}};
  auto bytes = recordwriter::ChunkListFile({e, e});
  ObjectTypeList* list = ParseChunkList(bytes.data(), bytes.size());
  ASSERT_EQ(list->entries->count, 2);
  auto* chunk = static_cast<ChunkType*>(list->GetAt(1));
  // The test fills the header from index 1 on; index 0 comes back as the number of stages.
  EXPECT_EQ(chunk->header[0], 3);
  EXPECT_EQ(chunk->header[10], 100);
  ASSERT_EQ(chunk->stages->count, 3);
  // The empty stage keeps its place. Dropping it would move the third stage to index 1.
  EXPECT_EQ(static_cast<PtrArray*>(chunk->stages->items[1])->count, 0);
  auto* last = static_cast<ChunkElement*>(static_cast<PtrArray*>(chunk->stages->items[2])->items[0]);
  EXPECT_EQ(last->dy, 9);
  EXPECT_EQ(list->GetAt(2), nullptr);
  FreeChunkList(list);
  // Cut inside the last element: the second entry keeps what was whole.
  bytes.resize(bytes.size() - 5);
  list = ParseChunkList(bytes.data(), bytes.size());
  ASSERT_EQ(list->entries->count, 2);
  chunk = static_cast<ChunkType*>(list->GetAt(1));
  EXPECT_EQ(static_cast<PtrArray*>(chunk->stages->items[2])->count, 0);
  FreeChunkList(list);
  // Cut inside a header: that entry is dropped.
  bytes.resize(4 + 20);
  list = ParseChunkList(bytes.data(), bytes.size());
  EXPECT_EQ(list->entries->count, 0);
  FreeChunkList(list);
}

}  // namespace
