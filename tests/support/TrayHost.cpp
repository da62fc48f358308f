/*
 * Acts as a system tray on an X display. The constructor creates the strip window, claims the tray
 * selection for it and starts a thread that docks icons on request and forgets those that vanish.
 * After that only this thread uses the connection, and the destructor joins it before closing the
 * display. The icon list is the state shared with callers, guarded by lock_. The two window
 * queries at the end open connections of their own, so they work without a TrayHost.
 */
#include "tests/support/TrayHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

constexpr int kSlot = 32;  // each docked icon's square in the strip
constexpr long kRequestDock = 0;

Display* Dpy(void* x) { return static_cast<Display*>(x); }

// Depth-first search for a window whose name holds the text.
Window FindTitled(Display* d, Window w, const std::string& part) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    bool hit = std::strstr(name, part.c_str()) != nullptr;
    XFree(name);
    if (hit) return w;
  }
  // SDL sets the UTF-8 title only.
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so up to 1024 bytes of title are read. Xlib adds a zero byte
  // after the data, which lets strstr work on it.
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 256, False, utf8, &type, &format, &count,
                         &after, &data) == Success && data) {
    bool hit = std::strstr(reinterpret_cast<char*>(data), part.c_str()) != nullptr;
    XFree(data);
    if (hit) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !found; ++i) found = FindTitled(d, children[i], part);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

TrayHost::TrayHost(const std::string& display) : display_(display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  x_ = d;
  int screen = DefaultScreen(d);
  XSetWindowAttributes attrs{};
  // Keeps a window manager from moving or framing the strip, which has to stay at the screen's
  // origin.
  attrs.override_redirect = True;
  attrs.background_pixel = BlackPixel(d, screen);
  strip_ = XCreateWindow(d, RootWindow(d, screen), 0, 0, kSlot * 4, kSlot, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  char name[32];
  std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen);
  Atom selection = XInternAtom(d, name, False);
  XSetSelectionOwner(d, selection, strip_, CurrentTime);
  // XSetSelectionOwner reports no result, so ownership is asked back. On failure ok_ stays false
  // and no thread starts.
  if (XGetSelectionOwner(d, selection) != strip_) return;
  // Delivers the unmap and destroy events of the strip's children, which Run needs to drop icons.
  XSelectInput(d, strip_, SubstructureNotifyMask);
  XMapRaised(d, strip_);
  XSync(d, False);
  ok_ = true;
  thread_ = std::thread([this] { Run(); });
}

TrayHost::~TrayHost() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (x_) XCloseDisplay(Dpy(x_));
}

void TrayHost::Run() {
  Display* d = Dpy(x_);
  Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
  pollfd fd{ConnectionNumber(d), POLLIN, 0};
  while (!stop_) {
    // Xlib may already have read events into its own queue, where poll on the socket can't see
    // them, so the queue is emptied before each wait.
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      // In a dock request l[1] is the opcode and l[2] the window to embed.
      if (ev.type == ClientMessage && ev.xclient.message_type == opcode && ev.xclient.data.l[1] == kRequestDock) {
        Window icon = static_cast<Window>(ev.xclient.data.l[2]);
        std::lock_guard<std::mutex> guard(lock_);
        int slot = static_cast<int>(icons_.size());
        XReparentWindow(d, icon, strip_, slot * kSlot, 0);
        XResizeWindow(d, icon, kSlot, kSlot);
        XMapRaised(d, icon);
        // Waits for the server to handle the move before the icon is listed, so a caller that sees
        // the id finds the window already docked.
        XSync(d, False);
        icons_.push_back(icon);
      } else if (ev.type == DestroyNotify || ev.type == UnmapNotify) {
        std::lock_guard<std::mutex> guard(lock_);
        Window gone = ev.type == DestroyNotify ? ev.xdestroywindow.window : ev.xunmap.window;
        for (size_t i = 0; i < icons_.size(); ++i)
          if (icons_[i] == gone) icons_.erase(icons_.begin() + static_cast<long>(i));
      }
    }
    // The 50 ms limit bounds how long the destructor waits for stop_ to be noticed.
    poll(&fd, 1, 50);
  }
}

std::vector<unsigned long> TrayHost::Icons() {
  std::lock_guard<std::mutex> guard(lock_);
  return icons_;
}

// An icon that is not in the list gets the middle of the first slot, (16, 16).
void TrayHost::IconCentre(unsigned long icon, int* x, int* y) {
  std::lock_guard<std::mutex> guard(lock_);
  *x = *y = kSlot / 2;
  for (size_t i = 0; i < icons_.size(); ++i)
    if (icons_[i] == icon) *x = static_cast<int>(i) * kSlot + kSlot / 2;
}

bool WindowViewable(const std::string& display, const std::string& titlePart) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  bool viewable = false;
  if (Window w = FindTitled(d, DefaultRootWindow(d), titlePart)) {
    XWindowAttributes a;
    // IsViewable requires the window's ancestors to be mapped too, so a mapped window inside a
    // hidden parent gives false.
    viewable = XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
  }
  XCloseDisplay(d);
  return viewable;
}

bool WindowHasIcon(const std::string& display, const std::string& titlePart) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  bool has = false;
  if (Window w = FindTitled(d, DefaultRootWindow(d), titlePart)) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    // Asks for just two items, the width and height that begin the icon data; receiving both is
    // enough to show an icon is set.
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 2, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success && data) {
      has = count == 2;
      XFree(data);
    }
  }
  XCloseDisplay(d);
  return has;
}

}  // namespace testsupport
