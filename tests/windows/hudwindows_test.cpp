// The HUD's logs, casting bar, tooltips and system-message windows in the
// running game stage on the sample interface, with the sample fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/app/GameStage.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/RichText.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MouseTip.h"
#include "client/src/windows/hud/SysxiaoxiMenu.h"
#include "client/src/windows/hud/TimeBar.h"
#include "tests/support/GameHarness.h"

namespace {

class HudWindows : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
    ASSERT_NE(g_smallFont, nullptr);
    map_ = ui_->GetForm("map");
    ASSERT_NE(map_, nullptr);
  }
  void TearDown() override {
    MessageLog::Destroy(log_);
    MouseTip::DestroyInstance();
    TipBorder::FreeStyles();
    GameHarness::TearDown();
    FreeFont(g_smallFont);
    FreeFont(g_middleFont);
    FreeFont(g_middleExFont);
    FreeFont(g_bigFont);
    SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
  }
  void ClickOn(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr) << form;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
    Frame();
  }
  Form* map_ = nullptr;
  MessageLog* log_ = nullptr;
};

TEST_F(HudWindows, TheSystemLogMergesARunOfEqualLines) {
  log_ = MessageLog::Create(map_, "systemlog", 2, 1, Rgb(255, 0, 0), Rgb(255, 0, 0), 10000, true);
  for (int i = 0; i < 10; ++i) {
    log_->AddLine("背包已满", 0, 1);
    clock_.Advance(100);
  }
  ASSERT_EQ(log_->lines().size(), 1u);
  EXPECT_EQ(log_->times()[0], plat::TimeGetTime() - 100) << "each repeat renews the line";
  log_->AddLine("另一条", 0, 1);
  log_->AddLine("背包已满", 0, 1);
  EXPECT_EQ(log_->lines().size(), 3u) << "a different line breaks the run";
}

TEST_F(HudWindows, AFullLogDropsItsOldestLine) {
  log_ = MessageLog::Create(map_, "questlog", 0, 1, Rgb(255, 255, 0), Rgb(255, 255, 0), 15000, false);
  const int max = log_->maxLines();
  ASSERT_EQ(max, map_->GetComponent("questlog")->height / FontLineHeight(g_smallFont) + 2);
  for (int i = 0; i < max + 3; ++i) log_->AddLine(("任务" + std::to_string(i)).c_str(), 0, 0);
  ASSERT_EQ(static_cast<int>(log_->lines().size()), max);
  EXPECT_EQ(log_->lines()[0].text, "任务3");
}

TEST_F(HudWindows, AWrappedLineCountsSeveralRowsWhenTrimming) {
  log_ = MessageLog::Create(map_, "questlog", 0, 1, Rgb(255, 255, 0), Rgb(255, 255, 0), 15000, false);
  std::string wide;
  while (MeasureTextWidth(g_smallFont, "%s", wide.c_str()) < 3 * log_->component()->width) wide += "很长的一行";
  ASSERT_LT(MeasureTextWidth(g_smallFont, "%s", wide.c_str()), 4 * log_->component()->width);
  log_->AddLine("第一行", 0, 0);
  log_->AddLine(wide.c_str(), 0, 0);  // four rows: five with the first line
  log_->AddLine("第三行", 0, 0);
  uint32_t added = plat::TimeGetTime();
  clock_.Advance(3000);
  log_->Trim();
  ASSERT_EQ(log_->lines().size(), 2u);
  EXPECT_EQ(log_->times()[0], added) << "the wide line starts within the first five rows";
  EXPECT_EQ(log_->times()[1], plat::TimeGetTime()) << "the line past five rows starts its lifetime again";
}

TEST_F(HudWindows, LinesExpireByAgeAcrossTheClocksWrap) {
  clock_.SetMilliseconds(0xFFFFFFFFu - 1000);
  log_ = MessageLog::Create(map_, "warlog", 2, 1, Rgb(0, 255, 255), Rgb(0, 255, 255), 4000, false);
  log_->AddLine("敌军来袭", 0, 2);
  clock_.Advance(3000);  // past the wrap, inside the lifetime
  log_->Draw();
  EXPECT_EQ(log_->lines().size(), 1u);
  clock_.Advance(1500);
  log_->Draw();
  EXPECT_TRUE(log_->lines().empty());
  EXPECT_TRUE(log_->component()->visible) << "an empty log still shows its component";
}

TEST_F(HudWindows, APerCentSignDrawsAsTyped) {
  log_ = MessageLog::Create(map_, "warlog", 0, 0, Rgb(255, 255, 255), Rgb(255, 255, 255), 4000, false);
  Component* c = log_->component();
  const int x0 = map_->x + c->x, y0 = map_->y + c->y;
  auto snapshot = [&] {
    std::vector<uint16_t> px;
    for (int y = y0; y < y0 + 20; ++y)
      for (int x = x0; x < x0 + 80; ++x) px.push_back(screen_.At(x, y));
    return px;
  };
  log_->AddLine("100%d%s", 0, 0);
  log_->Draw();
  std::vector<uint16_t> logged = snapshot();
  // The same text drawn by hand, byte for byte, on a cleared screen.
  for (int y = y0; y < y0 + 20; ++y)
    for (int x = x0; x < x0 + 80; ++x) screen_.bitmap()->rows[y][x] = 0;
  Font::SetColor(g_smallFont, 255, 255, 255);
  Font::SetEdgeColor(g_smallFont, 0, 0, 0);
  uint8_t outline = g_smallFont->outline;
  g_smallFont->outline = 1;
  DrawText(g_smallFont, x0 + 1, y0 + 1, c->width, "%s", "100%d%s");
  g_smallFont->outline = outline;
  EXPECT_EQ(logged, snapshot());
  bool inked = false;
  for (uint16_t p : logged) inked |= p != 0;
  EXPECT_TRUE(inked);
}

TEST_F(HudWindows, TheCastingBar) {
  TimeBar* bar = g_mainMenu->timeBar;
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->form, nullptr);
  // A duration of 0 is full at once.
  bar->Start("", 0, 0, 4);
  clock_.Advance(1);
  EXPECT_DOUBLE_EQ(bar->Progress(), 1.0);
  bar->Stop();

  // A kind-4 cast during a skill cast cancels it and clears the targets.
  auto* skill = new SkillRecord();
  skill->id = 901;
  skill->name = MemStrDup("火球术");
  skill->castTime = 1500;
  PtrArray* saved = g_skillTable;
  g_skillTable = PtrArray::Create();
  PtrArray::Add(g_skillTable, skill);
  MainMenu::BeginCast(901, 0);
  EXPECT_TRUE(g_mainMenu->casting);
  EXPECT_EQ(bar->duration, 1500);
  EXPECT_STREQ(bar->name->Caption(), "火球术");
  g_character->movePath = new MoveTarget();
  MainMenu::BeginCast(0, 4);
  EXPECT_EQ(bar->duration, 2000);
  EXPECT_EQ(bar->kind, 4);
  EXPECT_STREQ(bar->name->Caption(), "");
  EXPECT_TRUE(g_mainMenu->casting);
  EXPECT_EQ(g_character->attackTarget, nullptr);
  EXPECT_EQ(g_character->movePath, nullptr);
  MainMenu::EndCast();
  EXPECT_FALSE(g_mainMenu->casting);
  EXPECT_EQ(bar->start, 0u);
  FreeSkillTable(g_skillTable);
  g_skillTable = saved;
}

TEST_F(HudWindows, Tips) {
  TipText one("一行提示");
  TipMargins m{9, 1, 15, 15};
  int w = 0, h = 0;
  TipBorder::GetRect(one, &m, &w, &h);
  EXPECT_EQ(m.top, 5);
  EXPECT_EQ(m.bottom, 5);
  EXPECT_EQ(h, one.height + 10);
  EXPECT_EQ(w, one.width + 30);

  std::string wide;
  while (MeasureTextWidth(g_smallFont, "%s", wide.c_str()) <= 400) wide += "很宽的提示";
  TipText wrapped(wide.c_str());
  EXPECT_EQ(wrapped.width, TipText::kWrap);
  EXPECT_GT(wrapped.height, FontLineHeight(g_smallFont));

  TipText marked("\x06" "铁剑");
  EXPECT_EQ(marked.body(), "铁剑");
  EXPECT_GT(marked.headerHeight(), 0);

  int r, g, b;
  TipBorder::InteriorColour(9, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  EXPECT_EQ(TipBorder::GetStyle(2), nullptr);

  MouseTip* tip = MouseTip::Instance();
  tip->Printf("%s", std::string(3000, 'a').c_str());
  tip->Printf("%s", std::string(3000, 'b').c_str());
  EXPECT_EQ(tip->text().size(), MouseTip::kCapacity);
  EXPECT_EQ(tip->text()[2999], 'a');
  tip->Draw(100, 100);
}

TEST_F(HudWindows, ALevelUpFromThePeerShowsItsTip) {
  SysxiaoxiMenu* sys = g_mainMenu->sysxiaoxiMenu;
  ASSERT_NE(sys, nullptr);
  Component* icon = map_->GetComponent("tishi1");
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->visible);
  sys->tips()->ShowTip(7);  // no section: nothing changes
  EXPECT_FALSE(icon->visible);
  EXPECT_TRUE(sys->list(0).empty());

  sys->tips()->ShowTip(10);
  EXPECT_TRUE(icon->visible);
  ASSERT_EQ(sys->list(0).size(), 1u);
  EXPECT_EQ(sys->list(0)[0], "10级了:可以学习新的技能。\n");
  EXPECT_FALSE(map_->GetComponent("tishi2")->visible);

  // The tip's box holds it; the icon opens the tips, which "close" closes.
  Form* tips = ui_->GetForm("lvluptishi");
  ASSERT_NE(tips, nullptr);
  EXPECT_GT(sys->tips()->box()->LineCount(), 1);
  EXPECT_EQ(sys->tips()->box()->visibleLines(), 9);
  ClickOn("map", "tishi1");
  EXPECT_TRUE(tips->open);
  EXPECT_FALSE(icon->visible);
  ClickOn("lvluptishi", "close");
  EXPECT_FALSE(tips->open);
}

// A long session's system messages: each list keeps its latest texts, the
// box shows what the list keeps, and the newest line is always there.
TEST_F(HudWindows, SystemMessageListsKeepTheirLatestTextsOnly) {
  SysxiaoxiMenu* sys = g_mainMenu->sysxiaoxiMenu;
  ASSERT_NE(sys, nullptr);
  sys->SelectList(1);
  const size_t added = SysxiaoxiMenu::kKeptTexts * 3 + 7;
  for (size_t i = 0; i < added; ++i) sys->AddLine(("line " + std::to_string(i)).c_str(), 1);
  const auto& kept = sys->list(1);
  EXPECT_LE(kept.size(), SysxiaoxiMenu::kKeptTexts);
  EXPECT_GE(kept.size(), SysxiaoxiMenu::kKeptTexts * 3 / 4);
  EXPECT_EQ(kept.back(), "line " + std::to_string(added - 1) + "\n");
  EXPECT_EQ(kept.front(), "line " + std::to_string(added - kept.size()) + "\n");
  EXPECT_LE(sys->scrollBar() ? sys->scrollBar()->maximum : 0, static_cast<int>(SysxiaoxiMenu::kKeptTexts));
}

// The system messages: another list's line leaves the shown list's view
// where it is; a tab shows its list at the end, its chosen picture over the
// tab; the scroll bar's up arrow reaches the older lines.
TEST_F(HudWindows, SystemMessageListsScrollToTheirOlderLinesByTab) {
  SysxiaoxiMenu* sys = g_mainMenu->sysxiaoxiMenu;
  ASSERT_NE(sys, nullptr);
  ASSERT_NE(sys->scrollBar(), nullptr);
  Form* f = ui_->GetForm("sysxiaoxi");
  f->Open(true);
  sys->SelectList(3);
  for (int i = 0; i < 30; ++i) sys->AddLine("系统", 1);
  EXPECT_EQ(sys->scroll(), 0);
  ClickOn("sysxiaoxi", "page2b");
  EXPECT_EQ(sys->shownList(), 1);
  EXPECT_TRUE(f->GetComponent("page2a")->visible);
  EXPECT_FALSE(f->GetComponent("page2b")->visible);
  EXPECT_TRUE(f->GetComponent("page4b")->visible);
  const int end = sys->scroll();
  EXPECT_GT(end, 0) << "thirty lines do not fit";
  EXPECT_EQ(end, sys->scrollBar()->maximum);
  ClickOn("sysxiaoxi", "up");
  EXPECT_EQ(sys->scroll(), end - 1) << "one line back";
  // A line added to the shown list brings the view back to its end.
  sys->AddLine("新的", 1);
  EXPECT_EQ(sys->scroll(), sys->scrollBar()->maximum);
  EXPECT_GE(sys->scroll(), end);
}

// A press on the scene closes the chat input and the emote picker.
TEST_F(HudWindows, APressOnTheScenePutsTheChatInputAway) {
  ChatSystem::Show(true);
  Form* input = ui_->GetForm("Chat1");
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(input->open);
  // The press goes to the stage's own mouse handling (the desktop's frame
  // would hand it to the interface alone).
  desk_.Move(400, 150);
  Frame();
  desk_.Button(400, 150, true);
  desk_.Pump();
  PollInput();
  GameStage::Update();
  ASSERT_EQ(ui_->formUnderMouse, nullptr) << ui_->formUnderMouse->name;
  EXPECT_FALSE(input->open);
  desk_.Button(400, 150, false);
  Frame();
}

// An item tooltip is a text block in the box frame, its bottom-right corner
// at the point; the frame's pieces come from "TipBorder.spr".
TEST_F(HudWindows, AnItemTipIsFramedAboveAndLeftOfThePoint) {
  AddGameSearchPaths();  // the frame's sprite lies with the interface's
  TipBorder::FreeStyles();
  ShowItemTip(400, 300, "铁剑\n攻击 12", 0, false);
  auto frame = [&](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += screen_.At(x, y) == MakeColor(200, 180, 120);
    return n;
  };
  EXPECT_GT(frame(200, 150, 200, 150), 40) << "no frame above and left of the point";
  EXPECT_EQ(frame(401, 301, 200, 150), 0) << "nothing below and right of it";
}
}  // namespace
