// Friends' level-up notices and congratulations: their lifetime on the fake
// clock, and the HUD button, the box and the replies through real clicks
// against the scripted game server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/player/FriendNoticeQueue.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"
#include "tests/player/PeerLink.h"
#include "tests/ui/UiHarness.h"
#include "tools/formats/ifp/IfpWriter.h"
#include "tools/gamepeer/CharacterRequests.h"

namespace {

// The queue is tested alone on a fake clock that starts at 1,000 ms, and then with a real form,
// message box and server connection. Notices enter through Add and wait; Update drops those past
// their expiry and sets the HUD button, while Pump moves the next live one out of the queue into a
// box. A click on the box is followed by Update, and the reply is read back on the server's side.
class NoticeLifetime : public ::testing::Test {
 protected:
  void SetUp() override { q_ = FriendNoticeQueue::Create(); }
  void TearDown() override { FriendNoticeQueue::Free(q_); }
  plat::ScopedFakeClock clock_{1000};
  FriendNoticeQueue* q_ = nullptr;
};

TEST_F(NoticeLifetime, LevelUpExpiresAfterFiveMinutesCongratulationNever) {
  q_->Add(11, "阿明", 40, 0);
  q_->Add(12, "小红", 0, 1);
  ASSERT_EQ(q_->Count(), 2);
  EXPECT_EQ(q_->At(0)->expiry, 301000u);
  // Zero stands for no expiry and needs its own case: compared with the clock it would already lie
  // in the past.
  EXPECT_EQ(q_->At(1)->expiry, 0u);
  clock_.Advance(300000);
  q_->Update();
  EXPECT_EQ(q_->Count(), 2) << "at its expiry the notice is not yet past";
  clock_.Advance(1);
  q_->Update();
  ASSERT_EQ(q_->Count(), 1);
  EXPECT_EQ(q_->At(0)->kind, 1);
  clock_.Advance(0xF0000000u);  // far on, across the clock's wrap
  q_->Update();
  EXPECT_EQ(q_->Count(), 1);
}

TEST_F(NoticeLifetime, TextsAndNames) {
  q_->Add(11, "阿明", 40, 0);
  q_->Add(12, "%s%n", 0, 1);
  // The name field keeps 19 characters and a zero, so 30 are cut to 19.
  q_->Add(13, std::string(30, 'z').c_str(), 7, 0);
  q_->Add(14, "x", 1, 2);
  std::vector<char> field(20, 'q');  // a message's name field without its zero
  // Nothing ends this name, so Add must not read beyond its 20 bytes.
  q_->Add(15, field.data(), 3, 1);
  EXPECT_STREQ(q_->At(0)->text, "    你的好友 阿明 等级提升到了 40级，是否发送恭喜信息？");
  EXPECT_STREQ(q_->At(1)->text, "    你的好友 %s%n 恭喜你升级！");
  EXPECT_EQ(std::string(q_->At(2)->friendName), std::string(19, 'z'));
  EXPECT_EQ(q_->At(3)->text, nullptr) << "another kind has no text";
  EXPECT_EQ(std::string(q_->At(4)->friendName), std::string(19, 'q'));
}

TEST_F(NoticeLifetime, PumpSkipsNoticesThatHaveRunOut) {
  q_->Add(11, "阿明", 40, 0);
  q_->Add(12, "小红", 0, 1);
  // The clock now stands exactly at the expiry, 301,000. Update still keeps a notice at that
  // moment, but Pump already passes over it.
  clock_.Advance(300000);
  q_->Pump();
  ASSERT_NE(q_->shown(), nullptr);
  EXPECT_EQ(q_->shown()->friendId, 12);
  ASSERT_NE(q_->box(), nullptr);
  EXPECT_STREQ(q_->box()->title(), "好友信息");
  EXPECT_EQ(q_->box()->style(), 1) << "a congratulation has one button";
  EXPECT_EQ(q_->Count(), 0);
  q_->Pump();
  EXPECT_EQ(q_->shown(), nullptr);
}

class NoticeWindow : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ifpwriter::File f;
    f.Form("main1").Pos(0, 500);
    f.Component("main1_frindup", 1).Pos(10, 10).Size(20, 20);
    Load(f.Text());
    F("main1")->Open(true);
    // A fatal failure inside Open returns only from Open; the wrapper ends SetUp too.
    ASSERT_NO_FATAL_FAILURE(link_.Open());
    q_ = FriendNoticeQueue::Create();
  }
  void TearDown() override {
    // The queue goes first, while the UI and the connection it uses still exist.
    FriendNoticeQueue::Free(q_);
    link_.Close();
    UiTest::TearDown();
  }
  Component* Button() { return C("main1", "frindup"); }
  void ClickBox(const char* button) {
    ASSERT_NE(q_->box(), nullptr);
    Form* form = q_->box()->form();
    ASSERT_NE(form, nullptr);
    Component* c = form->GetComponent(button);
    // The component's position is relative to its form, so both are added; 3 more pixels land
    // inside the edge.
    desk_.Click(form->x + c->x + 3, form->y + c->y + 3);
    q_->Update();
  }
  playertest::PeerLink link_;
  FriendNoticeQueue* q_ = nullptr;
};

TEST_F(NoticeWindow, ButtonShowsWhileNoticesWaitAndAnswersGoToTheServer) {
  q_->Update();
  EXPECT_FALSE(Button()->visible) << "hidden while nothing waits";
  q_->Add(55, "阿明", 40, 0);
  q_->Update();
  EXPECT_TRUE(Button()->visible);

  q_->Pump();
  EXPECT_EQ(q_->box()->style(), 2);
  EXPECT_STREQ(q_->box()->text(), "    你的好友 阿明 等级提升到了 40级，是否发送恭喜信息？");
  ClickBox("quxiao");
  EXPECT_EQ(q_->box(), nullptr) << "an answered box is freed";
  EXPECT_FALSE(Button()->visible);

  // Two notices wait, so the button must stay visible after the first is answered.
  q_->Add(56, "小红", 41, 0);
  q_->Add(57, "老王", 0, 1);
  q_->Pump();
  ClickBox("queding");
  int32_t id = 0;
  ASSERT_TRUE(gamepeer::ReadFriendCongratulation(link_.Next(64, 103), &id));
  EXPECT_EQ(id, 56);
  EXPECT_TRUE(Button()->visible) << "one notice still waits";

  q_->Pump();
  EXPECT_EQ(q_->box()->style(), 1);
  ClickBox("queding");
  // The same button on a congratulation sends thanks, 64/105, instead of 64/103.
  ASSERT_TRUE(gamepeer::ReadFriendThanks(link_.Next(64, 105), &id));
  EXPECT_EQ(id, 57);
  EXPECT_FALSE(Button()->visible);
  // One connection delivers in order, so once 64/105 has arrived, any earlier 64/103 has been
  // received and counted too.
  EXPECT_EQ(link_.CountSent(64, 103), 1) << "the cancelled notice sent nothing";
}

}  // namespace
