/*
 * Turns the window's mouse messages and a snapshot of the key state into press and release events
 * queued per device. MouseWndProc feeds buttons and wheel through MouseSetButton as messages
 * arrive, while PollInput copies the cursor position, ends wheel presses that are due and compares
 * the keys with what was last reported. Both paths end in PushEvent. InitMouse and
 * InitInputDevices have to run before CreateInputDevice makes a device of their kind. The mutex
 * guards the list of keyboards, not the events inside a device.
 */
#include "client/src/core/InputDevice.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/debug_def.h"
#include "platform/sys/clock.h"

InputDevice* g_mouseDevice = nullptr;
InputDevice* g_keyboardDevice = nullptr;

// Esc, F1..F12, Ctrl, Shift, Alt, Tab, Print Screen, Space, Up, Down, A..Z,
// Enter, 1..9, 0, Left, Right and the grave accent.
const int kKeyboardCodes[61] = {
    0x1B, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x11, 0x10, 0x12,
    0x09, 0x2C, 0x20, 0x26, 0x28, 'A',  'B',  'C',  'D',  'E',  'F',  'G',  'H',  'I',  'J',  'K',
    'L',  'M',  'N',  'O',  'P',  'Q',  'R',  'S',  'T',  'U',  'V',  'W',  'X',  'Y',  'Z',  0x0D,
    '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0',  0x25, 0x27, 0xC0,
};

namespace {
bool g_inputBlocked = false;
bool g_mouseReady = false;
bool g_keyboardsReady = false;
// The start-up loader thread creates the interface's keyboard device while
// the main thread polls the list.
std::mutex g_keyboardsLock;
std::vector<InputDevice*> g_keyboards;
plat::WindowProcedure g_previousProcedure = nullptr;
plat::Window* g_hookedWindow = nullptr;
void (*g_mapper)(int*, int*) = nullptr;
int16_t g_cursorX = 0, g_cursorY = 0;
uint32_t g_wheelRelease[2] = {0, 0};  // wheel-away, wheel-toward: release time, 0 when none pending

void MouseSetButton(bool pressed, int code) {
  InputDevice* d = g_mouseDevice;
  if (!d) return;
  int i = d->IndexOf(code);
  // A code the device does not list, or a state the button already has, adds no event.
  if (i < 0 || d->current[i] == (pressed ? 1 : 0)) return;
  // The state follows the button even when PushEvent drops the event, so the next change is still
  // seen as one.
  d->current[i] = d->lastReported[i] = pressed ? 1 : 0;
  InputEvent e{static_cast<uint8_t>(i), static_cast<uint8_t>(pressed ? 0 : 1), {0, 0}, plat::TimeGetTime()};
  d->PushEvent(&e);
}
}  // namespace

int InputDevice::IndexOf(int code) const {
  for (int i = 0; i < keyCount; ++i)
    if (codes[i] == code) return i;
  return -1;
}

void InputDevice::PushEvent(const InputEvent* event) {
  if (!event || !g_window.active || g_inputBlocked) return;
  ring[writeIndex] = *event;
  writeIndex = (writeIndex + 1) % kRingSize;
  // Equal indices mean an empty ring, so a full one gives up its oldest event and holds 255 at
  // most. With read 0 and write 255, a push fills slot 255, write wraps to 0 and read moves to 1.
  if (writeIndex == readIndex) readIndex = (readIndex + 1) % kRingSize;
}

// The result points into the ring and is not a copy: use it before later pushes come round to that
// slot.
InputEvent* InputDevice::PopEvent() {
  if (readIndex == writeIndex) return nullptr;
  InputEvent* e = &ring[readIndex];
  readIndex = (readIndex + 1) % kRingSize;
  return e;
}

InputEvent* InputDevice::PeekEvent() { return readIndex == writeIndex ? nullptr : &ring[readIndex]; }

void InputDevice::CancelKeyPresses(int key) {
  // The key is an index into the device's codes. The read and write positions stay as they are, so
  // the number and order of unread events do not change.
  for (InputEvent& e : ring)
    if (e.key == key) e.released = 1;
}

void InitMouse() {
  // Calls after the first do nothing until ShutdownInputDevices, so the window has to exist by the
  // first call for the procedure to be installed.
  if (g_mouseReady) return;
  g_mouseReady = true;
  g_cursorX = g_cursorY = 0;
  g_wheelRelease[0] = g_wheelRelease[1] = 0;
  if (g_window.window) {
    g_hookedWindow = g_window.window;
    g_previousProcedure = g_hookedWindow->SetProcedure(MouseWndProc);
  }
}

void InitInputDevices() { g_keyboardsReady = true; }

InputDevice* CreateInputDevice(int keyCount, const int* codes, int kind) {
  if (kind == 0 && !g_keyboardsReady) return nullptr;
  if (kind == 2 && (!g_mouseReady || g_mouseDevice)) return nullptr;
  // An event stores its key index in one byte, hence the limit of 256 keys.
  if ((kind != 0 && kind != 2) || keyCount < 0 || keyCount > 256 || (keyCount && !codes)) return nullptr;
  auto* d = new InputDevice();
  d->kind = kind;
  d->keyCount = keyCount;
  d->codes = new uint8_t[keyCount ? keyCount : 1];
  // As a byte, a code can index the 256-entry key state in PollKeyboard without a range check.
  for (int i = 0; i < keyCount; ++i) d->codes[i] = static_cast<uint8_t>(codes[i]);
  d->current = new uint8_t[keyCount ? keyCount : 1]();
  d->lastReported = new uint8_t[keyCount ? keyCount : 1]();
  if (kind == 2) {
    g_mouseDevice = d;
  } else {
    std::lock_guard<std::mutex> guard(g_keyboardsLock);
    g_keyboards.push_back(d);
  }
  return d;
}

void FreeInputDevice(InputDevice* device) {
  if (!device) return;
  if (device == g_mouseDevice) g_mouseDevice = nullptr;
  if (device == g_keyboardDevice) g_keyboardDevice = nullptr;
  {
    // The device leaves the list before its arrays are freed, so a PollKeyboard on another thread
    // cannot reach it afterwards. For the mouse nothing is found to erase.
    std::lock_guard<std::mutex> guard(g_keyboardsLock);
    std::erase(g_keyboards, device);
  }
  delete[] device->codes;
  delete[] device->current;
  delete[] device->lastReported;
  delete device;
}

void SetInputBlocked(bool blocked) {
  if (blocked == g_inputBlocked) return;
  g_inputBlocked = blocked;
  DebugPrintf(blocked ? "input held\n" : "input open\n");
}

bool InputBlocked() { return g_inputBlocked; }

void GetInputMousePos(const InputDevice* device, int* x, int* y) {
  *x = device ? device->x : -1;
  *y = device ? device->y : -1;
}

void GetCursorPos(int* x, int* y) {
  *x = g_cursorX;
  *y = g_cursorY;
}

void SetMouseCoordinateMapper(void (*mapper)(int* x, int* y)) { g_mapper = mapper; }

intptr_t MouseWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case plat::kMsgMouseMove:
    case plat::kMsgLButtonDown:
    case plat::kMsgLButtonDblClk:
    case plat::kMsgLButtonUp:
    case plat::kMsgRButtonDown:
    case plat::kMsgRButtonUp: {
      int x = plat::LoWord(lParam), y = plat::HiWord(lParam);
      if (g_mapper) g_mapper(&x, &y);
      g_cursorX = static_cast<int16_t>(x);
      g_cursorY = static_cast<int16_t>(y);
      // A double click counts as a press too; otherwise the release after it would find the button
      // already up and make no event.
      if (message == plat::kMsgLButtonDown || message == plat::kMsgLButtonDblClk) MouseSetButton(true, kMouseLeft);
      if (message == plat::kMsgLButtonUp) MouseSetButton(false, kMouseLeft);
      if (message == plat::kMsgRButtonDown) MouseSetButton(true, kMouseRight);
      if (message == plat::kMsgRButtonUp) MouseSetButton(false, kMouseRight);
      break;
    }
    case plat::kMsgMouseWheel: {
      int delta = plat::HiWord(static_cast<intptr_t>(wParam));
      int code = delta < 0 ? kMouseWheelToward : kMouseWheelAway;
      uint32_t& release = g_wheelRelease[code - kMouseWheelAway];
      uint32_t now = plat::TimeGetTime();
      // The wheel has no release of its own, so a turn is held for 100 ms. A turn at 5000 is due
      // for release at 5100; another at 5040 first ends that press, since MouseSetButton ignores a
      // press of a held button, and moves the release to 5140.
      if (release != 0 && static_cast<int32_t>(release - now) > 0) MouseSetButton(false, code);
      MouseSetButton(true, code);
      release = now + 100;
      // Zero means none pending, so a sum that wraps to exactly 0 is stored as 1.
      if (release == 0) release = 1;
      break;
    }
    default:
      break;
  }
  if (g_previousProcedure) return g_previousProcedure(window, message, wParam, lParam);
  return plat::DefaultWindowProc(window, message, wParam, lParam);
}

void UpdateMouse() {
  if (g_mouseDevice) {
    g_mouseDevice->x = g_cursorX;
    g_mouseDevice->y = g_cursorY;
  }
  uint32_t now = plat::TimeGetTime();
  for (int i = 0; i < 2; ++i) {
    // The signed difference keeps the order right when the millisecond counter wraps: release 0x10
    // and now 0xFFFFFFF0 give -32, not yet due.
    if (g_wheelRelease[i] != 0 && static_cast<int32_t>(now - g_wheelRelease[i]) >= 0) {
      MouseSetButton(false, kMouseWheelAway + i);
      g_wheelRelease[i] = 0;
    }
  }
}

void PollKeyboard() {
  uint8_t state[256];
  plat::GetKeyboardState(state);
  uint32_t now = plat::TimeGetTime();
  std::lock_guard<std::mutex> guard(g_keyboardsLock);
  for (InputDevice* d : g_keyboards) {
    for (int i = 0; i < d->keyCount; ++i) {
      // Bit 0x80 alone tells that the key is down; the other bits are ignored.
      uint8_t down = (state[d->codes[i]] & 0x80) ? 1 : 0;
      d->current[i] = down;
      if (d->lastReported[i] != down) {
        // Updated even if PushEvent drops the event, so a key pressed while input is blocked gives
        // no late press afterwards, though its release is reported if input is open by then.
        d->lastReported[i] = down;
        InputEvent e{static_cast<uint8_t>(i), static_cast<uint8_t>(down ? 0 : 1), {0, 0}, now};
        d->PushEvent(&e);
      }
    }
  }
}

void PollInput() {
  UpdateMouse();
  PollKeyboard();
}

void ShutdownInputDevices() {
  FreeInputDevice(g_mouseDevice);
  for (;;) {
    InputDevice* last;
    {
      // The lock covers only the look at the list. FreeInputDevice takes the same mutex, which is
      // not recursive, so holding it across that call would deadlock.
      std::lock_guard<std::mutex> guard(g_keyboardsLock);
      if (g_keyboards.empty()) break;
      last = g_keyboards.back();
    }
    FreeInputDevice(last);
  }
  g_keyboardDevice = nullptr;
  if (g_hookedWindow && g_previousProcedure) g_hookedWindow->SetProcedure(g_previousProcedure);
  g_hookedWindow = nullptr;
  g_previousProcedure = nullptr;
  g_mouseReady = g_keyboardsReady = false;
}
