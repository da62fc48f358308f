// Controls built on a form's components: the scroll bar (track, thumb and
// two optional arrow buttons), the progress bar and the scrolling text area.
#pragma once
#include <cstdint>

struct Form;
struct Component;

struct ScrollBar {
  Form* form = nullptr;
  Component* track = nullptr;
  Component* thumb = nullptr;
  Component* upButton = nullptr;
  Component* downButton = nullptr;
  // SetPos keeps position between minimum and maximum.
  int minimum = 0, maximum = 0, position = 0;
  uint8_t vertical = 1;
  uint8_t dragging = 0;
  int step = 1;
  // The thumb's coordinate at minimum and at maximum, relative to the form like the components'
  // own.
  int thumbStart = 0, thumbEnd = 0;
  uint32_t repeatTime = 0;
  // 0 is released, 1 waits for the first repeat, 2 repeats.
  int upState = 0, downState = 0;
  void* changeUser = nullptr;
  void (*changeCallback)(int position, void* user) = nullptr;

  void SetPos(int position);
  void SetMax(int maximum);
  void SetVisible(bool flag);
  void SetEnable(bool flag);
  void Move(int dx, int dy);
  void Update(int mouseX, int mouseY);
  void Free();
};

ScrollBar* CreateScrollBar(Form* form, const char* upName, const char* downName, const char* thumbName,
                           const char* trackName, bool vertical, int minimum, int maximum);

struct ProgressBar {
  Form* form = nullptr;
  Component* component = nullptr;
  // Not owned: both numbers are read at every draw and must stay alive while bound.
  const uint32_t* maximum = nullptr;
  const uint32_t* value = nullptr;
  uint8_t vertical = 0;
  uint16_t colour = 0;
  uint8_t text = 1;
  // Prints 00 after both numbers, so 12 of 50 reads 1200/5000; the fill does not change.
  uint8_t hundreds = 0;

  void Bind(const uint32_t* maximumPtr, const uint32_t* valuePtr) { maximum = maximumPtr, value = valuePtr; }
  void SetVisible(bool flag);
  void Free();
};

ProgressBar* CreateProgressBar(Form* form, const char* componentName, uint16_t colour, bool vertical);
ProgressBar* CreateProgressBarOn(Form* form, Component* component, uint16_t colour, bool vertical);

struct TextArea {
  Form* form = nullptr;
  Component* component = nullptr;
  ScrollBar* scrollBar = nullptr;
  // Owned copy, made by SetText and released by Destroy.
  char* text = nullptr;
  int font = 0;
  // Pixels per scroll position; 0 until SetText first needs the bar.
  int lineHeight = 0;

  void Init(Form* form, const char* componentName, const char* upName, const char* downName, const char* thumbName,
            const char* trackName);
  void SetText(const char* text);
  void Destroy();
};
