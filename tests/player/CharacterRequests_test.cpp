// The character's small requests as the scripted game server receives them,
// the enemy test of the target search, the friendly-hiding hot key and the
// script listeners.
#include <gtest/gtest.h>

#include "client/src/windows/npc/QuestMenu.h"

#include <string>
#include <vector>

#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "tests/player/PeerLink.h"
#include "tools/gamepeer/CharacterRequests.h"

namespace {

class Requests : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(link_.Open());
    c_ = Character::Create();
    c_->id = 4321;
  }
  void TearDown() override {
    Character::Destroy();
    link_.Close();
  }
  gamepeer::Frame Next(uint8_t main, uint8_t sub) { return link_.Next(main, sub); }
  playertest::PeerLink link_;
  Character* c_ = nullptr;
};

TEST_F(Requests, RenameFillsItsFieldAndEndsWithTheConfirmByte) {
  c_->SendRename(c_->id, "");
  gamepeer::Frame f = Next(64, 51);
  ASSERT_EQ(f.body.size(), 261u);
  EXPECT_EQ(f.body[260], 1);
  EXPECT_EQ(std::vector<uint8_t>(f.body.begin() + 4, f.body.begin() + 260), std::vector<uint8_t>(256, 0));
  gamepeer::RenameRequest r;
  ASSERT_TRUE(gamepeer::ReadRenameRequest(f, &r));
  EXPECT_EQ(r.characterId, 4321);

  c_->SendRename(77, std::string(300, 'x').c_str());
  ASSERT_TRUE(gamepeer::ReadRenameRequest(Next(64, 51), &r));
  EXPECT_EQ(r.characterId, 77);
  EXPECT_EQ(r.name, std::string(255, 'x')) << "cut to 255 bytes and a zero";
  EXPECT_TRUE(r.zeroClosed);
  EXPECT_EQ(r.confirm, 1);
}

TEST_F(Requests, ScriptRequestAndQuestValueStayWithinOneFrame) {
  c_->SendScriptRequest("npc", "");
  gamepeer::Frame f = Next(64, 101);
  ASSERT_EQ(f.body.size(), 34u) << "the 32-byte name field and two zero bytes";
  EXPECT_EQ(f.body[32], 0);
  EXPECT_EQ(f.body[33], 0);

  std::string longText(2000, 't');
  c_->SendScriptRequest(std::string(40, 'n').c_str(), longText.c_str());
  gamepeer::ScriptRequest s;
  ASSERT_TRUE(gamepeer::ReadScriptRequest(Next(64, 101), &s));
  EXPECT_EQ(s.name, std::string(31, 'n'));
  EXPECT_EQ(s.text.size(), 982u);
  EXPECT_TRUE(s.closed);

  c_->SendScriptRequest("a", std::string(982, 'u').c_str());
  ASSERT_TRUE(gamepeer::ReadScriptRequest(Next(64, 101), &s));
  EXPECT_EQ(s.text, std::string(982, 'u')) << "a text that just fits is whole";

  c_->SendQuestValue(-5, longText.c_str());
  gamepeer::QuestValueRequest q;
  gamepeer::Frame qf = Next(65, 111);
  ASSERT_TRUE(gamepeer::ReadQuestValueRequest(qf, &q));
  EXPECT_EQ(q.value, -5);
  EXPECT_EQ(q.text.size(), 1011u);
  EXPECT_TRUE(q.closed);
  EXPECT_EQ(qf.body.size() + kFrameHeaderSize, kSendBufferSize);

  c_->SendQuestValue(3, "");
  ASSERT_TRUE(gamepeer::ReadQuestValueRequest(Next(65, 111), &q));
  EXPECT_EQ(q.value, 3);
  EXPECT_EQ(q.text, "");
}

TEST_F(Requests, QueriesAndShortcut) {
  c_->QueryPlayer(99);
  gamepeer::PlayerQuery p;
  ASSERT_TRUE(gamepeer::ReadPlayerQuery(Next(64, 130), &p));
  EXPECT_EQ(p.characterId, 4321);
  EXPECT_EQ(p.playerId, 99);

  c_->QueryPet(-7);
  int32_t pet = 0;
  ASSERT_TRUE(gamepeer::ReadPetQuery(Next(64, 133), &pet));
  EXPECT_EQ(pet, -7);

  c_->SendShortcutId(0x12345);
  uint16_t shortcut = 0;
  ASSERT_TRUE(gamepeer::ReadShortcutId(Next(65, 76), &shortcut));
  EXPECT_EQ(shortcut, 0x2345);
}

TEST(Enemy, ByTheHerosFightMode) {
  Character* c = Character::Create();
  MapObj_Player hero, ownCamp, otherCamp;
  hero.m_camp = ownCamp.m_camp = 1;
  otherCamp.m_camp = 2;
  EXPECT_FALSE(c->IsEnemy(&otherCamp)) << "no hero, no enemies";
  c->hero = &hero;
  struct Case {
    int mode;
    bool ownIsEnemy, otherIsEnemy;
  } cases[] = {{0, false, true}, {1, false, true}, {2, true, true}, {3, false, true},
               {4, false, true}, {5, false, false}, {6, false, false}, {255, false, false}};
  for (const Case& k : cases) {
    hero.m_fightMode = static_cast<uint8_t>(k.mode);
    EXPECT_EQ(c->IsEnemy(&ownCamp), k.ownIsEnemy) << "mode " << k.mode;
    EXPECT_EQ(c->IsEnemy(&otherCamp), k.otherIsEnemy) << "mode " << k.mode;
  }
  EXPECT_FALSE(c->IsEnemy(nullptr));
  c->hero = nullptr;
  Character::Destroy();
}

TEST(DisplaySwitches, HotKeyTogglesHideFriendlyWithItsNotices) {
  Character* c = Character::Create();
  ChatSystem::ClearSystemLines();
  EXPECT_EQ(c->hideFriendly, 0);
  c->ToggleHideFriendly();
  EXPECT_EQ(c->hideFriendly, 1);
  c->ToggleHideFriendly();
  EXPECT_EQ(c->hideFriendly, 0);
  const std::vector<SystemLine>& lines = ChatSystem::SystemLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "屏蔽友好玩家与宠物模式已开启");
  EXPECT_EQ(lines[1].text, "屏蔽友好玩家与宠物模式已取消");
  for (const SystemLine& l : lines) {
    EXPECT_EQ(l.kind, 4);
    EXPECT_FALSE(l.force);
  }
  Character::Destroy();
}

TEST(ScriptServices, ListenersGoToTheCharactersBusAndLevelGoalsRefreshTheTracker) {
  Character* c = Character::Create();
  EXPECT_TRUE(c->AddScriptListener(3, "OnLevel"));
  EXPECT_FALSE(c->AddScriptListener(3, "OnLevel")) << "one name once per event";
  EXPECT_TRUE(c->RemoveScriptListener(3, "OnLevel"));
  EXPECT_FALSE(c->RemoveScriptListener(3, "OnLevel"));
  c->RefreshLevelGoals();
  // Without a quest window there is no tracker to refresh, and nothing breaks.
  EXPECT_EQ(NewQuestListMenu::Instance(), nullptr);
  Character::Destroy();
}

}  // namespace
