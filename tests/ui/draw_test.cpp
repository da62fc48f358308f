/*
 * Checks what the interface draws on an 800 x 600 screen, and how its text area and countdown
 * change state. The fixture writes a small sprite, adds a form using it to the shared forms and
 * loads the result. The screen starts in one background colour, so tests tell drawn pixels from
 * untouched ones by counting exact colours.
 */
#include <gtest/gtest.h>

#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/MouseCursor.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/UiForms.h"
#include "tests/ui/UiHarness.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

class Drawing : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A one-frame button picture of solid green, 10 x 10.
    spritewriter::SpriteFile file;
    file.frames = {spritewriter::FrameFromPicture(10, 10, std::vector<uint16_t>(100, spritewriter::Rgb565(0, 255, 0)),
                                                  0xF81F, 0, 0)};
    // The picture is written before Load because the form text refers to it by name.
    ASSERT_TRUE(spritewriter::WriteFile("green.spr", file));
    ifpwriter::File f = testsupport::UiFormsFixture();
    f.Form("pics").Pos(0, 0);
    f.Component("pics_button", 1).Sprite("green.spr").Pos(10, 10).Size(10, 10);
    f.Component("pics_bare", 1).Pos(30, 10).Size(10, 10);
    f.Component("pics_edit", 0).Pos(50, 10).Size(10, 10);
    Load(f.Text());
  }
  int Count(int x, int y, int w, int h, uint16_t colour) {
    int n = 0;
    for (int r = y; r < y + h; ++r)
      for (int c = x; c < x + w; ++c) n += screen_.At(c, r) == colour;
    return n;
  }
  rendertest::Screen screen_{800, 600, 0x1234};
};

TEST_F(Drawing, ClosedFormsPressedFramesAndDisabledShades) {
  Form* pics = F("pics");
  pics->Open(true);
  Component* button = C("pics", "button");
  button->frameIndex = 1;  // pressed, but the sprite has one frame
  pics->Close(false);
  pics->alpha = 200;
  manager_->Draw();
  EXPECT_EQ(Count(10, 10, 10, 10, MakeColor(0, 255, 0)), 0) << "a closed form is not drawn while it fades";
  pics->Open(true);
  // The sprite has no frame 1, so drawing falls back to frame 0 and stores that in the button; all
  // 10 x 10 = 100 pixels come out green.
  manager_->Draw();
  EXPECT_EQ(Count(10, 10, 10, 10, MakeColor(0, 255, 0)), 100);
  EXPECT_EQ(button->frameIndex, 0);

  // {component, disabled: pixels left untouched inside its rectangle}
  struct Case {
    const char* name;
    int x;
    bool shaded;
  } cases[] = {{"bare", 30, true}, {"edit", 50, false}};
  for (const Case& c : cases) {
    C("pics", c.name)->SetEnable(false);
    for (int r = 0; r < 30; ++r)
      for (int x = 0; x < 80; ++x) screen_.bitmap()->rows[r][x] = 0x1234;
    manager_->Draw();
    // Looks one pixel inside the edge. Shaded means that none of the 8 x 8 = 64 pixels kept the
    // background; not shaded needs only one that did.
    EXPECT_EQ(Count(c.x + 1, 11, 8, 8, 0x1234) == 0, c.shaded) << c.name;
  }
}

TEST_F(Drawing, TextAreaShowsItsScrollBarOnlyForLongTexts) {
  F("bars")->Open(true);
  TextArea area;
  area.Init(F("bars"), "text", "up", "down", "thumb", "track");
  area.SetText("short");
  EXPECT_FALSE(C("bars", "thumb")->visible);
  area.SetText("one\ntwo\nthree\nfour\nfive\nsix");
  EXPECT_TRUE(C("bars", "thumb")->visible);
  EXPECT_GT(area.scrollBar->maximum, 0);
  area.Destroy();
}

TEST_F(Drawing, CountdownCallsItsOwnerEverySecondOnceItReachedZero) {
  plat::ScopedFakeClock clock(100);
  static int ends = 0;
  // A static is initialised once per process, so without this a repeated run would start from the
  // old count.
  ends = 0;
  CountdownBar bar([](CountdownBar*) { ++ends; });
  bar.Start("wait");
  EXPECT_TRUE(manager_->locked);
  EXPECT_TRUE(F("jingdubar")->open);
  for (int s = 0; s < 7; ++s) {
    // Just over a second, so each Tick finds a full second gone. Of the seven ticks the last three
    // call back.
    clock.Advance(1001);
    bar.Tick();
  }
  EXPECT_EQ(ends, 3) << "at 0 and every second after";
  EXPECT_FALSE(manager_->locked);
  bar.Stop();
  EXPECT_FALSE(F("jingdubar")->open);
  bar.Destroy();
}

TEST_F(Drawing, CursorAtTheRightEdgeSavesAndRestoresOnlyItsVisiblePart) {
  spritewriter::SpriteFile file;
  file.frames = {spritewriter::FrameFromPicture(8, 8, std::vector<uint16_t>(64, spritewriter::Rgb565(255, 0, 0)), 0xF81F,
                                                0, 0)};
  std::vector<uint8_t> bytes = spritewriter::Encode(file);
  Sprite* s = LoadSpriteFromMemory(bytes.data(), bytes.size(), false);
  ASSERT_NE(s, nullptr);
  SetCursorSprite(s);
  ShowGameCursor();
  desk_.Move(796, 300);
  desk_.Pump();
  // Saved before the cursor is drawn, or the restore would bring back the cursor's own pixels.
  // With its left edge at 796, only 4 of its 8 columns fit on the screen.
  SaveCursorBackground();
  DrawCursor();
  EXPECT_EQ(Count(790, 296, 10, 12, MakeColor(255, 0, 0)), 4 * 8);
  RestoreCursorBackground();
  EXPECT_EQ(Count(790, 296, 10, 12, 0x1234), 10 * 12);
  FreeCursor();
  FreeSprite(s);
}

}  // namespace
