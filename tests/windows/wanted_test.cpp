// The bounty board against the scripted server (opened by 84, fed 84/1,
// 84/5, 84/6; posting, accepting and raising sent as 84/2..4) and the
// play-time notices of 64/35 with their activation link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/src/map/map.h"
#include "client/src/render/Font.h"
#include "client/src/windows/chat/wantedMenu.h"
#include "client/src/windows/hud/FangchenmiMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SysxiaoxiMenu.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "platform/sys/shell.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/NoticeMessages.h"

namespace {

using gamepeer::WantedEntryBody;

class WantedStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    // The board's checks run each frame with the hero on a map.
    EnterMapOne();
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 0), nullptr);
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    std::strcpy(g_character->name, "Hero");
    SetMoney(20000, 0);
    ASSERT_TRUE(Deliver(84, 0, {}));
    ASSERT_NE(Board(), nullptr);
    form_ = ui_->GetForm("xuanshang");
    ASSERT_NE(form_, nullptr);
    ASSERT_TRUE(form_->open);
  }
  WantedMenu* Board() { return static_cast<WantedMenu*>(g_character->npcMenus[NpcMenuHolder::kWantedSlot]); }
  void SetMoney(uint32_t bag, uint32_t warehouse) {
    std::vector<uint8_t> b(4);
    PutU32(b.data(), bag);
    ASSERT_TRUE(Deliver(73, 5, b));
    PutU32(b.data(), warehouse);
    ASSERT_TRUE(Deliver(73, 15, b));
  }
  void Entry(uint32_t id, uint32_t bounty, uint8_t online, const char* name, uint32_t elapsed = 0) {
    gamepeer::WantedEntry e;
    e.targetId = id, e.bounty = bounty, e.online = online, e.name = name, e.elapsed = elapsed;
    ASSERT_TRUE(Deliver(84, 1, WantedEntryBody(e)));
  }
  void Click(const char* name) {
    Component* c = form_->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(form_->x + c->x + 3, form_->y + c->y + 3);
    Frame();
  }
  void Fill(const char* name, const char* text) {
    Component* c = form_->GetComponent(name);
    ASSERT_NE(c, nullptr);
    c->SetCaption("", -1);
    ui_->SetFocus(c);
    desk_.Type(text);
    Frame();
    ui_->SetFocus(nullptr);
  }
  std::vector<gamepeer::WantedRequest> Requests(uint8_t sub) {
    std::vector<gamepeer::WantedRequest> out;
    for (const gamepeer::Frame& f : Sent(84, sub)) {
      gamepeer::WantedRequest r;
      if (gamepeer::ReadWantedRequest(f, &r)) out.push_back(r);
    }
    return out;
  }
  Form* form_ = nullptr;
};

TEST_F(WantedStage, PostingHoldsTheAmountBetweenTenThousandAndTheMoneyOwned) {
  struct Case {
    const char* typed;
    uint32_t sent;
  } cases[] = {{"5000", 10000}, {"15000", 15000}, {"999999", 20000}};
  for (const Case& c : cases) {
    size_t before = Requests(2).size();
    Fill("name", "Ann");
    Fill("money", c.typed);
    Click("post");
    ASSERT_TRUE(AwaitFrame(84, 2, 3000)) << c.typed;
    ASSERT_TRUE(FrameUntil([&] { return Requests(2).size() == before + 1; })) << c.typed;
    gamepeer::WantedRequest r = Requests(2).back();
    EXPECT_EQ(r.amount, c.sent) << c.typed;
    EXPECT_EQ(r.name, "Ann");
    EXPECT_EQ(r.bodySize, 3u + 5u);
  }
  // The warehouse's money counts too.
  SetMoney(20000, 5000);
  Fill("money", "999999");
  Click("post");
  ASSERT_TRUE(FrameUntil([&] { return Requests(2).size() == 4; }));
  EXPECT_EQ(Requests(2).back().amount, 25000u);

  // The hero's own name or id: a notice and nothing sent.
  for (const char* self : {"Hero", "7"}) {
    Fill("name", self);
    Click("post");
    ASSERT_NE(MsgBox::Current(), nullptr) << self;
    EXPECT_STREQ(MsgBox::Current()->text(), "不可追杀自己!");
    ClickBox("queding");
    Frame();
  }
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Requests(2).size(), 4u);
  // Too poor to post: the posting parts hide.
  SetMoney(9999, 0);
  Frame();
  EXPECT_FALSE(form_->GetComponent("post")->visible);
}

TEST_F(WantedStage, RowsSortByBountyAndASecondClickOpensTheDetails) {
  EXPECT_TRUE(Board()->entries().empty());
  Entry(5001, 50000, 1, "Ann", 90000);
  Entry(5002, 120000, 0, "Boss", 2160000);
  Entry(5003, 20000, 1, "Thief");
  ASSERT_EQ(Board()->entries().size(), 3u);
  EXPECT_EQ(Board()->entries()[0].name, "Boss");
  EXPECT_EQ(Board()->entries()[2].name, "Thief");
  // An update of a known target keeps its name and moves it.
  Entry(5003, 200000, 1, "Renamed");
  EXPECT_EQ(Board()->entries()[0].name, "Thief");
  EXPECT_EQ(WantedMenu::TimeLeft(2160000), "6天0小时0分0秒");
  EXPECT_EQ(WantedMenu::TimeLeft(15120000 - 90000 - 1500 - 25 - 1), "0天1小时1分1秒");
  EXPECT_EQ(WantedMenu::Detail(Board()->entries()[1]), "目标:Boss\n赏金:120000\n剩余时间:6天0小时0分0秒\n离线");

  Click("2");  // selects Boss
  EXPECT_EQ(Board()->selectedId(), 5002u);
  EXPECT_EQ(Board()->box(), nullptr);
  Click("1");  // another row only selects
  EXPECT_EQ(Board()->selectedId(), 5003u);
  EXPECT_EQ(Board()->box(), nullptr);
  Click("1");  // the selected row again: the details
  ASSERT_NE(Board()->box(), nullptr);
  MsgBox* box = MsgBox::Current();
  ASSERT_EQ(box, Board()->box());
  EXPECT_STREQ(box->title(), "资料");
  EXPECT_STREQ(box->text(), WantedMenu::Detail(Board()->entries()[0]).c_str());
  // "接受" (the first button) accepts the hunt; "加码" (the second) raises it, below.
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(84, 3, 3000));
  ASSERT_TRUE(FrameUntil([&] { return !Requests(3).empty(); }));
  EXPECT_EQ(Requests(3)[0].targetId, 5003u);

  // "加码" asks for the amount and sends it.
  Click("1");
  ASSERT_NE(Board()->box(), nullptr);
  ClickBox("quxiao");
  Frame();
  InputDialog* input = Board()->raiseInput();
  ASSERT_NE(input, nullptr);
  EXPECT_STREQ(input->GetText(), "1000");
  Component* yes = input->form()->GetComponent("yes");
  desk_.Click(input->form()->x + yes->x + 3, input->form()->y + yes->y + 3);
  Frame();
  ASSERT_TRUE(FrameUntil([&] { return !Requests(4).empty(); }));
  EXPECT_EQ(Requests(4)[0].targetId, 5003u);
  EXPECT_EQ(Requests(4)[0].amount, 1000u);
  EXPECT_EQ(Board()->raiseInput(), nullptr);

  // After 84/5 the hunt cannot be accepted.
  ASSERT_TRUE(Deliver(84, 5, {}));
  Click("1");
  ASSERT_NE(Board()->box(), nullptr);
  EXPECT_FALSE(MsgBox::Current()->form()->GetComponent("queding")->enabled);
}

TEST_F(WantedStage, ANoticeShowsItsBoxIsLeftUnconsumedAndCloseFreesTheBoard) {
  Entry(5001, 50000, 1, "Ann");
  Click("1");
  ASSERT_TRUE(Deliver(84, 6, gamepeer::WantedNoticeBody("悬赏成功")));
  EXPECT_EQ(Board()->selectedId(), 0u);
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "悬赏成功");
  // The holder hands the notice on.
  uint8_t frame[kFrameOverhead + 8] = {};
  WriteFrameHeader(frame, 4, 84, 6);
  std::memcpy(FrameBody(frame), "abc", 4);
  EXPECT_FALSE(NpcMenuHolder::OnPacket(g_character->npcMenus, frame, sizeof frame));
  // A text that runs to the frame's end without a terminator stops there.
  WriteFrameHeader(frame, 6, 84, 6);
  std::memcpy(FrameBody(frame), "abcdefgh", 8);
  NpcMenuHolder::OnPacket(g_character->npcMenus, frame, kFrameHeaderSize + 6);
  EXPECT_STREQ(MsgBox::Current()->text(), "abcdef");
  ClickBox("queding");
  Frame();
  // The entry's name likewise ends with the message.
  gamepeer::WantedEntry e;
  e.targetId = 6000, e.bounty = 1, e.name = "LongName";
  std::vector<uint8_t> body = WantedEntryBody(e);
  body.resize(body.size() - 5);  // "Long" and no terminator
  ASSERT_TRUE(Deliver(84, 1, body));
  EXPECT_EQ(Board()->entries().back().name, "Long");

  Click("close");
  ASSERT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(Board(), nullptr);
  EXPECT_FALSE(form_->open);
}

// ---- play-time notices

class PlayTimeStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    dir_.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + dir_.path() + "/opened\"\n");
    ASSERT_EQ(chmod((dir_.path() + "/opener.sh").c_str(), 0755), 0);
    plat::sys::SetUrlOpener(dir_.path() + "/opener.sh");
    menu_ = g_mainMenu->fangchenmiMenu;
    ASSERT_NE(menu_, nullptr);
    form_ = ui_->GetForm("fangchenmi");
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override {
    plat::sys::SetUrlOpener("");
    GameHarness::TearDown();
  }
  bool Notice(uint8_t kind, uint8_t hours) { return Deliver(64, 35, gamepeer::PlayTimeNoticeBody(kind, hours)); }
  void Click(const char* name, int dy = 3) {
    Component* c = form_->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(form_->x + c->x + 3, form_->y + c->y + dy);
    Frame();
  }
  // The addresses the opener got, waiting a little for its process.
  std::string Opened(size_t lines) {
    for (int i = 0; i < 300; ++i) {
      std::string all = dir_.Exists("opened") ? dir_.Read("opened") : "";
      if (static_cast<size_t>(std::count(all.begin(), all.end(), '\n')) >= lines) return all;
      usleep(10000);
    }
    return dir_.Exists("opened") ? dir_.Read("opened") : "";
  }
  FangchenmiMenu* menu_ = nullptr;
  Form* form_ = nullptr;
};

TEST_F(PlayTimeStage, ImmediateNoticesReplaceQueuedOnesWaitAndCloseShowsTheNext) {
  ASSERT_TRUE(Notice(1, 0));  // queued, but nothing is shown: at once
  ASSERT_NE(menu_->current(), nullptr);
  EXPECT_NE(menu_->current()->text.find("正常值的50%，"), std::string::npos);
  EXPECT_TRUE(form_->open);
  ASSERT_TRUE(Notice(0, 2));  // immediate: replaces it
  EXPECT_EQ(menu_->current()->text, "您累计在线时间已满2小时。(填写完整身份证资料将不受防沉迷限制)");
  ASSERT_TRUE(Notice(1, 0));  // waits behind the shown one
  ASSERT_TRUE(Notice(0, 3));
  EXPECT_EQ(menu_->queue().size(), 1u);
  EXPECT_EQ(menu_->current()->text.find("您累计在线时间已满3小时，请您尽快下线休息"), 0u);
  EXPECT_EQ(menu_->current()->duration, -1);
  // Every notice shown goes to list 0 of the system messages.
  EXPECT_EQ(g_mainMenu->sysxiaoxiMenu->list(0).size(), 3u);
  // A notice until closed stays; "close" shows the next, then closes.
  clock_.Advance(3600000);
  Frame();
  EXPECT_TRUE(form_->open);
  Click("close");
  EXPECT_TRUE(form_->open);
  EXPECT_NE(menu_->current()->text.find("50%"), std::string::npos);
  Click("close");
  EXPECT_EQ(menu_->current(), nullptr);
  EXPECT_FALSE(form_->open);
  // The harness's "servers.cfg" opens with another section: no address, nothing opened.
  EXPECT_EQ(menu_->address(), "");
  EXPECT_EQ(Opened(1), "");
}

TEST_F(PlayTimeStage, TheLinkAndCloseOpenOnlyAWebAddressOfMain) {
  struct Case {
    std::string value;
    bool opens;
  } cases[] = {{"http://127.0.0.1:8000/idcard.html", true}, {"javascript:alert(1)", false}, {"", false}};
  size_t opened = 0;
  for (const Case& c : cases) {
    dir_.Write("servers.cfg", "[Main]\nFangChenMiUrl=" + c.value + "\n[Parent]\nCount=1\n");
    FangchenmiMenu* own = FangchenmiMenu::Create();
    own->Post("notice", true, 5);
    Component* show = form_->GetComponent("show");
    ASSERT_NE(show, nullptr);
    // The link line follows the text in "show".
    int linkY = show->y + 4 + (g_middleFont ? MeasureTextHeight(g_middleFont, show->width, "%s", "notice") : 14);
    desk_.Click(form_->x + show->x + 3, form_->y + linkY);
    Frame();
    Click("close");
    if (c.opens) opened += 2;
    std::string all = Opened(opened);
    EXPECT_EQ(static_cast<size_t>(std::count(all.begin(), all.end(), '\n')), opened) << c.value;
    if (c.opens) EXPECT_EQ(all, c.value + "\n" + c.value + "\n");
    FangchenmiMenu::Destroy(own);
  }
  // A notice of some minutes leaves by itself.
  FangchenmiMenu* own = FangchenmiMenu::Create();
  own->Post("five minutes", true, 5);
  clock_.Advance(5 * 60000 + 1);
  Frame();
  EXPECT_EQ(own->current(), nullptr);
  EXPECT_FALSE(form_->open);
  FangchenmiMenu::Destroy(own);
}

}  // namespace
