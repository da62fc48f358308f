// The level-cap notice "dengjifengding": the server caps the level players
// can reach for a while (64/124); a player standing at the cap sees the cap
// and when it is lifted (year, month, day, hour).
#pragma once
#include <cstdint>

struct Component;
struct ComponentEvent;
struct Form;

class DengjifengdingMenu {
 public:
  static DengjifengdingMenu* Create();
  static void Destroy(DengjifengdingMenu* w);
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }

  // The character's handlers: 64/124 (the cap, then the level check) and a
  // change of the player's level. Nothing without a HUD.
  static void SetValues(int32_t capLevel, int32_t releaseTime, int level);
  static void SetLevel(int level);

  void SetCap(uint32_t level, uint32_t time);
  void CheckLevel(int level);
  void Open();
  void Close();

  uint32_t capLevel = 0;
  uint32_t releaseTime = 0;
  Form* form = nullptr;
  Component* levelText = nullptr;
  Component* timeTexts[4] = {};

 private:
  static void OnClose(ComponentEvent* e, void* user);
};
