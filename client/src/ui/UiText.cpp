// Text through the global fonts: the default font is the middle one, the
// small font the small one. Before the fonts are loaded (and in programs
// without fonts) the built-in fixed face stands in: single-byte characters
// 6 pixels wide, double-byte characters 12, lines 14 pixels apart.
#include "client/src/ui/UiText.h"

#include "client/src/render/Font.h"

#include <algorithm>
#include <cstring>

#include "client/src/render/Bitmap16.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/TextFace.h"
#include "platform/text/codepage.h"

namespace {
constexpr int kLine = 14;

struct Layout {
  int wrapWidth;
  int x0;
  int penX, penY;
  int widest;
};

template <typename Glyph>
void Walk(const char* text, int x, int y, int wrapWidth, Glyph glyph, Layout* out) {
  Layout l{wrapWidth, x, x, y, 0};
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text ? text : "");
  while (*p) {
    if (*p == '\n') {
      l.widest = std::max(l.widest, l.penX - l.x0);
      l.penX = l.x0, l.penY += kLine;
      ++p;
      continue;
    }
    int n = plat::text::IsLeadByte(*p) && p[1] ? 2 : 1;
    int w = n == 2 ? 2 * kTextFaceWidth : kTextFaceWidth;
    if (*p < 32 && n == 1) {  // control codes draw nothing
      ++p;
      continue;
    }
    if (wrapWidth > 0 && l.penX + w > l.x0 + wrapWidth && l.penX > l.x0) {
      l.widest = std::max(l.widest, l.penX - l.x0);
      l.penX = l.x0, l.penY += kLine;
    }
    glyph(p, n, l.penX, l.penY);
    l.penX += w;
    p += n;
  }
  l.widest = std::max(l.widest, l.penX - l.x0);
  *out = l;
}

void PutGlyph(const uint8_t* p, int n, int x, int y, uint16_t colour, int alpha) {
  if (n == 2) {  // no CJK face built in: a frame the size of the character
    DrawHLine(x + 1, x + 10, y + 2, colour, alpha);
    DrawHLine(x + 1, x + 10, y + 11, colour, alpha);
    DrawVLine(x + 1, y + 3, y + 10, colour, alpha);
    DrawVLine(x + 10, y + 3, y + 10, colour, alpha);
    return;
  }
  const uint8_t* rows = kTextFace[(*p >= 32 && *p < 127 ? *p : '?') - 32];
  for (int r = 0; r < kTextFaceHeight; ++r)
    for (int b = 0; b < kTextFaceWidth; ++b)
      if ((rows[r] >> (kTextFaceWidth - 1 - b)) & 1) PutPixelBlend(x + b, y + r, colour, alpha);
}
}  // namespace

static Font* FontOf(int font) { return font == kUiFontSmall && g_smallFont ? g_smallFont : g_middleFont; }

int UiLineHeight(int font) {
  if (Font* f = FontOf(font)) return FontLineHeight(f);
  return kLine;
}

int UiTextWidth(const char* text, int font) {
  if (Font* f = FontOf(font)) return MeasureTextWidth(f, "%s", text ? text : "");
  Layout l;
  Walk(text, 0, 0, 0, [](const uint8_t*, int, int, int) {}, &l);
  return l.widest;
}

int UiTextHeight(const char* text, int wrapWidth, int font) {
  if (Font* f = FontOf(font)) {
    // Unwrapped text without a line break is one line high: no layout walk needed.
    if (wrapWidth <= 0 && !strpbrk(text ? text : "", "\n\\")) return FontLineHeight(f);
    return MeasureTextHeight(f, wrapWidth, "%s", text ? text : "");
  }
  Layout l;
  Walk(text, 0, 0, wrapWidth, [](const uint8_t*, int, int, int) {}, &l);
  return l.penY + kLine;
}

void UiTextEnd(const char* text, int wrapWidth, int font, int* x, int* y) {
  if (Font* f = FontOf(font)) {
    MeasureTextEnd(f, x, y, wrapWidth, "%s", text ? text : "");
    return;
  }
  Layout l;
  Walk(text, *x, *y, wrapWidth, [](const uint8_t*, int, int, int) {}, &l);
  *x = l.penX, *y = l.penY;
}

int UiDrawText(int x, int y, int wrapWidth, const char* text, const UiTextStyle& style, int font) {
  if (Font* f = FontOf(font)) {
    // The toolkit's settings last only for this text.
    uint16_t colour = f->color, edge = f->edgeColor;
    uint8_t outline = f->outline;
    int32_t alpha = f->alpha;
    f->color = style.colour;
    f->edgeColor = style.outlineColour;
    f->outline = style.outline ? 1 : 0;
    f->alpha = style.alpha;
    int h = DrawText(f, x, y, wrapWidth, "%s", text ? text : "");
    f->color = colour, f->edgeColor = edge, f->outline = outline, f->alpha = alpha;
    return h;
  }
  int alpha = style.alpha >= 255 ? 256 : style.alpha;
  Layout l;
  if (style.outline) {
    for (int d = 0; d < 4; ++d) {
      static const int kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
      Walk(text, x + kDx[d], y + kDy[d], wrapWidth,
           [&](const uint8_t* p, int n, int gx, int gy) { PutGlyph(p, n, gx, gy, style.outlineColour, alpha); }, &l);
    }
  }
  Walk(text, x, y, wrapWidth, [&](const uint8_t* p, int n, int gx, int gy) { PutGlyph(p, n, gx, gy, style.colour, alpha); },
       &l);
  return l.penY + kLine - y;
}
