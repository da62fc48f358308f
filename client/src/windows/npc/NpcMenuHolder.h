// The NPC-service window holder: the character's 41 window slots (the NPC
// dialog, the shop, the warehouse, trade, repair, crafting, the forging
// windows, the boxes the server raises ...). The character offers it every
// message first; it feeds the open windows and makes the window a message
// opens. Each frame it polls the windows and frees those that closed. And
// the quest, reward and teleport windows the character's messages feed.
#pragma once
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/npc/YinluMenu.h"
#include <cstddef>
#include <cstdint>

class QuestDialog;

class NpcMenuHolder {
 public:
  static constexpr int kSlots = 41;
  static constexpr int kDialogSlot = 0;
  static constexpr int kShopSlot = 1;
  static constexpr int kBankSlot = 2;
  static constexpr int kTradeSlot = 3;
  static constexpr int kRepairSlot = 4;
  static constexpr int kReviveSlot = 5;
  static constexpr int kMakeSlot = 6;
  static constexpr int kGambleSlot = 12;
  static constexpr int kInputSlot = 13;
  static constexpr int kWantedSlot = 14;
  static constexpr int kArenaSlot = 17;
  static constexpr int kConfStorageSlot = 18;
  static constexpr int kStallSlot = 19;
  static constexpr int kPlotSlot = 20;
  static constexpr int kJoinWarSlot = 21;
  static constexpr int kJiangliSlot = 32;
  static constexpr int kCropSlot = 36;
  static constexpr int kXingyunSlot = 37;
  static constexpr int kCountrySlot = 38;
  static constexpr int kCountrySelectSlot = 39;
  static constexpr int kBoxSlot = 40;

  // The slots are the character's `npcMenus`.
  static bool OnPacket(void* slots[41], const uint8_t* frame, size_t size);
  // Frees every window but the plot storage's, which stays open.
  static void CloseAll(void* slots[41]);
  static void CloseAllThunk();
  // CloseAll, and the plot storage too (the character is going away).
  static void FreeAll(void* slots[41]);
  static void Update(void* slots[41]);
  // The NPC dialog answers at once and leaves slot 0; the record itself
  // goes once the event that retired it has returned.
  static void RetireDialog(QuestDialog* dialog);
  // Frees the dialogs retired so far.
  static void FreeRetired();
};

// The quest windows: track panel, quest list, reward choice, NPC dialog.
class QuestFeeds {
 public:
  static void Track(int sub, const uint8_t* payload, size_t size);        // 64/75..79
  static void AcceptedQuests(const uint16_t* ids, uint32_t count);       // 64/80
  static void RefreshQuestList();                                        // level changes
  static void ClearQuests();                                             // 64/81
  static void ShowRewardChoice(uint16_t questId, int32_t value, int mode);  // 64/82, 64/85
  static void OpenQuestDialog(const char* npcName, const char* text);    // 64/84
};

// The payment reward windows.
#include "client/src/windows/npc/ShouChongJiangLiMenu.h"

