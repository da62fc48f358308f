// The NPC-service and bag windows held in the character's 41 slots (the
// warehouse on 76/0, the plot storage on 91/4 and the forging windows so
// far), and the quest,
// reward and teleport windows the character's messages feed, which record
// what they were given until the NPC-service issue.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstddef>
#include <cstdint>

class NpcMenuHolder {
 public:
  // The slots of the warehouse and the plot storage windows.
  static constexpr int kBankSlot = 2;
  static constexpr int kPlotSlot = 20;
  // The bounty board, made when the server opens it (main 84).
  static constexpr int kWantedSlot = 14;
  // The battlefield sign-up, made by the list of open battlefields (108/7).
  static constexpr int kJoinWarSlot = 21;
  // The slots are the character's `npcMenus`.
  static bool OnPacket(void* slots[41], const uint8_t* frame, size_t size);
  // Frees every window but the plot storage's, which stays open.
  static void CloseAll(void* slots[41]);
  // CloseAll, and the plot storage too (the character is going away).
  static void FreeAll(void* slots[41]);
  static void Update(void* slots[41]);
};

// The quest windows: track panel, quest list, reward choice, NPC dialog.
class QuestFeeds {
 public:
  static void Track(int sub, const uint8_t* payload, size_t size);        // 64/75..79
  static void AcceptedQuests(const uint16_t* ids, uint32_t count);       // 64/80
  static void RefreshQuestList();                                        // 64/81, level changes
  static void ShowRewardChoice(uint16_t questId, int32_t value, int mode);  // 64/82, 64/85
  static void OpenQuestDialog(const char* npcName, const char* text);    // 64/84
};

// The recharge reward window, the teleport record window and the item mall.
class ShouChongJiangLiMenu {
  INERT_WINDOW(ShouChongJiangLiMenu)

 public:
  static void Refresh();
};
class YinluMenu {
  INERT_WINDOW(YinluMenu)

 public:
  static void Clear();
  static void AddRecord(const uint8_t record[45]);
  static void TakeValue(int32_t value, const uint8_t* data, size_t size);
};
