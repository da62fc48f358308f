// Screen transitions: their step counts, what they show, and input blocking.
#include <gtest/gtest.h>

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

// Every kind starts, steps, draws and frees; the ones that end, end.
TEST(ScreenTransition, EveryKindRunsAndEndsItsWay) {
  UseTable(Fmt::k555);
  Screen screen(48, 32, 0x0421);
  uint32_t saved = g_frameTime;
  g_frameTime = 40;
  Bitmap16* start = Filled(48, 32, 0);
  Bitmap16* end = Filled(48, 32, 0x7FFF);
  for (int kind = 0; kind <= 12; ++kind) {
    ScreenTransition* t = CreateScreenTransition(end, start, kind, kind <= 3 ? 400 : 8);
    ASSERT_NE(t, nullptr) << kind;
    int steps = 0;
    while (t->Update() && steps < 500) {
      t->Draw();
      ++steps;
    }
    if (kind == 4 || kind == 5)
      EXPECT_EQ(steps, 500) << kind;
    else
      EXPECT_LT(steps, 500) << kind;
    t->Destroy();
    EXPECT_FALSE(InputBlocked()) << kind;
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
