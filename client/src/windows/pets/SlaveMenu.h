// The pet windows as the hot keys and the scripts reach them.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstdint>

class SlaveTabs {
  INERT_WINDOW(SlaveTabs)

 public:
  // Page 0 main, 1 blood fusion, 2 strengthen, 3 advance, 4 rebirth; -1
  // closes the open page or reopens the last one.
  static void ShowPage(int page);
};

class SlaveMenu {
  INERT_WINDOW(SlaveMenu)

 public:
  // The pet window's selected (shown) pet, 0 when none.
  static int SelectedPet() { return shownPet; }
  static void RecallPet(int pet, int flag);
  // What the map's pet messages tell the window: below 1 HP a pet counts as dead.
  static void SetPetHp(uint32_t petId, int32_t hp);
  static void SetPetMp(uint32_t petId, int32_t mp);
  static void SetPetExp(uint32_t petId, uint32_t exp);
  static void SetHpText(int32_t hp, int32_t maxHp);  // "%d/%d"
  static void SetMpText(int32_t mp, int32_t maxMp);
  static void ShowPet(const void* entry, int force);
  static int shownPet;
  static void DeployPet();
  // The equipment page: it exists only while the pet window shows it.
  static bool HasEquipPage() { return false; }
  static void GiveEquipItem(uint32_t serial, uint8_t kind) {
    RecordServiceCall("SlaveMenu::GiveEquipItem %u,%d", serial, kind);
  }
};

// The pet formation window (main 136).
class CwguaMenu {
 public:
  static void TakeValue(uint32_t value);
  static void RefreshList();
  static void RefreshSlots();
};
