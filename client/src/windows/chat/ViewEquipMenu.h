// The equipment view window and the title list's selection, as the map's
// player messages use them. Kept to what they are asked until the chat and
// team windows are built.
#pragma once
#include <cstdint>

class MapObj;

class ViewEquipMenu {
 public:
  static uint32_t shownId;  // the player shown; 0 none
  static MapObj* object;    // that player's object, when held
};

class TitleListSelection {
 public:
  // The title list window selects the entry of a title id; -1 none.
  static void Select(int titleId);
  static int selected;
};

// The private-message log of the chat system (65/75); owned here until the
// chat system's own record keeps it.
class DailyLog;
extern DailyLog* g_privateMessageLog;
extern bool g_privateMessageLogOn;
