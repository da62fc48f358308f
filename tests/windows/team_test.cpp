// The team window, the own-portrait controls (PK modes, rage and hostility)
// and the own pets' panel in the running game stage: the server's messages
// over the real connection, the player's clicks on the sample forms, and
// the requests read back from the peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/src/data/MonBase.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "tests/windows/SocialStage.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/TeamMessages.h"

namespace {

using gamepeer::TeamMemberInfo;

class TeamStage : public testsupport::SocialStage {
 protected:
  void TearDown() override {
    delete g_monBase;
    g_monBase = nullptr;
    TeamMenu::lastPkModeChange = 0;
    TeamMenu::ragePoints = 0;
    TeamMenu::ghostCounter = 0;
    TeamMenu::ghostFlag = 0;
    SocialStage::TearDown();
  }
  bool Join(uint32_t id, const char* name) {
    TeamMemberInfo m;
    m.id = id, m.name = name, m.level = 30;
    return Deliver(71, 4, gamepeer::TeamMemberBody(m));
  }
  std::string Caption(const char* form, const std::string& name) {
    Component* c = C(form, name);
    return c ? c->Caption() : "?";
  }
  // Map 1 with the hero's own figure on it.
  void EnterWithHero() {
    EnterMapOne();
    gamepeer::PlayerRecord figure;
    figure.id = kHeroId, figure.x = 1200, figure.y = 900;
    ASSERT_TRUE(Deliver(65, 0, gamepeer::PlayerRecordBody(figure)));
    ASSERT_NE(g_character->hero, nullptr);
  }
  std::vector<uint32_t> Ids() {
    std::vector<uint32_t> out;
    for (const TeamMember& m : TeamMenu::Members()) out.push_back(m.id);
    return out;
  }
};

TEST_F(TeamStage, TheOwnEntryTakesSlotOneAndOthersMoveDownAndLeaveInOrder) {
  ASSERT_TRUE(Join(101, "甲"));
  ASSERT_TRUE(Join(102, "乙"));
  EXPECT_EQ(Caption("team", "name2"), "乙");
  ASSERT_TRUE(Join(kHeroId, "勇者"));  // the own entry, arriving third
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{kHeroId, 101, 102}));
  EXPECT_EQ(Caption("team", "name1"), "勇者");
  EXPECT_EQ(Caption("team", "name2"), "甲");
  EXPECT_EQ(Caption("team", "name3"), "乙");
  EXPECT_TRUE(Shown("team", "team3"));
  EXPECT_FALSE(Shown("team", "team4"));
  EXPECT_TRUE(Told("甲加入团队。"));

  // Member 3 of 5 leaves: 4 and 5 move up to slots 3 and 4, slot 5 hides.
  ASSERT_TRUE(Join(103, "丙"));
  ASSERT_TRUE(Join(104, "丁"));
  ASSERT_TRUE(Deliver(71, 5, gamepeer::TeamMemberIdBody(102)));
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{kHeroId, 101, 103, 104}));
  EXPECT_EQ(TeamMenu::FindMember(103)->slot, 3);
  EXPECT_EQ(TeamMenu::FindMember(104)->slot, 4);
  EXPECT_EQ(Caption("team", "name3"), "丙");
  EXPECT_FALSE(Shown("team", "team5"));
  EXPECT_TRUE(Told("乙退出团队。"));

  // Six is the most; a seventh is ignored without a word.
  ASSERT_TRUE(Join(105, "戊"));
  ASSERT_TRUE(Join(106, "己"));
  ChatSystem::ClearSystemLines();
  ASSERT_TRUE(Join(107, "庚"));
  EXPECT_EQ(TeamMenu::EntryCount(), 6);
  EXPECT_EQ(TeamMenu::FindMember(107), nullptr);
  EXPECT_TRUE(SystemTexts().empty());

  // The leader mark follows 71/6; the own id leaving empties the team but
  // for the own entry, whose mark goes.
  ASSERT_TRUE(Deliver(71, 6, gamepeer::TeamMemberIdBody(kHeroId)));
  EXPECT_TRUE(Shown("team", "header1"));
  EXPECT_TRUE(Told("当前队长为勇者"));
  ASSERT_TRUE(Deliver(71, 5, gamepeer::TeamMemberIdBody(kHeroId)));
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{kHeroId}));
  EXPECT_TRUE(Told("你退出团队。"));
  EXPECT_FALSE(Shown("team", "header1"));
  EXPECT_FALSE(Shown("team", "team2"));
}

TEST_F(TeamStage, PetMessagesChangeOnlyThatPetAndTheSecondRowHides) {
  AddSearchPath("Data\\", false);
  g_monBase = MonBase::Load("Monster\\Mon.clt");
  ASSERT_NE(g_monBase->Find(3000), nullptr);
  ASSERT_TRUE(Join(kHeroId, "勇者"));
  ASSERT_TRUE(Join(101, "甲"));
  ASSERT_TRUE(Deliver(71, 13, gamepeer::TeamPetBody(101, 9001, 3000)));
  ASSERT_TRUE(Deliver(71, 13, gamepeer::TeamPetBody(101, 9002, 3000)));
  ASSERT_TRUE(Deliver(71, 13, gamepeer::TeamPetBody(101, 9003, 99999)));  // unknown template
  TeamMember* m = TeamMenu::FindMember(101);
  ASSERT_EQ(m->pets.size(), 2u);
  EXPECT_EQ(m->pets[0].name, "野狼");
  EXPECT_TRUE(Shown("team", "t2bk2"));

  ASSERT_TRUE(Deliver(71, 1, gamepeer::TeamMpBody(101, 33, 44, 9002)));
  m = TeamMenu::FindMember(101);
  EXPECT_EQ(m->pets[1].mp, 33);
  EXPECT_EQ(m->pets[1].maxMp, 44);
  EXPECT_EQ(m->mp, 50);  // the member's own bar keeps its value
  EXPECT_EQ(m->pets[0].mp, 0);
  ASSERT_TRUE(Deliver(71, 0, gamepeer::TeamHpBody(101, 70, 100, 0, 0, 0)));
  EXPECT_EQ(TeamMenu::FindMember(101)->hp, 70);

  ASSERT_TRUE(Deliver(71, 14, gamepeer::TeamPetGoneBody(101, 9001)));
  m = TeamMenu::FindMember(101);
  ASSERT_EQ(m->pets.size(), 1u);
  EXPECT_EQ(m->pets[0].petId, 9002u);
  EXPECT_TRUE(Shown("team", "t2bk1"));
  EXPECT_FALSE(Shown("team", "t2bk2"));
}

TEST_F(TeamStage, ThePopupOnTheOwnSlotOffersOnlyLeaveAndItsItemsSend) {
  ASSERT_TRUE(Join(kHeroId, "勇者"));
  ASSERT_TRUE(Join(101, "甲"));
  RightClickOn("team", "headico1");
  Form* pop = ui_->GetForm("pop2");
  ASSERT_TRUE(pop->open);
  EXPECT_TRUE(C("pop2", "leave")->enabled);
  for (const char* n : {"my", "trade", "frider", "kick", "leader"}) EXPECT_FALSE(C("pop2", n)->enabled) << n;
  ClickOn("pop2", "leave");
  ASSERT_TRUE(AwaitFrame(71, 7, 5000));
  EXPECT_EQ(GetU32(Sent(71, 7)[0].body.data()), kHeroId);
  EXPECT_FALSE(pop->open);

  // On another member's slot, as the leader: kick and hand over the lead;
  // "frider" sends the name in a 20-byte field.
  ASSERT_TRUE(Deliver(71, 6, gamepeer::TeamMemberIdBody(kHeroId)));
  RightClickOn("team", "headico2");
  EXPECT_FALSE(C("pop2", "leave")->enabled);
  EXPECT_TRUE(C("pop2", "kick")->enabled);
  EXPECT_TRUE(C("pop2", "leader")->enabled);
  ClickOn("pop2", "frider");
  ASSERT_TRUE(AwaitFrame(64, 36, 5000));
  const std::vector<uint8_t> b = Sent(64, 36)[0].body;
  ASSERT_EQ(b.size(), 25u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 4)), "甲");
  RightClickOn("team", "headico2");
  ClickOn("pop2", "leader");
  ASSERT_TRUE(AwaitFrame(71, 6, 5000));
  EXPECT_EQ(GetU32(Sent(71, 6)[0].body.data()), 101u);
}

TEST_F(TeamStage, PkChooserCoolsDownForThirtySecondsAndModesAboveFourOpenNothing) {
  EnterWithHero();
  MapObj_Player* hero = g_character->hero;
  ASSERT_NE(hero, nullptr);
  hero->m_fightMode = 4;
  ClickOn("Main1", "pkmode");
  ASSERT_TRUE(Shown("Main1", "db1"));
  ClickOn("Main1", "btn3");  // mode 1: 65/10 carries 2
  ASSERT_TRUE(AwaitFrame(65, 10, 5000));
  EXPECT_EQ(Sent(65, 10)[0].body, (std::vector<uint8_t>{2}));
  EXPECT_FALSE(Shown("Main1", "db1"));

  // Within 30 s the chooser does not open again.
  clock_.Advance(10000);
  ClickOn("Main1", "pkmode");
  EXPECT_TRUE(Told("更改模式过于频繁"));
  EXPECT_FALSE(Shown("Main1", "db1"));
  clock_.Advance(21000);
  ClickOn("Main1", "pkmode");
  EXPECT_TRUE(Shown("Main1", "db1"));
  ClickOn("Main1", "pkmode");
  EXPECT_FALSE(Shown("Main1", "db1"));

  // A red-named hero (mode 5 or 6) never opens it.
  TeamMenu::lastPkModeChange = 0;
  for (uint8_t mode : {5, 6}) {
    hero->m_fightMode = mode;
    ClickOn("Main1", "pkmode");
    EXPECT_FALSE(Shown("Main1", "db1")) << int(mode);
  }
}

TEST_F(TeamStage, RageConvertsOnlyWithFivePointsAndTheQuestionAnsweredOk) {
  auto rage = [](uint32_t points) {
    std::vector<uint8_t> b(8);
    PutU32(b.data(), points);
    return b;
  };
  ASSERT_TRUE(Deliver(64, 45, rage(4)));
  EXPECT_TRUE(Shown("team", "spxing4"));
  EXPECT_FALSE(Shown("team", "spxing5"));
  EXPECT_FALSE(Shown("Main1", "liqi"));
  desk_.Move(ui_->GetForm("team")->x + C("team", "lgxing1")->x + 2, C("team", "lgxing1")->y + 2);
  ClickOn("team", "lgxing1");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(64, 98).empty());

  // Five points: the offer shows; OK on its question converts.
  ASSERT_TRUE(Deliver(64, 45, rage(5)));
  ASSERT_TRUE(Shown("Main1", "liqi"));
  ClickOn("Main1", "liqi");
  EXPECT_FALSE(Shown("Main1", "liqi"));
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(64, 98, 5000));
  EXPECT_EQ(TeamMenu::ghostCounter, 1);
  EXPECT_EQ(TeamMenu::ragePoints, 0u);

  // The revenge mode needs a hostility star, and is switched on once.
  ClickOn("team", "ligui");
  ASSERT_TRUE(AwaitFrame(64, 99, 5000));
  ClickOn("team", "ligui");
  EXPECT_TRUE(Told("已开启"));
}

TEST_F(TeamStage, PetModesSendOnlyChangesAndTheAttackOrderLeavesFollowFirst) {
  EnterWithHero();
  PetRow row = TeamPanel::NewPetRow(9100, 0);
  row.name = "小狼";
  ASSERT_TRUE(TeamPanel::AddPetRow(row));
  EXPECT_TRUE(Told("小狼当前为被动跟随模式!"));
  EXPECT_TRUE(Shown("team", "t1bk1"));
  EXPECT_FALSE(Shown("team", "KSZH"));

  // The current mode (follow) sends nothing; attack sends 78/22 {row, mode, target, kind}.
  ClickOn("team", "cwbtn13");
  ClickOn("team", "cwbtn11");
  ASSERT_TRUE(AwaitFrame(78, 22, 5000));
  ASSERT_EQ(Sent(78, 22).size(), 1u);
  EXPECT_EQ(Sent(78, 22)[0].body, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0}));
  // Mode 0 again is the attack order: without a target nothing goes out.
  ClickOn("team", "cwbtn11");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(78, 18).empty());

  // Back to follow, then the attack order on a target: 78/22 with mode 1, then 78/18.
  ClickOn("team", "cwbtn13");
  ASSERT_TRUE(FrameUntil([&] { return Sent(78, 22).size() >= 2; }, 5000));
  ASSERT_EQ(Sent(78, 22).size(), 2u);
  ObjInfoMenu::Select(g_character->hero);
  ASSERT_NE(ObjInfoMenu::Instance()->target, nullptr);
  TeamMenu::PetAttackTarget();
  ASSERT_TRUE(AwaitFrame(78, 18, 5000));
  std::vector<gamepeer::Frame> modes = Sent(78, 22);
  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(modes[2].body[1], 1);
  std::vector<uint8_t> order = Sent(78, 18)[0].body;
  ASSERT_EQ(order.size(), 9u);
  EXPECT_EQ(GetU32(order.data()), 0u);
  EXPECT_EQ(GetU32(order.data() + 4), kHeroId);
  EXPECT_EQ(order[8], 1);
  // The frames went in that order.
  std::vector<gamepeer::Frame> all = peer_.Received();
  auto at = [&](uint8_t sub) {
    for (size_t i = all.size(); i-- > 0;)
      if (all[i].main == 78 && all[i].sub == sub) return i;
    return size_t(0);
  };
  EXPECT_LT(at(22), at(18));

  TeamPanel::RemovePetRow(9100);
  EXPECT_FALSE(Shown("team", "t1bk1"));
  EXPECT_TRUE(Shown("team", "KSZH"));
}

}  // namespace
