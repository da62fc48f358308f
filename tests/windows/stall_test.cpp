// The own stall and another player's stall against the scripted server:
// the shout, the price box and its ceiling, placing (98/3), selling and the
// remembered goods in "config\PSI_<id>.ini", the stall closing on its last
// sale (98/7); browsing a stall (99/9 to 99/25), the quantity box, buying
// (99/8), partial sales (99/11), the end of browsing (99/15) and records
// whose counts reach past their message.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/app/GameApp.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/StallageMenu.h"
#include "client/src/windows/npc/StallageSellBuyMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/TradeMessages.h"

namespace {

namespace gp = gamepeer;

// Runs the player's own stall and the browsing of another one against scripted frames, and checks
// the boxes, the bag, the goods and the requests that go out. The tests of the own stall share an
// order: items into the bag, the hero's state, the answer 98/17, then the shout box, and only then
// are goods placed. Placing is a round trip, as the client asks with 98/3 and the server confirms
// with 98/1. BrowseStage builds on StallStage and opens a stall with two goods. FrameOf makes raw
// frames for the test that hands them straight to the window.
std::vector<uint8_t> FrameOf(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f(kFrameHeaderSize + body.size());
  PutU16(f.data(), 0x1234);
  // The length counts the body alone, without the header. It is cut to 16 bits, so a body has to
  // stay below 65536 bytes. Header bytes not written here remain zero from the vector.
  PutU16(f.data() + 2, static_cast<uint16_t>(body.size()));
  f[6] = main, f[7] = sub;
  std::copy(body.begin(), body.end(), f.begin() + kFrameHeaderSize);
  return f;
}

// The two keys are the halves of the 64-bit id under which the stall is remembered, key1 the low
// and key2 the high one. Keys 11 and 1 give 1 * 4294967296 + 11 = 4294967307, the first id in
// kTwoGoods; keys 12 and 0 give plain 12.
gp::WireItem BagItem(uint32_t serial, uint32_t templateId, uint16_t cell, uint16_t count, uint32_t key1,
                     uint32_t key2) {
  gp::WireItem w;
  w.serial = serial, w.templateId = templateId, w.cell = cell, w.count = count, w.key1 = key1, w.key2 = key2;
  return w;
}

class StallStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    AddGameSearchPaths();
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    EnterMapOne();
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1), nullptr);
    // The character gets its hero in a later frame, and the tests write to that object directly,
    // so SetUp must not end before it is there.
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    // The browsing test depends on this sum: a sword at 2000 is out of reach, while twelve herbs
    // at 15 each can be paid.
    ASSERT_TRUE(Deliver(73, 5, gp::Money(1000)));
  }
  void TearDown() override {
    // The stage is taken down before the templates, so they are still there for whatever items it
    // holds until then.
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  StallageMenu* Stall() { return g_mainMenu->stallageMenu; }
  StallageSellBuyMenu* Browse() {
    // The slot is null while no stall is browsed, so the pointer has to be fetched anew after
    // anything that may end the browsing.
    return static_cast<StallageSellBuyMenu*>(g_character->npcMenus[NpcMenuHolder::kStallSlot]);
  }
  // Finds the middle of a component on the screen. When the form or the component is missing, the
  // assertion leaves only this helper, and the callers go on with the 0, 0 they started from.
  void Point(const char* form, const char* name, int* x, int* y) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    // The form is made opaque at once, so that the tests need not wait for it to fade in.
    f->alpha = 255;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    *x = f->x + c->x + c->width / 2, *y = f->y + c->y + c->height / 2;
  }
  void ClickOn(const char* form, const char* name) {
    int x = 0, y = 0;
    Point(form, name, &x, &y);
    desk_.Click(x, y);
    Frame();
  }
  void HoverOn(const char* form, const char* name) {
    int x = 0, y = 0;
    Point(form, name, &x, &y);
    desk_.Move(x, y);
    Frame();
    // The second frame gives the status text time to follow the pointer before a test reads it.
    Frame();
  }
  std::string MemoryFile() {
    // Opened in binary, so that the line ends are compared exactly as written. A file that does
    // not exist gives an empty string.
    std::ifstream in(dir_.path() + "/config/PSI_7.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The price box for the bag item in cell n, answered with the text.
  void PlaceFromCell(int cell, const char* price, bool* clamped = nullptr) {
    // The cell is the component's name and counts from 1, so cell 1 here is the item delivered
    // with cell 0. Two clicks in a row on it open the price box.
    std::string name = std::to_string(cell);
    ClickOn("baitan", name.c_str());
    ClickOn("baitan", name.c_str());
    ASSERT_TRUE(FrameUntil([] { return InputDialog::Current() != nullptr; }));
    InputDialog* d = InputDialog::Current();
    EXPECT_STREQ(d->title(), "请设置出售价格(堆叠物品请设置单价哦)");
    d->SetText(price);
    Frame();
    // The ceiling works on the text in the box, so it is read after a frame and before the answer:
    // 600000000 typed in has become 500000000 by then.
    if (clamped) *clamped = std::string(InputDialog::GetText(d)) == "500000000";
    d->SetResult(1);
    // Waits for the box to go, so that a following call cannot take this old box for its own.
    ASSERT_TRUE(FrameUntil([] { return InputDialog::Current() == nullptr; }));
  }
};

// The remembered stall: the 64-bit ids and unit prices, pets left out.
const char kTwoGoods[] =
    "[common]\nItemCount = 2\n\n"
    "[Item0]\nID = 4294967307\nPrice = 500000000\n"
    "[Item1]\nID = 12\nPrice = 300\n"
    "\n";
// Once the last sale has emptied the stall, the file is written again with a count of 0, and no
// goods of the earlier save stay in it.
const char kNoGoods[] = "[common]\nItemCount = 0\n\n\n";

TEST_F(StallStage, AStallIsSetUpSoldOutAndRemembered) {
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({BagItem(701, 1100, 0, 20, 11, 1), BagItem(702, 1001, 1, 1, 12, 0)})));
  g_character->hero->m_state = 13;
  // An empty stall cannot open; the shout box, left empty, shouts the default.
  ASSERT_TRUE(Deliver(98, 17, gp::StallAnswerBody(2)));
  ASSERT_NE(InputDialog::Current(), nullptr);
  EXPECT_STREQ(InputDialog::Current()->title(), "请设置叫卖内容");
  InputDialog::Current()->SetResult(1);
  ASSERT_TRUE(AwaitFrame(98, 6, 3000));
  ASSERT_TRUE(ui_->GetForm("baitan")->open);
  EXPECT_STREQ(ui_->GetForm("baitan")->GetComponent("titletxt1")->caption, "勇者的摊位");
  ClickOn("baitan", "startstop");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "请先设置摆摊物品");
  EXPECT_TRUE(Sent(98, 5).empty());
  ClickBox("queding");
  Frame();

  bool clamped = false;
  // Component 1 holds the stack of 20. The request carries the whole count together with the price
  // of a single piece, already lowered to the ceiling.
  PlaceFromCell(1, "600000000", &clamped);
  EXPECT_TRUE(clamped);
  gp::Frame sent;
  ASSERT_TRUE(AwaitFrame(98, 3, 3000, &sent));
  gp::StallPlace place;
  ASSERT_TRUE(gp::ReadStallPlace(sent, &place));
  EXPECT_EQ(place.serial, 701u);
  EXPECT_EQ(place.count, 20);
  EXPECT_EQ(place.price, 500000000);
  EXPECT_EQ(g_character->activeList->FindBySerial(701), nullptr);  // off the bag
  // The client's own request has already taken the item off the bag; this answer enters it among
  // the goods of the stall.
  ASSERT_TRUE(Deliver(98, 1, gp::StallGoodsBody(701, 1100, 500000000, 20)));
  PlaceFromCell(2, "300");
  ASSERT_TRUE(FrameUntil([&] { return Sent(98, 3).size() == 2; }));
  ASSERT_TRUE(Deliver(98, 1, gp::StallGoodsBody(702, 1001, 300, 1)));
  ASSERT_EQ(Stall()->goods.size(), 2u);

  ClickOn("baitan", "startstop");
  ASSERT_TRUE(AwaitFrame(98, 5, 3000, &sent));
  // The shout stands at the front of the body and ends with a zero, as the comparison below reads
  // it as a C string.
  EXPECT_EQ(sent.body.size(), 35u);
  EXPECT_STREQ(reinterpret_cast<const char*>(sent.body.data()), "快来买啊!");
  // Goods cannot be taken back while selling.
  ClickOn("baitan", "s1");
  ClickOn("baitan", "s1");
  EXPECT_STREQ(MsgBox::Current()->text(), "摆摊状态下不允许撤消摆摊物品");
  EXPECT_TRUE(Sent(98, 4).empty());
  ClickBox("queding");
  Frame();
  // Stopping remembers the stall.
  ClickOn("baitan", "startstop");
  // A 98/6 already went out when the stall was set up, so the first stop makes it two.
  ASSERT_TRUE(FrameUntil([&] { return Sent(98, 6).size() == 2; }));
  // The goods are saved in the order they were placed: the stack first, then the sword.
  EXPECT_EQ(MemoryFile(), kTwoGoods);
  ClickOn("baitan", "startstop");
  ASSERT_TRUE(FrameUntil([&] { return Sent(98, 5).size() == 2; }));

  // Part of the stack sells, then the rest, then the sword: the stall closes.
  ASSERT_TRUE(Deliver(98, 2, gp::StallRemovedBody(701, false, 5)));
  // 20 less 5 leaves 15. The count is kept twice, in the goods entry and in the item on show, and
  // both have to be lowered together.
  EXPECT_EQ(Stall()->goods[0].count, 15);
  EXPECT_EQ(Stall()->items[0]->m_count, 15);
  ASSERT_TRUE(Deliver(98, 2, gp::StallRemovedBody(701, false, 15)));
  // The second removal takes the remaining 15 and so ends the stack, but the sword is still for
  // sale, so the stall does not close yet.
  EXPECT_TRUE(Sent(98, 7).empty());
  ASSERT_TRUE(Deliver(98, 2, gp::StallRemovedBody(702, false, 1)));
  ASSERT_TRUE(AwaitFrame(98, 7, 3000));
  EXPECT_FALSE(ui_->GetForm("baitan")->open);
  EXPECT_TRUE(Stall()->idle);
  EXPECT_EQ(MemoryFile(), kNoGoods);
}

// The stall form's own bag panel splits a stack: its split box is answered
// while the stall is being set up.
TEST_F(StallStage, TheSplitBoxOfTheStallsBagPanelSplitsTheStack) {
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({BagItem(701, 1100, 0, 20, 11, 1)})));
  g_character->hero->m_state = 13;
  ASSERT_TRUE(Deliver(98, 17, gp::StallAnswerBody(2)));
  ASSERT_NE(InputDialog::Current(), nullptr);
  InputDialog::Current()->SetResult(1);
  ASSERT_TRUE(AwaitFrame(98, 6, 3000));
  ASSERT_TRUE(ui_->GetForm("baitan")->open);
  ClickOn("baitan", "1");
  // The time between the clicks lets the first one stand alone as a selection; two quick clicks on
  // a cell would open the price box, as in PlaceFromCell.
  clock_.Advance(600);
  ClickOn("baitan", "chaifen");
  ASSERT_NE(Stall()->bag->splitDialog, nullptr);
  // The panel sets its splitDialog to null once the answer is handled, so this pointer must not be
  // used after the frame that follows SetResult.
  InputDialog* box = Stall()->bag->splitDialog;
  EXPECT_STREQ(box->title(), "请输入要拆分出的物品个数");
  box->SetText("3");
  box->SetResult(1);
  Frame();
  EXPECT_EQ(Stall()->bag->splitDialog, nullptr);
  gp::Frame sent;
  ASSERT_TRUE(AwaitFrame(73, 35, 3000, &sent));
  // Four bytes of serial and one byte for the number to split off, so a single request can split
  // off at most 255 pieces.
  ASSERT_EQ(sent.body.size(), 5u);
  EXPECT_EQ(GetU32(sent.body.data()), 701u);
  EXPECT_EQ(sent.body[4], 3);
  EXPECT_TRUE(Sent(98, 3).empty()) << "splitting places nothing on the stall";
}

TEST_F(StallStage, TheRememberedGoodsComeBackWithTheirPrices) {
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({BagItem(701, 1100, 0, 20, 11, 1), BagItem(702, 1001, 1, 1, 12, 0)})));
  {
    std::ofstream out(dir_.path() + "/config/PSI_7.ini", std::ios::binary);
    // The order is the reverse of the saved one, with the unpriced sword first, so a loop that
    // stopped at the first bad price would place nothing. The lines end in carriage return and
    // newline, unlike those the client writes itself, and the loader has to accept them.
    out << "[common]\r\nItemCount = 2\r\n\r\n[Item0]\r\nID = 12\r\nPrice = 0\r\n[Item1]\r\nID = 4294967307\r\nPrice = 77\r\n";
  }
  // The file is written after the stage has started, so the test asks for the loading itself.
  Stall()->LoadGoodsMemory();
  ASSERT_EQ(Stall()->memory.size(), 2u);
  // The id does not fit into 32 bits: cut down to them, 4294967307 would become 11.
  EXPECT_EQ(Stall()->memory[1].uniqueId, 4294967307LL);
  g_character->hero->m_state = 13;
  ASSERT_TRUE(Deliver(98, 17, gp::StallAnswerBody(2)));
  InputDialog::Current()->SetText("好货");
  InputDialog::Current()->SetResult(1);
  ASSERT_TRUE(FrameUntil([] { return MsgBox::Current() != nullptr; }));
  EXPECT_STREQ(MsgBox::Current()->text(), "是否使用上次摆摊时的物品与报价？");
  ClickBox("queding");
  // The first has no price and is passed over; the second is placed at its price.
  ASSERT_TRUE(AwaitFrame(98, 3, 3000));
  // The saved id 4294967307 leads back to the item with keys 11 and 1, and its serial 701 is what
  // the request names.
  std::vector<gp::Frame> places = Sent(98, 3);
  ASSERT_EQ(places.size(), 1u);
  gp::StallPlace place;
  ASSERT_TRUE(gp::ReadStallPlace(places[0], &place));
  EXPECT_EQ(place.serial, 701u);
  EXPECT_EQ(place.price, 77);
  std::vector<std::string> texts = SystemTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "必须输入价格才可摆摊出售!"), texts.end());
}

TEST_F(StallStage, AnItemOnTheStallHoldsItsTimeLimit) {
  gp::WireItem herbs = BagItem(701, 1100, 0, 20, 11, 1);
  herbs.limit1 = 10;
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({herbs})));
  g_character->hero->m_state = 13;
  ASSERT_TRUE(Deliver(98, 17, gp::StallAnswerBody(2)));
  InputDialog::Current()->SetResult(1);
  ASSERT_TRUE(AwaitFrame(98, 6, 3000));
  PlaceFromCell(1, "300");
  ASSERT_TRUE(AwaitFrame(98, 3, 3000));
  ASSERT_TRUE(Deliver(98, 1, gp::StallGoodsBody(701, 1100, 300, 20)));
  // True once a 73/55 has named serial 701. It searches all such frames sent in the test, so the
  // first check must come before the item returns to the bag.
  auto expired = [&] {
    for (const gp::Frame& f : Sent(73, 55))
      if (gp::ItemExpiredReport r; gp::ReadItemExpired(f, &r) && r.serial == 701) return true;
    return false;
  };
  // Its time runs out on the stall: nothing is told, and the time left stays.
  clock_.Advance(20000);
  // A report would come out of a frame and not out of the clock, so looking right after the clock
  // has moved would prove nothing.
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_FALSE(expired());
  EXPECT_EQ(Stall()->items[0]->Limit1Left(), 10);
  // Taken back into the bag, the limit is checked again and reported.
  ASSERT_TRUE(Deliver(98, 2, gp::StallRemovedBody(701, true, 20)));
  // The true in the 98/2 above means taken back: the item returns to the bag. The sale test passes
  // false, where the pieces are gone.
  ASSERT_NE(g_character->activeList->FindBySerial(701), nullptr);
  EXPECT_TRUE(FrameUntil(expired));
}

// Opens a stall with one sword at 2000 and 30 herbs at 15 each. The owner's frame 99/10 has to
// come first, since the window is there after it and can then take the goods from 99/9.
class BrowseStage : public StallStage {
 protected:
  void OpenKeepersStall() {
    gp::PartnerItem sword, herbs;
    sword.serial = 9711, sword.templateId = 9701, sword.durability = 5000, sword.maxDurability = 5000;
    sword.unitPrice = 2000;
    herbs.serial = 9712, herbs.templateId = 9702, herbs.count = 30, herbs.unitPrice = 15;
    ASSERT_TRUE(Deliver(99, 10, gp::StallOwnerBody(gp::kStallKeeperId)));
    ASSERT_NE(Browse(), nullptr);
    ASSERT_TRUE(Deliver(99, 9, gp::StallItemsBody({sword, herbs})));
    ASSERT_EQ(Browse()->items.size(), 2u);
    ASSERT_TRUE(ui_->GetForm("kanbaitan")->open);
  }
};

TEST_F(BrowseStage, AQuantityAboveTheStackIsLoweredAndThePurchaseNamesTheOwner) {
  OpenKeepersStall();
  HoverOn("kanbaitan", "s1");
  EXPECT_EQ(Browse()->status, "玄铁剑的售价为:2,000\n您没有足够金钱购买");
  // With 1000 in hand and a price of 2000, the two clicks open neither the quantity box nor the
  // question.
  ClickOn("kanbaitan", "s1");
  ClickOn("kanbaitan", "s1");
  EXPECT_EQ(InputDialog::Current(), nullptr);
  EXPECT_EQ(MsgBox::Current(), nullptr);

  HoverOn("kanbaitan", "s2");
  EXPECT_EQ(Browse()->status, "灵芝的的售价为:\n15");
  ClickOn("kanbaitan", "s2");
  ClickOn("kanbaitan", "s2");
  ASSERT_NE(InputDialog::Current(), nullptr);
  EXPECT_STREQ(InputDialog::Current()->title(), "请设置购买数量");
  InputDialog::Current()->SetText("99");
  // The quantity is lowered in the box itself, during a frame: 99 typed in becomes 30, the size of
  // the stack, before anything is confirmed.
  Frame();
  EXPECT_STREQ(InputDialog::GetText(InputDialog::Current()), "30");
  InputDialog::Current()->SetText("12");
  Frame();
  InputDialog::Current()->SetResult(1);
  ASSERT_TRUE(FrameUntil([] { return MsgBox::Current() != nullptr; }));
  // 12 pieces at 15 each make 180.
  EXPECT_STREQ(MsgBox::Current()->text(), "需要花费 180 购买 灵芝");
  ClickBox("queding");
  gp::Frame sent;
  ASSERT_TRUE(AwaitFrame(99, 8, 3000, &sent));
  gp::StallPurchase buy;
  ASSERT_TRUE(gp::ReadStallPurchase(sent, &buy));
  EXPECT_EQ(buy.serial, 9712u);
  EXPECT_EQ(buy.quantity, 12);
  EXPECT_EQ(buy.ownerId, gp::kStallKeeperId);

  // Part of the stack sold lowers its count; the sword sold leaves the stall.
  ASSERT_TRUE(Deliver(99, 11, gp::StallSoldBody(9712, 12)));
  // 30 less 12 leaves 18, so the herbs stay listed. The sword has no piece left after its sale,
  // and the herbs alone remain.
  ASSERT_EQ(Browse()->items.size(), 2u);
  EXPECT_EQ(Browse()->items[1]->m_count, 18);
  ASSERT_TRUE(Deliver(99, 11, gp::StallSoldBody(9711, 1)));
  ASSERT_EQ(Browse()->items.size(), 1u);

  // The server ends the browsing once; a second end changes nothing.
  ASSERT_TRUE(Deliver(99, 15, {}));
  // The window is released in a later frame, hence the wait. The second 99/15 then arrives with no
  // window left to close.
  ASSERT_TRUE(FrameUntil([&] { return Browse() == nullptr; }));
  EXPECT_FALSE(ui_->GetForm("kanbaitan")->open);
  ASSERT_TRUE(Deliver(99, 15, {}));
  ASSERT_TRUE(FrameUntil([&] { return Browse() == nullptr; }));
  EXPECT_FALSE(ui_->GetForm("kanbaitan")->open);
  // The server ended the browsing, so the client must not send an end of its own.
  EXPECT_TRUE(Sent(99, 13).empty());
}

TEST_F(BrowseStage, CountsAndLengthsPastTheMessageEndAtIt) {
  OpenKeepersStall();
  gp::PartnerItem extra;
  extra.serial = 9720, extra.templateId = 9703, extra.count = 2, extra.unitPrice = 5;
  gp::StallPet pet{gp::PetRecordBytes(9713, 1, "小花"), 3, 800};
  // The counts are those after the row, and they add up, because one window takes all the rows in
  // turn. The stall opens with 2 items, the first row makes 3, the second adds one pet, and the
  // last two rows change nothing.
  struct Case {
    uint8_t sub;
    std::vector<uint8_t> body;
    size_t items, pets;
  } cases[] = {
      {9, gp::StallItemsBody({extra}, 200), 3, 0},           // 200 claimed, one there
      {25, gp::StallPetsBody({pet, pet}, 9), 3, 1},         // a repeated id is kept once
      {25, gp::StallPetsBody({pet}, 3), 3, 1},
      {19, {0xF8, 0x25, 0, 0, 0, 0xFF, 0xFF, 0, 0}, 3, 1},  // a socket length past the end
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> frame = FrameOf(99, c.sub, c.body);
    // In a buffer of exactly its size.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size()]);
    // A vector may have room behind its last byte, where a read past the end goes unnoticed. An
    // array of exactly this size lets a memory checker catch it.
    std::copy(frame.begin(), frame.end(), exact.get());
    EXPECT_TRUE(HolderWindow::OnPacket(Browse(), exact.get(), frame.size()));
    EXPECT_EQ(Browse()->items.size(), c.items) << int(c.sub);
    EXPECT_EQ(Browse()->pets.size(), c.pets) << int(c.sub);
  }
  EXPECT_EQ(Browse()->pets[0]->Name(), "小花");
  EXPECT_EQ(Browse()->pets[0]->Price(), 800);
  // Every cut of an item list reads the whole records only.
  std::vector<uint8_t> whole = gp::StallItemsBody({extra, extra});
  // The loop goes from an empty body up to and including the whole one. Serial 9720 is already on
  // the stall from the first case and is not added again, so the count stays 3 even when both
  // records are complete.
  for (size_t n = 0; n <= whole.size(); ++n) {
    std::vector<uint8_t> frame = FrameOf(99, 9, std::vector<uint8_t>(whole.begin(), whole.begin() + n));
    std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size()]);
    std::copy(frame.begin(), frame.end(), exact.get());
    HolderWindow::OnPacket(Browse(), exact.get(), frame.size());
  }
  EXPECT_EQ(Browse()->items.size(), 3u);
}

}  // namespace
