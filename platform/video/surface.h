// A picture window laid over part of a game window's client area: a child
// window of the desktop's own, so it shows whatever the game draws beneath.
// Pictures are 32-bit BGRA rows, top row first.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

namespace plat { class Window; }

namespace plat::video {

class VideoSurface {
 public:
  // Null when the desktop gives no child windows (no X11 display behind the
  // game window, as under SDL's dummy driver).
  static std::unique_ptr<VideoSurface> Create(plat::Window* owner);
  ~VideoSurface();
  VideoSurface(const VideoSurface&) = delete;
  VideoSurface& operator=(const VideoSurface&) = delete;

  // Owner's thread.
  void SetBounds(int x, int y, int width, int height);
  void Show(bool visible);

  // Any thread.
  void GetSize(int* width, int* height) const;
  bool visible() const;
  // Draws a picture of the surface's size at its top left.
  void Present(const uint8_t* bgra, int width, int height);

 private:
  struct Native;
  VideoSurface() = default;
  mutable std::mutex lock_;
  std::unique_ptr<Native> native_;
  int width_ = 0, height_ = 0;
  bool visible_ = false;
};

}  // namespace plat::video
