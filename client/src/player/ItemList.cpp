#include "client/src/player/ItemList.h"

ItemList* ItemList::Create(int capacity, bool bagFlag) {
  auto* list = new ItemList();
  list->capacity = capacity;
  list->bagFlag = bagFlag;
  return list;
}

void ItemList::Free(ItemList* list) { delete list; }
