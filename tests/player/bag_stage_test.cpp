// The bag window in the running game stage: the scripted game server sends
// the items, the test clicks and drags over the cells as a player would and
// reads back the requests the server receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/app/GameApp.h"
#include "client/src/map/DragItem.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ChunkStorageMenu.h"
#include "client/src/player/TakeGoodsMenu.h"
#include "client/src/player/bagMenu.h"
#include "client/src/player/bankMenu.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/social/MailBox.h"
#include "client/src/windows/social/MailMenu.h"
#include "tools/gamepeer/BagMessages.h"
#include "client/src/render/PixelOps.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "tools/gamepeer/HudMessages.h"

namespace {

namespace gp = gamepeer;

// Fields not set here keep the defaults of WireItem. The cell counts from 0, while the cell
// components on the forms are named from "1", so a stack at cell 0 is clicked as cell 1.
gp::WireItem Stack(uint32_t serial, uint32_t templateId, uint16_t cell, uint16_t count) {
  gp::WireItem w;
  w.serial = serial, w.templateId = templateId, w.cell = cell, w.count = count;
  return w;
}

// Fixture for a hero standing on a map with the bag window open. Deliver feeds server messages by
// their two numbers, desk_ and the click helpers feed the mouse, and Sent and AwaitFrame look at
// what the client sent. A number passed to a cell helper is a component name counted from 1 on the
// page being shown, not a slot.
class BagStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    testsupport::GameHarness::SetUp();
    AddGameSearchPaths();  // the icon sheets and the window sprites
    // The templates are loaded before the first item message, since items refer to them by
    // templateId.
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    gp::BaseRecord r;
    r.characterId = kHeroId;
    r.name = "勇者";
    r.level = 12;
    ASSERT_TRUE(Deliver(64, 6, gp::BaseRecordBody(r)));
    gp::MapChange m;
    m.mapIndex = 1, m.x = 1200, m.y = 900;
    ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(m)));
    // The hero's map object is made by hand with the id of the base record. The tests about
    // walking also deliver a 65/0 record and wait for g_character->hero before they use it.
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1), nullptr);
    ASSERT_TRUE(Deliver(64, 12, gp::Vitals(kHeroId, 500, 1000, 100, 100)));
    bag_ = ui_->GetForm("bag");
    ASSERT_NE(bag_, nullptr);
    ASSERT_NE(BagMenu::Main(), nullptr);
    BagMenu::OpenMain();
    // CellColour compares exact colours, so the window has to be drawn fully opaque from the first
    // frame on.
    bag_->alpha = 255;
    ASSERT_TRUE(bag_->open);
  }
  // The harness goes down first and the template table after it, so the table still exists while
  // the harness tears down. Nulling the pointer leaves nothing dangling for the next test.
  void TearDown() override {
    testsupport::GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  // The bag holds these items (73/1 adds to what it has).
  void Give(const std::vector<gp::WireItem>& items) { ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords(items))); }
  // Screen position of a cell: the form's corner, plus the component's offset, plus 12 pixels to
  // land inside the cell. It is worked out anew on each call, so it stays right if the form moves.
  void CellPoint(int n, int* x, int* y, const char* prefix = "") {
    Component* c = bag_->GetComponent((prefix + std::to_string(n)).c_str());
    ASSERT_NE(c, nullptr);
    *x = bag_->x + c->x + 12, *y = bag_->y + c->y + 12;
  }
  // Two calls for the same cell without a clock_.Advance between them make a double click. Tests
  // that need two separate clicks advance the clock by 600 first, which is beyond the half second.
  void ClickCell(int n) {
    int x, y;
    CellPoint(n, &x, &y);
    desk_.Click(x, y);
    Frame();
  }
  // The move, the press and the release each get a frame of their own, so the pointer is already
  // over the cell when the button goes down.
  void RightClickCell(int n) {
    int x, y;
    CellPoint(n, &x, &y);
    desk_.Move(x, y);
    desk_.Frame();
    desk_.Button(x, y, true, SDL_BUTTON_RIGHT);
    desk_.Frame();
    desk_.Button(x, y, false, SDL_BUTTON_RIGHT);
    Frame();
  }
  // Looks only in the bag form; for a component of another window use ClickOn.
  void ClickButton(const char* name) {
    Component* c = bag_->GetComponent(name);
    ASSERT_NE(c, nullptr);
    desk_.Click(bag_->x + c->x + 4, bag_->y + c->y + 4);
    Frame();
  }
  // Clicks a component of any form (a cell: its middle).
  void ClickOn(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
    Frame();
  }
  // Confirms the number dialog that is open now. The position goes through the dialog's own form,
  // because the dialog is not part of the bag.
  void ClickDialogYes() {
    InputDialog* d = InputDialog::Current();
    ASSERT_NE(d, nullptr);
    Component* yes = d->form()->GetComponent("yes");
    desk_.Click(d->form()->x + yes->x + 4, d->form()->y + yes->y + 4);
    Frame();
  }
  // Presses on one cell, moves over to another and lets go there.
  void DragCell(int from, int to) {
    int x1, y1;
    CellPoint(to, &x1, &y1);
    DragCellTo(from, x1, y1);
  }
  // The end point is in screen coordinates, so it may lie on another form. Each step is followed
  // by a frame: a press alone does not show a dragged icon, the pointer has to be seen moving
  // while the button is held.
  void DragCellTo(int from, int x1, int y1) {
    int x0, y0;
    CellPoint(from, &x0, &y0);
    desk_.Move(x0, y0);
    Frame();
    desk_.Button(x0, y0, true);
    Frame();
    desk_.Move(x1, y1);
    Frame();
    desk_.Button(x1, y1, false);
    Frame();
  }
  // Waits until the server has every frame the client sent so far.
  bool FlushSent() {
    // Sends a marker request, which arrives as 64/101, and waits until the server has one more of
    // them than before. Frames arrive in the order they were sent, so whatever the client sent
    // earlier is there too. Without this, a check that Sent(...) is empty could pass merely
    // because the frame was still on its way.
    size_t marks = Sent(64, 101).size();
    g_character->SendScriptRequest("mark", "");
    return FrameUntil([&] { return Sent(64, 101).size() > marks; }, 20000);
  }
  // Compares whole lines with every system text so far, so a line printed earlier in the same test
  // counts as well.
  bool Printed(const std::string& text) {
    for (const std::string& s : SystemTexts())
      if (s == text) return true;
    return false;
  }
  // The colour drawn at the middle of a bag cell.
  uint16_t CellColour(int n) {
    // Draws first, so that the pixel shows the state at this moment and not that of the last
    // frame. The sample lies 16 pixels right of and below the cell's corner: 12 from CellPoint and
    // 4 here.
    g_interfaceManager->Draw();
    int x, y;
    CellPoint(n, &x, &y);
    return screen_.At(x + 4, y + 4);
  }
  // Reads the body as consecutive 32-bit values and drops a rest shorter than four bytes: a body
  // of 10 bytes gives two values. Messages with mixed field sizes are therefore checked by their
  // size and offsets instead.
  std::vector<uint32_t> U32s(const gp::Frame& f) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 4 <= f.body.size(); i += 4) out.push_back(GetU32(f.body.data() + i));
    return out;
  }
  Form* bag_ = nullptr;
};

TEST_F(BagStage, DoubleClickUsesAnItemOnlyOnOneCellWithinHalfASecond) {
  Give(gp::WorldItems());
  ClickCell(2);
  ClickCell(3);  // another cell: no double click
  ClickCell(4);
  // Cell 4 was just clicked, so only the 600 that pass here keep the next click on it from
  // completing a pair.
  clock_.Advance(600);
  ClickCell(4);  // too late
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(73, 2).empty());
  // The same cell twice with no time passing: the pair that does count. It must send 73/2 with the
  // serial of the item in cell 1.
  ClickCell(1);
  ClickCell(1);
  gp::Frame use;
  ASSERT_TRUE(AwaitFrame(73, 2, 5000, &use));
  gp::UseItemRequest r;
  ASSERT_TRUE(gp::ReadUseItem(use, &r));
  EXPECT_EQ(r.serial, gp::kWorldPotionSerial);

  // A right double click needs only the time: the second cell's item is asked about.
  clock_.Advance(600);
  RightClickCell(2);
  RightClickCell(4);
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "真的要丢弃小狼吗?");
  EXPECT_STREQ(MsgBox::Current()->title(), "确认丢弃");
  // The right double click only opens the question; the drop request 73/10 is awaited after the
  // confirming button.
  ClickBox("queding");
  gp::Frame drop;
  ASSERT_TRUE(AwaitFrame(73, 10, 5000, &drop));
  EXPECT_EQ(U32s(drop), std::vector<uint32_t>{9005});
}

TEST_F(BagStage, PageTwoShowsSlotsFromFortyTwoAndLockedCellsRefuseDrops) {
  // The body is the number of rows as a little-endian 32-bit value: 10 rows of 7 make 70 usable
  // slots.
  ASSERT_TRUE(Deliver(73, 50, {10, 0, 0, 0}));  // ten rows of seven
  ASSERT_EQ(g_character->bag->m_usable, 70);
  // A page has 42 cells, so slot 42 is the first cell of page two and slot 0 the first of page
  // one. The two stacks differ in slot only, apart from their counts.
  Give({Stack(1, 1007, 42, 4), Stack(2, 1007, 0, 6)});
  const uint16_t lock = MakeColor(170, 170, 180);
  ClickButton("bpage2b");
  EXPECT_EQ(BagMenu::CurrentPage(), 1);
  const uint16_t potion = MakeColor(160, 120, 90);
  EXPECT_EQ(CellColour(1), potion);
  EXPECT_NE(CellColour(28), lock);
  // Page two starts at slot 42 and 70 slots are usable, so 70 - 42 = 28 cells are open. Cell 28 is
  // slot 69, the last open one, and cells 29 to 42 are locked.
  for (int n : {29, 35, 42}) EXPECT_EQ(CellColour(n), lock) << n;
  // Cell 30 of page two is slot 42 + 29 = 71, beyond the last usable slot 69. The drop must print
  // the notice and send neither a move (73/46) nor a swap (73/54).
  DragCell(1, 30);
  EXPECT_TRUE(Printed("包裹未解锁不可操作，请到商城购买解锁道具“包裹解锁”。"));
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(73, 46).empty());
  EXPECT_TRUE(Sent(73, 54).empty());
  // A refused drop still has to end the drag, or the icon would stay on the pointer.
  EXPECT_EQ(g_dragItem.dragging, 0);
}

TEST_F(BagStage, AnItemUsedWhileItsGroupRunsIsUsedWhenTheGroupEnds) {
  Give(gp::WorldItems());
  // One entry for each of the 256 groups. The index is the item's DelayType less one, so DelayType
  // 1 is entry 0, and the value counts tenths of a second: 10 is 1000 ms.
  std::vector<int32_t> groups(256, 0);
  groups[0] = 10;  // the potions' group (their DelayType 1) runs for a second
  ASSERT_TRUE(Deliver(64, 69, gp::CooldownGroups(groups)));
  ASSERT_TRUE(g_character->IsGroupCoolingDown(0));
  ClickCell(1);
  ClickCell(1);
  // The player is told at once, but the use is kept rather than lost: no request goes out while
  // the group runs.
  EXPECT_TRUE(Printed("物品还没准备好!"));
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(73, 2).empty());
  // 1100 is past the 1000 ms of the group. There is no further click, so the 73/2 that follows can
  // only come from the remembered double click.
  clock_.Advance(1100);
  gp::Frame use;
  ASSERT_TRUE(AwaitFrame(73, 2, 5000, &use));
  EXPECT_EQ(GetU32(use.body.data()), gp::kWorldPotionSerial);
}

TEST_F(BagStage, AnItemUsedWhileTheHeroMayNotActIsUsedOnceItMay) {
  Give(gp::WorldItems());
  gp::StateAdd stun;
  // The restriction bits are what matter here: with 0x04 set, CanAct turns false while the state
  // lasts.
  stun.stateId = 77, stun.objectId = kHeroId, stun.kind = 1, stun.restrictions = 0x04;
  ASSERT_TRUE(Deliver(101, 0, gp::StateAddBody(stun)));
  ASSERT_FALSE(g_character->CanAct());
  ClickCell(1);
  ClickCell(1);
  Frame();
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(73, 2).empty());
  // Takes away the same state from the same object. The kept use must then go out by itself,
  // without another click.
  ASSERT_TRUE(Deliver(101, 1, gp::StateRemove(77, kHeroId, 1, 0)));
  gp::Frame use;
  ASSERT_TRUE(AwaitFrame(73, 2, 5000, &use));
  EXPECT_EQ(GetU32(use.body.data()), gp::kWorldPotionSerial);
}

TEST_F(BagStage, AStackHeldWholeByAWindowLeavesItsCellEmpty) {
  Give(gp::WorldItems());
  const uint16_t potion = MakeColor(160, 120, 90);
  EXPECT_EQ(CellColour(1), potion);
  Item* held = g_character->bag->FindBySerial(gp::kWorldPotionSerial);
  ASSERT_NE(held, nullptr);
  // The held count equals the whole stack of twenty, so nothing is left to show in the cell. Only
  // the drawing changes: m_slot is still 0 at the end, so the item keeps its place in the bag.
  held->m_heldCount = 20;  // as an operation window that took all twenty
  EXPECT_NE(CellColour(1), potion);
  EXPECT_EQ(CellColour(8), potion);  // the second stack of potions
  EXPECT_EQ(held->m_slot, 0);
}

TEST_F(BagStage, OnTheShortcutBarAStackKeepsItsTemplateAndAnythingElseItsSerial) {
  Give({Stack(1, 1007, 0, 3), Stack(2, 1003, 1, 1)});
  Form* bar = ui_->GetForm("main1");
  ASSERT_NE(bar, nullptr);
  // Bag cell 1 goes onto bar place "1" and bag cell 2 onto bar place "2", in this order.
  for (int cell : {1, 2}) {
    Component* slot = bar->GetComponent(std::to_string(cell).c_str());
    ASSERT_NE(slot, nullptr);
    DragCellTo(cell, bar->x + slot->x + 3, bar->y + slot->y + 3);
  }
  // Each drop sends its own 64/34. Both are awaited before they are read by position: sent[0]
  // belongs to the first drag and sent[1] to the second.
  ASSERT_TRUE(FrameUntil([&] { return Sent(64, 34).size() == 2; }));
  std::vector<gp::Frame> sent = Sent(64, 34);
  gp::ShortcutSet potion, letter;
  ASSERT_TRUE(gp::ReadShortcutSet(sent[0], &potion));
  ASSERT_TRUE(gp::ReadShortcutSet(sent[1], &letter));
  // The index in the message counts from 0, so bar place "1" is index 0. The stack of potions is
  // stored by template 1007 and not by serial 1, while the letter is stored by its own serial 2.
  EXPECT_EQ(potion.index, 0);
  EXPECT_EQ(potion.kind, kShortcutTemplate);
  EXPECT_EQ(potion.id, 1007u);
  EXPECT_EQ(letter.index, 1);
  EXPECT_EQ(letter.kind, kShortcutSerial);
  EXPECT_EQ(letter.id, 2u);
  EXPECT_EQ(g_dragItem.dragging, 0);
}

TEST_F(BagStage, TheDropBoxTellsWhatBecomesOfTheItem) {
  // One item for each outcome: the first may be dropped, the second may only be destroyed, and the
  // third may be neither dropped nor destroyed.
  Give({Stack(1, 1007, 0, 3), Stack(2, 1003, 1, 1), Stack(3, 1022, 2, 1)});
  g_character->bag->FindBySerial(1)->m_inUse = 0;
  // A case is the cell to select, the words the box must show and whether its confirming button
  // can be pressed.
  struct Case {
    int cell;
    const char *title, *text;
    bool ok;
  } cases[] = {
      {1, "确认丢弃", "真的要丢弃回春丹吗?", true},
      {2, "确认销毁", "任务信无法被丢弃,只能被摧毁,您确定要将任务信彻底摧毁?(和丢弃不同,摧毁会使物品彻底消失)?", true},
      {3, "确认销毁", "封印石不能被丢弃, 不能被摧毁", false},
  };
  for (const Case& c : cases) {
    // Keeps the selecting click apart from the one before, so that it only selects and does not
    // use the item.
    clock_.Advance(600);
    ClickCell(c.cell);
    ClickButton("boff");
    MsgBox* box = MsgBox::Current();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->title(), c.title);
    EXPECT_STREQ(box->text(), c.text);
    EXPECT_EQ(box->form()->GetComponent("queding")->enabled, c.ok ? 1 : 0) << c.cell;
    // The box is cancelled and must let go of BagMenu's dropConfirm before the next case asks
    // again.
    ClickBox("quxiao");
    Frame();
    EXPECT_EQ(BagMenu::Main()->dropConfirm, nullptr);
  }
  // The same item that could be dropped above is now refused: being in use overrides what its
  // template allows.
  g_character->bag->FindBySerial(1)->m_inUse = 1;  // a mount being ridden, say
  clock_.Advance(600);
  ClickCell(1);
  ClickButton("boff");
  EXPECT_STREQ(MsgBox::Current()->text(), "回春丹正在使用中，不能被丢弃, 不能被摧毁");
  EXPECT_EQ(MsgBox::Current()->form()->GetComponent("queding")->enabled, 0);
}

TEST_F(BagStage, TidyMergesStacksWithinTheirLimit) {
  // 3 + 5 = 8 fits into one stack of this template, whose limit is 10, so one stack takes in the
  // other and the second disappears.
  Give({Stack(11, 1021, 4, 3), Stack(12, 1021, 9, 5)});
  ClickButton("zhengli");
  gp::Frame merged;
  ASSERT_TRUE(AwaitFrame(73, 43, 5000, &merged));
  // The merge message is the stack that goes (12), the stack that stays (11) and the new count as
  // 16 bits: 4 + 4 + 2 = 10 bytes.
  ASSERT_EQ(merged.body.size(), 10u);
  EXPECT_EQ(GetU32(merged.body.data()), 12u);
  EXPECT_EQ(GetU32(merged.body.data() + 4), 11u);
  EXPECT_EQ(GetU16(merged.body.data() + 8), 8);
  EXPECT_EQ(g_character->bag->FindBySerial(11)->m_count, 8);
  EXPECT_EQ(g_character->bag->FindBySerial(12), nullptr);

  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(11)));  // the merged stack is gone
  // 7 + 6 = 13 is over the limit of 10. Stack 22 is filled up with 4 from stack 21, which keeps 3,
  // and both remain.
  Give({Stack(21, 1021, 0, 7), Stack(22, 1021, 1, 6)});
  ClickButton("zhengli");
  gp::Frame topped;
  ASSERT_TRUE(AwaitFrame(73, 36, 5000, &topped));
  EXPECT_EQ(U32s(topped), (std::vector<uint32_t>{21, 22}));
  EXPECT_EQ(g_character->bag->FindBySerial(22)->m_count, 10);
  EXPECT_EQ(g_character->bag->FindBySerial(21)->m_count, 3);
  ASSERT_TRUE(FlushSent());
  // Still the one full merge from the first round: topping up uses 73/36 and must not send 73/43
  // as well.
  EXPECT_EQ(Sent(73, 43).size(), 1u);
}

TEST_F(BagStage, DraggingMovesToAnEmptyCellAndSwapsWithAnItem) {
  Give(gp::WorldItems());
  // Cell 20 is slot 19, which is what the message and m_slot must say. Both places in the message
  // are the same because the item stays in the bag.
  DragCell(1, 20);
  gp::Frame move;
  ASSERT_TRUE(AwaitFrame(73, 46, 5000, &move));
  gp::ItemMoveReport r;
  ASSERT_TRUE(gp::ReadItemMove(move, &r));
  EXPECT_EQ(r.serial, gp::kWorldPotionSerial);
  EXPECT_EQ(r.place, 245);
  EXPECT_EQ(r.toPlace, 245);
  EXPECT_EQ(r.toCell, 19);
  EXPECT_EQ(g_character->bag->FindBySerial(gp::kWorldPotionSerial)->m_slot, 19);

  DragCell(2, 3);  // 强化石 onto 任务信
  gp::Frame swap;
  ASSERT_TRUE(AwaitFrame(73, 54, 5000, &swap));
  // A swap names both items, each as a 32-bit serial followed by one byte for its place: 2 * 5 =
  // 10 bytes.
  ASSERT_EQ(swap.body.size(), 10u);
  EXPECT_EQ(GetU32(swap.body.data()), 9003u);
  EXPECT_EQ(swap.body[4], 245);
  EXPECT_EQ(GetU32(swap.body.data() + 5), 9004u);
  EXPECT_EQ(swap.body[9], 245);
}

TEST_F(BagStage, DraggingInTheBagAfterAGroundClickLeavesTheHeroWhereItIs) {
  Give(gp::WorldItems());
  gp::PlayerRecord record;  // a walking pace for the hero
  record.id = kHeroId, record.x = 1200, record.y = 900, record.rate = 25;
  ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(record)));
  // Like FrameUntil, but the clock moves on by 40 with each check, since the hero only gets ahead
  // as time passes.
  auto run = [&](auto cond) {
    return FrameUntil([&] {
      clock_.Advance(40);
      return cond();
    }, 10000);
  };
  ASSERT_TRUE(run([] { return g_character->hero != nullptr; }));
  MapObj_Player* hero = g_character->hero;
  Map* map = GameStage::CurrentMap();
  // A click on open ground right of the hero walks it there.
  const int sx = hero->m_x + 120 - map->m_cameraX, sy = hero->m_y + 60 - map->m_cameraY;
  // StageStep takes a point and a button state: -1 only moves, 1 presses and 0 lets go. The point
  // is a map position less the camera's.
  StageStep(sx, sy, -1);
  // If a window lay over this point, the click would go to that window and the walk would never
  // begin.
  ASSERT_EQ(ui_->formUnderMouse, nullptr) << "the ground point is under " << ui_->formUnderMouse->name;
  const int startX = hero->m_posX;
  StageStep(sx, sy, 1);
  StageStep(sx, sy, 0);
  // Waits for m_state to be 0 again as well as for the distance, so the walk is over before its
  // messages and position are taken as the baseline.
  ASSERT_TRUE(run([&] { return hero->m_posX > startX + 60 && hero->m_state == 0; })) << "the ground click walks";
  ASSERT_TRUE(FlushSent());
  const size_t walks = Sent(65, 4).size();
  const int x = hero->m_posX, y = hero->m_posY;
  // A drag inside the bag, held over several frames with the clock running.
  int x0, y0, x1, y1;
  CellPoint(1, &x0, &y0);
  CellPoint(20, &x1, &y1);
  StageStep(x0, y0, -1);
  StageStep(x0, y0, 1);
  for (int i = 1; i <= 5; ++i) {
    clock_.Advance(250);
    // Five equal steps with the button held; at i = 5 the pointer is exactly on the target. The
    // hold lasts 5 * 250 = 1250 in clock time, long enough for a wrongly kept ground click to
    // start a walk.
    StageStep(x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5, -1);
  }
  StageStep(x1, y1, 0);
  // Another 10 * 100 after the release, so that a walk starting late would show in the position
  // and in the count of 65/4.
  for (int i = 0; i < 10; ++i) {
    clock_.Advance(100);
    Frame();
  }
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(65, 4).size(), walks) << "the drag sent a walk";
  EXPECT_EQ(hero->m_posX, x);
  EXPECT_EQ(hero->m_posY, y);
  EXPECT_EQ(hero->m_state, 0);
  EXPECT_EQ(g_character->bag->FindBySerial(gp::kWorldPotionSerial)->m_slot, 19) << "the drag moved the item";
}

TEST_F(BagStage, AnItemLetGoOverTheMapAsksTheDiscardQuestion) {
  Give(gp::WorldItems());
  gp::PlayerRecord record;
  record.id = kHeroId, record.x = 1200, record.y = 900, record.rate = 25;
  ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(record)));
  ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
  MapObj_Player* hero = g_character->hero;
  Map* map = GameStage::CurrentMap();
  // The potion of cell 1 dragged out to open ground right of the hero.
  int x0, y0;
  CellPoint(1, &x0, &y0);
  const int sx = hero->m_x + 120 - map->m_cameraX, sy = hero->m_y + 60 - map->m_cameraY;
  // Drags the potion from its cell to the ground in five steps. Before letting go it checks that
  // no form is under the pointer, because a drop on a window would test something else.
  auto dragOut = [&] {
    StageStep(x0, y0, -1);
    StageStep(x0, y0, 1);
    for (int i = 1; i <= 5; ++i) {
      clock_.Advance(100);
      StageStep(x0 + (sx - x0) * i / 5, y0 + (sy - y0) * i / 5, -1);
    }
    ASSERT_EQ(ui_->formUnderMouse, nullptr) << "the drop point is under " << ui_->formUnderMouse->name;
    StageStep(sx, sy, 0);
  };
  // An item in use is neither dropped nor destroyed (the world's own words).
  Item* potion = g_character->bag->FindBySerial(gp::kWorldPotionSerial);
  ASSERT_NE(potion, nullptr);
  potion->m_inUse = 1;
  dragOut();
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "回春丹物品使用中，不能被丢弃, 不能被摧毁");
  EXPECT_EQ(MsgBox::Current()->form()->GetComponent("queding")->enabled, 0);
  ClickBox("quxiao");
  Frame();
  potion->m_inUse = 0;
  // Separates the second drag from the press of the first one on the same cell.
  clock_.Advance(600);
  dragOut();
  MsgBox* box = MsgBox::Current();
  ASSERT_NE(box, nullptr) << "no discard question";
  EXPECT_STREQ(box->text(), "真的要丢弃回春丹吗?");
  // The drag is over as soon as the question appears, before it is answered; the box alone carries
  // the item from here on.
  EXPECT_EQ(g_dragItem.dragging, 0) << "the drag ends";
  ClickBox("queding");
  gp::Frame dropped;
  ASSERT_TRUE(AwaitFrame(73, 10, 5000, &dropped));
  EXPECT_EQ(GetU32(dropped.body.data()), gp::kWorldPotionSerial);
}

TEST_F(BagStage, MoneyGainedInABurstPrintsOneLineOnceTheFramesGoQuiet) {
  // The first amount is the starting balance and prints no gain. The other two add 60 and 90,
  // which must come out as one line of 150 and not as two.
  ASSERT_TRUE(Deliver(73, 5, gp::Money(100)));
  ASSERT_TRUE(Deliver(73, 5, gp::Money(160)));
  ASSERT_TRUE(Deliver(73, 5, gp::Money(250)));
  EXPECT_FALSE(Printed("你得到金钱150。"));
  EXPECT_TRUE(FrameUntil([&] { return Printed("你得到金钱150。"); })) << "the frames never tick the cache";
}

TEST_F(BagStage, ASplitCountTheStackOrOneByteCannotHoldIsRefused) {
  Give(gp::WorldItems());
  ClickCell(2);  // 强化石, ten of them
  ClickButton("chaifen");
  InputDialog* dialog = InputDialog::Current();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->title(), "请输入要拆分出的物品个数");
  dialog->SetText("300");
  // The frame lets the dialog apply its limit: 300 is cut to the ten items the stack has.
  Frame();
  EXPECT_STREQ(InputDialog::GetText(dialog), "10");  // cut down while typing
  // Confirms right after the text is set. The count travels in one byte, where 300 would become
  // 300 - 256 = 44, so no split request at all may go out.
  dialog->SetText("300");
  ClickDialogYes();
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(73, 35).empty());

  ClickButton("chaifen");
  InputDialog::Current()->SetText("4");
  ClickDialogYes();
  gp::Frame split;
  ASSERT_TRUE(AwaitFrame(73, 35, 5000, &split));
  // A serial of four bytes and a count of one byte.
  ASSERT_EQ(split.body.size(), 5u);
  EXPECT_EQ(GetU32(split.body.data()), 9003u);
  EXPECT_EQ(split.body[4], 4);
}

TEST_F(BagStage, TheDraggedIconStartsOnceAndShowsOnlyAfterAMove) {
  desk_.Move(300, 300);
  Frame();
  desk_.Button(300, 300, true);
  // Pump and PollInput bring the press in without a whole Frame, so that the DragItem calls here
  // are made by hand between the two inputs.
  desk_.Pump();
  PollInput();
  DragItemStart s;
  s.sourceId = 5, s.kind = 1, s.icon = 499;
  ASSERT_TRUE(DragItem::Begin(s));
  s.sourceId = 6;
  // A drag that is already running is not replaced: Begin returns false and source 5 stays.
  EXPECT_FALSE(DragItem::Begin(s));
  EXPECT_EQ(g_dragItem.sourceId, 5);
  EXPECT_FALSE(DragItem::UpdateMoved());  // pressed, not moved
  EXPECT_EQ(g_dragItem.shown, 0);
  desk_.Move(310, 300);
  desk_.Pump();
  PollInput();
  EXPECT_TRUE(DragItem::UpdateMoved());
  EXPECT_EQ(g_dragItem.shown, 1);
  // The drag and its target are cleared before the button is released, so the Frame after it finds
  // nothing to drop.
  DragItem::Clear();
  DragItem::ClearTarget();
  desk_.Button(310, 300, false);
  Frame();

  int frame = -1;
  // Item icons are spread over sheets of 500: icon 499 is the last frame of the first sheet, 500
  // is frame 0 of the second and 1000 is frame 0 of the third. Kind 2 takes its icon from the
  // skill sheet instead.
  EXPECT_STREQ(DragItem::SheetOf(1, 499, &frame), "itemlist.spr");
  EXPECT_EQ(frame, 499);
  EXPECT_STREQ(DragItem::SheetOf(1, 500, &frame), "ITEMLIST2.spr");
  EXPECT_EQ(frame, 0);
  EXPECT_STREQ(DragItem::SheetOf(3, 1000, &frame), "ITEMLIST3.spr");
  EXPECT_EQ(frame, 0);
  EXPECT_STREQ(DragItem::SheetOf(2, 7, &frame), "skilllist.spr");
}

TEST_F(BagStage, TheWarehouseFetchesAndStoresByDoubleClickAndKeepsMoneyWithinItsLimits) {
  Give({Stack(1, 1007, 0, 5), Stack(2, 1022, 1, 1)});
  gp::WireItem stored = Stack(9, 1008, 0, 30);
  // The place, not the cell, puts the item into the warehouse: cell 0 is also taken in the bag, by
  // stack 1.
  stored.place = 255;
  ASSERT_TRUE(Deliver(73, 14, gp::ItemRecords({stored})));
  ASSERT_TRUE(Deliver(73, 5, gp::Money(500)));
  // Leaves room for exactly 199 below the most the warehouse can hold, 999999999.
  ASSERT_TRUE(Deliver(73, 15, gp::Money(999999999 - 199)));
  ASSERT_TRUE(Deliver(76, 0, gp::BankOpen()));
  Form* bank = ui_->GetForm("bagbank");
  ASSERT_NE(bank, nullptr);
  ASSERT_TRUE(bank->open);
  bank->alpha = 255;

  ClickOn("bagbank", "b1");  // the first click only arms
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(76, 1).empty());
  ClickOn("bagbank", "b1");
  gp::Frame fetch;
  ASSERT_TRUE(AwaitFrame(76, 1, 5000, &fetch));
  EXPECT_EQ(U32s(fetch), std::vector<uint32_t>{9});

  // The warehouse form has two panels: names with a "b" are warehouse cells, plain numbers are bag
  // cells.
  ClickOn("bagbank", "1");
  ClickOn("bagbank", "1");  // a double click in the bag panel stores
  gp::Frame store;
  ASSERT_TRUE(AwaitFrame(76, 2, 5000, &store));
  EXPECT_EQ(U32s(store), std::vector<uint32_t>{1});
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(73, 2).empty());  // stored, not used

  clock_.Advance(600);
  ClickOn("bagbank", "2");
  ClickOn("bagbank", "2");  // flag 6: not for the warehouse
  EXPECT_TRUE(Printed("该物品不可存仓库!"));
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(76, 2).size(), 1u);

  // A warehouse item dropped on its own cell stays.
  Component* b1 = bank->GetComponent("b1");
  int x = bank->x + b1->x + 12, y = bank->y + b1->y + 12;
  desk_.Move(x, y);
  Frame();
  desk_.Button(x, y, true);
  Frame();
  // Three pixels are enough to count as a drag and still end inside the same cell. Neither a move
  // nor a swap may be sent.
  desk_.Move(x + 3, y);
  Frame();
  desk_.Button(x + 3, y, false);
  Frame();
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(73, 46).empty());
  EXPECT_TRUE(Sent(73, 54).empty());

  ClickOn("bagbank", "deposit");
  ASSERT_NE(InputDialog::Current(), nullptr);
  EXPECT_STREQ(InputDialog::Current()->title(), "你要存多少？");
  InputDialog::Current()->SetText("1000");
  Frame();
  // The smallest limit wins: 1000 was typed, the hero has 500, and the warehouse has room for 199.
  EXPECT_STREQ(InputDialog::GetText(InputDialog::Current()), "199");
  ClickDialogYes();
  gp::Frame deposit;
  ASSERT_TRUE(AwaitFrame(76, 4, 5000, &deposit));
  EXPECT_EQ(U32s(deposit), std::vector<uint32_t>{199});

  // Closing tells the server (74/1), empties the menu's slot in npcMenus and closes the form.
  ClickOn("bagbank", "Close");
  gp::Frame closed;
  ASSERT_TRUE(AwaitFrame(74, 1, 5000, &closed));
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kBankSlot], nullptr);
  EXPECT_FALSE(bank->open);
}

TEST_F(BagStage, ThePlotStorageTakesOnlyListedGoodsAndReadsItsMessagesWithinTheirLength) {
  Give({Stack(1, 1008, 0, 5), Stack(2, 1002, 1, 5)});
  ASSERT_TRUE(Deliver(91, 4, gp::PlotOpen()));
  auto* plot = static_cast<ChunkStorageMenu*>(g_character->npcMenus[NpcMenuHolder::kPlotSlot]);
  ASSERT_NE(plot, nullptr);
  ui_->GetForm("weihu")->alpha = 255;
  ASSERT_TRUE(Deliver(91, 7, gp::PlotGood(1008, 3)));
  // A second message for the same template replaces the count instead of adding an entry: one good
  // with 9, not 12 and not two goods.
  ASSERT_TRUE(Deliver(91, 7, gp::PlotGood(1008, 9)));
  ASSERT_EQ(plot->goods.size(), 1u);
  EXPECT_EQ(plot->goods[0].count, 9u);

  ClickOn("weihu", "2");
  ClickOn("weihu", "2");  // 强化石 is not listed
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(91, 6).empty());
  // The double click on unlisted goods must not fall through to the bag's normal use of the item
  // either.
  EXPECT_TRUE(Sent(73, 2).empty());
  clock_.Advance(600);
  ClickOn("weihu", "1");
  ClickOn("weihu", "1");
  gp::Frame stored;
  ASSERT_TRUE(AwaitFrame(91, 6, 5000, &stored));
  // One leading byte, then the serial 1 as a little-endian 32-bit value.
  EXPECT_EQ(stored.body, (std::vector<uint8_t>{1, 1, 0, 0, 0}));

  gp::PlotSheet sheet;
  sheet.hp = sheet.maxHp = 800;
  ASSERT_TRUE(Deliver(91, 9, gp::PlotSheetBody(sheet)));
  EXPECT_STREQ(plot->StateText(), "完好无损");
  // The hit points are still full, so the state has to take precedence over them in the text.
  sheet.state = 3;
  ASSERT_TRUE(Deliver(91, 9, gp::PlotSheetBody(sheet)));
  EXPECT_STREQ(plot->StateText(), "正被攻击");
  ASSERT_TRUE(Deliver(91, 9, {0, 6, 1}));  // too short: nothing changes
  EXPECT_EQ(plot->state, 3);
  ASSERT_TRUE(Deliver(91, 10, gp::PlotOwner(7, "ABCDEFGHIJKLMNOPQRST")));
  // Of the twenty letters sent, the first 15 are kept.
  EXPECT_STREQ(plot->ownerName, "ABCDEFGHIJKLMNO");

  // Closing every service window (a reconnection, a line change) leaves the plot storage open.
  ASSERT_TRUE(Deliver(76, 0, gp::BankOpen()));
  ASSERT_NE(g_character->npcMenus[NpcMenuHolder::kBankSlot], nullptr);
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kBankSlot], nullptr);
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kPlotSlot], plot);
  EXPECT_TRUE(ui_->GetForm("weihu")->open);

  ClickOn("weihu", "Close");
  ASSERT_TRUE(AwaitFrame(74, 1, 5000));
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kPlotSlot], nullptr);
}

TEST_F(BagStage, TakeGoodsShowsTwelveAPageAndAsksOnlyAboutAGood) {
  // Thirteen goods with serials 101 to 113: one more than a page holds, so 113 stands alone on
  // page two.
  for (uint32_t i = 1; i <= 13; ++i) ASSERT_TRUE(Deliver(73, 59, gp::GoodHeld(100 + i, 1007, 2)));
  TakeGoodsMenu* goods = g_mainMenu->takeGoodsMenu;
  ASSERT_EQ(goods->GetCount(), 13);
  goods->Toggle();  // the HUD's take-goods button
  Form* f = ui_->GetForm("takegoods");
  ASSERT_TRUE(f->open);
  f->alpha = 255;
  EXPECT_EQ(goods->PageCount(), 2);
  ClickOn("takegoods", "right");
  // Pages count from 1. The second click asks for a page beyond the last one and must leave the
  // page at 2.
  ClickOn("takegoods", "right");
  EXPECT_EQ(goods->page, 2);
  ClickOn("takegoods", "take2");  // an empty place of the last page
  EXPECT_EQ(MsgBox::Current(), nullptr);
  ClickOn("takegoods", "good1");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "确定领取虚拟银行道具物品吗?");
  ClickBox("queding");
  gp::Frame collect;
  ASSERT_TRUE(AwaitFrame(73, 60, 5000, &collect));
  EXPECT_EQ(U32s(collect), std::vector<uint32_t>{113});
  ASSERT_TRUE(Deliver(73, 61, gp::GoodGone(113)));
  EXPECT_EQ(goods->GetCount(), 12);
}

TEST_F(BagStage, AnItemDraggedOntoAMailSlotIsAttachedButTheCarrierIsNot) {
  Give({Stack(70, 1120, 0, 1), Stack(71, 1021, 1, 5), Stack(72, 1008, 2, 9)});  // cells 1, 2, 3 on the form
  MailMenu::TakeItem(70);  // what the pigeon's double click does with the game's scripts
  Form* writer = ui_->GetForm("readsend");
  ASSERT_NE(writer, nullptr);
  // The writer does not have to be open when TakeItem returns, so frames run until it is.
  ASSERT_TRUE(FrameUntil([&] { return writer->open; }));
  writer->SetPosition(440, 240);  // beside the bag
  MailBox* box = MailBox::Instance();
  ASSERT_NE(box, nullptr);
  // Drops a bag cell on a named slot of the writer. The slot's position is read anew each time,
  // after the writer was moved.
  auto dragToSlot = [&](int cell, const char* slot) {
    Component* p = writer->GetComponent(slot);
    ASSERT_NE(p, nullptr);
    DragCellTo(cell, writer->x + p->x + 12, writer->y + p->y + 12);
    EXPECT_FALSE(g_dragItem.dragging) << "the drop ends the drag";
  };
  dragToSlot(2, "p1");
  EXPECT_EQ(box->outgoing.slots[0].serial, 71u);
  EXPECT_TRUE(MailBox::IsItemAttached(71));
  dragToSlot(1, "p2");
  EXPECT_EQ(box->outgoing.slots[1].serial, 0u) << "the carrier does not attach";
  dragToSlot(3, "p1");
  EXPECT_EQ(box->outgoing.slots[0].serial, 72u) << "a drop on a taken slot replaces its item";
  // The replaced item must not be counted any more: two successful drops on one slot still make
  // one attachment.
  EXPECT_EQ(box->outgoing.itemCount, 1u);
  EXPECT_TRUE(Sent(73, 46).empty()) << "nothing moved in the bag";
}

// The bag's two ingot labels show the gold and silver ingots of 64/31, not
// the payment values that follow them in the same message.
TEST_F(BagStage, TheIngotLabelsShowTheGoldAndSilverIngots) {
  // The five values differ from one another, so a label that reads a wrong field shows a wrong
  // number.
  ASSERT_TRUE(Deliver(64, 31, gp::Ingots(300, 120, 1500, 2, 1)));
  g_interfaceManager->Draw();
  Component* gold = bag_->GetComponent("DianQuan");
  Component* silver = bag_->GetComponent("DianQuan2");
  ASSERT_NE(gold, nullptr);
  ASSERT_NE(silver, nullptr);
  EXPECT_STREQ(gold->Caption(), "300");
  EXPECT_STREQ(silver->Caption(), "120");
  // Only the first value changes, and the gold label must follow it on the next draw.
  ASSERT_TRUE(Deliver(64, 31, gp::Ingots(201, 120, 1500, 2, 1)));
  g_interfaceManager->Draw();
  EXPECT_STREQ(gold->Caption(), "201") << "a purchase's ingots";
}

}  // namespace
