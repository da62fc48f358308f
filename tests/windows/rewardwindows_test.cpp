// The timed and item windows in the running game stage against the scripted
// server, with the fake clock: the mount and fashion renewal, the
// country-war support request, the dream-state panel, the recall window,
// the newbie gift table and reward window, the offline-experience window and
// the character-transfer query. Each is driven by the server's messages and
// the player's clicks, and judged by the frames it sends and what it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/src/data/StateList.h"
#include "client/src/map/DragItem.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/net/GameMenu.h"
#include "client/src/net/login/LineChangeMenu.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/windows/activities/GhostStateComp.h"
#include "client/src/windows/activities/LixianjingyanMenu.h"
#include "client/src/windows/activities/NewbieGiftTable.h"
#include "client/src/windows/activities/SupportRequest.h"
#include "client/src/windows/activities/XinshoujiangliMenu.h"
#include "client/src/windows/activities/ZhaohuiMenu.h"
#include "client/src/windows/activities/ZuoqiyanshiMenu.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/HudMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/RewardMessages.h"

namespace {

namespace gp = gamepeer;

// One serial for each item the windows are tried with. They differ from one another because the
// tests look items up by serial, both in the bag and in the frames sent.
constexpr uint32_t kMountSerial = 7001, kFashionSerial = 7002, kPermanentSerial = 7003, kStoneSerial = 7004,
                   kTokenSerial = 7005, kPillSerial = 7006;

class RewardWindows : public testsupport::ItemStageHarness {
 protected:
  // Called while the harness sets up, so pills_ must have its value before the base SetUp runs;
  // changing it later has no effect on the bag.
  std::vector<gp::WireItem> Items() override {
    std::vector<gp::WireItem> items = gp::WorldItems();
    auto add = [&](uint32_t serial, uint32_t templateId, uint16_t cell, uint16_t count) {
      gp::WireItem w;
      w.serial = serial, w.templateId = templateId, w.place = 245, w.cell = cell, w.count = count;
      items.push_back(w);
    };
    add(kMountSerial, gp::kRenewMount, 20, 1);
    add(kFashionSerial, gp::kRenewFashion, 21, 1);
    add(kPermanentSerial, gp::kPermanentMount, 22, 1);
    add(kStoneSerial, gp::kTimeStone, 23, 3);
    add(kTokenSerial, gp::kSupportToken, 24, 1);
    add(kPillSerial, gp::kFirstOfflinePill, 25, pills_);
    return items;
  }
  // Clicks the middle of the component and then runs one frame, so the effects of the click can be
  // checked right after the call. A failed assertion leaves this helper, not the test.
  void Press(Form* f, const char* name) {
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
    Frame();
  }
  // Drags the bag item of that serial onto a component (the bag's drag record, then a release there).
  void DropOn(Form* f, const char* name, uint32_t serial) {
    DragItemStart s;
    s.sourceId = static_cast<int32_t>(serial);
    s.kind = 1;
    s.source = 1;
    // An old drag record is cleared first, since Begin has to succeed. The click made by Press
    // then serves as the release over the component.
    DragItem::Clear();
    ASSERT_TRUE(DragItem::Begin(s));
    Press(f, name);
  }
  // Finds an item the bag owns even while a window holds it. InGrid, in contrast, looks through
  // the cells alone, so a held item is found here and not there.
  Item* BagItem(uint32_t serial) { return g_character->bag->FindBySerial(serial); }
  bool InGrid(uint32_t serial) {
    ItemSlots* slots = g_character->bag->m_slots;
    for (int i = 0; i < slots->GetCount(); ++i)
      if (slots->GetAt(i) && slots->GetAt(i)->m_serial == serial) return true;
    return false;
  }
  // Looks for the text as a part of any system line, so lines left by an earlier case would count
  // too; loops clear them before each case.
  bool Said(const std::string& text) {
    for (const std::string& t : SystemTexts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  // Flushes first so that frames still under way are counted. The result covers the test so far,
  // not just the time since the last call. EXPECT is used because a fatal assertion needs a void
  // function.
  std::vector<gp::Frame> Arrived(uint8_t main, uint8_t sub) {
    EXPECT_TRUE(FlushSent());
    return Sent(main, sub);
  }
  uint16_t pills_ = 3;
};

// ---------------------------------------------------------------- renewal

class Renewal : public RewardWindows {
 protected:
  // A fatal failure in the base SetUp returns from that function alone, hence the check before
  // going on. The message 146/0 creates the window and opens its mount page, while the fashion
  // page stays closed.
  void SetUp() override {
    RewardWindows::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Deliver(146, 0, {}));
    w_ = g_mainMenu->zuoqiyanshiMenu;
    ASSERT_NE(w_, nullptr) << "146/0 makes the window";
    mount_ = ui_->GetForm("zuoqiyanshi");
    fashion_ = ui_->GetForm("shizhuangyanshi");
    ASSERT_TRUE(mount_ && mount_->open);
    ASSERT_FALSE(fashion_->open);
  }
  ZuoqiyanshiMenu* w_ = nullptr;
  Form* mount_ = nullptr;
  Form* fashion_ = nullptr;
};

TEST_F(Renewal, AMountIsRenewedAfterTheConfirmationAndTheThreeSecondBar) {
  DropOn(mount_, "zuoqi", kMountSerial);
  // Holding moves the item out of its cell but not out of the bag: it is still found by serial.
  ASSERT_EQ(w_->Held(), BagItem(kMountSerial));
  EXPECT_FALSE(InGrid(kMountSerial)) << "held, the item is out of the bag's grid";
  Frame();
  // The bag holds 3 stones and the chosen term costs 2, so the renewal can go ahead.
  EXPECT_EQ(w_->owned[0], 3);
  EXPECT_EQ(w_->needed[0], 2);
  Press(mount_, "start");
  MsgBox* box = MsgBox::Current();
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->title(), "延长期限");
  EXPECT_STREQ(box->text(), " 骏马将延长期限时间，确定延时吗？");
  ClickBox("queding");
  Frame();
  ASSERT_EQ(w_->busy, 1);
  EXPECT_TRUE(mount_->GetComponent("timebar")->visible);
  EXPECT_TRUE(w_->bars[0]->component->visible);

  // While the bar runs, the tabs, "start" and the way back to the bag do nothing.
  Press(mount_, "szyanshi2");
  EXPECT_EQ(w_->page, 0);
  EXPECT_FALSE(w_->ReturnItem());
  // Records whether a box is open before "start" is pressed, so the check is that the press
  // changes nothing.
  int boxes = MsgBox::Current() ? 1 : 0;
  Press(mount_, "start");
  EXPECT_EQ(MsgBox::Current() ? 1 : 0, boxes);
  EXPECT_TRUE(Arrived(146, 2).empty());

  // One millisecond past the three seconds; the frame after it ends the bar and sends the request.
  // Until then no 146/2 had gone out.
  clock_.Advance(3001);
  Frame();
  EXPECT_EQ(w_->busy, 0);
  EXPECT_FALSE(mount_->GetComponent("timebar")->visible);
  std::vector<gp::Frame> sent = Arrived(146, 2);
  ASSERT_EQ(sent.size(), 1u);
  gp::RenewItem r;
  ASSERT_TRUE(gp::ReadRenewItem(sent[0], &r)) << "12 bytes";
  EXPECT_EQ(r.serial, kMountSerial);
  // The request repeats the chosen term, 7 days for 2 stones, along with the serial of the held
  // item.
  EXPECT_EQ(r.days, 7u);
  EXPECT_EQ(r.stones, 2u);
  EXPECT_EQ(w_->Held(), BagItem(kMountSerial)) << "the item stays held after the request";

  // The server closes the window: the item goes back to the bag.
  ASSERT_TRUE(Deliver(146, 1, {}));
  EXPECT_EQ(w_->Held(), nullptr);
  EXPECT_TRUE(InGrid(kMountSerial));
  EXPECT_FALSE(mount_->open);
  EXPECT_FALSE(w_->IsOpen());
}

// The server takes the held mount away (73/3) and closes the window (146/1)
// in the same batch of messages: nothing of the freed item goes back to the
// bag's grid, and the slot is empty.
TEST_F(Renewal, AnItemTakenAwayInTheBatchOfTheClosingIsNotPutBack) {
  DropOn(mount_, "zuoqi", kMountSerial);
  ASSERT_NE(w_->Held(), nullptr);
  // Counted while the mount is held and so out of the grid. The number must be the same
  // afterwards; one more would mean the removed item had been put back.
  const int cells = g_character->bag->m_slots->GetCount();
  int filled = 0;
  for (int i = 0; i < cells; ++i) filled += g_character->bag->m_slots->GetAt(i) != nullptr;
  // One bundle: the client queues both at once, so one frame handles both.
  ASSERT_TRUE(peer_.SendBundle({gp::BuildFrame(73, 3, gp::ItemSerial(kMountSerial), peer_.key()),
                                gp::BuildFrame(146, 1, {}, peer_.key())}));
  ASSERT_TRUE(Settle());
  // The item is gone from the bag, and the window's slot must not keep a pointer to it: both Held
  // and HoldsItem are checked.
  EXPECT_EQ(BagItem(kMountSerial), nullptr);
  EXPECT_EQ(w_->Held(), nullptr);
  EXPECT_FALSE(w_->HoldsItem());
  EXPECT_FALSE(mount_->open);
  int after = 0;
  for (int i = 0; i < g_character->bag->m_slots->GetCount(); ++i) after += g_character->bag->m_slots->GetAt(i) != nullptr;
  EXPECT_EQ(after, filled) << "the grid got an item back";
}

// Each case goes as far as pressing "start" and ends in a system line instead of a box. An item of
// the wrong kind is not even taken into the slot; too few stones or a permanent item is noticed
// later, with the item held.
TEST_F(Renewal, RefusalsAreLocalAndSendNothing) {
  struct Case {
    const char* name;
    Form* form;
    uint32_t serial;
    int option;
    const char* said;  // null: the item is held and the box asks
    bool held;
  } cases[] = {
      {"fashion on the mount page", mount_, kFashionSerial, 0, "该物品不是坐骑。", false},
      {"too few stones", mount_, kMountSerial, 1, "您的光阴石不足", true},
      {"permanent", mount_, kPermanentSerial, 0, "该物品为永久物品", true},
      {"mount on the fashion page", fashion_, kMountSerial, 0, "该物品不是时装。", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatSystem::ClearSystemLines();
    w_->ShowPage(c.form == mount_ ? 0 : 1);
    ASSERT_TRUE(c.form->open);
    // Option 1 costs more than the 3 stones in the bag, which brings about the second case.
    w_->SelectOption(w_->page, c.option);
    DropOn(c.form, c.form == mount_ ? "zuoqi" : "shizhuang", c.serial);
    EXPECT_EQ(w_->Held() != nullptr, c.held);
    Frame();
    Press(c.form, "start");
    EXPECT_TRUE(Said(c.said));
    EXPECT_EQ(MsgBox::Current(), nullptr);
    // Two presses on the slot within half a second return the item, so the clock moves on before
    // the next case drops its own. ReturnItem then empties the slot for it.
    clock_.Advance(1000);
    w_->ReturnItem();
  }
  EXPECT_TRUE(Arrived(146, 2).empty());
}

TEST_F(Renewal, ASecondClickWithinHalfASecondReturnsTheItem) {
  // The longer gap comes first: 600 ms leaves the item held, so the second round starts with it in
  // place and 400 ms sends it back.
  for (uint32_t gap : {600u, 400u}) {
    SCOPED_TRACE(gap);
    if (!w_->Held()) DropOn(mount_, "zuoqi", kMountSerial);
    ASSERT_NE(w_->Held(), nullptr);
    // Keeps the press of the drop, or of the previous round, from counting as the first half of
    // the pair.
    clock_.Advance(1000);
    Press(mount_, "zuoqi");
    clock_.Advance(gap);
    Press(mount_, "zuoqi");
    EXPECT_EQ(w_->Held() == nullptr, gap < 500);
    EXPECT_EQ(InGrid(kMountSerial), gap < 500);
  }
}

TEST_F(Renewal, TheStoneCountFollowsTheBagWithin25Frames) {
  Frame();
  EXPECT_EQ(w_->owned[0], 3);
  gp::WireItem more;
  more.serial = 7100, more.templateId = gp::kTimeStone, more.place = 245, more.cell = 30, more.count = 4;
  ASSERT_TRUE(Deliver(73, 4, gp::WireItemBytes(more)));
  // The count is not expected at once, but it must be right after 25 frames: 3 + 4 = 7, and for
  // both pages.
  for (int i = 0; i < 25; ++i) Frame();
  EXPECT_EQ(w_->owned[0], 7);
  EXPECT_EQ(w_->owned[1], 7);
}

// ---------------------------------------------------------------- support

class Support : public RewardWindows {
 protected:
  // Goes through the script's double-click handler, the same call for each use, and runs a frame
  // so that a box or a refusal is there to be checked.
  void UseToken() {
    Item* token = BagItem(kTokenSerial);
    ASSERT_NE(token, nullptr);
    ASSERT_NE(CScript::Instance(), nullptr);
    CScript::Instance()->HandleItemDoubleClick(token);
    Frame();
  }
  // A complete notice that tests vary one field at a time. Map 1 is known to the client and
  // appears as "sample1" in the text.
  gp::KillNotice Notice() {
    gp::KillNotice k;
    k.mapId = 1, k.x = 30, k.y = 40, k.killerCountry = 2, k.target = 555;
    k.victim = "阿明", k.killer = "恶霸";
    return k;
  }
};

TEST_F(Support, OnlyARankedPlayerWithANoticeIsAskedAndOkSendsTheTarget) {
  // Rank 0 and rank 5 are refused even with a notice, and rank 1 is refused without one, so both
  // conditions are needed.
  struct Case {
    int rank;
    bool notice;
    const char* said;
  } cases[] = {{0, true, "您的官衔没有达到要求"}, {5, true, "您的官衔没有达到要求"}, {1, false, "没有可支援的对象"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    ChatSystem::ClearSystemLines();
    // Drops the notice of the previous case; without this the third case would still have a target
    // to support.
    SupportRequest::Clear();
    if (c.notice) ASSERT_TRUE(Deliver(64, 128, gp::KillNoticeBody(Notice())));
    g_character->meritRank = static_cast<uint8_t>(c.rank);
    UseToken();
    EXPECT_TRUE(Said(c.said));
    EXPECT_EQ(MsgBox::Current(), nullptr);
  }
  ASSERT_TRUE(Deliver(64, 128, gp::KillNoticeBody(Notice())));
  g_character->meritRank = 1;
  UseToken();
  MsgBox* first = MsgBox::Current();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->title(), "提示");
  EXPECT_STREQ(first->text(), "阿明 在 sample1(30,40) 被 [万梁]恶霸 击杀!\n是否支援?(将消耗支援令箭)");
  // The token again replaces the box; Cancel keeps the notice.
  UseToken();
  ASSERT_NE(MsgBox::Current(), nullptr);
  // The second use leaves one current box, and it is the one SupportRequest refers to, so the
  // answer reaches the right box.
  EXPECT_EQ(SupportRequest::Box(), MsgBox::Current());
  ClickBox("quxiao");
  Frame();
  // Cancel sends nothing and keeps target 555, so the token can be used again below without a new
  // notice.
  EXPECT_EQ(SupportRequest::Target(), 555);
  EXPECT_TRUE(Arrived(64, 129).empty());
  UseToken();
  ClickBox("queding");
  Frame();
  std::vector<gp::Frame> sent = Arrived(64, 129);
  ASSERT_EQ(sent.size(), 1u);
  int32_t target = 0;
  ASSERT_TRUE(gp::ReadSupportRequest(sent[0], &target));
  EXPECT_EQ(target, 555);
}

TEST_F(Support, NamesEndAtTheirFieldsAndAnUnknownMapIsIgnored) {
  gp::KillNotice k = Notice();
  k.victim = std::string(20, 'V');  // fills its field without a zero
  ASSERT_TRUE(Deliver(64, 128, gp::KillNoticeBody(k)));
  EXPECT_STREQ(SupportRequest::Text(), (std::string(20, 'V') + " 在 sample1(30,40) 被 [万梁]恶霸 击杀!\n是否支援?(将消耗支援令箭)").c_str());
  // The killer's name runs to the message's end when it has no zero.
  std::vector<uint8_t> body = gp::KillNoticeBody(Notice());
  // Removes the closing zero of the killer's name; the name then has to end where the message
  // does.
  body.pop_back();
  ASSERT_TRUE(Deliver(64, 128, body));
  EXPECT_NE(std::strstr(SupportRequest::Text(), "[万梁]恶霸 击杀!"), nullptr);
  // A very long killer's name is cut to the notice's 1024 bytes.
  gp::KillNotice longName = Notice();
  longName.killer = std::string(1500, 'K');
  ASSERT_TRUE(Deliver(64, 128, gp::KillNoticeBody(longName)));
  // The 1500-byte name would overrun the text, so it stops at 1023 characters plus the terminating
  // zero.
  EXPECT_EQ(std::strlen(SupportRequest::Text()), SupportRequest::kTextSize - 1);
  gp::KillNotice elsewhere = Notice();
  elsewhere.mapId = 999, elsewhere.target = 777;
  ASSERT_TRUE(Deliver(64, 128, gp::KillNoticeBody(elsewhere)));
  // The notice for map 999 is dropped whole: the target is still 555 from the notices before it,
  // not 777.
  EXPECT_EQ(SupportRequest::Target(), 555);
}

// ---------------------------------------------------------------- dream state and recall

TEST_F(RewardWindows, TheDreamPanelCountsDownAndWakingAsksTheServer) {
  // The hero keeps only the states the table knows.
  g_stateClientTable = new StateClientTable();
  ASSERT_TRUE(g_stateClientTable->Load("data\\Effect\\StateClient.txt"));
  // A local guard whose destructor frees the table on any way out, including the early return of a
  // failed ASSERT, so no later test finds the pointer set.
  struct TableGoes {
    ~TableGoes() {
      StateClientTable::Free(g_stateClientTable);
      g_stateClientTable = nullptr;
    }
  } tableGoes;
  Form* f = ui_->GetForm("youhunzhuangtai");
  ASSERT_NE(f, nullptr);
  struct Case {
    uint8_t counting;
    const char* caption;
  } cases[] = {{0, "N/A"}, {1, "0"}};
  // Both cases have duration 0; the counting flag alone decides between "N/A" and a remaining time
  // of 0.
  for (const Case& c : cases) {
    gp::StateAdd s;
    s.stateId = 9706, s.objectId = kHeroId, s.kind = hero_->m_kind, s.duration = 0, s.counting = c.counting;
    ASSERT_TRUE(Deliver(101, 0, gp::StateAddBody(s)));
    ASSERT_EQ(GhostStateComp::Shown(), 9706);
    EXPECT_TRUE(f->open);
    f->alpha = 255;
    GameStage::Draw();
    EXPECT_STREQ(f->GetComponent("daojishi")->Caption(), c.caption) << int(c.counting);
    // Taking the state away hides the panel, so the next case starts from nothing shown.
    ASSERT_TRUE(Deliver(101, 1, gp::StateRemove(9706, kHeroId, hero_->m_kind, 0)));
    EXPECT_EQ(GhostStateComp::Shown(), 0);
  }
  gp::StateAdd s;
  s.stateId = 9710, s.objectId = kHeroId, s.kind = hero_->m_kind, s.duration = 2500;
  ASSERT_TRUE(Deliver(101, 0, gp::StateAddBody(s)));
  f->alpha = 255;
  // The small form hides the wake button and the large one brings it back, so it can be pressed
  // below.
  Press(f, "min");
  EXPECT_FALSE(f->GetComponent("button")->visible);
  Press(f, "max");
  ASSERT_TRUE(f->GetComponent("button")->visible);
  Press(f, "button");
  std::vector<gp::Frame> sent = Arrived(101, 4);
  // Waking is a request: the client sends the state's id together with the hero's id and kind,
  // which must match the state the server gave.
  ASSERT_EQ(sent.size(), 1u);
  gp::StateCancel cancel;
  ASSERT_TRUE(gp::ReadStateCancel(sent[0], &cancel)) << "7 bytes";
  EXPECT_EQ(cancel.stateId, 9710);
  EXPECT_EQ(cancel.playerId, kHeroId);
  EXPECT_EQ(cancel.kind, hero_->m_kind);
}

TEST_F(RewardWindows, TheRecallWindowChecksTheNumberByPageAndKeepsItsItem) {
  ASSERT_TRUE(Deliver(65, 113, {}));
  Form* f = ui_->GetForm("zhaohui");
  ASSERT_TRUE(f && f->open);
  ZhaohuiMenu* w = g_mainMenu->zhaohuiMenu;
  // The window keeps the serial of the dropped item, and that serial survives closing and opening
  // again.
  DropOn(f, "item", kStoneSerial);
  EXPECT_EQ(w->serial, static_cast<int32_t>(kStoneSerial));
  Press(f, "close");
  EXPECT_FALSE(f->open);
  ASSERT_TRUE(Deliver(65, 113, {}));
  EXPECT_EQ(w->serial, static_cast<int32_t>(kStoneSerial)) << "the item survives a close";
  // Writes the number straight into the edit buffer if the field has one, otherwise into its
  // caption, as no keys are typed in this test.
  std::strcpy(w->number->editBuffer ? w->number->editBuffer : w->number->caption, "20");
  Press(f, "ok");
  std::vector<gp::Frame> sent = Arrived(65, 112);
  ASSERT_EQ(sent.size(), 1u);
  gp::RecallRequest r;
  ASSERT_TRUE(gp::ReadRecallRequest(sent[0], &r));
  EXPECT_EQ(r.serial, kStoneSerial);
  EXPECT_EQ(r.page, 0);
  EXPECT_EQ(r.number, 20);
  Press(f, "page2b");
  EXPECT_EQ(w->page, 1);
  EXPECT_TRUE(f->GetComponent("page2a")->visible);
  Press(f, "ok");
  EXPECT_TRUE(Said("数值有误!"));
  // The number 20 was accepted on page 0 and is refused on page 1. The total is still the one
  // frame from before, so the refusal sent nothing.
  EXPECT_EQ(Arrived(65, 112).size(), 1u);
}

// ---------------------------------------------------------------- newbie gifts

TEST(NewbieGiftTableFile, TheTotalSectionDecidesHowManySectionsAreRead) {
  testsupport::TempDir dir;
  // Without a TOTAL section, 100 is the last section read and 101 is left out. TOTAL without
  // TOTALNUM leaves section 0 alone. TOTALNUM=3 reads 0 to 3, passing over the missing 1 and
  // keeping the empty 3.
  struct Case {
    const char* text;
    std::vector<int> sections;
  } cases[] = {
      {"[0]\nITEM=1\nTIME=5\n[100]\nITEM=2\n[101]\nITEM=3\n", {0, 100}},
      {"[TOTAL]\nX=1\n[0]\nITEM=1\n[1]\nITEM=2\n", {0}},
      {"[TOTAL]\nTOTALNUM=3\n[0]\nITEM=1\n[2]\nITEM=7\nTIME=-1\n[3]\n", {0, 2, 3}},
  };
  for (const Case& c : cases) {
    dir.Write("gift.ini", c.text);
    NewbieGiftTable* t = NewbieGiftTable::Create();
    ASSERT_TRUE(t->Load("gift.ini"));
    std::vector<int> read;
    for (const NewbieGiftTable::Gift& g : t->gifts) read.push_back(g.section);
    EXPECT_EQ(read, c.sections) << c.text;
    NewbieGiftTable::Free(t);
  }
  NewbieGiftTable* t = NewbieGiftTable::Create();
  // A file that cannot be found makes Load return false; the table still exists and has to be
  // freed.
  EXPECT_FALSE(t->Load("none.ini"));
  NewbieGiftTable::Free(t);
}

TEST_F(RewardWindows, TheGameMenuAndTheLineChangeCloseTheGiftWindow) {
  Form* f = ui_->GetForm("xinshoujiangli");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(g_lineChangeMenu, nullptr);
  ASSERT_TRUE(Deliver(64, 135, gp::NewbieGiftBody({1, 1080, 5})));
  XinshoujiangliMenu::Toggle();
  ASSERT_TRUE(f->open);
  GameMenu::Toggle();
  EXPECT_FALSE(f->open) << "the game menu";
  // Closes the game menu again so that the gift window can be reopened for the second half, which
  // tries the line change.
  GameMenu::Toggle();
  XinshoujiangliMenu::Toggle();
  ASSERT_TRUE(f->open);
  g_lineChangeMenu->Toggle();
  EXPECT_FALSE(f->open) << "the line change";
  g_lineChangeMenu->Toggle();
}

// The map frame's "jiangli": the countdown form while no gift is pending,
// the gift window once the server holds one.
TEST_F(RewardWindows, TheMapFramesRewardButtonOpensTheCountdownOrThePendingGift) {
  Form* map = ui_->GetForm("map");
  Form* countdown = ui_->GetForm("takegoosTime");
  Form* gift = ui_->GetForm("xinshoujiangli");
  ASSERT_TRUE(map && countdown && gift);
  // Brings both forms to a known state first, because the button toggles and the result depends on
  // what is open.
  if (!map->open) map->Open(true);
  if (countdown->open) countdown->Close(true);
  Press(map, "jiangli");
  EXPECT_TRUE(countdown->open);
  EXPECT_FALSE(gift->open);
  Press(map, "jiangli");
  EXPECT_FALSE(countdown->open) << "a second press closes it";
  // From here on a gift is pending, and the same button opens the gift window instead of the
  // countdown.
  ASSERT_TRUE(Deliver(64, 135, gp::NewbieGiftBody({1, 1080, 5})));
  Press(map, "jiangli");
  EXPECT_TRUE(gift->open);
  EXPECT_FALSE(countdown->open);
  Press(map, "jiangli");
  EXPECT_FALSE(gift->open);
}

TEST_F(RewardWindows, TheGiftCountsDownAndIsClaimedOnlyOnceTheServerSaysReady) {
  Form* f = ui_->GetForm("xinshoujiangli");
  ASSERT_NE(f, nullptr);
  Component* claim = f->GetComponent("lingqu1");
  // The three values are the gift's index, its item and the seconds left; index and item come back
  // in the answer below.
  ASSERT_TRUE(Deliver(64, 135, gp::NewbieGiftBody({1, 1080, 5})));
  f->Open(true);
  GameStage::Draw();
  EXPECT_STREQ(f->GetComponent("s01")->Caption(), "00:00:05");
  EXPECT_FALSE(claim->enabled);
  // Two seconds past the deadline without the ready message.
  clock_.Advance(7000);
  GameStage::Draw();
  // 5 - 7 = -2: the countdown runs on below zero. The time running out does not enable the button;
  // that takes the server's 64/136.
  EXPECT_STREQ(f->GetComponent("s01")->Caption(), "00:00:-2");
  EXPECT_FALSE(claim->enabled);
  Press(f, "lingqu1");
  EXPECT_TRUE(Arrived(64, 136).empty());
  // A short gift message changes nothing.
  ASSERT_TRUE(Deliver(64, 138, {2, 0, 0}));
  // The three-byte message is dropped whole, so the pending item is still 1080.
  EXPECT_EQ(XinshoujiangliMenu::giftItem, 1080);
  ASSERT_TRUE(Deliver(64, 136, {}));
  EXPECT_TRUE(claim->enabled);
  EXPECT_TRUE(f->GetComponent("del01")->enabled);
  Press(f, "lingqu1");
  // The number 64/136 is used both ways: from the server it means ready, from the client it is the
  // answer. The list here holds what the client sent.
  std::vector<gp::Frame> sent = Arrived(64, 136);
  ASSERT_EQ(sent.size(), 1u);
  gp::GiftAnswer a;
  ASSERT_TRUE(gp::ReadGiftAnswer(sent[0], &a)) << "5 bytes";
  EXPECT_TRUE(a.claim);
  EXPECT_EQ(a.index, 1);
  EXPECT_EQ(a.item, 1080);
  // The next gift disables the buttons again; an all-zero one closes the window.
  ASSERT_TRUE(Deliver(64, 138, gp::NewbieGiftBody({2, 1081, 10})));
  EXPECT_FALSE(claim->enabled);
  EXPECT_TRUE(f->open);
  ASSERT_TRUE(Deliver(64, 135, gp::NewbieGiftBody({0, 0, 0})));
  EXPECT_FALSE(f->open);
}

// ---------------------------------------------------------------- offline experience

class Offline : public RewardWindows {
 protected:
  void SetUp() override {
    RewardWindows::SetUp();
    if (HasFatalFailure()) return;
    // The window lists the pills whose templates exist when it is made: made
    // again now that the templates are loaded.
    LixianjingyanMenu::Destroy(g_mainMenu->lixianjingyanMenu);
    // The main menu's pointer is replaced along with the fixture's, since the old window has just
    // been destroyed. A row of -1 would mean that the first pill is not listed.
    w_ = g_mainMenu->lixianjingyanMenu = LixianjingyanMenu::Create();
    ASSERT_NE(w_->rowOfKind[0], -1);
    f_ = ui_->GetForm("lixianjingyan");
    ASSERT_NE(f_, nullptr);
    // Enough to pay for the purchase tested below, which costs 99.
    g_character->goldIngots = 1000;
  }
  void ShowWith(uint32_t offline, uint32_t today) {
    ASSERT_TRUE(Deliver(64, 122, gp::OnlineSecondsBody(static_cast<int32_t>(offline), static_cast<int32_t>(today))));
    // Counts to buy left from an earlier call are cleared before Show works them out again, so
    // each case starts fresh.
    for (int32_t& n : w_->toBuy) n = 0;
    w_->Show();
    f_->Open(true);
  }
  LixianjingyanMenu* w_ = nullptr;
  Form* f_ = nullptr;
};

TEST_F(Offline, OnePillPerFiveHoursSplitBetweenUseAndBuy) {
  struct Case {
    // 18000 seconds are five hours. 90000 / 18000 = 5 pills: the bag's 3 are to be used and 2 are
    // to be bought. One second short of five hours gives none.
    uint32_t offline;
    int toUse, toBuy;
  } cases[] = {{17999, 0, 0}, {18000, 1, 0}, {36000, 2, 0}, {90000, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offline);
    ShowWith(c.offline, 100000);
    EXPECT_EQ(w_->toUse[0], c.toUse);
    EXPECT_EQ(w_->toBuy[0], c.toBuy);
    EXPECT_EQ(w_->toUse[0] + w_->toBuy[0], static_cast<int>(c.offline / 18000));
  }
}

// The experience bar's hint adds L x L x 150 for every whole offline hour.
TEST_F(Offline, TheExperienceBarCountsTheWholeOfflineHours) {
  Form* main1 = ui_->GetForm("Main1");
  ASSERT_NE(main1, nullptr);
  Component* exp = main1->GetComponent("EXP");
  ASSERT_NE(exp, nullptr);
  g_character->level = 12;
  for (uint32_t seconds : {3599u, 7300u}) {
    ShowWith(seconds, 100000);
    MainMenu::UpdateExpText(10, 100);
    ASSERT_NE(exp->hint, nullptr);
    // At level 12 one hour is worth 12 * 12 * 150 = 21600. 7300 seconds contain two whole hours,
    // hence 43200, and 3599 seconds contain none.
    const std::string expected = seconds < 3600 ? "(\xC0\xEB\xCF\xDF 0)" : "(\xC0\xEB\xCF\xDF 43200)";
    EXPECT_NE(std::string(exp->hint).find(expected), std::string::npos) << exp->hint;
  }
}

class OfflineOnePill : public Offline {
 protected:
  void SetUp() override {
    // Set before the base SetUp, because the bag is filled from Items() during it.
    pills_ = 1;
    Offline::SetUp();
  }
};

TEST_F(OfflineOnePill, OneHeldOfTwoAllowedMeansOneToUseAndOneToBuy) {
  ShowWith(36000, 100000);
  // 36000 / 18000 allows 2 pills; one is in the bag, so the other has to be bought.
  EXPECT_EQ(w_->toUse[0], 1);
  EXPECT_EQ(w_->toBuy[0], 1);
  Frame();
  EXPECT_STREQ(w_->list->GetCell(w_->rowOfKind[0], 2), "1");
  EXPECT_STREQ(w_->list->GetCell(w_->rowOfKind[0], 3), "1");
  EXPECT_STREQ(w_->list->GetCell(w_->rowOfKind[0], 4), "1");
  // Buying: the box, then 65/55 with the count at offset 9.
  Press(f_, "buy1");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "花费 99 元宝 \n购买 1 个 小离线经验丹\n 确定?");
  ClickBox("queding");
  Frame();
  std::vector<gp::Frame> sent = Arrived(65, 55);
  ASSERT_EQ(sent.size(), 1u);
  gp::PillPurchase p;
  ASSERT_TRUE(gp::ReadPillPurchase(sent[0], &p));
  EXPECT_TRUE(p.laidOut) << "18 + text length bytes";
  EXPECT_EQ(p.templateId, 35241u);
  EXPECT_EQ(p.count, 1u);
  // The hero's id appears twice in the frame, once as decimal text and once as a number.
  EXPECT_EQ(p.playerText, std::to_string(kHeroId));
  EXPECT_EQ(p.head, kHeroId);
}

TEST_F(Offline, ClampsUndoAStepPastTheLimitAndTheUseIsConfirmed) {
  ShowWith(36000, 100000);
  // The bag holds 3 pills, so a third could be used; it is the offline time, 36000 / 18000 = 2,
  // that stops the step.
  Press(f_, "right1");
  EXPECT_EQ(w_->toUse[0], 2) << "the next frame's clamps undo the step past the offline limit";
  // Above 126000 seconds the obtainable time is the server's value.
  ShowWith(130000, 7200);
  EXPECT_EQ(w_->TodaySeconds(), 7200u);
  ShowWith(120000, 90000);
  // Up to 126000 seconds the time is worked out on the client: 126000 - 120000 = 6000, and the
  // server's 90000 is not used.
  EXPECT_EQ(w_->TodaySeconds(), 6000u);
  // Restores the first case, two pills of five hours each, which gives the 10 hours in the
  // confirmation text.
  ShowWith(36000, 100000);
  Press(f_, "use1");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->title(), "操作提示");
  EXPECT_STREQ(MsgBox::Current()->text(),
               "使用 小离线经验丹 2 个,将扣除 10 小时离线时间, 一共可获得 108000 离线经验. 确定使用?");
  ClickBox("queding");
  Frame();
  std::vector<gp::Frame> sent = Arrived(73, 95);
  ASSERT_EQ(sent.size(), 1u);
  gp::PillUse u;
  ASSERT_TRUE(gp::ReadPillUse(sent[0], &u));
  EXPECT_EQ(u.templateId, 35241);
  EXPECT_EQ(u.count, 2);
}

TEST_F(Offline, TheOfflineTimesNeedTheirWholeMessage) {
  ASSERT_TRUE(Deliver(64, 122, gp::OnlineSecondsBody(36000, 5000)));
  EXPECT_EQ(w_->offlineSeconds, 36000u);
  // Five bytes are too short for both times, and neither is changed: a partly read message must
  // not update offlineSeconds alone.
  ASSERT_TRUE(Deliver(64, 122, {1, 2, 3, 4, 5}));
  EXPECT_EQ(w_->offlineSeconds, 36000u);
  EXPECT_EQ(w_->todaySeconds, 5000u);
}

// ---------------------------------------------------------------- transfer query

TEST_F(RewardWindows, TheTransferQuerySendsTheTypedIdAndReportsTheAnswer) {
  ASSERT_TRUE(Deliver(148, 4, {}));
  InputDialog* box = InputDialog::Current();
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->title(), "请输入待转移角色的角色ID：");
  // Fills in the text and sets the result directly, as confirming the dialog would; the next frame
  // picks the result up and sends the id.
  box->SetText("12345");
  box->SetResult(1);
  Frame();
  std::vector<gp::Frame> sent = Arrived(148, 5);
  ASSERT_EQ(sent.size(), 1u);
  int32_t id = 0;
  ASSERT_TRUE(gp::ReadTransferId(sent[0], &id));
  EXPECT_EQ(id, 12345);
  struct Case {
    std::vector<uint8_t> body;
    const char* said;
  } cases[] = {{gp::TransferResultBody(-1), "您要查询的角色不存在"},
               {gp::TransferResultBody(-2), "扣除所需物品失败"},
               {gp::TransferResultBody(0), "查询成功"}};
  for (const Case& c : cases) {
    // Cleared for each answer, so that Said cannot find the line of the case before.
    ChatSystem::ClearSystemLines();
    ASSERT_TRUE(Deliver(148, 6, c.body));
    EXPECT_TRUE(Said(c.said)) << c.said;
  }
  ChatSystem::ClearSystemLines();
  // Two FF bytes are the beginning of a -1. The answer is too short to count, so not even the
  // message for -1 appears.
  ASSERT_TRUE(Deliver(148, 6, {0xFF, 0xFF}));
  EXPECT_TRUE(SystemTexts().empty()) << "a short answer changes nothing";
}

}  // namespace
