// Screen transitions: their step counts, what they show, and input blocking.
#include <gtest/gtest.h>

#include <map>

#include "client/src/core/InputDevice.h"
#include "client/src/core/Stage.h"
#include "client/src/render/ScreenTransition.h"
#include "tests/render/RenderFixture.h"

using rendertest::Fmt;
using rendertest::Screen;
using rendertest::UseTable;

namespace {

// Whether input events still reach a device.
bool InputBlocked() {
  static const int codes[1] = {0};
  InitInputDevices();
  InputDevice* d = CreateInputDevice(1, codes, 0);
  InputEvent e{0, 0, 0};
  d->PushEvent(&e);
  bool blocked = d->PopEvent() == nullptr;
  FreeInputDevice(d);
  return blocked;
}

Bitmap16* Filled(int w, int h, uint16_t c) {
  Bitmap16* b = CreateBitmap16(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->rows[y][x] = c;
  return b;
}

TEST(ScreenTransition, CrossFadeEndsWhenThePositionPassesTheEnd) {
  UseTable(Fmt::k565);
  Screen screen(16, 8);
  uint32_t saved = g_frameTime;
  g_frameTime = 20;
  Bitmap16* start = Filled(16, 8, 0);
  Bitmap16* end = Filled(16, 8, 0xFFFF);
  ScreenTransition* t = CreateScreenTransition(end, start, 0, 1000);
  ASSERT_NE(t, nullptr);
  int steps = 1;
  while (t->Update()) ++steps;
  EXPECT_EQ(steps, 51);
  t->Draw();
  EXPECT_EQ(screen.At(3, 3), 0xFFFF);  // the end picture
  t->Destroy();
  t = CreateScreenTransition(end, start, 0, 1000);
  t->Draw();
  EXPECT_EQ(screen.At(3, 3), 0);  // the start picture
  t->Destroy();
  FreeBitmap16(start);
  FreeBitmap16(end);
  g_frameTime = saved;
}

TEST(ScreenTransition, CircleRevealRunsItsStepsWithInputBlocked) {
  UseTable(Fmt::k565);
  Screen screen(40, 30, 0x1111);  // the last frame shown
  ScreenTransition* t = CreateScreenTransition(nullptr, nullptr, 7, 10);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(InputBlocked());
  ClearScreen(255, 255, 255);  // the new scene
  t->Draw();
  EXPECT_EQ(screen.At(20, 15), 0x1111);  // nothing cut yet: the old frame shows
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(t->Update()) << i;
  EXPECT_TRUE(InputBlocked());
  ClearScreen(255, 255, 255);
  t->Draw();
  EXPECT_EQ(screen.At(20, 15), 0xFFFF);  // the centre is revealed
  EXPECT_FALSE(t->Update());             // the 11th call ends it
  EXPECT_FALSE(InputBlocked());
  t->Destroy();
}

TEST(ScreenTransition, IrisShowsTheFrozenFrameThenTheLiveScene) {
  UseTable(Fmt::k565);
  Screen screen(40, 30, 0x1111);
  ScreenTransition* t = CreateScreenTransition(nullptr, nullptr, 6, 10);
  ASSERT_NE(t, nullptr);
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(t->Update());
    ClearScreen(255, 255, 255);
    t->Draw();
    EXPECT_NE(screen.At(20, 15), 0xFFFF) << "step " << i;  // frozen or black
  }
  EXPECT_TRUE(InputBlocked());
  ASSERT_TRUE(t->Update());  // the 11th step releases the frozen frame
  EXPECT_FALSE(InputBlocked());
  ClearScreen(255, 255, 255);
  t->Draw();
  EXPECT_EQ(screen.At(0, 0), 0);         // still closed at the edges
  int steps = 11;
  while (t->Update()) ++steps;
  EXPECT_EQ(steps, 20);
  ClearScreen(255, 255, 255);
  t->Draw();
  EXPECT_EQ(screen.At(20, 15), 0xFFFF);  // open again
  t->Destroy();
}

TEST(ScreenTransition, RainNeverEndsByItself) {
  UseTable(Fmt::k565);
  Screen screen(64, 48);
  Bitmap16* blank = Filled(64, 48, 0);
  ScreenTransition* t = CreateScreenTransition(blank, nullptr, 5, 1);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(t->Update());
  t->Draw();
  int lit = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) lit += screen.At(x, y) != 0;
  EXPECT_GT(lit, 0);
  t->Destroy();
  FreeBitmap16(blank);
}

// How many pixels of the screen hold each colour.
std::map<uint16_t, int> Colours(const Screen& s, int w, int h) {
  std::map<uint16_t, int> count;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ++count[s.At(x, y)];
  return count;
}

// Every kind that ends, run as its owner runs it: each step the owner draws
// its new scene (blue), then the transition. What shows at the middle step
// and at the last one, and after how many steps it ends.
TEST(ScreenTransition, EveryKindShowsItsMiddleAndEnd) {
  UseTable(Fmt::k555);
  constexpr int W = 256, H = 192;
  constexpr uint16_t kOld = 0x0421, kScene = 0x001F, kStart = 0, kEnd = 0x7FFF;
  Screen screen(W, H, kOld);  // the last frame shown
  uint32_t saved = g_frameTime;
  g_frameTime = 40;
  Bitmap16* start = Filled(W, H, kStart);
  Bitmap16* end = Filled(W, H, kEnd);
  enum Middle { kBlend, kStartAndEnd, kClosed, kOldAndScene };
  struct Case {
    int kind;
    int duration;
    int steps;      // Update calls that report running
    Middle middle;  // what the middle step shows
    uint16_t last;  // what the centre shows at the last step
    bool whole;     // and every pixel (else nine in ten)
  };
  const Case cases[] = {
      {0, 400, 10, kBlend, kEnd, true},           // 40 ms steps of 400 ms
      {1, 400, 10, kStartAndEnd, kEnd, true},
      {2, 400, 10, kStartAndEnd, kEnd, false},    // the curl's fold stays in the last column
      {3, 400, 10, kStartAndEnd, kEnd, true},
      {6, 8, 16, kClosed, kScene, true},          // 8 steps closing, 8 opening
      {7, 8, 8, kOldAndScene, kScene, false},     // the last circle cut leaves the corners
      {8, 8, 16, kClosed, kScene, false},
      {9, 8, 8, kOldAndScene, kScene, false},     // the star's inner corners leave the screen's corners
      {10, 8, 8, kOldAndScene, kScene, true},
      {11, 8, 8, kOldAndScene, kScene, true},
      {12, 8, 8, kOldAndScene, kScene, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    ClearScreen(8, 8, 8);  // the old frame again
    ASSERT_EQ(screen.At(0, 0), kOld);
    ScreenTransition* t = CreateScreenTransition(end, start, c.kind, c.duration);
    ASSERT_NE(t, nullptr);
    int steps = 0;
    std::map<uint16_t, int> middle, last;
    uint16_t centre = 0;
    while (t->Update() && steps < 100) {
      ++steps;
      ClearScreen(0, 0, 255);
      t->Draw();
      if (steps == c.steps / 2) middle = Colours(screen, W, H);
      last = Colours(screen, W, H);
      centre = screen.At(W / 2, H / 2);
    }
    EXPECT_EQ(steps, c.steps);
    switch (c.middle) {
      case kBlend:  // one colour between the two pictures
        EXPECT_EQ(middle.size(), 1u);
        EXPECT_EQ(middle.count(kStart) + middle.count(kEnd), 0u);
        break;
      case kStartAndEnd:
        EXPECT_GT(middle[kStart], 0);
        EXPECT_GT(middle[kEnd], 0);
        break;
      case kClosed:  // black but for the smallest shape, and the live scene hidden
        EXPECT_GT(middle[0], W * H * 99 / 100);
        EXPECT_EQ(middle[kScene], 0);
        break;
      case kOldAndScene:
        EXPECT_GT(middle[kOld], 0);
        EXPECT_GT(middle[kScene], 0);
        break;
    }
    EXPECT_EQ(centre, c.last);
    if (c.whole)
      EXPECT_EQ(last[c.last], W * H);
    else
      EXPECT_GT(last[c.last], W * H * 9 / 10);
    t->Destroy();
    EXPECT_FALSE(InputBlocked());
  }
  EXPECT_EQ(CreateScreenTransition(end, start, 13, 10), nullptr);
  ScreenTransition* early = CreateScreenTransition(nullptr, nullptr, 9, 10);
  early->Update();
  early->Destroy();  // destroyed early: input flows again
  EXPECT_FALSE(InputBlocked());
  FreeBitmap16(start);
  FreeBitmap16(end);
  g_frameTime = saved;
}

}  // namespace
