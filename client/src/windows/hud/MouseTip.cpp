/*
 * Measures and draws tooltips in the small font. Callers build a TipContent, pass it with its
 * margins to TipBorder::GetRect, and then give the same margins to DrawTip, which draws the frame
 * first and the content inside it. The two frame styles are loaded on first use and shared until
 * FreeStyles. MouseTip gathers formatted text and sends it down the same path.
 */
#include "client/src/windows/hud/MouseTip.h"

#include <cstdarg>
#include <cstdio>

#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"

namespace {
TipBorder* g_styles[2] = {};
MouseTip* g_mouseTip = nullptr;

// Anything but a positive size counts as 0, which the tiling loops in TipBorder::Draw use as their
// stop condition.
int FrameW(const Sprite* s, int n) {
  int w = 0, h = 0;
  GetSpriteFrameSize(s, n, &w, &h);
  return w > 0 ? w : 0;
}
int FrameH(const Sprite* s, int n) {
  int w = 0, h = 0;
  GetSpriteFrameSize(s, n, &w, &h);
  return h > 0 ? h : 0;
}
}  // namespace

TipText::TipText(const char* text) {
  const char* t = text ? text : "";
  marked_ = t[0] == 6;
  body_ = marked_ ? t + 1 : t;
  Font* font = g_smallFont;
  // Without the font the size stays 0 by 0, and Draw returns early too.
  if (!font) return;
  header_ = marked_ ? MeasureTextHeight(font, 0, "%s", "当") : 0;
  int w = MeasureTextWidth(font, "%s", body_.c_str());
  int h = MeasureTextHeight(font, kWrap, "%s", body_.c_str());
  // Short text keeps its own width and longer text is capped: 90 gives 90, 400 gives 170. The
  // height was measured with the wrap at 170, so it already counts the extra lines.
  width = w < kWrap ? w : kWrap;
  height = header_ + h;
}

void TipText::Draw(int x, int y) {
  Font* font = g_smallFont;
  if (!font) return;
  // The font object is shared, so its colours, outline and alpha are saved here and put back after
  // drawing.
  uint16_t colour = font->color, edge = font->edgeColor;
  uint8_t outline = font->outline;
  int32_t alpha = font->alpha;
  font->outline = 1;
  Font::SetColor(font, 255, 255, 255);
  Font::SetEdgeColor(font, 0, 0, 0);
  if (marked_) {
    int hw = MeasureTextWidth(font, "%s", "当前装备");
    Font::SetColor(font, 240, 210, 180);
    // The header is centred in the full 170 pixels, not in the body's width: a header 60 wide
    // starts at x + 55.
    DrawText(font, x + (kWrap - hw) / 2, y, kWrap, "%s", "当前装备");
    Font::SetColor(font, 255, 255, 255);
  }
  DrawText(font, x, y + header_, kWrap, "%s", body_.c_str());
  font->color = colour;
  font->edgeColor = edge;
  font->outline = outline;
  font->alpha = alpha;
}

TipBorder::TipBorder(int style) : style_(style) {
  if (style == 0) {
    for (int i = 0; i < 5; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "shuoming%d.spr", i + 1);
      sprites_[i] = LoadSprite(name, false);
    }
  } else {
    sprites_[0] = LoadSprite("TipBorder.spr", false);
  }
}

TipBorder::~TipBorder() {
  for (Sprite*& s : sprites_) {
    FreeSprite(s);
    s = nullptr;
  }
}

TipBorder* TipBorder::GetStyle(int n) {
  if (n < 0 || n > 1) return nullptr;
  if (!g_styles[n]) g_styles[n] = new TipBorder(n);
  return g_styles[n];
}

// Pointers obtained from GetStyle are invalid after this; the next GetStyle call loads the style
// again.
void TipBorder::FreeStyles() {
  for (TipBorder*& s : g_styles) {
    delete s;
    s = nullptr;
  }
}

void TipBorder::GetRect(const TipContent& content, TipMargins* m, int* w, int* h) {
  int cw = 0, ch = 0;
  content.GetSize(&cw, &ch);
  Font* font = g_smallFont;
  int line = font ? FontLineHeight(font) : 0;
  // With a line height of 16, content 48 high gets the small margins and content 64 high keeps the
  // caller's. This must come before the sums below so that the size includes the changed margins.
  if (3 * line >= ch) m->top = m->bottom = 5;
  *w = cw + m->left + m->right;
  *h = ch + m->top + m->bottom;
}

void TipBorder::InteriorColour(int colourIndex, int* r, int* g, int* b) {
  static const int kColours[6][3] = {{0, 0, 0}, {105, 90, 0}, {0, 105, 0}, {0, 0, 105}, {105, 0, 105}, {105, 0, 0}};
  const int* c = kColours[colourIndex >= 0 && colourIndex <= 5 ? colourIndex : 0];
  *r = c[0], *g = c[1], *b = c[2];
}

void TipBorder::Draw(int x, int y, int w, int h, int colourIndex) {
  if (style_ == 0) {
    const Sprite* s = sprites_[colourIndex >= 0 && colourIndex < 5 ? colourIndex : 0];
    if (!s) return;
    DrawSpriteFrame(s, 0, x, y, 256, 0);
    int offset = FrameH(s, 0), step = FrameH(s, 2), bottom = FrameH(s, 1);
    // The middle piece repeats until the bottom piece reaches h. With pieces of 10, 8 and 10 and h
    // at 40, middles go at 10, 18 and 26 and the bottom at 34, so the strip ends at 44. A step of
    // 0 would never end the loop, hence the test.
    while (step > 0 && offset + bottom < h) {
      DrawSpriteFrame(s, 2, x, y + offset, 256, 0);
      offset += step;
    }
    DrawSpriteFrame(s, 1, x, y + offset, 256, 0);
    return;
  }
  const Sprite* s = sprites_[0];
  if (!s) return;
  DrawSpriteFrame(s, 0, x, y, 256, 0);
  // r becomes the offset of the right column and u, below, that of the bottom row. Both come from
  // whole tiles, so the box can end up larger than w by h, and later pieces must use r and u to
  // stay aligned.
  int r = FrameW(s, 0);
  for (int step = FrameH(s, 1); step > 0 && r + FrameW(s, 2) < w; r += step) DrawSpriteFrame(s, 1, x + r, y, 256, 0);
  DrawSpriteFrame(s, 2, x + r, y, 256, 0);
  int u = FrameH(s, 0);
  for (int step = FrameH(s, 3); step > 0 && u + FrameH(s, 5) < h; u += step) {
    DrawSpriteFrame(s, 3, x, y + u, 256, 0);
    DrawSpriteFrame(s, 4, x + r, y + u, 256, 0);
  }
  DrawSpriteFrame(s, 5, x, y + u, 256, 0);
  int b = FrameW(s, 5);
  for (int step = FrameH(s, 6); step > 0 && b + FrameW(s, 7) < w; b += step) DrawSpriteFrame(s, 6, x + b, y + u, 256, 0);
  DrawSpriteFrame(s, 7, x + b, y + u, 256, 0);
  int cr, cg, cb;
  InteriorColour(colourIndex, &cr, &cg, &cb);
  int left = x + FrameW(s, 3), top = y + FrameH(s, 1);
  // The fill spans from the inner edge of the left and top pieces to r and u, the tiled size, so
  // it meets the frame even where that overshoots the requested size.
  FillRectAlpha(left, top, x + r - left, y + u - top, MakeColor(cr, cg, cb), 180);
}

void TipBorder::DrawTip(TipBorder* style, int x, int y, TipContent& content, const TipMargins& m, int colourIndex) {
  int cw = 0, ch = 0;
  content.GetSize(&cw, &ch);
  // A null style draws the content without a frame, still offset by the margins.
  if (style) style->Draw(x, y, cw + m.left + m.right, ch + m.top + m.bottom, colourIndex);
  content.Draw(x + m.left, y + m.top);
}

MouseTip* MouseTip::Instance() {
  if (!g_mouseTip) g_mouseTip = new MouseTip();
  return g_mouseTip;
}

void MouseTip::DestroyInstance() {
  delete g_mouseTip;
  g_mouseTip = nullptr;
}

// Appends to what is already collected until Clear is called. One call adds at most 4099 bytes,
// and the total is then cut to kCapacity.
void MouseTip::Printf(const char* format, ...) {
  char buffer[4100];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  text_ += buffer;
  if (text_.size() > kCapacity) text_.resize(kCapacity);
}

void MouseTip::Draw(int x, int y) {
  TipText tip(text_.c_str());
  TipMargins m{9, 1, 15, 15};
  int w, h;
  // Called for its effect on the margins, which DrawTip needs; w and h are not used afterwards.
  TipBorder::GetRect(tip, &m, &w, &h);
  TipBorder::DrawTip(TipBorder::GetStyle(0), x, y, tip, m, 0);
}
