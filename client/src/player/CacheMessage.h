// Merges the chat lines of item and money gains and losses: a burst of
// changes prints one line per item template and one for the money once the
// burst has been quiet for 17 ticks, or at once when another template comes.
#pragma once
#include <cstdint>

struct CacheMessage {
  uint16_t itemTemplateId;  // the pending item's template; 0xFFFF for none
  int32_t moneyDelta;       // money gained (positive) or lost since the last flush
  int32_t idleTicks;        // ticks since the last change
  int32_t itemDelta;        // signed count of the pending item; 0 for none

  static CacheMessage* Create();  // null when the allocation fails
  static void Free(CacheMessage* cache);

  // kind 0 a tick (the other arguments ignored), 1 money, 2 items of a
  // template; other kinds do nothing.
  void Add(int kind, int32_t amount, uint32_t templateId);
  // Prints what is pending (system message kind 1) and clears it.
  void Flush();
};
