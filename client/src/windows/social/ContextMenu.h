// The right-click menu on another player (form "pop"): trade, whisper, team
// invitation, cancel, friend, view equipment, view contest entry, family
// invitation, follow, copy the name, ride together. Each item checks what
// the client can check itself and says why it refuses.
#pragma once
#include <cstdint>

struct Form;
class PopupMenu;
class MapObj_Player;

class ContextMenu {
 public:
  static constexpr int kItems = 11;
  static ContextMenu* Create();
  static void Destroy(ContextMenu* menu);
  static void ShowButtons(ContextMenu* menu, bool show);
  static void SetTarget(ContextMenu* menu, const char* name, uint32_t id);
  static void OnItemClick(int index, ContextMenu* menu);
  static bool IsShown(const ContextMenu* menu);

  // The escort, marathon, red-name and national-transport state groups.
  static bool PlayerHasStateGroup(int group, const MapObj_Player* player);
  // The object the player has selected (the target frame's), its id or 0.
  static uint32_t (*currentTargetId)();

  Form* form = nullptr;
  uint32_t targetId = 0;
  char targetName[28] = {};
  PopupMenu* list = nullptr;

 private:
  void InviteToRide();
};
