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
  // The pet window's selected pet, 0 when none.
  static int SelectedPet() { return 0; }
  static void RecallPet(int pet, int flag);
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
