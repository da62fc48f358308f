/*
 * Puts 16-bit pictures on an SDL window through one renderer and two streaming textures, one for
 * the game picture and one for the border behind it. CreateSurfaces builds all three for
 * PresentStretched, which uploads the picture, scales its destination to the window and shows the
 * frame. PresentPlain needs no such call: it makes the renderer and game texture on demand through
 * the same Ensure helpers. The remembered window, sizes and format let RestoreSurfaces rebuild
 * what was lost.
 */
#include "platform/display/display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/window/window.h"

namespace plat {
namespace {

uint32_t SdlFormat(PixelFormat f) { return f == PixelFormat::kRgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555; }

class SdlDevice final : public DisplayDevice {
 public:
  int QueryFormat() override {
    // Any desktop presents 16-bit textures in either layout; RGB565 unless
    // the run asks for RGB555 (PLAT_DISPLAY_FORMAT=555).
    const char* forced = std::getenv("PLAT_DISPLAY_FORMAT");
    if (forced && std::strcmp(forced, "555") == 0) return 15;
    // Makes the run behave like a desktop without a 16-bit mode; unset or with another value, the
    // variable leaves RGB565.
    if (forced && std::strcmp(forced, "none") == 0) return 0;
    return 16;
  }

  void GetDesktopSize(int* width, int* height) override { plat::GetDesktopSize(width, height); }

  // Full screen is left first, and a failure there returns before other window properties change.
  // The position comes last because SDL centres the window by its current size.
  bool SetWindowed(Window* window, int width, int height, bool resizable) override {
    SDL_Window* w = window->sdl();
    if (SDL_SetWindowFullscreen(w, 0) != 0) return false;
    SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowResizable(w, resizable ? SDL_TRUE : SDL_FALSE);
    SDL_RestoreWindow(w);
    SDL_SetWindowSize(w, width, height);
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return true;
  }

  // The bit depth argument is ignored.
  bool SetExclusive(Window* window, int width, int height, int) override {
    SDL_Window* w = window->sdl();
    SDL_DisplayMode mode{};
    mode.w = width;
    mode.h = height;
    mode.format = 0;  // any depth: the streaming texture carries the 16-bit picture
    SDL_DisplayMode closest{};
    // SDL picks the closest mode at least as large as the request, so 640 x 480 may yield 800 x
    // 600; it returns null when every mode is smaller. An unknown display index falls back to
    // display 0.
    if (!SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(w) < 0 ? 0 : SDL_GetWindowDisplayIndex(w), &mode,
                                   &closest))
      return false;
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowSize(w, width, height);
    SDL_SetWindowPosition(w, 0, 0);
    // The mode must be set before full screen is entered, since SDL applies it on that switch.
    if (SDL_SetWindowDisplayMode(w, &closest) != 0) return false;
    return SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) == 0;
  }

  bool SetBorderless(Window* window, int width, int height) override {
    SDL_Window* w = window->sdl();
    if (SDL_SetWindowFullscreen(w, 0) != 0) return false;
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowResizable(w, SDL_FALSE);
    SDL_RestoreWindow(w);
    SDL_SetWindowSize(w, width, height);
    SDL_SetWindowPosition(w, 0, 0);
    SDL_SetWindowAlwaysOnTop(w, SDL_TRUE);
    return true;
  }

  // SetBorderless changes only the window, not the display mode, so there is nothing to put back
  // here.
  void RestoreDesktopMode() override {}

  // Starts by releasing everything, so it also serves to change size or format. A failure after
  // the renderer exists releases the partial set, and surfaces_ becomes true only when all parts
  // are there.
  bool CreateSurfaces(Window* window, int width, int height, int outWidth, int outHeight, PixelFormat format,
                      std::string* failure) override {
    ReleaseSurfaces();
    window_ = window;
    format_ = format;
    outW_ = outWidth;
    outH_ = outHeight;
    if (!EnsureRenderer()) {
      *failure = "CreateSurface FAILED";
      return false;
    }
    if (!EnsureGame(width, height)) {
      *failure = "CreateSurface OffScreen FAILED";
      ReleaseSurfaces();
      return false;
    }
    border_ = SDL_CreateTexture(renderer_, SdlFormat(format), SDL_TEXTUREACCESS_STREAMING, outWidth, outHeight);
    if (!border_) {
      *failure = "CreateSurface BlankBack FAILED";
      ReleaseSurfaces();
      return false;
    }
    // A new streaming texture has undefined contents; zero bytes are black in both RGB565 and
    // RGB555.
    ClearTexture(border_, outH_);
    ClearTexture(game_, gameH_);
    surfaces_ = true;
    return true;
  }

  // Textures belong to their renderer and so go first. The window, format and output size are
  // kept, but the game size is cleared.
  void ReleaseSurfaces() override {
    if (border_) SDL_DestroyTexture(border_);
    if (game_) SDL_DestroyTexture(game_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    border_ = game_ = nullptr;
    renderer_ = nullptr;
    surfaces_ = false;
    gameW_ = gameH_ = 0;
  }

  bool HasSurfaces() const override { return surfaces_; }

  // Call this while the game size is still recorded, not after ReleaseSurfaces, which sets it to 0
  // x 0. The new textures are black, so the border background has to be set again.
  bool RestoreSurfaces() override {
    if (!window_) return false;
    std::string failure;
    int w = gameW_, h = gameH_;
    return CreateSurfaces(window_, w, h, outW_, outH_, format_, &failure);
  }

  void SetBorderBackground(const uint16_t* const* rows, int width, int height) override {
    if (border_) Upload(border_, rows, width, height);
  }

  // Needs a successful CreateSurfaces: a game texture made by PresentPlain alone is not enough,
  // because there is no border texture then. A failed upload or copy is reported as a lost
  // surface.
  PresentResult PresentStretched(const uint16_t* const* rows, int width, int height, const DisplayRect& dest) override {
    if (!surfaces_ || !game_) return PresentResult::kSurfaceLost;
    if (!Upload(game_, rows, width, height)) return PresentResult::kSurfaceLost;
    int cw = 0, ch = 0;
    SDL_GetWindowSize(window_->sdl(), &cw, &ch);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    double sx = outW_ > 0 ? static_cast<double>(cw) / outW_ : 1.0;
    double sy = outH_ > 0 ? static_cast<double>(ch) / outH_ : 1.0;
    // Both edges are scaled and the size is their difference, so rounding cannot shift the far
    // edge. At a scale of 1.25, left 1 and right 4 become 1 and 5, width 4; scaling the width 3 by
    // itself would give 3 and end at 4.
    SDL_Rect d{static_cast<int>(dest.left * sx), static_cast<int>(dest.top * sy),
               static_cast<int>(dest.right * sx) - static_cast<int>(dest.left * sx),
               static_cast<int>(dest.bottom * sy) - static_cast<int>(dest.top * sy)};
    // The border shows only beside the game picture; a picture over the
    // whole window (the usual windowed game) leaves none of it to draw.
    const bool covered = d.x <= 0 && d.y <= 0 && d.x + d.w >= cw && d.y + d.h >= ch;
    if (!covered && SDL_RenderCopy(renderer_, border_, nullptr, nullptr) != 0) return PresentResult::kSurfaceLost;
    if (SDL_RenderCopy(renderer_, game_, nullptr, &d) != 0) return PresentResult::kSurfaceLost;
    SDL_RenderPresent(renderer_);
    return PresentResult::kOk;
  }

  // Takes effect lazily: EnsureGame sees that gameFormat_ differs and recreates the texture at the
  // next PresentPlain.
  void SetFormat(PixelFormat format) override { format_ = format; }

  void PresentPlain(Window* window, const uint16_t* const* rows, int width, int height, const DisplayRect& sub,
                    int x, int y) override {
    // A renderer is bound to one window, so a change of window discards the renderer and both
    // textures.
    if (window != window_) {
      ReleaseSurfaces();
      window_ = window;
    }
    if (!window_ || !EnsureRenderer() || !EnsureGame(width, height)) return;
    if (!Upload(game_, rows, width, height)) return;
    SDL_Rect src{sub.left, sub.top, sub.Width(), sub.Height()};
    // The part keeps its place within the picture: with x 5, y 0 and sub starting at (10, 20), it
    // lands at (15, 20).
    SDL_Rect dst{x + sub.left, y + sub.top, sub.Width(), sub.Height()};
    if (sub.Width() == width && sub.Height() == height) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, game_, &src, &dst);
    SDL_RenderPresent(renderer_);
  }

  DisplayRect ClientRect(Window* window) override {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->sdl(), &x, &y);
    SDL_GetWindowSize(window->sdl(), &w, &h);
    return {x, y, x + w, y + h};
  }

  void ResizeClient(Window* window, int width, int height) override { SDL_SetWindowSize(window->sdl(), width, height); }

 private:
  // Tries SDL's default choice, then the software renderer. SDL allows one renderer per window, so
  // the last attempt removes an existing one first.
  bool EnsureRenderer() {
    if (renderer_) return true;
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_->sdl(), -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_->sdl(), -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      // A renderer left on the window by an earlier owner.
      renderer_ = SDL_GetRenderer(window_->sdl());
      if (renderer_) SDL_DestroyRenderer(renderer_);
      renderer_ = SDL_CreateRenderer(window_->sdl(), -1, SDL_RENDERER_SOFTWARE);
    }
    return renderer_ != nullptr;
  }

  // Reuses the texture only when size and format both match. On failure the recorded size is 0 x
  // 0.
  bool EnsureGame(int width, int height) {
    if (game_ && gameW_ == width && gameH_ == height && gameFormat_ == format_) return true;
    if (game_) SDL_DestroyTexture(game_);
    game_ = SDL_CreateTexture(renderer_, SdlFormat(format_), SDL_TEXTUREACCESS_STREAMING, width, height);
    gameW_ = game_ ? width : 0;
    gameH_ = game_ ? height : 0;
    gameFormat_ = format_;
    return game_ != nullptr;
  }

  // Copies row by row because the texture's pitch may exceed width x 2 bytes. There is no bounds
  // check: width and height must not exceed the texture's, and each row must hold width pixels.
  static bool Upload(SDL_Texture* t, const uint16_t* const* rows, int width, int height) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
    for (int r = 0; r < height; ++r)
      std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(r) * pitch, rows[r],
                  static_cast<size_t>(width) * 2);
    SDL_UnlockTexture(t);
    return true;
  }

  static void ClearTexture(SDL_Texture* t, int height) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return;
    std::memset(pixels, 0, static_cast<size_t>(pitch) * height);
    SDL_UnlockTexture(t);
  }

  Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* game_ = nullptr;
  SDL_Texture* border_ = nullptr;
  int gameW_ = 0, gameH_ = 0, outW_ = 0, outH_ = 0;
  PixelFormat format_ = PixelFormat::kRgb565;
  PixelFormat gameFormat_ = PixelFormat::kRgb565;
  bool surfaces_ = false;
};

}  // namespace

// The device is built on the first call and shared by all callers, who must not delete it.
DisplayDevice* SdlDisplayDevice() {
  static SdlDevice device;
  return &device;
}

}  // namespace plat
