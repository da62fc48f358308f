// The local character in the running game stage: the server's messages come
// from the scripted game server over loopback and pass the stage's chain;
// the answers are read back from the server's side.
#include <gtest/gtest.h>

#include "client/src/windows/npc/QuestMenu.h"

#include "client/src/windows/social/ClientHome.h"

#include <fstream>
#include <sstream>

#include "client/src/map/map.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/skillList.h"
#include "client/src/player/FriendNoticeQueue.h"
#include "client/src/player/ItemList.h"
#include "client/src/windows/social/RelationList.h"
#include "platform/sys/shell.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"

namespace {

namespace gp = gamepeer;

// Drives the running game stage by messages. A test calls Enter, delivers a message by its main
// and sub number with a body built by gp, and then reads g_character, the shown texts or the
// frames the client sent back. Enter comes first because the checks need a character with kHeroId
// and a loaded map. Deliver is asserted so that a failed delivery ends the test before it reads
// old state.
class CharacterStage : public testsupport::GameHarness {
 protected:
  // The hero's base record and map 1 at (1200, 900), as the world sends them.
  void Enter() {
    // The record goes before the map change. A record with a new id sets mapIndex back to -1, as
    // the reset test shows, so the other order could lose the place again.
    gp::BaseRecord r;
    r.characterId = kHeroId;
    r.name = "勇者";
    r.level = 12;
    // Later tests count from these values: experience 500 is the base for the gain and loss texts,
    // level 12 the base for the level-up.
    r.experience = 500;
    ASSERT_TRUE(Deliver(64, 6, gp::BaseRecordBody(r)));
    gp::MapChange m;
    m.mapIndex = 1, m.x = 1200, m.y = 900, m.region = 2;
    ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(m)));
    ASSERT_NE(GameStage::CurrentMap(), nullptr);
  }
};

TEST(CharacterRecord, ANewRecordHoldsItsInitialValues) {
  Character::Create();
  Character* c = g_character;
  // These fields start at something other than zero, so a record that is just zeroed would fail
  // here.
  EXPECT_EQ(c->level, 255);
  EXPECT_EQ(c->mapIndex, -1);
  EXPECT_EQ(c->attackRange, 64);
  for (int f : c->serverFactors) EXPECT_EQ(f, 100);
  EXPECT_EQ(c->merit, -1);
  // The active list is the bag itself, not a second list: the pointers are compared.
  EXPECT_EQ(c->activeList, c->bag);
  EXPECT_EQ(c->bag->m_capacity, 252);
  EXPECT_TRUE(c->bag->m_isBag);
  EXPECT_EQ(c->alternateList->m_capacity, 12);
  EXPECT_EQ(c->warehouse->m_capacity, 252);
  EXPECT_EQ(c->positionToken, -1);
  EXPECT_EQ(c->countdownEnd, -1);
  // Mall counters: a listed id changes its value, no second record.
  c->SetMallCounter(5, 1);
  c->SetMallCounter(5, 9);
  ASSERT_EQ(c->mallCounters.size(), 1u);
  EXPECT_EQ(c->FindMallCounter(5)->value, 9);
  // Pets: the first record of an id is found; taking it does not free it.
  for (int i = 0; i < 2; ++i) {
    // A pet is a raw block with its id at offset 4. Byte 8 serves here as a mark to tell the two
    // records with id 77 apart. The blocks come from calloc because the taken one is given to free
    // below.
    auto* pet = static_cast<uint8_t*>(std::calloc(388, 1));
    PutU32(pet + 4, 77);
    pet[8] = static_cast<uint8_t>(i);
    PtrArray::Add(c->pets, pet);
  }
  auto* first = static_cast<uint8_t*>(c->FindPet(77));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[8], 0);
  // Taking removes the record from the list, so the count goes from 2 to 1, and the caller now
  // owns the block. The second record with id 77 stays in the list.
  void* taken = c->TakePet(77);
  EXPECT_EQ(taken, first);
  EXPECT_EQ(c->pets->count, 1);
  std::free(taken);
  Character::Destroy();
}

TEST_F(CharacterStage, BaseRecordOfAnotherIdResetsFirstTheSameIdDoesNot) {
  Enter();
  Character* c = g_character;
  EXPECT_EQ(std::string(c->name), "勇者");
  EXPECT_EQ(c->level, 12);
  // Things the reset must empty, and things it must keep.
  c->bag->m_money = 3;
  LearnedSkill skill{};
  skill.slot = 1;
  skill.skillId = 100;
  AddLearnedSkill(c->learnedSkills, &skill);
  // The pointer is kept to tell lists that stayed from lists that were made anew.
  RelationList* lists = c->relationLists[0];
  PtrArray::Add(c->pets, std::calloc(388, 1));
  c->hideMonsters = 1;
  c->SetCooldown(10, 5000);

  gp::BaseRecord same;
  same.characterId = kHeroId;
  same.name = "勇者";
  same.level = 13;
  ASSERT_TRUE(Deliver(64, 6, gp::BaseRecordBody(same)));
  EXPECT_EQ(c->level, 13);
  EXPECT_EQ(c->bag->m_money, 3) << "the same id keeps the containers";
  EXPECT_EQ(c->relationLists[0], lists);

  gp::BaseRecord other;
  other.characterId = 8;
  other.name = "药师";
  other.level = 25;
  ASSERT_TRUE(Deliver(64, 6, gp::BaseRecordBody(other)));
  EXPECT_EQ(c->id, 8u);
  EXPECT_EQ(c->level, 25);
  // The reset leaves -1 as the money, not 0 and not the 3 set above.
  EXPECT_EQ(c->bag->m_money, -1);
  EXPECT_EQ(c->learnedSkills->count, 0);
  // After a reset the lists must exist, but the pointer saved above is not compared: it may belong
  // to a list that is gone.
  EXPECT_NE(c->relationLists[0], nullptr);
  // The reset takes the place away as well, so a character with a new id needs another map change.
  EXPECT_EQ(c->mapIndex, -1);
  EXPECT_EQ(c->pets->count, 1) << "pets survive a reset";
  EXPECT_EQ(c->hideMonsters, 1);
  EXPECT_TRUE(c->IsGroupCoolingDown(10)) << "cooldowns survive a reset";
}

TEST_F(CharacterStage, MapChangeForTheLoadedMapOnlyMovesThePosition) {
  Enter();
  // The pointer is saved because a message for the same map must leave this very object in place.
  Map* map = GameStage::CurrentMap();
  EXPECT_EQ(map->m_id, 1);
  EXPECT_EQ(g_character->map, map);
  EXPECT_EQ(g_character->x, 1200);
  EXPECT_EQ(g_character->y, 900);
  EXPECT_EQ(g_character->zoneIndex, 2);
  // The camera centred on the place.
  EXPECT_EQ(map->m_cameraX + map->m_viewW / 2, 1200);
  // The camera values are the top left corner of the view, so the centre is the corner plus half
  // the view. With a view 800 wide, the place 1200 needs m_cameraX 800.
  EXPECT_EQ(map->m_cameraY + map->m_viewH / 2, 900);
  gp::MapChange again;
  again.mapIndex = 1, again.x = 640, again.y = 320, again.region = 2;
  ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(again)));
  EXPECT_EQ(GameStage::CurrentMap(), map) << "not reloaded";
  EXPECT_EQ(g_character->x, 640);
  EXPECT_EQ(g_character->y, 320);
  gp::MapChange two;
  two.mapIndex = 2, two.x = 300, two.y = 200;
  ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(two)));
  // Another index brings another map, so the current map is fetched again here instead of using
  // the saved pointer.
  ASSERT_NE(GameStage::CurrentMap(), nullptr);
  EXPECT_EQ(GameStage::CurrentMap()->m_id, 2);
  EXPECT_EQ(GameStage::CurrentMap()->m_widthPx, 20 * 64);
}

TEST_F(CharacterStage, ChainSendsUnknownMessagesOnAndTakesItsFamilies) {
  Enter();
  // What neither the chain nor the map takes is told on the debug output.
  setenv("PLAT_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  // Both messages go out within one capture, so the same text can show that 73/250 was reported
  // and 136/9 was not. The result is only stored: an ASSERT here could return with stderr still
  // captured and the variable still set for the tests that follow.
  const bool delivered = Deliver(73, 250, {1, 2, 3}) && Deliver(136, 9, {});
  const std::string told = testing::internal::GetCapturedStderr();
  unsetenv("PLAT_DEBUG_OUTPUT");
  ASSERT_TRUE(delivered);
  EXPECT_NE(told.find("no handler took 73/250\n"), std::string::npos) << "an unknown item sub reaches the map";
  EXPECT_EQ(told.find("136/9"), std::string::npos) << "the character takes 136";
  // A family member leaves: another id goes to the family object.
  ASSERT_TRUE(Deliver(113, 3, {}));
  // An empty 113/3 is enough to give the character a family object, which the member messages
  // below need.
  ASSERT_NE(g_character->family, nullptr);
  std::vector<uint8_t> member(44, 0);
  // The joining record has the id at offset 0, the leaving message has it at offset 4.
  PutU32(member.data(), 99);
  ASSERT_TRUE(Deliver(113, 11, member));
  ASSERT_NE(g_character->family->FindMember(99), nullptr);
  std::vector<uint8_t> leave(8, 0);
  PutU32(leave.data() + 4, 99);
  ASSERT_TRUE(Deliver(113, 12, leave));
  EXPECT_EQ(g_character->family->FindMember(99), nullptr);
  EXPECT_NE(g_character->family, nullptr);
  // The hero's own id ends the whole family object rather than removing one member, so the pointer
  // must be read again from g_character.
  PutU32(leave.data() + 4, kHeroId);
  ASSERT_TRUE(Deliver(113, 12, leave));
  EXPECT_EQ(g_character->family, nullptr);
  EXPECT_EQ(SystemTexts().back(), "你已经离开了家族。");
  // The decree: shown with a text, hidden without.
  ASSERT_TRUE(Deliver(125, 12, gp::Decree("天下太平")));
  EXPECT_TRUE(MainMenu::IsComponentShown("wangzhi"));
  EXPECT_STREQ(g_character->decreeText, "天下太平");
  ASSERT_TRUE(Deliver(125, 12, gp::Decree("")));
  EXPECT_FALSE(MainMenu::IsComponentShown("wangzhi"));
}

TEST_F(CharacterStage, TextsOfExperienceIngotsAndMerit) {
  Enter();
  // Texts that came up while entering are counted first, so that only those of this test are
  // compared.
  size_t before = SystemTexts().size();
  ASSERT_TRUE(Deliver(64, 16, gp::Experience(500)));
  ASSERT_TRUE(Deliver(64, 31, gp::Ingots(100000, 5000, 0, 0, 0)));
  ASSERT_TRUE(Deliver(64, 50, gp::Merit(0, 300, 1)));
  EXPECT_EQ(SystemTexts().size(), before) << "same experience, first ingots, merit unknown: silent";
  EXPECT_EQ(g_character->merit, 300);
  EXPECT_EQ(MainMenu::Caption("jin"), "100000");
  // The texts give the difference to the value stored last, not to the one from Enter: 500 to 530
  // is a gain of 30, then 530 to 520 a loss of 10. Gold goes from 100000 to 100010 and silver from
  // 5000 to 4990.
  ASSERT_TRUE(Deliver(64, 16, gp::Experience(530)));
  ASSERT_TRUE(Deliver(64, 16, gp::Experience(520)));
  ASSERT_TRUE(Deliver(64, 31, gp::Ingots(100010, 4990, 0, 0, 0)));
  // This one message gives two texts. Merit falls from 300 to 200, a loss of 100, and with the
  // third value going from 1 to 0 the demotion is told too.
  ASSERT_TRUE(Deliver(64, 50, gp::Merit(0, 200, 0)));
  std::vector<std::string> texts = SystemTexts();
  // The texts are copied to a local first, so that both iterators belong to the same vector.
  std::vector<std::string> added(texts.begin() + static_cast<long>(before), texts.end());
  EXPECT_EQ(added, (std::vector<std::string>{"你得到30点经验。", "你失去10点经验。", "获得了10个金元宝", "失去了10个银元宝",
                                             "失去功勋100", "由于你的功勋少于10000,被贬为平民"}));
}

TEST_F(CharacterStage, LevelUpOfAnotherPlayerChangesOnlyThatObject) {
  Enter();
  MapObj_Player* other = Map::CreatePlayer(GameStage::CurrentMap(), 9, 1);
  other->m_level = 20;
  // Id 9 is not the hero, so the new level goes to the map object with that id and the hero stays
  // at 12.
  ASSERT_TRUE(Deliver(64, 17, gp::LevelUp(9, 21, 0, 100, 0)));
  EXPECT_EQ(other->m_level, 21);
  EXPECT_EQ(g_character->level, 12);
  EXPECT_EQ(MessageLog::Lines().back(), "恭喜你升到21级!你获得了5点可自由分配的属性点!");
  CharListEntry list[2] = {};
  // Both entries start at 12, so an update of the wrong index would show.
  list[0].level = list[1].level = 12;
  // The global list points to an array on this function's stack and is put back right after the
  // delivery, before the results are checked.
  g_charList = list;
  g_charCount = 2;
  g_enteredCharIndex = 1;
  ASSERT_TRUE(Deliver(64, 17, gp::LevelUp(kHeroId, 13, 40, 900, 0)));
  g_charList = nullptr;
  g_charCount = 0;
  g_enteredCharIndex = -1;
  EXPECT_EQ(list[1].level, 13);  // the entered character's entry in the list
  EXPECT_EQ(list[0].level, 12);
  EXPECT_EQ(g_character->level, 13);
  EXPECT_EQ(g_character->experience, 40u);
  EXPECT_EQ(g_character->expMax, 900u);
  EXPECT_EQ(other->m_level, 21);
}

TEST_F(CharacterStage, SummonAnsweredByEitherButton) {
  Enter();
  ASSERT_TRUE(Deliver(64, 55, gp::Summon(4321, "盟主", 2)));
  ASSERT_NE(g_character->summonBox, nullptr);
  // The message carries only the map index 2; the name in the text is looked up in the map list,
  // which is why index 42 further down opens no box.
  EXPECT_EQ(std::string(g_character->summonBox->text()), "盟主在sample2召唤你~~ 去不去？");
  ClickBox("queding");
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(64, 56, 2000, &f));
  gp::SummonAnswer a;
  ASSERT_TRUE(gp::ReadSummonAnswer(f, &a));
  // The answer carries the token of its own summons, 4321 with go 1 for the left button's name and
  // 99 with go 0 for the other.
  EXPECT_EQ(a.token, 4321);
  EXPECT_EQ(a.go, 1);
  EXPECT_EQ(g_character->summonBox, nullptr);
  ASSERT_TRUE(Deliver(64, 55, gp::Summon(99, "盟主", 1)));
  ClickBox("quxiao");
  ASSERT_TRUE(AwaitFrame(64, 56, 2000, &f));
  ASSERT_TRUE(gp::ReadSummonAnswer(f, &a));
  EXPECT_EQ(a.token, 99);
  EXPECT_EQ(a.go, 0);
  // A map the list does not know opens no box.
  ASSERT_TRUE(Deliver(64, 55, gp::Summon(5, "盟主", 42)));
  EXPECT_EQ(g_character->summonBox, nullptr);
}

TEST_F(CharacterStage, TwoAllianceInvitesLeaveOneBoxAndOneAnswer) {
  Enter();
  ASSERT_TRUE(Deliver(64, 108, gp::AllyInvite(31, "甲")));
  ASSERT_TRUE(Deliver(64, 108, gp::AllyInvite(32, "乙")));
  ASSERT_NE(g_character->allyBox, nullptr);
  EXPECT_EQ(MsgBox::Current(), g_character->allyBox);
  // The second invitation takes the place of the first, and the text now names the second inviter.
  EXPECT_EQ(std::string(g_character->allyBox->text()), "乙邀请你成为盟友,是否同意？");
  ClickBox("queding");
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(64, 36, 2000, &f));
  gp::AllyAnswer a;
  ASSERT_TRUE(gp::ReadAllyAnswer(f, &a));
  EXPECT_EQ(a.inviterId, 32u);
  EXPECT_TRUE(a.zeroGap);
  EXPECT_EQ(a.mark, 4);
  // Settling before the count gives a late answer to the first invitation time to arrive. Sent
  // still lists the frame that AwaitFrame has returned, so one answer counts as 1.
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(64, 36).size(), 1u);
  EXPECT_EQ(g_character->allyBox, nullptr);
}

TEST_F(CharacterStage, QuestionsAnswerOnceAndAReplacedOneGetsTwo) {
  Enter();
  ASSERT_TRUE(Deliver(64, 141, gp::Question(11, "你喜欢这个游戏吗？", 500)));
  ASSERT_NE(g_character->questionBox, nullptr);
  // A second question first answers the open one with 2.
  ASSERT_TRUE(Deliver(64, 141, gp::Question(12, "再问一次？", 600)));
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(64, 142, 2000, &f));
  gp::QuestionAnswer a;
  ASSERT_TRUE(gp::ReadQuestionAnswer(f, &a));
  // Unlike an alliance invitation, a question that is replaced gets an answer. It carries the
  // number and value of the old question, 11 and 500, not those of the new one.
  EXPECT_EQ(a.question, 11);
  EXPECT_EQ(a.answer, 2);
  EXPECT_EQ(a.value, 500);
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(64, 142, 2000, &f));
  ASSERT_TRUE(gp::ReadQuestionAnswer(f, &a));
  EXPECT_EQ(a.question, 12);
  EXPECT_EQ(a.answer, 1);
  EXPECT_EQ(a.value, 600);
  // A result other than 0 or 1 frees the box without a reply.
  ASSERT_TRUE(Deliver(64, 141, gp::Question(13, "第三问", 1)));
  // The result is set directly, without a button, to reach a value that is neither of the two
  // answers.
  g_character->questionBox->SetResult(7);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(g_character->questionBox, nullptr);
  // The two frames are the answers to questions 11 and 12; question 13 added none.
  EXPECT_EQ(Sent(64, 142).size(), 2u);
}

TEST_F(CharacterStage, GhostQuestionAnsweredWithTheBareReply) {
  Enter();
  ASSERT_TRUE(Deliver(64, 132, {}));
  ASSERT_NE(g_character->ghostBox, nullptr);
  ClickBox("queding");
  gp::Frame f;
  // The reply uses the same numbers, 64/132, as the question did.
  ASSERT_TRUE(AwaitFrame(64, 132, 2000, &f));
  EXPECT_TRUE(gp::ReadGhostAnswer(f));
}

TEST_F(CharacterStage, WebAddressesOnlyReachTheUrlOpener) {
  Enter();
  // The script adds its argument as a line to opened.txt, so the file lists the addresses that
  // reached the opener.
  dir_.Write("opener.sh", "#!/bin/sh\necho \"$1\" >> opened.txt\n");
  ASSERT_EQ(std::system("chmod +x opener.sh"), 0);
  plat::sys::SetUrlOpener(dir_.path() + "/opener.sh");
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "calc", "https://example.test/news"})
    ASSERT_TRUE(Deliver(64, 119, gp::WebAddress(url)));
  // The shell creates the file before echo writes to it, so the wait also asks for content.
  ASSERT_TRUE(FrameUntil([&] { return dir_.Exists("opened.txt") && !dir_.Read("opened.txt").empty(); }));
  plat::sys::SetUrlOpener("");
  // The whole file is compared: a line for one of the other three addresses would fail the test.
  EXPECT_EQ(dir_.Read("opened.txt"), "https://example.test/news\n");
}

TEST_F(CharacterStage, DatagramGreetingOpensTheClientAndAnswersTheLine) {
  Enter();
  ASSERT_TRUE(Deliver(4, 0, {}));
  EXPECT_TRUE(g_udpClient->isOpen());
  // Declared outside the lambda so that the datagrams of the last poll are still there for the
  // checks after the wait.
  std::vector<gp::Frame> got;
  ASSERT_TRUE(FrameUntil([&] {
    got = peer_.ReceivedDatagrams();
    for (const gp::Frame& f : got)
      if (f.main == 4 && f.sub == 1) return true;
    return false;
  }));
  for (const gp::Frame& f : got) {
    if (f.main != 4 || f.sub != 1) continue;
    // The size is asserted before the id is read from the first four bytes.
    ASSERT_EQ(f.body.size(), 24u);
    EXPECT_EQ(GetU32(f.body.data()), kHeroId);
  }
}

TEST_F(CharacterStage, ShortAndLyingCountsAreBoundedByThePayload) {
  Enter();
  // 64/80 claims 5,000 quest ids but carries three.
  ASSERT_TRUE(Deliver(64, 80, gp::AcceptedQuests({1, 2, 3}, 5000)));
  ASSERT_NE(NewQuestListMenu::Instance(), nullptr);
  // The third id is the last one carried. The entry after it stays 0, so the claimed count did not
  // make the menu read on.
  EXPECT_EQ(NewQuestListMenu::Instance()->done[2], 3);
  EXPECT_EQ(NewQuestListMenu::Instance()->done[3], 0);
  // 64/114 claims 200 counters but carries one.
  ASSERT_TRUE(Deliver(64, 114, gp::MallCounters({{7, 3}}, 200)));
  EXPECT_EQ(g_character->mallCounters.size(), 1u);
  // A base record cut short is taken with zeros for what is missing.
  std::vector<uint8_t> shortRecord(10, 0);
  // The record has the hero's id and nothing else but zeros. The level falling from 12 to 0 shows
  // that it was applied, not dropped.
  PutU32(shortRecord.data(), kHeroId);
  ASSERT_TRUE(Deliver(64, 6, shortRecord));
  EXPECT_EQ(g_character->level, 0);
  EXPECT_EQ(g_character->expMax, 0u);
}

TEST_F(CharacterStage, CooldownGroupsAndFriendNoticesFromTheServer) {
  Enter();
  std::vector<int32_t> groups(256, 0);
  // The index is the group number. 15 tenths are 1500 ms, so an advance of 1501 ms ends group 3;
  // the negative value starts no cooldown for group 4.
  groups[3] = 15;  // tenths of a second
  groups[4] = -5;
  ASSERT_TRUE(Deliver(64, 69, gp::CooldownGroups(groups)));
  EXPECT_TRUE(g_character->IsGroupCoolingDown(3));
  EXPECT_FALSE(g_character->IsGroupCoolingDown(4));
  clock_.Advance(1501);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(g_character->IsGroupCoolingDown(3));
  ASSERT_TRUE(Deliver(64, 102, gp::FriendLevel(55, "好友", 30)));
  ASSERT_TRUE(Deliver(64, 104, gp::FriendLevel(56, "好友二", 0)));
  ASSERT_EQ(g_character->friendNotices->Count(), 2);
  // The notices keep the order of arrival: 64/102 gives kind 0, 64/104 kind 1.
  EXPECT_EQ(g_character->friendNotices->At(0)->kind, 0);
  EXPECT_EQ(g_character->friendNotices->At(1)->kind, 1);
}

}  // namespace
