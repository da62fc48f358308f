// 16-bit pictures in the display's pixel format, the back buffer every
// drawing call writes into, and the one clip rectangle.
#pragma once
#include <cstdint>

#include "client/src/render/PixelOps.h"

struct Bitmap16 {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t bottomUp = 0;       // 1 when row 0 is the last row of the pixel block
  uint16_t* pixels = nullptr; // owned pixel block; null for the back buffer
  uint16_t** rows = nullptr;  // height row pointers (in the same heap block as the header)
  // Rows of room above and below the picture in its pixel block (pictures
  // made to scroll): the picture then starts anywhere in the block.
  int32_t spareRows = 0;

  // Draws the whole picture with its top-left corner at x, y (alpha 0..256).
  void Draw(int x, int y, int alpha, int mirror) const;
  void DrawScaled(int x, int y, int width, int height, int alpha, int mirror) const;
  void DrawAdditive(int x, int y, int factor, int mirror) const;
  void DrawScaledAdditive(int x, int y, int width, int height, int factor, int mirror) const;
  // Draws only where the mask picture is non-zero.
  void DrawMasked(const Bitmap16* mask, int x, int y, int width, int height, int alpha, int mirror,
                  int spanMode) const;
  // count pixels of row `row` from column x onto the same place of the back buffer.
  void DrawRowSpan(int alpha, int x, int row, int count) const;
};

Bitmap16* CreateBitmap16(int width, int height, int bottomUp);
// A top-down picture with spareRows rows of room above and below it, which
// ScrollBitmap16 scrolls by moving where the picture starts in its block
// instead of moving its pixels (they move only when it reaches an end).
Bitmap16* CreateScrollingBitmap16(int width, int height, int spareRows);
// A header with its row table but no pixel block (the back buffer's form).
Bitmap16* CreateBitmap16Header(int width, int height);
void FreeBitmap16(Bitmap16* bitmap);
Bitmap16* CloneBitmap16(const Bitmap16* bitmap);
void CopyBitmap16Into(const Bitmap16* source, Bitmap16** target);
Bitmap16* CropBitmap16(const Bitmap16* bitmap, int x1, int y1, int x2, int y2);
// Moves the picture by dx, dy; the strips it uncovers keep their pixels.
void ScrollBitmap16(Bitmap16* bitmap, int dx, int dy);

struct ClipRect {
  int32_t left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  int32_t width = 0, height = 0;
};

// The result of clipping a box against the clip rectangle.
struct VisibleBox {
  int skippedColumns = 0, skippedRows = 0;
  int firstColumn = 0, firstRow = 0;
  int columns = 0, rows = 0;
};

extern Bitmap16* g_backBuffer;         // the render target
extern Bitmap16* g_defaultBackBuffer;  // the display's back buffer
extern ClipRect g_clipRect;
// g_screenWidth and g_screenHeight (the game picture's size) live with the
// application state.

void SetRenderTarget(Bitmap16* bitmap);
void ResetRenderTarget();
void SetClipRect(int left, int top, int right, int bottom);
bool IsInClip(int x, int y);
void ClearScreen(int red, int green, int blue);
// 0 when nothing of the w x h box at x, y is visible, 2 when a part is.
int ClipBox(int y, int x, int w, int h, VisibleBox* out);
