// The pixel operation tables: every piece of pixel arithmetic of the renderer,
// one table for RGB565 displays and one for RGB555 displays.
#pragma once
#include <cstdint>

struct Sprite;

using BlitRunFn = void (*)(uint16_t* dst, const uint16_t* src, int count, int alpha);
using FillRunFn = void (*)(uint16_t* dst, uint16_t colour, int count, int alpha);

struct PixelOps {
  void (*ConvertSpritePixels)(Sprite* sprite);        // 0: asset pixels (RGB565) to the display format
  void (*ConvertPicturePixels)(void* picture);        // 1: {int32 width, int32 height, pixels}
  void (*ConvertPixels)(uint16_t* pixels, int count); // 2
  uint16_t (*MakeColor)(int red, int green, int blue);                        // 3
  void (*SplitColor)(uint16_t pixel, int* red, int* green, int* blue);        // 4
  uint16_t (*ScaleColor)(uint16_t pixel, int factor);                         // 5: factor/128 per channel
  uint16_t (*BlendColor)(uint16_t dst, uint16_t colour, int alpha);           // 6
  uint16_t (*AddPixel)(uint16_t dst, uint16_t src, int factor);               // 7
  BlitRunFn BlitRun;                                                          // 8: the body in use
  BlitRunFn BlitRunPortable;                                                  // 9
  BlitRunFn BlitRunMmx;                                                       // 10: 4 pixels a step
  BlitRunFn BlitRunSse2;                                                      // 11: 8 pixels a step
  void (*AddRun)(uint16_t* dst, const uint16_t* src, int count, int factor);  // 12
  void (*BlitRunTinted)(uint16_t* dst, const uint16_t* src, int count, int alpha, int tintAlpha,
                        uint16_t colour);                                     // 13
  FillRunFn FillRun;                                                          // 14: the body in use
  FillRunFn FillRunPortable;                                                  // 15
  FillRunFn FillRunMmx;                                                       // 16
  FillRunFn FillRunSse2;                                                      // 17
};

extern PixelOps g_pixelOps565;
extern PixelOps g_pixelOps555;
extern PixelOps* g_pixelOps;  // the table in use
extern bool g_hasMMX;
extern bool g_hasSSE2;
extern int g_displayIsRGB565;   // 1 at start
extern int g_pixelOpsPending;   // 1 until SelectPixelOps has run

// Picks the table for the display format and the fastest bodies, once.
void SelectPixelOps();
// 0 portable, 1 MMX, 2 SSE2 bodies for the run blit and the fill; a kind the
// processor lacks, or an unknown kind, changes nothing.
void SetBlitterKind(int kind);
void DetectMMX();
void DetectSSE2();

void FillPixels(uint16_t* dst, uint16_t value, int count);
void FillBytes(uint8_t* dst, uint8_t value, int count);
void FillWords(uint32_t* dst, uint32_t value, int count);

// The reference blending loops (portable bodies), per format.
void BlendRun565(uint16_t* dst, const uint16_t* src, int count, int alpha);
void BlendRun555(uint16_t* dst, const uint16_t* src, int count, int alpha);
void BlendColorRun565(uint16_t* dst, uint16_t colour, int count, int alpha);
void BlendColorRun555(uint16_t* dst, uint16_t colour, int count, int alpha);

// Shortcuts through the table in use.
inline uint16_t MakeColor(int red, int green, int blue) { return g_pixelOps->MakeColor(red, green, blue); }
inline void SplitColor(uint16_t pixel, int* red, int* green, int* blue) {
  g_pixelOps->SplitColor(pixel, red, green, blue);
}
inline void BlitRun(uint16_t* dst, const uint16_t* src, int count, int alpha) {
  g_pixelOps->BlitRun(dst, src, count, alpha);
}
inline void FillRun(uint16_t* dst, uint16_t colour, int count, int alpha) {
  g_pixelOps->FillRun(dst, colour, count, alpha);
}
