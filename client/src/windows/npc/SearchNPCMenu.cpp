#include "client/src/windows/npc/SearchNPCMenu.h"

#include "client/src/core/ServiceCalls.h"

SearchNPCMenu* SearchNPCMenu::Create(void* owner) {
  auto* menu = new SearchNPCMenu();
  menu->owner = owner;
  return menu;
}

void SearchNPCMenu::Destroy(SearchNPCMenu* menu) { delete menu; }

void SearchNPCMenu::ScrollToSelection() { RecordServiceCall("SearchNPCMenu::ScrollToSelection"); }

void SearchNPCMenu::Update(int, int) {}
