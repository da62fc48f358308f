/*
 * Docks icons in the desktop's tray, each with its own X connection and thread. AddTrayIcon builds
 * the icon window, asks the tray to embed it and starts the thread, which repaints on exposure and
 * turns presses into posted messages. Removal wakes the thread through a pipe and joins it, so
 * once DeleteTrayIcon returns that icon posts nothing more. A global lock guards the list of
 * icons; the icon threads never take it, so joining one while holding it can't deadlock.
 */
#include "platform/window/tray.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/text/codepage.h"
#include "platform/window/window.h"

#ifdef PLAT_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace plat {

namespace {

#ifdef PLAT_HAVE_X11

constexpr long kRequestDock = 0;  // the tray protocol's first opcode
constexpr long kXEmbedMapped = 1;

// One icon in the tray: its own display connection and a thread that reads
// the icon window's events until told to stop.
class Docked {
 public:
  ~Docked() { Stop(); }

  bool Start(const TrayIcon& icon) {
    window_ = icon.window;
    id_ = icon.id;
    message_ = icon.callbackMessage;
    if (icon.icon) image_ = *icon.icon;
    // An icon without a size becomes an opaque grey square of 16 by 16.
    if (image_.width <= 0 || image_.height <= 0) {
      image_.width = image_.height = 16;
      image_.argb.assign(16 * 16, 0xFF808080u);
    }
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int screen = DefaultScreen(display_);
    char name[32];
    // Each screen has its own tray selection, _NET_SYSTEM_TRAY_S0 for screen 0. Its owner is the
    // tray's window; None means no tray is running.
    std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen);
    ::Window tray = XGetSelectionOwner(display_, XInternAtom(display_, name, False));
    if (tray == None) {
      XCloseDisplay(display_);
      display_ = nullptr;
      return false;
    }
    icon_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, image_.width, image_.height, 0, 0,
                                BlackPixel(display_, screen));
    // StructureNotifyMask brings the ReparentNotify that tells of embedding. It is selected before
    // the dock request so that event can't be missed.
    XSelectInput(display_, icon_, ButtonPressMask | ExposureMask | StructureNotifyMask);
    std::string title = text::GbkToUtf8(icon.tipGbk);
    Xutf8SetWMProperties(display_, icon_, title.c_str(), title.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
    // Protocol version, then flags. Xlib takes format-32 data as an array of long even where long
    // has 64 bits, so the element type must stay long.
    long info[2] = {0, kXEmbedMapped};
    Atom xembedInfo = XInternAtom(display_, "_XEMBED_INFO", False);
    XChangeProperty(display_, icon_, xembedInfo, xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = tray;
    ev.xclient.message_type = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = kRequestDock;
    ev.xclient.data.l[2] = static_cast<long>(icon_);
    XSendEvent(display_, tray, False, NoEventMask, &ev);
    XFlush(display_);
    // Made before the thread because Stop signals through it. A failure must release the window
    // and connection here, as Stop does nothing without a thread.
    if (pipe(wake_) != 0) {
      XDestroyWindow(display_, icon_);
      XCloseDisplay(display_);
      display_ = nullptr;
      return false;
    }
    // From here the thread alone uses the connection. It keeps this, so the object must not move;
    // the list holds it by pointer.
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Stop() {
    if (!thread_.joinable()) return;
    char b = 0;
    (void)!write(wake_[1], &b, 1);
    thread_.join();
    close(wake_[0]);
    close(wake_[1]);
  }

  bool Is(Window* window, uint32_t id) const { return window_ == window && id_ == id; }
  bool embedded() const { return embedded_.load(); }

 private:
  void Run() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      // Xlib may already hold events in its own buffer, where poll on the socket wouldn't see
      // them, so the buffer is drained before each sleep.
      while (XPending(display_)) {
        XEvent ev;
        XNextEvent(display_, &ev);
        Handle(ev);
      }
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) break;
    }
    XDestroyWindow(display_, icon_);
    XCloseDisplay(display_);
    display_ = nullptr;
  }

  void Handle(const XEvent& ev) {
    switch (ev.type) {
      case ReparentNotify:
        // A parent other than the root window means the tray took the icon; going back to the root
        // clears the flag.
        embedded_ = ev.xreparent.parent != RootWindow(display_, DefaultScreen(display_));
        break;
      case Expose:
        // count tells how many exposures still follow. Paint redraws the whole icon, so the last
        // one is enough.
        if (ev.xexpose.count == 0) Paint();
        break;
      case ButtonPress:
        if (ev.xbutton.button == Button1) PostMessage(window_, message_, id_, kMsgLButtonDown);
        if (ev.xbutton.button == Button3) PostMessage(window_, message_, id_, kMsgRButtonDown);
        break;
      default:
        break;
    }
  }

  // The icon over a plain grey, in the screen's true-colour visual.
  void Paint() {
    int screen = DefaultScreen(display_);
    Visual* visual = DefaultVisual(display_, screen);
    int depth = DefaultDepth(display_, screen);
    XImage* image = XCreateImage(display_, visual, depth, ZPixmap, 0, nullptr, image_.width, image_.height, 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * image_.height, 1));
    for (int y = 0; y < image_.height; ++y) {
      for (int x = 0; x < image_.width; ++x) {
        uint32_t p = image_.argb[static_cast<size_t>(y) * image_.width + x];
        // Alpha blend onto grey 0x80: with a = 128, a channel of 255 gives (255 * 128 + 128 * 127)
        // / 255 = 191.
        uint32_t a = p >> 24, back = 0x80;
        auto mix = [&](uint32_t c) { return (c * a + back * (255 - a)) / 255; };
        unsigned long r = mix((p >> 16) & 0xFF), g = mix((p >> 8) & 0xFF), b = mix(p & 0xFF);
        XPutPixel(image, x, y, Scale(r, visual->red_mask) | Scale(g, visual->green_mask) | Scale(b, visual->blue_mask));
      }
    }
    GC gc = XCreateGC(display_, icon_, 0, nullptr);
    XPutImage(display_, icon_, gc, image, 0, 0, 0, 0, image_.width, image_.height);
    XFreeGC(display_, gc);
    XDestroyImage(image);  // frees the pixels too
    XFlush(display_);
  }

  // Fits an 8-bit channel to the mask's width with rounding, then shifts it into place. Mask
  // 0xF800 gives shift 11 and max 31, so 191 becomes (191 * 31 + 127) / 255 = 23, stored as
  // 0xB800.
  static unsigned long Scale(unsigned long value8, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long max = mask >> shift;
    return ((value8 * max + 127) / 255) << shift;
  }

  Window* window_ = nullptr;
  uint32_t id_ = 0;
  uint32_t message_ = 0;
  IconImage image_;
  Display* display_ = nullptr;
  ::Window icon_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> embedded_{false};
};

#else

class Docked {
 public:
  bool Start(const TrayIcon&) { return false; }
  bool Is(Window*, uint32_t) const { return false; }
  bool embedded() const { return false; }
};

#endif

std::mutex g_lock;
std::vector<std::unique_ptr<Docked>>& Icons() {
  static std::vector<std::unique_ptr<Docked>> icons;
  return icons;
}

// The caller holds g_lock. Destroying the returned icon stops its thread.
std::unique_ptr<Docked> Take(Window* window, uint32_t id) {
  auto& icons = Icons();
  auto it = std::find_if(icons.begin(), icons.end(), [&](const auto& d) { return d->Is(window, id); });
  if (it == icons.end()) return nullptr;
  std::unique_ptr<Docked> found = std::move(*it);
  icons.erase(it);
  return found;
}

}  // namespace

bool AddTrayIcon(const TrayIcon& icon) {
  std::unique_ptr<Docked> old;
  std::lock_guard<std::mutex> guard(g_lock);
  old = Take(icon.window, icon.id);
  // Joins the old icon's thread and removes its window before the new one docks, so the two are
  // never shown together.
  old.reset();
  auto docked = std::make_unique<Docked>();
  if (!docked->Start(icon)) return false;
  Icons().push_back(std::move(docked));
  return true;
}

void DeleteTrayIcon(Window* window, uint32_t id) {
  std::lock_guard<std::mutex> guard(g_lock);
  Take(window, id).reset();
}

bool TrayIconShown(Window* window, uint32_t id) {
  std::lock_guard<std::mutex> guard(g_lock);
  for (const auto& d : Icons())
    if (d->Is(window, id)) return d->embedded();
  return false;
}

}  // namespace plat
