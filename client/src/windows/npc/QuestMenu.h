// The quest windows and the item mall as the hot keys and the scripts reach them.
#pragma once
#include "client/src/ui/InertWindow.h"

class QuestMenu {
 public:
  static void Open();
};

class NewQuestListMenu {
  INERT_WINDOW(NewQuestListMenu)

 public:
  static void Toggle();
  // The quest mark of an NPC that came onto the map (0 none, 1..6). Until
  // the quest lists are built: 4 (a quest to take) for the giver of a quest.
  static int UpdateNpcMarks(void* npc, const char* name);
};

// The quest tracker: page 0 tracked quests, 1 acceptable quests.
class QuestTrackPanel {
 public:
  static void SetPage(int page);
  // Rebuilds the tracker's text; page 255 keeps the page shown.
  static void Refresh(int page);
  static int page;
  static int pageCount;
};

class ShangchengMenu {
  INERT_WINDOW(ShangchengMenu)

 public:
  static void Toggle();
  static int selection1;
  static int selection2;
};
