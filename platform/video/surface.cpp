/*
 * Shows ready-made pictures in an X11 child window of the game window, over a display connection
 * of its own. Create opens the connection and builds the window unmapped; Show and SetBounds then
 * steer it from the owner's side while Present may draw from another thread. One mutex serialises
 * placing and drawing on that connection and guards the size and visibility. In a build without
 * X11, Create returns null and the placing and drawing calls do nothing.
 */
#include "platform/video/surface.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/window/window.h"

#ifdef PLAT_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace plat::video {

#ifdef PLAT_HAVE_X11

// A connection of our own to the game window's X server (pictures are put
// from the playback thread, never through SDL's connection), and the child.
struct VideoSurface::Native {
  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  // Also runs on the early returns of Create, so a handle may still be zero. The connection closes
  // last because the other releases need it.
  ~Native() {
    if (!display) return;
    if (gc) XFreeGC(display, gc);
    if (window) XDestroyWindow(display, window);
    if (colormap) XFreeColormap(display, colormap);
    XCloseDisplay(display);
  }
};

std::unique_ptr<VideoSurface> VideoSurface::Create(plat::Window* owner) {
  if (!owner || !owner->sdl()) return nullptr;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(owner->sdl(), &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  auto native = std::make_unique<Native>();
  // Window ids are valid across connections to one server, so opening the display SDL uses is
  // enough to parent a window to SDL's.
  native->display = XOpenDisplay(DisplayString(wm.info.x11.display));
  if (!native->display) return nullptr;
  // Pictures are put as 32-bit pixels of a true-colour visual (the game
  // window's own may be a direct-colour one), with a colour map of its own.
  XVisualInfo match{};
  const int screen = DefaultScreen(native->display);
  if (!XMatchVisualInfo(native->display, screen, 24, TrueColor, &match)) return nullptr;
  native->colormap = XCreateColormap(native->display, wm.info.x11.window, match.visual, AllocNone);
  // A child whose visual differs from its parent's can't inherit the border or colour map: without
  // values for both, XCreateWindow fails with BadMatch.
  XSetWindowAttributes set{};
  set.background_pixel = 0;
  set.border_pixel = 0;
  set.colormap = native->colormap;
  int width = 0, height = 0;
  owner->GetClientSize(&width, &height);
  // X refuses windows of zero width or height, so an empty client area still gives 1 by 1.
  native->window = XCreateWindow(native->display, wm.info.x11.window, 0, 0, static_cast<unsigned>(std::max(width, 1)),
                                 static_cast<unsigned>(std::max(height, 1)), 0, match.depth, InputOutput,
                                 match.visual, CWBackPixel | CWBorderPixel | CWColormap, &set);
  if (!native->window) return nullptr;
  native->gc = XCreateGC(native->display, native->window, 0, nullptr);
  native->visual = match.visual;
  native->depth = match.depth;
  XSync(native->display, False);
  std::unique_ptr<VideoSurface> surface(new VideoSurface);
  surface->native_ = std::move(native);
  surface->width_ = std::max(width, 1);
  surface->height_ = std::max(height, 1);
  return surface;
}

void VideoSurface::SetBounds(int x, int y, int width, int height) {
  std::lock_guard<std::mutex> hold(lock_);
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  XMoveResizeWindow(native_->display, native_->window, x, y, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  XFlush(native_->display);
}

void VideoSurface::Show(bool visible) {
  std::lock_guard<std::mutex> hold(lock_);
  visible_ = visible;
  if (visible)
    XMapRaised(native_->display, native_->window);
  else
    XUnmapWindow(native_->display, native_->window);
  XSync(native_->display, False);
}

void VideoSurface::Present(const uint8_t* bgra, int width, int height) {
  std::lock_guard<std::mutex> hold(lock_);
  // An unmapped window keeps no picture, so a frame that comes before Show(true) is dropped here.
  if (!visible_ || !bgra || width <= 0 || height <= 0) return;
  XImage* image = XCreateImage(native_->display, native_->visual, static_cast<unsigned>(native_->depth), ZPixmap, 0,
                               const_cast<char*>(reinterpret_cast<const char*>(bgra)), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, width * 4);
  if (!image) return;
  // Names the order of the caller's bytes: B, G, R, A read low byte first make 0xAARRGGBB, on any
  // host.
  image->byte_order = LSBFirst;
  XPutImage(native_->display, native_->window, native_->gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  // XDestroyImage would free this memory along with the image, so it is detached first.
  image->data = nullptr;  // the caller's pixels
  XDestroyImage(image);
  XSync(native_->display, False);
}

#else

struct VideoSurface::Native {};
std::unique_ptr<VideoSurface> VideoSurface::Create(plat::Window*) { return nullptr; }
void VideoSurface::SetBounds(int, int, int, int) {}
void VideoSurface::Show(bool) {}
void VideoSurface::Present(const uint8_t*, int, int) {}

#endif

// Defaulted here rather than in the header because unique_ptr needs the complete Native to delete
// it.
VideoSurface::~VideoSurface() = default;

void VideoSurface::GetSize(int* width, int* height) const {
  std::lock_guard<std::mutex> hold(lock_);
  *width = width_;
  *height = height_;
}

bool VideoSurface::visible() const {
  std::lock_guard<std::mutex> hold(lock_);
  return visible_;
}

}  // namespace plat::video
