// The screen mask: a half-transparent black layer over the whole screen
// ("mengban") that blocks the interface while it is open and tells the
// server (64/20) each time the player clicks it. Its caller opens and
// closes it.
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;

class MaskWindow {
 public:
  // Null without the form "mengban" and its component "ok".
  static MaskWindow* Create();
  // Every operation does nothing on a null window.
  static void Open(MaskWindow* w);   // fades in; the interface is locked
  static void Close(MaskWindow* w);  // at once; the interface is unlocked
  static void Destroy(MaskWindow* w);
  static void SetCountdown(MaskWindow* w, int32_t value);

  Form* form = nullptr;
  int32_t countdown = 0;

 private:
  static void OnClick(ComponentEvent* e, void* user);
  static void Draw(Component* c, int formX, int formY, int alpha, void* user);
};
