#include "client/src/render/Font.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/GlyphObserver.h"
#include "client/src/render/PixelOps.h"

Font* g_smallFont = nullptr;
Font* g_middleFont = nullptr;
Font* g_middleExFont = nullptr;
Font* g_bigFont = nullptr;
uint16_t g_defaultTextColor = 0;
TextStyle g_defaultTextStyle = {};

void SetGlobalFonts(Font* small, Font* middle, Font* middleEx, Font* big) {
  g_smallFont = small;
  g_middleFont = middle;
  g_middleExFont = middleEx;
  g_bigFont = big;
  g_defaultTextColor = MakeColor(219, 201, 141);
  g_defaultTextStyle = TextStyle{{small, middle, middleEx, big}, g_defaultTextColor};
}

namespace {

constexpr int kTextBufferSize = 10240;

uint32_t Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t ReadFontU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

int SingleGlyphCount(int charset) {
  switch (charset) {
    case 0: return 224;
    case 1: case 2: case 4: return 96;
    case 3: return 192;
    default: return 97;
  }
}

bool IsLeadByte(int charset, int c) {
  if (c < 0x80) return false;
  if (charset == 1 || charset == 2 || charset == 4) return true;
  return charset == 3 && (c < 0xA0 || c > 0xDF);
}

// A glyph's drawn form: every pixel it touches, from the pen, with the
// draws that land there in the order they are made. A draw is a colour
// (bit 3: the edge colour, else the ink) and a coverage in quarters of the
// font's alpha (bits 0..2: 2..4 for an antialiased glyph's 1..4 inked
// sub-pixels, 4 for a plain bitmap's pixel). The shadow and outline draw
// the glyph's mask several times over in the edge colour before the ink.
struct GlyphPixel {
  int16_t dx, dy;
  uint8_t count;
  uint8_t ops[5];
};
// A row run of pixels that one full-coverage draw of one colour settles
// (with a solid alpha nothing else shows there).
struct GlyphRun {
  int16_t dx, dy;
  int16_t length;
  uint8_t colour;  // 0 ink, 1 edge
};
// A run of one pixel.
struct GlyphDot {
  int16_t dx, dy;
};
// No two runs, dots or pixels of a form share a pixel, so their order does
// not matter: runs and dots are kept by colour, the edge colour's first.
struct GlyphForm {
  std::vector<GlyphRun> runs;
  std::vector<GlyphDot> dots;
  size_t edgeRuns = 0, edgeDots = 0;  // how many of each are the edge colour's
  std::vector<GlyphPixel> pixels;  // the others
  int left = 0, top = 0, right = -1, bottom = -1;  // bounds of dx, dy
};
constexpr uint8_t kEdgeDraw = 8;

enum FormKind { kPlainForm, kShadowForm, kOutlineForm };

}  // namespace

// The built forms, and in front of them a small direct-mapped table of the
// last forms found (a text repeats few glyphs; the map's nodes stay put).
struct FontGlyphCache {
  static constexpr size_t kRecent = 512;
  std::unordered_map<uint64_t, GlyphForm> forms;
  uint64_t recentKeys[kRecent] = {};
  const GlyphForm* recent[kRecent] = {};
};

namespace {

// The coverage of each drawn pixel of a w x h stored bitmap, in quarters.
std::vector<uint8_t> GlyphMask(const Font* font, const uint8_t* bits, int w, int h, int* drawnW, int* drawnH) {
  const int stride = (w + 7) / 8;
  std::vector<uint8_t> mask;
  if (!font->antialiased) {
    *drawnW = w;
    *drawnH = h;
    mask.assign(static_cast<size_t>(w) * h, 0);
    for (int r = 0; r < h; ++r) {
      const uint8_t* row = bits + r * stride;
      for (int c = 0; c < w; ++c)
        if (row[c >> 3] & (1 << (c & 7))) mask[static_cast<size_t>(r) * w + c] = 4;
    }
    return mask;
  }
  *drawnW = w / 2;
  *drawnH = h / 2;
  mask.assign(static_cast<size_t>(*drawnW) * *drawnH, 0);
  for (int r = 0; r < h / 2; ++r) {
    const uint8_t* top = bits + 2 * r * stride;
    const uint8_t* bottom = top + stride;
    for (int c = 0; c < w / 2; ++c) {
      int b = 2 * c;
      int pair = (b & 7);  // both bits sit in one byte: b is even
      int ink = ((top[b >> 3] >> pair) & 1) + ((top[b >> 3] >> (pair + 1)) & 1) + ((bottom[b >> 3] >> pair) & 1) +
                ((bottom[b >> 3] >> (pair + 1)) & 1);
      if (ink) mask[static_cast<size_t>(r) * *drawnW + c] = static_cast<uint8_t>(ink + 1 < 4 ? ink + 1 : 4);
    }
  }
  return mask;
}

// Builds a form. With a solid alpha (248..255) a full-coverage draw
// replaces the pixel whatever lay below, so the draws before the last such
// one are left out; the pixels come out as drawing them all would leave them.
GlyphForm BuildForm(const Font* font, const uint8_t* bits, int w, int h, FormKind kind, bool solid) {
  struct Pass {
    int dx, dy;
    uint8_t colour;
  };
  static const Pass kPlain[] = {{0, 0, 0}};
  static const Pass kShadow[] = {{1, 2, kEdgeDraw}, {2, 1, kEdgeDraw}, {2, 2, kEdgeDraw}, {0, 0, 0}};
  static const Pass kOutline[] = {{-1, 0, kEdgeDraw}, {1, 0, kEdgeDraw}, {0, -1, kEdgeDraw}, {0, 1, kEdgeDraw}, {0, 0, 0}};
  const Pass* passes = kind == kShadowForm ? kShadow : kind == kOutlineForm ? kOutline : kPlain;
  const int passCount = kind == kShadowForm ? 4 : kind == kOutlineForm ? 5 : 1;

  int dw = 0, dh = 0;
  std::vector<uint8_t> mask = GlyphMask(font, bits, w, h, &dw, &dh);
  GlyphForm form;
  if (dw <= 0 || dh <= 0) return form;
  // Every pass lies within two pixels of the glyph's box.
  const int boxW = dw + 4, boxH = dh + 4;
  std::vector<uint8_t> counts(static_cast<size_t>(boxW) * boxH, 0);
  std::vector<uint8_t> ops(static_cast<size_t>(boxW) * boxH * 5, 0);
  for (int p = 0; p < passCount; ++p) {
    for (int r = 0; r < dh; ++r) {
      for (int c = 0; c < dw; ++c) {
        uint8_t quarters = mask[static_cast<size_t>(r) * dw + c];
        if (!quarters) continue;
        size_t cell = static_cast<size_t>(r + passes[p].dy + 2) * boxW + (c + passes[p].dx + 2);
        ops[cell * 5 + counts[cell]++] = static_cast<uint8_t>(passes[p].colour | quarters);
      }
    }
  }
  for (int by = 0; by < boxH; ++by) {
    for (int bx = 0; bx < boxW; ++bx) {
      size_t cell = static_cast<size_t>(by) * boxW + bx;
      if (!counts[cell]) continue;
      const uint8_t* cellOps = &ops[cell * 5];
      int first = 0;
      if (solid)
        for (int k = 0; k < counts[cell]; ++k)
          if ((cellOps[k] & 7) == 4) first = k;
      GlyphPixel px{static_cast<int16_t>(bx - 2), static_cast<int16_t>(by - 2),
                    static_cast<uint8_t>(counts[cell] - first), {}};
      std::memcpy(px.ops, cellOps + first, px.count);
      if (form.pixels.empty() && form.runs.empty()) {
        form.left = form.right = px.dx;
        form.top = form.bottom = px.dy;
      }
      if (px.dx < form.left) form.left = px.dx;
      if (px.dx > form.right) form.right = px.dx;
      if (px.dy > form.bottom) form.bottom = px.dy;
      if (solid && px.count == 1 && (px.ops[0] & 7) == 4) {
        const uint8_t colour = px.ops[0] >> 3;
        GlyphRun* last = form.runs.empty() ? nullptr : &form.runs.back();
        if (last && last->dy == px.dy && last->dx + last->length == px.dx && last->colour == colour)
          ++last->length;
        else
          form.runs.push_back({px.dx, px.dy, 1, colour});
      } else {
        form.pixels.push_back(px);
      }
    }
  }
  // Single pixels apart, each colour's runs together.
  std::vector<GlyphRun> runs[2];
  std::vector<GlyphDot> dots[2];
  for (const GlyphRun& run : form.runs) {
    if (run.length == 1) dots[run.colour].push_back({run.dx, run.dy});
    else runs[run.colour].push_back(run);
  }
  form.edgeRuns = runs[1].size();
  form.edgeDots = dots[1].size();
  form.runs = runs[1];
  form.runs.insert(form.runs.end(), runs[0].begin(), runs[0].end());
  form.dots = dots[1];
  form.dots.insert(form.dots.end(), dots[0].begin(), dots[0].end());
  return form;
}

const GlyphForm& FindForm(Font* font, const uint8_t* bits, int w, int h, FormKind kind, bool solid) {
  if (!font->glyphCache) font->glyphCache = new FontGlyphCache();
  FontGlyphCache* cache = font->glyphCache;
  const uint64_t key = (static_cast<uint64_t>(bits - font->data) << 4) | (static_cast<uint64_t>(kind) << 2) |
                       (solid ? 2u : 0u) | (font->antialiased ? 1u : 0u);
  const size_t slot = ((key >> 4) ^ (key >> 13) ^ (key << 5)) % FontGlyphCache::kRecent;
  if (cache->recent[slot] && cache->recentKeys[slot] == key) return *cache->recent[slot];
  auto found = cache->forms.find(key);
  if (found == cache->forms.end()) found = cache->forms.emplace(key, BuildForm(font, bits, w, h, kind, solid)).first;
  cache->recentKeys[slot] = key;
  cache->recent[slot] = &found->second;
  return found->second;
}

// Draws a form with its pen at (x, y), clipped; the clip is tested per pixel
// only when the form crosses the clip rectangle's edge. blend(dst, colour,
// alpha) is the pixel table's colour blend.
template <typename Blend>
[[gnu::always_inline]] inline void DrawFormWith(const Font* font, const GlyphForm& form, int x, int y, Blend blend) {
  const ClipRect& clip = g_clipRect;
  if (x + form.left > clip.right || x + form.right < clip.left || y + form.top > clip.bottom ||
      y + form.bottom < clip.top)
    return;
  const bool inside = x + form.left >= clip.left && x + form.right <= clip.right && y + form.top >= clip.top &&
                      y + form.bottom <= clip.bottom;
  const uint16_t colours[2] = {font->color, font->edgeColor};
  uint16_t* const* rows = g_backBuffer->rows;
  // Runs and dots exist only in the solid forms, where alpha is at least 248.
  auto plotRuns = [&](const GlyphRun* run, const GlyphRun* end, uint16_t colour) {
    for (; run < end; ++run) {
      int from = x + run->dx, to = from + run->length;
      const int py = y + run->dy;
      if (!inside) {
        if (py < clip.top || py > clip.bottom) continue;
        if (from < clip.left) from = clip.left;
        if (to > clip.right + 1) to = clip.right + 1;
      }
      for (uint16_t *p = rows[py] + from, *stop = rows[py] + to; p < stop; ++p) *p = colour;
    }
  };
  auto plotDots = [&](const GlyphDot* dot, const GlyphDot* end, uint16_t colour) {
    if (inside) {
      for (; dot < end; ++dot) rows[y + dot->dy][x + dot->dx] = colour;
      return;
    }
    for (; dot < end; ++dot) {
      const int px = x + dot->dx, py = y + dot->dy;
      if (px >= clip.left && px <= clip.right && py >= clip.top && py <= clip.bottom) rows[py][px] = colour;
    }
  };
  const GlyphRun* runs = form.runs.data();
  plotRuns(runs, runs + form.edgeRuns, colours[1]);
  plotRuns(runs + form.edgeRuns, runs + form.runs.size(), colours[0]);
  const GlyphDot* dots = form.dots.data();
  plotDots(dots, dots + form.edgeDots, colours[1]);
  plotDots(dots + form.edgeDots, dots + form.dots.size(), colours[0]);
  if (form.pixels.empty()) return;
  int alphas[5];
  for (int q = 0; q < 5; ++q) alphas[q] = font->alpha * q / 4;
  for (const GlyphPixel& px : form.pixels) {
    const int px_x = x + px.dx, px_y = y + px.dy;
    if (!inside && (px_x < clip.left || px_x > clip.right || px_y < clip.top || px_y > clip.bottom)) continue;
    uint16_t* p = &rows[px_y][px_x];
    for (int k = 0; k < px.count; ++k) {
      const uint8_t op = px.ops[k];
      const int alpha = alphas[op & 7];
      if (alpha <= 0) continue;
      const uint16_t colour = colours[op >> 3];
      *p = alpha >= 248 ? colour : blend(*p, colour, alpha);
    }
  }
}

// The reference blend of a format, inline (the table's BlendColor does the same).
template <bool k565>
uint16_t InlineBlend(uint16_t dst, uint16_t colour, int alpha) {
  int a = alpha >> 3;
  return RefBlendPixel<k565>(dst, colour, static_cast<uint32_t>(a < 0 ? 0 : a > 32 ? 32 : a));
}

void DrawForm(const Font* font, const GlyphForm& form, int x, int y) {
  if (!g_backBuffer || (form.pixels.empty() && form.runs.empty() && form.dots.empty())) return;
  uint16_t (*blend)(uint16_t, uint16_t, int) = g_pixelOps->BlendColor;
  if (blend == g_pixelOps565.BlendColor) DrawFormWith(font, form, x, y, InlineBlend<true>);
  else if (blend == g_pixelOps555.BlendColor) DrawFormWith(font, form, x, y, InlineBlend<false>);
  else DrawFormWith(font, form, x, y, blend);
}

// The bitmap and stored size of a code; false when the font has none. A
// double-byte code of the charset's lead range that the file does not hold
// still has its size (it advances without ink).
bool FindGlyph(const Font* font, int code, const uint8_t** bits, int* w, int* h) {
  *bits = nullptr;
  if (code < 256) {
    int index = code - 32;
    if (index < 0 || index >= font->singleCount || !font->singleGlyphs[index]) return false;
    const uint8_t* record = font->singleGlyphs[index];
    *w = static_cast<int>(Read16(record));
    *h = static_cast<int>(Read16(record + 2));
    *bits = record + 4;
    return true;
  }
  int index = DoubleGlyphIndex(font->charset, (code >> 8) & 0xFF, code & 0xFF);
  if (index < 0) return false;
  *w = font->doubleWidth;
  *h = font->height;
  if (index < font->doubleCount)
    *bits = font->doubleBlock + static_cast<size_t>(index) * ((font->doubleWidth + 7) / 8) * font->height;
  return true;
}

int Drawn(const Font* font, int stored) { return font->antialiased ? stored / 2 : stored; }

GlyphObserver g_glyphObserver = nullptr;
void* g_glyphObserverUser = nullptr;

// Draws a glyph FindGlyph found (bits null: it advances without ink).
void DrawFound(Font* font, const uint8_t* bits, int w, int h, int x, int y) {
  font->currentGlyph = bits;
  if (bits && (g_backBuffer || g_glyphObserver)) {
    FormKind kind = font->shadow == 1 ? kShadowForm : font->outline ? kOutlineForm : kPlainForm;
    const GlyphForm& form = FindForm(font, bits, w, h, kind, font->alpha >= 248 && font->alpha <= 255);
    if (g_backBuffer) DrawForm(font, form, x, y);
    // The ink's bounds.
    if (g_glyphObserver && form.right >= form.left)
      g_glyphObserver(x + form.left, y + form.top, form.right - form.left + 1, form.bottom - form.top + 1,
                      g_glyphObserverUser);
  }
}

enum class Walk { kDraw, kWidth, kLayout };

struct Pen {
  int x, y;
  int widest = 0;  // kWidth: the widest line so far, stored widths
  int line = 0;    // kWidth: the current line's width
};

// Reads the numbers of a 0x01 code at text[i]; the index after it, or i + 1
// when fewer than three numbers stand before its ')'.
int ColourCode(Font* font, const char* text, int len, int i, bool apply) {
  int close = i + 1;
  while (close < len && text[close] != ')') ++close;
  int values[3], found = 0;
  for (int p = i + 1; p < close && found < 3;) {
    char c = text[p];
    if (c == ' ' || c == ',' || c == '(') {
      ++p;
      continue;
    }
    int start = p;
    while (p < close && text[p] != ' ' && text[p] != ',' && text[p] != '(') ++p;
    char token[16];
    int n = p - start < 15 ? p - start : 15;
    std::memcpy(token, text + start, n);
    token[n] = '\0';
    values[found++] = std::atoi(token);
  }
  if (found < 3) return i + 1;
  if (apply) Font::SetColor(font, values[0], values[1], values[2]);
  return close < len ? close + 1 : len;
}

// The one walk of every text function. Lengths read from the text never
// carry it past len.
void WalkText(Font* font, const char* text, int len, Walk mode, int x, bool wrap, int right, Pen* pen) {
  const int lineHeight = FontLineHeight(font);
  auto newLine = [&] {
    if (pen->line > pen->widest) pen->widest = pen->line;
    pen->line = 0;
    pen->x = x;
    pen->y += lineHeight;
  };
  auto wrapTest = [&](int width) {
    if (wrap && pen->x + width > right) newLine();
  };
  auto iconWidth = [&](int id) { return font->iconWidthCallback ? font->iconWidthCallback(id) : font->iconWidth; };
  int i = 0;
  while (i < len) {
    const int c = static_cast<uint8_t>(text[i]);
    if (c == 0x01) {
      i = ColourCode(font, text, len, i, mode != Walk::kWidth);
    } else if (c == 0x02) {
      i += 2;
    } else if (c == 0x03) {
      if (i + 2 >= len) break;
      i += 3 + static_cast<int>((Read16(reinterpret_cast<const uint8_t*>(text + i + 1)) >> 1) & 0x3FFF);
    } else if (c == 0x04) {
      if (i + 1 >= len) break;
      int id = static_cast<uint8_t>(text[i + 1]);
      if (mode == Walk::kWidth) {
        pen->line += iconWidth(id);
      } else {
        wrapTest(Drawn(font, font->doubleWidth));
        if (mode == Walk::kLayout) pen->x += iconWidth(id);
        else if (font->iconCallback) pen->x += font->iconCallback(pen->x, pen->y, id);
      }
      i += 2;
    } else if (c == 0x05) {
      if (i + 7 > len) break;
      const auto* p = reinterpret_cast<const uint8_t*>(text + i + 2);
      uint32_t n = ((Read16(p) >> 1) & 0x3FFF) | (((Read16(p + 2) >> 1) & 0x3FFF) << 14) |
                   (static_cast<uint32_t>(p[4] & 0x0F) << 28);
      int start = i + 7;
      int count = n > static_cast<uint32_t>(len - start) ? len - start : static_cast<int>(n);
      if (mode == Walk::kDraw && font->objectCallback) {
        char object[kTextBufferSize];
        std::memcpy(object, text + start, count);
        object[count] = '\0';
        font->objectCallback(pen->x, pen->y, static_cast<uint8_t>(text[i + 1]), object);
      }
      i = start + count;
    } else if (c == 0x0A) {
      newLine();
      ++i;
    } else if (c == '\\' && font->lineReturn && i + 1 < len && text[i + 1] == 'n') {
      newLine();
      i += 2;
    } else if (IsLeadByte(font->charset, c)) {
      int trail = i + 1 < len ? static_cast<uint8_t>(text[i + 1]) : 0;
      int code = c * 256 + trail;
      if (mode == Walk::kWidth) {
        pen->line += font->doubleWidth;
      } else {
        wrapTest(Drawn(font, font->doubleWidth));
        const uint8_t* bits;
        int w = 0, h = 0;
        const bool found = FindGlyph(font, code, &bits, &w, &h);
        if (mode == Walk::kDraw && found) DrawFound(font, bits, w, h, pen->x, pen->y);
        pen->x += found ? Drawn(font, w) : 0;
      }
      i += trail ? 2 : 1;
    } else if (c >= 0x20 && c <= 0x7F) {
      const uint8_t* bits;
      int w = 0, h = 0;
      const bool found = FindGlyph(font, c, &bits, &w, &h);
      if (!found) w = 0;
      if (mode == Walk::kWidth) {
        pen->line += w;
      } else {
        wrapTest(Drawn(font, w));
        if (mode == Walk::kDraw && found) DrawFound(font, bits, w, h, pen->x, pen->y);
        pen->x += Drawn(font, w);
      }
      ++i;
    } else {
      ++i;
    }
  }
  if (pen->line > pen->widest) pen->widest = pen->line;
}

// Formats into a bounded buffer; the text's length.
int FormatText(char (&buffer)[kTextBufferSize], const char* format, va_list args) {
  if (!format) {
    buffer[0] = '\0';
    return 0;
  }
  // Most texts come as "%s": the string itself, cut to the buffer.
  if (format[0] == '%' && format[1] == 's' && format[2] == '\0') {
    const char* text = va_arg(args, const char*);
    if (!text) text = "(null)";  // as the C library prints it
    const size_t n = strnlen(text, kTextBufferSize - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
  }
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) n = 0;
  if (n > kTextBufferSize - 1) n = kTextBufferSize - 1;
  return static_cast<int>(strnlen(buffer, n));
}

}  // namespace

// The formatted text of a printf-style entry point, cut to the buffer.
#define FORMAT_TEXT(text, len, format)   \
  char text[kTextBufferSize];            \
  int len;                               \
  do {                                   \
    va_list args_;                       \
    va_start(args_, format);             \
    len = FormatText(text, format, args_);   \
    va_end(args_);                       \
  } while (0)

int DoubleGlyphIndex(int charset, int lead, int trail) {
  auto big5Trail = [](int t) { return static_cast<uint8_t>(t >= 0xA1 ? t - 0x62 : t - 0x40); };
  switch (charset) {
    case 1:
      if (lead < 0x81 || lead > 0xFE) return -1;
      return (lead - 0x81) * 190 + static_cast<uint8_t>(trail < 0x7F ? trail - 0x40 : trail - 0x41);
    case 2:
      if (lead < 0xA1 || lead > 0xF9) return -1;
      return (lead - 0xA1) * 157 + big5Trail(trail);
    case 3: {
      int row;
      if (lead >= 0x81 && lead <= 0x9F) row = lead - 0x81;
      else if (lead >= 0xE0 && lead <= 0xFC) row = lead - 0xC1;
      else return -1;
      return row * 189 + static_cast<uint8_t>(trail - 0x40);
    }
    case 4:
      if (lead < 0x88 || lead > 0xFE) return -1;
      return (lead - 0x88) * 157 + big5Trail(trail);
    default:
      return -1;
  }
}

void Font::SetColor(Font* font, int red, int green, int blue) {
  if (font) font->color = MakeColor(red & 0xFF, green & 0xFF, blue & 0xFF);
}

void Font::SetEdgeColor(Font* font, int red, int green, int blue) {
  if (font) font->edgeColor = MakeColor(red & 0xFF, green & 0xFF, blue & 0xFF);
}

void Font::SetIconCallback(Font* font, FontIconCallback callback) {
  if (font) font->iconCallback = callback;
}

Font* LoadFontFromMemory(const uint8_t* bytes, size_t size) {
  if (!bytes || size < 16) return nullptr;
  const int charset = bytes[3];
  const int k = SingleGlyphCount(charset);
  if (size < 16 + 4 * static_cast<size_t>(k)) return nullptr;
  auto* font = new Font();
  font->data = static_cast<uint8_t*>(std::malloc(size));
  std::memcpy(font->data, bytes, size);
  font->size = size;
  font->charset = charset;
  font->doubleWidth = static_cast<int32_t>(Read16(bytes + 12));
  font->height = static_cast<int32_t>(Read16(bytes + 14));
  font->color = MakeColor(255, 255, 255);
  font->edgeColor = MakeColor(0, 0, 0);
  font->singleCount = k;
  bool ok = true;
  for (int i = 0; i < k && ok; ++i) {
    uint64_t offset = ReadFontU32(bytes + 16 + 4 * i);
    if (offset + 4 > size) {
      ok = false;
      break;
    }
    uint64_t w = Read16(bytes + offset), h = Read16(bytes + offset + 2);
    if (offset + 4 + h * ((w + 7) / 8) > size) ok = false;
    else font->singleGlyphs[i] = font->data + offset;
  }
  if (ok && charset >= 1 && charset <= 4) {
    uint64_t block = ReadFontU32(bytes + 8);
    uint64_t glyphBytes = static_cast<uint64_t>((font->doubleWidth + 7) / 8) * font->height;
    if (block > size) {
      ok = false;
    } else {
      font->doubleBlock = font->data + block;
      font->doubleCount = glyphBytes ? static_cast<int>((size - block) / glyphBytes) : 0;
    }
  }
  if (!ok) {
    FreeFont(font);
    return nullptr;
  }
  return font;
}

Font* LoadFont(const char* fileName) {
  if (!fileName) return nullptr;
  size_t length = 0;
  uint8_t* data = ReadWholeFile(fileName, &length, false);
  if (!data) return nullptr;
  Font* font = LoadFontFromMemory(data, length);
  FreeFileData(data);
  return font;
}

void FreeFont(Font* font) {
  if (!font) return;
  std::free(font->data);
  delete font->glyphCache;
  delete font;
}

void SetGlyphObserver(GlyphObserver observer, void* user) {
  g_glyphObserver = observer;
  g_glyphObserverUser = user;
}

int FontLineHeight(const Font* font) { return (font->antialiased ? font->height / 2 : font->height) + font->lineSpace; }

int DrawGlyph(Font* font, int code, int x, int y) {
  if (!font) return 0;
  const uint8_t* bits;
  int w, h;
  if (!FindGlyph(font, code, &bits, &w, &h)) return 0;
  DrawFound(font, bits, w, h, x, y);
  return Drawn(font, w);
}

int DrawText(Font* font, int x, int y, int width, const char* format, ...) {
  if (!font) return 0;
  FORMAT_TEXT(text, len, format);
  Pen pen{x, y};
  WalkText(font, text, len, Walk::kDraw, x, width > 0, x + width, &pen);
  return pen.y + FontLineHeight(font) - y;
}

int DrawTextBlock(Font* font, int left, int right, int top, const char* format, ...) {
  if (!font) return 0;
  FORMAT_TEXT(text, len, format);
  Pen pen{left, top};
  WalkText(font, text, len, Walk::kDraw, left, true, right, &pen);
  return pen.y - top;
}

int MeasureTextWidth(Font* font, const char* format, ...) {
  if (!font) return 0;
  FORMAT_TEXT(text, len, format);
  Pen pen{0, 0};
  WalkText(font, text, len, Walk::kWidth, 0, false, 0, &pen);
  return Drawn(font, pen.widest);
}

int MeasureTextHeight(Font* font, int width, const char* format, ...) {
  if (!font) return 0;
  FORMAT_TEXT(text, len, format);
  Pen pen{0, 0};
  WalkText(font, text, len, Walk::kLayout, 0, width > 0, width, &pen);
  return pen.y + FontLineHeight(font);
}

int MeasureTextEnd(Font* font, int* x, int* y, int width, const char* format, ...) {
  if (!font || !x || !y) return 0;
  FORMAT_TEXT(text, len, format);
  Pen pen{*x, *y};
  WalkText(font, text, len, Walk::kLayout, *x, width > 0, *x + width, &pen);
  *x = pen.x;
  *y = pen.y;
  return FontLineHeight(font);
}
