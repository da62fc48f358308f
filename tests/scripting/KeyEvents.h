// Keyboard events as the keyboard device reports them, for the hot-key tests.
#pragma once
#include "client/src/core/InputDevice.h"
#include "client/src/ui/hotkey.h"

namespace testsupport {

inline InputEvent KeyEvent(int key, bool released) {
  InputEvent e{};
  e.key = static_cast<uint8_t>(key);
  e.released = released ? 1 : 0;
  return e;
}

// Presses (and with release, lets go of) a key through the manager.
inline void Press(int key) {
  InputEvent e = KeyEvent(key, false);
  g_hotKeyManager->OnKey(&e);
}
inline void Release(int key) {
  InputEvent e = KeyEvent(key, true);
  g_hotKeyManager->OnKey(&e);
}
inline void Tap(int key) {
  Press(key);
  Release(key);
}

}  // namespace testsupport
