// The time limits of the character's items. A limit counts down from the
// moment it was set; when it runs out the server is told (73/55) and told
// again every 61st check until it removes or renews the item. Items that
// only show an expiry (place 247, foreign items) are marked instead.
#pragma once
#include <cstdint>

struct PtrArray;
class Item;

struct ItemTimer {
  uint8_t m_reported = 0;
  int32_t m_checksSinceReport = 0;
  uint8_t m_markOnly = 0;
  Item* m_item = nullptr;  // not owned; none once the item is gone
  uint32_t m_start = 0;
  int32_t m_limit = 0;
  int32_t m_left = 0;
  uint8_t m_drop = 0;
  uint8_t m_hold = 0;  // set while the item lies on the own stall: not checked

  void Compute();  // m_left from the clock
};

class ItemTimers {
 public:
  static ItemTimers* Create();
  static void Free(ItemTimers* timers);

  void SetLimit1(Item* item, int32_t seconds, bool markOnly);
  void SetLimit2(Item* item, int32_t seconds);
  void DropLimit1(Item* item);
  void DropLimit2(Item* item);
  // Holds or lets go the item's first limit: a held limit is not checked
  // (its time left stays as it was), so nothing is reported for an item
  // out of the bag; let go, the next check reads the clock again.
  static void Hold(Item* item, bool hold);
  // Once a frame: every 25th call checks the timers.
  void Tick();
  int Count() const;

  PtrArray* m_timers = nullptr;  // ItemTimer*, owned, in order of creation
  int32_t m_tick = 0;

 private:
  void Remove(int index);
  ItemTimer* Start(Item* item, int32_t seconds, bool markOnly);  // appended, running from now
};

// 73/55 {uint32 serial, uint8 place}: an item's time ran out.
void SendItemExpired(uint32_t serial, uint8_t place);
