// Compiled sprites: only the shape of each frame (per row, the spans where
// the frame has pixels), drawn as a black shadow or an outline, and stored in
// their own file (the sprite file's name with a "c" appended).
#pragma once
#include <cstddef>
#include <cstdint>

struct Sprite;

struct CompiledFrame {
  uint16_t width = 0, height = 0;
  int16_t hotX = 0, hotY = 0;
  const uint8_t* data = nullptr;        // the span coding of all rows, one after the other
  const uint8_t* rowLengths = nullptr;  // bytes of each row's coding
  uint8_t* owned = nullptr;             // data and row lengths of a frame compiled in memory
};

struct CompiledSprite {
  int frameCount = 0;
  CompiledFrame** frames = nullptr;
  uint8_t* fileData = nullptr;  // null for a sprite compiled in memory
  size_t fileSize = 0;
};

// Null for a null sprite, one that is not direct colour, or a frame whose
// spans do not fit the format (more than 255 bytes a row, 40,960 a frame).
CompiledSprite* CompileSprite(const Sprite* sprite);
bool WriteCompiledSprite(const CompiledSprite* compiled, const char* path);
CompiledSprite* LoadCompiledSprite(const char* path);
CompiledSprite* LoadCompiledSpriteFromMemory(const uint8_t* data, size_t size);
void FreeCompiledSprite(CompiledSprite* compiled);
// Compiles every ".spr" file of a folder (and its folders when recurse is
// set) into the target folder; the number of files written.
int CompileSpriteFolder(const char* sourceFolder, const char* targetFolder, bool recurse);

void GetCompiledFrameSize(const CompiledSprite* c, int n, int* width, int* height);
void GetCompiledFrameHotSpot(const CompiledSprite* c, int n, int* x, int* y);
void GetCompiledMaxFrameSize(const CompiledSprite* c, int* width, int* height);
bool CompiledHitTest(const CompiledSprite* c, int n, int x, int y, int px, int py);
void DrawCompiledFrame(const CompiledSprite* c, int n, int x, int y);
void DrawCompiledOutline(const CompiledSprite* c, int n, int x, int y, uint16_t colour, int width, int alpha);
// Writes 0 over the spans of frame n into one 16-bit row per frame row.
void CompiledFrameToRows(const CompiledSprite* c, int n, uint16_t** rows);
