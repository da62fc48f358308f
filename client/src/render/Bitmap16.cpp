#include "client/src/render/Bitmap16.h"

#include <algorithm>

#include "client/src/render/Display.h"

Bitmap16* g_backBuffer = nullptr;
ClipRect g_clipRect;

Bitmap16* Bitmap16::Create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* b = new Bitmap16();
  b->width = width;
  b->height = height;
  b->pitch = width;
  b->pixels = new uint16_t[static_cast<size_t>(width) * height]();
  return b;
}

void FreeBitmap16(Bitmap16* bitmap) {
  if (!bitmap) return;
  delete[] bitmap->pixels;
  delete bitmap;
}

void SetClipRect(int left, int top, int right, int bottom) {
  int w = g_backBuffer ? g_backBuffer->width : right;
  int h = g_backBuffer ? g_backBuffer->height : bottom;
  g_clipRect.left = std::clamp(left, 0, w);
  g_clipRect.top = std::clamp(top, 0, h);
  g_clipRect.right = std::clamp(right, 0, w) - 1;
  g_clipRect.bottom = std::clamp(bottom, 0, h) - 1;
}

uint16_t MakeColor(int r, int g, int b) {
  if (IsRgb555Display()) return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

void ClearScreen(int r, int g, int b) {
  if (!g_backBuffer) return;
  uint16_t c = MakeColor(r, g, b);
  std::fill(g_backBuffer->pixels, g_backBuffer->pixels + static_cast<size_t>(g_backBuffer->pitch) * g_backBuffer->height, c);
}

void Bitmap16::DrawScaled(int x, int y, int w, int h, int alpha) const {
  if (!g_backBuffer || w <= 0 || h <= 0 || alpha <= 0) return;
  const ClipRect& c = g_clipRect;
  int x0 = std::max(x, c.left), x1 = std::min(x + w - 1, c.right);
  int y0 = std::max(y, c.top), y1 = std::min(y + h - 1, c.bottom);
  if (x0 > x1 || y0 > y1) return;
  // Source steps in 16.16 fixed point.
  uint32_t sx = (static_cast<uint32_t>(width) << 16) / w;
  uint32_t sy = (static_cast<uint32_t>(height) << 16) / h;
  for (int dy = y0; dy <= y1; ++dy) {
    const uint16_t* src = pixels + static_cast<size_t>(((dy - y) * sy) >> 16) * pitch;
    uint16_t* dst = g_backBuffer->pixels + static_cast<size_t>(dy) * g_backBuffer->pitch;
    uint32_t fx = (x0 - x) * sx;
    for (int dx = x0; dx <= x1; ++dx, fx += sx) dst[dx] = src[fx >> 16];
  }
}
