#include "tests/support/Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

namespace testsupport {

Xvfb::Xvfb(const std::string& screen) {
  // The server picks a free display itself (its lock file is taken
  // atomically) and writes the number to our pipe once it listens: two
  // tests starting at once never share one server.
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    // No key repeat: a test holds a key down until the program shows that it
    // saw it, however long that takes.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           "-ardelay", "100000", nullptr);
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    if (kill(pid, SIGTERM) == 0) waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::vector<uint8_t> ScreenshotRgb(const std::string& display, int* width, int* height) {
  // Read straight from the server: an image tool per shot costs half a
  // second of a busy machine, this a few milliseconds.
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return {};
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes;
  std::vector<uint8_t> rgb;
  if (XGetWindowAttributes(x, root, &attributes)) {
    const int w = attributes.width, h = attributes.height;
    if (XImage* image = XGetImage(x, root, 0, 0, w, h, AllPlanes, ZPixmap)) {
      rgb.resize(static_cast<size_t>(w) * h * 3);
      uint8_t* out = rgb.data();
      for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px) {
          const unsigned long p = XGetPixel(image, px, y);
          *out++ = static_cast<uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
          *out++ = static_cast<uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
          *out++ = static_cast<uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
      XDestroyImage(image);
      if (width) *width = w;
      if (height) *height = h;
    }
  }
  XCloseDisplay(x);
  return rgb;
}

}  // namespace testsupport
