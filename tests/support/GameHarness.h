// The in-game stage run in process against the scripted game server on the
// sample run folder, with the fake clock: the stage's frames are stepped by
// the test, the server's messages go over a real loopback connection and
// the client's requests are read back from the peer. Header only: a test
// that uses it links client_app and tools_gamepeer and defines
// SAMPLEDATA_PROGRAM (the sample data builder).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/app/GameStage.h"
#include "client/src/app/StageTransition.h"
#include "client/src/net/login/SoftKeyboard.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/tilepak.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ServerList.h"
#include "client/src/net/login/SoftKeyboard.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/ScriptState.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/GamePeer.h"
#include "tests/support/BuiltProgram.h"

namespace testsupport {

class GameHarness : public ::testing::Test {
 protected:
  static constexpr uint32_t kHeroId = 7;
  static constexpr uint16_t kKey = 0x2A2A;

  void SetUp() override {
    MakeRunFolder();
    if (HasFatalFailure()) return;
    rendertest::UseTable(rendertest::Fmt::k565);
    InitFileSystem();
    ASSERT_TRUE(MountPack("data.pak", false));
    LoadTilePacks("Tile\\TileInfo.lst");
    ReloadMapList();
    MapObjPool::Instance();
    MakeScriptStates();
    ui_ = LoadInterface("Data\\Interface.IFP");
    if (!ui_) ui_ = InterfaceManager::CreateEmpty();
    ChatSystem::ClearSystemLines();
    MainMenu::ResetState();

    ASSERT_TRUE(peer_.Start());
    ASSERT_TRUE(peer_.StartUdp());
    // As a server, the peer puts the hero into its NPC state (65/11) before
    // a message that opens an NPC-service window.
    peer_.KeepNpcStance(kHeroId);
    // The line's datagram peer listens one port above the line.
    dir_.Write("Servers.cfg", "[Parent]\nCount=1\nParent0=one\n[AreaOne]\nLineCount=1\nArea=1\nParent=0\n"
                              "gametitle=one\nName0=line\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(peer_.udpPort() - 1) + "\n");
    g_serverList = ServerList::Load("Servers.cfg", "AreaOne");
    ASSERT_NE(g_serverList, nullptr);
    g_serverList->SelectLineByIndex(0);
    ASSERT_NE(INetClientMgr::init(kProtocolConstant, nullptr), nullptr);
    g_tcpClient = INetClientMgr::getInstance().createTCPClient();
    g_udpClient = INetClientMgr::getInstance().createUDPClient();
    ASSERT_EQ(g_tcpClient->connect("127.0.0.1", peer_.port()), 0);
    ASSERT_TRUE(peer_.WaitConnected(3000));
    // Both ends past the greeting: the connection key of the session.
    peer_.SetKey(kKey);
    g_tcpClient->setKey(kKey);

    Character::Create();
    g_character->id = kHeroId;
    ASSERT_TRUE(GameStage::Init(0));
  }

  void TearDown() override {
    // The soft keyboard keeps a form of this interface: it goes first, and
    // none is made again while the stage closes.
    SoftKeyboard::Destroy();
    InterfaceManager::showSoftKeyboard = nullptr;
    GameStage::Exit();
    Character::Destroy();
    INetClientMgr::getInstance().releaseTCPClient(g_tcpClient);
    INetClientMgr::getInstance().releaseUDPClient(g_udpClient);
    g_tcpClient = nullptr;
    g_udpClient = nullptr;
    INetClientMgr::uninit();
    ServerList::Free(g_serverList);
    g_serverList = nullptr;
    peer_.Stop();
    SoftKeyboard::Destroy();  // it keeps a form of the interface about to go
    InterfaceManager::Destroy();
    CScript::Destroy();  // its binding lives in the state about to go
    delete g_scriptStateManager;
    MapObjPool::ReleaseInstance();
    if (g_mapList) g_mapList->Free();
    g_mapList = nullptr;
    FreeTilePacks();
    ShutdownFileSystem();
  }

  // Fills the (current, empty) run folder: the sample world.
  virtual void MakeRunFolder() {
    std::string cmd = std::string(SAMPLEDATA_PROGRAM) + " " + dir_.path() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The script states the stage runs with (plain states without the game's modules).
  virtual void MakeScriptStates() { new ScriptStateManager(); }
  // One frame of the game stage (the desktop's input first).
  void Frame() {
    desk_.Frame();
    GameStage::Update();
    PassSplash();
  }
  // A map's splash waits 800 ms by the clock, which the fake clock never
  // lets pass, and then its reveal holds the input: both go at once here.
  static void PassSplash() {
    LoadingSplash::Free();
    FreeStageTransition();
  }
  // One mouse step as the running game takes it: the game stage reads the
  // event itself (so a release over the world reaches it), not the
  // interface alone. Button -1 moves, 1 presses, 0 lets go (left button).
  void StageStep(int x, int y, int button) {
    if (button < 0)
      desk_.Move(x, y);
    else
      desk_.Button(x, y, button != 0);
    desk_.Pump();
    PollInput();
    GameStage::Update();
    PassSplash();
  }
  // Frames until the condition holds; the network threads deliver in between.
  template <typename F>
  bool FrameUntil(F cond, int ms = 3000) {
    return FrameUntil(cond, ms, [this] { Frame(); });
  }
  // The same with the test's own frame step (one that also measures the
  // frame, say).
  template <typename F, typename Step>
  bool FrameUntil(F cond, int ms, Step step) {
    for (int i = 0; i < ms / 2; ++i) {
      step();
      if (cond()) return true;
      usleep(2000);
    }
    return false;
  }
  // Sends a message and steps frames until the client has handled it
  // (a marked 64/106 sent after it comes back through the same chain).
  bool Deliver(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
    if (!peer_.Send(main, sub, body)) return false;
    int32_t mark = 0x5A000000 + ++marks_;
    std::vector<uint8_t> probe(4);
    PutU32(probe.data(), static_cast<uint32_t>(mark));
    if (!peer_.Send(64, 106, probe)) return false;
    return FrameUntil([&] { return g_character->hudValue == mark; });
  }
  // Lets the frames run until everything sent so far was handled.
  bool Settle() { return Deliver(64, 74, {}); }
  // Steps frames until the server has that frame from the client.
  bool AwaitFrame(uint8_t main, uint8_t sub, int ms, gamepeer::Frame* out = nullptr) {
    return FrameUntil([&] { return peer_.WaitForFrame(main, sub, 0, out); }, ms);
  }
  // Enters the world as the server does: the hero's base record (level 12),
  // then map 1 at (1200, 900).
  void EnterMapOne() {
    gamepeer::BaseRecord r;
    r.characterId = kHeroId;
    r.name = "勇者";
    r.level = 12;
    ASSERT_TRUE(Deliver(64, 6, gamepeer::BaseRecordBody(r)));
    gamepeer::MapChange m;
    m.mapIndex = 1, m.x = 1200, m.y = 900;
    ASSERT_TRUE(Deliver(64, 18, gamepeer::MapChangeBody(m)));
    ASSERT_NE(GameStage::CurrentMap(), nullptr);
  }
  // Frames the client sent with this main and sub so far.
  std::vector<gamepeer::Frame> Sent(uint8_t main, uint8_t sub) {
    std::vector<gamepeer::Frame> out;
    for (const gamepeer::Frame& f : peer_.Received())
      if (f.main == main && f.sub == sub) out.push_back(f);
    return out;
  }
  // Clicks a button of the message box on show ("queding" or "quxiao").
  void ClickBox(const char* button) {
    MsgBox* box = MsgBox::Current();
    ASSERT_NE(box, nullptr);
    Form* f = box->form();
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(button);
    ASSERT_NE(c, nullptr);
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
  }
  std::vector<std::string> SystemTexts() {
    std::vector<std::string> out;
    for (const SystemLine& l : ChatSystem::SystemLines()) out.push_back(l.text);
    return out;
  }

  plat::ScopedFakeClock clock_{100000};
  TempDir dir_;
  uitest::Desktop desk_;
  rendertest::Screen screen_{800, 600, 0};
  InterfaceManager* ui_ = nullptr;
  gamepeer::GamePeer peer_;
  uint32_t marks_ = 0;
};

}  // namespace testsupport
