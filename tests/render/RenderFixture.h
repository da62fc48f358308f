// A back buffer of its own for drawing tests, in either pixel format and
// with any of the bodies of the run blit and the fill.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"

namespace rendertest {

enum class Fmt { k565, k555 };

inline const char* Name(Fmt f) { return f == Fmt::k565 ? "565" : "555"; }

// Selects a table and its bodies (0 portable, 1 four pixels, 2 SSE2).
inline void UseTable(Fmt f, int kind = 0) {
  g_pixelOps = f == Fmt::k565 ? &g_pixelOps565 : &g_pixelOps555;
  g_displayIsRGB565 = f == Fmt::k565 ? 1 : 0;
  g_hasMMX = true;
  DetectSSE2();
  g_pixelOps->BlitRun = kind == 2 && g_hasSSE2 ? g_pixelOps->BlitRunSse2
                        : kind >= 1            ? g_pixelOps->BlitRunMmx
                                               : g_pixelOps->BlitRunPortable;
  g_pixelOps->FillRun = kind == 2 && g_hasSSE2 ? g_pixelOps->FillRunSse2
                        : kind >= 1            ? g_pixelOps->FillRunMmx
                                               : g_pixelOps->FillRunPortable;
}

// A top-down back buffer of w x h filled with `fill`, the clip rectangle whole.
class Screen {
 public:
  Screen(int w, int h, uint16_t fill = 0) {
    bitmap_ = CreateBitmap16(w, h, 0);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) bitmap_->rows[r][c] = fill;
    savedW_ = g_screenWidth;
    savedH_ = g_screenHeight;
    g_screenWidth = w;
    g_screenHeight = h;
    g_defaultBackBuffer = bitmap_;
    g_backBuffer = bitmap_;
    SetClipRect(0, 0, w - 1, h - 1);
  }
  ~Screen() {
    if (g_backBuffer == bitmap_) g_backBuffer = nullptr;
    if (g_defaultBackBuffer == bitmap_) g_defaultBackBuffer = nullptr;
    FreeBitmap16(bitmap_);
    g_screenWidth = savedW_;
    g_screenHeight = savedH_;
  }
  uint16_t At(int x, int y) const { return bitmap_->rows[y][x]; }
  std::vector<uint16_t> Row(int y) const { return {bitmap_->rows[y], bitmap_->rows[y] + bitmap_->width}; }
  Bitmap16* bitmap() const { return bitmap_; }

 private:
  Bitmap16* bitmap_;
  int savedW_, savedH_;
};

}  // namespace rendertest
