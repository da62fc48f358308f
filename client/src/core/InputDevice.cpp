#include "client/src/core/InputDevice.h"

#include <algorithm>
#include <vector>

#include "client/src/core/AppState.h"
#include "platform/sys/clock.h"
#include "platform/window/window.h"

InputDevice* g_mouseDevice = nullptr;
InputDevice* g_keyboardDevice = nullptr;

// Letters, digits, F1..F12, the arrows and the editing and modifier keys.
const int kKeyboardCodes[61] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
    'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '0', '1', '2', '3', '4', '5',
    '6', '7', '8', '9', 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79,
    0x7A, 0x7B, 0x25, 0x26, 0x27, 0x28, 0x1B, 0x0D, 0x20, 0x09, 0x10, 0x11, 0x12, 0x2C, 0x08,
};

namespace {
bool g_inputBlocked = false;
bool g_mouseReady = false;
bool g_keyboardsReady = false;
std::vector<InputDevice*> g_keyboards;
bool g_cursorShown = false;
Sprite* g_cursorSprite = nullptr;
}  // namespace

void InputDevice::PushEvent(const InputEvent* event) {
  if (!event || !g_window.active || g_inputBlocked) return;
  ring[writeIndex] = *event;
  writeIndex = (writeIndex + 1) % kRingSize;
  if (writeIndex == readIndex) readIndex = (readIndex + 1) % kRingSize;
}

InputEvent* InputDevice::PopEvent() {
  if (readIndex == writeIndex) return nullptr;
  InputEvent* e = &ring[readIndex];
  readIndex = (readIndex + 1) % kRingSize;
  return e;
}

InputEvent* InputDevice::PeekEvent() { return readIndex == writeIndex ? nullptr : &ring[readIndex]; }

void InitMouse() { g_mouseReady = true; }
void InitInputDevices() { g_keyboardsReady = true; }

InputDevice* CreateInputDevice(int keyCount, const int* codes, int kind) {
  if (kind == 0 && !g_keyboardsReady) return nullptr;
  if (kind == 2 && (!g_mouseReady || g_mouseDevice)) return nullptr;
  if (kind != 0 && kind != 2) return nullptr;
  auto* d = new InputDevice();
  d->kind = kind;
  d->keyCount = keyCount;
  d->codes = new int[keyCount];
  std::copy(codes, codes + keyCount, d->codes);
  d->current = new uint8_t[keyCount]();
  d->lastReported = new uint8_t[keyCount]();
  if (kind == 2)
    g_mouseDevice = d;
  else
    g_keyboards.push_back(d);
  return d;
}

void FreeInputDevice(InputDevice* device) {
  if (!device) return;
  if (device == g_mouseDevice) g_mouseDevice = nullptr;
  std::erase(g_keyboards, device);
  delete[] device->codes;
  delete[] device->current;
  delete[] device->lastReported;
  delete device;
}

void SetInputBlocked(bool blocked) { g_inputBlocked = blocked; }

void PollInput() {}

void ShutdownInputDevices() {
  FreeInputDevice(g_mouseDevice);
  while (!g_keyboards.empty()) FreeInputDevice(g_keyboards.back());
  g_keyboardDevice = nullptr;
  g_mouseReady = g_keyboardsReady = false;
}

void SetCursorSprite(Sprite* sprite) { g_cursorSprite = sprite; }
void ShowGameCursor() { g_cursorShown = true; }
void HideGameCursor() { g_cursorShown = false; }
void SaveCursorBackground() {}
void DrawCursor() {}
void RestoreCursorBackground() {}
