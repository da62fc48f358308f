// Treasures: the template table "ItemTrump.txt" and the 33-byte live
// record the server sends inside item data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ItemTrumpRow {
  uint16_t id;
  uint16_t skills[5];
  uint16_t skillLimits[5];
  uint16_t power;
  uint8_t quality;
  uint8_t type;
};

class ItemTrumpTable {
 public:
  static void Load(const char* fileName);  // replaces the global table
  static void Free();
  static const ItemTrumpRow* Find(uint16_t id);  // none for 0
  static size_t Count();
};

struct TrumpInfo {
  uint32_t firstValue = 0;
  uint32_t secondValue = 0;
  uint16_t skills[5] = {};
  uint16_t skillProgress = 0;  // points * 100 + experience percent
  uint32_t experience = 0;
  uint16_t spiritMax = 0;
  uint16_t spirit = 0;
  uint16_t level = 0;
  uint32_t experienceNeeded = 0;  // level * 100
  const ItemTrumpRow* templ = nullptr;

  static constexpr size_t kRecordSize = 33;
  void Decode(const uint8_t record[kRecordSize]);
  bool Encode(uint8_t record[kRecordSize]) const;
  static bool BuildTooltip(const TrumpInfo* info, std::string& text);
};
