// The frame blitters against a plain model of their rules: every run cut to
// the clip rectangle and handed whole to the table's run body (plain draws),
// or every column's source pixel picked and the columns drawn in spans of
// equal alpha through the body (mirrored and stretched draws). Random frames,
// positions, clip rectangles and alphas, in both formats with every body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "client/src/render/Sprite.h"
#include "tests/render/RenderFixture.h"
#include "tools/formats/sprite/SpriteWriter.h"

using rendertest::Fmt;
using rendertest::Screen;
using rendertest::UseTable;
using spritewriter::RowItem;

namespace {

// Draws random frames twice, through DrawSpriteFrameScaled and through a slow model, onto two
// screens with the same background, and compares them row by row. ModelDraw sends an unmirrored
// draw at natural size to ModelPlain and the rest to ModelBuffered. Both end in
// g_pixelOps->BlitRun, as the model borrows the table's pixel arithmetic and checks the clipping,
// column picking and span splitting around it. The model reads the globals g_clipRect,
// g_backBuffer and g_pixelOps, so they must be set before it runs.
constexpr int kW = 48, kH = 32;

spritewriter::Frame RandomFrame(std::mt19937& rng) {
  // Both ends are included. The modulo keeps the values the same with every standard library,
  // which the std distributions do not promise.
  auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
  spritewriter::Frame f{pick(1, 40), pick(1, 20), pick(-4, 40), pick(-4, 20), {}};
  static const int kAlphas[] = {-1, -1, -1, 0, 1, 64, 128, 200, 247, 248, 256, 300, 1000};
  for (int y = 0; y < f.height; ++y) {
    spritewriter::Row row;
    // The last item is not cut to the limit, so a row can also overrun without the extra 8, and
    // the cap of 12 items can leave a row short.
    int pos = 0, limit = f.width + (rng() % 4 == 0 ? 8 : 0);  // some rows run past the frame
    while (pos < limit && row.size() < 12) {
      if (rng() % 3 == 0) {
        int n = pick(1, 6);
        row.push_back(RowItem::Skip(n));
        pos += n;
        continue;
      }
      int n = rng() % 3 == 0 ? pick(1, 3) : pick(1, 24);
      std::vector<uint16_t> px(static_cast<size_t>(n));
      for (auto& p : px) p = static_cast<uint16_t>(rng());
      row.push_back(RowItem::Run(px, kAlphas[rng() % std::size(kAlphas)]));
      pos += n;
    }
    f.rows.push_back(row);
  }
  return f;
}

const uint8_t* Row(const SpriteFrame* f, int r) { return f->rows[r]; }

// Whether any of the w x h box at left, top is inside the clip rectangle.
bool BoxVisible(int left, int top, int w, int h) {
  const ClipRect& c = g_clipRect;
  // The clip edges are inclusive, hence the -1. A box of width 0 at 5 would end at 4, so an empty
  // box is never visible.
  return std::max(left, c.left) <= std::min(left + w - 1, c.right) &&
         std::max(top, c.top) <= std::min(top + h - 1, c.bottom);
}

// Plain: when the frame's box is visible, each run (even one past the
// frame's width) cut to the clip rectangle, drawn through the body.
void ModelPlain(const SpriteFrame* f, int x, int y, int alpha) {
  int left = x - f->hotX, top = y - f->hotY;
  const ClipRect& c = g_clipRect;
  // Only the frame's own box counts here: a run past the width cannot make a frame visible, though
  // it is drawn once the box is.
  if (!BoxVisible(left, top, f->width, f->height)) return;
  for (int r = 0; r < f->height; ++r) {
    int sy = top + r;
    if (sy < c.top || sy > c.bottom) continue;
    const uint8_t* p = Row(f, r);
    int pos = left;
    for (;;) {
      // 0x8000 ends the row, 0x8003 skips three pixels, 0x4005 is five pixels with an alpha word
      // in front, and 5 is five pixels without one. The end and skip tests must come first, since
      // those codes are above 0x4000 too.
      uint16_t code = SpriteCode16(p);
      p += 2;
      if (code == 0x8000) break;
      if (code > 0x8000) {
        pos += code - 0x8000;
        continue;
      }
      int n = code, a = alpha;
      if (code > 0x4000) {
        n = code - 0x4000;
        // A draw alpha of 200 and a run alpha of 128 give 100. Nothing is limited here: 256 with a
        // run alpha of 300 passes 300 to the body.
        a = (alpha * SpriteCode16(p)) >> 8;
        p += 2;
      }
      const uint16_t* px = reinterpret_cast<const uint16_t*>(p);
      // Both s and e are inclusive. A run of 6 at column 0 with a clip of 2 to 4 draws three
      // pixels, starting at the run's third.
      int s = std::max(pos, c.left), e = std::min(pos + n - 1, c.right);
      if (s <= e) g_pixelOps->BlitRun(g_backBuffer->rows[sy] + s, px + (s - pos), e - s + 1, a);
      p += 2 * n;
      pos += n;
    }
  }
}

// Mirrored and stretched: every visible column picks its source pixel; the
// columns are drawn in spans of equal, non-zero alpha.
void ModelBuffered(const SpriteFrame* f, int left, int top, int W, int H, int64_t stepX, int64_t stepY, int shift,
                   int mirror, int alpha) {
  const int w = f->width;
  const ClipRect& c = g_clipRect;
  // Draw alphas 255 and 256 become equal here, so a run alpha of 128 gives 127 where ModelPlain
  // has 128 at a draw alpha of 256.
  int a8 = std::clamp(alpha, 0, 255);
  for (int r = 0; r < H; ++r) {
    int sy = top + r;
    if (sy < c.top || sy > c.bottom) continue;
    // The step is rounded down, which decides some rows: 6 source rows drawn 9 high give a step of
    // 43690, so row 3 takes source row 1, although 3 * 6 / 9 is exactly 2.
    int src = std::min(static_cast<int>((r * stepY) >> shift), f->height - 1);
    std::vector<uint16_t> pix(static_cast<size_t>(w));
    // Skipped columns keep alpha 0 and so are never drawn.
    std::vector<int> ab(static_cast<size_t>(w), 0);
    const uint8_t* p = Row(f, src);
    for (int pos = 0;;) {
      uint16_t code = SpriteCode16(p);
      p += 2;
      if (code == 0x8000) break;
      if (code > 0x8000) {
        pos += code - 0x8000;
        continue;
      }
      int n = code, a = a8;
      if (code > 0x4000) {
        n = code - 0x4000;
        a = std::min(a8 * SpriteCode16(p) / 256, 255);
        p += 2;
      }
      // p moves on even for pixels beyond the width, which are dropped here but drawn by
      // ModelPlain. Otherwise the next code would be read from pixel data.
      for (int i = 0; i < n; ++i, p += 2)
        if (pos + i < w) {
          pix[pos + i] = SpriteCode16(p);
          ab[pos + i] = a;
        }
      pos += n;
    }
    if (mirror == 1) {
      std::reverse(pix.begin(), pix.end());
      std::reverse(ab.begin(), ab.end());
    }
    std::vector<uint16_t> dpix;
    std::vector<int> dab;
    int first = std::max(left, c.left), end = std::min(left + W - 1, c.right);
    for (int sx = first; sx <= end; ++sx) {
      // Measured from left, not from first, so that clipping hides columns without shifting which
      // source pixels the others take.
      int sc = std::min(static_cast<int>(((sx - left) * stepX) >> shift), w - 1);
      dpix.push_back(pix[sc]);
      dab.push_back(ab[sc]);
    }
    // Neighbouring runs of equal alpha join into one call: alphas 255 255 0 127 make a span of two
    // and a span of one. j always passes i, so the loop ends.
    for (size_t i = 0; i < dab.size();) {
      size_t j = i;
      while (j < dab.size() && dab[j] == dab[i]) ++j;
      if (dab[i]) g_pixelOps->BlitRun(g_backBuffer->rows[sy] + first + i, &dpix[i], static_cast<int>(j - i), dab[i]);
      i = j;
    }
  }
}

// At natural size a mirrored frame starts at x + hotX - width, and a step of 256 with a shift of 8
// takes one source column per screen column.
void ModelDraw(const SpriteFrame* f, int x, int y, int W, int H, int alpha, int mirror) {
  if (W == f->width && H == f->height) {
    if (mirror == 1)
      ModelBuffered(f, x + f->hotX - f->width, y - f->hotY, W, H, 256, 256, 8, 1, alpha);
    else
      ModelPlain(f, x, y, alpha);
    return;
  }
  int hx = mirror == 1 ? f->width - f->hotX : f->hotX;
  // The 64-bit product cannot overflow. The division rounds towards zero, which matters for
  // negative hot spots: 13 * -1 / 8 is -1, not -2.
  int left = x - static_cast<int>(static_cast<int64_t>(W) * hx / f->width);
  int top = y - static_cast<int>(static_cast<int64_t>(H) * f->hotY / f->height);
  ModelBuffered(f, left, top, W, H, (static_cast<int64_t>(f->width) << 16) / W,
                (static_cast<int64_t>(f->height) << 16) / H, 16, mirror, alpha);
}

TEST(SpriteBlitPaths, AgreeWithTheRunModel) {
  std::mt19937 rng(11);
  static const int kDrawAlphas[] = {256, 255, 248, 247, 200, 128, 7, 0};
  for (Fmt fmt : {Fmt::k565, Fmt::k555}) {
    for (int kind : {0, 1, 2}) {
      // The format has to be chosen before loading, because the loader converts the pixels to it.
      UseTable(fmt, kind);
      for (int round = 0; round < 60; ++round) {
        spritewriter::SpriteFile file;
        file.frames = {RandomFrame(rng)};
        std::vector<uint8_t> bytes = spritewriter::Encode(file);
        Sprite* s = LoadSpriteFromMemory(bytes.data(), bytes.size(), false);
        ASSERT_NE(s, nullptr);
        const SpriteFrame* f = s->frames[0];
        for (int draw = 0; draw < 8; ++draw) {
          int x = static_cast<int>(rng() % (kW + 40)) - 20 + f->hotX / 2;
          int y = static_cast<int>(rng() % (kH + 20)) - 10;
          int alpha = kDrawAlphas[rng() % std::size(kDrawAlphas)];
          int mirror = static_cast<int>(rng() % 2);
          int W = f->width, H = f->height;
          if (draw % 2) {
            W = 1 + static_cast<int>(rng() % 60);
            H = 1 + static_cast<int>(rng() % 40);
          }
          // The left edge is at most 11 and the right at least 36, the top at most 7 and the
          // bottom at least 24, so the clip rectangle is never empty.
          int cl = static_cast<int>(rng() % 12), ct = static_cast<int>(rng() % 8);
          int cr = kW - 1 - static_cast<int>(rng() % 12), cb = kH - 1 - static_cast<int>(rng() % 8);
          Screen fast(kW, kH), model(kW, kH);
          std::mt19937 fill(static_cast<unsigned>(round * 8 + draw));
          for (int r = 0; r < kH; ++r)
            for (int c = 0; c < kW; ++c) fast.bitmap()->rows[r][c] = model.bitmap()->rows[r][c] =
                                             static_cast<uint16_t>(fill());
          g_backBuffer = fast.bitmap();
          SetClipRect(cl, ct, cr, cb);
          DrawSpriteFrameScaled(s, 0, x, y, W, H, alpha, mirror);
          g_backBuffer = model.bitmap();
          ModelDraw(f, x, y, W, H, alpha, mirror);
          SCOPED_TRACE(testing::Message() << rendertest::Name(fmt) << " body " << kind << " round " << round
                                          << " draw " << draw << ": " << f->width << "x" << f->height << " as "
                                          << W << "x" << H << " at " << x << "," << y << " alpha " << alpha
                                          << " mirror " << mirror);
          for (int r = 0; r < kH; ++r) ASSERT_EQ(fast.Row(r), model.Row(r)) << "row " << r;
        }
        FreeSprite(s);
      }
    }
  }
}

// Rows that share one code stream (stored once) draw as if each had its own:
// plain, mirrored and stretched, across the clip rectangle's edges.
TEST(SpriteBlitPaths, RowsSharingAStreamDrawLikeRowsOfTheirOwn) {
  UseTable(Fmt::k565, 2);
  spritewriter::Row a = {RowItem::Skip(2), RowItem::Run({0x1111, 0x2222}, 128), RowItem::Run({0x3333, 0x4444, 0x5555})};
  spritewriter::Row b = {RowItem::Run({0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410}), RowItem::Skip(1),
                         RowItem::Run({0x1234}, 64)};
  spritewriter::Frame frame{8, 6, 3, 2, {a, b, a, a, b, a}};
  auto load = [&frame](bool share) {
    spritewriter::SpriteFile file;
    file.shareRows = share;
    file.frames = {frame};
    std::vector<uint8_t> bytes = spritewriter::Encode(file);
    return LoadSpriteFromMemory(bytes.data(), bytes.size(), false);
  };
  Sprite* shared = load(true);
  Sprite* own = load(false);
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(own, nullptr);
  // Proves that the two sprites really differ in storage; without it the comparison below could
  // pass on two identical layouts.
  ASSERT_EQ(shared->frames[0]->rows[0], shared->frames[0]->rows[2]);
  ASSERT_NE(own->frames[0]->rows[0], own->frames[0]->rows[2]);
  struct Case {
    int x, y, W, H, mirror;
  };
  // With the clip at 2,1 to 12,6 the first and last cases lie wholly inside. The second starts at
  // -2,-1 and is cut at the left and top, and the 13 x 9 one is cut at the left, top and bottom.
  for (Case c : {Case{5, 3, 8, 6, 0}, Case{1, 1, 8, 6, 0}, Case{5, 3, 8, 6, 1}, Case{10, 2, 8, 6, 1},
                 Case{4, 2, 13, 9, 0}, Case{6, 3, 5, 4, 1}}) {
    Screen viaShared(kW, kH, 0x0841), viaOwn(kW, kH, 0x0841);
    for (Screen* screen : {&viaShared, &viaOwn}) {
      g_backBuffer = screen->bitmap();
      SetClipRect(2, 1, 12, 6);
      DrawSpriteFrameScaled(screen == &viaShared ? shared : own, 0, c.x, c.y, c.W, c.H, 200, c.mirror);
    }
    for (int r = 0; r < kH; ++r)
      ASSERT_EQ(viaShared.Row(r), viaOwn.Row(r)) << "at " << c.x << "," << c.y << " as " << c.W << "x" << c.H
                                                 << " mirror " << c.mirror << ", row " << r;
  }
  FreeSprite(shared);
  FreeSprite(own);
}

}  // namespace
