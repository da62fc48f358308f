// The dream-state panel (form "youhunzhuangtai"): shown while the hero is in
// one of the dream states 9706 to 9713. It tells the player this is a dream,
// counts down the state's remaining time and offers to wake up, which asks
// the server to end the state (101/4). The map's state messages make it when
// such a state is gained and free it when the state goes.
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;

class GhostStateComp {
 public:
  static constexpr uint16_t kFirstState = 9706, kLastState = 9713;

  // Makes the panel for the state (replacing one on show) and opens it.
  static void Create(uint16_t stateId);
  // Frees the panel when it shows that state.
  static void Destroy(uint16_t stateId);
  // The state of the panel on show; 0 when none.
  static uint16_t Shown();
  static GhostStateComp* Current();

  // The countdown's caption for this state: seconds left, or "N/A".
  void RefreshCountdown();
  void SetExpanded(bool expanded);
  // The wake-up button: asks the server to end the state.
  void WakeUp();

  Form* form = nullptr;
  Component* countdown = nullptr;  // "daojishi"
  Component* text = nullptr;       // "tishi"
  Component* button = nullptr;     // "button"
  uint16_t stateId = 0;

 private:
  static void DrawCountdown(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawText(Component* c, int formX, int formY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  void Free();
};
