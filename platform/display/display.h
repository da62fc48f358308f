// 16-bit presentation: the game's back buffer shown in its window, windowed,
// full screen or borderless.
#pragma once
#include <cstdint>

namespace plat {

class Window;

enum class PixelFormat { kRgb565, kRgb555 };
enum class DisplayKind { kWindowed = 0, kFullScreen = 1, kBorderless = 2 };

class Display {
 public:
  // Null when the desktop cannot present in this window.
  static Display* Create(Window* window, int width, int height, PixelFormat format, DisplayKind kind);
  static void Destroy(Display* display);

  // Shows a picture of the display's size (pitch in pixels).
  void Present(const uint16_t* pixels, int pitch);
  bool SetKind(DisplayKind kind);
  DisplayKind kind() const { return kind_; }
  PixelFormat format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  Display() = default;
  struct Impl;
  Impl* impl_ = nullptr;
  Window* window_ = nullptr;
  int width_ = 0, height_ = 0;
  PixelFormat format_ = PixelFormat::kRgb565;
  DisplayKind kind_ = DisplayKind::kWindowed;
};

}  // namespace plat
