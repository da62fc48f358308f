/*
 * Clips simple shapes to g_clipRect and writes them into the rows of g_backBuffer. Horizontal
 * spans go through FillRun of the table in use, while vertical lines, slanted lines and single
 * pixels call its BlendColor pixel by pixel; the rounded frame stores its colours unblended. The
 * public functions do nothing without a back buffer, and the frame's helpers rely on that test
 * having been made.
 */
#include "client/src/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"

// Both ends are drawn and may come in either order. The clip bounds count as inside, hence the +
// 1: x1 = -5 and x2 = 10 with c.left = 0 and c.right = 639 give start = 0 and count = 11.
void DrawHLine(int x1, int x2, int y, uint16_t colour, int alpha) {
  const ClipRect& c = g_clipRect;
  if (!g_backBuffer || y < c.top || y > c.bottom) return;
  if (x1 > x2) std::swap(x1, x2);
  if (x1 > c.right || x2 < c.left) return;
  int start = std::max(x1, c.left);
  int count = std::min(x2, c.right) - start + 1;
  g_pixelOps->FillRun(g_backBuffer->rows[y] + start, colour, count, alpha);
}

void DrawVLine(int x, int y1, int y2, uint16_t colour, int alpha) {
  const ClipRect& c = g_clipRect;
  if (!g_backBuffer || x < c.left || x > c.right) return;
  if (y1 > y2) std::swap(y1, y2);
  if (y1 > c.bottom || y2 < c.top) return;
  for (int y = std::max(y1, c.top); y <= std::min(y2, c.bottom); ++y) {
    uint16_t* p = g_backBuffer->rows[y] + x;
    *p = g_pixelOps->BlendColor(*p, colour, alpha);
  }
}

void FillRectAlpha(int x, int y, int width, int height, uint16_t colour, int alpha) {
  const ClipRect& c = g_clipRect;
  if (!g_backBuffer || y > c.bottom || y + height < c.top || x > c.right || x + width < c.left) return;
  int first = std::max(x, c.left), last = std::min(x + width, c.right);
  int count = last - first + 1;
  // A negative width can pass the tests above: x = 10, width = -3 inside the clip rectangle gives
  // last = 7 and count = -2.
  if (count <= 0) return;
  int end = std::min(y + height, c.bottom);
  for (int row = std::max(y, c.top); row < end; ++row)
    g_pixelOps->FillRun(g_backBuffer->rows[row] + first, colour, count, alpha);
}

void PutPixelBlend(int x, int y, uint16_t colour, int alpha) {
  if (!g_backBuffer || alpha < 4 || !IsInClip(x, y)) return;
  uint16_t* p = g_backBuffer->rows[y] + x;
  *p = g_pixelOps->BlendColor(*p, colour, alpha);
}

// Steps along the longer axis while error decides when the shorter one moves. From (0,0) to (4,2),
// steps = 4 and minor = 2 plot (0,0), (1,1), (2,1), (3,2), (4,2). Clipping is per pixel, so a line
// that starts outside keeps its shape; equal ends plot one pixel.
void DrawLine(int x1, int y1, int x2, int y2, uint16_t colour, int alpha) {
  if (!g_backBuffer || alpha < 4) return;
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int steps = std::max(dx, dy), minor = std::min(dx, dy);
  int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  bool xMajor = dx > dy;
  int error = steps / 2;
  int x = x1, y = y1;
  for (int i = 0; i <= steps; ++i) {
    if (IsInClip(x, y)) {
      uint16_t* p = g_backBuffer->rows[y] + x;
      *p = g_pixelOps->BlendColor(*p, colour, alpha);
    }
    error += minor;
    if (xMajor) {
      x += sx;
    } else {
      y += sy;
    }
    if (error >= steps && steps > 0) {
      if (xMajor)
        y += sy;
      else
        x += sx;
      error -= steps;
    }
  }
}

void FillDiamond(int x1, int y1, int x2, int y2, uint16_t colour, int alpha) {
  if (!g_backBuffer || alpha <= 3 || y1 == y2) return;
  if (y1 > y2) std::swap(y1, y2);
  if (x1 > x2) std::swap(x1, x2);
  const ClipRect& c = g_clipRect;
  if (x2 < c.left || x1 > c.right || y2 < c.top || y1 > c.bottom) return;
  // The columns gained or lost per row on each side. From (0,0) to (20,10) it is 2, with half = 5
  // and centre = 10: the upper rows grow from 10..10 to 2..18, the lower ones shrink from 0..20 to
  // 8..12.
  int slope = (x2 - x1) / (y2 - y1);
  int half = (y2 - y1) / 2;
  int centre = x1 + (x2 - x1) / 2;
  auto span = [&](int row, int from, int to) {
    if (row < c.top || row > c.bottom) return;
    from = std::max(from, c.left);
    to = std::min(to, c.right);
    if (from <= to) g_pixelOps->FillRun(g_backBuffer->rows[row] + from, colour, to - from + 1, alpha);
  };
  for (int i = 0; i < half; ++i) span(y1 + i, centre - slope * i, centre + slope * i);
  for (int i = 0; i < half; ++i) span(y1 + half + i, x1 + slope * i, x2 - slope * i);
}

namespace {

void Plot(int x, int y, uint16_t colour) {
  if (IsInClip(x, y)) g_backBuffer->rows[y][x] = colour;
}

// The outline of a rectangle (right and bottom exclusive) with corners cut
// by quarter ellipses of the given width and height.
void RoundRectOutline(int left, int top, int right, int bottom, int cw, int ch, uint16_t colour) {
  if (right - left < 1 || bottom - top < 1) return;
  // The cap at half the rectangle keeps opposite corners from crossing.
  int rx = std::min(std::abs(cw) / 2, (right - left) / 2), ry = std::min(std::abs(ch) / 2, (bottom - top) / 2);
  int l = left, t = top, r = right - 1, b = bottom - 1;
  for (int x = l + rx; x <= r - rx; ++x) {
    Plot(x, t, colour);
    Plot(x, b, colour);
  }
  for (int y = t + ry; y <= b - ry; ++y) {
    Plot(l, y, colour);
    Plot(r, y, colour);
  }
  if (rx == 0 || ry == 0) return;
  // This many samples move the point by less than half a pixel each, so the arc has no gaps. One
  // quarter turn is mirrored into all four corners.
  int steps = 4 * (rx + ry);
  for (int i = 0; i <= steps; ++i) {
    double a = (M_PI / 2) * i / steps;
    int ox = static_cast<int>(std::lround(rx * std::cos(a))), oy = static_cast<int>(std::lround(ry * std::sin(a)));
    Plot(r - rx + ox, b - ry + oy, colour);
    Plot(l + rx - ox, b - ry + oy, colour);
    Plot(r - rx + ox, t + ry - oy, colour);
    Plot(l + rx - ox, t + ry - oy, colour);
  }
}

}  // namespace

void DrawRoundRectFrame(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  if (!g_backBuffer) return;
  RoundRectOutline(left, top, right, bottom, cornerWidth, cornerHeight, MakeColor(0, 0, 0));
  // Drawn second, so the pale colour wins wherever the two outlines share a pixel.
  RoundRectOutline(left - 1, top - 1, right + 1, bottom + 1, cornerWidth, cornerHeight, MakeColor(255, 246, 213));
}
