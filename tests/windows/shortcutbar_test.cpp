// The shortcut bar in the running game stage against the scripted server:
// the server's list, clicks on the slots, the second row and the latency
// lights, on the sample interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/core/InputDevice.h"
#include "client/src/data/skillList.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/LatencyMeters.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/HudMessages.h"

namespace {

// Drives the shortcut bar with mouse input and scripted server frames, then checks the bar's
// entries and the frames it sends back. SetUp leaves one learned skill ready in slot 5 and keeps
// the bar and its form for the tests. Deliver brings the server's list in as 64/21, while the
// changes made by the player go out as 64/34. Changes decodes those from the start of the test
// onwards, so a later call returns the earlier changes again, followed by the new ones.
class ShortcutBar : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so this one has to look
    // for the failure itself; otherwise it would go on with a stage that is only partly set up.
    if (HasFatalFailure()) return;
    ASSERT_NE(g_mainMenu, nullptr);
    bar_ = g_mainMenu->shortCutMenu;
    ASSERT_NE(bar_, nullptr);
    main1_ = ui_->GetForm("main1");
    ASSERT_NE(main1_, nullptr);
    // One skill in the table, learned into slot 5.
    if (!g_skillTable) {
      // A table is made only when none exists, and ownTable_ remembers it, so TearDown frees what
      // this fixture created and leaves any other table alone.
      g_skillTable = PtrArray::Create();
      ownTable_ = true;
    }
    auto* record = new SkillRecord();
    record->id = skill_;
    PtrArray::Add(g_skillTable, record);
    LearnedSkill s{};
    // This slot number is what GetCurrentSkill later reports: the tests expect 5, not the skill id
    // 501.
    s.slot = 5;
    s.skillId = static_cast<uint16_t>(skill_);
    s.owner = -1;
    ASSERT_NE(AddLearnedSkill(g_character->learnedSkills, &s), nullptr);
  }
  void TearDown() override {
    GameHarness::TearDown();
    if (ownTable_) {
      FreeSkillTable(g_skillTable);
      g_skillTable = nullptr;
    }
  }
  void ClickOn(const char* name, bool right = false) {
    Component* c = main1_->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    // A component's position is relative to its form, so both are added; the 3 moves the point
    // just inside the top left corner.
    int x = main1_->x + c->x + 3, y = main1_->y + c->y + 3;
    if (!right) return desk_.Click(x, y);
    desk_.Move(x, y);
    desk_.Frame();
    // Button 3 is the right one. Move, press and release each get their own frame, so the
    // interface sees them as separate steps.
    desk_.Button(x, y, true, 3);
    desk_.Frame();
    desk_.Button(x, y, false, 3);
    desk_.Frame();
  }
  // Presses on one slot, moves to (x, y) and lets go there; the release
  // goes through the game stage, which sees what the interface leaves.
  void DragTo(const char* from, int x, int y) {
    Component* c = main1_->GetComponent(from);
    ASSERT_NE(c, nullptr) << from;
    int x0 = main1_->x + c->x + 3, y0 = main1_->y + c->y + 3;
    desk_.Move(x0, y0);
    desk_.Frame();
    desk_.Button(x0, y0, true);
    desk_.Frame();
    desk_.Move(x, y);
    desk_.Frame();
    desk_.Button(x, y, false);
    // The release ends with pump, poll and stage update in place of a plain desk frame. The order
    // matters, since the input has to be read before the stage can act on it.
    desk_.Pump();
    PollInput();
    GameStage::Update();
  }
  void DragSlot(const char* from, const char* to) {
    Component* c = main1_->GetComponent(to);
    ASSERT_NE(c, nullptr) << to;
    DragTo(from, main1_->x + c->x + 3, main1_->y + c->y + 3);
  }
  std::vector<gamepeer::ShortcutSet> Changes() {
    std::vector<gamepeer::ShortcutSet> out;
    for (const gamepeer::Frame& f : Sent(64, 34)) {
      gamepeer::ShortcutSet s;
      // EXPECT instead of ASSERT, because a fatal assertion may only stand in a function that
      // returns void.
      EXPECT_TRUE(gamepeer::ReadShortcutSet(f, &s));
      out.push_back(s);
    }
    return out;
  }
  uint32_t skill_ = 501;
  bool ownTable_ = false;
  ShortCutMenu* bar_ = nullptr;
  Form* main1_ = nullptr;
};

TEST_F(ShortcutBar, TheServersListFillsTheSlotsButAnUnlearnedSkillLeavesItsSlot) {
  // Slot 1 is filled beforehand, so that a skipped entry can be told from a cleared one: 77 must
  // survive the list.
  bar_->entries[1] = {77, kShortcutTemplate};
  std::vector<gamepeer::Shortcut> list(20);
  list[0] = {skill_, kShortcutSkill};
  list[1] = {60999, kShortcutSkill};  // not learned
  list[2] = {12345, kShortcutSerial};
  ASSERT_TRUE(Deliver(64, 21, gamepeer::ShortcutListBody(list)));
  EXPECT_EQ(bar_->entries[0].id, skill_);
  EXPECT_EQ(bar_->entries[0].kind, kShortcutSkill);
  EXPECT_EQ(bar_->entries[1].id, 77u) << "the unlearned skill leaves the slot as it was";
  EXPECT_EQ(bar_->entries[2].id, 12345u);
  EXPECT_EQ(bar_->entries[3].id, ShortCutMenu::kEmpty);
  EXPECT_EQ(MainMenu::GetCurrentSkill(), 5) << "the first listed skill becomes the current one";
  EXPECT_TRUE(Sent(64, 34).empty()) << "taking the list sends nothing";

  // A list one byte short is not read at all.
  std::vector<uint8_t> shortList = gamepeer::ShortcutListBody({{888, kShortcutTemplate}});
  shortList.pop_back();
  ASSERT_TRUE(Deliver(64, 21, shortList));
  // Slot 0 would hold 888 had the short list been taken in.
  EXPECT_EQ(bar_->entries[0].id, skill_);
}

TEST_F(ShortcutBar, AnEmptySlotSaysSoAndSendsNothingWhileASkillSlotSelectsOrCasts) {
  // Component names count from 1 and entries from 0, so "4" is entry 3.
  ClickOn("4");
  ASSERT_TRUE(Settle());
  std::vector<std::string> texts = SystemTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "快捷为空!");
  EXPECT_TRUE(Sent(64, 34).empty());
  EXPECT_EQ(bar_->lastUsed, -1);

  // Despite its name, this call puts the skill into entry 2 and reports the change to the server,
  // which is why a 64/34 is awaited.
  bar_->UseShortcut(2, skill_, kShortcutSkill, 0);
  ASSERT_TRUE(AwaitFrame(64, 34, 3000));
  std::vector<gamepeer::ShortcutSet> sent = Changes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].index, 2);
  EXPECT_EQ(sent[0].kind, kShortcutSkill);
  EXPECT_EQ(sent[0].id, skill_);
  ClickOn("3");
  EXPECT_EQ(bar_->lastUsed, 2);
  EXPECT_EQ(MainMenu::GetCurrentSkill(), 5);
  ClickOn("3", true);
  EXPECT_EQ(bar_->lastUsed, 2) << "a right press keeps the slot selected";
}

TEST_F(ShortcutBar, UpTwiceRestoresTheBarAndTheChat) {
  Component* top = main1_->GetComponent("dbmainzs");
  ASSERT_NE(top, nullptr);
  Form* chat = ui_->GetForm("chat");
  ASSERT_NE(chat, nullptr);
  // The start values are read from the running bar, because the second row may begin shown or
  // hidden. If it is shown, the first click moves everything down by 38; if hidden, up by 38.
  const int y0 = top->y, row0 = bar_->rowState, chat0 = bar_->chatShift, chatY = chat->y;
  ClickOn("up");
  EXPECT_NE(bar_->rowState, row0);
  EXPECT_EQ(top->y, y0 + (row0 ? 38 : -38));
  EXPECT_EQ(bar_->chatShift, chat0 + (row0 ? 38 : -38));
  EXPECT_EQ(chat->y, chatY + (row0 ? 38 : -38)) << "the chat's panes follow the bar";
  ClickOn("up");
  EXPECT_EQ(bar_->rowState, row0);
  EXPECT_EQ(top->y, y0);
  EXPECT_EQ(bar_->chatShift, chat0);
  EXPECT_EQ(chat->y, chatY);
  // The row is back in its first state here. The first click hides it if it was shown, and the
  // second finds it hidden in either case.
  ClickOn("down");
  ClickOn("down");
  EXPECT_EQ(bar_->rowState, 0);
  EXPECT_EQ(bar_->chatShift, chat0 + (row0 ? 38 : 0)) << "hiding a hidden row moves nothing";
  EXPECT_EQ(main1_->GetComponent("updowntitle")->Caption(), std::string(row0 ? "2" : "1"));
}

TEST_F(ShortcutBar, DraggingSwapsTwoSlotsAndTheWorldEmptiesOne) {
  std::vector<gamepeer::Shortcut> list(20);
  list[3] = {skill_, kShortcutSkill};
  list[7] = {4321, kShortcutTemplate};
  ASSERT_TRUE(Deliver(64, 21, gamepeer::ShortcutListBody(list)));
  DragSlot("4", "8");  // slot 3 onto slot 7
  // A swap is reported as two changes, one frame for each slot.
  ASSERT_TRUE(FrameUntil([&] { return Sent(64, 34).size() == 2; }));
  std::vector<gamepeer::ShortcutSet> sent = Changes();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].index, 3) << "the source slot first";
  EXPECT_EQ(sent[0].kind, kShortcutTemplate);
  EXPECT_EQ(sent[0].id, 4321u);
  EXPECT_EQ(sent[1].index, 7);
  EXPECT_EQ(sent[1].kind, kShortcutSkill);
  EXPECT_EQ(sent[1].id, skill_);
  EXPECT_EQ(g_dragItem.dragging, 0);
  EXPECT_EQ(bar_->dragSource, -1);

  // Over the world, outside every form.
  DragTo("8", 400, 120);
  ASSERT_TRUE(FrameUntil([&] { return Sent(64, 34).size() == 3; }));
  sent = Changes();
  EXPECT_EQ(sent[2].index, 7);
  EXPECT_EQ(sent[2].kind, 0);
  EXPECT_EQ(sent[2].id, 0u);
  EXPECT_EQ(bar_->entries[7].id, 0u);
  EXPECT_EQ(g_dragItem.dragging, 0);
}

TEST_F(ShortcutBar, TheLatencyLightFollowsLinkTwo) {
  // Each limit belongs to the slower light: 249 ms is still green, 250 ms already yellow.
  struct Case {
    uint32_t ms;
    const char* lit;
  } cases[] = {{249, "green"}, {250, "yellow"}, {500, "red"}};
  ASSERT_TRUE(FrameUntil([&] { return main1_->alpha >= 255; }));
  for (const Case& c : cases) {
    // Ten equal samples, so that the meter settles on this case's value and not on what the case
    // before left in it.
    for (int i = 0; i < 10; ++i) LatencyMeters::Instance().meter(2).AddSample(c.ms);
    GameStage::Draw();
    for (const char* light : {"green", "yellow", "red"})
      EXPECT_EQ(main1_->GetComponent(light)->visible != 0, std::string(light) == c.lit) << c.ms << " ms " << light;
  }
}

}  // namespace
