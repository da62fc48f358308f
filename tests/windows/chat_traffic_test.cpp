// The chat's traffic in the game stage against the scripted server: typed
// lines and their channels, the world channel's price, received lines and
// their filters, whispers with their history files and automatic replies,
// invitations with their box, results, presets, links and whisper targets.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "client/src/core/Profiler.h"
#include "client/src/core/InputDevice.h"
#include "client/src/app/GameStage.h"
#include "client/src/map/map.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/Font.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/hud/LagMonitor.h"
#include "client/src/windows/hud/MouseTip.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/social/RelationList.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ChatMessages.h"

namespace {

using gamepeer::ChatLineBody;

std::string Spaces(size_t n) { return std::string(n, ' '); }

TEST(ChatTrim, BlanksAreTrimmedAndLongRunsCut) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {Spaces(60) + "a", "a"},
      {"a" + Spaces(60) + "b", "a" + Spaces(5) + "b"},
      {"a" + Spaces(54) + "b", "a" + Spaces(54) + "b"},
      {"\xA1\xA1 \xA1\xA1hi\xA1\xA1  ", "hi"},
      {Spaces(3), ""},
      {"", ""},
      // A hidden block whose length runs past the text stops at the text's end.
      {"x\x03\xff\x7f", "x\x03\xff\x7f"},
      // An emote code's number is never a blank, nor a link's length byte.
      {"\x04 ", "\x04 "},
      {"\x02\x20" + Spaces(32) + " ", "\x02\x20" + Spaces(32)},
  };
  for (const Case& c : cases) EXPECT_EQ(ChatTraffic::TrimInput(c.in.c_str(), c.in.size()), c.out) << c.in;
  // The length given bounds the walk whatever follows.
  EXPECT_EQ(ChatTraffic::TrimInput("ab  cd", 4), "ab");
}

class ChatTrafficTest : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    ASSERT_NE(chat(), nullptr);
    std::memset(g_optionSwitches, 0, kOptionSwitchCount);
    for (uint8_t& s : SystemConfig::Instance()->fontSwitch) s = 1;
    g_character->level = 40;
    std::strcpy(g_character->name, "Hero");
  }
  ChatTraffic* chat() { return ChatTraffic::Instance(); }
  ChatView* View() { return CurrentChatView(); }
  std::vector<std::string> History() {
    std::vector<std::string> out;
    for (const char* line : g_chatSystem->inputHistory) out.push_back(line);
    return out;
  }
  // The message texts of the main pane's lines.
  std::vector<std::string> MainTexts() {
    std::vector<std::string> out;
    char buffer[4096];
    for (const ChatLine* line : View()->mainLines) out.push_back(ChatLine::ExtractText(line, buffer, sizeof buffer));
    return out;
  }
  const std::vector<WhisperTarget*>& Targets() { return g_chatSystem->whisperTargets; }
  Component* Input() { return ui_->GetForm("Chat1")->GetComponent("chatArea"); }
  void SetMoney(int32_t money) {
    std::vector<uint8_t> b(4);
    PutU32(b.data(), static_cast<uint32_t>(money));
    ASSERT_TRUE(Deliver(73, 5, b));
  }
  // Types the line into the chat input and presses Enter.
  void TypeLine(const char* text) {
    ui_->GetForm("Chat1")->Open(true);
    ui_->SetFocus(Input());
    desk_.Type(text);
    Frame();
    desk_.Key(SDLK_RETURN, true);
    Frame();
    desk_.Key(SDLK_RETURN, false);
    Frame();
    Frame();
  }
  std::vector<std::pair<int, std::string>> ChatSent() {
    std::vector<std::pair<int, std::string>> out;
    for (const gamepeer::Frame& f : Sent(68, 1))
      out.push_back({f.body[0], std::string(reinterpret_cast<const char*>(f.body.data() + 1))});
    return out;
  }
  void ClickComponent(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
    Frame();
  }
  bool Shown(const char* text) {
    for (const std::string& t : SystemTexts())
      if (t == text) return true;
    return false;
  }
  bool DeliverLine(const gamepeer::ChatLine& line) { return Deliver(68, 2, ChatLineBody(line)); }
  gamepeer::ChatLine Whisper(uint32_t from, const char* fromName, uint32_t to, const char* toName, const char* text) {
    gamepeer::ChatLine l;
    l.channel = 3, l.senderId = from, l.senderName = fromName, l.addresseeId = to, l.addresseeName = toName;
    l.text = text;
    return l;
  }
  bool DeliverInvite(uint8_t kind, uint32_t inviter, const char* text = "join us") {
    gamepeer::Invitation in;
    in.kind = kind, in.inviterId = inviter, in.secondId = inviter, in.text = text;
    if (!Deliver(68, 5, gamepeer::InvitationBody(in))) return false;
    Frame();  // the chat shows its first invitation in its next step
    return true;
  }
  std::vector<gamepeer::InvitationAnswer> Answers() {
    std::vector<gamepeer::InvitationAnswer> out;
    for (const gamepeer::Frame& f : Sent(68, 6)) {
      gamepeer::InvitationAnswer a;
      if (gamepeer::ReadInvitationAnswer(f, &a)) out.push_back(a);
    }
    return out;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
};

TEST_F(ChatTrafficTest, TypedLinesGoToTheirChannels) {
  SetMoney(10000);
  TypeLine("&hi");
  ASSERT_TRUE(AwaitFrame(68, 1, 3000));
  TypeLine("/Ann hello");
  TypeLine("/wave");
  TypeLine("@team up");
  TypeLine("plain");
  ASSERT_TRUE(FrameUntil([&] { return ChatSent().size() == 5; }));
  std::vector<std::pair<int, std::string>> want = {
      {6, "hi"}, {3, "Ann hello"}, {4, "/wave"}, {2, "team up"}, {4, "plain"}};
  EXPECT_EQ(ChatSent(), want);
  EXPECT_STREQ(Input()->Caption(), "");

  // Without the price of a world line nothing goes and the player is told.
  SetMoney(9999);
  TypeLine("&again");
  // Lines that send nothing: a bare prefix and the ping word.
  TypeLine("&");
  EXPECT_STREQ(Input()->Caption(), "&") << "kept for the player to go on";
  Input()->SetCaption("", -1);
  TypeLine("testping/5");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(ChatSent().size(), 5u);
  EXPECT_TRUE(Shown("没有足够的金钱发送世界消息,需不少于10000"));
  EXPECT_EQ(g_character->testPing, 5);
  // The history keeps the last five typed lines, a repeated one as the newest
  // (the ping word stops before it, keeping the input).
  EXPECT_STREQ(Input()->Caption(), "testping/5");
  Input()->SetCaption("", -1);
  TypeLine("plain");
  std::vector<std::string> history = {"/Ann hello", "/wave", "@team up", "&again", "plain"};
  EXPECT_EQ(History(), history);
}

TEST_F(ChatTrafficTest, WorldLinesAskFirstWhenTheSettingSaysSo) {
  SetMoney(20000);
  g_optionSwitches[28] = 1;
  TypeLine("&hello world");
  ASSERT_NE(MsgBox::Current(), nullptr) << ::testing::PrintToString(SystemTexts()) << (int)g_optionSwitches[28];
  EXPECT_STREQ(MsgBox::Current()->text(), "确认向世界发送消息,发送后将扣除金钱10000");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(ChatSent().empty());
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return !ChatSent().empty(); }));
  EXPECT_EQ(ChatSent().front(), std::make_pair(6, std::string("hello world")));
}

TEST_F(ChatTrafficTest, ReceivedLinesPassTheFiltersAndBlockList) {
  gamepeer::ChatLine world;
  world.channel = 6, world.senderId = 900, world.senderName = "Bo", world.text = "world line";
  SystemConfig::Instance()->fontSwitch[5] = 0;
  ASSERT_TRUE(DeliverLine(world));
  EXPECT_TRUE(MainTexts().empty()) << "consumed unseen";
  for (uint8_t& s : SystemConfig::Instance()->fontSwitch) s = 0;
  gamepeer::ChatLine battle = world;
  battle.channel = 5, battle.text = "battle line";
  ASSERT_TRUE(DeliverLine(battle));
  EXPECT_EQ(MainTexts(), std::vector<std::string>{"battle line"});
  // A sender on the block list is dropped on every channel.
  g_character->relationLists[3]->Add(900);
  ASSERT_TRUE(DeliverLine(battle));
  EXPECT_EQ(MainTexts().size(), 1u);
}

TEST_F(ChatTrafficTest, WhispersAreKeptInThePartnersHistoryFile) {
  // The echo of the hero's own whisper is named after the addressee, the
  // answer after its sender: one file.
  ASSERT_TRUE(DeliverLine(Whisper(kHeroId, "Hero", 1005, "Ann", "hello")));
  ASSERT_TRUE(dir_.Exists("Chat/Private_1005"));
  std::string first = dir_.Read("Chat/Private_1005");
  EXPECT_EQ(first.substr(0, 24), "[Head]\r\nCount=1\r\n[1]\r\nTi");
  EXPECT_NE(first.find("\r\nSendUin = 7\r\nChannel = 3\r\nMsg = hello\r\nCountry = 0\r\nFrom = Hero\r\nTo = Ann\r\n"
                       "RecvUin = 1005\r\nWidth = 0\r\n"),
            std::string::npos);
  ASSERT_TRUE(DeliverLine(Whisper(1005, "Ann", kHeroId, "Hero", "line\r\n[9]\r\nforged")));
  std::string both = dir_.Read("Chat/Private_1005");
  EXPECT_EQ(both.substr(0, 17), "[Head]\r\nCount=2\r\n");
  EXPECT_NE(both.find("[2]\r\n"), std::string::npos);
  EXPECT_NE(both.find("Msg = line  [9]  forged\r\n"), std::string::npos) << "no forged entry";
  EXPECT_EQ(both.find("\r\n[9]"), std::string::npos);
  // The sender of a received whisper is the first whisper target.
  ASSERT_EQ(Targets().size(), 1u);
  EXPECT_EQ(Targets()[0]->id, 1005);
  EXPECT_STREQ(Targets()[0]->name, "Ann");
  // Group lines go to the group's file only.
  gamepeer::ChatLine group;
  group.channel = 10, group.senderId = 1006, group.addresseeId = 77, group.text = "group";
  ASSERT_TRUE(DeliverLine(group));
  EXPECT_TRUE(dir_.Exists("Chat/Group_77"));
  EXPECT_EQ(MainTexts().size(), 2u) << "the whisper and its echo";
}

TEST_F(ChatTrafficTest, AutoReplyAnswersOthersOncePerMinute) {
  ASSERT_TRUE(Settle());  // the character's settings are read first
  AutoFight::Instance()->running = true;
  AutoFight::Instance()->SetAutoReply("away");
  ASSERT_TRUE(DeliverLine(Whisper(1005, "Ann", kHeroId, "Hero", "hi")));
  ASSERT_TRUE(DeliverLine(Whisper(1005, "Ann", kHeroId, "Hero", "hi again")));
  // The echo of the hero's own reply never answers itself.
  ASSERT_TRUE(DeliverLine(Whisper(kHeroId, "Hero", 1005, "Ann", "1005 away")));
  ASSERT_TRUE(Settle());
  std::vector<std::pair<int, std::string>> want = {{3, "1005 away"}};
  ASSERT_TRUE(FrameUntil([&] { return !ChatSent().empty(); }));
  EXPECT_EQ(ChatSent(), want);
  clock_.Advance(60000);
  ASSERT_TRUE(DeliverLine(Whisper(1005, "Ann", kHeroId, "Hero", "still there?")));
  ASSERT_TRUE(FrameUntil([&] { return ChatSent().size() == 2; }));
  AutoFight::Instance()->running = false;
  AutoFight::Instance()->SetAutoReply("");
}

// Whispers from ever new senders: each is answered once, and the senders
// answered a minute ago or longer are let go once the list has grown.
TEST_F(ChatTrafficTest, AutoReplySendersFromAFloodAreLetGoAfterTheirMinute) {
  ASSERT_TRUE(Settle());
  AutoFight::Instance()->running = true;
  AutoFight::Instance()->SetAutoReply("away");
  ChatTraffic* traffic = ChatTraffic::Instance();
  const int early = static_cast<int>(ChatTraffic::kAutoRepliedLookOver) - 1;
  for (int i = 0; i < early; ++i)
    ASSERT_TRUE(peer_.Send(68, 2, ChatLineBody(Whisper(100000 + i, "P", kHeroId, "Hero", "hi"))));
  ASSERT_TRUE(Settle());
  clock_.Advance(ChatTraffic::kAutoReplyGapMs);
  ASSERT_TRUE(DeliverLine(Whisper(300000, "Q", kHeroId, "Hero", "hi")));
  EXPECT_EQ(traffic->autoReplied.size(), ChatTraffic::kAutoRepliedLookOver);
  // The next new sender finds the early ones a minute old: they go, the
  // one answered just now stays, and so does the new one.
  ASSERT_TRUE(DeliverLine(Whisper(300001, "R", kHeroId, "Hero", "hi")));
  EXPECT_EQ(traffic->autoReplied.size(), 2u);
  ASSERT_TRUE(DeliverLine(Whisper(300000, "Q", kHeroId, "Hero", "hi again")));
  ASSERT_TRUE(DeliverLine(Whisper(100000, "P", kHeroId, "Hero", "back")));
  ASSERT_TRUE(Settle());
  std::vector<std::pair<int, std::string>> sent;
  ASSERT_TRUE(FrameUntil([&] { return (sent = ChatSent()).size() >= static_cast<size_t>(early + 3); }));
  ASSERT_EQ(sent.size(), static_cast<size_t>(early + 3)) << "each sender once a minute";
  EXPECT_EQ(sent[early].second, "300000 away");
  EXPECT_EQ(sent[early + 1].second, "300001 away");
  EXPECT_EQ(sent[early + 2].second, "100000 away") << "a minute after its reply a sender is answered again";
  AutoFight::Instance()->running = false;
  AutoFight::Instance()->SetAutoReply("");
}

TEST_F(ChatTrafficTest, InvitationsWaitInTheBoxAndTimeOut) {
  Form* box = ui_->GetForm("tishikuang");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(DeliverInvite(0, 42, "trade?"));
  ASSERT_TRUE(box->open);
  EXPECT_STREQ(box->GetComponent("title")->Caption(), "trade?");
  // The same invitation again restarts the count instead of queueing.
  Frames(200);
  ASSERT_TRUE(DeliverInvite(0, 42, "trade?"));
  EXPECT_EQ(View()->invitations.size(), 1u);
  Frames(100);
  EXPECT_TRUE(Answers().empty());
  Frames(160);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(FrameUntil([&] { return Answers().size() == 1; }));
  EXPECT_EQ(Answers()[0].answer, 2);
  EXPECT_EQ(Answers()[0].inviterId, 42u);
  EXPECT_FALSE(box->open);
  // Auto-play's team invitations time out silently.
  ASSERT_TRUE(DeliverInvite(6, 43));
  Frames(260);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Answers().size(), 1u);
  EXPECT_TRUE(View()->invitations.empty());
  // "yes" accepts.
  ASSERT_TRUE(DeliverInvite(1, 44));
  ASSERT_TRUE(box->open);
  ClickComponent("tishikuang", "yes");
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(FrameUntil([&] { return Answers().size() == 2; }));
  EXPECT_EQ(Answers()[1].kind, 1);
  EXPECT_EQ(Answers()[1].answer, 0);
}

TEST_F(ChatTrafficTest, FiveRefusalsSilenceAutoPlayInvitations) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(DeliverInvite(7, 50 + i, ("team " + std::to_string(i)).c_str()));
    ClickComponent("tishikuang", "no");
  }
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Answers().empty()) << "kinds 6 and 7 are refused without an answer";
  ASSERT_TRUE(DeliverInvite(6, 60));
  ASSERT_TRUE(DeliverInvite(7, 61));
  EXPECT_TRUE(View()->invitations.empty());
  ASSERT_TRUE(DeliverInvite(0, 62));
  EXPECT_EQ(View()->invitations.size(), 1u);
  EXPECT_TRUE(ui_->GetForm("tishikuang")->open);
  ClickComponent("tishikuang", "no");
  EXPECT_EQ(chat()->refusals, 6);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(FrameUntil([&] { return Answers().size() == 1; }));
  EXPECT_EQ(Answers()[0].answer, 1);
}

TEST_F(ChatTrafficTest, ResultsAndPresetsAreTold) {
  ASSERT_TRUE(Deliver(68, 6, gamepeer::InvitationResultBody(0, 0)));
  EXPECT_TRUE(SystemTexts().empty());
  ASSERT_TRUE(Deliver(68, 6, gamepeer::InvitationResultBody(1, 0)));
  EXPECT_TRUE(Shown("对方离你太远了。"));
  ASSERT_TRUE(Deliver(68, 6, gamepeer::InvitationResultBody(7, 4)));
  ASSERT_TRUE(Deliver(68, 6, gamepeer::InvitationResultBody(8, 1)));
  EXPECT_EQ(SystemTexts().size(), 1u);
  // The travel that waited for the mount goes on without it.
  g_character->pendingAutoPath[0] = 1, g_character->pendingAutoPath[1] = 300, g_character->pendingAutoPath[2] = 200;
  ASSERT_TRUE(Deliver(68, 9, gamepeer::PresetNoticeBody(5, 169)));
  EXPECT_TRUE(Shown("目前无法使用坐骑"));
  EXPECT_EQ(g_character->pendingAutoPath[0], -1) << "the pending travel was taken up";
}

TEST_F(ChatTrafficTest, ChannelChooserSelectsAndTellsTheServer) {
  ui_->GetForm("chats1")->Open(true);
  ClickComponent("chats1", "channle8");
  ASSERT_TRUE(AwaitFrame(68, 0, 3000));
  EXPECT_EQ(View()->selectedChannel, 11);
  EXPECT_EQ(Sent(68, 0).back().body[0], 63 | 128);
}

TEST_F(ChatTrafficTest, FilterChecksSwitchTheChannels) {
  Component* check8 = ui_->GetForm("chat")->GetComponent("font8");
  ASSERT_NE(check8, nullptr);
  EXPECT_FALSE(check8->visible);
  ClickComponent("chat", "screen");
  ASSERT_TRUE(check8->visible);
  uint8_t* s = SystemConfig::Instance()->fontSwitch;
  // The all-switch off turns every channel off, on turns them on again.
  ClickComponent("chat", "font8");
  EXPECT_EQ(std::vector<uint8_t>(s, s + 8), std::vector<uint8_t>(8, 0));
  ClickComponent("chat", "font8");
  EXPECT_EQ(std::vector<uint8_t>(s, s + 8), std::vector<uint8_t>(8, 1));
  // One channel off turns the all-switch off; checks 7 and 9 are one channel.
  ClickComponent("chat", "font3");
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[7], 0);
  ClickComponent("chat", "font9");
  EXPECT_EQ(s[6], 0);
  ClickComponent("chat", "font7");
  EXPECT_EQ(s[6], 1);
  ClickComponent("chat", "screen");
  EXPECT_FALSE(check8->visible);
}

// The player names of a line in the main pane, pressed with the real mouse:
// SDL events through the game stage's own mouse handling, as the client runs.
class ChatLinkTest : public ChatTrafficTest {
 protected:
  void SetUp() override {
    ChatTrafficTest::SetUp();
    if (HasFatalFailure()) return;
    // The panes lay their text out in the sample font.
    SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
    ASSERT_NE(g_smallFont, nullptr);
  }
  void TearDown() override {
    ChatTrafficTest::TearDown();
    for (Font* f : {g_smallFont, g_middleFont, g_middleExFont, g_bigFont}) FreeFont(f);
    SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
  }
  // One frame as the client's loop runs it: the stage takes the mouse.
  void StageFrame() {
    desk_.Pump();
    PollInput();
    GameStage::Update();
    GameStage::Draw();
  }
  // The middle of the last link with that data in the main pane on screen,
  // from its layout.
  bool LinkPoint(const char* data, int* x, int* y) {
    GameStage::Draw();
    ChatView* v = View();
    RichTextBox* pane = v->mainPane;
    RichTextLayout& layout = pane->layout();
    if (layout.lines.empty()) return false;
    int bar = v->mainScroll && v->mainScroll->track ? v->mainScroll->track->width : 0;
    int top = layout.lines[std::max(0, layout.firstVisible)].y;
    bool found = false;
    for (const RichTextItem* item : layout.items) {
      if (item->kind != RichTextItem::kLink || item->linkData != data || item->pieces.empty()) continue;
      const RichTextPiece& p = item->pieces.front();
      const RichTextLine& l = layout.lines[p.line];
      *x = v->paneX + bar + 5 + (p.left + p.right) / 2;
      *y = v->paneY + g_chatSystem->mainPaneDy - 3 + l.y + l.height - pane->ReferenceHeight() / 2 - top;
      found = true;
    }
    return found;
  }
  void Press(int x, int y, int button) {
    desk_.Move(x, y);
    StageFrame();
    desk_.Button(x, y, true, button);
    StageFrame();
    desk_.Button(x, y, false, button);
    StageFrame();
    StageFrame();
  }
};

TEST_F(ChatLinkTest, NamesWhisperAndOpenTheMenuUnderTheMouse) {
  // Ann's line comes last, at the bottom of the pane.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(DeliverLine(Whisper(1006, "Bob", kHeroId, "Hero", "hello")));
  ASSERT_TRUE(DeliverLine(Whisper(1005, "Ann", kHeroId, "Hero", "hi")));
  int annX = 0, annY = 0, heroX = 0, heroY = 0;
  ASSERT_TRUE(LinkPoint("2_1005", &annX, &annY));
  ASSERT_TRUE(LinkPoint("2_7", &heroX, &heroY));
  Form* menu = ui_->GetForm("pop3");
  ASSERT_NE(menu, nullptr);
  // A plain left press does nothing; with SHIFT held it starts a whisper.
  Press(annX, annY, SDL_BUTTON_LEFT);
  EXPECT_STREQ(Input()->Caption(), "");
  desk_.Key(SDLK_LSHIFT, true);
  StageFrame();
  Press(annX, annY, SDL_BUTTON_LEFT);
  desk_.Key(SDLK_LSHIFT, false);
  StageFrame();
  EXPECT_STREQ(Input()->Caption(), "/Ann ");
  ASSERT_FALSE(Targets().empty());
  EXPECT_EQ(Targets().front()->id, 1005);
  // The hero's own name opens nothing; another player's the name menu by the mouse.
  Press(heroX, heroY, SDL_BUTTON_RIGHT);
  EXPECT_FALSE(menu->open);
  Press(annX, annY, SDL_BUTTON_RIGHT);
  ASSERT_TRUE(menu->open);
  // Resting on the name, the menu comes to the mouse, all of it on the screen.
  for (int i = 0; i < 12; ++i) StageFrame();
  EXPECT_EQ(menu->x, annX);
  Component* last = menu->GetComponent("fuzhi");
  ASSERT_NE(last, nullptr);
  EXPECT_GT(annY + last->y + last->height, 600) << "Ann's line lies low enough to need the move";
  EXPECT_EQ(menu->y + last->y + last->height, 600) << menu->y;
  // No display, no clipboard: the copy fails and says so.
  ClickComponent("pop3", "fuzhi");
  EXPECT_TRUE(Shown("复制失败"));
  EXPECT_FALSE(Shown("该内容已经复制到剪切板中"));
  EXPECT_FALSE(menu->open);
  // "Team" invites the player the menu was opened on.
  Press(annX, annY, SDL_BUTTON_RIGHT);
  ASSERT_TRUE(menu->open);
  ClickComponent("pop3", "Team");
  ASSERT_TRUE(AwaitFrame(68, 5, 3000));
  EXPECT_TRUE(Shown("发出组队请求,等待对方应答"));
}

TEST_F(ChatTrafficTest, WhisperTargetsKeepTheLastHundred) {
  for (int id = 1; id <= 101; ++id) chat()->AddWhisperTarget(1000 + id, ("p" + std::to_string(id)).c_str());
  ASSERT_EQ(Targets().size(), 100u);
  EXPECT_EQ(Targets().front()->id, 1101);
  EXPECT_EQ(Targets().back()->id, 1002);
  // A known player only goes into the input; the list keeps its order.
  chat()->AddWhisperTarget(1050, "p50");
  EXPECT_EQ(Targets().front()->id, 1101);
  EXPECT_STREQ(Input()->Caption(), "/p50 ");
  chat()->AddWhisperTarget(kHeroId, "Hero");
  EXPECT_STREQ(Input()->Caption(), "/p50 ");
  // A whisper's sender name fills at most its 16-byte field, always terminated.
  std::vector<uint8_t> body = ChatLineBody(Whisper(2000, "x", kHeroId, "Hero", "x"));
  std::memcpy(body.data() + 14, "ABCDEFGHIJKLMNOPQRSTUVWX", 24);
  chat()->AddWhisperTargetFromLine(body.data(), body.size());
  EXPECT_STREQ(Targets().front()->name, "ABCDEFGHIJKLMNOP");
}

TEST_F(ChatTrafficTest, DebugWordsSwitchTheOverlayAndTheLagMonitor) {
  TypeLine("$open debug msg");
  EXPECT_TRUE(MouseTip::Instance()->IsShown());
  EXPECT_EQ(LagMonitor::Instance()->enabled, 1);
  TypeLine("$close debug msg");
  EXPECT_FALSE(MouseTip::Instance()->IsShown());
  EXPECT_EQ(LagMonitor::Instance()->enabled, 0);
  LagMonitor::DestroyInstance();
  // The frame profiler, shown and hidden.
  TypeLine("$profile");
  EXPECT_TRUE(Profiler::Instance().IsEnabled());
  // The game stage times its update and its drawing while it is shown.
  for (int i = 0; i < 2; ++i) {
    Frame();
    GameStage::Draw();
  }
  EXPECT_NE(std::strstr(Profiler::Instance().GetReport(), "更新"), nullptr) << Profiler::Instance().GetReport();
  EXPECT_NE(std::strstr(Profiler::Instance().GetReport(), "绘制"), nullptr);
  TypeLine("$profile");
  EXPECT_FALSE(Profiler::Instance().IsEnabled());
}

}  // namespace

// A location link clicked with the left button sends the hero toward the
// place (its route target); the name menu's "enemy" asks for relation 3
// with the name.
TEST_F(ChatTrafficTest, ALocationLinkRoutesTheHeroAndEnemyAsksForTheRelation) {
  EnterMapOne();
  ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1), nullptr);
  ASSERT_TRUE(FrameUntil([&] { return g_character->hero != nullptr; }));
  InputEvent press{};
  press.key = kMouseLeft;
  EXPECT_TRUE(chat()->OnLinkClick(&press, "3_1_1500_1000", "[主城(23,15)]"));
  EXPECT_EQ(g_character->routeTargetX, 1500);
  EXPECT_EQ(g_character->routeTargetY, 1000);
  InputEvent release = press;
  release.released = 1;
  EXPECT_FALSE(chat()->OnLinkClick(&release, "3_1_1500_1000", "[主城(23,15)]")) << "only the press acts";

  ASSERT_TRUE(chat()->SetNameMenu(61, "张三"));
  chat()->OnNameMenuItem(5);  // "enemy"
  ASSERT_TRUE(FrameUntil([&] { return !Sent(64, 36).empty(); }));
  const gamepeer::Frame f = Sent(64, 36).back();
  ASSERT_EQ(f.body.size(), 25u);
  EXPECT_STREQ(reinterpret_cast<const char*>(f.body.data() + 4), "张三");
  EXPECT_EQ(f.body[24], 3);
}
