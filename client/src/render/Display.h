// Display modes and presentation of the back buffer.
#pragma once

struct Bitmap16;

enum DisplayMode { kDisplayWindowed = 0, kDisplayFullScreen = 1, kDisplayBorderless = 2 };

// Sizes the game window, makes the back buffer and the presentation.
bool InitDisplay(int width, int height, int bits, int mode, int outWidth, int outHeight, int stretch,
                 Bitmap16* border);
void ShutdownDisplay();
void Present();
int GetWindowMode();
bool IsRgb555Display();
void FitWindowToSize(int width, int height, bool repaint);
void UpdateScreenRect();
