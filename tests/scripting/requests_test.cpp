// The requests scripts send through the player's record, as the scripted
// game server receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "tests/scripting/ScriptFixture.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "tools/gamepeer/GamePeer.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ScriptRequests : public uitest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_TRUE(peer_.Start());
    mgr_ = INetClientMgr::init(kProtocolConstant, nullptr);
    g_tcpClient = mgr_->createTCPClient();
    ASSERT_EQ(g_tcpClient->connect("127.0.0.1", peer_.port()), 0);
    ASSERT_TRUE(peer_.WaitConnected(2000));
    Start();
  }
  void TearDown() override {
    mgr_->releaseTCPClient(g_tcpClient);
    g_tcpClient = nullptr;
    INetClientMgr::uninit();
    peer_.Stop();
    ScriptTest::TearDown();
  }
  Bytes Body(uint8_t main, uint8_t sub) {
    gamepeer::Frame f;
    if (!peer_.WaitForFrame(main, sub, 3000, &f)) return {0xEE};
    return f.body;
  }
  gamepeer::GamePeer peer_;
  INetClientMgr* mgr_ = nullptr;
};

Bytes Le32(int v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

TEST_F(ScriptRequests, QuestValueScriptMessageShortcutAndMakingWindow) {
  // The HUD's shortcut bar, bare (no forms), takes the scripts' shortcuts.
  MainMenu menu;
  ShortCutMenu bar;
  menu.shortCutMenu = &bar;
  g_mainMenu = &menu;
  std::string longName(40, 'n');
  ASSERT_EQ(Run("CharacterModule.SetQuestVal(1001, 'level10')\n"
                "GameModule.SendToServer('" + longName + "', 'hello')\n"
                "CharacterModule.SetShortCur(77, 3, 256)\n"  // low byte 0: no message
                "CharacterModule.SetShortCur(78, 4, 1)\n"
                "CharacterModule.SetShortCur(99, 12, 1)\n"  // an auto-play skill: no message
                "CharacterModule.RequestOpenMake(4)\n"),
            "");
  Bytes quest = Le32(1001);
  for (char c : std::string("level10")) quest.push_back(static_cast<uint8_t>(c));
  quest.push_back(0);
  EXPECT_EQ(Body(65, 111), quest);

  Bytes script(32, 0);
  for (int i = 0; i < 31; ++i) script[static_cast<size_t>(i)] = 'n';  // the name is cut to 31 bytes
  for (char c : std::string("hello")) script.push_back(static_cast<uint8_t>(c));
  script.push_back(0);
  script.push_back(0);  // the length field counts the text + 34
  EXPECT_EQ(Body(64, 101), script);

  EXPECT_EQ(Body(65, 76), (Bytes{78, 0}));
  EXPECT_EQ(Body(65, 77), Bytes{4});
  int shortcutMessages = 0;
  for (const gamepeer::Frame& f : peer_.Received()) shortcutMessages += f.main == 65 && f.sub == 76;
  EXPECT_EQ(shortcutMessages, 1);
  // Slots 3 and 4 of the bar hold the skills, and the server is told of both (64/34).
  EXPECT_EQ(bar.entries[2].id, 77u);
  EXPECT_EQ(bar.entries[2].kind, kShortcutSkill);
  EXPECT_EQ(bar.entries[3].id, 78u);
  EXPECT_EQ(bar.entries[3].kind, kShortcutSkill);
  EXPECT_EQ(Body(64, 34), (Bytes{2, 2, 77, 0, 0, 0}));
  g_mainMenu = nullptr;
}

}  // namespace
