// Bitmap fonts (".fnt") and formatted text drawn onto the back buffer.
//
// A font file (integers little-endian, offsets from the start of the file):
//   3     charset kind: 0 single-byte (glyphs 32..255), 1 GBK, 2 Big5,
//         3 Shift-JIS, 4 Big5 with lead bytes from 0x88; other: glyphs 32..128
//   4     offset of a block the drawing does not use
//   8     offset of the double-byte glyph block (glyphs of H rows of (W+7)/8 bytes)
//   12,14 double-byte glyph width W and glyph height H (16-bit)
//   16    offsets of the single-byte glyph records {w, h (16-bit), h rows of
//         (w+7)/8 bytes} for 32, 33, ... (224, 96, 192 or 97 of them by kind)
// The lowest bit of a bitmap byte is the leftmost pixel. An antialiased font
// stores every bitmap at twice the drawn size in both directions.
//
// Inline codes inside a formatted text:
//   0x01 "(r,g,b)"      the colour becomes r, g, b (and stays so)
//   0x02 b              skipped
//   0x03 len16 bytes    hidden data, skipped
//   0x04 id             an icon drawn by the icon callback
//   0x05 v len32 bytes  an object handed to the object callback; the pen stays
//   0x0A, and '\' 'n' when line return is set: a new line
// Encoded lengths: a word holds (v << 1) | 0x8001 for 14 bits of v; the 0x05
// length is a word for bits 0..13, a word for bits 14..27 and a byte
// (bits 28..31) | 0xF0.
#pragma once
#include <cstddef>
#include <cstdint>

struct Font;
struct FontGlyphCache;

using FontIconCallback = int (*)(int x, int y, int iconId);         // returns the width drawn
using FontIconWidthCallback = int (*)(int iconId);
using FontObjectCallback = void (*)(int x, int y, int value, const char* text);

struct Font {
  int32_t doubleWidth = 0;  // W
  int32_t height = 0;       // H
  int32_t charset = 0;
  uint16_t color = 0;       // ink pixel
  uint16_t edgeColor = 0;   // shadow and outline pixel
  uint8_t antialiased = 1;
  uint8_t outline = 0;
  int32_t alpha = 255;      // 0..255
  int32_t lineSpace = 0;
  uint8_t lineReturn = 0;
  uint8_t shadow = 0;
  FontIconCallback iconCallback = nullptr;
  FontIconWidthCallback iconWidthCallback = nullptr;
  int32_t iconWidth = 0;
  FontObjectCallback objectCallback = nullptr;
  uint8_t* data = nullptr;  // the file, owned
  size_t size = 0;
  const uint8_t* currentGlyph = nullptr;

  // Checked at load: the single-byte records and how many double-byte
  // glyphs the file really holds.
  const uint8_t* singleGlyphs[224] = {};
  int singleCount = 0;
  const uint8_t* doubleBlock = nullptr;
  int doubleCount = 0;
  // Each glyph's drawn forms (plain, shadowed, outlined) worked out from its
  // bitmap on first use; owned, freed with the font.
  FontGlyphCache* glyphCache = nullptr;

  static void SetColor(Font* font, int red, int green, int blue);
  static void SetEdgeColor(Font* font, int red, int green, int blue);
  static void SetIconCallback(Font* font, FontIconCallback callback);
};

// Null when the file is found nowhere or is damaged (an offset or a glyph
// outside the file).
Font* LoadFont(const char* fileName);
Font* LoadFontFromMemory(const uint8_t* data, size_t size);  // the bytes are copied
void FreeFont(Font* font);

// Line height: the glyph height (halved when antialiased) + line space.
int FontLineHeight(const Font* font);

// Texts are printf formats: outside text (chat, names, scripts) goes in as
// a "%s" argument, never as the format. Formatted texts longer than 10239
// bytes are cut.
#define FONT_PRINTF(f, a) __attribute__((format(printf, f, a)))
// Draws from (x, y), wrapping at x + width when width > 0; the height used.
int DrawText(Font* font, int x, int y, int width, const char* format, ...) FONT_PRINTF(5, 6);
// Wraps at the absolute right edge; the pen's final y - top.
int DrawTextBlock(Font* font, int left, int right, int top, const char* format, ...) FONT_PRINTF(5, 6);
// The widest line, without wrapping.
int MeasureTextWidth(Font* font, const char* format, ...) FONT_PRINTF(2, 3);
// The height DrawText would use with this width.
int MeasureTextHeight(Font* font, int width, const char* format, ...) FONT_PRINTF(3, 4);
// Runs DrawText's layout from (*x, *y) without drawing and leaves the pen
// after the text there; returns the line height.
int MeasureTextEnd(Font* font, int* x, int* y, int width, const char* format, ...) FONT_PRINTF(5, 6);
// One character code (a byte, or lead * 256 + trail) with its shadow or
// outline; the advance.
int DrawGlyph(Font* font, int code, int x, int y);
// The double-byte glyph index of a code for a charset; -1 outside its lead range.
int DoubleGlyphIndex(int charset, int lead, int trail);

// The four fonts every window uses, set by the start-up loader from the font set.
extern Font* g_smallFont;
extern Font* g_middleFont;
extern Font* g_middleExFont;
extern Font* g_bigFont;
// MakeColor(219, 201, 141), set with the fonts.
extern uint16_t g_defaultTextColor;
// The four fonts and the default colour together: the default text style.
struct TextStyle {
  Font* fonts[4];
  uint16_t color;
};
extern TextStyle g_defaultTextStyle;
// Copies the font set's four slots into the globals and the default style.
void SetGlobalFonts(Font* small, Font* middle, Font* middleEx, Font* big);
