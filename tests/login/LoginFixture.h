// The login screen against the scripted game server on loopback, as the
// login tests share it: the login and account forms loaded, a line that
// points at the peer, the network manager, the player record and the
// reconnector; steps that let the network threads deliver in between.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

#include "client/src/core/Stage.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ServerList.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/login/SafeLockWindows.h"
#include "client/src/net/login/SoftKeyboard.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/ui/ListBox.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/windows/hud/MsgBox.h"
#include "tests/ui/UiHarness.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/LoginMessages.h"
#include "tools/sampledata/AccountForms.h"
#include "tools/sampledata/LoginForms.h"

namespace logintest {

using gamepeer::CharacterRecord;
using Bytes = std::vector<uint8_t>;

class Login : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ifpwriter::File f;
    sampledata::AddLoginForms(f, false);
    sampledata::AddAccountForms(f, false);
    Load(f.Text());
    ASSERT_TRUE(peer_.Start());
    // As a real line: the login, the card answer and the safe-lock frames
    // reach it only scrambled; a plain one is dropped and counted.
    peer_.SetRefusePlain(true);
    std::string servers = "[Main]\nAccountManageURL=http://example.test/account\n[Parent]\nCount=1\nParent0=电信\n"
                          "[AreaOne]\nLineCount=2\nArea=12\nParent=0\ngametitle=一区\n"
                          "Name0=一线\nIP0=127.0.0.1\nPort0=" + std::to_string(peer_.port()) +
                          "\nName1=二线\nIP1=127.0.0.1\nPort1=1\n";
    dir_.Write("Servers.cfg", servers);
    g_serverList = ServerList::Load("Servers.cfg", "AreaOne");
    ASSERT_NE(g_serverList, nullptr);
    ASSERT_NE(INetClientMgr::init(kProtocolConstant, nullptr), nullptr);
    g_tcpClient = INetClientMgr::getInstance().createTCPClient();
    Character::Create();
    new Reconnector();
    g_freshLogin = 1;
    g_stageSwitch = StageSwitch{};
    // Loads as the line pings would report them.
    g_serverList->currentArea()->GetLine(0)->pingLoad = 1;
    g_serverList->currentArea()->GetLine(1)->pingLoad = 5;
    if (!CountryFlags::Instance()) ownFlags_ = new CountryFlags();
    const uint8_t all[4] = {1, 1, 1, 1};
    CountryFlags::Instance()->Set(all);
    menu_ = new LoginMenu();
    CreateLoginAccountWindows();
    Step();
  }
  void TearDown() override {
    FreeLoginAccountWindows();
    FreeGameAccountWindows();
    delete menu_;
    SoftKeyboard::Destroy();
    delete ownFlags_;
    delete g_reconnector;
    Character::Destroy();
    std::free(g_charList);
    g_charList = nullptr;
    g_charCount = 0;
    INetClientMgr::getInstance().releaseTCPClient(g_tcpClient);
    g_tcpClient = nullptr;
    INetClientMgr::uninit();
    ServerList::Free(g_serverList);
    g_serverList = nullptr;
    peer_.Stop();
    EXPECT_EQ(peer_.plainRefused(), 0) << "the client sent an unscrambled frame";
    UiTest::TearDown();
  }
  void Step() {
    desk_.Frame();
    menu_->Update();
    UpdateLoginAccountWindows();
  }
  // Steps until the condition holds (the network threads deliver in between).
  template <typename F>
  bool StepUntil(F cond, int ms = 3000) {
    for (int i = 0; i < ms / 2; ++i) {
      Step();
      if (cond()) return true;
      usleep(2000);
    }
    return false;
  }
  // Steps the screen until the server has the frame from the client.
  bool AwaitFrame(uint8_t main, uint8_t sub, int ms, gamepeer::Frame* out = nullptr) {
    return StepUntil([&] { return peer_.WaitForFrame(main, sub, 0, out); }, ms);
  }
  void ClickOn(const char* form, const char* name, int dx = 3, int dy = 3) {
    Component* c = C(form, name);
    desk_.Click(F(form)->x + c->x + dx, F(form)->y + c->y + dy);
    menu_->Update();
  }
  void TypeInto(const char* name, const char* text) {
    ClickOn("land", name);
    desk_.Type(text);
    Step();
  }
  // Line selection: "start" on the first line, then the account and password.
  void OpenPanel(const char* account = "demo", const char* password = "demo1234") {
    ASSERT_TRUE(F("fwq")->open);
    ClickOn("fwq", "start");
    ASSERT_TRUE(F("land")->open) << Shown() << " rows " << menu_->lineMenu()->lineList()->RowCount() << " sel "
                                 << menu_->lineMenu()->lineList()->GetSelected() << " areas "
                                 << menu_->lineMenu()->areaList()->RowCount();
    TypeInto("id", account);
    TypeInto("pwd", password);
  }
  // Logs in up to the greeting with this constant.
  void Connect(uint32_t constant = kProtocolConstant) {
    OpenPanel();
    ClickOn("land", "dl");
    ASSERT_TRUE(peer_.WaitConnected(2000));
    peer_.Send(1, 0, gamepeer::Greeting(0x2A2A, constant));
    peer_.SetKey(0x2A2A);
  }
  std::string Shown() {
    MsgBox* box = MsgBox::Current();
    return box ? std::string(box->title()) + "/" + box->text() : "";
  }
  bool ShowsMessage(const std::string& text) {
    return StepUntil([&] { return Shown() == text; });
  }
  void LogIn(const std::vector<CharacterRecord>& chars) {
    Connect();
    ASSERT_TRUE(AwaitFrame(1, 1, 2000));
    peer_.Send(1, 2, gamepeer::LoginResult(9));
    ASSERT_TRUE(AwaitFrame(64, 4, 2000));
    peer_.Send(64, 33, gamepeer::CharacterList(1001, chars));
    ASSERT_TRUE(StepUntil([&] { return F("chooseCharacter")->open; }));
  }

  plat::ScopedFakeClock clock_{100000};
  gamepeer::GamePeer peer_;
  LoginMenu* menu_ = nullptr;
  CountryFlags* ownFlags_ = nullptr;
};

}  // namespace logintest
