// The SDL presentation device under the dummy video driver: what a stretched
// frame leaves on the window, read back from the renderer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/window/window.h"

namespace {

struct Picture {
  std::vector<uint16_t> pixels;
  std::vector<const uint16_t*> rows;
  Picture(int w, int h, uint16_t colour) : pixels(static_cast<size_t>(w) * h, colour) {
    for (int r = 0; r < h; ++r) rows.push_back(&pixels[static_cast<size_t>(r) * w]);
  }
};

// A 4 x 3 red game picture in a 16 x 9 window whose border is green: the
// border shows beside the picture when it leaves room, and never over it.
TEST(SdlDisplay, StretchedFrameShowsTheBorderBesideTheGameOnly) {
  plat::ResetMessageQueue();
  plat::WindowParams p;
  p.title = "display";
  p.width = 16;
  p.height = 9;
  plat::Window* window = plat::Window::Create(p, plat::DefaultWindowProc);
  ASSERT_NE(window, nullptr);
  plat::DisplayDevice* device = plat::SdlDisplayDevice();
  std::string failure;
  ASSERT_TRUE(device->CreateSurfaces(window, 4, 3, 16, 9, plat::PixelFormat::kRgb565, &failure)) << failure;
  const uint16_t kGreen = 0x07E0, kRed = 0xF800;
  Picture border(16, 9, kGreen), game(4, 3, kRed);
  device->SetBorderBackground(border.rows.data(), 16, 9);
  int cw = 0, ch = 0;
  SDL_GetWindowSize(window->sdl(), &cw, &ch);
  ASSERT_EQ(cw, 16);
  ASSERT_EQ(ch, 9);
  struct {
    plat::DisplayRect dest;
    int x;
    uint16_t expected;
  } cases[] = {
      {{2, 0, 14, 9}, 0, kGreen}, {{2, 0, 14, 9}, 1, kGreen}, {{2, 0, 14, 9}, 2, kRed},
      {{2, 0, 14, 9}, 13, kRed},  {{2, 0, 14, 9}, 14, kGreen}, {{0, 0, 16, 9}, 0, kRed},
      {{0, 0, 16, 9}, 15, kRed},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(device->PresentStretched(game.rows.data(), 4, 3, c.dest), plat::PresentResult::kOk);
    std::vector<uint16_t> shown(16 * 9);
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window->sdl()), nullptr, SDL_PIXELFORMAT_RGB565, shown.data(), 32), 0)
        << SDL_GetError();
    EXPECT_EQ(shown[4 * 16 + c.x], c.expected) << "column " << c.x << " with the picture from " << c.dest.left;
  }
  device->ReleaseSurfaces();
  plat::Window::Destroy(window);
  plat::ResetMessageQueue();
}

}  // namespace
