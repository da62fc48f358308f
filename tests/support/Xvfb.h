// A virtual X display for tests that need a real desktop.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class Xvfb {
 public:
  // Starts Xvfb on a free display number with one screen of this size.
  explicit Xvfb(const std::string& screen = "1024x768x24");
  ~Xvfb();  // stops it
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool ok() const { return pid_ > 0; }
  const std::string& display() const { return display_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The root window of a display as RGB bytes, row-major, and its size;
// empty when it cannot be read.
std::vector<uint8_t> ScreenshotRgb(const std::string& display, int* width = nullptr, int* height = nullptr);
// The same for the root's rectangle at (x, y), w x h, cut to the screen.
std::vector<uint8_t> ScreenshotRgbArea(const std::string& display, int x, int y, int w, int h, int* width = nullptr,
                                       int* height = nullptr);

// Gives every character of the UTF-8 text that the keyboard map lacks a
// spare key of its own, so "xdotool type" finds it mapped. Left to itself,
// xdotool binds such a character to a scratch key just before pressing it
// and rebinds that key for the next one; a program that reads its events
// late then decodes the press with the later binding and gets the wrong
// character or none. Once the map has no empty key left, keys bound for
// earlier texts are bound again.
bool BindKeysFor(const std::string& display, const std::string& utf8);

}  // namespace testsupport
