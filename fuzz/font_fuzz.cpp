// Font files from outside bytes, and outside text through every text
// function: the first byte picks the split, the bytes before it are the
// font, the rest the text (handed over as a "%s" argument).
// fuzz-links: client_render
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Bitmap16* back = [] {
    g_screenWidth = 64;
    g_screenHeight = 48;
    return CreateBitmap16(64, 48, 1);
  }();
  if (size < 2) return 0;
  g_pixelOps = data[0] & 1 ? &g_pixelOps555 : &g_pixelOps565;
  SetRenderTarget(back);
  SetClipRect(3, 2, 60, 45);
  size_t split = size > 64 ? size - (data[0] % 64) : size;
  Font* font = LoadFontFromMemory(data + 1, split - 1);
  if (!font) return 0;
  std::string text(reinterpret_cast<const char*>(data + split), size - split);
  font->objectCallback = [](int, int, int, const char*) {};
  font->iconWidth = 5;
  for (uint8_t flags = 0; flags < 4; ++flags) {
    font->antialiased = flags & 1;
    font->shadow = flags & 2 ? 1 : 0;
    font->outline = 1;
    font->lineReturn = flags & 1;
    DrawText(font, 5, 5, flags * 7, "%s", text.c_str());
    DrawTextBlock(font, -3, 40, 10, "%s", text.c_str());
    MeasureTextWidth(font, "%s", text.c_str());
    MeasureTextHeight(font, 20, "%s", text.c_str());
    int x = 1, y = 1;
    MeasureTextEnd(font, &x, &y, 30, "%s", text.c_str());
  }
  for (int code : {32, 65, 0x7F, 0xFF, 0x8140, 0xA1A1, 0xFEFE, 0xB0A1})
    DrawGlyph(font, code, 10, 10);
  FreeFont(font);
  return 0;
}
