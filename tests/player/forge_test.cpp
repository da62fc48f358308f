// The forging windows in the running game stage: the shared shape (slot
// lock, double click, progress, mall strip), the soul-binding windows and the
// quality upgrade. The scripted server opens the windows and reads back the
// requests; the fake clock drives the progress bars.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ForgeTabs.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/forge/BindWindows.h"
#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/forge/ForgeWindows.h"
#include "client/src/windows/forge/GemRules.h"
#include "client/src/windows/forge/GemWindows.h"
#include "client/src/windows/forge/ItemSmeltMenu.h"
#include "client/src/windows/forge/SmeltConfig.h"
#include "client/src/windows/forge/UpgradeWindows.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/BuyCountDialog.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/ForgeMessages.h"
#include "tools/gamepeer/ForgeRequests.h"
#include "tools/gamepeer/ShopMessages.h"

namespace {

namespace gp = gamepeer;

// Serial numbers by which the tests name items. Forge::Items puts 9201 to 9213 and 47410 to 47413
// into the bag; kOtherGem and kPotion are not added there and come with the world's own items.
constexpr uint32_t kBlade = 9201;      // 玄铁刀, BindType 2, in the bag
constexpr uint32_t kRopes = 9202;      // 20 binding ropes
constexpr uint32_t kBound = 9203;      // 玄铁刀, soul-bound (kind 3), unbinding
constexpr uint32_t kBoundTwo = 9204;   // 玄铁刀, bound kind 2
constexpr uint32_t kOneStone = 9205;   // one quality stone (a stack of 1)
constexpr uint32_t kStarGems = 9206;   // 20 升星宝石 (grade 3)
constexpr uint32_t kLucky = 9207;      // one 幸运宝石 (MaxDura 1000)
constexpr uint32_t kSunGems = 9208;    // 10 太阳宝石
constexpr uint32_t kOtherGem = 9003;   // 强化石: a star gem of another template
constexpr uint32_t kPunch3 = 9210;     // punch gem for socket 4 (ReadyTime 3)
constexpr uint32_t kPunch2 = 9211;     // punch gem for socket 3 (ReadyTime 2)
constexpr uint32_t kRedGems = 9212;    // 5 红宝石 (Skin 1)
constexpr uint32_t kBlueGems = 9213;   // 5 蓝宝石 (Skin 2), bound
constexpr uint32_t kPotion = 9001;     // 回春丹: not equipment
constexpr uint32_t kToken = 47410;     // 2 宝石替换符
constexpr uint32_t kPliers = 47411;    // 摘除钳: the gem is kept
constexpr uint32_t kHammer = 47412;    // 摘除锤: the gem is destroyed
constexpr uint32_t kRedTwo = 47413;    // 3 红宝石二级 (Skin 1, GroupID 2)
// Goes into the added items and into the server's item messages alike, so that a message finds its
// item by place and serial.
constexpr uint8_t kBagPlace = 245;

// Fills the bag and opens forging windows as the server does. The usual path of a test is
// ServerOpens, Window to get the record, Pick to put items in, the start button or StartClick, the
// confirm box where there is one, an advance of the clock past the progress bar, and then the
// request read on the server's side and a verdict delivered back.
class Forge : public testsupport::ItemStageHarness {
 protected:
  std::vector<gp::WireItem> Items() override {
    std::vector<gp::WireItem> items = gp::WorldItems();
    // The items take cells 20 to 35, one cell for one serial.
    auto add = [&](uint32_t serial, uint32_t templateId, uint16_t cell, uint16_t count) {
      gp::WireItem w;
      w.serial = serial, w.templateId = templateId, w.place = kBagPlace, w.cell = cell, w.count = count;
      items.push_back(w);
    };
    add(kBlade, 1161, 20, 1);
    add(kRopes, 35048, 21, 20);
    add(kBound, 1161, 22, 1);
    add(kBoundTwo, 1161, 23, 1);
    add(kOneStone, 43170, 24, 1);
    add(kStarGems, 43160, 25, 20);
    add(kLucky, 43200, 26, 1);
    // This changes the item added last, so it must stay directly behind the line for kLucky. The
    // 1000 shows later as 10 percent in the punch window and as 1000 in the star window's rate.
    items.back().durability = items.back().maxDurability = 1000;  // luck 10
    add(kSunGems, 43176, 27, 10);
    add(kPunch3, 43103, 28, 1);
    add(kPunch2, 43102, 29, 1);
    add(kRedGems, 42904, 30, 5);
    add(kBlueGems, 42922, 31, 5);
    add(kToken, 43010, 32, 2);
    add(kPliers, 43006, 33, 1);
    add(kHammer, 43007, 34, 1);
    add(kRedTwo, 47400, 35, 3);
    return items;
  }
  void SetUp() override {
    testsupport::ItemStageHarness::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is asked for here
    // before hero_ is used.
    if (HasFatalFailure()) return;
    hero_->m_state = 0;
    // Three blades of template 1161 end up in three states: kBlade unbound, kBound with kind 3 and
    // unbinding, kBoundTwo with kind 2. The binding windows tell them apart.
    ASSERT_TRUE(Deliver(73, 52, gp::ItemBindRecord(kBound, kBagPlace, 3)));
    ASSERT_TRUE(Deliver(73, 84, gp::ItemUnbindingTimer(kBound, kBagPlace, 86400)));
    ASSERT_TRUE(Deliver(73, 52, gp::ItemBindRecord(kBoundTwo, kBagPlace, 2)));
  }
  bool ServerOpens(int tab) {
    uint8_t main = 0, sub = 0;
    // A tab without an opening message gives false, and nothing is delivered then.
    return gp::ForgeOpenMessage(tab, &main, &sub) && Deliver(main, sub, {});
  }
  template <typename W>
  W* Window(int tab) {
    // The cast gives null both when no window is there and when it is of another class, so the
    // tests check the result before using it.
    return dynamic_cast<W*>(ForgeWindowAt(tab));
  }
  // A double click in the window's bag panel picks the item.
  void Pick(ForgeWindow* w, uint32_t serial) {
    // The window takes up the pending serial on its next update, hence the frame right after it.
    w->bag->pendingSerial = serial;
    Frame();
  }
  // Looks at the cells alone. Equipment in a window leaves its cell but can still be found by
  // serial in the bag's list, so FindBySerial would not show the difference. Empty cells are null.
  bool InCells(uint32_t serial) {
    ItemSlots* slots = g_character->bag->m_slots;
    for (int i = 0; i < slots->GetCount(); ++i)
      if (slots->GetAt(i) && slots->GetAt(i)->m_serial == serial) return true;
    return false;
  }
  // Without a hint Get can return null, from which no std::string may be built.
  std::string Hint(BindWindowBase* w) { return w->hint.Get() ? w->hint.Get() : ""; }
};

TEST_F(Forge, SoulBindChoosesTheTimeAsksAndSendsOnlyAfterTheBarIsOverfull) {
  ASSERT_TRUE(ServerOpens(kForgeBind));
  auto* bind = Window<BindMenu>(kForgeBind);
  ASSERT_NE(bind, nullptr);
  EXPECT_TRUE(bind->form->open);
  EXPECT_EQ(Hint(bind), "请放入需要绑定的装备。");
  EXPECT_EQ(ForgeOperationMode(), kForgeBind);

  Pick(bind, kBlade);
  EXPECT_EQ(Hint(bind), "请点击开始绑定。");
  EXPECT_FALSE(InCells(kBlade)) << "the equipment leaves the bag's cells";
  ASSERT_NE(g_character->bag->FindBySerial(kBlade), nullptr) << "but stays in the bag's list";

  ASSERT_NE(bind->timeChoice, nullptr);
  // The entry with index 2 needs 2 ropes of the 20 in the bag, and the request below carries it as
  // time 1.
  bind->timeChoice->Select(2);  // 解绑时间一天
  Frame();
  EXPECT_EQ(bind->needed, 2);
  EXPECT_EQ(bind->owned, 20);

  ClickOn(bind->form, "start");
  ASSERT_NE(MsgBox::Current(), nullptr);
  ClickBox("queding");
  // The bar starts only after the box is confirmed, so the clock must not be advanced before this
  // wait ends.
  ASSERT_TRUE(FrameUntil([&] { return bind->progress.running; }));
  clock_.Advance(3000);
  Frame();
  // Flushing first makes the empty list mean that nothing was sent, not that a request is still on
  // its way.
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(117, 1).empty()) << "at exactly 3000 ms the binding waits";
  clock_.Advance(1);
  Frame();
  gp::Frame request;
  ASSERT_TRUE(AwaitFrame(117, 1, 3000, &request));
  gp::BindRequest r;
  ASSERT_TRUE(gp::ReadBindRequest(request, &r));
  EXPECT_EQ(r.serial, kBlade);
  EXPECT_EQ(r.time, 1);
  // Four bytes of serial and one byte for the time.
  EXPECT_EQ(request.body.size(), 5u);

  ASSERT_TRUE(Deliver(117, 3, gp::ForgeResult(0)));
  // The hint joins the result of this binding with the prompt for the next one, as the slot is
  // empty again.
  EXPECT_EQ(Hint(bind), "灵魂绑定成功。\n请放入需要绑定的装备。");
  EXPECT_EQ(bind->equipment, nullptr);
  EXPECT_TRUE(InCells(kBlade)) << "the bound equipment shows in the bag again";
}

TEST_F(Forge, TheBindingWindowsCheckTheEquipmentInTheirOrder) {
  // The table pairs a window and a blade state with the resulting hint. Kind 2 passes for binding
  // and for unbinding, kind 3 in its unbinding period passes only for the cancel window, and the
  // unbound blade is refused by both windows that need a bond.
  struct Case {
    int tab;
    uint32_t serial;
    const char* hint;
  } cases[] = {
      {kForgeBind, kPotion, "该物品不是装备。"},
      {kForgeBind, kBound, "该物品已绑定。"},
      {kForgeBind, kBoundTwo, "请点击开始绑定。"},
      {kForgeFreeBind, kBlade, "该物品未绑定或绑定类型错误。"},
      {kForgeFreeBind, kBound, "该物品正处于取消灵魂解绑期"},
      {kForgeFreeBind, kBoundTwo, "请点击开始解绑。"},
      {kForgeCancelFB, kBoundTwo, "该物品未处于取消灵魂解绑期。"},
      {kForgeCancelFB, kBlade, "该物品未绑定。"},
      {kForgeCancelFB, kBound, "请点击开始绑定。"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ServerOpens(c.tab));
    // The base class is asked for because the tab, and with it the window's own class, changes
    // from case to case.
    auto* w = Window<BindWindowBase>(c.tab);
    ASSERT_NE(w, nullptr);
    Pick(w, c.serial);
    EXPECT_EQ(Hint(w), c.hint) << c.tab << " " << c.serial;
    // The hints of accepted equipment begin with the request to click start. This prefix decides
    // whether the equipment must sit in the window and be missing from the cells.
    const bool taken = std::string(c.hint).rfind("请点击", 0) == 0;
    EXPECT_EQ(w->equipment != nullptr, taken);
    EXPECT_EQ(InCells(c.serial), !taken) << c.serial;
    // Freeing the window ends the case, so that the next one finds the equipment in its cell and a
    // new window.
    FreeForgeWindow(w);
    EXPECT_TRUE(InCells(c.serial)) << "freeing the window gives the equipment back";
  }
}

TEST_F(Forge, UnbindAndCancelStartAtOnceAndAnswerTheVerdict) {
  ASSERT_TRUE(ServerOpens(kForgeCancelFB));
  auto* cancel = Window<CancelFBMenu>(kForgeCancelFB);
  ASSERT_NE(cancel, nullptr);
  Pick(cancel, kBound);
  ClickOn(cancel->form, "start");
  EXPECT_EQ(Hint(cancel), "取消解绑中，请稍侯。");
  EXPECT_EQ(MsgBox::Current(), nullptr) << "no confirm box";
  // One millisecond over 3000, because this bar, like that of the binding, is not done at exactly
  // 3000.
  clock_.Advance(3001);
  Frame();
  gp::Frame request;
  ASSERT_TRUE(AwaitFrame(118, 1, 3000, &request));
  // Only the serial is sent; there is no time to choose as in the binding request of 5 bytes.
  EXPECT_EQ(request.body.size(), 4u);
  ASSERT_TRUE(Deliver(118, 3, gp::ForgeResult(1)));
  EXPECT_EQ(Hint(cancel), "取消灵魂解绑失败。\n请放入需要取消灵魂解绑的装备。");
  EXPECT_NE(cancel->equipment, nullptr) << "a failure keeps the equipment";
  ASSERT_TRUE(Deliver(118, 3, gp::ForgeResult(3)));
  // Verdict 3 has a text of its own, without the prompt that follows verdict 1.
  EXPECT_EQ(Hint(cancel), "无法取消解绑。");

  // A double click on the slot gives it back; the close button tells the server.
  ClickOn(cancel->form, "mainbit");
  // 100 ms lie below the 500 ms limit, so the two clicks count as one double click.
  clock_.Advance(100);
  ClickOn(cancel->form, "mainbit");
  EXPECT_EQ(cancel->equipment, nullptr);
  EXPECT_TRUE(InCells(kBound));
  ClickOn(cancel->form, "close");
  ASSERT_TRUE(AwaitFrame(118, 4, 3000));
  EXPECT_EQ(Window<CancelFBMenu>(kForgeCancelFB), cancel) << "the record stays until the holder lets it go";
}

TEST_F(Forge, AnotherForgingWindowTakesTheBindWindowsPlaceWithoutItsCloseMessage) {
  ASSERT_TRUE(ServerOpens(kForgeBind));
  auto* bind = Window<BindMenu>(kForgeBind);
  ASSERT_NE(bind, nullptr);
  Pick(bind, kBlade);
  // The window is moved so that the place taken over by the next one can be told from a default
  // position.
  bind->form->SetPosition(150, 70);
  hero_->m_state = 11;
  ASSERT_TRUE(ServerOpens(kForgeEnchase));
  ASSERT_NE(ForgeWindowAt(kForgeEnchase), nullptr);
  EXPECT_EQ(ForgeWindowAt(kForgeBind), nullptr);
  Form* inlay = ForgeWindowAt(kForgeEnchase)->form;
  EXPECT_EQ(inlay->x, 150);
  EXPECT_EQ(inlay->y, 70);
  // The blade was still in the binding window when that was replaced, and it must come back to its
  // cell.
  EXPECT_TRUE(InCells(kBlade));
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(117, 4).empty());
}

TEST_F(Forge, TheShapesDoubleClickProgressAndReserveLock) {
  struct Click {
    uint32_t gap;
    bool twice;
  } clicks[] = {{499, true}, {500, false}, {1, true}};
  for (const Click& c : clicks) {
    // Each case gets a new object, so a click of the last case cannot pair with the first one
    // here. A gap of 499 ms is a double click, 500 ms is not.
    forge::DoubleClick d;
    d.Click(1000);
    EXPECT_EQ(d.Click(1000 + c.gap), c.twice) << c.gap;
  }
  // The strict timer needs more than its duration, the other one is satisfied with exactly that:
  // at 3000 only the second is due.
  struct Due {
    bool strict;
    uint32_t at;
    bool due;
  } dues[] = {{false, 2999, false}, {false, 3000, true}, {true, 3000, false}, {true, 3001, true}};
  for (const Due& d : dues) {
    forge::ProgressTimer t;
    t.duration = 3000;
    t.strict = d.strict;
    t.Start();
    clock_.Advance(d.at);
    EXPECT_EQ(t.Tick(), d.due) << d.strict << " " << d.at;
    // A due Tick also stops the timer, so the end of a bar is reported once.
    EXPECT_EQ(t.running, !d.due);
  }

  Item* stone = g_character->bag->FindBySerial(kOneStone);
  ASSERT_NE(stone, nullptr);
  forge::Reserve(stone);
  // The stack has one stone and one is held, 1 - 1 = 0 left to show.
  EXPECT_EQ(stone->m_count - stone->m_heldCount, 0) << "the bag panel hides the stack";
  forge::Release(stone);
  // The second release has no unit left to give back and must leave the count at 0.
  forge::Release(stone);
  EXPECT_EQ(stone->m_heldCount, 0) << "never below 0";
}

TEST_F(Forge, TheMallStripLowersTheCountToWhatTheIngotsBuy) {
  // The catalogue with the binding rope at 3 gold ingots.
  ASSERT_TRUE(Deliver(65, 61, gp::MallVerdictBody(0)));
  // The goods must follow the verdict, since a verdict of 0 empties the catalogue, as the end of
  // this test shows.
  ASSERT_TRUE(Deliver(65, 62, gp::MallGoodsBody(5, {{35048, 0, 3, 1, 1, 1, 0}})));
  g_character->goldIngots = 10;
  ASSERT_TRUE(ServerOpens(kForgeBind));
  auto* bind = Window<BindMenu>(kForgeBind);
  ASSERT_NE(bind, nullptr);
  EXPECT_STREQ(bind->form->GetComponent("sc21")->Caption(), "金元宝:3");

  ClickOn(bind->form, "sc31");
  ASSERT_NE(bind->strip.countDialog, nullptr);
  // Ten ingots at 3 each buy 3 ropes for 9, so the wanted 5 is lowered to 3 on the next frame.
  BuyCountDialog::SetText(bind->strip.countDialog, "5");
  Frame();
  EXPECT_STREQ(BuyCountDialog::GetText(bind->strip.countDialog), "3");
  // Setting the result stands for the dialog's OK; the strip picks it up on the next frame and
  // asks for confirmation.
  bind->strip.countDialog->result = 1;
  Frame();
  ASSERT_NE(bind->strip.confirm, nullptr);
  EXPECT_EQ(std::string(bind->strip.confirm->text()), "确定购买缚龙索3件？");
  ClickBox("queding");
  gp::Frame bought;
  ASSERT_TRUE(AwaitFrame(65, 55, 3000, &bought));
  gp::MallPurchase p;
  ASSERT_TRUE(gp::ReadMallPurchase(bought, &p));
  EXPECT_EQ(p.itemId, 35048u);
  EXPECT_EQ(p.count, 3u);

  // A count of nothing buys nothing and the prepared request goes.
  g_character->goldIngots = 0;
  // With no ingots the count falls to nothing, so OK closes the dialog without a confirm box and
  // without leaving a request behind.
  ClickOn(bind->form, "sc31");
  ASSERT_NE(bind->strip.countDialog, nullptr);
  bind->strip.countDialog->result = 1;
  Frame();
  EXPECT_EQ(bind->strip.countDialog, nullptr);
  EXPECT_EQ(bind->strip.confirm, nullptr);
  EXPECT_EQ(bind->strip.request, nullptr);

  // A verdict of 0 empties the catalogue: the strip finds nothing and buys nothing.
  ASSERT_TRUE(Deliver(65, 61, gp::MallVerdictBody(0)));
  EXPECT_EQ(bind->strip.Goods(0), nullptr);
  ClickOn(bind->form, "sc31");
  EXPECT_EQ(bind->strip.countDialog, nullptr);
}

// Sets the hero up for the gem windows: level 30, the lowest at which they can be used, and state
// 11. The windows are opened from the client's side here, not by a server message.
class Gems : public Forge {
 protected:
  void SetUp() override {
    Forge::SetUp();
    if (HasFatalFailure()) return;
    g_character->level = 30;
    hero_->m_state = 11;
  }
  // The blade with sockets, and the window opened by its bag opener.
  template <typename W>
  W* Open(int tab, int opened, const std::vector<uint32_t>& gems) {
    // The sockets are delivered before the window opens, so it finds them on the blade. EXPECT is
    // used because gtest's ASSERT macros cannot return from a function with a result.
    EXPECT_TRUE(Deliver(73, 63, gp::ItemSockets(kBlade, kBagPlace, opened, gems)));
    OpenForgeTab(tab);
    Frame();
    return Window<W>(tab);
  }
  // In this class and its tests the name hides the Hint of Forge, which takes a binding window.
  std::string Hint(GemWindow* w) { return w->hint.Get() ? w->hint.Get() : ""; }
};

TEST_F(Gems, ThePunchGemMustMatchTheOpenedSocketsAndALuckyStoneAddsItsLuck) {
  // With three sockets open the fourth is next, so kPunch3 fits and kPunch2, made for the third,
  // does not.
  auto* w = Open<EquitBurrow>(kForgeBurrow, 3, {});
  ASSERT_NE(w, nullptr);
  Pick(w, kBlade);
  Pick(w, kPunch3);
  EXPECT_EQ(Hint(w), "预测成功率约为:100%");
  Pick(w, kPunch2);
  EXPECT_TRUE(InCells(kPunch3)) << "the replaced punch gem goes back";
  EXPECT_EQ(Hint(w), "预测成功率约为:75%");
  Pick(w, kLucky);
  // 75 percent for this gem plus 10 from the lucky stone.
  EXPECT_EQ(Hint(w), "预测成功率约为:85%");
  EXPECT_EQ(g_character->bag->FindBySerial(kLucky)->m_heldCount, 1);
  w->StartClick();
  // A gem of the wrong grade still goes in and shows a rate; the refusal comes with the start
  // click.
  EXPECT_EQ(Hint(w), "打孔宝石等级不符");
  EXPECT_EQ(w->confirm, nullptr);

  Pick(w, kPunch3);
  w->StartClick();
  ASSERT_NE(w->confirm, nullptr);
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return w->progress.running; }));
  // Exactly 3000 ms are enough here, unlike in the binding windows.
  clock_.Advance(3000);
  Frame();
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(73, 74, 3000, &f));
  gp::GemRequest r;
  ASSERT_TRUE(gp::ReadGemRequest(f, &r));
  EXPECT_EQ(r.equipment, kBlade);
  EXPECT_EQ(r.gem, kPunch3);
  // The lucky stone was put in before the punch gem was changed and is still part of the request.
  EXPECT_EQ(r.lucky, kLucky);
  EXPECT_EQ(w->punchGem, nullptr) << "the materials go back after sending";
  EXPECT_EQ(g_character->bag->FindBySerial(kLucky)->m_heldCount, 0);
  EXPECT_EQ(w->equipment, g_character->bag->FindBySerial(kBlade)) << "the equipment stays";
}

TEST_F(Gems, BelowLevelThirtyTheStartIsOffAndNothingGoesIn) {
  g_character->level = 29;
  auto* w = Open<EquitBurrow>(kForgeBurrow, 1, {});
  ASSERT_NE(w, nullptr);
  // The pick below level 30 is dropped, not kept for later, so the blade has to be picked again
  // after the level rises.
  Pick(w, kBlade);
  EXPECT_EQ(w->equipment, nullptr);
  EXPECT_FALSE(w->form->GetComponent("start")->enabled);
  EXPECT_EQ(Hint(w), "等级不足30级,无法使用此功能");
  g_character->level = 30;
  // The button follows the level on an idle frame, without opening the window anew.
  Frame();
  EXPECT_TRUE(w->form->GetComponent("start")->enabled);
  Pick(w, kBlade);
  EXPECT_NE(w->equipment, nullptr);
}

TEST_F(Gems, InlayRefusesASecondGemOfAKindInTheFirstSocketsAndWarnsOfABoundGem) {
  ASSERT_TRUE(Deliver(73, 52, gp::ItemBindRecord(kBlueGems, kBagPlace, 2)));
  // Seven sockets are open and the first holds the red gem 42904, the template of kRedGems.
  auto* w = Open<EquitEnchase>(kForgeEnchase, 7, {42904, 0});
  ASSERT_NE(w, nullptr);
  Pick(w, kBlade);
  EXPECT_EQ(w->shownSockets, 7);
  EXPECT_EQ(w->shownGems[0], 42904u);
  for (int n = 1; n <= 5; ++n)
    EXPECT_FALSE(w->form->GetComponent(("close" + std::to_string(n)).c_str())->visible) << "five sockets shown";
  Pick(w, kRedGems);
  // One unit of the stack of 5 is held. The stack itself stays in the bag.
  EXPECT_EQ(g_character->bag->FindBySerial(kRedGems)->m_heldCount, 1);
  w->StartClick();
  EXPECT_EQ(Hint(w), "相同类型宝石已达上限");
  Pick(w, kBlueGems);
  EXPECT_EQ(g_character->bag->FindBySerial(kRedGems)->m_heldCount, 0) << "the replaced gem's unit is let go";
  w->StartClick();
  ASSERT_NE(w->confirm, nullptr);
  // The blue gems were bound at the start of this test, which is why the question carries the
  // warning.
  EXPECT_EQ(std::string(w->confirm->text()), "要对物品 玄铁刀进行镶嵌, 使用绑定宝石镶嵌将使装备绑定");
}

TEST_F(Gems, ReplacementRefusesAGemOfALowerLevelThanTheOneInTheChosenSocket) {
  // Levels by id: 42898 is level 8, 42892 level 2, the red gem 42904 level 5.
  auto* w = Open<EquitChange>(kForgeEquitChange, 2, {42898, 42892});
  ASSERT_NE(w, nullptr);
  Pick(w, kBlade);
  Pick(w, kRedGems);
  Pick(w, kToken);
  // Two clicks without an advance of the clock count as a double click. The choice counts from 0,
  // so open1 gives 0.
  ClickOn(w->form, "open1");
  ClickOn(w->form, "open1");
  ASSERT_EQ(w->chosen, 0);
  w->StartClick();
  // Level 5 would go in place of level 8.
  EXPECT_EQ(Hint(w), "宝石等级过低");
  EXPECT_EQ(w->confirm, nullptr);
  // In place of 42892 (level 2) it is taken.
  ClickOn(w->form, "open2");
  ClickOn(w->form, "open2");
  ASSERT_EQ(w->chosen, 1);
  w->StartClick();
  ASSERT_NE(w->confirm, nullptr);
  // The text counts sockets from 1, so the chosen index 1 is shown as 2.
  EXPECT_EQ(std::string(w->confirm->text()), "要对物品 玄铁刀 上的 2 号宝石进行替换");
}

TEST_F(Gems, ReplacementNeedsTheTokenAndAChosenSocketAndNeverAWeakerGemOfTheKind) {
  // The first socket holds the stronger red gem 47400, the second the blue gem 42922, and the
  // third is open and empty.
  auto* w = Open<EquitChange>(kForgeEquitChange, 3, {47400, 42922});
  ASSERT_NE(w, nullptr);
  Pick(w, kBlade);
  Pick(w, kRedGems);
  EXPECT_EQ(Hint(w), "预测成功率约为:100%");
  w->StartClick();
  // The token is asked for before the socket: with both missing, the hint names the token.
  EXPECT_EQ(Hint(w), "请放入宝石替换符");
  Pick(w, kToken);
  EXPECT_FALSE(InCells(kToken)) << "the token leaves the cells";
  w->StartClick();
  EXPECT_EQ(Hint(w), "请选择要替换的宝石") << "no socket chosen";
  // A double click on the second socket chooses it; the red gem there would
  // be a second red one among the first three.
  ClickOn(w->form, "open2");
  ClickOn(w->form, "open2");
  EXPECT_EQ(w->chosen, 1);
  // The first socket already holds a red gem. The refusal uses the same hint as a missing choice,
  // so chosen is checked apart from it.
  w->StartClick();
  EXPECT_EQ(Hint(w), "请选择要替换的宝石");
  EXPECT_EQ(w->confirm, nullptr);
  // In place of the stronger red gem of the first socket the weaker one is refused.
  ClickOn(w->form, "open1");
  ClickOn(w->form, "open1");
  EXPECT_EQ(w->chosen, 0);
  w->StartClick();
  EXPECT_EQ(Hint(w), "请选择要替换的宝石");
  Pick(w, kRedTwo);
  EXPECT_EQ(g_character->bag->FindBySerial(kRedGems)->m_heldCount, 0);
  // The new gem is of the same kind and strength as the one it replaces, and this is allowed.
  w->StartClick();
  ASSERT_NE(w->confirm, nullptr);
  EXPECT_EQ(std::string(w->confirm->text()), "要对物品 玄铁刀 上的 1 号宝石进行替换");
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return w->progress.running; }));
  EXPECT_EQ(Hint(w), "正在镶嵌,请等待...");
  clock_.Advance(3000);
  Frame();
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(73, 107, 3000, &f));
  gp::GemSocketRequest r;
  ASSERT_TRUE(gp::ReadGemSocketRequest(f, &r));
  EXPECT_EQ(r.equipment, kBlade);
  EXPECT_EQ(r.item, kRedTwo);
  // The request counts sockets from 0, while the question above called this one 1.
  EXPECT_EQ(r.socket, 0u);
  EXPECT_TRUE(InCells(kToken)) << "the token goes back after sending";
  EXPECT_EQ(g_character->bag->FindBySerial(kRedTwo)->m_heldCount, 0);
  // Sending also drops the chosen socket, so a further replacement needs a new double click.
  EXPECT_EQ(w->chosen, -1);
  EXPECT_EQ(w->equipment, g_character->bag->FindBySerial(kBlade)) << "the equipment stays";
  // The server's change shows on the next idle update.
  ASSERT_TRUE(Deliver(73, 63, gp::ItemSockets(kBlade, kBagPlace, 3, {47400, 42904})));
  Frame();
  EXPECT_EQ(w->shownGems[1], 42904u);
  w->Close();
  ASSERT_TRUE(AwaitFrame(154, 108, 3000));
  // The flush comes before the check that the message of the other gem windows, 140/81, was not
  // sent.
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(140, 81).empty()) << "the replacement window closes with its own message";
}

TEST_F(Gems, RemovalTakesSocketedEquipmentAndTellsWhatBecomesOfTheGem) {
  auto* w = Open<EquitExtirpate>(kForgeExtirpate, 2, {42904, 42922});
  ASSERT_NE(w, nullptr);
  // Its sockets were never delivered, so this blade has none and is refused at the pick.
  Pick(w, kBoundTwo);
  EXPECT_EQ(Hint(w), "无镶嵌孔");
  EXPECT_EQ(w->equipment, nullptr);
  Pick(w, kPotion);
  EXPECT_EQ(Hint(w), "该物品不可用于摘除");
  Pick(w, kBlade);
  EXPECT_EQ(Hint(w), "左空格->装备,右空格->摘除工具\r\n双击选择要摘除的宝石");
  // The tool decides what happens to the gem, so the hint changes with the tool, before a gem is
  // even chosen.
  Pick(w, kPliers);
  EXPECT_EQ(Hint(w), "摘除后宝石保留");
  Pick(w, kHammer);
  EXPECT_EQ(Hint(w), "摘除后宝石损毁");
  EXPECT_TRUE(InCells(kPliers)) << "the replaced tool goes back";
  w->StartClick();
  EXPECT_EQ(Hint(w), "请选择需要摘除的宝石");
  ClickOn(w->form, "open2");
  ClickOn(w->form, "open2");
  w->StartClick();
  ASSERT_NE(w->confirm, nullptr);
  EXPECT_EQ(std::string(w->confirm->text()), "要对物品 玄铁刀 上的 2 号宝石进行摘除");
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return w->progress.running; }));
  clock_.Advance(3000);
  Frame();
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(73, 82, 3000, &f));
  gp::GemSocketRequest r;
  ASSERT_TRUE(gp::ReadGemSocketRequest(f, &r));
  EXPECT_EQ(r.equipment, kBlade);
  EXPECT_EQ(r.item, kHammer);
  // The second socket again has index 1 in the request.
  EXPECT_EQ(r.socket, 1u);
  EXPECT_TRUE(InCells(kHammer));
  EXPECT_EQ(w->chosen, -1);

  // Soul-bound equipment keeps its gems.
  ASSERT_TRUE(Deliver(73, 63, gp::ItemSockets(kBound, kBagPlace, 1, {42904})));
  // This blade was given a socket with a gem first. It therefore passes the pick, and the refusal
  // at the start is due to its bond.
  Pick(w, kBound);
  Pick(w, kPliers);
  w->StartClick();
  EXPECT_EQ(Hint(w), "绑定装备不能摘除");
}

TEST_F(Gems, CloseAllTellsTheServerOfEveryGemWindowButNotOfTheBindingWindows) {
  // A gem window closed by the player is told of again by the close-all.
  auto* w = Open<EquitBurrow>(kForgeBurrow, 1, {});
  ASSERT_NE(w, nullptr);
  // The first of the three messages counted below; the close-all sends the second for the same
  // window.
  w->Close();
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  EXPECT_EQ(ForgeWindowAt(kForgeBurrow), nullptr);
  // The third message comes from this window. Under the close-all it sends 140/81 and not its own
  // 154/108, which it sends when closed by itself.
  ASSERT_NE(Open<EquitChange>(kForgeEquitChange, 1, {}), nullptr);
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  ASSERT_TRUE(ServerOpens(kForgeBind));
  ASSERT_NE(ForgeWindowAt(kForgeBind), nullptr);
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  EXPECT_EQ(ForgeWindowAt(kForgeBind), nullptr);
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(140, 81).size(), 3u);
  EXPECT_TRUE(Sent(154, 108).empty());
  EXPECT_TRUE(Sent(117, 4).empty());
}

TEST(GemRules, AGemFitsTheEquipmentWhoseTypeBitItCarries) {
  // Pairs an equipment type with the bit a gem needs for it. The bit is not simply the type: 22
  // needs bit 2, and 20 and 45 share bit 11.
  struct Case {
    int type, bit;
  } cases[] = {{1, 0},  {2, 1},  {22, 2},  {3, 3},  {4, 4},  {5, 5},   {6, 6},   {7, 7},
               {8, 8},  {9, 9},  {24, 10}, {20, 11}, {45, 11}, {39, 17}, {42, 18}};
  for (const Case& c : cases) {
    EXPECT_TRUE(GemFitsEquipment(1u << c.bit, c.type)) << c.type;
    // The inverted mask has every bit but the right one, so it shows that no other bit lets the
    // gem in.
    EXPECT_FALSE(GemFitsEquipment(~(1u << c.bit), c.type)) << c.type;
  }
  EXPECT_TRUE(GemFitsEquipment(0u, 13)) << "any other Type fits every gem";
  EXPECT_FALSE(GemFitsEquipment(0xFFFFFFFFu, 0)) << "Type 0 fits none";
}

TEST_F(Forge, TheSmeltTableIsSortedAndFoundByItsEquipment) {
  // The sections stand in falling order of itemIn, so that the sorting shows, and one key is in
  // capitals to show that case does not matter.
  const char text[] = "[a]\nitemIn=300\nitemOut=301\npercent=10\n[b]\nITEMIN=100\nitemOut=101\ndisappear=2\n";
  char* copy = static_cast<char*>(MemAlloc(sizeof text));
  std::memcpy(copy, text, sizeof text);
  // The length leaves out the final zero that sizeof counts.
  IniFile* ini = IniFile::Parse(copy, sizeof text - 1);
  ASSERT_NE(ini, nullptr);
  SmeltConfig table;
  table.LoadFrom(ini);
  // The file is closed before the rules are read, so the table must hold its own copies of the
  // values.
  IniFile::Close(ini);
  ASSERT_EQ(table.Rules().size(), 2u);
  EXPECT_EQ(table.Rules()[0].itemIn, 100u);
  EXPECT_EQ(table.Rules()[1].itemIn, 300u);
  EXPECT_TRUE(table.Rules()[0].disappear);
  ASSERT_NE(table.Find(300), nullptr);
  EXPECT_EQ(table.Find(300)->itemOut, 301u);
  // 200 lies between the two entries: the search wants an exact match, not the nearest rule.
  EXPECT_EQ(table.Find(200), nullptr);

  ItemTemplate t{};
  // With the ninth value at 3 the costs are 3 times 50, 100, 200 and 300. The blade in the next
  // test has colour 2 and the value 2, giving 2 times 200, or 400.
  t.AddAttrib[8] = 3;
  struct Cost {
    uint8_t colour;
    int cost;
  } costs[] = {{0, 150}, {1, 300}, {2, 600}, {7, 900}};
  for (const Cost& c : costs) {
    t.ItemColor = c.colour;
    EXPECT_EQ(ItemSmeltMenu::CostOf(&t), c.cost) << int(c.colour);
  }
}

TEST_F(Forge, QualityUpgradeChecksMoneyAndStoneAndGivesTheEquipmentBack) {
  ASSERT_TRUE(ServerOpens(kForgeSmelt));
  auto* smelt = Window<ItemSmeltMenu>(kForgeSmelt);
  ASSERT_NE(smelt, nullptr);
  // The blade (ItemColor 2, ninth AddAttrib 2) costs 400.
  g_character->bag->m_money = 399;
  // The old lines go first, so the last text must come from this pick.
  ChatSystem::ClearSystemLines();
  Pick(smelt, kBlade);
  // Too little money does not keep the blade out of the window; it is put in and the missing sum
  // is told.
  EXPECT_EQ(smelt->equipment, g_character->bag->FindBySerial(kBlade));
  EXPECT_EQ(smelt->GetCost(), 400);
  auto texts = SystemTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "金钱不足,需要金钱400");
  g_character->bag->m_money = 400;
  EXPECT_TRUE(smelt->Validate()) << "money equal to the cost passes";

  smelt->StartRelease();
  ASSERT_NE(smelt->box, nullptr);
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return smelt->progress.running; }));
  clock_.Advance(3000);
  Frame();
  gp::Frame request;
  ASSERT_TRUE(AwaitFrame(128, 1, 3000, &request));
  EXPECT_EQ(request.body.size(), 4u);
  ChatSystem::ClearSystemLines();
  ASSERT_TRUE(Deliver(128, 3, gp::ForgeResult(2)));
  texts = SystemTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "升级失败");
  // A failed quality upgrade empties the slot, whereas the star window keeps its equipment after a
  // failure.
  EXPECT_EQ(smelt->equipment, nullptr);
  EXPECT_TRUE(InCells(kBlade));
}

// Adds the steps shared by the star and sun tests. StarWindow prepares a filled window with money
// enough, ConfirmAndRun takes it from the confirm box to the end of the bar, and Requests reads
// back what was sent.
class Upgrade : public Forge {
 protected:
  // The blade at a level, in the window with three star gems (and the lucky stone).
  UpgradeMenu* StarWindow(int level, bool lucky) {
    // The level is delivered before the window opens and before the blade goes in.
    EXPECT_TRUE(Deliver(73, 19, gp::ItemUpgradeRecord(kBlade, kBagPlace, static_cast<uint8_t>(level))));
    EXPECT_TRUE(ServerOpens(kForgeUpgrade));
    auto* w = Window<UpgradeMenu>(kForgeUpgrade);
    if (!w) return nullptr;
    // Picking the same stack three times fills three slots, with one more unit held each time.
    for (uint32_t serial : {kBlade, kStarGems, kStarGems, kStarGems}) Pick(w, serial);
    if (lucky) Pick(w, kLucky);
    g_character->bag->m_money = 100000;
    return w;
  }
  std::vector<gp::UpgradeRequest> Requests(uint8_t main) {
    std::vector<gp::UpgradeRequest> out;
    for (const gp::Frame& f : Sent(main, 1)) {
      gp::UpgradeRequest r;
      // Frames that cannot be read as an upgrade request are left out, so the size counts readable
      // requests.
      if (gp::ReadUpgradeRequest(f, &r)) out.push_back(r);
    }
    return out;
  }
  // OK in the confirm box, then the bar runs its 3000 ms.
  void ConfirmAndRun(UpgradeWindow* w) {
    ASSERT_NE(w->box, nullptr);
    ClickBox("queding");
    // StartClick must have opened the box already. The bar runs some frames after the click, so
    // its start is awaited before the clock moves.
    ASSERT_TRUE(FrameUntil([&] { return w->progress.running; }));
    clock_.Advance(3000);
    Frame();
  }
};

TEST_F(Upgrade, ThreeGemsAndALuckyStoneGoOutInSlotOrderAndTheStoneRaisesTheRate) {
  UpgradeMenu* w = StarWindow(3, true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->equipment, g_character->bag->FindBySerial(kBlade));
  EXPECT_EQ(w->stones[0], kLucky) << "the lucky stone goes to save1";
  EXPECT_EQ(g_character->bag->FindBySerial(kStarGems)->m_heldCount, 3);
  // 4500 for three of these gems at level 3, and 1000 from the durability of the lucky stone.
  EXPECT_EQ(w->Rate(), 4500 + 1000);
  EXPECT_EQ(w->message, "成功率: 中");
  EXPECT_EQ(w->Validate(), 0);
  w->StartClick();
  ConfirmAndRun(w);
  ASSERT_TRUE(AwaitFrame(107, 1, 3000));
  std::vector<gp::UpgradeRequest> sent = Requests(107);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].equipment, kBlade);
  // One stack fills three slots and so appears three times; the lucky stone follows the gems
  // although it has its own slot.
  EXPECT_EQ(sent[0].serials, (std::vector<uint32_t>{kStarGems, kStarGems, kStarGems, kLucky}));
  EXPECT_EQ(Sent(107, 1)[0].body.size(), 25u);

  // A failure without "combo" lets every material go; the equipment stays.
  ASSERT_TRUE(Deliver(107, 3, gp::ForgeResult(1)));
  EXPECT_EQ(g_character->bag->FindBySerial(kStarGems)->m_heldCount, 0);
  EXPECT_EQ(g_character->bag->FindBySerial(kLucky)->m_heldCount, 0);
  EXPECT_NE(w->equipment, nullptr);
  ASSERT_NE(w->box, nullptr);
  // The text names the star that was tried: the blade has 3, the attempt was for 4.
  EXPECT_EQ(std::string(w->box->text()), "物品: 玄铁刀 升级 4 星失败");
}

TEST_F(Upgrade, ComboRunsUpgradeAfterUpgradeUpToTheTargetStar) {
  UpgradeMenu* w = StarWindow(5, false);
  ASSERT_NE(w, nullptr);
  // The run starts at 5 stars and has 8 as its target, which makes three upgrades.
  w->form->GetComponent("lvdest")->SetCaption("8", 0);
  ASSERT_NE(w->combo, nullptr);
  w->combo->checked = 1;
  w->StartClick();
  // Only the first upgrade is confirmed by hand.
  ConfirmAndRun(w);
  for (int level = 6; level <= 8; ++level) {
    // For levels 6, 7 and 8 there must be 1, 2 and 3 requests, so each pass waits for exactly one
    // new request.
    ASSERT_TRUE(FrameUntil([&] { return Requests(107).size() == static_cast<size_t>(level - 5); }));
    ASSERT_TRUE(Deliver(107, 3, gp::ForgeResult(0)));
    // The blade's new level comes in a message of its own after the verdict, and the window goes
    // by it to see whether the target is reached.
    ASSERT_TRUE(Deliver(73, 19, gp::ItemUpgradeRecord(kBlade, kBagPlace, static_cast<uint8_t>(level))));
    if (level < 8) {
      EXPECT_EQ(w->box, nullptr) << "the next operation starts without a box";
      EXPECT_TRUE(w->progress.running);
      EXPECT_EQ(g_character->bag->FindBySerial(kStarGems)->m_heldCount, 3) << "refilled from the stack";
      clock_.Advance(3000);
      Frame();
    }
  }
  // At 8 stars the run stops, and the box held back until now appears.
  ASSERT_NE(w->box, nullptr);
  EXPECT_EQ(std::string(w->box->text()), "物品: 玄铁刀 升级成功\n 当前星级为: 8 星级");
  EXPECT_EQ(w->message, "升级成功");
}

TEST_F(Upgrade, EachValidationCodeHasItsTextAndTheCostMeetsTheMoney) {
  // The blade: ItemColor 2 (base 400), grade 2: 800 at the price rate 100.
  UpgradeMenu* w = StarWindow(7, false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetCost(), 800);
  g_character->bag->m_money = 800;
  EXPECT_EQ(w->Validate(), 0) << "money equal to the cost passes";
  // One less than the cost of 800 is refused.
  g_character->bag->m_money = 799;
  w->StartClick();
  EXPECT_EQ(w->message, "包裹上没有足够的金钱");
  g_character->bag->m_money = 100000;

  Pick(w, kLucky);  // a lucky stone on 7 stars
  EXPECT_EQ(w->Validate(), 12);
  w->ClearSlot(w->stones[0]);
  w->ClearSlot(w->gems[2]);
  // Two gems are left after clearing the third slot, and the code for wrong gems comes back.
  EXPECT_EQ(w->Validate(), 2);
  Pick(w, kOtherGem);
  EXPECT_EQ(w->Validate(), 2) << "three gems of two templates";
  struct Text {
    int code;
    const char* text;
  } texts[] = {{1, "还没有选择升级物品"},
               {2, "每次升级需要3颗相同宝石\n宝石可在商城购买"},
               {3, "该物品不能升级或\n与宝石类型不匹配"},
               {5, "请放入至少一颗能够提升\n属性的宝石来进行升级"},
               {6, "包裹上没有足够的金钱"},
               {7, "不能使用星辰晶石\n升级物品必须是5~8星"},
               {9, "百分比升级宝石与点数升级\n宝石不可在同一物品上使用"},
               {10, "您的升级宝石等级未够，\n无法升级此高等级装备"},
               {12, "当前升级不可使用幸运宝石"}};
  for (const Text& t : texts) EXPECT_STREQ(w->CodeText(t.code), t.text) << t.code;
}

TEST_F(Upgrade, TheSunWindowAsksByTemplateAndLevelAndNamesTheSunItTried) {
  // The two templates 37451 and 37453 have questions of their own. For the blade the sun asked for
  // is the level minus 9: level 11 asks for 2 suns, 13 for 4 and 19 for 10.
  struct Question {
    uint32_t templateId;
    int level;
    const char* start;
  } questions[] = {{37451, 10, "升太阳后，三尾灵狐"}, {37453, 10, "升太阳后，狂狮"},
                   {1161, 10, "提升到太阳级装备需要"}, {1161, 11, "提升到2颗太阳的成功率为50%"},
                   {1161, 13, "提升到4颗太阳的成功率为30%"}, {1161, 19, "提升到10颗太阳的成功率仅为5%"}};
  for (const Question& q : questions) {
    std::string text = ItemLevelUp2Menu::SunQuestion(q.templateId, q.level);
    // Only the beginning is compared; rfind from position 0 matches nothing but a prefix.
    EXPECT_EQ(text.rfind(q.start, 0), 0u) << q.templateId << " " << q.level << " " << text;
  }

  ASSERT_TRUE(ServerOpens(kForgeItemLevelUp2));
  auto* sun = Window<ItemLevelUp2Menu>(kForgeItemLevelUp2);
  ASSERT_NE(sun, nullptr);
  Pick(sun, kBlade);
  EXPECT_EQ(sun->message, "该装备没有提升到十星，\n不可提升太阳等级");
  // Level 20 is the upper end and is refused at the pick, as is a blade below ten stars. Level 13
  // lies between and goes in.
  ASSERT_TRUE(Deliver(73, 19, gp::ItemUpgradeRecord(kBlade, kBagPlace, 20)));
  Pick(sun, kBlade);
  EXPECT_EQ(sun->message, "该装备已经提升到顶级，\n不可再提升");
  ASSERT_TRUE(Deliver(73, 19, gp::ItemUpgradeRecord(kBlade, kBagPlace, 13)));
  for (uint32_t serial : {kBlade, kSunGems, kSunGems}) Pick(sun, serial);
  // Two gems are one short, the same code 2 as in the star window but with a text of the sun
  // window.
  EXPECT_EQ(sun->Validate(), 2);
  EXPECT_STREQ(sun->CodeText(2), "每次升级需要3颗太阳宝石\n宝石可在商城购买");
  Pick(sun, kSunGems);
  EXPECT_EQ(sun->Validate(), 0);
  sun->StartClick();
  ConfirmAndRun(sun);
  gp::Frame request;
  ASSERT_TRUE(AwaitFrame(151, 1, 3000, &request));
  EXPECT_EQ(request.body.size(), 21u);
  ASSERT_TRUE(Deliver(151, 3, gp::ForgeResult(1)));
  ASSERT_NE(sun->box, nullptr);
  // From level 13 the attempt was for the fourth sun, which the failure text names.
  EXPECT_EQ(std::string(sun->box->text()), "物品: 玄铁刀 升级 4 颗太阳失败");
}

TEST_F(Upgrade, TheSunStripPricesAGemTheMallGivesNoPriceAtItsRmbValue) {
  // The catalogue lists the sun gem (RMB 5) and the star gem at a price of 0.
  ASSERT_TRUE(Deliver(65, 61, gp::MallVerdictBody(0)));
  ASSERT_TRUE(Deliver(65, 62, gp::MallGoodsBody(5, {{43176, 0, 0, 1, 1, 1, 0}, {43160, 0, 0, 1, 1, 1, 0}})));
  ASSERT_TRUE(ServerOpens(kForgeItemLevelUp2));
  auto* sun = Window<ItemLevelUp2Menu>(kForgeItemLevelUp2);
  ASSERT_NE(sun, nullptr);
  EXPECT_STREQ(sun->form->GetComponent("sc21")->Caption(), "金元宝:5") << "what buying one charges";
  // The sun window is ended first, so that the star window's caption is read from a window opened
  // by itself.
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  ASSERT_TRUE(ServerOpens(kForgeUpgrade));
  auto* star = Window<UpgradeMenu>(kForgeUpgrade);
  ASSERT_NE(star, nullptr);
  EXPECT_STREQ(star->form->GetComponent("sc21")->Caption(), "金元宝:0") << "the star window shows the mall price";
}

TEST_F(Forge, AfterTheQualityResultBoxTheWindowIsInFrontAndLockedAgain) {
  ASSERT_TRUE(ServerOpens(kForgeSmelt));
  auto* smelt = Window<ItemSmeltMenu>(kForgeSmelt);
  ASSERT_NE(smelt, nullptr);
  g_character->bag->m_money = 400;
  Pick(smelt, kBlade);
  InterfaceManager* ui = InterfaceManager::Instance();
  // Success and failure run through the same window one after the other, so the second round also
  // shows that the first left it usable.
  for (uint8_t result : {0, 1}) {
    SCOPED_TRACE(result);
    smelt->StartRelease();
    ASSERT_NE(smelt->box, nullptr);
    ClickBox("queding");
    ASSERT_TRUE(FrameUntil([&] { return smelt->progress.running; }));
    clock_.Advance(3000);
    Frame();
    ASSERT_TRUE(AwaitFrame(128, 1, 3000));
    ASSERT_TRUE(Deliver(128, 3, gp::ForgeResult(result)));
    ASSERT_NE(smelt->box, nullptr) << "the result box";
    ClickBox("queding");
    // The window is checked only after it has let go of the result box, since the box takes the
    // front while it is open.
    ASSERT_TRUE(FrameUntil([&] { return smelt->box == nullptr; }));
    EXPECT_TRUE(ui->locked);
    EXPECT_EQ(ui->activeForm, smelt->form);
    EXPECT_TRUE(smelt->form->open);
    Pick(smelt, kBlade);  // the equipment went back to the bag: again
    ASSERT_NE(smelt->equipment, nullptr);
  }
}

TEST_F(Upgrade, TheUpgradeAndQualityWindowsTellTheServerOfTheirEndButNotOfAReplacement) {
  // Closed by the player: the holder's next poll ends the star window, which
  // sends the bare 107/4 once, and gives the equipment back.
  UpgradeMenu* star = StarWindow(3, false);
  ASSERT_NE(star, nullptr);
  star->Close();
  // Close alone does not remove the record; the holder does so on a later frame.
  ASSERT_TRUE(FrameUntil([&] { return ForgeWindowAt(kForgeUpgrade) == nullptr; }));
  EXPECT_TRUE(InCells(kBlade));
  EXPECT_EQ(g_character->bag->FindBySerial(kStarGems)->m_heldCount, 0);
  // The sun window ends with the holder's close-all.
  ASSERT_TRUE(ServerOpens(kForgeItemLevelUp2));
  ASSERT_NE(ForgeWindowAt(kForgeItemLevelUp2), nullptr);
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  EXPECT_EQ(ForgeWindowAt(kForgeItemLevelUp2), nullptr);
  // Another forging window taking the star window's place says nothing.
  ASSERT_TRUE(ServerOpens(kForgeUpgrade));
  // This star window is replaced while open. It must add no 107/4, so the count below stays at the
  // one from the closed window.
  ASSERT_TRUE(ServerOpens(kForgeSmelt));
  EXPECT_EQ(ForgeWindowAt(kForgeUpgrade), nullptr);
  // The quality window tells of its close itself and once more when the
  // holder ends it; the close-all tells of an open one once.
  auto* smelt = Window<ItemSmeltMenu>(kForgeSmelt);
  ASSERT_NE(smelt, nullptr);
  smelt->Close();
  ASSERT_TRUE(FrameUntil([&] { return ForgeWindowAt(kForgeSmelt) == nullptr; }));
  ASSERT_TRUE(ServerOpens(kForgeSmelt));
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  EXPECT_EQ(ForgeWindowAt(kForgeSmelt), nullptr);
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(107, 4).size(), 1u);
  EXPECT_EQ(Sent(151, 4).size(), 1u);
  // Two messages from the window closed by the player, one at Close and one when the holder ends
  // it, and one from the window ended by the close-all.
  EXPECT_EQ(Sent(128, 4).size(), 3u);
}

}  // namespace
