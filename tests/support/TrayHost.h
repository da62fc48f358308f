// A desktop's notification area for tests: owns the display's system-tray
// selection, embeds the icons programs ask it to dock and shows them in a
// strip at the top left of the screen, where xdotool can click them.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TrayHost {
 public:
  explicit TrayHost(const std::string& display);
  ~TrayHost();
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  bool ok() const { return ok_; }
  // Docked icons (X window ids), oldest first.
  std::vector<unsigned long> Icons();
  // The screen point in the middle of a docked icon.
  void IconCentre(unsigned long icon, int* x, int* y);

 private:
  void Run();

  std::string display_;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<unsigned long> icons_;
  void* x_ = nullptr;        // Display*
  unsigned long strip_ = 0;  // the strip window
};

// Whether a top-level window of that display whose title holds the text is
// mapped and viewable.
bool WindowViewable(const std::string& display, const std::string& titlePart);
// Whether that window carries a desktop icon (_NET_WM_ICON).
bool WindowHasIcon(const std::string& display, const std::string& titlePart);

}  // namespace testsupport
