// The game window's procedure and the message pump.
#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/app/FrameScheduler.h"
#include "client/src/app/GameApp.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/HeartBeat.h"
#include "client/src/render/Display.h"
#include "platform/sys/clock.h"

// Cases that return 0 keep the message from DefaultWindowProc, those that break still hand it on.
// The focus cases only store the flag; the pump calls RecomputeActive on its next pass.
intptr_t GameWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case plat::kMsgDestroy:
      g_flashPlayerWindow.CloseMovie();
      break;
    case plat::kMsgSize:
      if (wParam == plat::kSizeRestored) FitWindowToSize(plat::LoWord(lParam), plat::HiWord(lParam), true);
      [[fallthrough]];
    case plat::kMsgMove:
      UpdateScreenRect();
      g_window.minimized = wParam == plat::kSizeMinimized || wParam == plat::kSizeMaxHide;
      g_window.RecomputeActive();
      break;
    case plat::kMsgTimer:
      HeartBeat::OnTimer(static_cast<uint32_t>(wParam));
      break;
    case plat::kMsgSetFocus:
      g_window.focus = true;
      break;
    case plat::kMsgKillFocus:
      g_window.focus = false;
      break;
    case plat::kMsgClose:
      if (plat::MessageBox(window, GetAppString(kAppCloseQuestion), GetAppString(kAppCloseCaption),
                           plat::MsgBoxButtons::kYesNo) == plat::kIdYes)
        RequestQuit();
      // Returned for both answers: after a no, default handling must not go on to close the
      // window, and after a yes the quit goes through RequestQuit.
      return 0;
    case plat::kMsgEndSession:
      RequestTerminate();
      return 0;
    case plat::kMsgShowWindow:
      g_window.hidden = wParam == 0;
      g_window.RecomputeActive();
      break;
    case plat::kMsgSetCursor:
      plat::ShowSystemCursor(!(g_window.active && plat::LoWord(lParam) == plat::kHitClient && g_window.ownCursor));
      return 0;
    case plat::kMsgKeyDown:
    case plat::kMsgKeyUp:
      if (wParam == plat::kVkMenu) return 0;
      break;
    case plat::kMsgSysKeyUp:
      return 0;
    case plat::kMsgSysCommand:
      if (wParam == plat::kScKeyMenu) return 0;
      break;
    default:
      break;
  }
  return plat::DefaultWindowProc(window, message, wParam, lParam);
}

// One single window has to contain the whole rectangle, equal edges included. Two windows that
// each hide half of 0,0,800,600 do not count as covering it.
bool IsRectCovered(const WindowRect& r, const std::vector<WindowRect>& above) {
  for (const WindowRect& w : above)
    if (w.left <= r.left && w.top <= r.top && w.right >= r.right && w.bottom >= r.bottom) return true;
  return false;
}

bool IsWindowCovered(plat::Window* window) {
  if (!window) return false;
  plat::Window::Rect own = window->DesktopRect();
  std::vector<WindowRect> above;
  for (const plat::Window::Rect& r : window->VisibleWindowsAbove()) above.push_back({r.left, r.top, r.right, r.bottom});
  return IsRectCovered({own.left, own.top, own.right, own.bottom}, above);
}

void UpdateActiveFlag() {
  g_window.covered = IsWindowCovered(g_window.window);
  g_window.RecomputeActive();
}

namespace {

// Asking the desktop about every window above ours costs a round trip per
// window; the pump asks at most every 100 ms.
void UpdateActiveFlagEvery100ms() {
  static uint32_t lastCheck = 0;
  static bool checked = false;
  uint32_t now = plat::TimeGetTime();
  // The flag lets the first call through whatever the clock says, and the unsigned difference
  // stays right when the millisecond counter wraps. Between checks the last known covered state is
  // used again.
  if (checked && now - lastCheck < 100) {
    g_window.RecomputeActive();
    return;
  }
  checked = true;
  lastCheck = now;
  UpdateActiveFlag();
}

}  // namespace

// Waiting messages are drained before a frame runs. With a parent window no messages are taken
// here: the call runs one frame and returns.
bool RunMessageLoop() {
  for (;;) {
    plat::Message msg;
    if (!g_window.parent && plat::PeekMessage(&msg, false)) {
      if (!plat::GetMessage(&msg)) return true;
      plat::DispatchMessage(msg);
      continue;
    }
    PollInput();
    UpdateActiveFlagEvery100ms();
    // Without a parent the loop is not left here: the posted quit message comes up on a later
    // pass, where GetMessage returns false and ends it.
    if (!RunFrame()) {
      g_flashPlayerWindow.Destroy();
      plat::PostQuitMessage(0);
    }
    if (g_window.parent) return true;
  }
}
