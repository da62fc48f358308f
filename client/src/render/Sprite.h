// Sprite files (".spr"): frames of run-length coded pixels with a hot spot,
// loaded into the display's pixel format, and the frame blitters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One run of a frame row as the blitters walk it: its pixels, its column
// from the frame's left edge and its own alpha (256 for an opaque run, which
// every blitter treats like a run carrying alpha 256).
struct PreparedRun {
  const uint16_t* pixels;
  int32_t x;
  uint16_t count;  // 1..0x4000; empty runs are left out
  uint16_t alpha;
};

// A frame's code streams decoded once, on its first draw: per row the range
// of its runs in `runs`, in column order. Rows that share a code stream share
// their runs, so there is at most one run for every four bytes of the
// frame's distinct code streams.
struct PreparedRuns {
  struct Range {
    uint32_t begin, end;
  };
  std::vector<Range> rows;
  std::vector<PreparedRun> runs;
  int32_t right = 0;  // the furthest column after any run's end, from the left edge
};

struct SpriteFrame {
  int32_t width = 0;
  int32_t height = 0;
  int32_t hotX = 0;  // the frame is drawn with its left edge at x - hotX
  int32_t hotY = 0;
  uint8_t** rows = nullptr;   // per row, its code stream (rows may share one)
  uint8_t* owned = nullptr;   // the code data of a converted frame, else null
  mutable std::unique_ptr<PreparedRuns> prepared;  // built on the first draw (SpriteBlit.cpp)
};

struct Sprite {
  int frameCount = 0;
  int version = 1;              // 1, 2, 8 or 9 as loaded; converted sprites are 1 or 8
  uint8_t* palette = nullptr;   // the palette block {int32 count, count x 256 colours, reserved}
  bool ownsPalette = false;
  SpriteFrame** frames = nullptr;
  uint8_t* fileData = nullptr;  // the file as read (owned), null for converted sprites
  size_t fileSize = 0;
  uint16_t ramp[32] = {};       // in use when the last entry is non-zero
};

// Loading and lifetime.
Sprite* LoadSprite(const char* path, bool privateHandle);
Sprite* LoadSpriteKeepPalette(const char* path, bool privateHandle);
// The same from bytes in memory (the bytes are copied).
Sprite* LoadSpriteFromMemory(const uint8_t* data, size_t size, bool keepPalette);
void FreeSprite(Sprite* sprite);
Sprite* WidenSprite(const Sprite* sprite);
Sprite* PaletteToDirect(const Sprite* sprite, int paletteIndex);
Sprite* ColourTableToDirect(const Sprite* sprite, const uint16_t colours[256]);
const uint16_t* GetSpritePalette(const Sprite* sprite, int index);
uint16_t TintColour(uint16_t colour, int mode, int f1, int f2, int f3);
Sprite* TintSprite(const Sprite* sprite, int red, int green, int blue, int mode);
void SetSpriteRamp(Sprite* sprite, int red, int green, int blue);
SpriteFrame* CopyFrameFilled(const SpriteFrame* frame, uint16_t colour);
void FreeSpriteFrame(SpriteFrame* frame);
void CaptureIntoFrame(SpriteFrame* frame, int x, int y);

// Queries; an index outside the frames gives -1, -1.
void GetSpriteFrameSize(const Sprite* sprite, int n, int* width, int* height);
void GetSpriteFrameHotSpot(const Sprite* sprite, int n, int* x, int* y);
void GetSpriteMaxFrameSize(const Sprite* sprite, int* width, int* height);
bool SpriteHitTest(const Sprite* sprite, int n, int x, int y, int px, int py);

// Frame-level blitters (the frame's hot spot on x, y).
void DrawFrame(const SpriteFrame* f, int x, int y, int alpha, int mirror);
void DrawFrameScaled(const SpriteFrame* f, int x, int y, int width, int height, int alpha, int mirror);
void DrawFrameAdditive(const SpriteFrame* f, int x, int y, int factor, int mirror);
void DrawFrameScaledAdditive(const SpriteFrame* f, int x, int y, int width, int height, int factor, int mirror);
void DrawFrameSolid(const SpriteFrame* f, int x, int y, uint16_t colour, int alpha, int mirror);
void DrawFrameOutline(const SpriteFrame* f, int x, int y, uint16_t colour, int width, int alpha);
void DrawFrameTinted(const SpriteFrame* f, int x, int y, uint16_t colour, int alpha, int tintAlpha, int mirror);
void DrawFrameRamped(const SpriteFrame* f, const uint16_t* ramp, int x, int y, int alpha, int mirror);
void DrawFrameRampedScaled(const SpriteFrame* f, const uint16_t* ramp, int x, int y, int width, int height,
                           int alpha, int mirror);
void DrawFrameGrey(const SpriteFrame* f, int x, int y, int alpha, int mirror);
void DrawFrameGreyScaled(const SpriteFrame* f, int x, int y, int width, int height, int alpha, int mirror);
void DrawFrameSwizzled(const SpriteFrame* f, int x, int y, int s1, int s2, int s3, int alpha, int mirror);
void DrawFrameSwizzledScaled(const SpriteFrame* f, int x, int y, int width, int height, int s1, int s2, int s3,
                             int alpha, int mirror);

// Sprite-level blitters: frame n; nothing for a null sprite, an index out of
// range or a sprite that is not direct colour.
void DrawSpriteFrame(const Sprite* s, int n, int x, int y, int alpha, int mirror);
void DrawSpriteFrameScaled(const Sprite* s, int n, int x, int y, int width, int height, int alpha, int mirror);
void DrawSpriteFrameAdditive(const Sprite* s, int n, int x, int y, int factor, int mirror);
void DrawSpriteFrameScaledAdditive(const Sprite* s, int n, int x, int y, int width, int height, int factor,
                                   int mirror);
void DrawSpriteFrameSolid(const Sprite* s, int n, int x, int y, uint16_t colour, int alpha, int mirror);
void DrawSpriteFrameOutline(const Sprite* s, int n, int x, int y, uint16_t colour, int width, int alpha);
void DrawSpriteFrameTinted(const Sprite* s, int n, int x, int y, uint16_t colour, int alpha, int tintAlpha,
                           int mirror);
void DrawSpriteFrameRamped(const Sprite* s, int n, int x, int y, int alpha, int mirror);
void DrawSpriteFrameRampedScaled(const Sprite* s, int n, int x, int y, int width, int height, int alpha, int mirror);
void DrawSpriteFrameGrey(const Sprite* s, int n, int x, int y, int alpha, int mirror);
void DrawSpriteFrameGreyScaled(const Sprite* s, int n, int x, int y, int width, int height, int alpha, int mirror);
void DrawSpriteFrameSwizzled(const Sprite* s, int n, int x, int y, int s1, int s2, int s3, int alpha, int mirror);
void DrawSpriteFrameSwizzledScaled(const Sprite* s, int n, int x, int y, int width, int height, int s1, int s2,
                                   int s3, int alpha, int mirror);

// Little-endian 16-bit code reads (code streams need not be aligned).
inline uint16_t SpriteCode16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
