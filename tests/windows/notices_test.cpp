// Shouts and announcements in the game stage against the scripted server:
// the shout window and the request it sends, the routing of shouts to the
// notice and broadcast panels with the two-hour mute, the panels' timing on
// the fake clock, the scrolling banners and the rotating level notices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/render/Font.h"
#include "client/src/windows/chat/BLChatInput.h"
#include "client/src/windows/chat/CacheMessage.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/NoticePanel.h"
#include "client/src/windows/chat/ScrollBanner.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/NoticeMessages.h"

namespace {

using gamepeer::ShoutText;
using gamepeer::TimedMessageBody;

class NoticeStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
    for (const char* path : {"Data\\", "Data\\Effect\\", "Data\\Interface\\"}) AddSearchPath(path, false);
    ChatEffectTable::Clear();
    ChatEffectTable::Load("xuanyan.ini");
    std::strcpy(g_character->name, "Hero");
  }
  void TearDown() override {
    ScrollBanner::FreeBoth();
    ChatEffectTable::Clear();
    GameHarness::TearDown();
    FreeFont(g_smallFont);
    FreeFont(g_middleFont);
    FreeFont(g_middleExFont);
    FreeFont(g_bigFont);
    SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
  }
  void ClickOn(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr) << form;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    Frame();
  }
  // Advances the fake clock in steps, a frame after each.
  void Run(uint32_t ms, uint32_t step = 40) {
    for (uint32_t t = 0; t < ms; t += step) {
      clock_.Advance(step);
      GameStage::Update();
    }
  }
  std::vector<std::string> MainTexts() {
    std::vector<std::string> out;
    char buffer[4096];
    for (const ChatLine* line : g_chatSystem->view->mainLines)
      out.push_back(ChatLine::ExtractText(line, buffer, sizeof buffer));
    return out;
  }
  bool Shout(uint32_t effect, const char* message) {
    return Deliver(68, 8, TimedMessageBody(6, 1700000000, 0, ShoutText(effect, 5001, "Ann", message)));
  }
  Form* Tv() { return ui_->GetForm("TVshow"); }
};

TEST_F(NoticeStage, TheShoutWindowSendsTheTextWithTheItemAndRefusesAnEmptyOne) {
  // The first of two sections with one id counts; a missing file reads nothing.
  dir_.Write("dup.ini", "[777]\r\nsymbolspr=A.spr\r\n[777]\r\nsymbolspr=B.spr\r\n");
  ChatEffectTable::Load("dup.ini");
  ASSERT_NE(ChatEffectTable::Find(777), nullptr);
  EXPECT_EQ(ChatEffectTable::Find(777)->symbolspr, "A.spr");
  ChatEffectTable::Load("missing.ini");
  ASSERT_NE(ChatEffectTable::Find(1040), nullptr);
  EXPECT_EQ(ChatEffectTable::Find(12345), nullptr);

  Form* f = ui_->GetForm("xuanyan");
  ASSERT_NE(f, nullptr);
  Component* face = f->GetComponent("face");
  // "face" is enabled for the two emote broadcasts only.
  for (uint32_t id : {38154u, 38155u, 1040u, 99999u}) {
    BLChatInput::Open(ChatEffectTable::Find(static_cast<int>(id)), 9040);
    EXPECT_TRUE(f->open) << id;
    EXPECT_EQ(face->enabled != 0, id == 38154 || id == 38155) << id;
    ClickOn("xuanyan", "close");
    EXPECT_FALSE(f->open);
  }

  BLChatInput::Open(ChatEffectTable::Find(1040), 9040);
  ClickOn("xuanyan", "start");
  EXPECT_EQ(SystemTexts().back(), "请输入要发送的内容");
  EXPECT_TRUE(f->open);
  ui_->SetFocus(f->GetComponent("shuru"));
  desk_.Type("hello all");
  Frame();
  ClickOn("xuanyan", "start");
  ASSERT_TRUE(AwaitFrame(68, 11, 3000));
  EXPECT_FALSE(f->open);
  std::vector<gamepeer::Frame> sent = Sent(68, 11);
  ASSERT_EQ(sent.size(), 1u);
  gamepeer::ShoutRequest r;
  ASSERT_TRUE(gamepeer::ReadShoutRequest(sent[0], &r));
  EXPECT_EQ(r.effect, 1040);
  EXPECT_EQ(r.itemSerial, 9040u);
  EXPECT_EQ(r.zero, 0);
  const std::string text = "1040#7[Hero]: hello all";
  EXPECT_EQ(r.text, text);
  EXPECT_EQ(r.declaredLength, text.size() + 8);
  // After sending the window forgets its item: "start" sends nothing more.
  ClickOn("xuanyan", "start");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(68, 11).size(), 1u);
}

TEST_F(NoticeStage, ShoutsGoToTheNoticeOrTheBroadcastPanelAndTheMuteHoldsTwoHours) {
  ASSERT_NE(Tv(), nullptr);
  // A known horn dresses the player notice and adds a shout line.
  ASSERT_TRUE(Shout(1040, "wolves?"));
  NoticePanel* player = g_chatSystem->playerNotice;
  ASSERT_FALSE(player->texts().empty());
  EXPECT_EQ(player->texts().back(), "[Ann]: wolves?");
  EXPECT_EQ(MainTexts().back(), " wolves?");
  EXPECT_EQ(g_chatSystem->view->mainLines.back()->channel, kChannelShout);

  // 99999 goes to the broadcast panel only, which adds a system line when it shows.
  size_t lines = g_chatSystem->view->systemLines.size(), notices = player->texts().size();
  ASSERT_TRUE(Shout(99999, "server news"));
  Frame();
  EXPECT_TRUE(Tv()->open);
  EXPECT_EQ(player->texts().size(), notices);
  ASSERT_EQ(g_chatSystem->view->systemLines.size(), lines + 1);
  EXPECT_EQ(g_chatSystem->view->systemLines.back()->channel, kChannelSystem);
  EXPECT_EQ(g_chatSystem->tvPanel->name(), "Ann");
  Run(12100);
  EXPECT_FALSE(Tv()->open);

  // Muted: a player broadcast is consumed unseen, the system's own still shows.
  Tv()->Open(true);
  ClickOn("TVshow", "pingbi");
  Tv()->Close(true);
  uint32_t muted = clock_.Milliseconds();
  EXPECT_EQ(g_chatSystem->tvPanel->muteUntil(), muted + 7200000u);
  ASSERT_TRUE(Shout(38154, "buy my sword"));
  Frame();
  EXPECT_FALSE(Tv()->open);
  EXPECT_TRUE(g_chatSystem->tvPanel->queue().empty());
  ASSERT_TRUE(Shout(99999, "still shown"));
  Frame();
  EXPECT_TRUE(Tv()->open);
  Run(12100, 100);
  // Once two hours passed the mute is lifted.
  clock_.Advance(7200000);
  ASSERT_TRUE(Shout(38154, "buy my sword"));
  Frame();
  EXPECT_TRUE(Tv()->open);
  EXPECT_EQ(g_chatSystem->tvPanel->message(), " buy my sword");
}

TEST_F(NoticeStage, TheBroadcastPanelSlidesInHoldsFadesAndClosesAt12Seconds) {
  ASSERT_NE(Tv(), nullptr);
  ChatSystem::ShowSystemMessage("%s", 6, 0, "38155#5001[Ann]: hi");
  Frame();
  ASSERT_TRUE(Tv()->open);
  EXPECT_TRUE(Tv()->GetComponent("TVshow0")->visible);
  EXPECT_FALSE(Tv()->GetComponent("TVshow2")->visible);
  uint32_t start = clock_.Milliseconds();
  struct Step {
    uint32_t at;
    int x;       // -1: not checked
    int alpha;   // -1: not checked
    bool open;
  } steps[] = {{1000, g_screenWidth - 100, -1, true},  {2990, g_screenWidth - 299, -1, true},
               {9000, -1, 255, true},                   {11000, -1, 255 - 1000 * 255 / 2000, true},
               {12000, -1, 0, true},                    {12001, -1, -1, false}};
  for (const Step& s : steps) {
    clock_.SetMilliseconds(start + s.at);
    GameStage::Update();
    if (s.x >= 0) { EXPECT_EQ(Tv()->x, s.x) << s.at; }
    if (s.alpha >= 0) { EXPECT_EQ(Tv()->alpha, s.alpha) << s.at; }
    EXPECT_EQ(Tv()->open != 0, s.open) << s.at;
  }
  // An unknown broadcast number is dropped.
  g_chatSystem->tvPanel->Queue("1234#1[x]: y");
  Frame();
  EXPECT_FALSE(Tv()->open);
}

TEST_F(NoticeStage, ThreeNoticesFollowOneAnotherEachEightSecondsAndItsFade) {
  NoticePanel* panel = g_chatSystem->systemNotice;
  for (const char* t : {"one", "two", "three"}) ChatSystem::ShowSystemMessage("%s", 2, 0, t);
  ASSERT_EQ(panel->texts().size(), 3u);
  EXPECT_TRUE(panel->showing());
  uint32_t start = clock_.Milliseconds();
  std::vector<std::pair<std::string, uint32_t>> ends;
  std::string shown = panel->texts().front();
  while (!panel->texts().empty() && clock_.Milliseconds() - start < 40000) {
    clock_.Advance(20);
    g_chatSystem->Update(0, 0, nullptr);
    std::string now = panel->texts().empty() ? "" : panel->texts().front();
    if (now != shown) ends.push_back({shown, clock_.Milliseconds() - start}), shown = now;
  }
  ASSERT_EQ(ends.size(), 3u);
  // Each: 8 s, then the fade from 256 in steps of 30 (9 steps of 20 ms, and one to see 0).
  const char* order[3] = {"one", "two", "three"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ends[i].first, order[i]);
    uint32_t span = ends[i].second - (i ? ends[i - 1].second : 0);
    EXPECT_GE(span, 8000u) << i;
    EXPECT_LE(span, 8300u) << i;
  }
  EXPECT_FALSE(panel->showing());
}

TEST_F(NoticeStage, BannersScrollEachTextItsTimesAndCloseTheBand) {
  SystemConfig::Instance()->fps = 50;
  ScrollBanner::CreateBoth();
  ASSERT_NE(g_lowerBanner, nullptr);
  ASSERT_TRUE(Deliver(68, 7, gamepeer::AnnouncementBody(1, 3, "war tonight")));
  ASSERT_TRUE(Deliver(68, 10, gamepeer::BannerBody("welcome")));
  EXPECT_EQ(g_upperBanner->queue().size(), 1u);
  ScrollBanner* b = g_lowerBanner;
  ASSERT_EQ(b->queue().size(), 1u);
  EXPECT_EQ(b->queue().front().repeat, 3);
  std::vector<int> states;
  int crossings = 0, lastX = b->textX();
  bool queuedSecond = false;
  for (int i = 0; i < 20000 && !(states.size() > 1 && b->state() == ScrollBanner::kIdle); ++i) {
    clock_.Advance(20);
    b->Update();
    if (states.empty() || states.back() != b->state()) states.push_back(b->state());
    if (b->state() == ScrollBanner::kScrolling && b->textX() > lastX) {
      ++crossings;
      // While the first text scrolls its last time, a second one joins the queue.
      if (crossings == 2 && !queuedSecond) b->AddText("second", 1), queuedSecond = true;
    }
    lastX = b->textX();
  }
  EXPECT_EQ(crossings, 4);  // three crossings of the first text, one of the second
  EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5, 0}));
  // Empty texts and counts of 0 or less are ignored.
  b->AddText("", 1);
  b->AddText("x", 0);
  EXPECT_TRUE(b->queue().empty());
  EXPECT_EQ(ScrollBanner::Create(0, 0, 4, 1, 0, true, 0), nullptr);
}

TEST_F(NoticeStage, BannerTextsMoveByElapsedMillisecondsAtTheirSpeed) {
  for (int fps : {25, 50}) {
    SystemConfig::Instance()->fps = fps;
    ScrollBanner::CreateBoth();
    ScrollBanner* b = g_upperBanner;
    EXPECT_EQ(b->speed(), fps < 50 ? 2 : 1);
    b->AddText("a long announcement", 1);
    for (int i = 0; i < 1000 && b->state() != ScrollBanner::kScrolling; ++i) {
      clock_.Advance(10);
      b->Update();
    }
    ASSERT_EQ(b->state(), ScrollBanner::kScrolling);
    double x0 = b->textXf();
    clock_.Advance(100);
    b->Update();
    EXPECT_NEAR(x0 - b->textXf(), fps < 50 ? 10.0 : 5.0, 1e-6) << fps;
    // Whatever the frame rate, the same time moves the text as far.
    x0 = b->textXf();
    for (int i = 0; i < 10; ++i) {
      clock_.Advance(10);
      b->Update();
    }
    EXPECT_NEAR(x0 - b->textXf(), fps < 50 ? 10.0 : 5.0, 1e-6) << fps;
  }
}

TEST_F(NoticeStage, LevelNoticesRotateByBandAndSwitchOnlyAtANewBand) {
  dir_.Write("levels.ini",
             "[60]\r\na=first\r\nb=second\r\nc=third\r\n[30]\r\nx=band one\r\n[45]\r\ny=band two\r\n");
  std::vector<std::string> seen;
  auto added = [&]() {
    const std::vector<ChatLine*>& lines = g_chatSystem->view->systemLines;
    char buffer[1024];
    return lines.empty() ? std::string() : std::string(ChatLine::ExtractText(lines.back(), buffer, sizeof buffer));
  };
  SystemNoticeLoop::Free(g_chatSystem->levelNotices);
  g_chatSystem->levelNotices = SystemNoticeLoop::Create("levels.ini", 0);
  SystemNoticeLoop* loop = g_chatSystem->levelNotices;
  EXPECT_EQ(loop->interval(), 60000);
  clock_.Advance(1);
  Frame();
  seen.push_back(added());
  EXPECT_EQ(g_chatSystem->view->systemLines.back()->channel, kChannelSystem2);
  for (int i = 0; i < 4; ++i) {
    clock_.Advance(60000);  // due only once past the interval
    Frame();
    EXPECT_EQ(added(), seen.back());
    size_t count = g_chatSystem->view->systemLines.size();
    clock_.Advance(1);
    Frame();
    EXPECT_EQ(g_chatSystem->view->systemLines.size(), count + 1);
    seen.push_back(added());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "third", "first", "second"}));
  // Level 6 switches to section 1, level 7 keeps it.
  SystemNoticeLoop::SetLevel(6);
  EXPECT_EQ(loop->interval(), 30000);
  EXPECT_EQ(loop->notices(), std::vector<std::string>{"band one"});
  SystemNoticeLoop::SetLevel(7);
  EXPECT_EQ(loop->band(), 6);
  // Entering at level 9 keeps section 1 until level 11.
  SystemNoticeLoop* late = SystemNoticeLoop::Create("levels.ini", 9);
  EXPECT_EQ(late->notices(), std::vector<std::string>{"band one"});
  late->OnLevel(10);
  EXPECT_EQ(late->notices(), std::vector<std::string>{"band one"});
  late->OnLevel(11);
  EXPECT_EQ(late->notices(), std::vector<std::string>{"band two"});
  SystemNoticeLoop::Free(late);
  // A missing file or a section name that is not a number switches them off.
  dir_.Write("bad.ini", "[soon]\r\na=x\r\n");
  for (const char* file : {"bad.ini", "missing.ini"}) {
    SystemNoticeLoop* off = SystemNoticeLoop::Create(file, 0);
    EXPECT_EQ(off->interval(), 0) << file;
    SystemNoticeLoop::Free(off);
  }
}

}  // namespace
