// An item container of the character: the bag, the second equipment set and
// the warehouse. Kept empty until the items issue fills it: its capacity,
// its bag flag and its automatic-use rules are made, no item is held.
#pragma once
#include <cstdint>

class ItemList {
 public:
  static ItemList* Create(int capacity, bool bagFlag);
  static void Free(ItemList* list);
  void CreateAutoUseRules() { autoUseRules = true; }
  void RemoveAll() { count = 0; }

  int capacity = 0;
  bool bagFlag = false;
  bool autoUseRules = false;
  int count = 0;  // items held
};
