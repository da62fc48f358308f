// Display modes and presentation: the game window in one of three modes, the
// back buffer over its own pixel memory, and the composed frame shown every
// render step.
#pragma once
#include <cstdint>

#include "platform/display/display.h"

struct Bitmap16;

enum DisplayMode { kDisplayWindowed = 0, kDisplayFullScreen = 1, kDisplayBorderless = 2 };

// The display state (main thread).
struct DisplayState {
  int width = 800, height = 600, bpp = 16;  // the current values
  int outWidth = -1, outHeight = -1;
  int kind = kDisplayWindowed;
  int stretch = 0;
  plat::DisplayRect destination;  // where the game picture lies in the output area
  plat::DisplayRect screen;       // the output area on the desktop
  float scaleX = 1.0f, scaleY = 1.0f;
  int fittedWidth = 0, fittedHeight = 0;
  int format = -1;  // 16 RGB565, 15 RGB555, -1 not yet asked
  Bitmap16* border = nullptr;
  bool created = false, ready = false, resizable = false;
};
const DisplayState& GetDisplayState();

bool InitDisplay(int width, int height, int bpp, int kind, int outWidth, int outHeight, int stretch,
                 const Bitmap16* borderPicture);
bool SetDisplayMode(int width, int height, int bpp, int kind, int outWidth, int outHeight, int stretch);
bool SetWindowMode(int kind);
int GetWindowMode();
// The size of the primary screen (the desktop), whatever the window shows.
void GetScreenSize(int* width, int* height);
void SetWindowResizable(bool flag);
void ShutdownDisplay();
void Present();
void PresentRect(int x, int y, int width, int height);
bool RestoreSurfaces();
void ScreenToGame(int* x, int* y);
bool FitWindowToSize(int width, int height, bool fromSizing);
void UpdateScreenRect();
// The picture rectangle of a srcW x srcH picture in a dstW x dstH area,
// keeping its aspect (filling one side) or its size (centred).
plat::DisplayRect FitRect(bool keepAspect, int srcW, int srcH, int dstW, int dstH);
bool IsRgb555Display();

// Text on the back buffer in a small built-in face (the debug console's).
void SetGdiTextColor(int red, int green, int blue);
void GdiTextOutF(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The border picture of wide outputs: the blank picture named in the
// display-mode table, loaded at start-up (null until then).
extern Bitmap16* g_blankPicture;

// The desktop behind the display (the SDL device unless a test puts its own).
void SetDisplayDevice(plat::DisplayDevice* device);
