/*
 * Draws a sprite as the mouse cursor on the back buffer and can undo that drawing. One file-wide
 * record holds the sprite, its frame, the pixels copied from under the cursor and the rectangle
 * they came from. SaveCursorBackground has to run before DrawCursor, since a copy taken later
 * would contain the cursor itself, and RestoreCursorBackground then writes the copied pixels back.
 */
#include "client/src/ui/MouseCursor.h"

#include <cstring>

#include "client/src/core/InputDevice.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Sprite.h"

namespace {
void DefaultDraw(const Sprite* sprite, int frame, int x, int y) { DrawSpriteFrame(sprite, frame, x, y, 256, 0); }

struct MouseCursor {
  bool shown = false;
  bool saved = false;
  Sprite* sprite = nullptr;
  int frame = 0;
  int savedX = 0, savedY = 0, savedW = 0, savedH = 0;
  Bitmap16* background = nullptr;
  void (*draw)(const Sprite*, int, int, int) = DefaultDraw;
} g_cursor;

// Restores first, because the saved pixels lie in the bitmap that is freed next. A frame out of
// range or without size leaves no bitmap, so nothing is saved for it.
void ChangeFrame(Sprite* sprite, int frame) {
  RestoreCursorBackground();
  FreeBitmap16(g_cursor.background);
  g_cursor.background = nullptr;
  g_cursor.sprite = sprite;
  g_cursor.frame = frame;
  if (sprite && frame >= 0 && frame < sprite->frameCount) {
    int w = 0, h = 0;
    GetSpriteFrameSize(sprite, frame, &w, &h);
    if (w > 0 && h > 0) g_cursor.background = CreateBitmap16(w, h, 0);
  }
}
}  // namespace

void SetCursorSprite(Sprite* sprite) { ChangeFrame(sprite, 0); }

void SetCursorFrame(int frame) {
  if (g_cursor.sprite) ChangeFrame(g_cursor.sprite, frame);
}

void ShowGameCursor() { g_cursor.shown = true; }

// Dropping saved as well turns a later RestoreCursorBackground into a no-op.
void HideGameCursor() { g_cursor.shown = g_cursor.saved = false; }

void SetCursorDrawFunction(void (*draw)(const Sprite*, int, int, int)) { g_cursor.draw = draw ? draw : DefaultDraw; }

void SaveCursorBackground() {
  if (!g_cursor.shown || !g_cursor.sprite || !g_cursor.background || !g_backBuffer) return;
  int x, y, hx = 0, hy = 0;
  GetCursorPos(&x, &y);
  GetSpriteFrameHotSpot(g_cursor.sprite, g_cursor.frame, &hx, &hy);
  int left = x - hx, top = y - hy;
  int right = left + g_cursor.background->width, bottom = top + g_cursor.background->height;
  // Clips to the back buffer: with the mouse at x 2, a hot spot of 4 and a width of 32, left is -2
  // and right 30, so 30 columns are saved from column 0.
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > g_backBuffer->width) right = g_backBuffer->width;
  if (bottom > g_backBuffer->height) bottom = g_backBuffer->height;
  if (left >= right || top >= bottom) return;
  g_cursor.savedX = left, g_cursor.savedY = top, g_cursor.savedW = right - left, g_cursor.savedH = bottom - top;
  for (int r = 0; r < g_cursor.savedH; ++r)
    std::memcpy(g_cursor.background->rows[r], g_backBuffer->rows[top + r] + left, g_cursor.savedW * 2);
  g_cursor.saved = true;
}

void DrawCursor() {
  if (!g_cursor.shown || !g_cursor.sprite) return;
  int x, y;
  GetCursorPos(&x, &y);
  g_cursor.draw(g_cursor.sprite, g_cursor.frame, x, y);
}

void RestoreCursorBackground() {
  if (!g_cursor.saved) return;
  // Cleared before the pointer checks, so one save is restored at most once.
  g_cursor.saved = false;
  if (!g_backBuffer || !g_cursor.background) return;
  for (int r = 0; r < g_cursor.savedH; ++r)
    std::memcpy(g_backBuffer->rows[g_cursor.savedY + r] + g_cursor.savedX, g_cursor.background->rows[r], g_cursor.savedW * 2);
}

void FreeCursor() {
  g_cursor.saved = false;
  FreeBitmap16(g_cursor.background);
  g_cursor.background = nullptr;
  g_cursor.sprite = nullptr;
  g_cursor.shown = false;
}
