// Polled input devices: the mouse and the keyboards, each with a ring of
// 256 events. The mouse is read from the window's messages through a
// procedure installed in front of the game's own; the keyboards are read
// from a snapshot of the whole key state once per idle pass of the pump.
#pragma once
#include <cstdint>

#include "platform/window/window.h"

struct InputEvent {
  uint8_t key;       // index into the device's key codes
  uint8_t released;  // 0 pressed, 1 released
  uint8_t spare[2];
  uint32_t time;  // ms
};

// Mouse button codes; the client's mouse device lists them in this order.
enum : int { kMouseRight = 0, kMouseLeft = 1, kMouseWheelAway = 2, kMouseWheelToward = 3 };

struct InputDevice {
  static constexpr int kRingSize = 256;
  int kind = 0;  // 0 keyboard, 2 mouse
  int keyCount = 0;
  uint8_t* codes = nullptr;
  uint8_t* current = nullptr;       // per key: 1 down
  uint8_t* lastReported = nullptr;  // per key
  InputEvent ring[kRingSize] = {};
  int readIndex = 0;
  int writeIndex = 0;
  int x = 0, y = 0;  // mouse position

  void PushEvent(const InputEvent* event);
  InputEvent* PopEvent();
  InputEvent* PeekEvent();
  void ClearEvents() { readIndex = writeIndex = 0; }
  // Every event of the key in the ring, read or not, becomes a release.
  void CancelKeyPresses(int key);
  // Index of a key code in the device's list, -1 when absent.
  int IndexOf(int code) const;
  bool IsDown(int key) const { return key >= 0 && key < keyCount && current[key]; }
};

void InitMouse();
void InitInputDevices();
InputDevice* CreateInputDevice(int keyCount, const int* codes, int kind);
void FreeInputDevice(InputDevice* device);
// While blocked (a splash or a reveal on show), new events are dropped.
void SetInputBlocked(bool blocked);
bool InputBlocked();
// -1, -1 for a null device.
void GetInputMousePos(const InputDevice* device, int* x, int* y);
// Once per idle pass of the message pump: UpdateMouse, then PollKeyboard.
void PollInput();
void UpdateMouse();
void PollKeyboard();
// Frees the devices and puts back the procedure that preceded the mouse's.
void ShutdownInputDevices();

// The procedure in front of which the input layers are installed; the mouse
// procedure passes every message on to it.
intptr_t MouseWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Window coordinates to game pixels (the display installs its mapping).
void SetMouseCoordinateMapper(void (*mapper)(int* x, int* y));

// The cursor position the mouse procedure keeps (game pixels).
void GetCursorPos(int* x, int* y);

extern InputDevice* g_mouseDevice;
extern InputDevice* g_keyboardDevice;
// The virtual keys of the game's keyboard device, in key-index order.
extern const int kKeyboardCodes[61];
