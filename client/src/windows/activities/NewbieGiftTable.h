// The timed gifts of new characters ("data\NewBeGift.ini"): section [TOTAL]
// gives the highest gift number (100 without the section, 0 with the
// section but without TOTALNUM); sections "0" up to it hold the item
// template (ITEM) and the seconds to wait (TIME). Missing sections are
// skipped, so a position names a section only when none is missing. Read by
// the start-up loader into g_newbieGiftTable and kept for the whole run.
#pragma once
#include <cstdint>
#include <vector>

class NewbieGiftTable {
 public:
  struct Gift {
    int32_t section = 0;
    int32_t item = 0;
    int32_t seconds = 0;
  };

  static NewbieGiftTable* Create();
  // False when the file cannot be opened.
  bool Load(const char* fileName);
  void Clear();
  static void Free(NewbieGiftTable* table);

  int Count() const { return static_cast<int>(gifts.size()); }
  // The gift at a position, null past the end.
  const Gift* At(int position) const;

  std::vector<Gift> gifts;  // in increasing section number
  int32_t highest = 0;
};

extern NewbieGiftTable* g_newbieGiftTable;
