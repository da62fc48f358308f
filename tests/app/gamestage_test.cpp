// The in-game stage's side of the login family against scripted game
// servers on loopback: the handler chain, the game menu and its exits, the
// line change to a second server, and the reconnection after a drop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "client/src/core/AppState.h"
#include "client/src/core/Stage.h"
#include "client/src/app/GameHud.h"
#include "client/src/app/GameNet.h"
#include "client/src/net/GameMenu.h"
#include "client/src/net/HeartBeat.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/LatencyMeters.h"
#include "client/src/net/ServerList.h"
#include "client/src/net/login/LineChangeMenu.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/ui/hotkey.h"
#include "client/src/windows/hud/ExitMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "tests/ui/UiHarness.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/LineMessages.h"
#include "tools/gamepeer/LoginMessages.h"
#include "tools/sampledata/ExitForms.h"
#include "tools/sampledata/GameForms.h"
#include "tools/sampledata/LoginForms.h"

namespace {

// The second line stands on another loopback address of the longest form a
// server list keeps (15 characters).
constexpr char kSecondLineIp[] = "127.100.100.100";

class InGame : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ifpwriter::File f;
    sampledata::AddLoginForms(f, false);
    sampledata::AddGameForms(f, false);
    sampledata::AddExitForms(f, false);
    Load(f.Text());
    ASSERT_TRUE(oldLine_.Start());
    ASSERT_TRUE(newLine_.Start(0, kSecondLineIp));
    dir_.Write("Servers.cfg", "[Main]\n[Parent]\nCount=1\nParent0=本地\n[AreaOne]\nLineCount=2\nArea=12\nParent=0\n"
                              "Name0=一线\nIP0=127.0.0.1\nPort0=" + std::to_string(oldLine_.port()) +
                                  "\nName1=二线\nIP1=" + kSecondLineIp + "\nPort1=" + std::to_string(newLine_.port()) + "\n");
    g_serverList = ServerList::Load("Servers.cfg", "AreaOne");
    ASSERT_NE(g_serverList, nullptr);
    g_serverList->SelectLineByIndex(0);
    ASSERT_NE(INetClientMgr::init(kProtocolConstant, nullptr), nullptr);
    g_tcpClient = INetClientMgr::getInstance().createTCPClient();
    ASSERT_EQ(g_tcpClient->connect("127.0.0.1", oldLine_.port()), 0);
    ASSERT_TRUE(oldLine_.WaitConnected(2000));
    Character::Create();
    g_character->id = 8;
    HotKeyManager::Create()->ResetDefaults();
    new Reconnector();
    InstallReconnectorHooks();
    CreateHudWindows();
    ExitMenu::Create();  // the HUD's, which this stage goes without
    g_stageSwitch = StageSwitch{};
    g_freshLogin = 1;
  }
  void TearDown() override {
    ExitMenu::Free();
    FreeHudWindows();
    HeartBeat::Free();
    delete g_reconnector;
    HotKeyManager::Destroy();
    Character::Destroy();
    MsgBox::Destroy(g_lostConnectionBox);
    g_lostConnectionBox = nullptr;
    INetClientMgr::getInstance().releaseTCPClient(g_tcpClient);
    g_tcpClient = nullptr;
    INetClientMgr::uninit();
    ServerList::Free(g_serverList);
    g_serverList = nullptr;
    oldLine_.Stop();
    newLine_.Stop();
    g_stageSwitch = StageSwitch{};
    UiTest::TearDown();
  }
  // One logic step of the game stage as far as these windows go: input to
  // the interface, then the hot keys; the connection; the HUD's windows.
  void Step() {
    desk_.Pump();
    PollInput();
    int x = 0, y = 0;
    GetInputMousePos(g_mouseDevice, &x, &y);
    bool any = false;
    while (InputEvent* e = g_mouseDevice->PopEvent()) {
      InputEvent copy = *e;
      manager_->OnMouse(mouseX_, mouseY_, &copy);
      any = true;
    }
    if (!any) manager_->OnMouse(mouseX_, mouseY_, nullptr);
    while (InputEvent* k = g_keyboardDevice->PopEvent()) {
      InputEvent copy = *k;
      if (!manager_->OnKey(&copy)) g_hotKeyManager->OnKey(&copy);
    }
    if (GameNetUpdate()) UpdateHudWindows();
    if (g_tcpClient) g_tcpClient->flush();
  }
  template <typename F>
  bool StepUntil(F cond, int ms = 4000) {
    for (int i = 0; i < ms / 2; ++i) {
      Step();
      if (cond()) return true;
      usleep(2000);
    }
    return false;
  }
  void Click(const char* form, const char* name) {
    Component* c = C(form, name);
    ASSERT_NE(c, nullptr) << name;
    mouseX_ = F(form)->x + c->x + 3, mouseY_ = F(form)->y + c->y + 3;
    desk_.Move(mouseX_, mouseY_);
    Step();
    desk_.Button(mouseX_, mouseY_, true);
    Step();
    desk_.Button(mouseX_, mouseY_, false);
    Step();
  }
  void PressEsc() {
    desk_.Key(SDLK_ESCAPE, true);
    Step();
    desk_.Key(SDLK_ESCAPE, false);
    Step();
  }
  // Lets the five-second countdown run out, a second at a time.
  void RunCountdown() {
    for (int i = 0; i < 7; ++i) {
      clock_.Advance(1001);
      Step();
    }
  }

  plat::ScopedFakeClock clock_{100000};
  gamepeer::GamePeer oldLine_, newLine_;
  int mouseX_ = 0, mouseY_ = 0;
};

TEST_F(InGame, AFrameNoHandlerTakesReachesTheMapLast) {
  // What the map leaves too is told on the debug output; a marked 64/106
  // after the frames shows they were all handled.
  setenv("PLAT_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  oldLine_.Send(200, 7, {1, 2, 3});
  // The line change window takes its own messages before the map sees them.
  oldLine_.Send(111, 2, gamepeer::LineRedirect(-1));
  oldLine_.Send(200, 8, {});
  oldLine_.Send(64, 106, {0x44, 0x33, 0x22, 0x11});
  const bool handled = StepUntil([] { return g_character && g_character->hudValue == 0x11223344; });
  const std::string told = testing::internal::GetCapturedStderr();
  unsetenv("PLAT_DEBUG_OUTPUT");
  ASSERT_TRUE(handled);
  EXPECT_NE(told.find("no handler took 200/7\n"), std::string::npos) << told;
  EXPECT_NE(told.find("no handler took 200/8\n"), std::string::npos) << told;
  EXPECT_EQ(told.find("111/2"), std::string::npos) << told;
}

TEST_F(InGame, EscOpensTheGameMenuAndEachExitKindLeavesItsWay) {
  struct Case {
    const char* button;
    Stage* stage;
    int parameter;
    uint8_t freshLogin;
    bool tellsServer;
    const char* countdown;
  } cases[] = {
      {"quit", &g_logoStage, 2, 1, false, "你将在以下时间内退出游戏"},
      {"returnland", &g_loginStage, 1, 1, false, "你将在以下时间内返回登入"},
      {"returnchoose", &g_loginStage, 1, 0, true, "你将在以下时间内返回角色选择"},
  };
  for (const Case& c : cases) {
    g_stageSwitch = StageSwitch{};
    g_freshLogin = 1;
    PressEsc();
    ASSERT_TRUE(F("syetem")->open) << c.button;
    Click("syetem", c.button);
    EXPECT_FALSE(F("syetem")->open) << c.button;
    // The exit window asks first; its "exit" starts the countdown.
    ASSERT_TRUE(F("dangqianhuodong")->open) << c.button;
    Click("dangqianhuodong", "exit");
    EXPECT_TRUE(ExitMenu::IsOpen());
    EXPECT_STREQ(C("jingdubar", "time")->Caption(), c.countdown);
    EXPECT_FALSE(g_stageSwitch.pending) << "nothing before the countdown ends";
    RunCountdown();
    EXPECT_FALSE(ExitMenu::IsOpen());
    EXPECT_EQ(g_stageSwitch.next, c.stage) << c.button;
    EXPECT_EQ(g_stageSwitch.nextParameter, c.parameter) << c.button;
    EXPECT_EQ(g_disconnectOnLeave, c.freshLogin) << c.button;
    gamepeer::Frame back;
    EXPECT_EQ(oldLine_.WaitForFrame(64, 64, c.tellsServer ? 2000 : 100, &back), c.tellsServer) << c.button;
    if (c.tellsServer) { EXPECT_TRUE(gamepeer::IsBackToCharacters(back)); }
  }
  // "returngame" closes the menu and changes nothing else; Esc toggles it too.
  g_stageSwitch = StageSwitch{};
  PressEsc();
  ASSERT_TRUE(F("syetem")->open);
  Click("syetem", "returngame");
  EXPECT_FALSE(F("syetem")->open);
  EXPECT_FALSE(ExitMenu::IsOpen());
  PressEsc();
  EXPECT_TRUE(F("syetem")->open);
  PressEsc();
  EXPECT_FALSE(F("syetem")->open);
  RunCountdown();
  EXPECT_FALSE(g_stageSwitch.pending);
}

TEST_F(InGame, LineChangeMovesToTheSecondServerThroughItsQueue) {
  LineChangeMenu* lines = g_lineChangeMenu;
  ASSERT_NE(lines, nullptr);
  ITCPClient* oldClient = g_tcpClient;
  lines->Toggle();
  ASSERT_TRUE(F("xuanxianbate2")->open);
  EXPECT_STREQ(C("xuanxianbate2", "2xa")->Caption(), "二线");
  EXPECT_TRUE(C("xuanxianbate2", "1xb")->visible) << "the current line is marked";
  Click("xuanxianbate2", "2xa");
  EXPECT_TRUE(C("xuanxianbate2", "2xb")->visible);
  Click("xuanxianbate2", "ok");
  EXPECT_FALSE(F("xuanxianbate2")->open);
  EXPECT_STREQ(C("jingdubar", "time")->Caption(), "你将在以下时间内换线");
  RunCountdown();
  // The second connection: the new line greets it, the old line is asked.
  ASSERT_TRUE(newLine_.WaitConnected(2000));
  EXPECT_FALSE(lines->idle());
  newLine_.Send(1, 0, gamepeer::Greeting(0x3B3B, kProtocolConstant));
  newLine_.SetKey(0x3B3B);
  gamepeer::Frame f;
  ASSERT_TRUE(StepUntil([&] { return oldLine_.WaitForFrame(64, 46, 0, &f); }));
  gamepeer::MoveLineRequest move;
  ASSERT_TRUE(gamepeer::ReadMoveLineRequest(f, &move));
  EXPECT_EQ(move.lineId, 1);
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "连接成功，正在申请换线，请等待～");
  // The old line agrees: the connections swap and the new line is asked in.
  oldLine_.Send(64, 46, gamepeer::MoveLineAccepted());
  ASSERT_TRUE(StepUntil([&] { return newLine_.WaitForFrame(111, 1, 0, &f); }));
  gamepeer::LineEnterRequest enter;
  ASSERT_TRUE(gamepeer::ReadLineEnterRequest(f, &enter));
  EXPECT_EQ(enter.characterId, 8u);
  EXPECT_EQ(enter.leftLineId, 0);
  EXPECT_EQ(enter.entry, 0);
  EXPECT_TRUE(lines->swapped());
  EXPECT_NE(g_tcpClient, oldClient);
  EXPECT_TRUE(F("waitface")->open);
  // The new line's queue, then the way in. A place is unsigned: the
  // largest one shows as it is, never as -1.
  newLine_.Send(64, 43, gamepeer::QueuePlace(0xFFFFFFFFu, false));
  ASSERT_TRUE(
      StepUntil([&] { return std::string(C("waitface", "text2")->Caption()) == "列队位置: 4294967295"; }));
  EXPECT_STREQ(C("waitface", "text3")->Caption(), "预计时间: 2147483647 秒");
  newLine_.Send(64, 43, gamepeer::QueuePlace(4, false));
  ASSERT_TRUE(StepUntil([&] { return std::string(C("waitface", "text2")->Caption()) == "列队位置: 4"; }));
  g_character->positionToken = 4711;  // the old line's
  newLine_.Send(64, 43, gamepeer::QueuePlace(0, true));
  ASSERT_TRUE(StepUntil([&] { return oldLine_.WaitForFrame(111, 3, 0, &f); }));
  EXPECT_TRUE(gamepeer::IsLeftOldLine(f));
  ASSERT_TRUE(StepUntil([&] { return newLine_.WaitForFrame(111, 4, 0, &f); }));
  EXPECT_TRUE(gamepeer::IsArrivedOnNewLine(f));
  EXPECT_FALSE(lines->swapped());
  EXPECT_FALSE(F("waitface")->open);
  EXPECT_EQ(g_serverList->selectedLine()->id, 1);
  EXPECT_FALSE(manager_->locked);
  EXPECT_EQ(g_character->positionToken, -1) << "no position report under the old line's token";
  EXPECT_FALSE(g_stageSwitch.pending) << "the game goes on";

  // Choosing the line the player is on does nothing after the countdown.
  lines->Toggle();
  EXPECT_TRUE(C("xuanxianbate2", "2xb")->visible);
  Click("xuanxianbate2", "ok");
  RunCountdown();
  EXPECT_TRUE(lines->idle());
  EXPECT_EQ(lines->box(), nullptr);
  EXPECT_FALSE(oldLine_.WaitForFrame(64, 46, 100));
  EXPECT_FALSE(newLine_.WaitForFrame(64, 46, 100));
}

TEST_F(InGame, ADroppedConnectionReconnectsThenTenRefusalsEndAtTheLoginStage) {
  // The old line serves the world: logins, the character list and entries.
  gamepeer::WorldPeer world(&oldLine_);
  gamepeer::WorldPeer::Account demo{"demo", "demo1234", 1001, {{8, "乙", 0, 0, 25, 2, 4, 9000, 0}}};
  world.AddAccount(demo);
  volatile bool stop = false;
  std::thread server([&] { world.Run(&stop); });
  g_reconnector->SetLine("127.0.0.1", oldLine_.port());
  g_reconnector->SetAccount("demo", "demo1234");
  g_reconnector->SetCharacter(1001, 8);
  ITCPClient* dropped = g_tcpClient;
  g_loadedMapId = 77;  // as if a map of the old connection were loaded
  // A team of the old connection: the hero and another player.
  g_character->id = 8;
  TeamMenu::AddMember(8, 0);
  TeamMenu::AddMember(4242, 1);
  ASSERT_EQ(TeamMenu::EntryCount(), 2);
  TeamMenu::FindMember(8)->pets.push_back(TeamPet{"旧宠", 77});  // a row only the old connection knew
  // A cast and an item use in flight, a countdown and the old server's position token.
  g_character->castConfirmed = g_character->castRequested = g_character->awaitingCast = 1;
  g_character->itemUseLock = 1;
  g_character->countdownEnd = 123456;
  g_character->positionToken = 4711;
  oldLine_.CloseConnection();
  ASSERT_TRUE(StepUntil([&] { return g_reconnector->GetState() != Reconnector::kIdle; }));
  // The re-login carries the account and its own layout; the game swaps clients.
  ASSERT_TRUE(StepUntil([&] { return g_tcpClient != dropped; }, 8000));
  gamepeer::Frame f;
  ASSERT_TRUE(oldLine_.WaitForFrame(1, 1, 0, &f));
  gamepeer::ReloginRequest login;
  ASSERT_TRUE(gamepeer::ReadReloginRequest(f, &login));
  EXPECT_EQ(login.account, "demo");
  EXPECT_EQ(login.allOnes, 0xFFFFFFFFu);
  gamepeer::EnterRequest enter;
  ASSERT_TRUE(oldLine_.WaitForFrame(64, 0, 0, &f));
  ASSERT_TRUE(gamepeer::ReadEnterRequest(f, &enter));
  EXPECT_EQ(enter.characterId, 8u);
  EXPECT_EQ(enter.mark, 3);
  EXPECT_TRUE(g_tcpClient->isConnected());
  EXPECT_TRUE(StepUntil([&] { return g_reconnector->GetState() == Reconnector::kIdle; }));
  EXPECT_NE(g_loadedMapId, 77) << "the world reset has the player's map loaded again";
  EXPECT_EQ(TeamMenu::FindMember(4242), nullptr) << "the old team is left";
  const TeamMember* own = TeamMenu::FindMember(8);
  EXPECT_TRUE(own == nullptr || own->pets.empty()) << "the hero's old row stays";
  // Nothing of the lost connection's cast, item use or countdown waits on;
  // the hero reports under the new server's token (the sample's 5001) or none.
  EXPECT_EQ(g_character->castConfirmed, 0);
  EXPECT_EQ(g_character->castRequested, 0);
  EXPECT_EQ(g_character->awaitingCast, 0);
  EXPECT_EQ(g_character->itemUseLock, 0);
  EXPECT_EQ(g_character->countdownEnd, -1);
  EXPECT_NE(g_character->positionToken, 4711);
  TeamMenu::Members().clear();

  // Now every login is refused: ten retries, then the lost-connection box.
  g_reconnector->SetAccount("demo", "wrong");
  oldLine_.CloseConnection();
  ASSERT_TRUE(StepUntil([] { return g_lostConnectionBox != nullptr; }, 20000));
  int refused = 0;
  for (const gamepeer::Frame& r : oldLine_.Received()) refused += r.main == 1 && r.sub == 1;
  EXPECT_EQ(refused, 1 + 1 + Reconnector::kMaxRetries) << "one re-login, then eleven refused attempts";
  EXPECT_FALSE(g_stageSwitch.pending);
  Click("messagebox", "queding");
  EXPECT_EQ(g_stageSwitch.next, &g_loginStage);
  EXPECT_EQ(g_stageSwitch.nextParameter, 1);
  stop = true;
  server.join();
}

// A latency request left unanswered on the dropped connection must not
// stop the meters: the new connection is asked again.
TEST_F(InGame, AfterAReconnectTheLatencyRequestsContinue) {
  auto echoes = [&] {
    int n = 0;
    for (const gamepeer::Frame& r : oldLine_.Received()) n += r.main == 64 && r.sub == 25;
    return n;
  };
  LatencyMeters::Instance().Reset();  // as entering the game does
  clock_.Advance(1001);
  ASSERT_TRUE(StepUntil([&] { return echoes() == 1; }));  // asked, and never answered
  // Then the old line serves the world (it greets each connection with a key of its own).
  gamepeer::WorldPeer world(&oldLine_);
  world.AddAccount({"demo", "demo1234", 1001, {{8, "乙", 0, 0, 25, 2, 4, 9000, 0}}});
  volatile bool stop = false;
  std::thread server([&] { world.Run(&stop); });
  struct Join {
    volatile bool* stop;
    std::thread* server;
    ~Join() {
      *stop = true;
      server->join();
    }
  } join{&stop, &server};
  g_reconnector->SetLine("127.0.0.1", oldLine_.port());
  g_reconnector->SetAccount("demo", "demo1234");
  g_reconnector->SetCharacter(1001, 8);
  ITCPClient* dropped = g_tcpClient;
  oldLine_.CloseConnection();
  ASSERT_TRUE(StepUntil([&] { return g_tcpClient != dropped; }, 8000));
  ASSERT_TRUE(StepUntil([&] { return g_reconnector->GetState() == Reconnector::kIdle; }));
  clock_.Advance(1001);
  EXPECT_TRUE(StepUntil([&] { return echoes() == 2; })) << "the meters asked again on the new connection";
}

TEST_F(InGame, WithNoLineRememberedADroppedConnectionFailsAtOnce) {
  ASSERT_FALSE(g_reconnector->line().HasLine());
  oldLine_.CloseConnection();
  ASSERT_TRUE(StepUntil([] { return g_lostConnectionBox != nullptr; }));
  EXPECT_EQ(g_reconnector->retries(), 0) << "no retry";
  EXPECT_EQ(oldLine_.connectionCount(), 1) << "no connection was tried";
  EXPECT_EQ(newLine_.connectionCount(), 0);
}

TEST_F(InGame, AfterALineChangeTheReconnectGoesToTheNewLine) {
  // The login screen remembered the first line.
  g_reconnector->SetLine("127.0.0.1", oldLine_.port());
  // The line change through its window, the servers scripted by hand.
  g_lineChangeMenu->Toggle();
  Click("xuanxianbate2", "2xa");
  Click("xuanxianbate2", "ok");
  RunCountdown();
  ASSERT_TRUE(newLine_.WaitConnected(2000));
  newLine_.Send(1, 0, gamepeer::Greeting(0x3B3B, kProtocolConstant));
  newLine_.SetKey(0x3B3B);
  ASSERT_TRUE(StepUntil([&] { return oldLine_.WaitForFrame(64, 46, 0); }));
  oldLine_.Send(64, 46, gamepeer::MoveLineAccepted());
  ASSERT_TRUE(StepUntil([&] { return newLine_.WaitForFrame(111, 1, 0); }));
  newLine_.Send(64, 43, gamepeer::QueuePlace(0, true));
  ASSERT_TRUE(StepUntil([&] { return newLine_.WaitForFrame(111, 4, 0); }));
  // The 15-character address is kept whole.
  EXPECT_STREQ(g_reconnector->line().address(), kSecondLineIp);
  EXPECT_EQ(g_reconnector->line().port(), newLine_.port());

  // The new line drops the player: the reconnect goes to it, not to the first.
  newLine_.CloseConnection();
  ASSERT_TRUE(StepUntil([&] { return newLine_.connectionCount() == 2 && newLine_.connected(); }, 20000));
  newLine_.SetKey(0x2C2C);
  newLine_.SendUnderKey(1, 0, gamepeer::Greeting(0x2C2C, kProtocolConstant), kInitialKey);
  gamepeer::Frame f;
  ASSERT_TRUE(StepUntil([&] { return newLine_.WaitForFrame(1, 1, 0, &f); }, 20000));
  gamepeer::ReloginRequest login;
  EXPECT_TRUE(gamepeer::ReadReloginRequest(f, &login));
  EXPECT_EQ(oldLine_.connectionCount(), 1);
}

}  // namespace
