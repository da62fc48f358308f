// The scripts' tip pictures and NPC portrait in the game stage (Lua run in
// process through InterfaceModule, the script event "close_tip_menu" read
// back from the script), and the quest help picture of "questHelp.ini".
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "client/src/core/FileSystem.h"
#include "client/src/ui/GameScriptState.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/QuestHelp.h"
#include "client/src/windows/hud/TipPopupList.h"
#include "tests/support/GameHarness.h"

namespace {

// Fixture whose script handler appends each closed tip's id and a comma to the Lua global
// "closed". The tests compare that one string, so it shows which tips raised the event, in what
// order, and that none raised it twice.
class TipStage : public testsupport::GameHarness {
 protected:
  // Both files are written before the manager is constructed. The new object is not kept here; Run
  // and Global reach it through g_scriptStateManager.
  void MakeScriptStates() override {
    dir_.Write("Data/lua_script/script.ini",
               "[common_tips]\r\nfile0=data\\lua_script\\tiptest.lua\r\nclose_tip_menu=OnCloseTip\r\n");
    dir_.Write("Data/lua_script/tiptest.lua",
               "closed = ''\nfunction OnCloseTip(script, tip) closed = closed .. tip .. ',' end\n");
    new GameScriptStateManager();
  }
  void SetUp() override {
    GameHarness::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the lines below would run on a half-built stage.
    if (HasFatalFailure()) return;
    for (const char* path : {"Data\\", "Data\\Effect\\", "Data\\Interface\\"}) AddSearchPath(path, false);
    list_ = g_mainMenu ? g_mainMenu->tipPopupList : nullptr;
    ASSERT_NE(list_, nullptr);
    Run("closed = ''");
  }
  // Returns the error text of the chunk, empty when none was reported. Globals set by one call
  // stay readable by later chunks and by Global.
  std::string Run(const std::string& code) {
    std::string error;
    g_scriptStateManager->CurrentState()->RunChunk(code.data(), code.size(), "test", &error);
    return error;
  }
  std::string Global(const char* name) {
    lua_State* L = g_scriptStateManager->CurrentState()->lua();
    lua_getglobal(L, name);
    // lua_tostring gives null for values that are neither strings nor numbers, which become "?".
    // The text is copied into v before the pop, since Lua may free the string once it leaves the
    // stack.
    std::string v = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    return v;
  }
  // Leaves out components already marked deletePending, so a closed one stops counting even while
  // the form still holds it.
  int Count(Form* f) {
    int n = 0;
    for (int i = 0; i < f->ComponentCount(); ++i) n += f->ComponentAt(i)->deletePending ? 0 : 1;
    return n;
  }
  TipPopupList* list_ = nullptr;
};

TEST_F(TipStage, TipsGetConsecutiveIdsAndEndByClickTimeOrScript) {
  Form* map = ui_->GetForm("map");
  ASSERT_NE(map, nullptr);
  map->Open(true);
  int before = Count(map);
  ASSERT_EQ(Run("a = InterfaceModule.ShowTipMenu('map', 0, 160, 'TIP_HORN.spr', 0, true)\n"
                "b = InterfaceModule.ShowTipMenu('map', 0, 200, 'TIP_HORN.spr', 0, false)\n"
                "c = InterfaceModule.ShowTipMenu('nosuchform', 1, 1, 'TIP_HORN.spr', 5000, true)\n"),
            "");
  EXPECT_EQ(std::stoi(Global("b")), std::stoi(Global("a")) + 1);
  EXPECT_EQ(std::stoi(Global("c")), std::stoi(Global("a")) + 2);
  // Only a and b add a component; c names a missing form yet still takes an id.
  EXPECT_EQ(Count(map), before + 2);
  const std::string a = Global("a"), c = Global("c");

  // A click on the clickable tip ends it and tells the script.
  Component* tip = list_->tips()[0]->component;
  ASSERT_NE(tip, nullptr);
  EXPECT_STREQ(tip->hint, "点击关闭提示界面");
  // The tip's position is relative to its form, so both offsets are added, plus 3 pixels to land
  // inside the picture.
  desk_.Click(map->x + tip->x + 3, map->y + tip->y + 3);
  Frame();
  EXPECT_EQ(Global("closed"), a + ",");
  Frame();
  EXPECT_EQ(Count(map), before + 1);

  // The tip on a missing form expires by time, with its id.
  clock_.Advance(5001);
  // 5001 ms is just past c's 5000. Tip b was given 0 and outlives the same step, so a zero time
  // means no expiry.
  Frame();
  EXPECT_EQ(Global("closed"), a + "," + c + ",");
  // The script's own close raises nothing and leaves the others.
  ASSERT_EQ(list_->tips().size(), 1u);
  Run("InterfaceModule.CloseTipMenu(b)");
  Frame();
  EXPECT_TRUE(list_->tips().empty());
  EXPECT_EQ(Global("closed"), a + "," + c + ",");
  EXPECT_EQ(Count(map), before);
  // Numbers are never reused.
  Run("d = InterfaceModule.ShowTipMenu('map', 0, 0, 'nosuch.spr', 0, true)");
  // The list is empty by now, yet numbering goes on: if a were 1, b is 2, c is 3 and d is 4.
  EXPECT_EQ(std::stoi(Global("d")), std::stoi(c) + 1);
}

TEST_F(TipStage, AnAnimatedTipEndsTheFrameAfterItsActionFinishes) {
  // The notice effect plays four frames of 90 ms once.
  ASSERT_EQ(Run("e = InterfaceModule.ShowAnimeMenu('map', 10, 10, 'Effect\\\\SYSMSG_GREEN.spr', "
                "'Effect\\\\SYSMSG_GREEN.ACT', 0)"),
            "");
  const std::string e = Global("e");
  ASSERT_EQ(list_->tips().size(), 1u);
  int frames = 0;
  // The cap of 100 frames turns a tip that never ends into a failed expectation instead of an
  // endless loop.
  while (!list_->tips().empty() && frames < 100) {
    clock_.Advance(50);
    Frame();
    ++frames;
  }
  EXPECT_TRUE(list_->tips().empty());
  // Seven steps reach 350 ms and the eighth 400, so fewer than seven would mean the action was cut
  // short.
  EXPECT_GE(frames, 7);  // 360 ms of action at 50 ms a frame
  EXPECT_EQ(Global("closed"), e + ",");
}

TEST_F(TipStage, ThePortraitIsOneComponentAndClosingTwiceTouchesNothingTwice) {
  Form* map = ui_->GetForm("map");
  int before = Count(map);
  ASSERT_EQ(Run("InterfaceModule.ShowNpcFigure('map', 5, 5, 'TIP_HORN.spr')"), "");
  Component* first = NpcFigure::Current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Count(map), before + 1);
  Run("InterfaceModule.ShowNpcFigure('map', 9, 9, 'TIP_HORN.spr')");
  EXPECT_TRUE(first->deletePending);
  Component* second = NpcFigure::Current();
  EXPECT_EQ(Count(map), before + 1);
  Run("InterfaceModule.CloseNpcFigure() InterfaceModule.CloseNpcFigure()");
  EXPECT_EQ(NpcFigure::Current(), nullptr);
  // Read before the next Frame, which takes marked components off the form; the pointer must not
  // be used after that.
  EXPECT_TRUE(second->deletePending);
  Frame();
  EXPECT_EQ(Count(map), before);
  // ComponentCount includes marked components, so this shows that both portraits really left the
  // form, which Count alone could not tell.
  EXPECT_EQ(map->ComponentCount(), before);
}

TEST_F(TipStage, QuestHelpShowsTheFrameOfItsPhaseAndYesClosesIt) {
  dir_.Write("Data/Interface/questHelp.ini", "[ACCEPT]\r\n7=2\r\n3=300\r\n5=1\r\n[FINISH]\r\n5=0\r\n");
  QuestHelp* help = QuestHelp::Create();
  ASSERT_NE(help, nullptr);
  // Phase 0 looks in ACCEPT and phase 1 in FINISH.
  EXPECT_EQ(help->FindFrame(7, 0), 2);
  EXPECT_EQ(help->FindFrame(7, 1), -1);  // listed for accepting only
  EXPECT_EQ(help->FindFrame(3, 0), 44);  // 300 kept in one byte
  // Frame 0 is a valid answer, which is why a quest or phase without an entry gives -1.
  EXPECT_EQ(help->FindFrame(5, 1), 0);
  EXPECT_EQ(help->FindFrame(5, 2), -1);
  EXPECT_EQ(help->FindFrame(8, 0), -1);
  QuestHelp::Show(help, help->FindFrame(7, 0));
  ASSERT_NE(help->form(), nullptr);
  EXPECT_TRUE(help->form()->open);
  EXPECT_EQ(help->frame(), 2);
  QuestHelp::Show(help, 1);  // switches at once
  EXPECT_EQ(help->frame(), 1);
  // Has no expectation of its own: a null help must simply be tolerated.
  QuestHelp::Show(nullptr, 1);
  Form* f = help->form();
  Component* yes = f->GetComponent("yes");
  desk_.Click(f->x + yes->x + 3, f->y + yes->y + 3);
  Frame();
  EXPECT_FALSE(f->open);
  QuestHelp::Destroy(help);
}

}  // namespace
