// Sprite files of every version through the loader and the blitters, the
// damaged files the loader refuses, and the colour rules of tints and ramps.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/render/Sprite.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tools/formats/sprite/SpriteWriter.h"

using rendertest::Fmt;
using rendertest::Screen;
using rendertest::UseTable;
using spritewriter::Rgb565;
using spritewriter::RowItem;

namespace {

// Encodes small sprite files in memory, loads them, draws them on tiny screens and compares single
// pixels. Many tests share one 4 x 2 picture, which exists as direct colours and as palette
// indices, with Expected giving its pixels in the current format. UseTable must come before
// loading, because the loader converts colours to the table's format, and a Screen must exist
// before drawing, because it becomes the target. The last tests feed in damaged files and load
// through the search paths.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

// The encoded bytes are gone when this returns, so the sprite must not point into them. Without
// keepPalette a palettised file comes back as direct colours.
Sprite* Load(const spritewriter::SpriteFile& file, bool keepPalette = false) {
  std::vector<uint8_t> bytes = spritewriter::Encode(file);
  return LoadSpriteFromMemory(bytes.data(), bytes.size(), keepPalette);
}

// A 4 x 2 frame: row 0 = skip 1, red green blue; row 1 = white, skip 2, red.
spritewriter::Frame SmallFrame(int hotX = 0, int hotY = 0) {
  spritewriter::Frame f{4, 2, hotX, hotY, {}};
  f.rows.push_back({RowItem::Skip(1), RowItem::Run({kRed, kGreen, kBlue})});
  f.rows.push_back({RowItem::Run({kWhite}), RowItem::Skip(2), RowItem::Run({kRed})});
  return f;
}

// The same picture as a palettised frame: index i+1 holds the colours above.
spritewriter::Frame SmallIndexedFrame() {
  spritewriter::Frame f{4, 2, 0, 0, {}};
  f.rows.push_back({RowItem::Skip(1), RowItem::Run({1, 2, 3})});
  f.rows.push_back({RowItem::Run({4}), RowItem::Skip(2), RowItem::Run({1})});
  return f;
}

// Indices other than 1 to 4 stay 0, which is black.
std::array<uint16_t, 256> SmallPalette() {
  std::array<uint16_t, 256> p{};
  p[1] = kRed, p[2] = kGreen, p[3] = kBlue, p[4] = kWhite;
  return p;
}

// What SmallFrame shows at 0, 0 on a black screen, in the table's format.
std::vector<std::vector<uint16_t>> Expected(int shift = 0) {
  // The constants are RGB565, so they are always split with the 565 table and rebuilt with the
  // current one: green 0x07E0 stays as it is on RGB565 and becomes 0x03E0 on RGB555.
  auto c = [](uint16_t p) {
    int r, g, b;
    g_pixelOps565.SplitColor(p, &r, &g, &b);
    return MakeColor(r, g, b);
  };
  std::vector<std::vector<uint16_t>> rows = {{0, c(kRed), c(kGreen), c(kBlue)}, {c(kWhite), 0, 0, c(kRed)}};
  (void)shift;
  return rows;
}

// from + n must stay within the screen's width; nothing checks it here.
std::vector<uint16_t> Part(const Screen& s, int y, int from, int n) {
  std::vector<uint16_t> row = s.Row(y);
  return {row.begin() + from, row.begin() + from + n};
}

TEST(Sprite, EveryVersionLoadsToTheSamePixels) {
  for (Fmt fmt : {Fmt::k565, Fmt::k555}) {
    for (int version : {1, 2, 8, 9}) {
      UseTable(fmt);
      SCOPED_TRACE(testing::Message() << rendertest::Name(fmt) << " version " << version);
      spritewriter::SpriteFile file;
      file.version = version;
      // Versions 8 and 9 store indices, so they need the indexed frame and a palette to give the
      // same picture.
      if (version >= 8) {
        file.frames = {SmallIndexedFrame()};
        file.palettes = {SmallPalette()};
      } else {
        file.frames = {SmallFrame()};
      }
      Sprite* s = Load(file);
      ASSERT_NE(s, nullptr);
      // Whatever the file's version, a sprite loaded without its palette reports version 1, the
      // direct form.
      EXPECT_EQ(s->version, 1);
      Screen screen(6, 3);
      DrawSpriteFrame(s, 0, 0, 0, 256, 0);
      auto want = Expected();
      EXPECT_EQ(Part(screen, 0, 0, 4), want[0]);
      EXPECT_EQ(Part(screen, 1, 0, 4), want[1]);
      FreeSprite(s);
    }
  }
}

TEST(Sprite, FileWithoutTheVersionTagIsVersionOne) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  file.versionTag = false;
  file.frames = {SmallFrame(), SmallFrame(1, 1)};
  Sprite* s = Load(file);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->version, 1);
  EXPECT_EQ(s->frameCount, 2);
  EXPECT_EQ(s->palette, nullptr);
  FreeSprite(s);
}

TEST(Sprite, KeepPaletteLeavesPalettisedSpritesPalettised) {
  UseTable(Fmt::k555);
  for (int version : {8, 9}) {
    spritewriter::SpriteFile file;
    file.version = version;
    file.frames = {SmallIndexedFrame()};
    file.palettes = {SmallPalette(), SmallPalette()};
    // The two palettes differ only at index 1, so a pixel of that index shows which palette was
    // used.
    file.palettes[1][1] = kBlue;
    Sprite* s = Load(file, true);
    ASSERT_NE(s, nullptr);
    // Version 9 files report 8 as well once they are loaded with the palette kept.
    EXPECT_EQ(s->version, 8);
    const uint16_t* p1 = GetSpritePalette(s, 1);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1[1], 0x001F);  // converted to RGB555
    EXPECT_EQ(GetSpritePalette(s, 0)[4], 0x7FFF);
    EXPECT_EQ(GetSpritePalette(s, 2), nullptr);
    Sprite* direct = PaletteToDirect(s, 1);
    ASSERT_NE(direct, nullptr);
    Screen screen(4, 2);
    DrawSpriteFrame(direct, 0, 0, 0, 256, 0);
    // Index 1 sits at 1,0 and 3,1. Both are blue through palette 1 and would be red through
    // palette 0.
    EXPECT_EQ(screen.At(1, 0), 0x001F);
    EXPECT_EQ(screen.At(3, 1), 0x001F);
    EXPECT_EQ(PaletteToDirect(s, 2), nullptr);
    // The converted sprite has no palette left, so converting it again gives null, as does a
    // palette number past the last.
    EXPECT_EQ(PaletteToDirect(direct, 0), nullptr);
    FreeSprite(direct);
    FreeSprite(s);
  }
}

TEST(Sprite, SharedRowsAreConvertedOnceOnRgb555) {
  UseTable(Fmt::k555);
  spritewriter::SpriteFile file;
  file.frames = {SmallFrame(), SmallFrame(), SmallFrame()};  // every row shared
  Sprite* s = Load(file);
  ASSERT_NE(s, nullptr);
  Screen screen(4, 2);
  for (int n = 0; n < 3; ++n) {
    DrawSpriteFrame(s, n, 0, 0, 256, 0);
    // A second conversion of the shared pixels would show: white would fall from 0x7FFF to 0x3FFF,
    // and green from 0x03E0 to 0x01E0.
    EXPECT_EQ(screen.At(0, 1), 0x7FFF) << n;
    EXPECT_EQ(screen.At(2, 0), 0x03E0) << n;
  }
  FreeSprite(s);
}

TEST(Sprite, EmptyRowsAndFramesDrawNothing) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  // Two ways to be empty: rows that hold nothing but their end code, and a frame of height 0 with
  // no rows at all.
  spritewriter::Frame endOnly{3, 2, 0, 0, {{}, {}}};
  spritewriter::Frame noRows{3, 0, 0, 0, {}};
  file.frames = {endOnly, noRows};
  Sprite* s = Load(file);
  ASSERT_NE(s, nullptr);
  // The background is not black, so even a stray black pixel would be noticed.
  Screen screen(4, 3, 0x1111);
  for (int n = 0; n < 2; ++n)
    for (int mirror : {0, 1}) {
      DrawSpriteFrame(s, n, 1, 1, 256, mirror);
      DrawSpriteFrameScaled(s, n, 1, 1, 6, 4, 256, mirror);
      DrawSpriteFrameOutline(s, n, 1, 1, 0, 1, 256);
    }
  for (int y = 0; y < 3; ++y) EXPECT_EQ(screen.Row(y), std::vector<uint16_t>(4, 0x1111));
  FreeSprite(s);
}

// On black, a blend of white by a is exact: each channel * (a >> 3) / 32.
TEST(Sprite, RunAlphaTimesDrawAlpha) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  spritewriter::Frame f{2, 1, 0, 0, {{RowItem::Run({kWhite}, 128), RowItem::Run({kWhite})}}};
  file.frames = {f};
  Sprite* s = Load(file);
  ASSERT_NE(s, nullptr);
  struct Case {
    int alpha, mirror;
    uint16_t blended, opaque;
  };
  // Alpha 128 is a factor of 16/32: 31 becomes 15 and 63 becomes 31. With a draw alpha of 128 as
  // well, 128 * 128 / 256 = 64 is a factor of 8/32, giving 7 and 15.
  const uint16_t half = (15 << 11) | (31 << 5) | 15, quarter = (7 << 11) | (15 << 5) | 7;
  const Case cases[] = {
      {256, 0, half, kWhite},
      {128, 0, quarter, half},
      {256, 1, (14 << 11) | (29 << 5) | 14, kWhite},  // mirrored: (255 * 128) / 256 = 127, a factor of 15/32
  };
  for (const Case& c : cases) {
    Screen screen(2, 1);
    DrawSpriteFrame(s, 0, c.mirror ? 2 : 0, 0, c.alpha, c.mirror);  // mirrored: left edge at x - 2
    int b = c.mirror ? 1 : 0;
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " mirror " << c.mirror);
    EXPECT_EQ(screen.At(b, 0), c.blended);
    // The mirrored draw lowers 256 to 255, yet full white is expected: 255 has to count as opaque,
    // since a factor of 31/32 would turn 31 into 30.
    EXPECT_EQ(screen.At(1 - b, 0), c.opaque);
  }
  FreeSprite(s);
}

struct DrawCase {
  Fmt fmt;
  const char* what;
};

// The same sprite plain, mirrored, scaled and tinted, in both formats.
TEST(Sprite, PlainMirroredScaledTinted) {
  for (Fmt fmt : {Fmt::k565, Fmt::k555})
    for (int kind : {0, 2}) {
      UseTable(fmt, kind);
      SCOPED_TRACE(testing::Message() << rendertest::Name(fmt) << " bodies " << kind);
      spritewriter::SpriteFile file;
      file.frames = {SmallFrame(1, 0)};  // hot spot on column 1
      Sprite* s = Load(file);
      ASSERT_NE(s, nullptr);
      auto want = Expected();
      uint16_t r = want[0][1], g = want[0][2], b = want[0][3], w = want[1][0];
      {
        Screen screen(8, 2);
        DrawSpriteFrame(s, 0, 3, 0, 256, 0);  // left edge at 2
        EXPECT_EQ(Part(screen, 0, 2, 4), (std::vector<uint16_t>{0, r, g, b}));
        EXPECT_EQ(Part(screen, 1, 2, 4), (std::vector<uint16_t>{w, 0, 0, r}));
      }
      {
        Screen screen(8, 2);
        DrawSpriteFrame(s, 0, 3, 0, 256, 1);  // left edge at 3 + 1 - 4 = 0
        EXPECT_EQ(Part(screen, 0, 0, 4), (std::vector<uint16_t>{b, g, r, 0}));
        EXPECT_EQ(Part(screen, 1, 0, 4), (std::vector<uint16_t>{r, 0, 0, w}));
      }
      {
        Screen screen(10, 4);
        DrawSpriteFrameScaled(s, 0, 4, 0, 8, 4, 256, 0);  // left edge at 4 - 8 * 1 / 4 = 2
        EXPECT_EQ(Part(screen, 0, 2, 8), (std::vector<uint16_t>{0, 0, r, r, g, g, b, b}));
        // Each source row covers two screen rows, so rows 0 and 1 are alike and row 3 comes from
        // source row 1.
        EXPECT_EQ(Part(screen, 1, 2, 8), Part(screen, 0, 2, 8));
        EXPECT_EQ(Part(screen, 3, 2, 8), (std::vector<uint16_t>{w, w, 0, 0, 0, 0, r, r}));
      }
      {
        Screen a(8, 2), c(8, 2);
        // Two screens are alive at once, so the target is switched by hand before each draw. At
        // natural size the scaled call must match the plain one, blending included.
        SetRenderTarget(a.bitmap());
        DrawSpriteFrame(s, 0, 3, 0, 200, 1);
        SetRenderTarget(c.bitmap());
        DrawSpriteFrameScaled(s, 0, 3, 0, 4, 2, 200, 1);
        EXPECT_EQ(a.Row(0), c.Row(0));
        EXPECT_EQ(a.Row(1), c.Row(1));
      }
      {
        Screen screen(8, 2);
        uint16_t tint = MakeColor(0, 0, 255);
        DrawSpriteFrameTinted(s, 0, 1, 0, tint, 256, 256, 0);
        // At full strength only the tint's colour is left, and the skipped column stays untouched.
        // The draw at 5 uses strength 0, which keeps the sprite's own colours, and starts at
        // column 4, clear of this one.
        EXPECT_EQ(Part(screen, 0, 0, 4), (std::vector<uint16_t>{0, tint, tint, tint}));
        DrawSpriteFrameTinted(s, 0, 5, 0, tint, 256, 0, 0);
        EXPECT_EQ(Part(screen, 0, 4, 4), (std::vector<uint16_t>{0, r, g, b}));
        Screen solid(8, 2);
        DrawSpriteFrameSolid(s, 0, 5, 0, tint, 256, 1);  // left edge at 5 + 1 - 4 = 2
        EXPECT_EQ(Part(solid, 1, 2, 4), (std::vector<uint16_t>{tint, 0, 0, tint}));
        EXPECT_EQ(Part(solid, 0, 2, 4), (std::vector<uint16_t>{tint, tint, tint, 0}));
      }
      FreeSprite(s);
    }
}

TEST(Sprite, MirroringAroundALeftHotSpotDrawsLeftOfX) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  file.frames = {SmallFrame(0, 0)};
  Sprite* s = Load(file);
  Screen screen(10, 2);
  // The left edge is 6 + 0 - 4 = 2, so the picture covers columns 2 to 5 and column x itself stays
  // empty.
  DrawSpriteFrame(s, 0, 6, 0, 256, 1);
  EXPECT_EQ(Part(screen, 1, 2, 4), (std::vector<uint16_t>{kRed, 0, 0, kWhite}));
  for (int x = 6; x < 10; ++x) EXPECT_EQ(screen.At(x, 0) | screen.At(x, 1), 0);
  FreeSprite(s);
}

TEST(Sprite, ClippedRuns) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  spritewriter::Frame f{6, 1, 0, 0, {{RowItem::Run({1, 2, 3, 4, 5, 6})}}};
  file.frames = {f};
  Sprite* s = Load(file);
  Screen screen(8, 1);
  SetClipRect(2, 0, 4, 0);
  DrawSpriteFrame(s, 0, 0, 0, 256, 0);
  EXPECT_EQ(screen.Row(0), (std::vector<uint16_t>{0, 0, 3, 4, 5, 0, 0, 0}));
  DrawSpriteFrame(s, 0, 3, 0, 256, 0);
  // Only pixels 1 and 2 fit, at columns 3 and 4. Column 2 lies left of this draw and keeps the 3
  // from the first one.
  EXPECT_EQ(screen.Row(0), (std::vector<uint16_t>{0, 0, 3, 1, 2, 0, 0, 0}));
  FreeSprite(s);
}

TEST(Sprite, OutlineAndAdditive) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  spritewriter::Frame f{7, 1, 0, 0, {{RowItem::Skip(2), RowItem::Run({kRed, kRed}), RowItem::Run({kRed}, 100)}}};
  file.frames = {f};
  Sprite* s = Load(file);
  Screen screen(9, 1);
  DrawSpriteFrameOutline(s, 0, 0, 0, kBlue, 1, 256);
  // The shape is columns 2 to 4, made of two touching runs, one of them with alpha. The outline
  // appears only at its outer ends, not where the runs meet.
  EXPECT_EQ(screen.Row(0), (std::vector<uint16_t>{0, kBlue, 0, 0, 0, kBlue, 0, 0, 0}));
  Screen add(9, 1, MakeColor(0, 0, 64));
  DrawSpriteFrameAdditive(s, 0, 0, 0, 256, 0);
  // The channels add up separately: the sprite's red joins the blue already on the screen.
  EXPECT_EQ(add.At(2, 0), MakeColor(255, 0, 64));
  FreeSprite(s);
}

TEST(Sprite, TintColourModes) {
  for (Fmt fmt : {Fmt::k565, Fmt::k555}) {
    UseTable(fmt);
    uint16_t c = MakeColor(200, 96, 40);
    EXPECT_EQ(TintColour(c, 0, 256, 256, 256), c);
    EXPECT_EQ(TintColour(c, 3, 256, 256, 256), MakeColor(40, 96, 200));
    EXPECT_EQ(TintColour(c, 0x103, 256, 256, 256), MakeColor(40, 96, 200));  // only the low byte counts
    uint16_t white = MakeColor(255, 255, 255);
    EXPECT_EQ(TintColour(white, 7, 256, 256, 256), white);
    // 255 * 512 / 256 is 510, which must stop at 255 and not spill into the next channel.
    EXPECT_EQ(TintColour(white, 6, 512, 512, 512), white);  // limited to 255
    // Each factor is out of 256: 200 * 128 / 256 = 100, 96 stays and 40 becomes 0.
    EXPECT_EQ(TintColour(c, 0, 128, 256, 0), MakeColor(100, 96, 0));
  }
}

TEST(Sprite, TintSpriteAndRamps) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  file.frames = {SmallFrame()};
  Sprite* s = Load(file);
  // The tinted sprite is a separate one with its own pixels, so it is freed on its own and s keeps
  // its colours for the draws below.
  Sprite* t = TintSprite(s, 256, 256, 256, 3);
  Screen screen(4, 2);
  DrawSpriteFrame(t, 0, 0, 0, 256, 0);
  EXPECT_EQ(screen.At(1, 0), kBlue);  // red and blue swapped
  EXPECT_EQ(screen.At(3, 0), kRed);
  FreeSprite(t);
  SetSpriteRamp(s, 255, 0, 0);
  DrawSpriteFrameRamped(s, 0, 0, 0, 256, 0);
  EXPECT_EQ(screen.At(0, 1), MakeColor(255 * 32 >> 5, 0, 0));  // white: the brightest entry
  // A ramp of 0, 0, 0 switches the ramp off; it does not paint the sprite black.
  SetSpriteRamp(s, 0, 0, 0);
  DrawSpriteFrameRamped(s, 0, 0, 0, 256, 0);  // ramp not in use: the plain blit
  EXPECT_EQ(screen.At(0, 1), kWhite);
  DrawSpriteFrameGrey(s, 0, 0, 0, 256, 0);
  EXPECT_EQ(screen.At(0, 1), MakeColor(255, 255, 255));
  // The order 2, 1, 0 swaps red and blue, so the red pixel at 1,0 turns blue.
  DrawSpriteFrameSwizzled(s, 0, 0, 0, 2, 1, 0, 256, 0);
  EXPECT_EQ(screen.At(1, 0), kBlue);
  FreeSprite(s);
}

TEST(Sprite, QueriesAndHitTest) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  spritewriter::Frame f{5, 1, 2, 0, {{RowItem::Skip(1), RowItem::Run({kRed}, 0), RowItem::Skip(1),
                                        RowItem::Run({kRed, kRed})}}};
  file.frames = {f, SmallFrame(3, 4)};
  Sprite* s = Load(file);
  ASSERT_NE(s, nullptr);
  int w, h;
  // The file has frames 0 and 1, so 2 is the first invalid number and both sizes come back as -1.
  GetSpriteFrameSize(s, 2, &w, &h);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  GetSpriteFrameHotSpot(s, 1, &w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 4);
  GetSpriteMaxFrameSize(s, &w, &h);
  // The largest width and height are found separately: 5 comes from the first frame and 2 from the
  // second, though no frame is 5 x 2.
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 2);
  // Drawn at 10: left edge 8; columns 9 (alpha 0 run), 11 and 12 are the shape.
  const std::pair<int, bool> hits[] = {{8, false}, {9, true}, {10, false}, {11, true}, {12, true}, {13, false}};
  // The hit test goes by the runs and ignores their alpha: column 9 counts although its run is
  // invisible, while the skips at 8 and 10 do not.
  for (auto [px, hit] : hits) EXPECT_EQ(SpriteHitTest(s, 0, 10, 0, px, 0), hit) << px;
  EXPECT_FALSE(SpriteHitTest(s, 0, 10, 0, 9, 1));
  FreeSprite(s);
}

TEST(Sprite, CopyFilledAndCapture) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  file.frames = {SmallFrame()};
  Sprite* s = Load(file);
  // The copy keeps the skips and runs of the frame and replaces every pixel's colour.
  SpriteFrame* filled = CopyFrameFilled(s->frames[0], 0x1234);
  Screen screen(4, 2, 0);
  DrawFrame(filled, 0, 0, 256, 0);
  EXPECT_EQ(screen.Row(0), (std::vector<uint16_t>{0, 0x1234, 0x1234, 0x1234}));
  ClearScreen(255, 255, 255);
  // One odd pixel shows that the capture reads each position from the screen and does not fill the
  // shape with a single colour.
  screen.bitmap()->rows[1][3] = 0x4321;
  CaptureIntoFrame(filled, 0, 0);
  // The screen is wiped after the capture, so whatever the next draw shows must come from the
  // frame.
  ClearScreen(0, 0, 0);
  DrawFrame(filled, 0, 0, 256, 0);
  EXPECT_EQ(screen.Row(0), (std::vector<uint16_t>{0, 0xFFFF, 0xFFFF, 0xFFFF}));
  // Columns 1 and 2 are skips, so the white that was there was not captured.
  EXPECT_EQ(screen.Row(1), (std::vector<uint16_t>{0xFFFF, 0, 0, 0x4321}));
  // This frame belongs to no sprite, so FreeSprite(s) would not free it.
  FreeSpriteFrame(filled);
  FreeSprite(s);
}

// Damaged files are refused at load, never read past.
TEST(Sprite, DamagedFilesAreRefused) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  file.frames = {SmallFrame(), SmallFrame(2, 2)};
  // With sharing off each row has its own codes, so a damaged row cannot affect others by way of a
  // common stream.
  file.shareRows = false;
  const std::vector<uint8_t> good = spritewriter::Encode(file);
  Sprite* loaded = LoadSpriteFromMemory(good.data(), good.size(), false);
  ASSERT_NE(loaded, nullptr);
  FreeSprite(loaded);
  auto set32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto get32 = [](const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
  };
  const size_t n = good.size();
  // The file ends with a table of 4-byte frame offsets, two here, and then the 4-byte frame count.
  // The version tag comes just before the table.
  const size_t table = n - 4 - 8;
  // Within a frame's record the height is at +4 and the first row's offset at +16, the places
  // damaged below.
  const uint32_t frame0 = get32(good, table);
  struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Damage> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"three bytes", {1, 0, 0}});
  {
    auto b = good;
    // Times 4 bytes per table entry this is 2 to the 32nd, which wraps to 0 in 32 bits, so a size
    // check done in 32 bits would let it through.
    set32(b, n - 4, 0x40000000);
    cases.push_back({"frame count beyond the file", b});
  }
  {
    auto b = good;
    // The offset itself is inside the file, but only 8 bytes follow it, too few for a frame
    // record.
    set32(b, table, static_cast<uint32_t>(n - 8));
    cases.push_back({"frame record past the end", b});
  }
  {
    auto b = good;
    set32(b, frame0 + 16, static_cast<uint32_t>(n + 100));
    cases.push_back({"line offset past the end", b});
  }
  {
    auto b = good;
    // Still positive as a signed number, but times 4 bytes per row offset it no longer fits in 32
    // bits.
    set32(b, frame0 + 4, 0x7FFFFFF0);
    cases.push_back({"height beyond the file", b});
  }
  {
    auto b = good;
    // Read as signed this is -1, which a check against an upper limit alone would accept.
    set32(b, frame0 + 4, 0xFFFFFFFF);
    cases.push_back({"negative height", b});
  }
  {
    auto b = good;
    set32(b, frame0 + 16, static_cast<uint32_t>(n - 2));  // the count's high bytes: 0x0000 is a run of 0, then the end
    cases.push_back({"row running off the end", b});
  }
  {
    auto b = good;
    // 0x3FFF is below 0x4000, so it is still a plain run, asking for 32766 bytes of pixels.
    b[0] = 0xFF;
    b[1] = 0x3F;  // a run of 0x3FFF pixels
    cases.push_back({"run longer than the file", b});
  }
  {
    auto b = good;
    b[table - 1] = 5;
    cases.push_back({"unknown version", b});
  }
  {
    spritewriter::SpriteFile pal;
    pal.version = 8;
    pal.frames = {SmallIndexedFrame()};
    pal.palettes = {SmallPalette()};
    auto b = spritewriter::Encode(pal);
    // With one frame the count, the one-entry table and the version tag take the last 12 bytes.
    // The 4 bytes before the tag hold the offset of the palette block.
    size_t tag = b.size() - 4 - 4 - 4;
    // The block starts inside the file, but 10 bytes cannot hold a palette of 256 two-byte
    // colours.
    set32(b, tag - 4, static_cast<uint32_t>(b.size() - 10));
    cases.push_back({"palette block past the end", b});
    auto c = spritewriter::Encode(pal);
    // The block starts with the palette count. At 512 bytes a palette this one needs 2 to the 33rd
    // bytes, which is 0 in 32 bits. The tag position from b fits c too, as both encode the same
    // file.
    set32(c, get32(c, tag - 4), 0x01000000);
    cases.push_back({"palette count beyond the file", c});
  }
  for (const Damage& d : cases) {
    // For the empty case data() may be null, so the size has to be checked before any byte is
    // read.
    Sprite* s = LoadSpriteFromMemory(d.bytes.data(), d.bytes.size(), false);
    EXPECT_EQ(s, nullptr) << d.what;
    // When the test passes s is null, so FreeSprite must accept null.
    FreeSprite(s);
  }
}

// A version-2 frame of one-pixel alpha runs, one row after the other, whose
// first run code is turned from 0x41 (one pixel) into 0x61 (33 pixels): the
// row now runs over the next rows' codes and still ends inside the file.
// Converting its pixels in place would rewrite the codes the next rows are
// walked by.
TEST(Sprite, RowsThatOverlapOtherRowsAreRefusedInBothFormats) {
  spritewriter::SpriteFile file;
  file.version = 2;
  file.shareRows = false;
  spritewriter::Frame f{1, 24, 0, 0, {}};
  // The row number goes into the low bits, so all 24 rows have different pixels.
  for (int r = 0; r < 24; ++r) f.rows.push_back({RowItem::Run({static_cast<uint16_t>(kRed | r)}, 128)});
  file.frames = {f};
  std::vector<uint8_t> bytes = spritewriter::Encode(file);
  ASSERT_EQ(bytes[0], 0x41);
  // The intact file must load in both formats first, so that the refusal below can only come from
  // the one changed byte.
  for (Fmt fmt : {Fmt::k565, Fmt::k555}) {
    UseTable(fmt);
    Sprite* good = LoadSpriteFromMemory(bytes.data(), bytes.size(), false);
    EXPECT_NE(good, nullptr) << rendertest::Name(fmt);
    FreeSprite(good);
  }
  bytes[0] = 0x61;
  // The answer must not depend on the screen format: a file refused on RGB555 is refused on RGB565
  // too.
  for (Fmt fmt : {Fmt::k565, Fmt::k555}) {
    UseTable(fmt);
    Sprite* s = LoadSpriteFromMemory(bytes.data(), bytes.size(), false);
    EXPECT_EQ(s, nullptr) << rendertest::Name(fmt);
    FreeSprite(s);
  }
}

}  // namespace

namespace {

// Sprites are read through the search paths, as the cursor "m.spr" is.
TEST(Sprite, LoadsThroughTheSearchPaths) {
  testsupport::TempDir dir;
  UseTable(Fmt::k565);
  std::filesystem::create_directories("Data/Interface");
  spritewriter::SpriteFile file;
  file.frames = {SmallFrame()};
  ASSERT_TRUE(spritewriter::WriteFile("Data/Interface/m.spr", file));
  InitFileSystem();
  // The file is not in the current folder, so only this path can lead to it. The path is given
  // with backslashes, although the folder was created with forward slashes.
  AddSearchPath("Data\\Interface\\", false);
  Sprite* s = LoadSprite("m.spr", false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->frameCount, 1);
  FreeSprite(s);
  EXPECT_EQ(LoadSprite("missing.spr", false), nullptr);
  ShutdownFileSystem();
}

}  // namespace
