// The family record, the family page, its join windows and relations in
// the running game stage: main 113 over the real connection, the player's
// clicks and answers, the requests read back from the peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/src/ui/ScrollBar.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/ClientHome.h"
#include "tests/windows/SocialStage.h"
#include "tools/gamepeer/TeamMessages.h"

namespace {

using gamepeer::FamilyMemberInfo;

// The fixture plays the server's side of message 113 and the player's side of the windows. Found
// and Member feed in the family's state, Press and Answer drive the forms, and the tests then read
// either the client's own record or the bytes it sent back.
class FamilyStage : public testsupport::SocialStage {
 protected:
  // Looked up afresh at each call, since g_character owns the pointer and a new family record may
  // change it. The tests deliver a record with Found() before using it.
  ClientHome* Home() { return g_character->family; }
  // Id 12 matters beyond this helper: the alliance answer is expected to carry it in its first
  // byte.
  bool Found(uint8_t level = 3, uint8_t nomination = 0) {
    gamepeer::FamilyInfo f;
    f.id = 12, f.name = "青龙会", f.memberCount = 3, f.memberCap = 20, f.level = level, f.nomination = nomination;
    return Deliver(113, 3, gamepeer::FamilyBody(f));
  }
  // The name is built from the id, so member 902 is called "员902"; the popup test looks for
  // exactly that in its question.
  bool Member(uint32_t id, uint8_t rank, uint8_t online = 1, uint8_t level = 10) {
    FamilyMemberInfo m;
    m.id = id, m.name = "员" + std::to_string(id), m.rank = rank, m.online = online, m.level = level;
    return Deliver(113, 11, gamepeer::FamilyMemberBody(m));
  }
  // A click, then one frame of the stage.
  void Press(const char* form, const char* name, int dy = 2) {
    // dy moves the click down inside the component. The frame that follows lets the stage act on
    // the click before the test checks anything.
    ClickOn(form, name, dy);
    Frame();
  }
  // Returns nothing because a fatal gtest assertion can only be used in a void function.
  void Answer(const char* text) {
    InputDialog* d = InputDialog::Current();
    ASSERT_NE(d, nullptr);
    d->SetText(text);
    Component* yes = d->form()->GetComponent("yes");
    desk_.Click(d->form()->x + yes->x + 4, d->form()->y + yes->y + 4);
    Frame();
  }
};

TEST_F(FamilyStage, RightsFollowTheRankTableAndSelfNominationWaitsForAnAbsentLeader) {
  ASSERT_TRUE(Found());
  ASSERT_NE(Home(), nullptr);
  ASSERT_TRUE(Member(900, 0));      // the leader, online
  ASSERT_TRUE(Member(kHeroId, 1));  // the player: deputy
  // The deputy is refused self-nomination here because leader 900 is still online; the same right
  // turns true once he goes offline.
  const std::vector<std::pair<uint32_t, bool>> deputy = {
      {ClientHome::kInvite, true}, {ClientHome::kAnnounce, true}, {ClientHome::kRaiseResources, true},
      {ClientHome::kRaiseStrength, true}, {ClientHome::kLevelUp, false}, {ClientHome::kSelfNominate, false}};
  for (const auto& r : deputy) EXPECT_EQ(Home()->HasRight(r.first), r.second) << r.first;
  // The id is little-endian: 0x84 + 3 * 256 = 900. The last byte is the online flag.
  ASSERT_TRUE(Deliver(113, 16, {0x84, 3, 0, 0, 0}));  // the leader (900) goes offline
  EXPECT_TRUE(Home()->HasRight(ClientHome::kSelfNominate));
  ASSERT_TRUE(Deliver(113, 10, {1}));  // a nomination runs
  EXPECT_FALSE(Home()->HasRight(ClientHome::kSelfNominate));
  // Message 13 carries a member id in four bytes and then the new rank, here 2 for the player.
  ASSERT_TRUE(Deliver(113, 13, {7, 0, 0, 0, 2}));  // the player becomes an elder
  EXPECT_EQ(Home()->GetOwnRank(), 2);
  EXPECT_FALSE(Home()->HasRight(ClientHome::kAnnounce));
  EXPECT_TRUE(Home()->HasRight(ClientHome::kInvite));
  EXPECT_EQ(Home()->GetMemberContribution(kHeroId), 0);

  // A family that does not list the player: rank 3, no rights at all.
  ASSERT_TRUE(Found());
  // The second record dropped the earlier members, so only the offline leader is listed. His
  // absence alone gives an unlisted player no right to nominate himself.
  ASSERT_TRUE(Member(900, 0, 0));
  EXPECT_EQ(Home()->GetOwnRank(), 3);
  for (uint32_t bit : {0x01u, 0x04u, 0x10u, 0x20u, 0x40u, 0x80u}) EXPECT_FALSE(Home()->HasRight(bit)) << bit;
}

TEST_F(FamilyStage, TwoAllianceRequestsAskOnceAndTheAnswerCarriesAcceptAtFiftyTwo) {
  ASSERT_TRUE(Found());
  ASSERT_TRUE(Deliver(113, 44, gamepeer::AllianceRequestBody("朱雀门")));
  MsgBox* first = MsgBox::Current();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->text(), "朱雀门家族申请与您的家族结盟，是否同意?");
  // The second request must neither replace the open box nor change its answer, which still names
  // the first family.
  ASSERT_TRUE(Deliver(113, 44, gamepeer::AllianceRequestBody("玄武堂")));
  EXPECT_EQ(MsgBox::Current(), first);
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(113, 45, 5000));
  // The answer has a fixed size: family id in bytes 0 to 3, the name from byte 4 padded with
  // zeros, and the accept flag at 52, 53 bytes in all.
  std::vector<uint8_t> want(53, 0);
  want[0] = 12;
  const char name[] = "朱雀门";
  std::memcpy(&want[4], name, std::strlen(name));
  want[52] = 1;
  EXPECT_EQ(LastSent(113, 45), want);
}

TEST_F(FamilyStage, AllianceListsAppendOrReplaceAndTwentyScrollByThree) {
  ASSERT_TRUE(Found());
  ASSERT_TRUE(Member(kHeroId, 0));
  std::vector<std::pair<uint32_t, std::string>> two = {{1, "甲家"}, {2, "乙家"}};
  ASSERT_TRUE(Deliver(113, 48, gamepeer::FamilyListBody(0, two)));
  // A leading 0 appends and a leading 1 replaces: two entries plus one make three, then the
  // replacing list leaves one.
  ASSERT_TRUE(Deliver(113, 48, gamepeer::FamilyListBody(0, {{3, "丙家"}})));
  EXPECT_EQ(Home()->alliances.size(), 3u);
  ASSERT_TRUE(Deliver(113, 48, gamepeer::FamilyListBody(1, {{4, "丁家"}})));
  ASSERT_EQ(Home()->alliances.size(), 1u);
  EXPECT_STREQ(Home()->alliances[0].name, "丁家");

  // A count beyond the entries present takes only those present.
  std::vector<uint8_t> body = gamepeer::FamilyListBody(0, {{5, "戊家"}});
  // Overwrites the entry count at offset 5 with 1000 while the body holds one entry, so the list
  // grows from one to two.
  PutU32(&body[5], 1000);
  ASSERT_TRUE(Deliver(113, 48, body));
  EXPECT_EQ(Home()->alliances.size(), 2u);

  std::vector<std::pair<uint32_t, std::string>> twenty;
  for (uint32_t i = 0; i < 20; ++i) twenty.push_back({100 + i, "家" + std::to_string(i)});
  ASSERT_TRUE(Deliver(113, 48, gamepeer::FamilyListBody(1, twenty)));
  FamilyMenu::Toggle();
  Press("family", "guanxi");
  Form* list = ui_->GetForm("familylist");
  ASSERT_TRUE(list->open);
  EXPECT_TRUE(C("familylist", "add")->visible);  // the leader
  EXPECT_EQ(FamilyMenu::Instance()->relations->bar->maximum, 3);
  // The other page has received no entries, so its scroll range falls to 0.
  Press("familylist", "page2b");
  EXPECT_EQ(FamilyMenu::Instance()->relations->bar->maximum, 0);
  Press("familylist", "driveAway");  // nothing selected: nothing sent
  Press("familylist", "page1b");
  // The second row is index 1 of the twenty, hence "家1" in the request.
  Press("familylist", "friend2");
  Press("familylist", "driveAway");
  ASSERT_TRUE(AwaitFrame(113, 44, 5000));
  std::vector<uint8_t> sent = LastSent(113, 44);
  ASSERT_EQ(sent.size(), 53u);
  EXPECT_EQ(sent[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[5])), "家1");
}

TEST_F(FamilyStage, FamilyNamesWithSpacesAreRefusedAndInvitationsKeepToAHundredBytes) {
  ASSERT_TRUE(Deliver(113, 0, {}));
  Answer("青 龙");
  EXPECT_TRUE(Told("家族名称不可以含有空格符号!"));
  ASSERT_TRUE(Deliver(113, 0, {}));
  Answer("青龙");
  ASSERT_TRUE(AwaitFrame(113, 18, 5000));
  std::vector<uint8_t> create = LastSent(113, 18);
  // 32 bytes come before the name and a zero ends it, hence 33 more than the name's encoded
  // length.
  ASSERT_EQ(create.size(), std::strlen("青龙") + 33);
  EXPECT_EQ(GetU32(create.data()), kHeroId);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&create[32])), "青龙");
  // The refused name went first, so a single message shows that it was never sent.
  EXPECT_EQ(Sent(113, 18).size(), 1u);

  ASSERT_TRUE(Found());
  ASSERT_TRUE(Member(kHeroId, 0));
  Home()->RequestInvite(0, std::string(101, 'a').c_str());
  Home()->RequestInvite(0, std::string(100, 'b').c_str());
  ASSERT_TRUE(AwaitFrame(113, 21, 5000));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Sent(113, 21).size(), 1u);
  // 8 bytes of header, 100 of text and a closing zero make 109; the 101-byte text sends nothing.
  EXPECT_EQ(LastSent(113, 21).size(), 109u);
  EXPECT_EQ(LastSent(113, 21)[8], 'b');
}

TEST_F(FamilyStage, UpgradeQuestionsNameTheirCostsAndTheFirstHeaderClickSortsDescending) {
  ASSERT_TRUE(Found(3));
  ASSERT_TRUE(Member(kHeroId, 0, 1, 30));
  ASSERT_TRUE(Member(901, 3, 0, 50));
  ASSERT_TRUE(Member(902, 1, 1, 20));
  ASSERT_TRUE(Deliver(113, 5, {3, 0, 0, 0}));
  ASSERT_TRUE(Deliver(113, 6, {2}));
  FamilyMenu::Toggle();
  ASSERT_TRUE(ui_->GetForm("family")->open);
  EXPECT_EQ(Home()->members.back()->id, 901u);  // opening puts the offline members last
  Frame();
  EXPECT_STREQ(C("family", "num")->Caption(), "3/20");
  EXPECT_STREQ(C("family", "intro")->Caption(), "无");

  // "sourceup" and "strongup" act on the button's release.
  Press("family", "sourceup");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "需要资金2600,确认要升级资源?");
  ClickBox("quxiao");
  // The declined question has to close before the next button is pressed, so that Current() then
  // reads the strength question.
  Frame();
  Press("family", "strongup");
  EXPECT_STREQ(MsgBox::Current()->text(), "需要资金28000,确认要升级强度?");
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(113, 28, 5000));
  EXPECT_EQ(LastSent(113, 28)[8], 2);

  // The header sort ignores the online state: offline 901 was last and now leads with level 50. A
  // second click reverses the order.
  Press("family", "pLvl");
  std::vector<int> levels;
  for (const FamilyMember* m : Home()->members) levels.push_back(m->level);
  EXPECT_EQ(levels, (std::vector<int>{50, 30, 20}));
  Press("family", "pLvl");
  EXPECT_EQ(Home()->members.front()->level, 20);
}

TEST_F(FamilyStage, TheMemberPopupOpensOnlyForTheLeader) {
  ASSERT_TRUE(Found());
  ASSERT_TRUE(Member(kHeroId, 1));
  ASSERT_TRUE(Member(902, 1));
  ASSERT_TRUE(Member(903, 0));
  FamilyMenu::Toggle();
  Form* pop = ui_->GetForm("familyMenu");
  auto rightClickLine = [&](int line) {
    Form* f = ui_->GetForm("family");
    Component* show = f->GetComponent("show");
    RightClickAt(f->x + show->x + 5, f->y + show->y + 14 * line + 3);
  };
  // Looked up only after the page is open, because opening it reorders the members.
  int line902 = 0;
  for (size_t i = 0; i < Home()->members.size(); ++i)
    if (Home()->members[i]->id == 902) line902 = static_cast<int>(i);
  rightClickLine(line902);
  EXPECT_FALSE(pop->open);
  ASSERT_TRUE(Deliver(113, 13, {7, 0, 0, 0, 0}));  // the player now leads
  rightClickLine(line902);
  ASSERT_TRUE(pop->open);
  EXPECT_FALSE(C("familyMenu", "sideMaster")->enabled);  // already a deputy
  EXPECT_TRUE(C("familyMenu", "oldMan")->enabled);
  Press("familyMenu", "oldMan");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "确认将员902贬为元老?");
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(113, 24, 5000));
  std::vector<uint8_t> rank = LastSent(113, 24);
  ASSERT_EQ(rank.size(), 10u);
  // The target's id stands at byte 4 and the new rank, 2, in the last byte.
  EXPECT_EQ(GetU32(&rank[4]), 902u);
  EXPECT_EQ(rank[9], 2);
}

TEST_F(FamilyStage, AFullFamilyRowRefusesTheApplication) {
  ASSERT_TRUE(Deliver(113, 59, {}));
  ASSERT_TRUE(ui_->GetForm("joinfamily")->open);
  // Opening the window sends this request by itself, without a click.
  ASSERT_TRUE(AwaitFrame(113, 54, 5000));
  ASSERT_TRUE(Deliver(113, 56, gamepeer::JoinRowBody(31, "白虎堂", 4, 25, 25, 0)));
  // The repeated row must not take a second line; otherwise "p2" below would pick family 31
  // instead of 32.
  ASSERT_TRUE(Deliver(113, 56, gamepeer::JoinRowBody(31, "白虎堂", 4, 25, 25, 0)));  // the same row again
  Press("joinfamily", "ok");
  EXPECT_TRUE(Told("不可申请"));
  ASSERT_TRUE(Deliver(113, 56, gamepeer::JoinRowBody(32, "朱雀门", 2, 20, 3, 0)));
  Press("joinfamily", "p2", 4);
  Press("joinfamily", "ok");
  ASSERT_TRUE(AwaitFrame(113, 51, 5000));
  std::vector<uint8_t> apply = LastSent(113, 51);
  ASSERT_EQ(apply.size(), 8u);
  // The chosen family's id fills the second half of the eight bytes.
  EXPECT_EQ(GetU32(&apply[4]), 32u);
}

}  // namespace

namespace {
// The announcement fills the page's text area; one longer than its two
// lines gets the area's scroll bar, a short one does not.
TEST_F(FamilyStage, ALongAnnouncementScrollsInItsArea) {
  ASSERT_TRUE(Found());
  ASSERT_TRUE(Member(kHeroId, 0));
  FamilyMenu::Toggle();
  FamilyMenu* page = FamilyMenu::Instance();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->announcement, nullptr);
  ASSERT_NE(page->announcement->scrollBar, nullptr);
  auto announce = [&](const std::string& text) {
    std::vector<uint8_t> body(text.begin(), text.end());
    // The text travels with a closing zero, which a std::string's own range leaves out.
    body.push_back(0);
    ASSERT_TRUE(Deliver(113, 8, body));
    Frame();
  };
  announce("今晚八点家族战!");
  ASSERT_NE(page->announcement->text, nullptr);
  EXPECT_STREQ(page->announcement->text, "今晚八点家族战!");
  EXPECT_FALSE(page->announcement->scrollBar->thumb->visible);
  std::string longer;
  // Twelve repeats are well past the two lines the area shows, so the thumb appears and the range
  // rises above 0.
  for (int i = 0; i < 12; ++i) longer += "今晚八点家族战, 全员到主城集合!";
  announce(longer);
  EXPECT_TRUE(page->announcement->scrollBar->thumb->visible);
  EXPECT_GT(page->announcement->scrollBar->maximum, 0);
}
}  // namespace
