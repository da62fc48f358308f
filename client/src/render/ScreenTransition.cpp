/*
 * Runs thirteen picture-change and overlay effects through one record, with a table of start,
 * free, step and draw functions indexed by kind. Creating a transition calls start, which hangs
 * the effect's private state on data; Update then moves that state forward and Draw paints it on
 * the screen. Kinds 4 and 6 to 12 copy the back buffer when they start, so the reveals and irises
 * must be created while the old scene is still in it. Reveals and irises also block input from
 * their start until a step or an early free unblocks it.
 */
#include "client/src/render/ScreenTransition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "client/src/core/InputDevice.h"
#include "client/src/core/Stage.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"

namespace {

// The effects' pseudo-random source.
struct Random {
  // The seed is fixed, so a newly created effect repeats the same sequence of numbers.
  uint32_t state = 0x2545F491u;
  int Next() {
    state = state * 1103515245u + 12345u;
    // Yields 0 to 32767 from the upper half of the state; callers reduce it with a remainder, and
    // the unsigned multiply above wraps harmlessly.
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

// Without a back buffer the size is 0, which gives the effects empty regions and maps instead of a
// null access.
int ScreenW() { return g_backBuffer ? g_backBuffer->width : 0; }
int ScreenH() { return g_backBuffer ? g_backBuffer->height : 0; }

// ---- the shape region: 1 where the old picture still shows.

struct Region {
  int w = 0, h = 0;
  // One byte per pixel, row after row. The irises use the same grid with another meaning: there 1
  // marks a pixel painted black.
  std::vector<uint8_t> inside;
  void Reset(int width, int height, uint8_t value) {
    w = width, h = height;
    inside.assign(static_cast<size_t>(w) * h, value);
  }
  void Set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < w && y < h) inside[static_cast<size_t>(y) * w + x] = v;
  }
  // Each row is filled to half the chord width at its distance from the centre. With r = 5 and dy
  // = 3, half is 4, so nine pixels are set. The row limits keep dy within r, so the root never
  // sees a negative number.
  void Circle(int cx, int cy, int r, uint8_t v) {
    if (r <= 0) return;
    for (int y = std::max(0, cy - r); y < std::min(h, cy + r + 1); ++y) {
      int dy = y - cy;
      int half = static_cast<int>(std::sqrt(static_cast<double>(r) * r - static_cast<double>(dy) * dy));
      for (int x = std::max(0, cx - half); x <= std::min(w - 1, cx + half); ++x) Set(x, y, v);
    }
  }
  // A polygon filled with the winding rule.
  void Polygon(const std::vector<std::pair<double, double>>& pts, uint8_t v) {
    if (pts.size() < 3) return;
    double minY = pts[0].second, maxY = pts[0].second;
    for (auto& p : pts) minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
    int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(h - 1, static_cast<int>(std::ceil(maxY)));
    for (int y = y0; y <= y1; ++y) {
      // Rows are sampled at pixel centres, so polygons that share an edge neither overlap nor
      // leave a gap along it.
      double sy = y + 0.5;
      std::vector<std::pair<double, int>> xs;
      for (size_t i = 0; i < pts.size(); ++i) {
        auto a = pts[i], b = pts[(i + 1) % pts.size()];
        // An edge counts only if its ends lie on different sides of the sample line. This skips
        // horizontal edges, which would divide by zero below, and counts a vertex shared by two
        // edges correctly.
        if ((a.second <= sy) == (b.second <= sy)) continue;
        double x = a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second);
        xs.push_back({x, b.second > a.second ? 1 : -1});
      }
      std::sort(xs.begin(), xs.end());
      int winding = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        winding += xs[i].second;
        // A span is filled wherever the winding is not zero. The middle of a star has winding 2,
        // so it is filled too; an even-odd rule would leave a hole there.
        if (winding == 0) continue;
        // Takes the pixels whose centres lie from the left crossing up to, but not including, the
        // right one. Crossings at 2.0 and 5.0 give pixels 2, 3 and 4.
        int from = std::max(0, static_cast<int>(std::ceil(xs[i].first - 0.5)));
        int to = std::min(w - 1, static_cast<int>(std::ceil(xs[i + 1].first - 0.5)) - 1);
        for (int x = from; x <= to; ++x) Set(x, y, v);
      }
    }
  }
  void Rect(int l, int t, int r, int b, uint8_t v) {
    for (int y = std::max(0, t); y < std::min(h, b); ++y)
      for (int x = std::max(0, l); x < std::min(w, r); ++x) inside[static_cast<size_t>(y) * w + x] = v;
  }
};

// Going round by 144 degrees a time visits every second tip, so the five edges cross and form a
// star. The first tip points right, and y is subtracted because rows grow downwards.
std::vector<std::pair<double, double>> Star(int cx, int cy, double r) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < 5; ++i) {
    double a = i * 4 * M_PI / 5;
    pts.push_back({cx + std::trunc(r * std::cos(a)), cy - std::trunc(r * std::sin(a))});
  }
  return pts;
}

// Half the diagonal plus a margin of 2, so a centred circle reaches the corners: 800 by 600 gives
// 500 + 2 = 502.
int CircleRadius(int w, int h) {
  return static_cast<int>(std::floor(std::sqrt((w / 2.0) * (w / 2.0) + (h / 2.0) * (h / 2.0)))) + 2;
}
// The tip distance is 1.2 times the whole diagonal, so 800 by 600 gives 1200.
int StarSize(int w, int h) {
  return static_cast<int>(std::floor(std::floor(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)) * 1.2));
}

// ---- effect records

struct Fade {
  // Position runs from 0 to 65536, where 65536 is the end picture in full.
  int position = 0, step = 0;
  Bitmap16* copy = nullptr;
};

struct Wipe {
  // Columns in 1/256 units, so that slow wipes can move by less than a pixel a step.
  int position = 0, step = 0, end = 0;
  Bitmap16* copy = nullptr;
  Random rnd;
  uint8_t factors[64];
};

struct Fire {
  int w = 0;
  // Two generations of a grid 96 rows high; current names the one to draw.
  std::vector<uint8_t> heat[2];
  int current = 0;
  std::vector<int> offset;
  uint16_t colour[256];
  uint8_t alpha[256];
  int base = 0, step = 0;  // 8.8 rows
  Random rnd;
};

struct Water {
  Bitmap16* copy = nullptr;
  int w = 0, h = 0;
  // The current wave heights and those of the step before; current tells which is which.
  std::vector<int16_t> maps[2];
  int current = 0;
  Random rnd;
};

struct Drop {
  int active = 0, x = 0, y = 0, drift = 0, previousY = 0, alpha = 0;
};
struct Rain {
  Drop drops[640];
  int width = 0, height = 0;
  Random rnd;
};

struct Reveal {
  Bitmap16* old = nullptr;
  Region region;
  int counter = 0;
  int size = 0;
  std::vector<int> reach, speed;
  Random rnd;
};

struct Iris {
  Bitmap16* copy = nullptr;
  Region black;
  int full = 0, radius = 0, step = 0, counter = 0;
};

// ---- 0: cross-fade

void FadeStart(ScreenTransition* t) {
  auto* d = new Fade();
  // The share of the whole fade covered by one frame: a frame time of 40 and a duration of 1000
  // give 2621, so the 26th step passes the end. The product is made in 64 bits because it can
  // exceed an int.
  d->step = static_cast<int>(static_cast<int64_t>(g_frameTime) * 65536 / t->duration);
  d->copy = CloneBitmap16(t->startPicture);
  t->data = d;
}
void FadeFree(ScreenTransition* t) {
  auto* d = static_cast<Fade*>(t->data);
  FreeBitmap16(d->copy);
  delete d;
}
void FadeStep(ScreenTransition* t) {
  auto* d = static_cast<Fade*>(t->data);
  d->position += d->step;
  // The clamp keeps the blend weight in range for draws made after the fade has ended.
  if (d->position > 65536) {
    d->position = 65536;
    t->running = 0;
  }
}
void FadeDraw(ScreenTransition* t) {
  auto* d = static_cast<Fade*>(t->data);
  if (!d->copy || !t->endPicture || !t->startPicture) return;
  // Only the area common to all three pictures is touched, so pictures of different sizes cannot
  // be overrun.
  int w = std::min({d->copy->width, t->endPicture->width, t->startPicture->width});
  int h = std::min({d->copy->height, t->endPicture->height, t->startPicture->height});
  for (int r = 0; r < h; ++r) {
    // From weight 254 upwards the end picture is copied outright, so the last frames show it
    // exactly.
    if (d->position >= 65024) {
      std::memcpy(d->copy->rows[r], t->endPicture->rows[r], sizeof(uint16_t) * w);
      continue;
    }
    // The row is rebuilt from the start picture on each draw; blending onto the previous result
    // would pile up and run ahead of position.
    std::memcpy(d->copy->rows[r], t->startPicture->rows[r], sizeof(uint16_t) * w);
    g_pixelOps->BlitRun(d->copy->rows[r], t->endPicture->rows[r], w, d->position >> 8);
  }
  d->copy->Draw(0, 0, 256, 0);
}

// ---- 1: soft wipe, 2: page curl

void WipeStart(ScreenTransition* t) {
  auto* d = new Wipe();
  int w = t->endPicture ? t->endPicture->width : ScreenW();
  d->step = static_cast<int>(static_cast<int64_t>(w) * g_frameTime * 256 / t->duration);
  d->end = w * 256;
  d->copy = CloneBitmap16(t->startPicture);
  // Factors for the page curl: 0 at the fold, rising by 8 to 248 in the middle, then falling back
  // to 0.
  for (int i = 0; i < 32; ++i) d->factors[i] = static_cast<uint8_t>(i * 8);
  for (int i = 0; i < 32; ++i) d->factors[32 + i] = static_cast<uint8_t>(248 - i * 8);
  t->data = d;
}
void WipeFree(ScreenTransition* t) {
  auto* d = static_cast<Wipe*>(t->data);
  FreeBitmap16(d->copy);
  delete d;
}
void WipeStep(ScreenTransition* t) {
  auto* d = static_cast<Wipe*>(t->data);
  d->position += d->step;
  if (d->position > d->end) t->running = 0;
}
void WipeDraw(ScreenTransition* t) {
  auto* d = static_cast<Wipe*>(t->data);
  const Bitmap16 *end = t->endPicture, *start = t->startPicture;
  if (!d->copy || !end || !start) return;
  int W = std::min({d->copy->width, end->width, start->width});
  int H = std::min({d->copy->height, end->height, start->height});
  for (int r = 0; r < H; ++r) {
    uint16_t* row = d->copy->rows[r];
    if (t->kind == 1) {
      // The edge of each row is shifted by 0 to 3 columns, drawn anew at every draw, so it looks
      // ragged and flickers.
      int e = (d->position >> 8) + d->rnd.Next() % 4;
      int split = std::clamp(std::min(e + 64, W), 0, W);
      std::memcpy(row, end->rows[r], sizeof(uint16_t) * split);
      std::memcpy(row + split, start->rows[r] + split, sizeof(uint16_t) * (W - split));
      // Over 64 columns the start picture is laid back over the end picture in 16 bands of 4, each
      // 16 stronger than the last. With the edge at column 100, band 4 covers columns 116 to 119
      // at weight 64.
      for (int b = 0; b < 16; ++b) {
        int from = e + b * 4, n = std::min(4, W - from);
        if (from < 0 || n <= 0) continue;
        g_pixelOps->BlitRun(row + from, start->rows[r] + from, n, b * 16);
      }
    } else {
      int e = std::clamp(d->position >> 8, 0, W);
      std::memcpy(row, end->rows[r], sizeof(uint16_t) * e);
      std::memcpy(row + e, start->rows[r] + e, sizeof(uint16_t) * (W - e));
      // Right of the fold the start picture appears mirrored and shaded. With the fold at column
      // 100, column 110 takes the colour of column 90 scaled by factor 80. The loop stops where
      // either column would leave the row.
      for (int j = 0; j < 64 && e + j < W && e - j >= 0; ++j)
        row[e + j] = g_pixelOps->ScaleColor(start->rows[r][e - j], d->factors[j]);
    }
  }
  d->copy->Draw(0, 0, 256, 0);
}

// ---- 3: fire

void FireAdvance(Fire* d) {
  // Makes the next heat generation: the bottom row is reseeded with random hot spots, about one in
  // seven, then every cell becomes the mean of its neighbours. Heat thus climbs one row a pass.
  int w = d->w;
  std::vector<uint8_t>& from = d->heat[d->current];
  // The result goes to the other grid, since averaging in place would mix new values with old
  // ones.
  std::vector<uint8_t>& to = d->heat[1 - d->current];
  for (int x = 0; x < w; ++x) from[static_cast<size_t>(95) * w + x] = d->rnd.Next() % 7 == 0 ? 255 : 10;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < w; ++x) {
      int sum = 0, n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (!dx && !dy) continue;
          int yy = y + dy, xx = x + dx;
          if (yy < 0 || yy >= 96 || xx < 0 || xx >= w) continue;
          sum += from[static_cast<size_t>(yy) * w + xx];
          ++n;
        }
      // Dividing by the number of neighbours found, 3 in a corner and 8 inside, keeps the borders
      // from cooling merely for having fewer.
      to[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(n ? sum / n : 0);
    }
  d->current = 1 - d->current;
}

void FireStart(ScreenTransition* t) {
  auto* d = new Fire();
  int W = t->endPicture ? t->endPicture->width : ScreenW();
  int H = t->endPicture ? t->endPicture->height : ScreenH();
  d->w = std::max(W, 1);
  d->heat[0].assign(static_cast<size_t>(d->w) * 96, 0);
  d->heat[1].assign(static_cast<size_t>(d->w) * 96, 0);
  d->offset.resize(d->w);
  int o = 0;
  // A random walk of -1, 0 or 1 per column gives the flames an uneven outline without jumps
  // between neighbouring columns.
  for (int x = 0; x < d->w; ++x) d->offset[x] = o += d->rnd.Next() % 3 - 1;
  // Builds the heat palette from dark blue through red and yellow to white. Heat 42, for example,
  // becomes MakeColor(255, 128, 0) with alpha 128.
  for (int i = 0; i < 256; ++i) {
    if (i < 10) d->colour[i] = MakeColor(0, 0, 8 * i), d->alpha[i] = static_cast<uint8_t>(2 * i);
    else if (i < 26) d->colour[i] = MakeColor(16 * (i - 10), 0, 0), d->alpha[i] = static_cast<uint8_t>(2 * (i - 10));
    else if (i < 58) d->colour[i] = MakeColor(255, 8 * (i - 26), 0), d->alpha[i] = static_cast<uint8_t>(8 * (i - 26));
    else if (i < 90) d->colour[i] = MakeColor(255, 255, 8 * (i - 58)), d->alpha[i] = 255;
    else d->colour[i] = MakeColor(255, 255, 255), d->alpha[i] = 255;
  }
  // The fire band is 192 rows high. It starts 192 rows below the bottom edge and ends 192 above
  // the top, so it travels H + 384 rows in all.
  d->base = (H + 192) * 256;
  d->step = static_cast<int>(static_cast<int64_t>(H + 384) * g_frameTime * 256 / t->duration);
  // Ten passes beforehand let the heat spread up from the bottom row, so the first frame doesn't
  // show a cold grid.
  for (int i = 0; i < 10; ++i) FireAdvance(d);
  t->data = d;
}
void FireFree(ScreenTransition* t) { delete static_cast<Fire*>(t->data); }
void FireStep(ScreenTransition* t) {
  auto* d = static_cast<Fire*>(t->data);
  FireAdvance(d);
  FireAdvance(d);
  d->base -= d->step;
  if (d->base <= -192 * 256) {
    d->base = -192 * 256;
    t->running = 0;
  }
}
void FireDraw(ScreenTransition* t) {
  auto* d = static_cast<Fire*>(t->data);
  const Bitmap16 *end = t->endPicture, *start = t->startPicture;
  if (!g_backBuffer || !end || !start) return;
  int W = std::min({g_backBuffer->width, end->width, start->width, d->w});
  int H = std::min({g_backBuffer->height, end->height, start->height});
  int base = d->base >> 8;
  for (int y = 0; y < H; ++y) {
    // The pictures meet at the top of the fire band: the start picture is above it, and the end
    // picture is uncovered behind the flames as base moves up.
    const Bitmap16* src = y < base ? start : end;
    std::memcpy(g_backBuffer->rows[y], src->rows[y], sizeof(uint16_t) * W);
  }
  const std::vector<uint8_t>& heat = d->heat[d->current];
  // Heat rows 0 to 90 are drawn two pixels high, which fills 182 rows; the rows nearest the
  // reseeded one are left out.
  for (int k = 0; k <= 90; ++k)
    for (int x = 0; x < W; ++x) {
      uint8_t v = heat[static_cast<size_t>(k) * d->w + x];
      for (int n = 0; n < 2; ++n) {
        int y = base + d->offset[x] + 2 * k + n;
        if (y < 0 || y >= H) continue;
        uint16_t* p = g_backBuffer->rows[y] + x;
        *p = d->alpha[v] >= 248 ? d->colour[v] : g_pixelOps->BlendColor(*p, d->colour[v], d->alpha[v]);
      }
    }
  // The last ten rows of the band fade out below the flames, with strength falling from 240 to 24.
  for (int n = 0; n < 10; ++n) {
    int y = base + 2 * 91 + n;
    if (y >= 0 && y < H) g_pixelOps->FillRun(g_backBuffer->rows[y], 0, W, 24 * (10 - n));
  }
}

// ---- 4: water

void WaterStart(ScreenTransition* t) {
  auto* d = new Water();
  d->copy = CloneBitmap16(g_backBuffer);
  d->w = ScreenW();
  d->h = ScreenH();
  d->maps[0].assign(static_cast<size_t>(d->w) * d->h, 0);
  d->maps[1].assign(static_cast<size_t>(d->w) * d->h, 0);
  t->data = d;
}
void WaterFree(ScreenTransition* t) {
  auto* d = static_cast<Water*>(t->data);
  FreeBitmap16(d->copy);
  delete d;
}
// Drops one disturbance at a random place and moves the waves on. Nothing here clears running, so
// the water goes on until its owner destroys it.
void WaterStep(ScreenTransition* t) {
  auto* d = static_cast<Water*>(t->data);
  int w = d->w, h = d->h;
  // Smaller maps have no inner cells, and a size of 0 would divide by zero in the remainders
  // below.
  if (w < 3 || h < 3) return;
  std::vector<int16_t>& cur = d->maps[d->current];
  std::vector<int16_t>& next = d->maps[1 - d->current];
  int cx = d->rnd.Next() % w, cy = d->rnd.Next() % h;
  for (int y = cy - 3; y <= cy + 3; ++y)
    for (int x = cx - 3; x <= cx + 3; ++x)
      if (x >= 0 && y >= 0 && x < w && y < h && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 9)
        cur[static_cast<size_t>(y) * w + x] = -128;
  // The outer border is skipped because each cell reads all four of its neighbours.
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      // The wave rule: half the sum of the neighbours minus this cell's height two generations
      // ago, which next still holds. The following line takes off 1/32 so that ripples die down.
      // Four neighbours at -128 over an old 0 give -256, damped to -248.
      int v = ((cur[i - 1] + cur[i + 1] + cur[i - w] + cur[i + w]) >> 1) - next[i];
      v -= v >> 5;
      next[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
  d->current = 1 - d->current;
}
void WaterDraw(ScreenTransition* t) {
  auto* d = static_cast<Water*>(t->data);
  // The maps keep the size they had at the start, so a back buffer of another size is left alone.
  if (!d->copy || !g_backBuffer || g_backBuffer->width != d->w || g_backBuffer->height != d->h) return;
  // The scene is copied afresh at each draw, since shifted pixels must be read from an unchanged
  // picture while the back buffer is being overwritten.
  CopyBitmap16Into(g_backBuffer, &d->copy);
  const std::vector<int16_t>& m = d->maps[d->current];
  int w = d->w, h = d->h;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      if (!m[i]) continue;
      // The slope of the water bends the view: a left neighbour of 6 and a right one of 2 fetch
      // the pixel 4 columns to the right. Sources outside the picture leave the pixel as it was.
      int sx = x + (m[i - 1] - m[i + 1]), sy = y + (m[i - w] - m[i + w]);
      if (sx >= 0 && sy >= 0 && sx < w && sy < h) g_backBuffer->rows[y][x] = d->copy->rows[sy][sx];
    }
}

// ---- 5: rain

void RainStart(ScreenTransition* t) {
  auto* d = new Rain();
  d->width = t->startPicture ? t->startPicture->width : ScreenW();
  d->height = t->startPicture ? t->startPicture->height : ScreenH();
  t->data = d;
}
void RainFree(ScreenTransition* t) { delete static_cast<Rain*>(t->data); }
// At most 20 idle drops start in one step, so the rain builds up gradually instead of arriving as
// a sheet. Like the water, it never ends by itself.
void RainStep(ScreenTransition* t) {
  auto* d = static_cast<Rain*>(t->data);
  int spawned = 0;
  for (Drop& p : d->drops) {
    if (!p.active && spawned < 20) {
      p.active = 1;
      // Drops drift left as they fall, so they start over one and a half widths; otherwise the
      // right side would run dry lower down.
      p.x = d->rnd.Next() % std::max(1, d->width + d->width / 2);
      p.y = -(d->rnd.Next() % 20);
      p.alpha = 200 - d->rnd.Next() % 128;
      p.drift = 2 + d->rnd.Next() % 3;
      p.previousY = p.y;
      ++spawned;
      // A new drop waits at its starting point, 0 to 19 rows above the top edge, and falls from
      // the next step on.
      continue;
    }
    if (!p.active) continue;
    p.previousY = p.y;
    p.y += 20 + d->rnd.Next() % 10;
    p.x -= p.drift;
    if (p.y > d->height + 10) p.active = 0;
  }
}
void RainDraw(ScreenTransition* t) {
  auto* d = static_cast<Rain*>(t->data);
  // The line joins the drop to its place one step earlier: adding drift undoes the last move to
  // the left, and previousY is the old height.
  for (const Drop& p : d->drops)
    if (p.active) DrawLine(p.x, p.y, p.x + p.drift, p.previousY, 0xFFFF, p.alpha);
}

// ---- 7, 9, 10, 11, 12: reveals

void RevealStart(ScreenTransition* t) {
  auto* d = new Reveal();
  int W = ScreenW(), H = ScreenH();
  d->old = CloneBitmap16(g_backBuffer);
  // The old picture covers everything at first; the steps clear cells to 0 to let the new scene
  // through.
  d->region.Reset(W, H, 1);
  if (t->kind == 7) d->size = CircleRadius(W, H);
  if (t->kind == 9) d->size = StarSize(W, H);
  if (t->kind == 10) {
    // The clock hand is 1.1 times the diagonal, long enough to sweep past the corners from the
    // centre.
    d->size = static_cast<int>(std::floor(std::floor(std::sqrt(static_cast<double>(W) * W + static_cast<double>(H) * H)) * 1.1));
    d->region.Reset(W, H, 0);
    d->region.Circle(W / 2, H / 2, d->size, 1);
  }
  if (t->kind == 11 || t->kind == 12) {
    d->reach.assign(16, 0);
    d->speed.resize(16);
    // Each strip gets its own speed, a base rate plus a random extra. A width of 800 over 20 steps
    // gives 40 to 54 pixels a step.
    for (int i = 0; i < 16; ++i)
      d->speed[i] = t->kind == 11 ? W / t->duration + d->rnd.Next() % 15 : H / t->duration + d->rnd.Next() % 11;
  }
  SetInputBlocked(true);
  t->data = d;
}
void RevealFree(ScreenTransition* t) {
  auto* d = static_cast<Reveal*>(t->data);
  // A reveal that ran to its end has already unblocked input and cleared running, so it isn't
  // unblocked a second time here.
  if (t->running) SetInputBlocked(false);  // ended early by its owner
  FreeBitmap16(d->old);
  delete d;
}
void RevealStep(ScreenTransition* t) {
  auto* d = static_cast<Reveal*>(t->data);
  // The counter runs from 0 to duration - 1 through the drawing steps; one further call ends the
  // effect and gives input back.
  if (d->counter == t->duration) {
    t->running = 0;
    SetInputBlocked(false);
    return;
  }
  int W = d->region.w, H = d->region.h, cx = W / 2, cy = H / 2, k = d->counter;
  switch (t->kind) {
    case 7:
      // Shapes are cleared on top of the earlier ones, so the opening only grows. Size 502 over 20
      // steps widens the radius by 25 a step, and step 0 clears nothing.
      d->region.Circle(cx, cy, k * (d->size / t->duration), 0);
      break;
    case 9:
      d->region.Polygon(Star(cx, cy, k * (d->size / t->duration)), 0);
      break;
    case 10: {
      // Clears one sector per step, anticlockwise from three o'clock; 20 steps make sectors of 18
      // degrees. Each sector begins at the exact angle where the last one ended, so no sliver
      // stays between them.
      double a1 = 2 * M_PI * k / t->duration, a2 = 2 * M_PI * (k + 1) / t->duration;
      d->region.Polygon({{static_cast<double>(cx), static_cast<double>(cy)},
                         {cx + std::trunc(d->size * std::cos(a1)), cy - std::trunc(d->size * std::sin(a1))},
                         {cx + std::trunc(d->size * std::cos(a2)), cy - std::trunc(d->size * std::sin(a2))}},
                        0);
      break;
    }
    case 11: {
      int strip = H / 16;
      for (int i = 0; i < 16; ++i) {
        d->reach[i] = std::min(W, d->reach[i] + d->speed[i]);
        int top = i * strip, bottom = top + strip;
        if (bottom > H) top -= bottom - H, bottom = H;
        // Even strips open from the left edge and odd ones from the right, so they slide past each
        // other.
        if (i % 2 == 0)
          d->region.Rect(0, top, d->reach[i], bottom, 0);
        else
          d->region.Rect(W - d->reach[i], top, W, bottom, 0);
      }
      break;
    }
    case 12: {
      int strip = W / 16;
      for (int i = 0; i < 16; ++i) {
        d->reach[i] = std::min(H, d->reach[i] + d->speed[i]);
        int left = i * strip, right = left + strip;
        if (right > W) left -= right - W, right = W;
        // The same as the horizontal strips turned on their side: even strips open from the top,
        // odd ones from the bottom.
        if (i % 2 == 0)
          d->region.Rect(left, 0, right, d->reach[i], 0);
        else
          d->region.Rect(left, H - d->reach[i], right, H, 0);
      }
      break;
    }
    default:
      break;
  }
  ++d->counter;
}
void RevealDraw(ScreenTransition* t) {
  auto* d = static_cast<Reveal*>(t->data);
  if (!d->old || !g_backBuffer) return;
  int W = std::min(d->region.w, g_backBuffer->width), H = std::min(d->region.h, g_backBuffer->height);
  for (int y = 0; y < H; ++y) {
    const uint8_t* in = &d->region.inside[static_cast<size_t>(y) * d->region.w];
    for (int x = 0; x < W; ++x)
      if (in[x]) g_backBuffer->rows[y][x] = d->old->rows[y][x];
  }
}

// ---- 6, 8: irises

void IrisShape(Iris* d, int kind, int radius, uint8_t v) {
  int cx = d->black.w / 2, cy = d->black.h / 2;
  if (kind == 6)
    d->black.Circle(cx, cy, radius, v);
  else
    d->black.Polygon(Star(cx, cy, radius), v);
}

void IrisStart(ScreenTransition* t) {
  auto* d = new Iris();
  int W = ScreenW(), H = ScreenH();
  d->copy = CloneBitmap16(g_backBuffer);
  d->black.Reset(W, H, 0);
  d->full = t->kind == 6 ? CircleRadius(W, H) : StarSize(W, H);
  d->radius = d->full;
  // Whole pixels per step: 502 over 20 gives 25, so the hole shrinks from 502 to 2 and then grows
  // back to 502.
  d->step = d->full / t->duration;
  // Negative counts close the iris over the old picture, and counts from 0 on open it over the new
  // scene.
  d->counter = -t->duration;
  SetInputBlocked(true);
  t->data = d;
}
void IrisFree(ScreenTransition* t) {
  auto* d = static_cast<Iris*>(t->data);
  // At count 0 a copy still held means the halfway step, which unblocks input, has not run yet.
  // After that step the copy is gone and input must not be touched again.
  if (d->counter < 0 || (d->counter == 0 && d->copy)) SetInputBlocked(false);  // ended early by its owner
  FreeBitmap16(d->copy);
  delete d;
}
void IrisStep(ScreenTransition* t) {
  auto* d = static_cast<Iris*>(t->data);
  // Halfway the hole is at its smallest, so the old picture can be dropped and input given back
  // before the opening half.
  if (d->counter == 0) {
    FreeBitmap16(d->copy);
    d->copy = nullptr;
    SetInputBlocked(false);
  }
  if (d->counter == t->duration) {
    t->running = 0;
    return;
  }
  d->radius += d->counter < 0 ? -d->step : d->step;
  d->black.Reset(d->black.w, d->black.h, 0);
  // The full shape is blackened first and the hole cut out of it second; the other order would
  // fill the hole again.
  IrisShape(d, t->kind, d->full, 1);
  IrisShape(d, t->kind, d->radius, 0);
  ++d->counter;
}
void IrisDraw(ScreenTransition* t) {
  auto* d = static_cast<Iris*>(t->data);
  if (!g_backBuffer) return;
  // While closing, the copy hides the scene beneath; once it is freed, the back buffer itself
  // shows through the hole.
  if (d->copy) d->copy->Draw(0, 0, 256, 0);
  int W = std::min(d->black.w, g_backBuffer->width), H = std::min(d->black.h, g_backBuffer->height);
  for (int y = 0; y < H; ++y) {
    const uint8_t* in = &d->black.inside[static_cast<size_t>(y) * d->black.w];
    for (int x = 0; x < W; ++x)
      if (in[x]) g_backBuffer->rows[y][x] = 0;
  }
}

struct Effect {
  void (*start)(ScreenTransition*);
  void (*free)(ScreenTransition*);
  void (*step)(ScreenTransition*);
  void (*draw)(ScreenTransition*);
};

// The position in this table is the kind number, so the order must not change. Kinds that share
// functions tell themselves apart by reading kind.
const Effect kEffects[13] = {
    {FadeStart, FadeFree, FadeStep, FadeDraw},         {WipeStart, WipeFree, WipeStep, WipeDraw},
    {WipeStart, WipeFree, WipeStep, WipeDraw},         {FireStart, FireFree, FireStep, FireDraw},
    {WaterStart, WaterFree, WaterStep, WaterDraw},     {RainStart, RainFree, RainStep, RainDraw},
    {IrisStart, IrisFree, IrisStep, IrisDraw},         {RevealStart, RevealFree, RevealStep, RevealDraw},
    {IrisStart, IrisFree, IrisStep, IrisDraw},         {RevealStart, RevealFree, RevealStep, RevealDraw},
    {RevealStart, RevealFree, RevealStep, RevealDraw}, {RevealStart, RevealFree, RevealStep, RevealDraw},
    {RevealStart, RevealFree, RevealStep, RevealDraw},
};

}  // namespace

ScreenTransition* CreateScreenTransition(const Bitmap16* endPicture, const Bitmap16* startPicture, int kind,
                                         int duration) {
  if (kind < 0 || kind > 12) return nullptr;
  auto* t = new ScreenTransition();
  // The start functions divide by duration, so it must be at least 1.
  t->duration = std::max(duration, 1);
  t->endPicture = endPicture;
  t->startPicture = startPicture;
  t->kind = kind;
  t->running = 1;
  // Start reads the fields above, so it must come after they are set.
  kEffects[kind].start(t);
  return t;
}

bool ScreenTransition::Update() {
  // A finished effect is not stepped again, but it can still be drawn in its last state.
  if (running) kEffects[kind].step(this);
  return running != 0;
}

void ScreenTransition::Draw() { kEffects[kind].draw(this); }

// The record deletes itself, so it must have come from CreateScreenTransition and must not be used
// afterwards. Leaving this call out of an early end would keep input blocked.
void ScreenTransition::Destroy() {
  if (data) kEffects[kind].free(this);
  data = nullptr;
  delete this;
}
