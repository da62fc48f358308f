#include "client/src/render/Display.h"

#include "client/src/core/AppState.h"
#include "client/src/render/Bitmap16.h"
#include "platform/display/display.h"

namespace {
plat::Display* g_display = nullptr;
int g_windowMode = kDisplayWindowed;
}  // namespace

bool InitDisplay(int width, int height, int bits, int mode, int outWidth, int outHeight, int stretch,
                 Bitmap16* border) {
  if (!g_window.window || width <= 0 || height <= 0) return false;
  plat::Display::Destroy(g_display);
  auto kind = mode == kDisplayFullScreen ? plat::DisplayKind::kFullScreen
            : mode == kDisplayBorderless ? plat::DisplayKind::kBorderless
                                         : plat::DisplayKind::kWindowed;
  g_display = plat::Display::Create(g_window.window, width, height, plat::PixelFormat::kRgb565, kind);
  if (!g_display) return false;
  g_windowMode = mode;
  if (!g_backBuffer || g_backBuffer->width != width || g_backBuffer->height != height) {
    FreeBitmap16(g_backBuffer);
    g_backBuffer = Bitmap16::Create(width, height);
  }
  g_screenWidth = width;
  g_screenHeight = height;
  SetClipRect(0, 0, width, height);
  return true;
}

void ShutdownDisplay() {
  plat::Display::Destroy(g_display);
  g_display = nullptr;
  FreeBitmap16(g_backBuffer);
  g_backBuffer = nullptr;
}

void Present() {
  if (g_display && g_backBuffer) g_display->Present(g_backBuffer->pixels, g_backBuffer->pitch);
}

int GetWindowMode() { return g_windowMode; }
bool IsRgb555Display() { return g_display && g_display->format() == plat::PixelFormat::kRgb555; }
void FitWindowToSize(int width, int height, bool repaint) {}
void UpdateScreenRect() {}
