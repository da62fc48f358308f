// Pixels, lines and rectangles in one colour at an alpha, clipped against
// the clip rectangle and written through the pixel table in use.
#pragma once
#include <cstdint>

void DrawHLine(int x1, int x2, int y, uint16_t colour, int alpha);
void DrawVLine(int x, int y1, int y2, uint16_t colour, int alpha);
// Columns x .. x + width (inclusive), rows y .. y + height - 1.
void FillRectAlpha(int x, int y, int width, int height, uint16_t colour, int alpha);
void PutPixelBlend(int x, int y, uint16_t colour, int alpha);
void DrawLine(int x1, int y1, int x2, int y2, uint16_t colour, int alpha);
void FillDiamond(int x1, int y1, int x2, int y2, uint16_t colour, int alpha);
// A two-colour rounded frame: black inside, (255, 246, 213) one pixel outside.
void DrawRoundRectFrame(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
