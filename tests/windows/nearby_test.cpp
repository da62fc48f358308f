// The nearby-players window in the running game stage on the sample
// interface: players come and go through the server's player messages,
// rows appear once a name is known, and the window's rows and buttons are
// pressed with the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/data/Cloth.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/ui/ListBox.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/social/ContextMenu.h"
#include "client/src/windows/social/DuiyousouxunMenu.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "tests/windows/SocialStage.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SocialMessages.h"

namespace {

namespace gp = gamepeer;

class Nearby : public testsupport::SocialStage {
 protected:
  void SetUp() override {
    SocialStage::SetUp();
    if (HasFatalFailure()) return;
    AddSearchPath("Data\\", false);
    g_clothTables = ClothTables::Load();
    EnterMapOne();
    if (HasFatalFailure()) return;
    Enter(kHeroId, 1200, 900);
    Name(kHeroId, "勇者");
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    menu_ = DuiyousouxunMenu::Instance();
    ASSERT_NE(menu_, nullptr);
    form_ = ui_->GetForm("duiyousouxun");
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override {
    SocialStage::TearDown();
    ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
  }
  // A player's record (65/0), which comes without its name.
  void Enter(uint32_t id, uint16_t x, uint16_t y, uint8_t job = 0) {
    gp::PlayerRecord r;
    r.id = id, r.x = x, r.y = y, r.rate = 25, r.relation = 2;
    r.looks[0] = job;
    ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(r)));
  }
  // The player's details (65/3) with the name.
  void Name(uint32_t id, const std::string& name, uint16_t level = 30) {
    gp::PlayerDetails d;
    d.id = id, d.level = level, d.country = 1, d.name = name;
    ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int i = 0; i < menu_->list->RowCount(); ++i) out.push_back(menu_->list->GetCell(i, 0));
    return out;
  }

  DuiyousouxunMenu* menu_ = nullptr;
  Form* form_ = nullptr;
};

TEST_F(Nearby, APlayerIsListedOnceItsNameIsKnownAndTheCounterCountsRowsOnly) {
  // The window opens from the map's "down3" and folds back into it.
  EXPECT_FALSE(form_->open);
  ASSERT_TRUE(Shown("map", "down3"));
  ClickOn("map", "down3");
  Frame();
  EXPECT_TRUE(form_->open);
  EXPECT_FALSE(Shown("map", "down3"));

  Enter(8001, 1220, 900, 3);
  Frame();
  EXPECT_TRUE(Rows().empty()) << "no name yet";
  EXPECT_EQ(DuiyousouxunMenu::Pending().size(), 1u);
  EXPECT_EQ(menu_->CounterText(), "附近玩家数:0") << "a pending player is not counted";

  // One that leaves before its name arrives never shows.
  Enter(8002, 1240, 900);
  ASSERT_TRUE(Deliver(65, 1, gp::PlayerLeaveBody(8002)));
  EXPECT_EQ(DuiyousouxunMenu::Pending().size(), 1u);

  Name(8001, "Ann", 7);
  Frame();
  EXPECT_EQ(Rows(), std::vector<std::string>{"   Lv:07  Ann"});
  EXPECT_STREQ(menu_->list->GetRowIcon(0), "BOX_JOB_3.spr");
  EXPECT_TRUE(DuiyousouxunMenu::Pending().empty());
  EXPECT_EQ(menu_->CounterText(), "附近玩家数:1");
  for (MapObj* o : DuiyousouxunMenu::Players()) EXPECT_NE(o->m_id, kHeroId) << "the hero is not nearby";

  // A listed player who leaves takes the row along.
  ASSERT_TRUE(Deliver(65, 1, gp::PlayerLeaveBody(8001)));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(menu_->CounterText(), "附近玩家数:0");

  ClickOn("duiyousouxun", "up");
  Frame();
  EXPECT_FALSE(form_->open);
  EXPECT_TRUE(Shown("map", "down3"));
}

TEST_F(Nearby, AFriendsRowHasNoAddButtonAndARowPressOpensThePlayerMenu) {
  Enter(5001, 1220, 900);
  Name(5001, "Ann");
  Enter(5002, 1240, 900);
  Name(5002, "Bob");
  gp::RelationEntry ann;
  ann.id = 5001, ann.name = "Ann", ann.online = 1, ann.level = 30, ann.job = 1;
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({ann})));
  ClickOn("map", "down3");
  Frame();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"   Lv:30  Ann", "   Lv:30  Bob"}));
  EXPECT_FALSE(Shown("duiyousouxun", "jiahaoyou1")) << "Ann is a friend";
  EXPECT_TRUE(Shown("duiyousouxun", "jiahaoyou2"));
  for (int n = 3; n <= DuiyousouxunMenu::kLines; ++n)
    EXPECT_FALSE(Shown("duiyousouxun", "jiahaoyou" + std::to_string(n))) << "no row on line " << n;

  ClickOn("duiyousouxun", "jiahaoyou2");
  ASSERT_TRUE(AwaitFrame(64, 36, 3000));
  gp::RelationChange r;
  ASSERT_TRUE(gp::ReadAddRelation(Sent(64, 36)[0], &r));
  EXPECT_EQ(r.id, 5002u);
  EXPECT_EQ(r.name, "Bob");
  EXPECT_EQ(r.kind, 0);

  // A press on Bob's row targets him and opens the player menu beside the row.
  ClickOn("duiyousouxun", "duiyou2");
  Frame();
  ASSERT_NE(g_character->selectedObject, nullptr);
  EXPECT_EQ(g_character->selectedObject->m_id, 5002u);
  ContextMenu* menu = ObjInfoMenu::Instance()->contextMenu;
  ASSERT_TRUE(ContextMenu::IsShown(menu));
  EXPECT_EQ(menu->targetId, 5002u);
  EXPECT_STREQ(menu->targetName, "Bob");
  Component* row = C("duiyousouxun", "duiyou2");
  EXPECT_EQ(menu->form->x, form_->x + row->x - 90);
  EXPECT_EQ(menu->form->y, form_->y + row->y);

  ClickOn("duiyousouxun", "autoteam");
  ActionMode* autoplay = ActionMode::Instance();
  ASSERT_NE(autoplay, nullptr);
  EXPECT_EQ(autoplay->currentPage, 2);
  EXPECT_TRUE(ui_->GetForm("auto3")->open) << "the team page of the advanced auto-play window";
}

}  // namespace
