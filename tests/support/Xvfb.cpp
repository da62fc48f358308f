#include "tests/support/Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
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
  return ScreenshotRgbArea(display, 0, 0, -1, -1, width, height);
}

std::vector<uint8_t> ScreenshotRgbArea(const std::string& display, int x0, int y0, int w, int h, int* width,
                                       int* height) {
  // Read straight from the server: an image tool per shot costs half a
  // second of a busy machine, this a few milliseconds.
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return {};
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes;
  std::vector<uint8_t> rgb;
  if (XGetWindowAttributes(x, root, &attributes)) {
    if (w < 0 || h < 0) x0 = 0, y0 = 0, w = attributes.width, h = attributes.height;
    x0 = std::clamp(x0, 0, attributes.width), y0 = std::clamp(y0, 0, attributes.height);
    w = std::min(w, attributes.width - x0), h = std::min(h, attributes.height - y0);
    XImage* image = w > 0 && h > 0 ? XGetImage(x, root, x0, y0, w, h, AllPlanes, ZPixmap) : nullptr;
    if (image) {
      rgb.resize(static_cast<size_t>(w) * h * 3);
      uint8_t* out = rgb.data();
      const int rs = __builtin_ctzl(image->red_mask), gs = __builtin_ctzl(image->green_mask),
                bs = __builtin_ctzl(image->blue_mask);
      // The usual 32-bit pixels are read in place; anything else pixel by pixel.
      const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
      for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
        for (int px = 0; px < w; ++px) {
          const unsigned long p = direct ? row[px] : XGetPixel(image, px, y);
          *out++ = static_cast<uint8_t>((p & image->red_mask) >> rs);
          *out++ = static_cast<uint8_t>((p & image->green_mask) >> gs);
          *out++ = static_cast<uint8_t>((p & image->blue_mask) >> bs);
        }
      }
      XDestroyImage(image);
      if (width) *width = w;
      if (height) *height = h;
    }
  }
  XCloseDisplay(x);
  return rgb;
}

bool BindKeysFor(const std::string& display, const std::string& utf8) {
  // The code points above ASCII, as X keysyms.
  std::vector<KeySym> wanted;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (c >= 0xC0 && i + length <= utf8.size()) {
      unsigned long cp = c & (0x3F >> (length - 1));
      for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      wanted.push_back(0x1000000 + cp);
    }
    i += length;
  }
  if (wanted.empty()) return true;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  int first = 0, last = 0, perCode = 0;
  XDisplayKeycodes(x, &first, &last);
  const int count = last - first + 1;
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), count, &perCode);
  bool ok = map != nullptr;
  auto mapped = [&](KeySym sym) {
    for (int i = 0; i < count * perCode; ++i)
      if (map[i] == sym) return true;
    return false;
  };
  auto empty = [&](int k) {
    for (int j = 0; j < perCode; ++j)
      if (map[k * perCode + j] != NoSymbol) return false;
    return true;
  };
  // A key bound here for an earlier text (a character of its own, not one of
  // this text): the server's map has some twenty empty keys, fewer than the
  // characters a long test types, so once they are gone such keys are
  // bound again. The earlier text has been read by then (a test types the
  // next one after the program showed the last).
  auto earlier = [&](int k) {
    const KeySym sym = map[k * perCode];
    if (sym < 0x1000080 || sym > 0x110FFFF || std::find(wanted.begin(), wanted.end(), sym) != wanted.end()) return false;
    for (int j = 1; j < perCode; ++j)  // (the server may copy it into more columns)
      if (map[k * perCode + j] != sym && map[k * perCode + j] != NoSymbol) return false;
    return true;
  };
  int next = 0;  // keycodes below it have been looked at
  for (KeySym sym : wanted) {
    if (!ok || mapped(sym)) continue;
    // The next key without any symbol, else one bound for an earlier text.
    while (next < count && !empty(next)) ++next;
    int key = next;
    if (key == count)
      for (key = 0; key < count && !earlier(key);) ++key;
    if (key == count) {
      ok = false;
      break;
    }
    std::vector<KeySym> row(static_cast<size_t>(perCode), NoSymbol);
    row[0] = sym;
    if (perCode > 1) row[1] = sym;
    XChangeKeyboardMapping(x, first + key, perCode, row.data(), 1);
    std::copy(row.begin(), row.end(), map + key * perCode);
  }
  if (map) XFree(map);
  XSync(x, False);
  XCloseDisplay(x);
  return ok;
}

}  // namespace testsupport
