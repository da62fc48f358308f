// Monster and pet templates ("Monster\Mon.clt"): names, skin, level and the
// growth qualities, sorted by id.
#pragma once
#include <cstdint>

struct PtrArray;

struct MonTemplate {
  char* name;     // owned; null when the key is missing
  char* subName;  // owned; null when the key is missing
  int32_t id;
  int32_t skin;
  int32_t level;
  uint16_t hpQuality, mpQuality, atkWQuality, atkNQuality, defWQuality, defNQuality, apNQuality, dpWQuality;
  uint16_t evolutionTimes;
};

class MonBase {
 public:
  // An empty table when the file cannot be opened; null only without memory.
  static MonBase* Load(const char* path);
  static void Free(MonBase* table);
  const MonTemplate* Find(int32_t id) const;
  int Count() const;

  PtrArray* templates = nullptr;  // MonTemplate*, by id ascending
};

extern MonBase* g_monBase;
