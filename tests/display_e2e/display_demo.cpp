// Shows a known game picture of 800 x 600 (four coloured quadrants in a white
// frame) in a window whose output is 1280 x 720, stretched, with a tiled
// border picture in the side bars, until the window is closed or the
// program is ended. Prints "presented" once the first frame is shown.
#include <csignal>
#include <cstdio>

#include "client/src/core/AppState.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Display.h"
#include "client/src/render/Primitives.h"
#include "platform/sys/clock.h"
#include "platform/window/window.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main() {
  std::signal(SIGTERM, OnSignal);
  plat::WindowParams params;
  params.title = "display demo";
  params.width = 1280;
  params.height = 720;
  params.borderless = false;
  g_window.window = plat::Window::Create(params, plat::DefaultWindowProc);
  if (!g_window.window) return 1;
  g_window.window->Show(true);
  // The border tile: teal.
  Bitmap16* border = CreateBitmap16(32, 32, 0);
  if (!InitDisplay(800, 600, 16, kDisplayWindowed, 1280, 720, 1, nullptr)) return 1;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) border->rows[y][x] = MakeColor(0, 128, 128);
  if (!InitDisplay(800, 600, 16, kDisplayWindowed, 1280, 720, 1, border)) return 1;
  FreeBitmap16(border);
  FillRectAlpha(0, 0, 399, 300, MakeColor(255, 0, 0), 256);
  FillRectAlpha(400, 0, 399, 300, MakeColor(0, 255, 0), 256);
  FillRectAlpha(0, 300, 399, 300, MakeColor(0, 0, 255), 256);
  FillRectAlpha(400, 300, 399, 300, MakeColor(255, 255, 0), 256);
  bool told = false;
  while (!g_stop) {
    plat::Message m;
    while (plat::PeekMessage(&m, true))
      if (m.message == plat::kMsgQuit || m.message == plat::kMsgClose) g_stop = 1;
    Present();
    if (!told) {
      std::fprintf(stderr, "presented\n");
      told = true;
    }
    plat::Sleep(20);
  }
  ShutdownDisplay();
  plat::Window::Destroy(g_window.window);
  return 0;
}
