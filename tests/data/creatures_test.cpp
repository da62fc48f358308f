// Monster templates and NPC speech lines.
#include <gtest/gtest.h>

#include <string>

#include "client/src/data/MonBase.h"
#include "client/src/data/NpcSpeechTable.h"
#include "tests/support/TempDir.h"

namespace {

// Loads monster templates and speech lines from INI text written into a temporary directory, then
// checks the lookups. Templates live in a table that the test owns and frees, while speech lives
// in one shared instance. A speech record remembers its position, so what NextLine returns depends
// on the calls made before it.
class CreatureTables : public ::testing::Test {
 protected:
  // The speech table is shared, so freeing it here keeps one test's sections out of the next.
  void TearDown() override { NpcSpeechTable::Free(); }
  testsupport::TempDir dir_;
};

TEST_F(CreatureTables, MonsterTemplatesAreFoundByIdAfterSorting) {
  dir_.Write("mon.clt",
             "[a]\nName=A\nSubName=a2\nID=30\nLevel=5\nwHPQuality=70000\n"
             "[b]\nID=10\nSkin=3\n"
             "[c]\nName=C\nID=20\nEvolutionTimes=2\n");
  MonBase* t = MonBase::Load("mon.clt");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Count(), 3);
  for (int id : {10, 20, 30}) ASSERT_NE(t->Find(id), nullptr) << id;
  EXPECT_EQ(t->Find(15), nullptr);
  EXPECT_STREQ(t->Find(30)->name, "A");
  EXPECT_STREQ(t->Find(30)->subName, "a2");
  // 70000 - 65536 = 4464.
  EXPECT_EQ(t->Find(30)->hpQuality, 4464) << "cut to 16 bits";
  EXPECT_EQ(t->Find(10)->name, nullptr) << "a missing name is none, not empty";
  EXPECT_EQ(t->Find(10)->skin, 3);
  EXPECT_EQ(t->Find(20)->evolutionTimes, 2);
  MonBase::Free(t);

  // A missing file still yields a table: lookups in it find nothing, and it has to be freed like a
  // full one.
  MonBase* empty = MonBase::Load("missing.clt");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Find(0), nullptr);
  MonBase::Free(empty);
}

TEST_F(CreatureTables, SpeechLinesTurnAndMissingLinesGiveNone) {
  dir_.Write("npc.ini",
             "[Smith]\nspeakcount=3\nspeaktime=500\nspeak1=one\nspeak2=two\nspeak3=three\n"
             "[Gap]\nspeakcount=3\nspeak1=one\nspeak3=three\nspeakcolor=10_20\n"
             "[One]\nspeakcount=1\nspeak1=only\n"
             "[Zero]\nspeakcount=0\nspeak1=never\n"
             "[Neg]\nspeakcount=-2\n"
             "[Smith]\nspeakcount=1\nspeak1=second section\n");
  NpcSpeechTable* t = NpcSpeechTable::Instance();
  t->Load("npc.ini");
  NpcSpeech* smith = t->Find("Smith");
  ASSERT_NE(smith, nullptr);
  EXPECT_EQ(smith->speakTime, 500);
  std::string got;
  // The fourth call wraps round to the first line. std::string cannot take a null line, so this
  // loop needs a section without gaps.
  for (int i = 0; i < 5; ++i) got += std::string(smith->NextLine()) + ",";
  EXPECT_EQ(got, "one,two,three,one,two,") << "the first section of a name is the one found";

  NpcSpeech* gap = t->Find("Gap");
  EXPECT_STREQ(gap->NextLine(), "one");
  EXPECT_EQ(gap->NextLine(), nullptr);
  EXPECT_STREQ(gap->NextLine(), "three");
  EXPECT_EQ(gap->red, 10);
  EXPECT_EQ(gap->green, 20);
  // The value holds two parts, so the third keeps 255.
  EXPECT_EQ(gap->blue, 255);
  EXPECT_EQ(smith->red, 255);

  EXPECT_STREQ(t->Find("One")->NextLine(), "only");
  EXPECT_STREQ(t->Find("One")->NextLine(), "only");
  EXPECT_EQ(t->Find("Zero")->NextLine(), nullptr);
  EXPECT_EQ(t->Find("Neg")->NextLine(), nullptr);
  EXPECT_EQ(t->Find("smith"), nullptr) << "letter case matters";
}

}  // namespace
