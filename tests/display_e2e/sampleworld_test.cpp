// The sample world as a player meets it, in the real client under Xvfb:
// after entering, the map, the hero and the HUD, with nothing over the hero
// and no window over another; a chat line sent with Enter leaves the
// keyboard to the hot keys, so M then opens the big map; X opens the safe
// lock and X again closes it. One client start for the whole walk (some
// fifteen seconds: the start-up and the login come first).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/sampledata/MapForms.h"

namespace {

using worldrun::Rgb;

bool Gold(Rgb m) { return m.r > 170 && m.g > 130 && m.g < 190 && m.b > 50 && m.b < 110; }  // the bar's frame
bool Black(Rgb m) { return m.r + m.g + m.b < 30; }                                        // the big map's view
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 10 && std::abs(a.g - b.g) < 10 && std::abs(a.b - b.b) < 10; }

// The hero stands at the window's centre: his name above, his feet below.
constexpr int kHeroX = 370, kHeroY = 200, kHeroW = 60, kHeroH = 105;
// What the sample windows are drawn with: the gold and violet frames, the
// dark faces and title strips (not the darkest face: the hero's boots).
const Rgb kFormInks[] = {{200, 160, 80}, {150, 120, 200}, {28, 34, 48}, {46, 60, 84}, {40, 48, 66}};

// The safe lock "anquansuo" (300 x 130 at 250, 200): its violet frame.
bool SafeLockShown(const worldrun::Screen& s) { return Near(s.At(251, 260), {150, 120, 200}); }

TEST(SampleWorld, EnteringLeavesTheHeroClearAndAChatLineGivesTheKeysBack) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  // The HUD's forms fade in together; everything entering sent is handled.
  ASSERT_TRUE(s.WaitFor([&] { return Gold(s.Mean(120, 536, 560, 2)); })) << "no bar";
  ASSERT_TRUE(w.Settle());
  ASSERT_TRUE(s.WaitForFrames(2));

  // The hero's rectangle: his blue coat whole, and no pixel of a window.
  int coat = 0, form = 0;
  for (int y = kHeroY; y < kHeroY + kHeroH; ++y)
    for (int x = kHeroX; x < kHeroX + kHeroW; ++x) {
      const Rgb p = s.At(x, y);
      coat += p.b > 170 && p.r < 110 && p.g < 120;
      for (const Rgb& ink : kFormInks) form += Near(p, ink);
    }
  EXPECT_GT(coat, 600) << "the hero is covered";
  EXPECT_EQ(form, 0) << "a window lies over the hero";

  // A chat line sent with Enter: the input closes and gives the keys back,
  // so M opens the big map (and is not typed into the chat), M closes it.
  ASSERT_TRUE(worldrun::Say(s, "hello")) << "the chat input";
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
    gamepeer::ChatRequest r;
    return gamepeer::ReadChatRequest(f, &r) && r.text == "hello";
  }, 15000)) << "the line was not sent";
  const int view = sampledata::kBigMapX + sampledata::kBigViewX + 10, viewY = sampledata::kBigMapY + sampledata::kBigViewY + 10;
  ASSERT_TRUE(s.Hold("m", [&] { return Black(s.Mean(view, viewY, 40, 30)); })) << "M did not open the big map";
  EXPECT_FALSE(worldrun::ChatInputShown(s));
  ASSERT_TRUE(s.Hold("m", [&] { return !Black(s.Mean(view, viewY, 40, 30)); })) << "M did not close the big map";

  // X opens the safe lock, X again closes it.
  ASSERT_FALSE(SafeLockShown(s));
  ASSERT_TRUE(s.Hold("x", [&] { return SafeLockShown(s); })) << "X did not open the safe lock";
  EXPECT_TRUE(s.Hold("x", [&] { return !SafeLockShown(s); })) << "X did not close the safe lock";
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
