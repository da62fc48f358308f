/*
 * Sets the display mode through a replaceable device, owns the 16-bit back buffer that drawing
 * goes into, and hands finished frames to the window. InitDisplay runs first: it sets a mode,
 * records the values and marks the display ready, after which SetDisplayMode can fall back to the
 * recorded mode when a new one fails. Mode changes pass through SetDisplayModeNow, which tears
 * down the old mode, picks one of the window kinds, makes surfaces for stretched output and builds
 * a new back buffer. Present then copies that buffer out and, if the device reports trouble, sets
 * the mode again or restores the surfaces. The shared state is g_display, g_backBuffer and the
 * screen size globals.
 */
#include "client/src/render/Display.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/Stage.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "platform/window/window.h"

namespace {

DisplayState g_display;
// Null selects the SDL device; Device() checks this on each call, so a replacement takes effect at
// once.
plat::DisplayDevice* g_device = nullptr;
uint16_t* g_dib = nullptr;  // the back buffer's pixel memory, stored bottom-up

plat::DisplayDevice* Device() { return g_device ? g_device : plat::SdlDisplayDevice(); }

plat::PixelFormat DisplayPixelFormat() { return g_displayIsRGB565 ? plat::PixelFormat::kRgb565 : plat::PixelFormat::kRgb555; }

// Takes the rectangle FitRect produced, not the raw output area, so the scale covers the picture
// without its bars: 800 game pixels fitted to 1440 give scaleX 1.8.
void SetOutputScale(int gameW, int gameH, const plat::DisplayRect& fitted) {
  g_display.fittedWidth = fitted.Width();
  g_display.fittedHeight = fitted.Height();
  g_display.scaleX = static_cast<float>(fitted.Width()) / static_cast<float>(gameW);
  g_display.scaleY = static_cast<float>(fitted.Height()) / static_cast<float>(gameH);
}

void FreeBackBuffer() {
  if (!g_defaultBackBuffer) return;
  // g_backBuffer may have been pointed at another bitmap; it is cleared only when it would
  // otherwise dangle.
  if (g_backBuffer == g_defaultBackBuffer) g_backBuffer = nullptr;
  FreeBitmap16(g_defaultBackBuffer);
  g_defaultBackBuffer = nullptr;
  // The header's rows only point into this block, so the pixels are released separately.
  std::free(g_dib);
  g_dib = nullptr;
}

// A header without pixels whose rows point into a bottom-up pixel block.
void CreateBackBuffer(int w, int h) {
  FreeBackBuffer();
  Bitmap16* b = CreateBitmap16Header(w, h);
  g_dib = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(w) * h, sizeof(uint16_t)));
  if (!b || !g_dib) {
    FreeBitmap16(b);
    std::free(g_dib);
    g_dib = nullptr;
    return;
  }
  // Row 0 is the last row in memory: at 800x600 rows[0] starts at pixel 599 * 800 = 479200 and
  // rows[599] at 0. Code that goes through rows need not know the order.
  for (int r = 0; r < h; ++r) b->rows[r] = g_dib + static_cast<size_t>(h - 1 - r) * w;
  b->bottomUp = 1;
  g_backBuffer = g_defaultBackBuffer = b;
}

void ShutdownDirectDraw() {
  Device()->ReleaseSurfaces();
  // kind still describes the mode being left, because SetDisplayModeNow stores the new one only
  // after success.
  if (g_display.kind != kDisplayWindowed) Device()->RestoreDesktopMode();
  g_display.created = false;
}

// A surface that cannot be made: the box, and the run ends once started.
bool FailSurface(const std::string& text) {
  Device()->ReleaseSurfaces();
  Device()->RestoreDesktopMode();
  plat::MessageBox(g_window.window, text.substr(0, 127).c_str(), "Error", plat::MsgBoxButtons::kOk);
  return false;
}

void EndRunWithoutDisplay() {
  // The game cannot be shown any more: leave through the quit path.
  if (g_display.ready) RequestStage(&g_logoStage, 2);
}

// Tiles the border picture over the whole output area by borrowing the back buffer: it is rebuilt
// at output size, painted, handed to the device, then rebuilt at game size. Whatever frame it held
// is lost, and the clip rectangle ends up as the full game screen.
void PaintBorderBackground(int w, int h, int outW, int outH) {
  if (!g_display.border) return;
  CreateBackBuffer(outW, outH);
  g_screenWidth = outW;
  g_screenHeight = outH;
  ClearScreen(0, 0, 0);
  SetClipRect(0, 0, outW - 1, outH - 1);
  const Bitmap16* b = g_display.border;
  // Rounded up so a partial tile covers the remainder: a 1920 wide output with an 800 wide picture
  // needs (1920 + 799) / 800 = 3 columns.
  int cols = (outW + b->width - 1) / b->width, rows = (outH + b->height - 1) / b->height;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) b->Draw(i * b->width, j * b->height, 256, 0);
  if (g_defaultBackBuffer) Device()->SetBorderBackground(g_defaultBackBuffer->rows, outW, outH);
  CreateBackBuffer(w, h);
  g_screenWidth = w;
  g_screenHeight = h;
  ClearScreen(0, 0, 0);
  SetClipRect(0, 0, w - 1, h - 1);
}

bool SetModeWindowed(int w, int h, int outW, int outH, int stretch) {
  int dw = 0, dh = 0;
  Device()->GetDesktopSize(&dw, &dh);
  // A desktop size of 0 or less counts as unknown and leaves the requested size unclamped.
  int areaW = dw > 0 ? std::min(outW, dw) : outW, areaH = dh > 0 ? std::min(outH, dh) : outH;
  if (!Device()->SetWindowed(g_window.window, areaW, areaH, g_display.resizable)) return false;
  SetOutputScale(w, h, FitRect(stretch, w, h, areaW, areaH));
  return true;
}

bool SetModeExclusive(int w, int h, int bpp, int outW, int outH, int stretch) {
  // A window embedded in a parent cannot take over the screen.
  if (g_window.parent) return false;
  int dw = 0, dh = 0;
  Device()->GetDesktopSize(&dw, &dh);
  if (dw > 0) outW = std::min(outW, dw);
  if (dh > 0) outH = std::min(outH, dh);
  SetOutputScale(w, h, FitRect(stretch, w, h, outW, outH));
  return Device()->SetExclusive(g_window.window, outW, outH, bpp);
}

bool SetModeBorderless(int w, int h, int outW, int outH, int stretch) {
  if (g_window.parent) return false;
  int dw = 0, dh = 0;
  Device()->GetDesktopSize(&dw, &dh);
  if (dw > 0) outW = std::min(outW, dw);
  if (dh > 0) outH = std::min(outH, dh);
  if (!Device()->SetBorderless(g_window.window, outW, outH)) return false;
  SetOutputScale(w, h, FitRect(stretch, w, h, outW, outH));
  return true;
}

// Sets a mode without any fallback. A false return may come after the old mode was already torn
// down, so a caller that had a working display must set one again, as SetDisplayMode does.
bool SetDisplayModeNow(int w, int h, int bpp, int kind, int outW, int outH, int stretch) {
  if (kind < 0 || kind > 3 || w < 1 || h < 1) return false;
  if (g_display.created) {
    if (g_window.parent) return false;
    ShutdownDirectDraw();
  }
  // An output size of 0 means the game's own size.
  if (outW == 0) outW = w;
  if (outH == 0) outH = h;
  if (!g_window.window) return false;
  plat::DisplayDevice* device = Device();
  // Asked once and then kept until ShutdownDisplay. An answer other than 15 or 16 leaves -1, so
  // the next mode change asks again, and RGB555 is used meanwhile.
  if (g_display.format == -1) {
    int format = device->QueryFormat();
    if (format == 16 || format == 15) g_display.format = format;
    g_displayIsRGB565 = format == 16 ? 1 : 0;
  }
  bool ok = kind == 0   ? SetModeWindowed(w, h, outW, outH, stretch)
            : kind == 1 ? SetModeExclusive(w, h, bpp, outW, outH, stretch)
            : kind == 2 ? SetModeBorderless(w, h, outW, outH, stretch)
                        : false;
  if (ok) {
    g_display.destination = FitRect(stretch, w, h, outW, outH);
    std::string failure;
    // Surfaces serve the stretched path of Present; with stretch 0 it uses PresentPlain and none
    // are made here.
    if (stretch && !device->CreateSurfaces(g_window.window, w, h, outW, outH, DisplayPixelFormat(), &failure))
      return FailSurface(failure);
    device->SetFormat(DisplayPixelFormat());
    g_screenWidth = w;
    g_screenHeight = h;
    CreateBackBuffer(w, h);
    // Must be stored before UpdateScreenRect, which chooses between the client area and the
    // desktop by kind.
    g_display.kind = kind;
    g_display.stretch = stretch;
    g_display.created = true;
    UpdateScreenRect();
    return true;
  }
  device->ReleaseSurfaces();
  return false;
}

}  // namespace

Bitmap16* g_blankPicture = nullptr;

const DisplayState& GetDisplayState() { return g_display; }

void SetDisplayDevice(plat::DisplayDevice* device) { g_device = device; }

// With keepAspect, 800x600 in 1920x1080 is narrower than the area, so height fills: m = 1080 * 800
// / 600 = 1440, left = 240, giving 240..1680. In 600x600 it is wider, so width fills: m = 450, top
// = 75. Without keepAspect a picture larger than the area gets negative offsets, such as left =
// -100 for 800 in 600.
plat::DisplayRect FitRect(bool keepAspect, int srcW, int srcH, int dstW, int dstH) {
  if (keepAspect) {
    if (static_cast<float>(srcW) / srcH > static_cast<float>(dstW) / dstH) {
      int m = static_cast<int>(dstW * (static_cast<float>(srcH) / srcW));
      int top = static_cast<int>((dstH - m) * 0.5);
      return {0, top, dstW, top + m};
    }
    int m = dstH * srcW / srcH;
    int left = static_cast<int>((dstW - m) * 0.5);
    return {left, 0, left + m, dstH};
  }
  int left = static_cast<int>((dstW - srcW) * 0.5), top = static_cast<int>((dstH - srcH) * 0.5);
  return {left, top, left + srcW, top + srcH};
}

bool SetDisplayMode(int w, int h, int bpp, int kind, int outW, int outH, int stretch) {
  if (!g_display.ready) return SetDisplayModeNow(w, h, bpp, kind, outW, outH, stretch);
  const DisplayState& c = g_display;
  if (w == c.width && h == c.height && bpp == c.bpp && kind == c.kind && outW == c.outWidth &&
      outH == c.outHeight && stretch == c.stretch)
    return true;
  // On failure c still holds the last recorded values, since kind and stretch change only on
  // success, so they can be used to go back. The result is false even when going back works.
  if (SetDisplayModeNow(w, h, bpp, kind, outW, outH, stretch)) return true;
  if (!SetDisplayModeNow(c.width, c.height, c.bpp, c.kind, c.outWidth, c.outHeight, c.stretch)) {
    EndRunWithoutDisplay();
    return false;
  }
  PaintBorderBackground(c.width, c.height, c.outWidth ? c.outWidth : c.width, c.outHeight ? c.outHeight : c.height);
  return false;
}

bool InitDisplay(int w, int h, int bpp, int kind, int outW, int outH, int stretch, const Bitmap16* borderPicture) {
  DetectSSE2();
  DetectMMX();
  bool ok = SetDisplayMode(w, h, bpp, kind, outW, outH, stretch);
  // Comes after the mode call because that is where g_displayIsRGB565 gets settled.
  SelectPixelOps();
  if (!ok) return false;
  // Recorded only after success, as the values that later fallbacks, SetWindowMode and surface
  // recovery use. SetDisplayModeNow has already stored kind and stretch.
  g_display.width = w;
  g_display.height = h;
  g_display.bpp = bpp;
  g_display.outWidth = outW;
  g_display.outHeight = outH;
  ClearScreen(0, 0, 0);
  SetClipRect(0, 0, w - 1, h - 1);
  if (outW != 0 || outH != 0) {
    FreeBitmap16(g_display.border);
    // A private copy, so the display can free it without touching the caller's picture.
    g_display.border = borderPicture ? CloneBitmap16(borderPicture) : nullptr;
    PaintBorderBackground(w, h, outW, outH);
  }
  // Set last: until then a failed mode has no recorded one to return to, and EndRunWithoutDisplay
  // requests no stage.
  g_display.ready = true;
  return true;
}

bool SetWindowMode(int kind) {
  const DisplayState& c = g_display;
  return SetDisplayMode(c.width, c.height, c.bpp, kind, c.outWidth, c.outHeight, c.stretch);
}

int GetWindowMode() { return g_display.kind; }

void GetScreenSize(int* width, int* height) { Device()->GetDesktopSize(width, height); }

void SetWindowResizable(bool flag) {
  if (flag == g_display.resizable) return;
  g_display.resizable = flag;
  if (g_window.window && g_display.created && g_display.kind == kDisplayWindowed) {
    // Applies the new flag at the current client size, so the window does not jump back to its
    // configured size.
    plat::DisplayRect r = Device()->ClientRect(g_window.window);
    Device()->SetWindowed(g_window.window, r.Width(), r.Height(), flag);
  }
}

void ShutdownDisplay() {
  FreeBitmap16(g_display.border);
  g_display.border = nullptr;
  if (g_display.created) ShutdownDirectDraw();
  FreeBackBuffer();
  // FreeBackBuffer leaves a g_backBuffer that points at another bitmap, so it is cleared here too.
  g_backBuffer = nullptr;
  g_display.created = g_display.ready = false;
  g_display.format = -1;  // asked again by a later initialisation
}

bool RestoreSurfaces() {
  if (!Device()->RestoreSurfaces()) return false;
  const DisplayState& c = g_display;
  // The border has to be handed over again after a restore. With a border set this also replaces
  // the back buffer with a blank one.
  PaintBorderBackground(c.width, c.height, c.outWidth ? c.outWidth : c.width, c.outHeight ? c.outHeight : c.height);
  return true;
}

void Present() {
  if (!g_display.created || !g_defaultBackBuffer || !g_window.window) return;
  const Bitmap16* b = g_defaultBackBuffer;
  plat::DisplayDevice* device = Device();
  if (!g_display.stretch) {
    device->PresentPlain(g_window.window, b->rows, b->width, b->height, {0, 0, b->width, b->height},
                         g_display.destination.left, g_display.destination.top);
    return;
  }
  plat::PresentResult r = device->PresentStretched(b->rows, b->width, b->height, g_display.destination);
  if (r == plat::PresentResult::kOk) return;
  // Sets the recorded mode afresh, which builds a blank back buffer; this frame is dropped and
  // drawing resumes with the next one.
  if (r == plat::PresentResult::kWrongMode) {
    const DisplayState& c = g_display;
    if (!SetDisplayModeNow(c.width, c.height, c.bpp, c.kind, c.outWidth, c.outHeight, c.stretch))
      EndRunWithoutDisplay();
    return;
  }
  if (!RestoreSurfaces()) {
    // Lost surfaces that cannot be had again leave nothing to show the game in.
    FailSurface("CreateSurface FAILED");
    g_display.created = false;
    EndRunWithoutDisplay();
  }
}

void PresentRect(int x, int y, int width, int height) {
  if (!g_display.created || !g_defaultBackBuffer || !g_window.window) return;
  const Bitmap16* b = g_defaultBackBuffer;
  // Clips to the back buffer: x = -10 with width 50 becomes columns 0 to 39. A rectangle wholly
  // outside is skipped.
  int l = std::max(x, 0), t = std::max(y, 0);
  int r = std::min(x + width, b->width), btm = std::min(y + height, b->height);
  if (l >= r || t >= btm) return;
  Device()->PresentPlain(g_window.window, b->rows, b->width, b->height, {l, t, r, btm}, 0, 0);
}

// Undoes the placement and then the scale: with destination.left 240 and scaleX 1.8, x = 1140
// becomes 900 / 1.8 = 500. Nothing is clamped, so points in the bars come out negative or beyond
// the game size.
void ScreenToGame(int* x, int* y) {
  *x = static_cast<int16_t>(static_cast<int>((*x - g_display.destination.left) / g_display.scaleX));
  *y = static_cast<int16_t>(static_cast<int>((*y - g_display.destination.top) / g_display.scaleY));
}

// Shrinks a windowed client area to the fitted picture, so no bars remain: 800x600 with stretch,
// sized to 1000x600, becomes 800x600 again. Without stretch the window returns to the game's size.
// False means the window was left alone.
bool FitWindowToSize(int width, int height, bool fromSizing) {
  const DisplayState& c = g_display;
  if (c.kind != kDisplayWindowed || c.outWidth <= 0 || c.outHeight <= 0 || !g_window.window) return false;
  // Already at the configured output size, which this function never changes, so there is nothing
  // to refit.
  if (width == c.outWidth && height == c.outHeight) return false;
  if (fromSizing && !c.resizable) return false;
  if (width <= 0 || height <= 0) return false;
  plat::DisplayRect fitted = FitRect(c.stretch, c.width, c.height, width, height);
  SetOutputScale(c.width, c.height, fitted);
  Device()->ResizeClient(g_window.window, fitted.Width(), fitted.Height());
  return true;
}

void UpdateScreenRect() {
  if (!g_window.window) return;
  if (g_display.kind != kDisplayWindowed) {
    int w = 0, h = 0;
    Device()->GetDesktopSize(&w, &h);
    g_display.screen = {0, 0, w, h};
  } else {
    g_display.screen = Device()->ClientRect(g_window.window);
  }
}

bool IsRgb555Display() { return g_displayIsRGB565 == 0; }
