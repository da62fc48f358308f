// The login screen against the scripted game server on loopback: real
// clicks on the login forms, real frames both ways.
#include <algorithm>

#include "tests/login/LoginFixture.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "tests/render/RenderFixture.h"
#include "tools/formats/font/FontWriter.h"

namespace {

using gamepeer::CharacterRecord;
using logintest::Login;

const std::vector<CharacterRecord> kTwo = {{7, "甲", 1, 0, 12, 1, 1, 4000, 0}, {8, "乙", 0, 5, 25, 2, 4, 9000, 0}};

TEST_F(Login, GreetingWithTheConstantSendsTheLoginRequestLayout) {
  Connect();
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(1, 1, 2000, &f));
  gamepeer::LoginRequest r;
  ASSERT_TRUE(gamepeer::ReadLoginRequest(f, &r));
  EXPECT_TRUE(f.scrambled) << "the password never travels plain";
  EXPECT_EQ(r.account, "demo");
  EXPECT_EQ(r.password, "demo1234");
  EXPECT_EQ(r.constant, kProtocolConstant);
  EXPECT_TRUE(r.zeroGap);
  EXPECT_EQ(r.allOnes, 0xFFFFFFFFu);
  EXPECT_EQ(r.countLimit, 0);
  EXPECT_TRUE(menu_->waitBarShown());
  EXPECT_STREQ(g_character->accountName, "demo");
}

TEST_F(Login, AWrongConstantShowsTheVersionMessageAndSendsNothing) {
  Connect(kProtocolConstant + 1);
  ASSERT_TRUE(ShowsMessage("错误/游戏版本不正确，请更新后再进游戏。"));
  EXPECT_FALSE(AwaitFrame(1, 1, 200));
  EXPECT_FALSE(menu_->waitBarShown());
}

TEST_F(Login, LoginResultsShowTheirTexts) {
  Connect();
  ASSERT_TRUE(AwaitFrame(1, 1, 2000));
  struct Case {
    uint8_t code;
    int32_t value;
    bool fromNow;  // value is seconds from the wall clock's now
    const char* shown;
  } cases[] = {
      {1, 3, false, "错误/密码错误"},
      {1, 0, false, "错误/密码错误。"},
      {6, 30, true, "错误/你的帐号在30秒后才能正常使用!如有疑问，请联系客服!"},
      {6, 61, true, "错误/你的帐号在1分钟后才能正常使用!如有疑问，请联系客服!"},
      {6, -5, true, "错误/你的帐号已经被封闭，无法使用!如有疑问，请联系客服!"},
      {16, 0, false, "错误/您登录过于频繁，请稍候再试"},
      {40, 0, false, "错误/登入发生错误。"},  // past the table: the generic text
  };
  for (const Case& c : cases) {
    // A time-relative text is only exact when the client reads the clock in
    // the second the value was made: a slow run that crosses into the next
    // second tries again.
    for (int attempt = 0;; ++attempt) {
      const std::time_t sent = std::time(nullptr);
      peer_.Send(1, 2, gamepeer::LoginResult(c.code, c.fromNow ? static_cast<int32_t>(sent) + c.value : c.value));
      bool shown = ShowsMessage(c.shown);
      if (!shown && c.fromNow && std::time(nullptr) != sent && attempt < 5) {
        ClickOn("messagebox", "queding");
        ASSERT_TRUE(StepUntil([&] { return MsgBox::Current() == nullptr; }));
        continue;
      }
      EXPECT_TRUE(shown) << int(c.code) << " shown: " << Shown();
      break;
    }
    ClickOn("messagebox", "queding");
    EXPECT_TRUE(StepUntil([&] { return MsgBox::Current() == nullptr; })) << "OK closes the box";
  }
  EXPECT_TRUE(F("land")->open) << "acknowledging reopens the account panel";
}

TEST_F(Login, ShortAccountIsRefusedAndAFullLineShowsCrowded) {
  OpenPanel("abc", "longpassword");
  ClickOn("land", "dl");
  EXPECT_EQ(Shown(), "错误/请输入正确的登入帐号。");
  EXPECT_FALSE(peer_.WaitConnected(100));
  EXPECT_STREQ(PanelLoadText(5), "爆满");
  int r, g, b;
  PanelLoadColour(5, &r, &g, &b);
  EXPECT_EQ(r + g + b, 255 * 3) << "white";
}

TEST_F(Login, CharacterListShowsBothAndADoubleClickOnARowEnters) {
  LogIn(kTwo);
  EXPECT_EQ(g_charCount, 2);
  EXPECT_EQ(menu_->loginState, 1);
  EXPECT_STREQ(C("chooseCharacter", "name1")->Caption(), "甲");
  EXPECT_STREQ(C("chooseCharacter", "name2")->Caption(), "乙");
  EXPECT_STREQ(C("chooseCharacter", "lvl2")->Caption(), "25 药");
  // 600 ms apart: two selections, nothing sent.
  ClickOn("chooseCharacter", "choose2", 300, 5);
  clock_.Advance(600);
  ClickOn("chooseCharacter", "choose2", 300, 5);
  EXPECT_EQ(menu_->charMenu()->selection(), 1);
  EXPECT_FALSE(AwaitFrame(64, 0, 200));
  // 400 ms apart: the second click enters.
  clock_.Advance(400);
  ClickOn("chooseCharacter", "choose2", 300, 5);
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(64, 0, 2000, &f));
  gamepeer::EnterRequest enter;
  ASSERT_TRUE(gamepeer::ReadEnterRequest(f, &enter));
  EXPECT_EQ(enter.accountId, 1001u);
  EXPECT_EQ(enter.characterId, 8u);
  EXPECT_EQ(enter.mark, 0);
  EXPECT_EQ(g_character->id, 8u);
  EXPECT_EQ(g_character->charByte, 5);
  EXPECT_TRUE(F("waitface")->open);
  // The queue: place 7 is 3 seconds; the enter byte asks for the game stage.
  peer_.Send(64, 43, gamepeer::QueuePlace(7, false));
  ASSERT_TRUE(StepUntil([&] { return menu_->queue()->active(); }));
  EXPECT_STREQ(C("waitface", "text3")->Caption(), "预计时间: 3 秒");
  EXPECT_EQ(g_stageSwitch.next, nullptr);
  peer_.Send(64, 43, gamepeer::QueuePlace(0, true));
  ASSERT_TRUE(StepUntil([&] { return g_stageSwitch.next == &g_gameStage; }));
  EXPECT_FALSE(C("waitface", "back")->visible);
}

TEST_F(Login, ACharacterListClaimingMoreRecordsThanItHoldsIsCut) {
  Connect();
  ASSERT_TRUE(AwaitFrame(1, 1, 2000));
  peer_.Send(1, 2, gamepeer::LoginResult(9));
  ASSERT_TRUE(AwaitFrame(64, 4, 2000));
  peer_.Send(64, 33, gamepeer::CharacterList(1001, kTwo, 1000));
  ASSERT_TRUE(StepUntil([&] { return F("chooseCharacter")->open; }));
  EXPECT_EQ(g_charCount, 2);
}

}  // namespace

namespace {
// The account of a login is remembered (the setting is on by default) and
// offered first by the next start's account panel, its password edit taking
// the keys; the wheel over the account edit walks the history and stops at
// its ends.
TEST_F(Login, TheAccountOfTheLastLoginIsOfferedAfterARestart) {
  SystemConfig::Free();
  SystemConfig::Instance()->accountLog.clear();
  SystemConfig::Instance()->RememberAccount("older1", "127.0.0.1", 0);
  Connect();
  ASSERT_TRUE(AwaitFrame(1, 1, 2000));
  ASSERT_FALSE(SystemConfig::Instance()->accountLog.empty());
  EXPECT_STREQ(SystemConfig::Instance()->accountLog[0].account, "demo");
  // A restart: the settings are read from the file again, a new login screen.
  g_tcpClient->shutdown();
  SystemConfig::Free();
  FreeLoginAccountWindows();
  delete menu_;
  menu_ = new LoginMenu();
  CreateLoginAccountWindows();
  Step();
  ASSERT_TRUE(F("fwq")->open);
  ClickOn("fwq", "start");
  ASSERT_TRUE(F("land")->open);
  EXPECT_STREQ(C("land", "id")->Caption(), "demo");
  EXPECT_EQ(manager_->focusedEdit, C("land", "pwd"));
  Component* id = C("land", "id");
  desk_.Move(F("land")->x + id->x + 3, F("land")->y + id->y + 3);
  Step();
  // A notch is let go a moment after it turns: the entry changes then.
  auto notch = [&](int n) {
    desk_.Wheel(n);
    Step();
    clock_.Advance(300);
    Step();
    Step();
  };
  notch(-1);  // towards the player: the next (older) entry
  EXPECT_STREQ(C("land", "id")->Caption(), "older1");
  notch(-1);  // the last entry stays
  EXPECT_STREQ(C("land", "id")->Caption(), "older1");
  notch(1);
  EXPECT_STREQ(C("land", "id")->Caption(), "demo");
  notch(1);
  EXPECT_STREQ(C("land", "id")->Caption(), "demo");
  SystemConfig::Instance()->accountLog.clear();
  SystemConfig::Free();
}
}  // namespace

namespace {
// A new character (level 0) enters through its opening scene; with no
// script to play one it enters at once. An area that cannot be joined
// refuses the entry with its own text.
TEST_F(Login, ANewCharacterEntersAndAClosedAreaRefuses) {
  LogIn({{9, "新", 1, 0, 0, 1, 1, 1000, 0}});
  ServerArea* area = g_serverList->currentArea();
  area->cannotJoin = true;
  area->cannotJoinText = "本区暂停进入";
  ClickOn("chooseCharacter", "choose1", 300, 5);
  ClickOn("chooseCharacter", "start");
  EXPECT_TRUE(ShowsMessage("提示/本区暂停进入"));
  EXPECT_FALSE(AwaitFrame(64, 0, 200));
  ClickOn("messagebox", "queding");
  area->cannotJoin = false;
  ClickOn("chooseCharacter", "start");
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(64, 0, 2000, &f));
  gamepeer::EnterRequest enter;
  ASSERT_TRUE(gamepeer::ReadEnterRequest(f, &enter));
  EXPECT_EQ(enter.characterId, 9u);
}
// The line window's "last" names the chosen line with its area in the
// small font and the default text colour, 5 and 3 pixels into the component.
TEST_F(Login, TheLineWindowNamesTheChosenLineWithItsArea) {
  rendertest::UseTable(rendertest::Fmt::k565);
  // Every glyph its own pattern, so that drawing another text shows.
  auto pattern = [](int index, int w, int h) {
    std::vector<uint8_t> ink(static_cast<size_t>(w * h));
    for (int i = 0; i < w * h; ++i) ink[static_cast<size_t>(i)] = ((index * 2654435761u + i * 40503u) >> 13) & 1;
    return ink;
  };
  fontwriter::FontFile file;
  file.charset = 1, file.doubleWidth = 12, file.height = 12;
  for (int i = 0; i < fontwriter::SingleCount(1); ++i) file.single.push_back(fontwriter::MakeGlyph(6, 12, pattern(i, 6, 12)));
  for (int i = 0; i < 126 * 190; ++i) file.doubles.push_back(fontwriter::PackBits(12, 12, pattern(1000 + i, 12, 12)));
  const std::vector<uint8_t> bytes = fontwriter::Encode(file);
  Font* font = LoadFontFromMemory(bytes.data(), bytes.size());
  ASSERT_NE(font, nullptr);
  Font* savedFont = g_smallFont;
  const uint16_t savedColour = g_defaultTextColor;
  g_smallFont = font;
  g_defaultTextColor = MakeColor(219, 201, 141);
  font->color = MakeColor(10, 20, 30);

  ASSERT_TRUE(F("fwq")->open);
  Component* last = C("fwq", "last");
  const int x = F("fwq")->x + last->x, y = F("fwq")->y + last->y;
  // What the window draws over the component, and the text drawn by hand.
  auto inLast = [&](const rendertest::Screen& s) {
    std::vector<uint16_t> px;
    for (int r = y; r < y + last->height; ++r)
      for (int c = x; c < x + last->width; ++c) px.push_back(s.At(c, r));
    return px;
  };
  struct Case {
    int line;
    const char* text;
  } cases[] = {{1, "AreaOne-----[二线]"}, {0, "AreaOne-----[一线]"}};
  for (const Case& k : cases) {
    g_serverList->SelectLineByIndex(k.line);
    rendertest::Screen drawn(800, 600, 0);
    manager_->Draw();
    rendertest::Screen wanted(800, 600, 0);
    font->color = g_defaultTextColor;
    DrawText(font, x + 5, y + 3, 0, "%s", k.text);
    font->color = MakeColor(10, 20, 30);
    const std::vector<uint16_t> ink = inLast(wanted);
    ASSERT_NE(std::count(ink.begin(), ink.end(), 0), static_cast<long>(ink.size())) << "the text has ink";
    EXPECT_EQ(inLast(drawn), ink) << k.text;
    EXPECT_EQ(font->color, MakeColor(10, 20, 30)) << "the font's colour is left as it was";
  }
  g_smallFont = savedFont;
  g_defaultTextColor = savedColour;
  FreeFont(font);
}

}  // namespace
