// What the desktop knows about the windows stacked above ours.
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/window/window.h"

#ifdef PLAT_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace plat {

#ifdef PLAT_HAVE_X11
namespace {

// Finds where our window lies on the desktop and which visible windows are stacked over it. On
// X11, both queries climb from SDL's window to the root's child that contains it, since stacking
// order is kept among the root's children. When SDL gives no X11 window, the rectangle comes from
// SDL's position and client size and the list stays empty.
struct X11Window {
  Display* display = nullptr;
  ::Window window = 0;
};

X11Window NativeOf(SDL_Window* sdl) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // SDL reads the version filled in above, so it must be set first. Under another video driver the
  // null display tells callers to fall back.
  if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// The child of the root that holds the window (the window manager's frame, if any).
::Window TopLevelOf(Display* d, ::Window w, ::Window* root) {
  for (;;) {
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // Xlib allocates the child list even though only the parent matters here, so each round frees
    // it.
    if (!XQueryTree(d, w, root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == *root || parent == 0) return w;
    w = parent;
  }
}

bool RootRectOf(Display* d, ::Window w, ::Window root, Window::Rect* rect, bool* viewable) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return false;
  int x = 0, y = 0;
  ::Window child;
  // The translated origin lies inside the border: x 100, width 300 and border 2 give left 98 and
  // right 402.
  XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
  *rect = {x - a.border_width, y - a.border_width, x + a.width + a.border_width, y + a.height + a.border_width};
  *viewable = a.map_state == IsViewable;
  return true;
}

}  // namespace

Window::Rect Window::DesktopRect() const {
  X11Window x = NativeOf(sdl_);
  if (x.display) {
    ::Window root = 0;
    ::Window top = TopLevelOf(x.display, x.window, &root);
    Rect r;
    bool viewable;
    if (top && RootRectOf(x.display, top, root, &r, &viewable)) return r;
  }
  int px, py, w, h;
  GetPosition(&px, &py);
  GetClientSize(&w, &h);
  return {px, py, px + w, py + h};
}

std::vector<Window::Rect> Window::VisibleWindowsAbove() const {
  std::vector<Rect> above;
  X11Window x = NativeOf(sdl_);
  if (!x.display) return above;
  ::Window root = 0;
  ::Window top = TopLevelOf(x.display, x.window, &root);
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!top || !XQueryTree(x.display, root, &root, &parent, &children, &count)) return above;
  // The root's children come bottom first.
  for (unsigned i = count; i-- > 0;) {
    // The children from here down lie beneath our window, so the walk ends.
    if (children[i] == top) break;
    Rect r;
    bool viewable = false;
    if (RootRectOf(x.display, children[i], root, &r, &viewable) && viewable) above.push_back(r);
  }
  if (children) XFree(children);
  return above;
}

#else

Window::Rect Window::DesktopRect() const {
  int px, py, w, h;
  GetPosition(&px, &py);
  GetClientSize(&w, &h);
  return {px, py, px + w, py + h};
}

std::vector<Window::Rect> Window::VisibleWindowsAbove() const { return {}; }

#endif

}  // namespace plat
