// Polled input devices: the mouse and the keyboards, each with a ring of
// 256 events, and the game's own mouse cursor.
#pragma once
#include <cstdint>

struct Sprite;

struct InputEvent {
  int key;        // index into the device's key codes
  int state;      // 0 pressed, 1 released
  uint32_t time;  // ms
};

struct InputDevice {
  static constexpr int kRingSize = 256;
  int kind = 0;  // 0 keyboard, 2 mouse
  int keyCount = 0;
  int* codes = nullptr;
  uint8_t* current = nullptr;       // per key: 1 down
  uint8_t* lastReported = nullptr;  // per key
  InputEvent ring[kRingSize];
  int readIndex = 0;
  int writeIndex = 0;
  int x = 0, y = 0;  // mouse position

  void PushEvent(const InputEvent* event);
  InputEvent* PopEvent();
  InputEvent* PeekEvent();
  void ClearEvents() { readIndex = writeIndex = 0; }
};

void InitMouse();
void InitInputDevices();
InputDevice* CreateInputDevice(int keyCount, const int* codes, int kind);
void FreeInputDevice(InputDevice* device);
void SetInputBlocked(bool blocked);
// Once per idle pass of the message pump.
void PollInput();
void ShutdownInputDevices();

extern InputDevice* g_mouseDevice;
extern InputDevice* g_keyboardDevice;
// The key codes of the keyboard device (61 keys).
extern const int kKeyboardCodes[61];

// The cursor the game draws itself.
void SetCursorSprite(Sprite* sprite);
void ShowGameCursor();
void HideGameCursor();
void SaveCursorBackground();
void DrawCursor();
void RestoreCursorBackground();
