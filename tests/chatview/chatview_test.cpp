// The chat's display half in the running game stage: lines built from
// message text (headers, emotes, links, shouts), the emote table and its
// picker clicked through, the panes with their limits, scrolling and
// buttons, and the system messages by kind with their logs and sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/RichText.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/EmotePanel.h"
#include "client/src/windows/chat/PresetMessages.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MessageLog.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "tests/support/GameHarness.h"

namespace {

struct Piece {
  int kind;
  std::string text;
  bool operator==(const Piece& o) const { return kind == o.kind && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const Piece& p) { return os << p.kind << ":" << p.text; }

std::vector<Piece> Pieces(const ChatLine* line) {
  std::vector<Piece> out;
  for (const ChatElement* e : line->elements) out.push_back({e->kind, e->text});
  return out;
}

class ChatStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
    ASSERT_NE(g_smallFont, nullptr);
    AddSearchPath("Data\\Interface\\", false);
    ASSERT_NE(g_chatSystem, nullptr);
    view_ = g_chatSystem->view;
    ASSERT_NE(view_, nullptr);
    for (int slot : {2, 42, 52, 53, 54, 60, 64}) {
      std::free(g_soundList[slot]);
      g_soundList[slot] = strdup(("slot" + std::to_string(slot)).c_str());
    }
    SetSoundCallWatcher(
        [](const SoundCall& call, void* user) { static_cast<ChatStage*>(user)->sounds_.push_back(call.path); }, this);
  }
  void TearDown() override {
    SetSoundCallWatcher(nullptr, nullptr);
    AutoFight::Instance()->running = false;
    GameHarness::TearDown();
    FreeFont(g_smallFont);
    FreeFont(g_middleFont);
    FreeFont(g_middleExFont);
    FreeFont(g_bigFont);
    SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
  }
  Form* ChatForm() { return ui_->GetForm("chat"); }
  void ClickOn(Form* f, const char* name) {
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    ASSERT_TRUE(c->visible) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    Frame();
  }
  ChatView* view_ = nullptr;
  std::vector<std::string> sounds_;
};

TEST_F(ChatStage, LinesAreBuiltFromTheirHeaderAndTheInlineCodesOfTheText) {
  ASSERT_EQ(g_chatSystem->emotePanel->count, 25);
  const std::string emote2 = g_chatSystem->emotePanel->GetSprite(2);
  const std::string first = g_chatSystem->emotePanel->GetName(1);

  // A private line: badge, "[", sender, "]对", addressee, "说: ", message.
  ChatLine* line = ChatLine::Build(1005, 3, "hi", 0, "Ann", 7, "Bob", 0);
  EXPECT_EQ(Pieces(line), (std::vector<Piece>{{4, "DB_BT_CHAT4.SPR"}, {1, "["}, {0, "Ann"}, {1, "]对"}, {0, "Bob"},
                                              {1, "说: "}, {2, "hi"}}));
  EXPECT_EQ(line->elements[2]->Id(), 1005);
  EXPECT_EQ(line->elements[4]->Id(), 7);
  ChatLine::Free(line);

  struct Case {
    const char* what;
    std::string message;
    std::vector<Piece> body;  // the elements after the "]: " header
  };
  const std::vector<Case> cases = {
      {"emote code splits the text", std::string("ab\x04\x02") + "c", {{2, "ab"}, {4, emote2}, {2, "c"}}},
      {"typed emote", "x#" + first + "y", {{2, "x"}, {4, g_chatSystem->emotePanel->GetSprite(1)}, {2, "y"}}},
      {"unknown name stays text", "a#nobody", {{2, "a#nobody"}}},
      {"hash at the end stays", "a#", {{2, "a#"}}},
      {"emote outside the table names no sprite", std::string("\x04\x63"), {{4, ""}}},
      {"a double-byte character is never a code", "\xB0\x04z", {{2, "\xB0\x04z"}}},
      {"a link without hidden text", std::string("<\x02\x03") + "abc>", {{2, "<"}, {3, "abc"}, {2, ">"}}},
      {"a link length past the end stops there", std::string("\x02\x30") + "ab", {{3, "ab"}}},
      {"an emote code cut at the end", std::string("q\x04"), {{2, "q"}}},
  };
  for (const Case& c : cases) {
    ChatLine* l = ChatLine::Build(5, 0, c.message.c_str(), 0, "Ann", 0, "", 0);
    std::vector<Piece> want = {{4, "DB_BT_CHAT1.SPR"}, {1, "["}, {0, "Ann"}, {1, "]: "}};
    want.insert(want.end(), c.body.begin(), c.body.end());
    EXPECT_EQ(Pieces(l), want) << c.what;
    ChatLine::Free(l);
  }

  // A link with v = 2h keeps h hidden bytes (bits 0 and 15 ignored); its
  // colour is the hidden text's first colour triple.
  for (unsigned marks : {0u, 0x8001u}) {
    std::string hidden = "\x01(10,200,30)" + std::string(188, 'h');
    unsigned v = (static_cast<unsigned>(hidden.size()) << 1) | marks;
    std::string msg = std::string("\x02\x03") + "abc" + "\x03" + static_cast<char>(v & 0xFF) +
                      static_cast<char>(v >> 8) + hidden + "tail";
    ChatLine* l = ChatLine::Build(5, 0, msg.c_str(), 0, "Ann", 0, "", 0);
    ASSERT_EQ(l->elements.size(), 6u);
    const ChatElement* link = l->elements[4];
    EXPECT_EQ(link->kind, ChatElement::kLink);
    EXPECT_EQ(std::string(link->data, link->dataSize), hidden);
    EXPECT_EQ(link->colour, MakeColor(10, 200, 30));
    EXPECT_STREQ(l->elements[5]->text, "tail");
    ChatLine::Free(l);
  }
  // A hidden length past the text's end takes what is there and stops.
  {
    std::string msg = std::string("\x02\x01") + "L" + "\x03\x41\x41" + "xyz";
    ChatLine* l = ChatLine::Build(5, 0, msg.c_str(), 0, "Ann", 0, "", 0);
    EXPECT_EQ(std::string(l->elements.back()->data), "xyz");
    ChatLine::Free(l);
  }

  // A shout on channel 9: the name and id come from the text.
  line = ChatLine::Build(0, 9, "12345[Ann]: hi", 0, "", 0, "", 2);
  EXPECT_EQ(Pieces(line), (std::vector<Piece>{{4, "DB_BT_CHAT13.spr"}, {4, "DB_BT_GZ2.SPR"}, {1, "["}, {0, "Ann"},
                                              {1, "]: "}, {2, " hi"}}));
  EXPECT_EQ(line->elements[3]->Id(), 12345);
  ChatLine::Free(line);

  // A system line keeps its codes in one text; a world line shows the
  // country's badge.
  line = ChatLine::Build(0, 7, "a\x04\x01" "b", 0, "", 0, "", 0);
  EXPECT_EQ(Pieces(line), (std::vector<Piece>{{4, "DB_BT_CHAT8.SPR"}, {2, "a\x04\x01" "b"}}));
  ChatLine::Free(line);
  line = ChatLine::Build(1, 6, "w", 2, "Ann", 0, "", 0);
  EXPECT_STREQ(line->elements[0]->text, "DB_BT_CHAT10.SPR");
  ChatLine::Free(line);

  // The message text of a line gives emotes back as codes.
  line = ChatLine::Build(5, 4, (std::string("hi\x04\x02") + "!").c_str(), 0, "Ann", 0, "", 0);
  char text[64];
  EXPECT_EQ(std::string(ChatLine::ExtractText(line, text, sizeof text)), "hi\x04\x02!");
  EXPECT_EQ(std::string(ChatLine::ExtractText(line, text, 4)), "hi");
  ChatLine::Free(line);

  EXPECT_EQ(ParseColourCode(nullptr), -1);
  EXPECT_EQ(ParseColourCode("no colour"), -1);
  EXPECT_EQ(ParseColourCode("x(255,0,0)"), MakeColor(255, 0, 0));
}

TEST_F(ChatStage, TheEmoteTableMakesPagesOf24AndThePickerInsertsTheChosenEmote) {
  EmotePanel* panel = g_chatSystem->emotePanel;
  auto table = [&](int n) {
    std::string t;
    for (int i = 1; i <= n; ++i) t += "[e" + std::to_string(i) + "]\r\nsprname=EMOTE01.spr\r\n";
    dir_.Write("emote.ini", t);
    panel->Load();
    panel->SetPage(0);
  };
  table(24);
  EXPECT_EQ(panel->pages, 2);
  panel->SetPage(5);
  EXPECT_EQ(panel->page, 1);
  EXPECT_EQ(panel->CellEmote(1), 25);  // the second page is empty
  std::remove("emote.ini");
  panel->Load();
  panel->SetPage(0);
  EXPECT_EQ(panel->pages, 0);
  EXPECT_EQ(panel->page, -1);
  EXPECT_EQ(panel->FindByName("e1"), -1);

  // With 25, the 25th is cell 1 of page 2: picked through the form.
  std::string t;
  for (int i = 1; i <= 25; ++i) t += "[e" + std::to_string(i) + "]\r\nsprname=EMOTE" + (i < 10 ? "0" : "") +
                                     std::to_string(i) + ".spr\r\n";
  dir_.Write("emote.ini", t);
  panel->Load();
  panel->SetPage(0);
  EXPECT_EQ(panel->pages, 2);
  EXPECT_EQ(panel->FindByName("e25"), 2);  // "e2" comes first and begins "e25"
  Form* chat1 = ui_->GetForm("Chat1");
  ChatSystem::Show(true);
  Frame();
  ClickOn(chat1, "face");
  EXPECT_TRUE(panel->Shown());
  ClickOn(chat1, "right");
  EXPECT_EQ(panel->page, 1);
  ClickOn(chat1, "1");
  EXPECT_FALSE(panel->Shown());
  Component* input = chat1->GetComponent("chatArea");
  EXPECT_EQ(ui_->focusedEdit, input);
  Frame();
  EXPECT_EQ(std::string(input->editBuffer ? input->editBuffer : ""), "\x04\x19");
}

TEST_F(ChatStage, PanesKeep99LinesFollowTheirEndAndSortChannels) {
  for (int i = 0; i < 120; ++i)
    ChatSystem::AddLine(ChatLine::Build(5, i % 2 ? 0 : 6, ("line " + std::to_string(i)).c_str(), 1, "Ann", 0, "", 0));
  EXPECT_EQ(view_->mainLines.size(), 99u);
  EXPECT_EQ(view_->systemLines.size(), 0u);
  ScrollBar* bar = view_->mainScroll;
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->maximum, 0);
  EXPECT_EQ(bar->position, bar->maximum);  // stays at the end
  ChatSystem::AddLine(ChatLine::Build(0, 7, "sys", 0, "", 0, "", 0));
  ChatSystem::AddLine(ChatLine::Build(0, 128, "never", 0, "", 0, "", 0));
  EXPECT_EQ(view_->systemLines.size(), 1u);
  EXPECT_EQ(view_->mainLines.size(), 99u);

  // A player who scrolled up keeps the place.
  bar->SetPos(bar->maximum - 5);
  int kept = bar->position;
  ChatSystem::AddLine(ChatLine::Build(5, 0, "more", 0, "Ann", 0, "", 0));
  EXPECT_EQ(bar->position, kept);

  // Default colours are written back to the settings.
  SystemConfig* cfg = SystemConfig::Instance();
  for (int i = 0; i < 6; ++i) cfg->colors[i] = 0;
  view_->LoadColours();
  EXPECT_EQ(cfg->colors[0], MakeColor(255, 195, 198));
  EXPECT_EQ(view_->colors[6], MakeColor(255, 255, 170));
  cfg->colors[2] = 1234;
  view_->LoadColours();
  EXPECT_EQ(view_->colors[2], 1234);
  EXPECT_EQ(view_->colors[0], MakeColor(255, 195, 198));
}

TEST_F(ChatStage, TheButtonsCollapseEnlargeAndShrinkThePanes) {
  Form* chat = ChatForm();
  ASSERT_NE(chat, nullptr);
  ScrollBar* sys = view_->systemScroll;
  ASSERT_NE(sys, nullptr);
  int sysUp = sys->upButton->y;

  ClickOn(chat, "chatBackground3");
  EXPECT_EQ(g_chatSystem->mainEnlarged, 1);
  EXPECT_EQ(sys->upButton->y, sysUp - 94);
  EXPECT_EQ(view_->mainScrollMove, 94);
  EXPECT_EQ(g_chatSystem->mainPaneDy, -94);
  size_t clicks = sounds_.size();
  EXPECT_FALSE(view_->EnlargeMainPane(true));  // nothing to do, no sound
  EXPECT_EQ(sounds_.size(), clicks);
  ClickOn(chat, "chatBackground4");
  EXPECT_EQ(g_chatSystem->mainEnlarged, 0);
  EXPECT_EQ(sys->upButton->y, sysUp);

  ClickOn(chat, "chatBackground33");
  EXPECT_EQ(g_chatSystem->systemEnlarged, 1);
  EXPECT_EQ(g_chatSystem->systemPaneDy, -69);
  ClickOn(chat, "chatBackground44");
  EXPECT_EQ(g_chatSystem->systemEnlarged, 0);

  // Collapsed, the main pane counts what comes; expanded it shows again.
  ClickOn(chat, "zoomin");
  EXPECT_EQ(view_->mainShown, 0);
  EXPECT_EQ(view_->linesAtCollapse, 0);
  EXPECT_TRUE(chat->GetComponent("zoomout")->visible);
  ClickOn(chat, "zoomout");
  EXPECT_EQ(view_->mainShown, 1);
  EXPECT_EQ(view_->linesAtCollapse, -1);

  // The background toggles.
  ClickOn(chat, "chatBackground1");
  EXPECT_EQ(g_chatSystem->mainBackShown, 0);
  EXPECT_TRUE(chat->GetComponent("chatBackground2")->visible);
  ClickOn(chat, "chatBackground2");
  EXPECT_EQ(g_chatSystem->mainBackShown, 1);

  // "chatinput" while whispering returns to say without telling the server.
  view_->selectedChannel = 3;
  ClickOn(chat, "chatinput");
  EXPECT_EQ(view_->selectedChannel, 4);
  EXPECT_TRUE(view_->channelMask & 16);
  EXPECT_TRUE(ui_->GetForm("Chat1")->open);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(68, 0).empty());

  // Freed while enlarged, the system bar goes back down first.
  ClickOn(chat, "chatBackground3");
  EXPECT_EQ(sys->upButton->y, sysUp - 94);
  Component* up1 = sys->upButton;
  ChatSystem::Destroy(g_chatSystem);
  g_chatSystem = nullptr;
  EXPECT_EQ(up1->y, sysUp);
}

TEST_F(ChatStage, SystemMessagesReachTheirLogListAndSoundByKind) {
  struct Case {
    int kind;
    MessageLog* MainMenu::*log;
    int list;        // of the system-messages window, -1 none
    const char* sound;
  };
  const Case cases[] = {
      {0, &MainMenu::systemLog, 1, "slot42"}, {1, &MainMenu::itemLog, 2, nullptr},
      {2, nullptr, 1, nullptr},              {3, &MainMenu::warLog, 1, "slot52"},
      {4, &MainMenu::sysMsgLog, 1, "slot53"}, {5, &MainMenu::sysMsgLog, 1, "slot54"},
  };
  SysxiaoxiMenu* lists = g_mainMenu->sysxiaoxiMenu;
  ASSERT_NE(lists, nullptr);
  for (const Case& c : cases) {
    sounds_.clear();
    std::string text = "kind " + std::to_string(c.kind);
    size_t before = lists->list(c.list).size();
    ChatSystem::ShowSystemMessage("kind %d", c.kind, 0, c.kind);
    if (c.log) {
      MessageLog* log = g_mainMenu->*c.log;
      ASSERT_NE(log, nullptr) << c.kind;
      ASSERT_FALSE(log->lines().empty()) << c.kind;
      EXPECT_EQ(log->lines().back().text, text);
    } else {
      EXPECT_EQ(g_chatSystem->systemNotice->texts().back(), text);
    }
    EXPECT_EQ(lists->list(c.list).size(), before + 1) << c.kind;
    EXPECT_EQ(sounds_, c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << c.kind;
  }

  // Kind 6: a shout to the player panel and a channel-9 line in the main pane.
  sounds_.clear();
  ChatSystem::ShowSystemMessage("%d#%d[%s]: %s", 6, 0, 7, 12345, "Ann", "hello");
  ASSERT_FALSE(view_->mainLines.empty());
  const ChatLine* shout = view_->mainLines.back();
  EXPECT_EQ(shout->channel, 9);
  EXPECT_EQ(shout->elements[2]->Id(), 12345);
  EXPECT_EQ(g_chatSystem->playerNotice->texts().back(), "[Ann]: hello");
  EXPECT_EQ(sounds_, std::vector<std::string>{"slot64"});
  size_t lines = view_->mainLines.size();
  ChatSystem::ShowSystemMessage("%s", 6, 0, "no shout form");
  EXPECT_EQ(view_->mainLines.size(), lines);

  // Under auto-play kind 0 is dropped unless forced, kind 5 is silent.
  AutoFight::Instance()->running = true;
  size_t kept = g_mainMenu->systemLog->lines().size();
  ChatSystem::ShowSystemMessage("%s", 0, 0, "dropped");
  EXPECT_EQ(g_mainMenu->systemLog->lines().size(), kept);
  ChatSystem::ShowSystemMessage("%s", 0, 1, "forced");
  EXPECT_EQ(g_mainMenu->systemLog->lines().back().text, "forced");
  sounds_.clear();
  ChatSystem::ShowSystemMessage("%s", 5, 0, "quiet");
  EXPECT_EQ(g_mainMenu->sysMsgLog->lines().back().text, "quiet");
  EXPECT_TRUE(sounds_.empty());
  // A timed message drops kind 3 instead and lists the stamp.
  ChatSystem::ShowTimedMessage("%s", 0, 0, 0, 0, "timed");
  EXPECT_EQ(g_mainMenu->systemLog->lines().back().text, "timed");
  const std::string stamped = lists->list(1).back();  // "YYYY-MM-DD hh:mm:ss timed"
  ASSERT_GE(stamped.size(), 25u);
  EXPECT_EQ(stamped.substr(19, 6), " timed");
  EXPECT_EQ(stamped[4], '-');
  EXPECT_EQ(stamped[13], ':');
  size_t war = g_mainMenu->warLog->lines().size();
  ChatSystem::ShowTimedMessage("%s", 3, 0, 0, 0, "war");
  EXPECT_EQ(g_mainMenu->warLog->lines().size(), war);
  // A preset red line sounds even under auto-play.
  sounds_.clear();
  ChatSystem::ShowPresetMessage(169, 5);
  EXPECT_EQ(g_mainMenu->sysMsgLog->lines().back().text, "目前无法使用坐骑");
  EXPECT_EQ(sounds_, std::vector<std::string>{"slot54"});
  AutoFight::Instance()->running = false;

  // Switch 24 silences kind 5 too.
  g_optionSwitches[24] = 1;
  sounds_.clear();
  ChatSystem::ShowSystemMessage("%s", 5, 0, "quiet too");
  EXPECT_TRUE(sounds_.empty());
  g_optionSwitches[24] = 0;

  // Outside text is an argument; an overlong message is cut to its buffer,
  // never inside a double-byte character.
  ChatSystem::ShowSystemMessage("%s", 4, 0, "100%s%d");
  EXPECT_EQ(g_mainMenu->sysMsgLog->lines().back().text, "100%s%d");
  std::string longText = "ab" + std::string(6000, '\xB0');
  ChatSystem::ShowSystemMessage("%s", 4, 0, longText.c_str());
  const std::string& cut = ChatSystem::SystemLines().back().text;
  EXPECT_EQ(cut.size(), ChatSystem::kMessageBuffer - 2);
  EXPECT_EQ(cut.substr(0, 2), "ab");
}

TEST(PresetTexts, KeepTheirBlanksAndGapsAreEmpty) {
  EXPECT_STREQ(PresetMessageText(135), "包裹已满,任务接收失败 ");
  EXPECT_STREQ(PresetMessageText(3), "");
  EXPECT_STREQ(PresetMessageText(200), "");
  EXPECT_STREQ(PresetMessageText(5), "对方已经参加擂台比武");
  EXPECT_STREQ(PresetMessageText(215), "您购买的物品数量不足");
}


// A wrapped line and then a short one stand on rows of their own: drawing the
// second leaves every pixel of the first where it was, and the first icon a
// pane ever gets is drawn as an icon, not taken for a line break.
TEST_F(ChatStage, AShortLineAfterAWrappedOneTakesTheNextRow) {
  ASSERT_NE(g_backBuffer, nullptr);
  g_smallFont->antialiased = 0;  // as the sample's font set has it
  g_smallFont->lineSpace = 3;
  RichTextBox* pane = view_->mainPane;
  constexpr int kW = 380, kH = 100;
  auto draw = [&] {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) g_backBuffer->rows[y][x] = 0;
    pane->SetScrollLine(0);
    pane->Draw(0, 0, nullptr);
    std::vector<uint16_t> shot;
    for (int y = 0; y < kH; ++y) shot.insert(shot.end(), g_backBuffer->rows[y], g_backBuffer->rows[y] + kW);
    return shot;
  };
  auto inkRows = [&](const std::vector<uint16_t>& shot) {
    std::vector<bool> rows(kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) rows[y] = rows[y] || shot[y * kW + x] != 0;
    return rows;
  };
  std::string hint;
  for (int i = 0; i < 6; ++i) hint += "提示:每天记得领取签到奖励,";
  ChatSystem::AddLine(ChatLine::Build(5, 0, hint.c_str(), 1, "Ann", 0, "", 0));
  ASSERT_GE(pane->LineCount(), 3) << "the hint wraps";
  const std::vector<uint16_t> before = draw();
  const std::vector<bool> hintRows = inkRows(before);
  int lastHintRow = -1;
  for (int y = 0; y < kH; ++y)
    if (hintRows[y]) lastHintRow = y;
  ASSERT_GT(lastHintRow, FontLineHeight(g_smallFont)) << "two rows of ink";

  ChatSystem::AddLine(ChatLine::Build(5, 0, "你得到金创药。", 1, "Ann", 0, "", 0));
  const std::vector<uint16_t> after = draw();
  for (int y = 0; y <= lastHintRow; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(after[y * kW + x], before[y * kW + x]) << "the new line drew over the hint at " << x << "," << y;
  const std::vector<bool> rows = inkRows(after);
  int newInk = 0;
  for (int y = lastHintRow + 1; y < kH; ++y) newInk += rows[y] ? 1 : 0;
  EXPECT_GT(newInk, 6) << "the short line stands below the hint";

  // Each line begins with its badge: an icon item, never a line break.
  const auto& items = pane->layout().items;
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0]->kind, RichTextItem::kObject);
}

}  // namespace
