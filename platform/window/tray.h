// The notification-area icon (the desktop's tray): an icon a window puts
// there, whose left and right presses come back to that window as a message.
// On X11 it follows the freedesktop system-tray protocol: the icon is a small
// window of our own that the tray's owner embeds. Without a tray on the
// desktop, adding the icon fails and nothing is shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class Window;

// ARGB pixels, row by row.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

struct TrayIcon {
  Window* window = nullptr;        // gets the icon's presses
  uint32_t id = 0;                 // wParam of those messages
  uint32_t callbackMessage = 0;    // their message number
  const IconImage* icon = nullptr;
  std::string tipGbk;              // shown by the tray as the icon's name
};

// Presses on the icon arrive as callbackMessage with lParam kMsgLButtonDown
// or kMsgRButtonDown (posted from the icon's own thread). False when the
// desktop has no tray (or no display); a second add of the same window and
// id replaces the first icon.
bool AddTrayIcon(const TrayIcon& icon);
// Removes the icon of that window and id; nothing when there is none.
void DeleteTrayIcon(Window* window, uint32_t id);
// Whether the icon of that window and id was taken into the tray.
bool TrayIconShown(Window* window, uint32_t id);

}  // namespace plat
