// The lucky wheel and the dice against the scripted server with the fake
// clock: the costs of closing cells, the wheel's slowing down onto the cell
// of 126/5 and its 126/6, the dice run's steps and its 126/2 and 126/3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/src/map/map.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/windows/npc/LotteryMenus.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"

namespace {

namespace gp = gamepeer;

class LotteryStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    EnterMapOne();
    // The holder's windows are stepped with the hero on the map.
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 0), nullptr);
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
  }
  JiangliMenu* Wheel() { return static_cast<JiangliMenu*>(g_character->npcMenus[NpcMenuHolder::kJiangliSlot]); }
  XingyunMenu* Dice() { return static_cast<XingyunMenu*>(g_character->npcMenus[NpcMenuHolder::kXingyunSlot]); }
  bool Printed(const std::string& text) {
    for (const std::string& s : SystemTexts())
      if (s == text) return true;
    return false;
  }
  static std::vector<uint8_t> Payload(size_t size, uint8_t first) {
    std::vector<uint8_t> b(size, 0);
    b[0] = first;
    return b;
  }
};

TEST_F(LotteryStage, ClosingCellsCostsMoreEachTimeAndStopsAtSixteen) {
  ASSERT_TRUE(Deliver(64, 31, gp::Ingots(100000, 0, 0, 0, 0)));
  ASSERT_TRUE(Deliver(126, 4, Payload(304, 0)));
  JiangliMenu* w = Wheel();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(ui_->GetForm("jiangli")->open);
  Component* yuanbao = ui_->GetForm("jiangli")->GetComponent("yuanbao");
  std::vector<std::string> shown;
  for (int n = 1; n <= 17; ++n) {
    w->selected = n;
    w->OnCloseCell();
    shown.push_back(yuanbao->Caption());
  }
  EXPECT_EQ(shown[0], "15");
  EXPECT_EQ(shown[1], "35");
  EXPECT_EQ(shown[2], "60");
  EXPECT_EQ(shown[15], "840");
  EXPECT_EQ(shown[16], "840");  // the 17th is refused
  EXPECT_TRUE(Printed("最多只能关闭16格"));
  EXPECT_EQ(w->ClosedCount(), 16);
  // Too few ingots for the next cell: refused too.
  w->OnReset();
  ASSERT_TRUE(Deliver(64, 31, gp::Ingots(30, 0, 0, 0, 0)));
  w->selected = 1, w->OnCloseCell();
  w->selected = 2, w->OnCloseCell();
  EXPECT_EQ(w->ClosedCount(), 1);
  EXPECT_TRUE(Printed("元宝不足"));
}

TEST_F(LotteryStage, TheWheelStopsOnTheServersCellAfterTwoFullTurns) {
  ASSERT_TRUE(Deliver(126, 4, Payload(304, 0)));
  JiangliMenu* w = Wheel();
  ASSERT_NE(w, nullptr);
  w->OnStart();
  EXPECT_EQ(w->state, 1);
  for (int i = 0; i < 7; ++i) {
    clock_.Advance(33);
    Frame();
  }
  // Esc clicks the hidden "close" of the spinning wheel: it goes on.
  EXPECT_TRUE(ui_->CloseFrontForm());
  EXPECT_TRUE(ui_->GetForm("jiangli")->open);
  int target = static_cast<int>(w->position);
  std::vector<uint8_t> b(4);
  PutU32(b.data(), static_cast<uint32_t>(target));
  ASSERT_TRUE(Deliver(126, 5, b));
  EXPECT_EQ(w->state, 3);
  EXPECT_DOUBLE_EQ(w->remaining, 50.0);
  double travelled = 0, last = w->position;
  for (int i = 0; i < 100000 && w->state == 3; ++i) {
    clock_.Advance(16);
    Frame();
    double moved = w->position - last;
    if (moved < 0) moved += 25;
    travelled += moved;
    last = w->position;
  }
  EXPECT_EQ(w->state, 2);
  EXPECT_NEAR(travelled, 50.1, 1e-6);
  EXPECT_EQ(static_cast<int>(w->position), target);
  ASSERT_TRUE(AwaitFrame(126, 6, 3000));
  EXPECT_TRUE(ui_->GetForm("jiangli")->GetComponent("close")->visible);
  // Stopped, it closes by Esc as by its button.
  EXPECT_TRUE(ui_->CloseFrontForm());
  EXPECT_FALSE(ui_->GetForm("jiangli")->open);
  EXPECT_TRUE(AwaitFrame(126, 7, 3000));
}

TEST_F(LotteryStage, TheDiceRunTakesItsStepsThenEndsAndCloses) {
  ASSERT_TRUE(Deliver(126, 0, Payload(148, 1)));
  XingyunMenu* d = Dice();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(ui_->GetForm("xingyun")->open);
  // While the dice window exists, 126 never reaches a wheel.
  ASSERT_TRUE(Deliver(126, 4, Payload(304, 0)));
  EXPECT_EQ(Wheel(), nullptr);
  d->runnerA = 5;
  d->state = 2;
  uint8_t frame[kFrameHeaderSize + 4 + 2] = {};
  WriteFrameHeader(frame, 4, 126, 1);
  PutU32(frame + kFrameHeaderSize, 3);
  ASSERT_TRUE(NpcMenuHolder::OnPacket(g_character->npcMenus, frame, sizeof frame - 2));
  EXPECT_EQ(d->state, 3);
  EXPECT_EQ(d->stepsToGo, 58);
  int steps = 0, lastA = d->runnerA;
  for (int i = 0; i < 20000 && !d->done; ++i) {
    Frame();
    if (d->runnerA != lastA) ++steps, lastA = d->runnerA;
  }
  EXPECT_TRUE(d->done);
  EXPECT_EQ(steps, 58);
  EXPECT_EQ(d->runnerA, 3);
  EXPECT_FALSE(ui_->GetForm("xingyun")->open);
  ASSERT_TRUE(AwaitFrame(126, 3, 3000));
  EXPECT_EQ(Sent(126, 2).size(), 1u);
}

// A reward label is centred in its component: a text wider than the label
// overhangs it by as much on either side.
TEST_F(LotteryStage, TheWheelsRewardLabelsAreCentred) {
  SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
  ASSERT_NE(g_smallFont, nullptr);
  ASSERT_TRUE(Deliver(126, 4, Payload(304, 0)));
  JiangliMenu* w = Wheel();
  ASSERT_NE(w, nullptr);
  w->rewards[0].kind = 2, w->rewards[0].value = 1000000;  // "经验1000000"
  Form* f = ui_->GetForm("jiangli");
  Component* label = f->GetComponent("p1");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->drawCallback, nullptr);
  label->width = 40;  // narrower than the text: the centring shows beyond both edges
  const int x0 = f->x + label->x, y0 = f->y + label->y;
  Bitmap16* screen = screen_.bitmap();
  for (int y = y0 - 4; y < y0 + 30; ++y)
    for (int x = x0 - 80; x < x0 + label->width + 80; ++x) screen->rows[y][x] = 0;
  label->drawCallback(label, f->x, f->y, 255, label->drawUser);
  int left = 10000, right = -1;
  for (int y = y0 - 4; y < y0 + 30; ++y)
    for (int x = x0 - 80; x < x0 + label->width + 80; ++x)
      if (screen->rows[y][x]) left = std::min(left, x), right = std::max(right, x);
  ASSERT_GE(right, 0) << "no text";
  EXPECT_LT(left, x0) << "the text is wider than the label";
  EXPECT_NEAR((left + right + 1) / 2.0, x0 + label->width / 2.0, 2.0) << left << ".." << right;
  for (Font* font : {g_smallFont, g_middleFont, g_middleExFont, g_bigFont}) FreeFont(font);
  SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
