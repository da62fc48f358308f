// The revive window "siwangmsg", shown while the hero lies dead: back at the
// revive point ("bt1", 64/20), or on the spot ("bt2") with a revive item
// (64/42) or, without one, for gold ingots after a question (64/126). A bar
// empties over the three minutes the dead hero may wait; the server decides
// the revival and the HUD frees the window once the hero lives again.
#pragma once
#include <cstdint>

struct Component;
struct ComponentEvent;
struct Form;
struct ProgressBar;
class IniKeyMap;
class MsgBox;

class ReviveMenu {
 public:
  static constexpr int kWaitSeconds = 180;
  static constexpr int kDefaultPrice = 45;
  static constexpr int kReviveItemType = 35;

  static ReviveMenu* Create();
  static void Destroy(ReviveMenu* w);
  void Open();
  void Close();
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }
  void SetRemaining(int seconds) { remaining = seconds; }
  void ReviveHere();
  int Price() const;

  Form* form = nullptr;
  Component* returnButton = nullptr;
  Component* reviveHereButton = nullptr;
  Component* barHost = nullptr;
  ProgressBar* bar = nullptr;
  uint32_t lastTick = 0;
  int32_t remaining = kWaitSeconds;
  uint32_t barMaximum = kWaitSeconds;
  uint32_t barValue = kWaitSeconds;
  MsgBox* priceBox = nullptr;
  IniKeyMap* settings = nullptr;

 private:
  static void OnReturn(ComponentEvent* e, void* user);
  static void OnReviveHere(ComponentEvent* e, void* user);
};
