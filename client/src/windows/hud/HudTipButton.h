// A button of the main bar with a hover picture and a tip: a click toggles
// its window, or an action of its own runs for every event.
#pragma once

struct Component;
struct ComponentEvent;
class SpriteHandle;

class HudTipButton {
 public:
  using Action = void (*)(ComponentEvent* e, HudTipButton* button);
  // Binds the component's draw and event hooks; `toggle` opens or closes
  // the button's window on a click (null for a button with an action).
  static HudTipButton* Create(Component* component, const char* spriteFile, void (*toggle)());
  static void Destroy(HudTipButton* button);
  // The hover tip; null removes it.
  void SetText(const char* text);

  Action action = nullptr;
  char tipText[256] = {};
  void (*toggle)() = nullptr;
  SpriteHandle* sprite = nullptr;
  bool blinking = false;
  Component* component = nullptr;

 private:
  HudTipButton() = default;
  static void OnEvent(ComponentEvent* e, void* user);
  static void OnDraw(Component* c, int formX, int formY, int alpha, void* user);
  static bool OnTip(Component* c, int rightX, int topY, int alpha, void* user);
};
