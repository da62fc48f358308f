// The sample world's battlefield demonstration in process. Asked twice
// before a sign-up, its sign-up list holds the open instance once (a list
// only grows while its window lives, so the world ends the last service
// before it lists again). A force of the list signs up, and the battle's
// end brings the next instance's invitation, whose Cancel signs up for
// nothing and whose OK starts the battle as the list does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/src/data/BaseColor.h"
#include "client/src/net/TCPClient.h"
#include "client/src/windows/activities/JoinWarMenu.h"
#include "client/src/windows/activities/WarMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/WarMessages.h"

namespace herobook {
namespace {

namespace gp = gamepeer;

constexpr uint32_t kBattleMs = 20000;  // the sample battle's length

JoinWarMenu* SignUpList() {
  return g_character ? static_cast<JoinWarMenu*>(g_character->npcMenus[NpcMenuHolder::kJoinWarSlot]) : nullptr;
}

class WorldWar : public WorldStage {
 protected:
  void SetUp() override {
    WorldStage::SetUp();
    if (HasFatalFailure()) return;
    g_battleInfo = BattleInfo::Load("data\\Battle\\BattleInfoList.txt");
    ASSERT_NE(g_battleInfo, nullptr);
    StartWorld();
  }
  void TearDown() override {
    WorldStage::TearDown();
    BattleInfo::Free(g_battleInfo);
    g_battleInfo = nullptr;
  }
  // The sign-ups the world has received so far.
  std::vector<gp::SignUp> SignUps() {
    std::vector<gp::SignUp> out;
    for (const gp::Frame& f : peer().Received())
      if (gp::SignUp s; gp::ReadSignUp(f, &s)) out.push_back(s);
    return out;
  }
  // A click as the player makes it, then until the world has answered the
  // sign-up it sends.
  bool ClickAndSignUp(const std::function<void()>& click) {
    const size_t before = SignUps().size();
    for (int i = 0; i < 10; ++i) Frame();  // the form fades in
    click();
    Frame();
    return g_tcpClient->flush() && Until([&] {
      return SignUps().size() > before && world_.handled() >= peer().Received().size();
    });
  }
  bool SignUpFromTheList(int force) {
    Form* war = ui_->GetForm("war");
    Component* button = war ? war->GetComponent(("btjoin1-" + std::to_string(force) + "-2").c_str()) : nullptr;
    if (!button) return false;
    return ClickAndSignUp([&] { desk_.Click(war->x + button->x + 3, war->y + button->y + 3); });
  }
  // The battle's end, twenty seconds of the world's clock after its sign-up.
  bool BattleEnds() {
    clock_.Advance(kBattleMs + 1);
    return Until([] { return !WarMenu::InBattle(); });
  }
};

TEST_F(WorldWar, AskedTwiceTheSignUpListHoldsTheInstanceOnce) {
  ASSERT_TRUE(Enter(7));
  for (int ask = 1; ask <= 2; ++ask) {
    ASSERT_TRUE(Say("演示 战场"));
    ASSERT_NE(SignUpList(), nullptr) << "ask " << ask;
    EXPECT_EQ(SignUpList()->entries.size(), 1u) << "ask " << ask;
  }
}

TEST_F(WorldWar, TheEndInvitesToTheNextInstanceCancelSignsUpForNothingAndOkStartsTheBattle) {
  ASSERT_TRUE(Enter(7));
  // The word: the list of instance 1 alone, no box over it.
  ASSERT_TRUE(Say("演示 战场"));
  ASSERT_TRUE(ui_->GetForm("war")->open);
  EXPECT_EQ(MsgBox::Current(), nullptr) << "a box covers the sign-up list";
  ASSERT_TRUE(SignUpFromTheList(2));
  ASSERT_EQ(SignUps().back().sequence, 1);
  ASSERT_TRUE(Until([] { return WarMenu::InBattle(); }));

  // The end brings the invitation of instance 2 for the hero's side (金甲),
  // while the list is closed.
  ASSERT_TRUE(BattleEnds());
  ASSERT_TRUE(Until([] { return JoinWarMenu::InvitationBox() != nullptr; })) << "no invitation after the battle";
  EXPECT_STREQ(JoinWarMenu::InvitationBox()->text(), "龙城之战即将开始,是否报名参加?\n(战场序列:2 势力序列:1)");
  EXPECT_FALSE(ui_->GetForm("war")->open);
  // The box waits for its answer however long it takes.
  clock_.Advance(120000);
  ASSERT_TRUE(Settle());
  ASSERT_NE(JoinWarMenu::InvitationBox(), nullptr) << "the invitation answered itself";

  // Cancel: the box goes and nothing is signed up (the word's request
  // after it is answered only once everything before it was).
  const size_t signUps = SignUps().size();
  for (int i = 0; i < 10; ++i) Frame();
  ClickBox("quxiao");
  ASSERT_TRUE(Until([] { return JoinWarMenu::InvitationBox() == nullptr; })) << "Cancel leaves the box";
  EXPECT_EQ(JoinWarMenu::Pending(), nullptr);
  ASSERT_TRUE(Say("演示 战场"));
  EXPECT_EQ(SignUps().size(), signUps) << "Cancel signed up";
  EXPECT_FALSE(WarMenu::InBattle());

  // The list of instance 2 signs up; that battle's end invites to 3, and OK
  // signs up for it and starts the battle as the list does.
  ASSERT_TRUE(SignUpFromTheList(2));
  EXPECT_EQ(SignUps().back().sequence, 2);
  ASSERT_TRUE(Until([] { return WarMenu::InBattle(); }));
  ASSERT_TRUE(BattleEnds());
  ASSERT_TRUE(Until([] { return JoinWarMenu::InvitationBox() != nullptr; })) << "no invitation after the second battle";
  ASSERT_TRUE(ClickAndSignUp([&] { ClickBox("queding"); }));
  const gp::SignUp ok = SignUps().back();
  EXPECT_EQ(ok.characterId, 7u);
  EXPECT_EQ(ok.sequence, 3);
  EXPECT_EQ(ok.battlefield, 2);
  EXPECT_EQ(ok.side, 8);
  EXPECT_EQ(JoinWarMenu::InvitationBox(), nullptr);
  EXPECT_TRUE(Until([] { return WarMenu::InBattle(); })) << "OK did not start the battle";
  EXPECT_FALSE(book().battleBag().empty()) << "the invited battle hands out no battle bag";
}

}  // namespace
}  // namespace herobook
