#include "platform/display/display.h"

#include <SDL.h>

#include "platform/window/window.h"

namespace plat {

struct Display::Impl {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
};

Display* Display::Create(Window* window, int width, int height, PixelFormat format, DisplayKind kind) {
  if (!window || width <= 0 || height <= 0) return nullptr;
  SDL_Window* w = window->sdl();
  SDL_SetWindowSize(w, width, height);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) return nullptr;
  SDL_RenderSetLogicalSize(r, width, height);
  uint32_t fmt = format == PixelFormat::kRgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
  SDL_Texture* t = SDL_CreateTexture(r, fmt, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!t) {
    SDL_DestroyRenderer(r);
    return nullptr;
  }
  auto* d = new Display();
  d->impl_ = new Impl{r, t};
  d->window_ = window;
  d->width_ = width;
  d->height_ = height;
  d->format_ = format;
  d->SetKind(kind);
  return d;
}

void Display::Destroy(Display* display) {
  if (!display) return;
  SDL_DestroyTexture(display->impl_->texture);
  SDL_DestroyRenderer(display->impl_->renderer);
  delete display->impl_;
  delete display;
}

void Display::Present(const uint16_t* pixels, int pitch) {
  SDL_UpdateTexture(impl_->texture, nullptr, pixels, pitch * 2);
  SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
  SDL_RenderPresent(impl_->renderer);
}

bool Display::SetKind(DisplayKind kind) {
  SDL_Window* w = window_->sdl();
  int rc = 0;
  switch (kind) {
    case DisplayKind::kWindowed:
      rc = SDL_SetWindowFullscreen(w, 0);
      SDL_SetWindowBordered(w, SDL_TRUE);
      SDL_SetWindowSize(w, width_, height_);
      SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      break;
    case DisplayKind::kFullScreen:
      rc = SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN);
      break;
    case DisplayKind::kBorderless:
      rc = SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
  }
  if (rc != 0) return false;
  kind_ = kind;
  return true;
}

}  // namespace plat
