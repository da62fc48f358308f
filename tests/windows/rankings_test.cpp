// The ranking windows in the running game stage: the ranking lists and their
// store, the popularity board, the equipment ranking with its registration,
// and the contest windows. Requests are read back from the server; the
// server's lists come over the connection through the character's chain.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "client/src/player/ItemTip.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/activities/ContestMenus.h"
#include "client/src/windows/activities/RankMenu.h"
#include "client/src/windows/activities/RankText.h"
#include "client/src/windows/activities/RenqibangMenu.h"
#include "client/src/windows/activities/ZhuangbeipaihangMenu.h"
#include "platform/sys/shell.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/RankingMessages.h"

namespace gp = gamepeer;

namespace {

// The serials appear again as bytes in expected frames: 9101 is 0x238D, so the registration test
// looks for 8D 23 00 00. kVoteSerial is not handed out at the start; the voting test delivers it
// after a first vote has been refused for lack of the item.
constexpr uint32_t kLastingSerial = 9101, kLeasedSerial = 9102, kVoteSerial = 9103;

class Rankings : public testsupport::ItemStageHarness {
 protected:
  // Extends the sample world's items rather than replacing them, so tests can still use what the
  // harness supplies. Each added item has its own serial and its own cell.
  std::vector<gp::WireItem> Items() override {
    std::vector<gp::WireItem> items = gp::WorldItems();
    gp::WireItem lasting, leased;
    lasting.serial = kLastingSerial, lasting.templateId = 1001, lasting.cell = 20;
    leased.serial = kLeasedSerial, leased.templateId = 1090, leased.cell = 21;
    items.push_back(lasting);
    items.push_back(leased);
    return items;
  }
  // The tooltip watcher and the URL opener are set through free functions and would outlive the
  // fixture, so both are reset here, before the base class takes the stage down.
  void TearDown() override {
    SetItemTipWatcher(nullptr);
    plat::sys::SetUrlOpener("");
    ItemStageHarness::TearDown();
  }

  Form* FormNamed(const char* name) { return ui_->GetForm(name); }
  // A component's position is relative to its form, so the click lands at form plus component plus
  // 3 pixels. The assertions return from this helper alone: after a missing button the test is
  // marked failed but carries on with its next line.
  void ClickOn(const char* form, const char* button) {
    Form* f = FormNamed(form);
    ASSERT_NE(f, nullptr) << form;
    Component* c = f->GetComponent(button);
    ASSERT_NE(c, nullptr) << button;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
  }
  std::string Caption(const char* form, const char* component) {
    Form* f = FormNamed(form);
    Component* c = f ? f->GetComponent(component) : nullptr;
    return c ? c->Caption() : std::string("<none>");
  }
  // One whole picture of the interface: the draw hooks run.
  void Draw() { ui_->Draw(); }
  // The list the server sends for a ranking request: 82/0 and the records.
  void SendList(uint8_t list, uint8_t category, int count, uint32_t ownAt = 2) {
    // The order matters: 82/0 names the list and category, and the 82/1 records that follow carry
    // neither, so they belong to the list named last.
    ASSERT_TRUE(peer_.Send(82, 0, gp::RankListStart(list, category)));
    for (int i = 0; i < count; ++i) {
      gp::RankRecord r;
      // ownAt is an index, not a rank: the default 2 gives the hero rank 3. An index at or beyond
      // count leaves the hero out. The other ids are 500 + i, values fall from 100, and even
      // indices are online.
      r.id = static_cast<int>(ownAt) == i ? kHeroId : 500u + static_cast<uint32_t>(i);
      r.rank = static_cast<uint8_t>(i + 1);
      r.value = 100 - i;
      r.online = i % 2 == 0;
      r.name = "玩家" + std::to_string(i);
      ASSERT_TRUE(peer_.Send(82, 1, gp::RankRecordBody(r)));
    }
    ASSERT_TRUE(Settle());
  }
  // Builds the eight bytes of an 82/2 request: the own id in four bytes and the list in two, low
  // byte first, then the category and a zero. List 17, category 0 ends in 17, 0, 0, 0.
  std::vector<uint8_t> RankRequest(uint32_t own, uint16_t list, uint8_t category) {
    return {static_cast<uint8_t>(own), static_cast<uint8_t>(own >> 8), static_cast<uint8_t>(own >> 16),
            static_cast<uint8_t>(own >> 24), static_cast<uint8_t>(list), static_cast<uint8_t>(list >> 8), category, 0};
  }
  // Moves the fake clock and nothing else; a window notices the elapsed time at its next frame,
  // draw or click, so tests follow this call with one of those.
  void Advance(uint32_t ms) { clock_.Advance(ms); }
};

// A plain TEST without the stage, since the functions checked here are static or free and work on
// their arguments alone.
TEST(RankTexts, OfficialTitlesAndCutNames) {
  // The table probes both ends of the titled range: 9981 and 10000 have titles, while their outer
  // neighbours 9980 and 10001 give an empty text, as does 0.
  const struct {
    int32_t value;
    const char* title;
  } titles[] = {{10000, "平民"}, {9981, "偏将"}, {9990, "大将军"}, {9991, "三等勇武伯"}, {9980, ""}, {10001, ""}, {0, ""}};
  for (const auto& t : titles) EXPECT_STREQ(RankMenu::OfficialTitle(t.value), t.title) << t.value;
  // The list number chooses the format: list 1 groups the digits by thousands, while list 14 turns
  // the value into its official title.
  EXPECT_EQ(rankings::ValueText(1, 1234567), "1,234,567");
  EXPECT_EQ(rankings::ValueText(14, 9999), "一等护国公");
  // A double-byte character is never split at the cut.
  EXPECT_EQ(rankings::CutText("令狐冲令狐冲令狐冲", 15), "令狐冲令狐冲令");
  // The limit counts bytes: three letters and one double-byte character make 5, and a second
  // character would reach 7, past the limit of 6. Likewise 15 bytes above hold seven characters,
  // 14 bytes.
  EXPECT_EQ(rankings::CutText("abc令狐冲", 6), "abc令");
  // A text without its terminator ends at the payload.
  const uint8_t body[] = {'a', 'b', 'c'};
  // The offset is where reading starts. Offset 3 equals the size, so nothing is left to read and
  // the result is empty rather than a read past the array.
  EXPECT_EQ(rankings::TextAt(body, sizeof body, 1), "bc");
  EXPECT_EQ(rankings::TextAt(body, sizeof body, 3), "");
}

// Follows one list from the map button to the rows: the click sends the request, the scripted
// reply fills the store, and a draw turns the store into captions and button states.
TEST_F(Rankings, OpeningAsksForListZeroAndTheStoreFillsTheRows) {
  g_character->level = 20;
  RankMenu* w = RankMenu::Current();
  ASSERT_NE(w, nullptr);
  ClickOn("map", "order");
  ASSERT_TRUE(AwaitFrame(82, 2, 3000));
  EXPECT_TRUE(FormNamed("order")->open);
  EXPECT_EQ(Sent(82, 2)[0].body, RankRequest(kHeroId, 0, 0));

  SendList(0, 0, 20);
  ASSERT_EQ(w->Records(0, 0).size(), 20u);
  // The rank caption and the query buttons are brought up to date by the draw hooks, so they are
  // read after a draw and not straight after the messages.
  Draw();
  // 20 records with 7 scroll steps leave 13 rows in view.
  EXPECT_EQ(w->RowScrollMax(), 7);
  EXPECT_EQ(Caption("order", "show"), "您目前的排名为 3 ，请继续努力！");
  // The query buttons: shown for online players other than the hero.
  EXPECT_TRUE(FormNamed("order")->GetComponent("b1")->visible);
  EXPECT_FALSE(FormNamed("order")->GetComponent("b2")->visible);  // offline
  EXPECT_FALSE(FormNamed("order")->GetComponent("b3")->visible);  // the hero
  ClickOn("order", "b1");
  ASSERT_TRUE(AwaitFrame(64, 130, 3000));
  // The query carries the own id and then the id of the row's player: 244 + 1 * 256 = 500, the
  // first record.
  EXPECT_EQ(Sent(64, 130).back().body, (std::vector<uint8_t>{kHeroId, 0, 0, 0, 244, 1, 0, 0}));

  // A list that does not hold the hero, and an empty one.
  SendList(0, 0, 5, 99);
  Draw();
  // With ownAt 99 none of the five records is the hero. The hero was third in the previous reply,
  // so this caption also shows that a new 82/0 drops the old records.
  EXPECT_EQ(Caption("order", "show"), "您目前还未能进排行榜 ，请继续努力！");
}

// The map frame's three ranking buttons (hidden at start, shown by the
// sample's map-entry script) open their windows, each asking the server for
// its first page.
TEST_F(Rankings, TheMapFramesRankingButtonsOpenTheirWindows) {
  Form* map = FormNamed("map");
  ASSERT_NE(map, nullptr);
  const struct {
    const char* button;
    const char* form;
    uint8_t main, sub;
  } buttons[] = {{"shili", "order", 82, 2}, {"zhuangbei", "zhuangbeipaihang", 82, 2}, {"meili", "order2", 82, 4}};
  for (const auto& b : buttons) {
    Component* c = map->GetComponent(b.button);
    ASSERT_NE(c, nullptr) << b.button;
    ASSERT_NE(c->eventCallback, nullptr) << b.button;
    // Two of the buttons send 82/2, so a frame from an earlier turn is already there; the growth
    // by one is checked, not the total.
    size_t before = Sent(b.main, b.sub).size();
    ComponentEvent e;
    e.type = COMPONENT_EVENT_TYPE_LEFT_DOWN, e.form = map, e.component = c;
    // The callback is called directly with a made-up event, so the test does not depend on the
    // button being visible or on where it lies.
    c->eventCallback(&e, c->eventUser);
    EXPECT_TRUE(FormNamed(b.form)->open) << b.button;
    ASSERT_TRUE(FlushSent());
    EXPECT_EQ(Sent(b.main, b.sub).size(), before + 1) << b.button;
  }
  // After the id come list 15 in two bytes, category 0, the first rank 1 and the page size 12.
  EXPECT_EQ(Sent(82, 4).back().body, (std::vector<uint8_t>{kHeroId, 0, 0, 0, 15, 0, 0, 1, 12}));
  // The last 82/2 frame comes from "zhuangbei", the second button in the table, hence list 17.
  EXPECT_EQ(Sent(82, 2).back().body, RankRequest(kHeroId, 17, 0));
}

TEST_F(Rankings, ListsOutsideTheStoreAreIgnoredAndTheCountryListKeepsFour) {
  RankMenu* w = RankMenu::Current();
  SendList(13, 0, 6);
  // Mind the argument order: SendList takes the list first, Records takes the category first. Six
  // records were sent for list 13 and four are kept.
  EXPECT_EQ(w->Records(0, 13).size(), 4u);
  SendList(0, 1, 3);
  // A category or list with no place in the store: its records go nowhere.
  ASSERT_TRUE(peer_.Send(82, 0, gp::RankListStart(20, 0)));
  // The record is sent although its list was refused. If the refused 82/0 left the former target
  // in place, "x" would be added to list 0 of category 1, which was selected just before.
  ASSERT_TRUE(peer_.Send(82, 1, gp::RankRecordBody({1, 2, 3, 4, 1, "x"})));
  ASSERT_TRUE(peer_.Send(82, 0, gp::RankListStart(0, 6)));
  ASSERT_TRUE(peer_.Send(82, 1, gp::RankRecordBody({1, 2, 3, 4, 1, "x"})));
  ASSERT_TRUE(Settle());
  // List 0 of category 1 still has its three records, and the transposed place, list 1 of category
  // 0, is empty, so the two indices are not mixed up.
  EXPECT_EQ(w->Records(0, 1).size(), 0u);
  EXPECT_EQ(w->Records(1, 0).size(), 3u);
  for (int c = 0; c < RankMenu::kCategories; ++c)
    for (int l = 0; l < RankMenu::kLists; ++l)
      for (const RankMenu::Record* r : w->Records(c, l)) EXPECT_NE(r->name, "x");
  // A name without its terminator ends with the message.
  ASSERT_TRUE(peer_.Send(82, 0, gp::RankListStart(2, 0)));
  // The first pop_back removes the terminator and the second the "f", so the name has to end with
  // the message as "abcde".
  std::vector<uint8_t> cut = gp::RankRecordBody({9, 1, 1, 1, 1, "abcdef"});
  cut.pop_back();
  cut.pop_back();
  ASSERT_TRUE(peer_.Send(82, 1, cut));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(w->Records(0, 2).size(), 1u);
  EXPECT_EQ(w->Records(0, 2)[0]->name, "abcde");
}

TEST_F(Rankings, ListAndCountryRequestsWaitAMinuteEach) {
  RankMenu* w = RankMenu::Current();
  RankMenu::Toggle();
  ASSERT_TRUE(AwaitFrame(82, 2, 3000));
  // Opening the window has already sent a request, so the steps below compare against this count.
  size_t sent = Sent(82, 2).size();
  // The list buttons: "order3" is list 2; a second click within the minute sends nothing.
  struct Step {
    const char* form;
    const char* button;
    uint32_t advance;
    int sends;
    uint16_t list;
    uint8_t category;
  } steps[] = {{"order", "order3", 0, 1, 2, 0},     {"order", "order3", 59000, 0, 2, 0},
               {"order", "page3a", 0, 1, 2, 2},     {"order", "page3a", 0, 0, 2, 2},
               {"order", "page1a", 0, 0, 2, 0},     {"order", "order3", 1000, 1, 2, 0}};
  for (const Step& s : steps) {
    // The minute runs for each pair of list and category. At 59 s the pair (2, 2) may be asked for
    // at once, while (2, 0), asked for at 0 s, is still refused; one more second makes 60 and it
    // is sent again.
    Advance(s.advance);
    ClickOn(s.form, s.button);
    ASSERT_TRUE(FlushSent());
    size_t now = Sent(82, 2).size();
    EXPECT_EQ(static_cast<int>(now - sent), s.sends) << s.button << " +" << s.advance;
    if (s.sends) {
      EXPECT_EQ(Sent(82, 2).back().body, RankRequest(kHeroId, s.list, s.category)) << s.button;
    }
    // The selection follows the click even when no request goes out, so the window can change
    // lists within the minute.
    EXPECT_EQ(w->currentList, s.list);
    EXPECT_EQ(w->currentCategory, s.category);
    sent = now;
  }
  // The list's header follows the list.
  EXPECT_EQ(Caption("order", "attribute"), "罪恶值");
  EXPECT_FALSE(FormNamed("order")->GetComponent("attribute2")->visible);
}

TEST_F(Rankings, PopularityBoardFillsFromTheStoreEveryTwoSeconds) {
  RenqibangMenu* board = RenqibangMenu::Current();
  ASSERT_NE(board, nullptr);
  ClickOn("map", "renqi");
  ASSERT_TRUE(AwaitFrame(82, 2, 3000));
  EXPECT_EQ(Sent(82, 2).back().body, RankRequest(kHeroId, 19, 1));
  ASSERT_TRUE(FormNamed("renqibang")->open);
  SendList(19, 1, 5);
  // The records are already stored, but the board copies them at its own two-second interval, so
  // it is still empty here.
  EXPECT_EQ(board->list->RowCount(), 0);
  Advance(2001);
  ASSERT_TRUE(FrameUntil([&] { return board->list->RowCount() == 5; }));
  EXPECT_STREQ(board->list->GetCell(0, 0), "1");
  EXPECT_STREQ(board->list->GetCell(4, 1), "玩家4");
  // Row 2 shows 100 - 2 = 98: the columns are rank, name and value.
  EXPECT_STREQ(board->list->GetCell(2, 2), "98");
  EXPECT_STREQ(board->list->GetRowIcon(0), "MB_DI01");
  // A record that stays the same object is not written again.
  board->list->SetCell(1, 1, "changed");
  Advance(2001);
  Frame();
  // The text written by hand survives a refresh, which shows that the board skips rows whose
  // record object is unchanged.
  EXPECT_STREQ(board->list->GetCell(1, 1), "changed");

  // D2 04 is 0x04D2, low byte first, so the own popularity reads 1234.
  ASSERT_TRUE(Deliver(64, 157, {0xD2, 0x04, 0, 0}));
  EXPECT_EQ(Caption("renqibang", "myrenqi"), "1234");
}

TEST_F(Rankings, EquipmentRankingPagesItsEntriesAndAsksForTheirItems) {
  ZhuangbeipaihangMenu* w = ZhuangbeipaihangMenu::Current();
  ASSERT_NE(w, nullptr);
  ZhuangbeipaihangMenu::Open();
  ASSERT_TRUE(AwaitFrame(82, 2, 3000));
  EXPECT_EQ(Sent(82, 2).back().body, RankRequest(kHeroId, 17, 0));
  for (const gp::EquipmentRecord& r : gp::SampleEquipment(17, 0)) ASSERT_TRUE(peer_.Send(82, 6, gp::EquipmentEntryBody(r)));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(w->list->RowCount(), 0);  // the page waits until the entries settle
  // The clock passes half a second after the last entry; then the page is built and the details of
  // its entries are asked for with 144/15.
  Advance(501);
  ASSERT_TRUE(AwaitFrame(144, 15, 3000));
  Draw();
  EXPECT_EQ(Caption("zhuangbeipaihang", "num"), "1/3");
  ASSERT_EQ(Sent(144, 15).size(), 1u);
  const std::vector<uint8_t> ask = Sent(144, 15)[0].body;
  ASSERT_EQ(ask.size(), 45u);
  // The request begins with the number of entries, and the first entry's id follows at offset 1.
  EXPECT_EQ(ask[0], 10);
  EXPECT_EQ(GetU32(ask.data() + 1), gp::SampleEquipment(17, 0)[0].entryId);
  EXPECT_EQ(w->list->RowCount(), 10);
  EXPECT_STREQ(w->list->GetCell(0, 2), "长剑");

  // The item detail arrives: the icon's tooltip shows the item.
  uint32_t first = gp::SampleEquipment(17, 0)[0].entryId;
  ASSERT_TRUE(Deliver(144, 14, gp::EquipmentDetailBody(first, 4200, 5000)));
  ASSERT_NE(w->RowEntry(0)->detail, nullptr);
  EXPECT_EQ(w->RowEntry(0)->detail->Durability(), 4200);
  // The watcher lambda captures nothing, so it writes into a static string. That string keeps its
  // text between calls and is cleared before each check.
  static std::string shown;
  shown.clear();
  SetItemTipWatcher([](int, int, const std::string& text, bool) { shown = text; });
  Component* icon = FormNamed("zhuangbeipaihang")->GetComponent("ico1");
  ASSERT_NE(icon->tipCallback, nullptr);
  EXPECT_TRUE(icon->tipCallback(icon, 100, 100, 255, icon->tipUser));
  EXPECT_NE(shown.find("长剑"), std::string::npos);
  EXPECT_EQ(shown.find("(已绑定)"), std::string::npos);
  // A bound piece: the whole item's tooltip says so.
  ASSERT_TRUE(Deliver(144, 14, gp::EquipmentDetailBody(first, 4200, 5000, 2)));
  shown.clear();
  EXPECT_TRUE(icon->tipCallback(icon, 100, 100, 255, icon->tipUser));
  EXPECT_NE(shown.find("装备绑定(已绑定)"), std::string::npos) << shown;
  // A detail cut short decodes nothing and is still taken.
  std::vector<uint8_t> cut = gp::EquipmentDetailBody(first, 1, 1);
  // Twenty bytes are too few to decode. The detail becomes null instead of keeping the earlier
  // item, so code that reads it must allow for null.
  cut.resize(20);
  ASSERT_TRUE(Deliver(144, 14, cut));
  EXPECT_EQ(w->RowEntry(0)->detail, nullptr);

  // Paging wraps both ways.
  const struct {
    const char* button;
    const char* shown;
  } turns[] = {{"right", "2/3"}, {"right", "3/3"}, {"right", "1/3"}, {"left", "3/3"}};
  // The turns run on from page 1 and end on page 3, which the row count below relies on: 23
  // entries leave 3 for the last page.
  for (const auto& t : turns) {
    ClickOn("zhuangbeipaihang", t.button);
    Draw();
    EXPECT_EQ(Caption("zhuangbeipaihang", "num"), t.shown) << t.button;
  }
  EXPECT_EQ(w->list->RowCount(), 3);  // ranks 21..23

  // The same tab again within ten seconds asks nothing and shows the stored entries.
  ASSERT_TRUE(FlushSent());
  size_t asked = Sent(82, 2).size();
  ClickOn("zhuangbeipaihang", "page2a");
  ClickOn("zhuangbeipaihang", "page1a");
  ASSERT_TRUE(FlushSent());
  // The clock has moved just 501 ms since category 0 was asked for, so returning to it uses the
  // stored entries; category 1 had not been asked for before.
  EXPECT_EQ(Sent(82, 2).size(), asked + 1);  // only category 1 was asked for
  EXPECT_EQ(w->list->RowCount(), 10);
  Advance(10001);
  ClickOn("zhuangbeipaihang", "gengxin");
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(82, 2).size(), asked + 2);
}

TEST_F(Rankings, EquipmentEntriesOutsideTheMapsAreIgnoredAndOwnersCutWhole) {
  ZhuangbeipaihangMenu* w = ZhuangbeipaihangMenu::Current();
  gp::EquipmentRecord r;
  r.entryId = 1, r.rank = 1, r.templateId = 1001, r.owner = "令狐冲令狐冲令狐冲";
  // Each pair breaks one bound: lists 19 and 16 lie on either side of 17 and 18, and category 5 is
  // one past the last.
  for (auto [list, category] : {std::pair<uint8_t, uint8_t>{19, 0}, {16, 0}, {17, 5}}) {
    r.list = list, r.category = category;
    ASSERT_TRUE(peer_.Send(82, 6, gp::EquipmentEntryBody(r)));
  }
  r.list = 18, r.category = 4;
  ASSERT_TRUE(peer_.Send(82, 6, gp::EquipmentEntryBody(r)));
  ASSERT_TRUE(Settle());
  int stored = 0;
  for (int m = 0; m < ZhuangbeipaihangMenu::kMaps; ++m) stored += static_cast<int>(w->Map(m).size());
  EXPECT_EQ(stored, 1);
  // The map index is (list - 17) * 5 + category, so list 18 with category 4 gives 5 + 4 = 9.
  ASSERT_EQ(w->Map(9).count(1), 1u);
  EXPECT_STREQ(w->Map(9).at(1)->owner, "令狐冲令狐冲令");
}

TEST_F(Rankings, RegistrationTakesOnlyLastingEquipment) {
  ZhuangbeipaihangMenu* w = ZhuangbeipaihangMenu::Current();
  ZbdengluMenu* reg = w->registration;
  ASSERT_NE(reg, nullptr);
  const struct {
    uint32_t serial;
    uint16_t templateId;
    const char* message;
  } cases[] = {{0, 0, "请放入装备"}, {9003, 1002, "请放入装备"}, {kLeasedSerial, 1090, "期限物品不可上榜"}};
  // Each refusal closes the window, so every case opens it anew. The item is put in by a direct
  // call, and the first case puts in none.
  for (const auto& c : cases) {
    ChatSystem::ClearSystemLines();
    reg->Open();
    ASSERT_TRUE(FormNamed("zbdenglu")->open);
    if (c.serial) reg->Put(c.serial, c.templateId);
    ClickOn("zbdenglu", "start");
    ASSERT_FALSE(SystemTexts().empty()) << c.serial;
    EXPECT_EQ(SystemTexts().back(), c.message);
    EXPECT_FALSE(FormNamed("zbdenglu")->open);
  }
  ASSERT_TRUE(FlushSent());
  // The refusals are decided on the client: after a flush the server has received no 73/96.
  EXPECT_TRUE(Sent(73, 96).empty());
  reg->Open();
  reg->Put(kLastingSerial, 1001);
  ClickOn("zbdenglu", "start");
  ASSERT_TRUE(AwaitFrame(73, 96, 3000));
  EXPECT_EQ(Sent(73, 96)[0].body, (std::vector<uint8_t>{0x8D, 0x23, 0, 0}));
}

class Contest : public Rankings {
 protected:
  // Job 9 and colour 7 are chosen to exercise the fallbacks: the page test expects the last job
  // name and the standard colour for them.
  gp::ContestRecord Entry(uint32_t id, uint8_t rank, uint8_t flag) {
    gp::ContestRecord r;
    r.id = id, r.rank = rank, r.listFlag = flag, r.name = "选手" + std::to_string(id), r.level = 30, r.job = 9;
    r.country = 2, r.colour = 7, r.family = "逍遥", r.show = "你好", r.web = "http://example.com/" + std::to_string(id);
    return r;
  }
  std::vector<uint8_t> PageRequest(uint16_t list, uint8_t first) {
    // Reuses the eight bytes of a ranking request, overwrites the closing zero with the first rank
    // wanted and appends the page size 12. Page 3 starts at 2 * 12 + 1 = 25.
    std::vector<uint8_t> b = RankRequest(kHeroId, list, 0);
    b[7] = first;
    b.push_back(12);
    return b;
  }
};

TEST_F(Contest, PagesAreAskedForOnceInThirtySecondsAndShowTheirRanks) {
  Order2Menu* w = Order2Menu::Current();
  ASSERT_NE(w, nullptr);
  Order2Menu::Open(0);
  ASSERT_TRUE(AwaitFrame(82, 4, 3000));
  EXPECT_EQ(Sent(82, 4).back().body, PageRequest(15, 1));
  ClickOn("order2", "page3");
  ASSERT_TRUE(FlushSent());
  ASSERT_EQ(Sent(82, 4).size(), 2u);
  EXPECT_EQ(Sent(82, 4).back().body, PageRequest(15, 25));
  ClickOn("order2", "page3");
  // The clicks fall at 0, 0 and 29 s, all within the thirty seconds, so the count stays at two:
  // one frame for page 1 and one for page 3.
  Advance(29000);
  ClickOn("order2", "page3");
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(82, 4).size(), 2u);

  // Rank 30 of list flag 1 belongs to tab 0's third page only.
  ASSERT_TRUE(Deliver(82, 3, gp::ContestEntryBody(Entry(300, 30, 1))));
  // Page 3 covers ranks 25 to 36, so rank 30 appears at once, while page 1 with ranks 1 to 12 must
  // not show it.
  EXPECT_TRUE(w->RowShows(300));
  ASSERT_EQ(w->list->RowCount(), 1);
  EXPECT_STREQ(w->list->GetCell(0, 3), "药");      // job 9 takes the last name
  EXPECT_EQ(w->list->GetRowColor(0), w->colours[0]);  // colour 7 takes the standard colour
  EXPECT_STREQ(w->list->GetCell(0, 2), "有");
  ClickOn("order2", "page1");
  EXPECT_FALSE(w->RowShows(300));
  ClickOn("order2", "btn22");
  ClickOn("order2", "page3");
  // The other tab is on the same page number, but the entry carries the first tab's flag and stays
  // hidden.
  EXPECT_FALSE(w->RowShows(300));
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(82, 4).back().body, PageRequest(16, 25));
}

TEST_F(Contest, SearchAsksTheServerAndTheReplyOpensTheView) {
  Order2Menu* w = Order2Menu::Current();
  Order2Menu::Open(0);
  ClickOn("order2", "btn3");
  ASSERT_TRUE(FormNamed("enterbox2")->open);
  FormNamed("enterbox2")->GetComponent("bar")->SetCaption("12345", 0);
  ClickOn("enterbox2", "chazhao");
  ASSERT_TRUE(AwaitFrame(82, 5, 3000));
  std::vector<uint8_t> expected = {kHeroId, 0, 0, 0, '1', '2', '3', '4', '5', 0, 0};
  EXPECT_EQ(Sent(82, 5)[0].body, expected);
  EXPECT_FALSE(FormNamed("enterbox2")->open);
  // This 82/3 answers the search: it opens the view and is not put into the tab's store. The next
  // one, with no search waiting, is stored as usual.
  ASSERT_TRUE(Deliver(82, 3, gp::ContestEntryBody(Entry(12345, 5, 1))));
  EXPECT_TRUE(FormNamed("show2")->open);
  EXPECT_EQ(Caption("show2", "name"), "选手12345");
  EXPECT_FALSE(w->RowShows(12345));
  EXPECT_TRUE(w->mapA.empty());
  // Now stored: a look-up of an entry of the tab asks nothing.
  ASSERT_TRUE(Deliver(82, 3, gp::ContestEntryBody(Entry(777, 3, 1))));
  FormNamed("show2")->Close(true);
  ASSERT_TRUE(FlushSent());
  Order2Menu::ViewPlayer(777);
  ASSERT_TRUE(FlushSent());
  // The count is still the one from the search, so the view of 777 was filled from the store.
  EXPECT_EQ(Sent(82, 5).size(), 1u);
  EXPECT_EQ(Caption("show2", "name"), "选手777");
}

TEST_F(Contest, VotingNeedsTheFlowerAndTheOwnEntryIsEdited) {
  Order2Menu* w = Order2Menu::Current();
  Order2Menu::Open(1);
  // List flag 0 places the entry in tab 1, as flag 1 does for tab 0. The row must be selected
  // before voting, since the selection decides who gets the vote.
  ASSERT_TRUE(Deliver(82, 3, gp::ContestEntryBody(Entry(88, 1, 0))));
  ASSERT_TRUE(w->RowShows(88));
  w->list->Select(0);
  ClickOn("order2", "btn4");
  ASSERT_TRUE(FormNamed("enterbox2")->open);
  ChatSystem::ClearSystemLines();
  ClickOn("enterbox2", "yes");
  ASSERT_FALSE(SystemTexts().empty());
  EXPECT_EQ(SystemTexts().back(), "缺少投票所需物品美人花");
  // A refused vote leaves the box open, so the same box can be confirmed again once the flower has
  // arrived.
  EXPECT_TRUE(FormNamed("enterbox2")->open);
  gp::WireItem flower;
  flower.serial = kVoteSerial, flower.templateId = 37221, flower.cell = 22, flower.count = 3;
  ASSERT_TRUE(Deliver(73, 4, gp::WireItemBytes(flower)));
  ClickOn("enterbox2", "yes");
  ASSERT_TRUE(AwaitFrame(65, 80, 3000));
  EXPECT_EQ(Sent(65, 80)[0].body, (std::vector<uint8_t>{88, 0, 0, 0, 0}));
  EXPECT_FALSE(FormNamed("enterbox2")->open);

  // The own entry: its text is edited and saved.
  Order2Menu::Open(0);
  // The own entry needs flag 1 here because tab 0 is open now. For the hero's own id the view
  // offers editing in place of voting.
  ASSERT_TRUE(Deliver(82, 3, gp::ContestEntryBody(Entry(kHeroId, 2, 1))));
  Order2Menu::ViewPlayer(kHeroId);
  ASSERT_TRUE(FormNamed("show2")->open);
  EXPECT_TRUE(FormNamed("show2")->GetComponent("bianji")->visible);
  EXPECT_FALSE(FormNamed("show2")->GetComponent("toupiao")->visible);
  EXPECT_TRUE(FormNamed("show2")->GetComponent("show")->enabled);
  FormNamed("show2")->GetComponent("show")->SetCaption("新宣言", 0);
  ChatSystem::ClearSystemLines();
  ClickOn("show2", "bianji");
  ASSERT_TRUE(AwaitFrame(65, 81, 3000));
  std::vector<uint8_t> text = {kHeroId, 0, 0, 0};
  std::string said = "新宣言";
  text.insert(text.end(), said.begin(), said.end());
  text.push_back(0);
  text.push_back(0);
  // The saved text goes out as the own id, the bytes of the text and two zeros.
  EXPECT_EQ(Sent(65, 81)[0].body, text);
  ASSERT_FALSE(SystemTexts().empty());
  // The success line appears as soon as the request is sent; the test delivers no answer from the
  // server.
  EXPECT_EQ(SystemTexts().back(), "修改成功");
  EXPECT_FALSE(FormNamed("show2")->open);
}

TEST_F(Contest, TheWebPageOpensOnlyForHttpAddresses) {
  std::string stub = dir_.path() + "/opener.sh";
  std::string out = dir_.path() + "/opened.txt";
  {
    std::ofstream s(stub);
    s << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << out << "'\n";
  }
  ASSERT_EQ(::chmod(stub.c_str(), 0755), 0);
  plat::sys::SetUrlOpener(stub);
  Order2Menu* w = Order2Menu::Current();
  Order2Menu::Open(0);
  gp::ContestRecord local = Entry(41, 4, 1);
  local.web = "file:///etc/passwd";
  gp::ContestRecord web = Entry(42, 5, 1);
  // The space and the semicolon show whether the address reaches the opener as one unbroken
  // argument.
  web.web = "http://example.com/a b;c";
  ASSERT_TRUE(Deliver(82, 3, gp::ContestEntryBody(local)));
  ASSERT_TRUE(Deliver(82, 3, gp::ContestEntryBody(web)));
  Order2Menu::ViewPlayer(41);
  ClickOn("show2", "chakan");
  Order2Menu::ViewPlayer(42);
  ClickOn("show2", "chakan");
  auto read = [&] {
    std::ifstream in(out);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The opener is a separate script that finishes in its own time, so the file is polled while
  // frames keep running.
  ASSERT_TRUE(FrameUntil([&] { return !read().empty(); }, 5000));
  EXPECT_EQ(read(), "http://example.com/a b;c\n");
  (void)w;
}

}  // namespace

namespace {

// Ranks are one byte: 300 records give 26 pages, and the last of them shows
// ranks 251..255, never ranks 1.. again.
TEST_F(Rankings, EquipmentPagesStopAtTheLastRankOfAByte) {
  ZhuangbeipaihangMenu* w = ZhuangbeipaihangMenu::Current();
  ASSERT_NE(w, nullptr);
  ZhuangbeipaihangMenu::Open();
  ASSERT_TRUE(AwaitFrame(82, 2, 3000));
  for (int n = 1; n <= 300; ++n) {
    gp::EquipmentRecord r;
    // The cast wraps the rank: n = 256 gives 0, and 257 to 300 repeat ranks 1 to 44 under new
    // entry ids. That leaves 256 different ranks, and 256 / 10 rounded up is 26 pages.
    r.entryId = 90000u + static_cast<uint32_t>(n), r.rank = static_cast<uint8_t>(n), r.list = 17, r.category = 0;
    r.templateId = 1001, r.owner = "甲";
    ASSERT_TRUE(peer_.Send(82, 6, gp::EquipmentEntryBody(r)));
  }
  ASSERT_TRUE(Settle());
  Advance(501);
  Frame();
  Draw();
  EXPECT_EQ(Caption("zhuangbeipaihang", "num"), "1/26");
  ClickOn("zhuangbeipaihang", "left");
  Draw();
  EXPECT_EQ(Caption("zhuangbeipaihang", "num"), "26/26");
  // Page 26 would cover ranks 251 to 260, but a byte ends at 255, so five rows remain.
  ASSERT_EQ(w->list->RowCount(), 5);
  EXPECT_STREQ(w->list->GetCell(0, 0), "251");
  EXPECT_STREQ(w->list->GetCell(4, 0), "255");
}

}  // namespace
