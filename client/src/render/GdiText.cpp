// Text written onto the back buffer in the built-in fixed face, in the text
// colour set last, with a transparent background.
#include <cstdarg>
#include <cstdio>

#include "client/src/render/Bitmap16.h"
#include "client/src/render/Display.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/TextFace.h"

namespace {
int g_red = 255, g_green = 255, g_blue = 255;

void DrawGlyph(int x, int y, unsigned char c, uint16_t colour) {
  const uint8_t* glyph = kTextFace[(c >= 32 && c < 127 ? c : '?') - 32];
  for (int r = 0; r < kTextFaceHeight; ++r) {
    int py = y + r;
    if (py < g_clipRect.top || py > g_clipRect.bottom || !glyph[r]) continue;
    for (int b = 0; b < kTextFaceWidth; ++b) {
      int px = x + b;
      if ((glyph[r] >> (kTextFaceWidth - 1 - b)) & 1)
        if (px >= g_clipRect.left && px <= g_clipRect.right) g_backBuffer->rows[py][px] = colour;
    }
  }
}
}  // namespace

void SetGdiTextColor(int red, int green, int blue) {
  g_red = red & 0xFF, g_green = green & 0xFF, g_blue = blue & 0xFF;
}

void GdiTextOutF(int x, int y, const char* format, ...) {
  if (!g_backBuffer || !format) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  uint16_t colour = MakeColor(g_red, g_green, g_blue);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // A double-byte character takes two cells, shown as two '?'.
    if (*p >= 0x81 && *p <= 0xFE && p[1]) {
      DrawGlyph(x, y, '?', colour);
      DrawGlyph(x + kTextFaceWidth, y, '?', colour);
      x += 2 * kTextFaceWidth;
      ++p;
      continue;
    }
    DrawGlyph(x, y, *p, colour);
    x += kTextFaceWidth;
  }
}
