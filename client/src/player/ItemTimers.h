// The time limits of the character's items. Kept empty until the items
// issue: no item has a limit yet.
#pragma once

class ItemTimers {
 public:
  static ItemTimers* Create() { return new ItemTimers(); }
  static void Free(ItemTimers* timers) { delete timers; }
  int count = 0;
};
