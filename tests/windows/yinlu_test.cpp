// The teleport record window against the scripted server: the records of
// 64/146 (held to ten and to the bytes), 64/150 and 64/151 (a row outside
// the records ignored), opening the next row for ingots, the description's
// length (64/147) and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/src/player/Character.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/YinluMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ShopMessages.h"

namespace {

namespace gp = gamepeer;

class YinluStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    EnterMapOne();
    ASSERT_NE(Menu(), nullptr);
    YinluMenu::Open();
    ASSERT_TRUE(ui_->GetForm("yinlu")->open);
  }
  YinluMenu* Menu() { return YinluMenu::Instance(); }
  void ClickOn(const char* name) {
    Form* f = ui_->GetForm("yinlu");
    f->alpha = 255;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 8, f->y + c->y + c->height / 2);
    Frame();
  }
  bool Printed(const std::string& text) {
    for (const std::string& s : SystemTexts())
      if (s == text) return true;
    return false;
  }
};

TEST_F(YinluStage, RowsFollowTheRecordsAndTheNextRowOpensForIngots) {
  std::vector<gp::TeleportRecordEntry> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({"点" + std::to_string(i), 1, 640, 128});
  ASSERT_TRUE(Deliver(64, 146, gp::TeleportRecordsBody(twelve)));
  EXPECT_EQ(Menu()->records.size(), 10u);  // ten rows at most
  ASSERT_TRUE(Deliver(64, 146, gp::TeleportRecordsBody({{"家", 1, 640, 128}, {"矿", -1, 0, 0}, {"村", 1, 64, 64}}, 50)));
  ASSERT_EQ(Menu()->records.size(), 3u);  // the count is held to the records present
  EXPECT_EQ(ui_->GetForm("yinlu")->GetComponent("y1")->Caption(), std::string("家"));

  // Teleporting without a selection: a refusal and nothing sent.
  ClickOn("chuansong");
  EXPECT_TRUE(Printed("请选择一条记录"));
  // Row 5 does nothing; row 4 offers itself for 40 ingots.
  ClickOn("y5");
  EXPECT_EQ(MsgBox::Current(), nullptr);
  ClickOn("y4");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "开启该记录条需要40金元宝，是否开启？");
  ClickBox("queding");
  gp::Frame unlock;
  ASSERT_TRUE(AwaitFrame(64, 152, 3000, &unlock));
  ASSERT_EQ(unlock.body.size(), 4u);
  EXPECT_EQ(GetU32(unlock.body.data()), 3u);

  // A replaced row outside the records is ignored; one inside is replaced.
  ASSERT_TRUE(Deliver(64, 151, gp::TeleportRowBody(7, {"远方", 1, 0, 0})));
  ASSERT_TRUE(Deliver(64, 151, gp::TeleportRowBody(-1, {"远方", 1, 0, 0})));
  EXPECT_EQ(Menu()->records.size(), 3u);
  ASSERT_TRUE(Deliver(64, 151, gp::TeleportRowBody(1, {"新矿", 1, 320, 320})));
  EXPECT_STREQ(Menu()->records[1].description, "新矿");
  ASSERT_TRUE(Deliver(64, 150, gp::TeleportRecordBytes({"第四", -1, 0, 0})));
  EXPECT_EQ(Menu()->records.size(), 4u);

  // A selection past the records after a new list is dropped.
  ClickOn("y4");
  EXPECT_EQ(Menu()->selectedRow, 3);
  ASSERT_TRUE(Deliver(64, 146, gp::TeleportRecordsBody({{"家", 1, 640, 128}})));
  EXPECT_EQ(Menu()->selectedRow, -1);
}

TEST_F(YinluStage, ADescriptionOfSixteenCharactersIsSentAndALongerOneRefused) {
  ASSERT_TRUE(Deliver(64, 146, gp::TeleportRecordsBody({{"家", 1, 640, 128}})));
  ClickOn("y1");
  const std::string sixteen = "一二三四五六七八九十一二三四五六";  // 32 bytes in GBK
  struct Case {
    std::string typed;
    bool sent;
  } cases[] = {{sixteen, true}, {sixteen + "a", false}};
  for (const Case& c : cases) {
    size_t before = Sent(64, 147).size();
    ClickOn("bianji");
    InputDialog* d = InputDialog::Current();
    ASSERT_NE(d, nullptr);
    // The sample's edit bar stops at 19 characters: the text goes into its buffer.
    Component* bar = d->form()->GetComponent("bar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->caption, nullptr);
    std::snprintf(bar->caption, kEditBufferSize, "%s", c.typed.c_str());
    d->SetResult(1);
    if (c.sent) {
      // The frame reaches the server on its own time: wait for it.
      EXPECT_TRUE(FrameUntil([&] { return Sent(64, 147).size() == before + 1; })) << c.typed.size();
    } else {
      Frame();
      ASSERT_TRUE(Settle());
      EXPECT_EQ(Sent(64, 147).size(), before) << c.typed.size();
    }
    EXPECT_EQ(Printed("说明文字过长，不得超过16个汉字"), !c.sent);
  }
  gp::TeleportDescribe t;
  ASSERT_TRUE(gp::ReadTeleportDescribe(Sent(64, 147)[0], &t));
  EXPECT_EQ(t.flag, 1u);
  EXPECT_EQ(t.row, 0u);
  EXPECT_EQ(t.text.size(), 32u);
}

}  // namespace
