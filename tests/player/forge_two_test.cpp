// The second forging set in the running game stage: the scripted server
// opens the windows and answers with the item messages; the fake clock
// drives the progress bars.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/src/data/ItemConfig.h"
#include "client/src/data/ItemTrump.h"
#include "client/src/data/skillList.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ForgeTabs.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/forge/CharmWindows.h"
#include "client/src/windows/forge/DemonPowMenu.h"
#include "client/src/windows/forge/ExchangeWindows.h"
#include "client/src/windows/forge/FabaoMenu.h"
#include "client/src/windows/forge/ForgeWindows.h"
#include "client/src/windows/forge/PullulateMenu.h"
#include "client/src/windows/forge/RecastWindows.h"
#include "client/src/windows/forge/StoneMenu.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/DemoRequests.h"
#include "tools/gamepeer/ForgeMessages.h"
#include "tools/gamepeer/ForgeRequests.h"
#include "tools/gamepeer/ForgeTwoMessages.h"
#include "tools/gamepeer/ItemMessages.h"

namespace {

namespace gp = gamepeer;

// Items() gives this place to the items it adds, and the server messages delivered later name it
// again next to the serial, so both sides have to use the same value.
constexpr uint8_t kBagPlace = 245;
// Demonize: the weapon (Type 2, colour 3, grade 2) at several levels, a helmet.
constexpr uint32_t kSword4 = 9801, kSword15 = 9802, kSword16 = 9803, kSword17 = 9804, kHelmet = 9805;
// These constants are serials, while Items() passes template ids beside them, and the two number
// ranges overlap: serial 9802 is kSword15, but template 9802 is the helmet's. Look items up by
// these names and not by a bare number.
constexpr uint32_t kDemonStones = 9806, kAdvStones = 9807, kProtect = 9808, kProtectTwo = 9809, kBlessed = 9810,
                   kCharm = 9811, kScrap = 9812;
constexpr uint32_t kTimeStones = 9813;  // 12 stones of 37028
// Growth: two swords with flag 26, one growth tool of level 1 (a stack of
// 2) and one of level 2; the sword at level 15 has 68000 points.
constexpr uint32_t kGrowSword = 9814, kGrownSword = 9815, kTools = 9816, kOtherTool = 9817;
constexpr int kFullGrowth = 68000;
// Identify and engrave: a sword (NeedLvl 30, base values 10), armour, a
// mount (no charm fits), charms of NeedLvl 30 and 60 (flag 19), the
// re-identify charm, bracers and the two engrave charms.
constexpr uint32_t kIdSword = 9818, kIdArmour = 9819, kIdMount = 9820, kCharm60 = 9821, kCharm30 = 9822,
                   kGodCharm = 9823, kBracers = 9824, kEngraveCharm = 9825, kReengraveCharm = 9826;
// Recast and transfer: the demonize sword (NeedLvl 60) and helmet (NeedLvl
// 40), a fashion coat, crystals and qiankun stones.
constexpr uint32_t kCoat = 9827, kCrystals = 9828, kQiankun = 9829, kCoatTwo = 9830;
// Treasures: one in the bag (NeedLvl 50), refining materials, an equipment
// of colour 4 above and one below the treasure's NeedLvl.
constexpr uint32_t kTreasure = 9831, kEssence = 9832, kEssenceCrystal = 9833, kDoubler = 9834, kHighBlade = 9835,
                   kLowBlade = 9836;
// Books: three secret books, a page that is none, the moonlight box.
constexpr uint32_t kBookA = 9837, kBookB = 9838, kBookC = 9839, kNotBook = 9840, kMoonBox = 9841;

// Fixture for most of the window tests. It adds the forging items to the world's own, loads the
// growth and treasure tables and gives the hero money. Tests then open a window by a server
// message, put items in with Pick and read the window's fields directly.
class ForgeTwo : public testsupport::ItemStageHarness {
 protected:
  std::vector<gp::WireItem> Items() override {
    std::vector<gp::WireItem> items = gp::WorldItems();
    // Cells are handed out from 40 upward in the order of the add calls, kSword4 in 40 and
    // kMoonBox in 80. A line inserted in between moves every later item by one cell.
    uint16_t cell = 40;
    auto add = [&](uint32_t serial, uint32_t templateId, uint16_t count, uint8_t demon = 0) {
      gp::WireItem w;
      w.serial = serial, w.templateId = templateId, w.place = kBagPlace, w.cell = cell++, w.count = count;
      w.demonLevel = demon;
      items.push_back(w);
    };
    add(kSword4, 9801, 1, 4);
    add(kSword15, 9801, 1, 15);
    add(kSword16, 9801, 1, 16);
    add(kSword17, 9801, 1, 17);
    add(kHelmet, 9802, 1);
    add(kDemonStones, 43161, 20);
    add(kAdvStones, 43162, 30);
    add(kProtect, 43163, 1);
    add(kProtectTwo, 43163, 1);
    add(kBlessed, 43178, 1);
    add(kCharm, 9820, 1);
    add(kScrap, 9821, 1);
    add(kTimeStones, 37028, 12);
    add(kGrowSword, 9830, 1);
    add(kGrownSword, 9830, 1);
    // A single tool. The growth test relies on the bag holding no second one of template 9840
    // after the server takes this one; kOtherTool has another template and must not count as a
    // replacement.
    add(kTools, 9840, 1);
    add(kOtherTool, 9841, 1);
    add(kIdSword, 9831, 1);
    add(kIdArmour, 9832, 1);
    add(kIdMount, 9833, 1);
    add(kCharm60, 9861, 5);
    add(kCharm30, 9860, 5);
    add(kGodCharm, 37235, 5);
    add(kBracers, 9834, 1);
    add(kEngraveCharm, 35248, 2);
    add(kReengraveCharm, 35249, 2);
    add(kCoat, 9835, 1);
    add(kCrystals, 35050, 3);
    add(kQiankun, 35051, 10);
    add(kCoatTwo, 9835, 1);
    add(kTreasure, 9810, 1);
    add(kEssence, 43166, 3);
    add(kEssenceCrystal, 43175, 3);
    add(kDoubler, 43164, 3);
    add(kHighBlade, 9812, 1);
    add(kLowBlade, 9813, 1);
    add(kBookA, 50001, 1);
    add(kBookB, 50022, 1);
    add(kBookC, 50622, 1);
    add(kNotBook, 50023, 1);
    add(kMoonBox, 35077, 1);
    return items;
  }
  // The stage goes down first and the tables after it, so lookups made while it closes still find
  // them loaded. The tables are global, so without these calls they would stay filled for the next
  // test.
  void TearDown() override {
    testsupport::ItemStageHarness::TearDown();
    PullulateConfig::Instance()->Load("");
    ItemTrumpTable::Free();
  }
  void SetUp() override {
    testsupport::ItemStageHarness::SetUp();
    // An ASSERT that fails in the base SetUp leaves only that function. Without this check the
    // lines below would go on with a stage that was not built, starting with hero_.
    if (HasFatalFailure()) return;
    // The common starting state for the windows; the identify test replaces it with 11 before its
    // window can open.
    hero_->m_state = 0;
    PullulateConfig::Instance()->Load("data\\PullulateCig.ini");
    ItemTrumpTable::Load("data\\ItemTrump.txt");
    // Enough for all the costs met here, such as 1625 for demonizing and 2000 for a transfer, so
    // that no test is stopped by a lack of money.
    ASSERT_TRUE(Deliver(73, 5, gp::Money(1000000)));
  }
  template <typename W>
  W* Window(int tab) {
    // The cast gives null both when the tab has no window and when it holds one of another type,
    // so a caller's single null check covers both.
    return dynamic_cast<W*>(ForgeWindowAt(tab));
  }
  // Puts an item into a window the way a click in its bag does: the serial is left in
  // pendingSerial and the window's step in the next frame acts on it. There is room for one
  // serial, so two picks need two frames.
  void Pick(ForgeWindow* w, uint32_t serial) {
    w->bag->pendingSerial = serial;
    Frame();
  }
  // Tells whether the item lies in a visible bag cell, which is not the same as Bag(serial)
  // finding it. An item placed in a window leaves its cell but is still found by serial, as
  // kSword4 is during demonizing. Use this one to check that a window took an item or gave it
  // back.
  bool InCells(uint32_t serial) {
    ItemSlots* slots = g_character->bag->m_slots;
    for (int i = 0; i < slots->GetCount(); ++i)
      if (slots->GetAt(i) && slots->GetAt(i)->m_serial == serial) return true;
    return false;
  }
  Item* Bag(uint32_t serial) { return g_character->bag->FindBySerial(serial); }
  DemonPowMenu* OpenDemonize() {
    if (!Deliver(127, 6, {})) return nullptr;
    return Window<DemonPowMenu>(kForgeDemonPow);
  }
  // A failed ASSERT here returns from this helper only and the calling test runs on, with the
  // failure recorded. A null form is accepted and ends in the same failure as an unknown
  // component.
  void SetCaption(Form* f, const char* component, const char* text) {
    Component* c = f ? f->GetComponent(component) : nullptr;
    ASSERT_NE(c, nullptr) << component;
    c->SetCaption(text, 0);
  }
};

// Level 16 is the dividing line: the ordinary protection stone is taken at 15 and refused at 16,
// the blessed one the other way round. The refusal comes at StartClick and not at the pick, so the
// stone is first seen in its slot and then back in the bag, with no confirm box pending.
TEST_F(ForgeTwo, DemonizeStoneRulesByLevel) {
  struct Case {
    uint32_t sword, stone;
    const char* refusal;  // null: accepted (the confirm box opens)
  } cases[] = {
      {kSword15, kProtect, nullptr},
      {kSword16, kProtect, "16及以上只可用魔化神佑石"},
      {kSword16, kBlessed, nullptr},
      {kSword15, kBlessed, "魔化神佑石只可用于16及以上"},
      {kSword15, kCharm, nullptr},  // a protection stone by StoneEffect.txt
      {kSword16, 0, nullptr},       // no stone: no stone rule
  };
  for (const Case& c : cases) {
    DemonPowMenu* w = OpenDemonize();
    ASSERT_NE(w, nullptr);
    Pick(w, c.sword);
    if (c.stone) Pick(w, c.stone);
    ASSERT_EQ(w->equipment, Bag(c.sword));
    ASSERT_EQ(w->stone, c.stone ? Bag(c.stone) : nullptr);
    w->StartClick();
    if (c.refusal) {
      EXPECT_EQ(w->message, c.refusal) << c.sword << " " << c.stone;
      EXPECT_EQ(w->stone, nullptr);
      EXPECT_TRUE(InCells(c.stone)) << "the refused stone is back in the bag";
      EXPECT_FALSE(w->confirmPending);
    } else {
      EXPECT_TRUE(w->confirmPending) << c.sword << " " << c.stone;
      ASSERT_NE(MsgBox::Current(), nullptr);
      EXPECT_STREQ(MsgBox::Current()->title(), "确定魔化");
    }
    // Freeing the window gives back what it still holds, here the sword and an accepted stone,
    // which the next case needs in the bag again.
    FreeForgeWindow(w);
    EXPECT_TRUE(InCells(c.sword));
    if (c.stone) { EXPECT_TRUE(InCells(c.stone)); }
    // A confirm box left from this case would satisfy the next case's check of Current(), so it is
    // removed before the loop goes on.
    MsgBox::Destroy(MsgBox::Current());
  }
}

// Refused picks must leave their slots empty, so that the sword picked last still finds the
// equipment slot free. Cost, stone count and preview are then worked out from the sword as soon as
// it is placed, before any start.
TEST_F(ForgeTwo, DemonizePicksCostAndTheStoneTable) {
  DemonPowMenu* w = OpenDemonize();
  ASSERT_NE(w, nullptr);
  Pick(w, kHelmet);
  EXPECT_EQ(w->message, "只有武器,副手,护腕,鞋子,法宝\n才能够魔化");
  EXPECT_EQ(w->equipment, nullptr);
  Pick(w, kScrap);  // listed with 0: not a protection stone, and not equipment
  EXPECT_EQ(w->stone, nullptr);
  Pick(w, kSword4);
  EXPECT_EQ(w->GetCost(), 1625) << "grade 2 x 5 x 100 x 1.625";
  EXPECT_EQ(w->message, "需要金钱:1625\n需要魔石:5个");
  ASSERT_NE(w->preview, nullptr);
  // The preview shows the equipment as it would be after one success, 4 + 1 = 5, while the real
  // item stays at 4 until the server reports a new level.
  EXPECT_EQ(w->preview->m_demonLevel, 5);
  EXPECT_FALSE(InCells(kSword4));
}

// With the advanced stones checked, one confirmation starts a series: each successful pass begins
// the next without a box until the target is reached. The typed target 25 is cut to 18.
TEST_F(ForgeTwo, DemonizeAdvancedStonesRepeatUpToTheTarget) {
  DemonPowMenu* w = OpenDemonize();
  ASSERT_NE(w, nullptr);
  Pick(w, kSword4);
  ASSERT_NE(w->advStone, nullptr);
  w->advStone->checked = 1;
  SetCaption(w->form, "lvdest", "25");
  w->StartClick();
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return w->progress.running; }));
  EXPECT_EQ(w->target, 18);
  // The progress bar runs on the fake clock. The two steps make 2999 + 1 = 3000, and the request
  // has to go out after that.
  clock_.Advance(2999);
  Frame();
  clock_.Advance(1);
  Frame();
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(127, 1, 3000, &f));
  gp::DemonizeRequest r;
  ASSERT_TRUE(gp::ReadDemonizeRequest(f, &r)) << f.body.size();
  EXPECT_EQ(r.equipment, kSword4);
  EXPECT_EQ(r.stone, 0u);
  EXPECT_EQ(r.advanced, 1);

  ASSERT_TRUE(Deliver(127, 3, gp::ForgeResult(0)));
  // The result comes first, while the item still has level 4; this message then raises it to 5 and
  // the preview moves on to 6. The series is still below its target of 18, so the bar must be
  // running again.
  ASSERT_TRUE(Deliver(73, 61, gp::ItemDemonLevel(kSword4, kBagPlace, 5)));
  EXPECT_EQ(Bag(kSword4)->m_demonLevel, 5);
  EXPECT_EQ(w->preview->m_demonLevel, 6);
  EXPECT_TRUE(w->progress.running) << "the next pass starts by itself";
  EXPECT_EQ(MsgBox::Current(), nullptr) << "without a box";
  clock_.Advance(3000);
  Frame();
  // Sent frames are flushed before they are counted, so that one still on its way is not missed.
  // The count covers the whole test: one request from the first pass and one from the second.
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(127, 1).size(), 2u);
}

TEST_F(ForgeTwo, DemonizeSuccessToEighteenGivesTheEquipmentBack) {
  DemonPowMenu* w = OpenDemonize();
  ASSERT_NE(w, nullptr);
  Pick(w, kSword17);
  Pick(w, kBlessed);
  w->StartClick();
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return w->progress.running; }));
  clock_.Advance(3000);
  Frame();
  ASSERT_TRUE(AwaitFrame(127, 1, 3000));
  // No item level message is delivered here, so the 18 in the box is the window's own sum, 17 + 1.
  // Outside a series a success shows a box and empties the equipment slot.
  ASSERT_TRUE(Deliver(127, 3, gp::ForgeResult(0)));
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->title(), "魔化成功");
  EXPECT_NE(std::string(MsgBox::Current()->text()).find("当前魔化等级为: 18"), std::string::npos);
  EXPECT_EQ(w->equipment, nullptr);
  EXPECT_TRUE(InCells(kSword17));
  EXPECT_EQ(w->message, "魔化成功");

  // Closing tells the server.
  w->Close();
  Frame();
  ASSERT_TRUE(AwaitFrame(127, 4, 3000));
  EXPECT_EQ(ForgeWindowAt(kForgeDemonPow), nullptr) << "the holder frees the closed window";
}

// The window reads the typed number in its own step and writes the corrected one back, held
// between 0 and the 12 stones in the bag. The time shown is 8 minutes a stone: 50 becomes 12 and
// 96 minutes, 5 gives 40 minutes, and -3 becomes 0.
TEST_F(ForgeTwo, StoneExchangeKeepsTheCountWithinTheBag) {
  ASSERT_TRUE(Deliver(124, 0, {}));
  // The window is found by its fixed index in npcMenus, 31 for this one. Both casts are unchecked,
  // so a wrong index would not show up as null here.
  auto* w = static_cast<StoneMenu*>(static_cast<HolderWindow*>(g_character->npcMenus[31]));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->form && w->form->open);
  EXPECT_EQ(w->inBag, 12);
  Component* field = w->form->GetComponent("changenum");
  ASSERT_NE(field, nullptr);
  struct Case {
    const char* typed;
    const char* shown;
    const char* time;
  } cases[] = {{"50", "12", "96 分鐘"}, {"-3", "0", "0 分鐘"}, {"5", "5", "40 分鐘"}};
  for (const Case& c : cases) {
    field->SetCaption(c.typed, 0);
    Frame();
    EXPECT_STREQ(field->caption, c.shown) << c.typed;
    EXPECT_STREQ(w->form->GetComponent("time")->caption, c.time) << c.typed;
  }
  field->SetCaption("12", 0);
  Frame();
  w->OnStartClick();
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(124, 1, 3000, &f));
  // The request carries the count alone, as one byte.
  ASSERT_EQ(f.body.size(), 1u);
  EXPECT_EQ(f.body[0], 12);
  // A first byte of 1 is a refusal and keeps the window open; 0, delivered further down, is a
  // success and closes it.
  ASSERT_TRUE(Deliver(124, 2, {1}));
  EXPECT_TRUE(w->form->open) << "a refusal leaves the window open";
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(124, 3).size(), 0u);
  // A second opening ends the open window (124/3) and starts a fresh one at 0.
  ASSERT_TRUE(Deliver(124, 0, {}));
  ASSERT_TRUE(AwaitFrame(124, 3, 3000));
  // The pointer is fetched again because the second opening ended the first window. The old w and
  // the field taken from its form are no longer valid from here on.
  w = static_cast<StoneMenu*>(static_cast<HolderWindow*>(g_character->npcMenus[31]));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->form && w->form->open);
  EXPECT_EQ(w->chosen, 0);
  EXPECT_STREQ(w->form->GetComponent("changenum")->caption, "0");
  EXPECT_STREQ(w->form->GetComponent("time")->caption, "0 分鐘");
  ASSERT_TRUE(Deliver(124, 2, {0}));
  EXPECT_FALSE(w->form->open);
  ASSERT_TRUE(FlushSent());
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(124, 3).size(), 2u) << "one for each window";
}

// Growth runs in a series like demonizing, but every pass uses up a tool, so the next one starts
// only if the refill box is checked and the bag has another tool of the same template. The typed
// target 20 is cut to the highest level, 15.
TEST_F(ForgeTwo, GrowthPassesRepeatOnlyWithAToolToTheCappedTarget) {
  ASSERT_TRUE(Deliver(73, 112, gp::ItemGrowthPoints(kGrowSword, kBagPlace, 150)));  // level 1, 50 points
  ASSERT_TRUE(Deliver(73, 112, gp::ItemGrowthPoints(kGrownSword, kBagPlace, kFullGrowth)));
  ASSERT_EQ(Bag(kGrownSword)->m_pullulate->level, 15);
  ASSERT_TRUE(Deliver(155, 2, {}));
  auto* w = Window<PullulateMenu>(kForgePullulate);
  ASSERT_NE(w, nullptr);
  Pick(w, kGrownSword);
  EXPECT_STREQ(w->status.Get(), "物品已经升满15级,\n无法再进行千锤百炼");
  EXPECT_EQ(w->equipment, nullptr);
  Pick(w, kGrowSword);
  Pick(w, kTools);
  ASSERT_EQ(w->equipment, Bag(kGrowSword));
  ASSERT_EQ(w->tool, Bag(kTools));
  // Level and points both come from the one total the server sent. Of the 150, level 1 takes 100
  // and 50 remain, shown against the 300 needed for the next level; the later total of 160 leaves
  // 60 in the same way.
  EXPECT_STREQ(w->form->GetComponent("lvl")->caption, "1");
  EXPECT_STREQ(w->form->GetComponent("tisheng")->caption, "3%");
  ASSERT_NE(w->autoRefill, nullptr);
  w->autoRefill->checked = 1;
  SetCaption(w->form, "num", "20");
  w->OnStart();
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return w->progress.running; }));
  EXPECT_EQ(w->targetLevel, 15);
  EXPECT_STREQ(w->status.Get(), "正在千锤百炼,请等待...\n当前千锤数为50,升级需要300");
  Pick(w, kOtherTool);
  EXPECT_EQ(w->tool, Bag(kTools)) << "a pick during a pass is dropped";
  clock_.Advance(3000);
  Frame();
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(155, 0, 3000, &f));
  gp::GrowthRequest r;
  ASSERT_TRUE(gp::ReadGrowthRequest(f, &r));
  EXPECT_EQ(r.equipment, kGrowSword);
  EXPECT_EQ(r.tool, kTools);
  EXPECT_EQ(w->tool, nullptr);
  // The server took the only tool of that template: the series stops.
  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(kTools)));
  ASSERT_TRUE(Deliver(73, 112, gp::ItemGrowthPoints(kGrowSword, kBagPlace, 160)));
  ASSERT_TRUE(Deliver(155, 1, {}));
  EXPECT_FALSE(w->progress.running);
  // A targetLevel of -1 means that no series is running.
  EXPECT_EQ(w->targetLevel, -1);
  EXPECT_EQ(w->tool, nullptr);
  EXPECT_STREQ(w->status.Get(), "千锤百炼成功\n当前千锤数为60,升级需要300");

  // Without the refill the second pass does not start either.
  w->autoRefill->checked = 0;
  Pick(w, kOtherTool);
  w->OnStart();
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return w->progress.running; }));
  clock_.Advance(3000);
  Frame();
  // The server takes no tool this time, so the item is still in the bag. It is the unchecked
  // refill box that ends the series, not a lack of tools.
  ASSERT_TRUE(Deliver(155, 1, {}));
  EXPECT_FALSE(w->progress.running);
  EXPECT_EQ(w->targetLevel, -1);
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(155, 0).size(), 2u);
}

// The first half checks which charm is found for which equipment, the second runs a series of
// identifications toward a typed target value. The first identification and later ones need
// different charms.
TEST_F(ForgeTwo, IdentifyFindsTheLowestFittingCharmAndRepeatsToTheTargets) {
  hero_->m_state = 11;  // the work stance: the server's 138/0 opens the window
  ASSERT_TRUE(Deliver(138, 0, {}));
  JudgeMenu* w = JudgeMenu::Current();
  ASSERT_NE(w, nullptr);
  CharmWork& j = w->work;
  // The rows run in one window without a reset between them. The mount has to stay last, because
  // the Start after the loop expects an item that was accepted but has no charm. kCharm60 was
  // added to the bag before kCharm30, so the sword's row also shows that the lowest NeedLvl
  // decides and not the bag order.
  struct Case {
    uint32_t serial;
    uint32_t charm;  // 0: none
    const char* hint;
  } cases[] = {{kIdSword, kCharm30, "请点击开始鉴定。"},   // the lowest NeedLvl of flag 19
               {kIdArmour, kGodCharm, "请点击开始鉴定。"},  // flag 20: only the re-identify charm has it
               {kBracers, 0, "该物品不能鉴定。"},
               {kDemonStones, 0, "该物品不是装备。"},
               {kIdMount, 0, "请点击开始鉴定。"}};  // Type 20: no charm
  for (const Case& c : cases) {
    Pick(w, c.serial);
    EXPECT_STREQ(j.Text(), c.hint) << c.serial;
    j.FindCharm();
    // charmSerial holds 0xFFFFFFFF when no charm was found, while the table writes 0 for the same
    // thing.
    EXPECT_EQ(j.charmSerial, c.charm ? c.charm : 0xFFFFFFFFu) << c.serial;
  }
  j.Start();  // the mount finds no charm
  EXPECT_STREQ(j.Text(), "沒有所需鉴定符。");

  Pick(w, kIdSword);
  j.FindCharm();
  ASSERT_EQ(j.charmSerial, kCharm30);
  SetCaption(w->form, "sx2", "13");  // 膂力 13: base 10 + 3 needed
  j.Start();
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return j.progress.running; }));
  clock_.Advance(3001);
  Frame();
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(73, 72, 3000, &f));
  gp::CharmRequest r;
  ASSERT_TRUE(gp::ReadCharmRequest(f, &r));
  EXPECT_EQ(r.equipment, kIdSword);
  EXPECT_EQ(r.charm, kCharm30);
  // Only the first value has a target: 10 + 1 = 11 is below 13, so the series goes on although the
  // other four rose by 5.
  ASSERT_TRUE(Deliver(73, 70, gp::ItemIdentified(kIdSword, kBagPlace, {1, 5, 5, 5, 5})));
  EXPECT_TRUE(j.progress.running) << "below the target: the next identification at once";
  EXPECT_EQ(MsgBox::Current(), nullptr);
  j.FindCharm();
  EXPECT_EQ(j.charmSerial, kGodCharm) << "identified once: only the re-identify charm";
  clock_.Advance(3001);
  Frame();
  ASSERT_TRUE(FlushSent());
  ASSERT_EQ(Sent(73, 72).size(), 2u);
  // Here 10 + 3 = 13 meets the target and the series ends, even though the other four values are
  // 0. The sword goes back to the bag and the window asks for the next item.
  ASSERT_TRUE(Deliver(73, 70, gp::ItemIdentified(kIdSword, kBagPlace, {3, 0, 0, 0, 0})));
  EXPECT_FALSE(j.progress.running);
  EXPECT_STREQ(j.Text(), "装备鉴定成功。\n请放入需要鉴定的装备。");
  EXPECT_EQ(j.equipment, nullptr);
  EXPECT_TRUE(InCells(kIdSword));
}

TEST_F(ForgeTwo, EngraveNeedsTheSecondCharmOnEngravedEquipment) {
  // The bracers get a bind record and kIdSword gets none. The sword is refused below, though the
  // world test engraves one once it is soul-bound.
  ASSERT_TRUE(Deliver(73, 52, gp::ItemBindRecord(kBracers, kBagPlace, 3)));
  ASSERT_TRUE(Deliver(152, 0, {}));
  MingkeMenu* m = MingkeMenu::Current();
  ASSERT_NE(m, nullptr);
  CharmWork& w = m->work;
  m->bag->pendingSerial = kIdSword;
  Frame();
  EXPECT_STREQ(w.Text(), "该物品不能刻铭。");
  m->bag->pendingSerial = kBracers;
  Frame();
  EXPECT_STREQ(w.Text(), "请点击开始刻铭。");
  w.FindCharm();
  EXPECT_EQ(w.charmSerial, kEngraveCharm);
  // The bracers stay in place, and a second piece of equipment is turned away instead of replacing
  // them.
  m->bag->pendingSerial = kIdArmour;
  Frame();
  EXPECT_STREQ(w.Text(), "已经存在装备。");
  // Four bytes of serial, one of place and a record of 44 bytes left at zero. The arrival of a
  // record is enough to mark the bracers as engraved, after which FindCharm asks for the second
  // charm.
  std::vector<uint8_t> engraving(5 + 44, 0);
  PutU32(engraving.data(), kBracers);
  engraving[4] = kBagPlace;
  ASSERT_TRUE(Deliver(73, 100, engraving));
  w.FindCharm();
  EXPECT_EQ(w.charmSerial, kReengraveCharm);
  w.Start();
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return w.progress.running; }));
  clock_.Advance(3001);
  Frame();
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(73, 99, 3000, &f));
  gp::CharmRequest r;
  ASSERT_TRUE(gp::ReadCharmRequest(f, &r));
  EXPECT_EQ(r.charm, kReengraveCharm);
  // No answer to the request has been delivered at this point. The window shows its success text
  // and gives the bracers back once the request has gone out.
  EXPECT_STREQ(w.Text(), "装备刻铭成功。\n请放入需要刻铭的装备。");
  EXPECT_TRUE(InCells(kBracers));
}

// The pure cost rules behind the recast and transfer windows. The crystals rise with the number of
// earlier recasts and stay at 175 from 35 on. The values for 2 recasts (4 crystals) and for level
// 5 from NeedLvl 60 to 40 (5 stones, 2000 money) come back in the window test below.
TEST(RecastCosts, CrystalsStonesAndMoney) {
  struct Crystals {
    int count, crystals;
  } crystals[] = {{0, 1}, {2, 4}, {34, 171}, {35, 175}, {60, 175}};
  for (const Crystals& c : crystals) EXPECT_EQ(recast::CrystalsFor(c.count), c.crystals) << c.count;
  EXPECT_EQ(recast::StonesFor(5, 60, 40), 5);
  EXPECT_EQ(recast::StonesFor(9, 60, 40), 21);
  EXPECT_EQ(recast::MoneyFor(60, 40), 2000);
  EXPECT_EQ(recast::KindOf(39), 12);
  EXPECT_EQ(recast::KindOf(13), 0);
}

namespace {
// 73/19: an upgrade record with its level, recast count (byte 43) and kind (byte 44).
std::vector<uint8_t> Upgrade(uint32_t serial, uint8_t level, uint8_t recasts, uint8_t kind) {
  std::vector<uint8_t> body = gp::ItemUpgradeRecord(serial, kBagPlace, level, kind);
  // The record begins after four bytes of serial and one of place, so its byte 43 lies at index 48
  // of the body.
  body[5 + 43] = recasts;
  return body;
}
}  // namespace

// Recast first, then transfer, on the same sword. Recasting needs level 9, which the helmet at
// level 3 lacks. The sword has two recasts behind it and needs 4 crystals, but the bag has 3, so
// nothing may be sent.
TEST_F(ForgeTwo, RecastFailureGivesTheEquipmentBackAndTransferCounts) {
  ASSERT_TRUE(Deliver(73, 19, Upgrade(kSword4, 9, 2, 1)));
  ASSERT_TRUE(Deliver(73, 19, Upgrade(kHelmet, 3, 0, 1)));
  ASSERT_TRUE(Deliver(114, 0, {}));
  auto* r = static_cast<RemakeMenu*>(static_cast<HolderWindow*>(g_character->npcMenus[22]));
  ASSERT_NE(r, nullptr);
  r->bag->pendingSerial = kHelmet;
  Frame();
  EXPECT_STREQ(r->Text(), "该装备还未升到9级。");
  r->bag->pendingSerial = kSword4;
  Frame();
  EXPECT_EQ(r->stonesNeeded, 4);
  EXPECT_EQ(r->stonesOwned, 3);
  EXPECT_FALSE(InCells(kSword4));
  r->Start();
  clock_.Advance(3001);
  Frame();
  EXPECT_STREQ(r->Text(), "您的熔晶石不足，熔晶石可在商城购买。");
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(114, 1).empty());
  // A sword never recast before would need 1 crystal, which the 3 in the bag cover. Writing the
  // field directly lets the same sword go on to a real request.
  r->stonesNeeded = 1;  // as for a first recast
  r->Start();
  clock_.Advance(3001);
  Frame();
  ASSERT_TRUE(AwaitFrame(114, 1, 3000));
  // Any result but 0 is not needed here: 1 stands for a failed recast, and the window must then
  // empty its slot by itself.
  ASSERT_TRUE(Deliver(114, 3, gp::ForgeResult(1)));
  EXPECT_STREQ(r->Text(), "重铸失败。\n请放入需要重铸的装备。");
  EXPECT_EQ(r->equipment, nullptr);
  EXPECT_TRUE(InCells(kSword4)) << "no item message follows a failure: the equipment is back in its cell";

  // Transfer: 60 to 40 at level 5 needs 5 stones and 2000 money.
  ASSERT_TRUE(Deliver(73, 19, Upgrade(kSword4, 5, 0, 1)));
  ASSERT_TRUE(Deliver(115, 0, {}));
  auto* m = Window<MoveAttributeMenu>(kForgeMoveAttribute);
  ASSERT_NE(m, nullptr);
  // Slot 0 takes the equipment that gives its level and slot 1 the one that receives it. Costs
  // appear as soon as both are filled; that a sword and a helmet do not go together is found only
  // by Validate.
  ASSERT_TRUE(m->AddItem(Bag(kSword4), 0));
  ASSERT_TRUE(m->AddItem(Bag(kHelmet), 1));
  EXPECT_EQ(m->stonesNeeded, 5);
  EXPECT_STREQ(m->Text(), "需要金钱2000。\n请点击开始转移。\n成功率: 80%");
  EXPECT_FALSE(m->Validate());
  EXPECT_STREQ(m->Text(), "物品种类不一致，无法进行属性转移。");
  ASSERT_TRUE(m->ReturnSlot(1));
  ASSERT_TRUE(m->ReturnSlot(0));
  ASSERT_TRUE(Deliver(73, 19, Upgrade(kCoat, 5, 0, 0)));
  ASSERT_TRUE(m->AddItem(Bag(kCoat), 0));
  EXPECT_TRUE(hud::IsVisible(m->form, "shizhuang"));
  // Both coats have the same template, so the check of the kinds passes and Validate stops at the
  // next condition, the transfer charm for fashion clothes, which the bag lacks.
  ASSERT_TRUE(m->AddItem(Bag(kCoatTwo), 1));
  EXPECT_FALSE(m->Validate());
  EXPECT_STREQ(m->Text(), "需要 强化转移符（时装）,商城有售。");
}

TEST_F(ForgeTwo, TheCloseAllEndsAnOpenRecastWithoutItsCloseMessage) {
  ASSERT_TRUE(Deliver(114, 0, {}));
  auto* r = static_cast<RemakeMenu*>(static_cast<HolderWindow*>(g_character->npcMenus[22]));
  ASSERT_NE(r, nullptr);
  // The form is kept aside because r must not be used after CloseAll. The form itself can still be
  // asked whether it is open.
  Form* form = r->form;
  ASSERT_TRUE(form && form->open);
  ASSERT_TRUE(InterfaceManager::Instance()->locked);
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  EXPECT_EQ(g_character->npcMenus[22], nullptr);
  EXPECT_FALSE(form->open);
  EXPECT_FALSE(InterfaceManager::Instance()->locked) << "the interface is free again";
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(114, 4).empty());
}

// CloseAll sends 121/4 for this window even when its form is already closed. A window closed
// earlier, by the player or by a finished exchange, has sent its own, which makes two. The recast
// window above, by contrast, sends no close message from CloseAll.
TEST_F(ForgeTwo, TheCloseAllAlwaysTellsOfTheExchangeWindowsEnd) {
  struct Case {
    const char* what;
    std::function<void(PanduolaMenu*)> before;
    size_t closes;  // 121/4 in all, the close-all's included
  } cases[] = {
      {"open", [](PanduolaMenu*) {}, 1},
      {"closed by the player", [](PanduolaMenu* w) { w->Close(); }, 2},
      {"closed by a finished exchange",
       [this](PanduolaMenu* w) {
         ASSERT_TRUE(w->AddItem(Bag(kSword4)));
         ASSERT_TRUE(Deliver(121, 3, gp::ForgeResult(0)));
         EXPECT_FALSE(w->form->open);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(FlushSent());
    // Sent counts from the start of the test, so each case is measured as a difference. The
    // running totals are 1, 3 and 5, which gives 1, 2 and 2.
    const size_t before = Sent(121, 4).size();
    ASSERT_TRUE(Deliver(121, 0, {}));
    auto* w = static_cast<PanduolaMenu*>(static_cast<HolderWindow*>(g_character->npcMenus[29]));
    ASSERT_NE(w, nullptr);
    c.before(w);
    NpcMenuHolder::CloseAll(g_character->npcMenus);
    EXPECT_EQ(g_character->npcMenus[29], nullptr);
    ASSERT_TRUE(FlushSent());
    EXPECT_EQ(Sent(121, 4).size() - before, c.closes);
  }
}

TEST(TreasureRules, SpiritBonusAndSkillCosts) {
  EXPECT_EQ(treasure::SpiritBonus(12, 25, 2), 59) << "1.25 x (11 x 3 x 1.44) = 59.4";
  EXPECT_EQ(treasure::SpiritBonus(0, 25, 2), 0);
  EXPECT_EQ(treasure::SpiritBonus(10, 25, 1), 30);
  // The argument is the slot index from 0, as in SkillClick: index 3 is the fourth slot and costs
  // 200, the fifth costs 300.
  EXPECT_EQ(treasure::SkillCost(3), 200);
  EXPECT_EQ(treasure::SkillCost(4), 300);
  // The locked-slot picture by template quality: slots 4 and 5 up to quality
  // 2, slot 5 at 3 and 4, none from 5.
  const char* const kLocked[8] = {"00011", "00011", "00011", "00001", "00001", "00000", "00000", "00000"};
  for (int quality = 0; quality < 8; ++quality)
    for (int slot = 0; slot < 5; ++slot)
      EXPECT_EQ(treasure::SkillSlotLocked(quality, slot), kLocked[quality][slot] == '1') << quality << " " << slot;
}

// Skill upgrades are refused for two reasons, a skill at its limit and too few points, each with a
// system text and no box. The second half fills the refining window and asks CheckStart whether
// refining could begin.
TEST_F(ForgeTwo, TreasureSkillsAndRefining) {
  gp::TreasureState state;
  state.skills[0] = 1001, state.skills[3] = 1001, state.skills[4] = 1002;  // slot 5 at its limit
  state.skillPoints = 150, state.level = 40, state.templ = 4002;
  ASSERT_TRUE(Deliver(73, 86, gp::ItemTreasureRecord(kTreasure, kBagPlace, state)));
  Item* treasureItem = Bag(kTreasure);
  ASSERT_NE(treasureItem->m_trump, nullptr);
  ASSERT_NE(treasureItem->m_trump->templ, nullptr);
  FabaoMenu* w = FabaoMenu::Create();
  w->currentTreasure = treasureItem;
  w->SkillClick(4);
  EXPECT_EQ(SystemTexts().back(), "该技能已升满");
  EXPECT_EQ(MsgBox::Current(), nullptr);
  // Slot 4 costs 200 of the skill-point value: 150 is refused without a box
  // (the sample skills, its 重击 given a next level, 火球术).
  const bool loaded = g_skillTable == nullptr;
  if (loaded) g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt");
  SkillRecord* slash = FindSkill(g_skillTable, 1001);
  ASSERT_NE(slash, nullptr);
  const uint32_t next = slash->nextLevelSkill;
  slash->nextLevelSkill = 1002;
  w->SkillClick(3);
  // Put back right after the click, before the checks and before a possible free, since the record
  // may belong to a table that others use.
  slash->nextLevelSkill = next;
  if (loaded) FreeSkillTable(g_skillTable), g_skillTable = nullptr;
  EXPECT_EQ(SystemTexts().back(), "缺少法宝技能点");
  EXPECT_EQ(MsgBox::Current(), nullptr);

  // Refining: the treasure preset in slot 1.
  FabaocuilianMenu* r = w->refiningWindow;
  ASSERT_NE(r, nullptr);
  r->Open();
  r->PresetItem(treasureItem);
  EXPECT_EQ(r->ClassifyItem(Bag(kLowBlade)), 3) << "below the treasure's NeedLvl: no essence";
  EXPECT_EQ(r->EssenceValue(Bag(kHighBlade)), 20);
  char text[512] = {};
  // SetSlot counts from 0: the preset treasure keeps index 0, the essence material goes to 1 and
  // the doubling crystal to 2. Setting index 1 again further down replaces the crystal by the
  // blade, which clears the conflict.
  r->SetSlot(1, Bag(kEssenceCrystal));
  r->SetSlot(2, Bag(kDoubler));
  EXPECT_FALSE(r->CheckStart(text));
  EXPECT_STREQ(text, "淬炼精华 和 凝晶石不能同时使用");
  r->SetSlot(1, Bag(kHighBlade));
  EXPECT_TRUE(r->CheckStart(text));
  w->Update();  // the HUD's step runs the refining window's
  // The blade is worth 20 and the doubling crystal in the third slot makes it 40.
  EXPECT_STREQ(r->form->GetComponent("jinhuazhi")->caption, "40") << "doubled by the crystal";
  treasureItem->m_trump->level = 100;
  EXPECT_FALSE(r->CheckStart(text));
  EXPECT_STREQ(text, "该法宝已满级");
  r->Close();
  EXPECT_TRUE(InCells(kHighBlade));
  FabaoMenu::Destroy(w);
}

TEST_F(ForgeTwo, BookTransformTakesOnlyBooksAndStopsWithItsOwnMessage) {
  EXPECT_TRUE(exchange::IsSecretBook(50022));
  EXPECT_TRUE(exchange::IsSecretBook(50622));
  EXPECT_FALSE(exchange::IsSecretBook(50023));
  ASSERT_TRUE(Deliver(122, 0, {}));
  auto* w = static_cast<PageTransform*>(static_cast<HolderWindow*>(g_character->npcMenus[30]));
  ASSERT_NE(w, nullptr);
  auto pick = [&](uint32_t serial) {
    w->bag->pendingSerial = serial;
    Frame();
  };
  pick(kNotBook);
  EXPECT_STREQ(w->Text(), "该物品不是秘笈。");
  for (uint32_t b : {kBookA, kBookB, kBookC}) pick(b);
  pick(kMoonBox);
  EXPECT_EQ(w->moonBox, Bag(kMoonBox));
  // The same item got another answer when the pages were empty. With all three filled, the full
  // check comes before the check for a book.
  pick(kNotBook);
  EXPECT_STREQ(w->Text(), "已经存在秘笈。") << "all three pages are filled";
  w->Stop();  // idle: nothing is sent
  w->Start();
  EXPECT_STREQ(w->Text(), "秘笈变换中，请稍候。");
  w->Stop();
  gp::Frame stop;
  ASSERT_TRUE(AwaitFrame(122, 5, 3000, &stop));
  EXPECT_STREQ(w->Text(), "点击开始变换。");
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(122, 5).size(), 1u);
  // Stop ended the first run without taking the books out, so a second Start works with the same
  // pages and needs its full time again.
  w->Start();
  clock_.Advance(3001);
  Frame();
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(122, 1, 3000, &f));
  // Three serials of four bytes each, the pages in order. The moonlight box has no place in the
  // request.
  ASSERT_EQ(f.body.size(), 12u);
  EXPECT_EQ(GetU32(f.body.data()), kBookA);
  ASSERT_TRUE(Deliver(122, 3, gp::ForgeResult(0)));
  EXPECT_STREQ(w->Text(), "秘笈变换成功。\n请放入需要变换的秘笈。");
  EXPECT_EQ(w->pages[0], nullptr);
}

// The sample world's own answers: the items "演示 魔化" gives, each request
// the client sends handed to the world server's forging answer, whose
// messages come back through the client's chain.
class ForgeTwoWorld : public testsupport::ItemStageHarness {
 protected:
  void SetUp() override {
    testsupport::ItemStageHarness::SetUp();
    if (HasFatalFailure()) return;
    hero_->m_state = 0;
    ItemTrumpTable::Load("data\\ItemTrump.txt");
    // Remembers whether the skill table was loaded here, so that TearDown frees only its own. If
    // SetUp returns early the flag is still false and the table is left alone.
    ownSkills_ = g_skillTable == nullptr;
    if (ownSkills_) g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt");
    gp::SendForgeTwoItems(&peer_);
    ASSERT_TRUE(Settle());
  }
  void TearDown() override {
    if (ownSkills_ && g_skillTable) FreeSkillTable(g_skillTable), g_skillTable = nullptr;
    testsupport::ItemStageHarness::TearDown();
    ItemTrumpTable::Free();
  }
  // The n-th request of main 73 with that sub, answered by the world server.
  void AnswerWorld(uint8_t sub, size_t n) {
    // n counts from 1, because element n - 1 is read afterwards. The ASSERTs leave only this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(FrameUntil([&] { return Sent(73, sub).size() >= n; })) << "no 73/" << int(sub);
    ASSERT_TRUE(gp::AnswerForgeTwoService(&peer_, Sent(73, sub)[n - 1]));
    ASSERT_TRUE(Settle());
  }
  int Count(uint32_t serial) {
    Item* it = g_character->bag->FindBySerial(serial);
    // An item no longer in the bag gives -1 and not 0. The checks for one less therefore need a
    // stack that keeps at least one piece.
    return it ? it->m_count : -1;
  }
  bool ownSkills_ = false;
};

// The treasure window's skill upgrade and three material services: the
// question's OK sends the request, the server's record changes the worn
// treasure (its skills, its skill points on "jinengdian") and one material
// goes from the bag.
TEST_F(ForgeTwoWorld, TheTreasureServicesChangeTheWornTreasureAndSpendTheirMaterial) {
  FabaoMenu* w = g_mainMenu ? g_mainMenu->fabaoMenu : nullptr;
  ASSERT_NE(w, nullptr);
  FabaoMenu::Toggle();
  Frame();
  Item* treasure = g_character->bag->FindBySerial(gp::kWorldTreasureSerial);
  ASSERT_NE(treasure, nullptr);
  ASSERT_NE(treasure->m_trump, nullptr);
  ASSERT_EQ(w->currentTreasure, treasure);
  ASSERT_STREQ(w->treasureForm->GetComponent("jinengdian")->caption, "2");
  // The rows build on each other, all on the one worn treasure, so their order is fixed. The
  // upgrade takes one of the two points and rongbao gives one back; lianbao then empties the fifth
  // skill slot and tongbao sets slots 4 and 5 to 1001, both leaving the points at 2.
  struct Case {
    const char* click;  // a skill slot or a service button
    uint8_t sub;
    const char* question;
    uint32_t material;  // the bag stack that loses one, 0 none
    uint16_t skills[5];
    const char* points;  // whole skill points shown
  } cases[] = {
      {"skill3", 88, "是否要升级法宝技能破军", 0, {1001, 1002, 1062, 0, 1002}, "1"},  // 100 points for slot 3
      {"rongbao", 93, "将增加法宝技能点\n 消耗物品 融宝灵玉 1个", 9727, {1001, 1002, 1062, 0, 1002}, "2"},
      {"lianbao", 91, "确认重置法宝技能数?\n 消耗物品 炼宝灵石 1个", 9725, {1001, 1002, 1062, 0, 0}, "2"},
      {"tongbao", 92, "将重置法宝低级技能\n 消耗物品 通宝灵石 1个", 9726, {1001, 1002, 1062, 1001, 1001}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    const int before = c.material ? Count(c.material) : 0;
    ClickOn(w->treasureForm, c.click);
    ASSERT_NE(MsgBox::Current(), nullptr) << "no question";
    EXPECT_STREQ(MsgBox::Current()->text(), c.question);
    ClickBox("queding");
    Frame();
    // Each row has a sub of its own, so the request to answer is the first of its kind every time.
    ASSERT_NO_FATAL_FAILURE(AnswerWorld(c.sub, 1));
    Frame();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(treasure->m_trump->skills[i], c.skills[i]) << "slot " << i + 1;
    EXPECT_STREQ(w->treasureForm->GetComponent("jinengdian")->caption, c.points);
    if (c.material) {
      EXPECT_EQ(Count(c.material), before - 1);
    }
  }
  FabaoMenu::Toggle();
}

// The engrave window: the server's engraving (73/100) lands on the
// equipment, which then needs the charm for engraved equipment, and the
// charm used goes from the bag.
TEST_F(ForgeTwoWorld, TheEngravingAnswerMarksTheEquipmentAndSpendsTheCharm) {
  // These local names hide the file's kCharm, which is serial 9811; the serials here belong to the
  // items the sample world sends.
  constexpr uint32_t kSword = gp::kWorldIdentifySwordSerial, kCharm = 9721, kSecondCharm = 9722;
  // The chat word soul-binds the sword and opens the window.
  ASSERT_TRUE(gp::AnswerForgeTwoService(&peer_, gp::ChatRequestFrame("演示 刻铭")));
  ASSERT_TRUE(FrameUntil([] { return MingkeMenu::Current() != nullptr; }));
  MingkeMenu* m = MingkeMenu::Current();
  CharmWork& work = m->work;
  m->bag->pendingSerial = kSword;
  // FindCharm is not called by hand here: the window's own step has to take the sword and find the
  // charm, so the test waits for the serial to appear.
  ASSERT_TRUE(FrameUntil([&] { return work.charmSerial == kCharm; })) << work.Text();
  const int charms = Count(kCharm);
  ClickOn(work.form, "start");
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return work.progress.running; }));
  clock_.Advance(3001);
  Frame();
  ASSERT_NO_FATAL_FAILURE(AnswerWorld(99, 1));
  EXPECT_STREQ(work.Text(), "装备刻铭成功。\n请放入需要刻铭的装备。");
  Item* sword = g_character->bag->FindBySerial(kSword);
  ASSERT_NE(sword, nullptr);
  EXPECT_NE(sword->m_engraving, nullptr) << "the engraving is not on the sword";
  EXPECT_EQ(Count(kCharm), charms - 1);
  // Engraved once: the second charm is the one asked for now.
  m->bag->pendingSerial = kSword;
  EXPECT_TRUE(FrameUntil([&] { return work.charmSerial == kSecondCharm; })) << work.Text();
  ASSERT_NE(work.charmTemplate, nullptr);
  EXPECT_EQ(work.charmTemplate->ID, 35249);
}

}  // namespace
