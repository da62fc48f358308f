// The game window's procedure and the message pump.
#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/app/FrameScheduler.h"
#include "client/src/core/app/GameApp.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/HeartBeat.h"
#include "client/src/render/Display.h"

intptr_t GameWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case plat::kMsgDestroy:
      FlashPlayerWindow::CloseMovie();
      break;
    case plat::kMsgSize:
      // Falls through to the move case, since a new size changes the screen rectangle as well.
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
      // Returning 0 keeps the default handling from destroying the window; only a yes asks for the
      // quit.
      if (plat::MessageBox(window, GetAppString(kAppCloseQuestion), GetAppString(kAppCloseCaption),
                           plat::MsgBoxButtons::kYesNo) == plat::kIdYes)
        RequestQuit();
      return 0;
    case plat::kMsgShowWindow:
      g_window.hidden = wParam == 0;
      g_window.RecomputeActive();
      break;
    case plat::kMsgSetCursor:
      // The system pointer is hidden only while the window is active, the pointer is over its
      // client area and ownCursor is set.
      plat::ShowSystemCursor(!(g_window.active && plat::LoWord(lParam) == plat::kHitClient && g_window.ownCursor));
      return 0;
    case plat::kMsgKeyDown:
    case plat::kMsgKeyUp:
      // Swallowed, like the system key-up and the key-menu command below, so that Alt does not
      // open the window menu.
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

// One window must cover all of r by itself, shared edges included: {0, 0, 50, 60} covers {10, 10,
// 50, 50}, but two windows covering half each do not.
bool IsRectCovered(const WindowRect& r, const std::vector<WindowRect>& above) {
  for (const WindowRect& w : above)
    if (w.left <= r.left && w.top <= r.top && w.right >= r.right && w.bottom >= r.bottom) return true;
  return false;
}

bool IsWindowCovered(plat::Window* window) {
  // The desktop tells us nothing of other programs' windows; only a window
  // list it reports could cover ours.
  if (!window) return false;
  int x, y, w, h;
  window->GetPosition(&x, &y);
  window->GetClientSize(&w, &h);
  return IsRectCovered({x, y, x + w, y + h}, {});
}

void UpdateActiveFlag() {
  g_window.covered = IsWindowCovered(g_window.window);
  g_window.RecomputeActive();
}

// Messages go first, one a turn; a frame runs only when none waits. With a parent no message is
// read here and the call returns after a single frame, so it has to be called again for the next.
bool RunMessageLoop() {
  for (;;) {
    plat::Message msg;
    if (!g_window.parent && plat::PeekMessage(&msg, false)) {
      if (!plat::GetMessage(&msg)) return true;
      plat::DispatchMessage(msg);
      continue;
    }
    PollInput();
    UpdateActiveFlag();
    if (!RunFrame()) {
      FlashPlayerWindow::Destroy();
      // Without a parent the loop goes on until GetMessage meets this quit message and returns
      // false.
      plat::PostQuitMessage(0);
    }
    if (g_window.parent) return true;
  }
}
