// 16-bit presentation of the game picture: the game window in one of three
// modes (windowed, exclusive full screen, borderless over a changed desktop
// mode), a streaming texture in the pixel format in use, and the composed
// frame (border background plus the game picture in its destination).
#pragma once
#include <cstdint>
#include <string>

namespace plat {

class Window;

enum class PixelFormat { kRgb565, kRgb555 };
enum class DisplayKind { kWindowed = 0, kFullScreen = 1, kBorderless = 2 };

struct DisplayRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const DisplayRect&) const = default;
};

enum class PresentResult { kOk, kSurfaceLost, kWrongMode, kFailed };

// What the renderer needs of the desktop. The SDL device is the real one;
// tests put their own in its place for what a virtual X server cannot do.
class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;
  // The pixel format the desktop offers for 16-bit pictures: 16 (RGB565),
  // 15 (RGB555), or 0 when it offers no 16-bit mode.
  virtual int QueryFormat() = 0;
  virtual void GetDesktopSize(int* width, int* height) = 0;
  // Windowed: a framed window whose client area is width x height, centred.
  virtual bool SetWindowed(Window* window, int width, int height, bool resizable) = 0;
  // Exclusive full screen at width x height and bpp bits.
  virtual bool SetExclusive(Window* window, int width, int height, int bpp) = 0;
  // A top-most borderless window over a desktop changed to width x height.
  virtual bool SetBorderless(Window* window, int width, int height) = 0;
  // Puts the desktop's own display mode back.
  virtual void RestoreDesktopMode() = 0;
  // The game picture's surface (game size) and the border background
  // (output size). On failure *failure names the surface that failed.
  virtual bool CreateSurfaces(Window* window, int width, int height, int outWidth, int outHeight, PixelFormat format,
                              std::string* failure) = 0;
  virtual void ReleaseSurfaces() = 0;
  virtual bool HasSurfaces() const = 0;
  // Recreates lost surfaces; false when they cannot be had again.
  virtual bool RestoreSurfaces() = 0;
  // The border background (rows top-down, outWidth x outHeight).
  virtual void SetBorderBackground(const uint16_t* const* rows, int width, int height) = 0;
  // The border background whole, the game picture stretched into dest (in
  // output pixels), the output shown over the window's client area.
  virtual PresentResult PresentStretched(const uint16_t* const* rows, int width, int height,
                                         const DisplayRect& dest) = 0;
  // The format of the game picture for the plain copy below.
  virtual void SetFormat(PixelFormat format) = 0;
  // The game picture copied unscaled to x, y of the client area (a part of
  // it when sub is smaller than the picture).
  virtual void PresentPlain(Window* window, const uint16_t* const* rows, int width, int height, const DisplayRect& sub, int x,
                            int y) = 0;
  // The client area of the window in desktop coordinates.
  virtual DisplayRect ClientRect(Window* window) = 0;
  virtual void ResizeClient(Window* window, int width, int height) = 0;
};

// The SDL2 device (one per process).
DisplayDevice* SdlDisplayDevice();

}  // namespace plat
