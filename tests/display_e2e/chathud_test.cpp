// The chat's parts of the HUD in the real client under Xvfb: a window over
// the panes' buttons keeps their draw and their clicks, the chat input's
// text stays in its box and a full input refuses further keys, and a second
// entry into the world puts the panes where the first one did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/sampledata/ChatForms.h"
#include "tools/sampledata/ExitForms.h"
#include "tools/sampledata/ForgeTwoForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

// The chat form "chat" as the first entry places it (the shortcut bar's one
// row moves it down), and its buttons right of the panes.
constexpr int kChatX = sampledata::kChatFormX, kChatY = sampledata::kChatFormY + sampledata::kChatOneRowShift;
constexpr int kSide = kChatX + 390;
// "大" of the main pane, and "大" of the system pane once the main pane is
// enlarged (the system pane's buttons move up with it by 94).
constexpr int kMainBigX = kSide + 9, kMainBigY = kChatY + sampledata::kChatUpY + 8 + 8;
constexpr int kSystemBigX = kSide, kSystemBigY = kChatY + sampledata::kChatUp1Y + 18 - 94;
// "输入" (opens the chat input) and "屏蔽" in the column right of them.
constexpr int kInputButtonX = kSide + 40 + 15, kInputButtonY = kChatY + sampledata::kChatUpY + 26 + 8;
constexpr int kScreenButtonY = kChatY + sampledata::kChatUpY + 62;
// The panes' text: the system pane over the main pane.
constexpr int kPaneLeft = kChatX + 2 + 12 + 5;
constexpr int kSystemTop = kChatY + sampledata::kChatUpY - 3 - 90;
// The HUD's "法宝" (the bar "Main1" at (100, 536), its button at (604, -156)),
// and the treasure window it opens over the chat's buttons.
constexpr int kFabaoButtonX = 100 + 604 + 23, kFabaoButtonY = 536 - 156 + 7;
constexpr int kFx = sampledata::kTreasureX, kFy = sampledata::kTreasureY;

bool Near(Rgb p, int r, int g, int b, int tolerance = 14) {
  return std::abs(p.r - r) < tolerance && std::abs(p.g - g) < tolerance && std::abs(p.b - b) < tolerance;
}

int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, int r, int g, int b, int tolerance = 14) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Near(s.At(x, y), r, g, b, tolerance) ? 1 : 0;
  return n;
}

// The system colour of the chat's system lines.
int SystemInk(const worldrun::Screen& s, int x0, int y0, int w, int h) { return CountIn(s, x0, y0, w, h, 249, 129, 147); }

// The treasure window's title band.
bool TreasureWindowShown(const worldrun::Screen& s) { return Near(s.Mean(kFx + 420, kFy + 8, 40, 10), 46, 60, 84, 6); }

TEST(ChatHud, AWindowOverThePanesButtonsTakesTheirDrawAndTheirClicks) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // System lines enough to fill the system pane enlarged: its enlarging
  // shows on the screen as lines above where the pane ends otherwise.
  for (int i = 0; i < 14; ++i) {
    gp::ChatLine line;
    line.channel = 7;
    line.text = "system line " + std::to_string(i) + " fills the pane";
    w.peer.Send(68, 2, gp::ChatLineBody(line));
  }
  ASSERT_TRUE(s.WaitFor([&] { return SystemInk(s, kPaneLeft, kSystemTop, 366, 69) > 200; }, 30000))
      << w.client->Stderr();

  // The treasure window over the system pane's buttons.
  s.Click(kFabaoButtonX, kFabaoButtonY);
  ASSERT_TRUE(s.WaitFor([&] { return TreasureWindowShown(s); })) << "the treasure window did not open";
  // The window's own look where the system pane's "大" will move under it.
  ASSERT_TRUE(s.WaitForFrames(3));
  const Rgb window = s.Mean(kSystemBigX + 1, kSystemBigY + 1, 16, 14);

  // "大" of the main pane, below the window, enlarges the main pane: the
  // system pane and its buttons move up into the window's area.
  s.Click(kMainBigX, kMainBigY);
  ASSERT_TRUE(s.WaitFor([&] { return SystemInk(s, kPaneLeft, kSystemTop - 94, kFx - kPaneLeft, 69) > 40; }))
      << "the main pane was not enlarged";
  ASSERT_TRUE(s.WaitForFrames(3));
  // Where the system pane's "大" lies under the window, the window shows.
  EXPECT_TRUE(Near(s.Mean(kSystemBigX + 1, kSystemBigY + 1, 16, 14), window.r, window.g, window.b, 4))
      << "the chat's button is drawn over the window";

  // A click there is the window's: the system pane keeps its size.
  s.Click(kSystemBigX + 9, kSystemBigY + 8);
  ASSERT_TRUE(s.WaitForFrames(3));
  ASSERT_TRUE(s.Tap("Escape"));
  ASSERT_TRUE(s.WaitFor([&] { return !TreasureWindowShown(s); })) << "Esc did not close the window";
  ASSERT_TRUE(s.WaitForFrames(3));
  EXPECT_LT(SystemInk(s, kPaneLeft, kSystemTop - 94 - 65, 366, 60), 5) << "the click behind the window enlarged the system pane";
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

TEST(ChatHud, TheChatInputScrollsInItsBoxAndAFullInputRefusesFurtherKeys) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(worldrun::OpenChatInput(s));
  // "Chat1" at (0, 500): the input at (48, 8), 260 wide; "表情" and "魔法" right of it.
  ASSERT_TRUE(s.WaitForFrames(2));
  auto white = [&](int x0, int w0) { return CountIn(s, x0, 508, w0, 18, 255, 255, 255, 40); };
  const Rgb buttons = s.Mean(312, 508, 64, 18);
  const int whiteRight = white(378, 100);  // the world right of the input form

  // Sixty characters: more than the box shows. The box keeps the end of
  // the text; nothing of it reaches the buttons. (Typed a key at a time,
  // about ten seconds for both parts.)
  std::string first;
  for (int i = 0; i < 6; ++i) first += "abcdefghij";
  s.Type(first);
  ASSERT_TRUE(s.WaitFor([&] { return white(160, 60) > 20; })) << "the end of the text is not in the box";
  ASSERT_TRUE(s.WaitForFrames(2));
  const Rgb now = s.Mean(312, 508, 64, 18);
  EXPECT_TRUE(Near(now, buttons.r, buttons.g, buttons.b, 3)) << "the text runs over the buttons beside the box";
  EXPECT_LT(white(378, 100), whiteRight + 20) << "the text runs out of the input form";

  // Fifty more: the input takes 99 characters and refuses the rest, so
  // the line goes out as its first 99 characters.
  std::string second;
  for (int i = 0; i < 5; ++i) second += "0123456789";
  s.Type(second);
  ASSERT_TRUE(s.WaitForFrames(2));
  s.Run("xdotool key Return");
  const std::string sent = (first + second).substr(0, 99);
  std::string got;
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
    gp::ChatRequest r;
    if (!gp::ReadChatRequest(f, &r)) return false;
    got = r.text;
    return true;
  }, 15000)) << "no line sent";
  EXPECT_EQ(got, sent);
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

// Back to the character list and into the world again: the panes stand
// where the first entry put them ("屏蔽" stays off the bottom bar, a click
// on "输入" opens the chat input). The exit waits its five seconds.
TEST(ChatHud, ASecondEntryPutsThePanesWhereTheFirstDid) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitForFrames(20));  // the forms have faded in
  // The bottom bar just below "屏蔽".
  const Rgb bar = s.Mean(kSide + 40, kScreenButtonY + 36, 30, 14);

  std::string why;
  ASSERT_TRUE(w.BackToTheListAndEnterAgain(&why)) << why;
  ASSERT_TRUE(s.WaitForFrames(20));
  const Rgb barAgain = s.Mean(kSide + 40, kScreenButtonY + 36, 30, 14);
  EXPECT_TRUE(Near(barAgain, bar.r, bar.g, bar.b, 4)) << "a chat button lies over the bottom bar";

  s.Click(kInputButtonX, kInputButtonY);
  EXPECT_TRUE(s.WaitFor([&] { return worldrun::ChatInputShown(s); }, 10000)) << "\"输入\" did not open the chat input";
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
