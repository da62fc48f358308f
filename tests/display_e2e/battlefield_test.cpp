// The battlefield windows of the real client under Xvfb against the sample
// world's server: the sign-up list with its force buttons clicked by
// xdotool, the battle's countdown, the table error box for an unknown
// battlefield and the battle chat, read back from screenshots, the frames
// the server receives and the client's standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/SettingsMessages.h"
#include "tools/gamepeer/WarMessages.h"
#include "tools/sampledata/WarForms.h"

namespace {

using worldrun::Rgb;

bool Gold(Rgb m) { return m.r > 170 && m.g > 130 && m.g < 190 && m.b > 50 && m.b < 110; }  // (200,160,80)
// A panel's gold top edge along the form's first rows.
bool PanelAt(const worldrun::Screen& s, int x, int y, int w) { return Gold(s.Mean(x + 10, y, w - 20, 2)); }

// One client start and login (some 15 seconds under Xvfb) serves every step.
TEST(Battlefield, SignUpCountdownTableErrorAndChatComeOnScreen) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  // Five open instances of the three-force battlefield: the window opens.
  std::vector<gamepeer::BattlefieldEntry> five(5);
  for (int i = 0; i < 5; ++i) five[i].sequence = 21 + i, five[i].battlefieldId = 2, five[i].creator = "system";
  ASSERT_TRUE(w.peer.Send(108, 7, gamepeer::BattlefieldListBody(five)));
  const int wx = sampledata::kWarSignUpX, wy = sampledata::kWarSignUpY;
  ASSERT_TRUE(s.WaitFor([&] { return PanelAt(s, wx, wy, sampledata::kWarSignUpWidth); })) << "no sign-up window";
  // Force 2 of row 1: the sign-up, then the window's closing.
  s.Click(wx + 56 + 58 + 20, wy + 30 + 34 + 8);
  gamepeer::SignUp signUp;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) { return gamepeer::ReadSignUp(f, &signUp); },
                                       10000));
  EXPECT_EQ(signUp.characterId, 7u);
  EXPECT_EQ(signUp.sequence, 21);
  EXPECT_EQ(signUp.battlefield, 2);
  EXPECT_EQ(signUp.side, 8);
  EXPECT_TRUE(w.peer.WaitForFrame(108, 8, 10000));
  EXPECT_TRUE(s.WaitFor([&] { return !PanelAt(s, wx, wy, sampledata::kWarSignUpWidth); })) << "the window stays";

  // The preparation countdown.
  ASSERT_TRUE(w.peer.Send(108, 5, gamepeer::BattleCountdownBody(2, 1, 90)));
  EXPECT_TRUE(s.WaitFor([&] { return PanelAt(s, sampledata::kWarTimeX, sampledata::kWarTimeY, 180); })) << "no countdown";

  // A battlefield the table lacks: the system box on standard error.
  ASSERT_TRUE(w.peer.Send(108, 5, gamepeer::BattleCountdownBody(77, 1, 90)));
  EXPECT_TRUE(w.client->WaitForText("", "message box: waring: BattleInfo 读取资料时出现错误!", 15000))
      << w.client->Stderr();

  // A chat line opens the battle chat.
  ASSERT_TRUE(w.peer.Send(108, 1, gamepeer::BattleChatBody("captain", "hold the line")));
  EXPECT_TRUE(s.WaitFor([&] { return PanelAt(s, sampledata::kWarChatX, sampledata::kWarChatY, 308); }))
      << "no battle chat";
}

}  // namespace
