// 16-bit pictures and the back buffer every drawing call writes into.
#pragma once
#include <cstdint>

struct Bitmap16 {
  int width = 0;
  int height = 0;
  int pitch = 0;  // pixels per row
  uint16_t* pixels = nullptr;

  static Bitmap16* Create(int width, int height);
  // Draws the picture stretched over the rectangle of the back buffer.
  void DrawScaled(int x, int y, int width, int height, int alpha) const;
};
void FreeBitmap16(Bitmap16* bitmap);

struct ClipRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom inclusive
};

extern Bitmap16* g_backBuffer;
extern ClipRect g_clipRect;

// The clip rectangle from a right and bottom given as exclusive, kept inside the back buffer.
void SetClipRect(int left, int top, int right, int bottom);
void ClearScreen(int r, int g, int b);
// A pixel of the display's format.
uint16_t MakeColor(int r, int g, int b);
