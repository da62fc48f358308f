// The big map's NPC search window: the lists of the shown map by tab, the
// selection that blinks every 11 draws, a second click that walks, and the
// refusal while auto-play runs.
#include <gtest/gtest.h>

#include <string>

#include "client/src/map/GuideMap.h"
#include "client/src/map/GuideMapWindow.h"
#include "client/src/player/Character.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/npc/SearchNPCMenu.h"
#include "tests/support/GameHarness.h"

namespace {

class SearchStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    EnterMapOne();
    ASSERT_NE(BigMapMenu::Instance(), nullptr);
    ASSERT_NE(SearchNPCMenu::Instance(), nullptr);
    for (int i = 0; i < 5; ++i) {
      auto* g = new GuideElement();
      g->name = "NPC" + std::to_string(i);
      g->x = 640 + 64 * i, g->y = 640;
      entry_.byId[0].push_back(g);
    }
    saved_ = BigMapMenu::Instance()->entry;
    BigMapMenu::Instance()->entry = &entry_;
  }
  void TearDown() override {
    if (BigMapMenu::Instance()) BigMapMenu::Instance()->entry = saved_;
    for (GuideElement* g : entry_.byId[0]) delete g;
    entry_.byId[0].clear();
    AutoFight::Instance()->running = false;
    GameHarness::TearDown();
  }
  GuideMapEntry entry_;
  GuideMapEntry* saved_ = nullptr;
};

TEST_F(SearchStage, TheSelectionBlinksAndASecondClickWalksUnlessAutoPlayRuns) {
  SearchNPCMenu* s = SearchNPCMenu::Instance();
  SearchNPCMenu::Toggle();
  ASSERT_TRUE(s->form->open);
  s->firstRow = 0;
  Component* cell = s->form->GetComponent("1");
  ASSERT_NE(cell, nullptr);
  s->ClickCell(1);
  EXPECT_EQ(s->selected, 0);
  std::string first;
  for (int i = 0; i < 11; ++i) {
    s->RefreshCell(cell);
    if (i == 0) first = cell->Caption();
    EXPECT_EQ(std::string(cell->Caption()), first) << i;
  }
  EXPECT_EQ(first, "★NPC0★");
  s->RefreshCell(cell);
  EXPECT_EQ(std::string(cell->Caption()), "︱NPC0︱");

  // Auto-play running: a second click is refused with the notice.
  AutoFight::Instance()->running = true;
  s->ClickCell(1);
  bool refused = false;
  for (const std::string& t : SystemTexts()) refused = refused || t == "当前不可自动寻路";
  EXPECT_TRUE(refused);
  EXPECT_STREQ(g_character->npcOrderName, "");
  AutoFight::Instance()->running = false;
  clock_.Advance(600);
  s->ClickCell(1);  // after 500 ms: only selects again
  EXPECT_STREQ(g_character->npcOrderName, "");
  s->ClickCell(1);
  EXPECT_STREQ(g_character->npcOrderName, "NPC0");

  // "type1" shows nothing and "btgo" does nothing there.
  s->ClickType(1);
  s->RefreshCell(cell);
  EXPECT_STREQ(cell->Caption(), "");
  EXPECT_EQ(s->selected, -1);
}

}  // namespace
