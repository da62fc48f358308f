// Sprite files and compiled sprite files from outside bytes: loading (both
// ways), every blitter over a small clipped back buffer, compiling.
// fuzz-links: client_render
#include <cstddef>
#include <cstdint>

#include "client/src/core/AppState.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/CompiledSprite.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"

namespace {

// Draws into the current render target with the current clip and pixel table, so the caller sets
// all three first. The cap of 8 frames bounds the time spent on an input that declares many.
void DrawAll(const Sprite* s) {
  for (int n = 0; n < s->frameCount && n < 8; ++n) {
    for (int mirror : {0, 1}) {
      DrawSpriteFrame(s, n, 20, 20, 256, mirror);
      // An x of -5 lies left of the clip's edge at 3, which brings in clipping on the left.
      DrawSpriteFrame(s, n, -5, 30, 100, mirror);
      DrawSpriteFrameScaled(s, n, 30, 30, 17, 9, 200, mirror);
      DrawSpriteFrameAdditive(s, n, 10, 10, 256, mirror);
      DrawSpriteFrameSolid(s, n, 10, 10, 0x1234, 128, mirror);
      DrawSpriteFrameTinted(s, n, 10, 10, 0x00FF, 256, 100, mirror);
      DrawSpriteFrameGreyScaled(s, n, 10, 10, 33, 21, 256, mirror);
      DrawSpriteFrameSwizzled(s, n, 10, 10, 2, 0, 1, 256, mirror);
    }
    DrawSpriteFrameOutline(s, n, 12, 12, 0xFFFF, 2, 256);
    SpriteHitTest(s, n, 10, 10, 12, 12);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Bitmap16* back = [] {
    g_screenWidth = 64;
    g_screenHeight = 48;
    return CreateBitmap16(64, 48, 1);
  }();
  SetRenderTarget(back);
  // The clip lies inside the 64 x 48 buffer on all four sides, so clipping takes effect before the
  // buffer's own edge is reached.
  SetClipRect(3, 2, 60, 45);
  // Loading converts pixels in place for an RGB555 display: both tables.
  for (PixelOps* table : {&g_pixelOps565, &g_pixelOps555}) {
    // Has to be set before the load, which converts with the current table. Each pass loads again
    // from the untouched input, so no sprite is converted twice.
    g_pixelOps = table;
    if (Sprite* s = LoadSpriteFromMemory(data, size, false)) {
      DrawAll(s);
      if (CompiledSprite* c = CompileSprite(s)) {
        DrawCompiledFrame(c, 0, 20, 20);
        FreeCompiledSprite(c);
      }
      Sprite* tinted = TintSprite(s, 200, 256, 100, 3);
      FreeSprite(tinted);
      // Freed last, because drawing, compiling and tinting all read from it.
      FreeSprite(s);
    }
  }
  // The parity of the input's length picks the table: 101 bytes give RGB555, 100 give RGB565. The
  // choice also stays in force for the compiled sprite below.
  g_pixelOps = size & 1 ? &g_pixelOps555 : &g_pixelOps565;
  if (Sprite* s = LoadSpriteFromMemory(data, size, true)) {
    // The direct sprite is separate from its source, so both are freed.
    if (Sprite* direct = PaletteToDirect(s, 0)) {
      DrawAll(direct);
      FreeSprite(direct);
    }
    FreeSprite(s);
  }
  if (CompiledSprite* c = LoadCompiledSpriteFromMemory(data, size)) {
    for (int n = 0; n < c->frameCount && n < 8; ++n) {
      DrawCompiledFrame(c, n, 20, 20);
      DrawCompiledOutline(c, n, 20, 20, 0xFFFF, 3, 200);
      CompiledHitTest(c, n, 20, 20, 22, 22);
    }
    FreeCompiledSprite(c);
  }
  return 0;
}
