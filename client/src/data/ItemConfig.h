// Item, pet and country configuration tables: growth levels and tools,
// artifact items, special items, meridian points, pet level-up and pet
// equipment rules, the country flags of the login reply and the safe lock's
// flag record.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/src/data/Singleton.h"

class PullulateConfig : public Singleton<PullulateConfig> {
 public:
  struct Tool {
    int itemId;
    int score;
  };
  void Load(const char* file);
  bool IsTool(int itemId) const;
  int GetLevelScore(int n) const;  // 1-based; 0 out of range
  int GetTool(int n) const;        // 1-based item id; 0 out of range
  std::vector<int> levelScores;
  std::vector<Tool> tools;  // 15 once loaded
};

struct ShenQiRecord {
  struct Type {
    int attrType;
    int per[4];
    int value[4];
  };
  int typeCount = 0;
  Type types[5] = {};
};

class ShenQiConfig : public Singleton<ShenQiConfig> {
 public:
  void Load(const char* file);
  bool HasItem(int itemId) const { return records.count(itemId) != 0; }
  std::map<int, ShenQiRecord> records;
};

class SpItemConfig : public Singleton<SpItemConfig> {
 public:
  struct Entry {
    int itemId;
    char desc[512];
  };
  void Load(const char* file);
  const Entry* GetAt(int i) const;
  std::vector<Entry> entries;
};

struct MeridianPoint {
  char name[32];
  int x, y;
  int itemId;
  int index;  // over all points of the file, from 0
};

struct MeridianRecord {
  uint16_t state = 0;
  char name[32] = {};
  char sprite[64] = {};
  std::vector<MeridianPoint> points;
};

class MeridianConfig : public Singleton<MeridianConfig> {
 public:
  void Load(const char* file);
  std::vector<MeridianRecord> records;
};

class BabyLevelUpConfig : public Singleton<BabyLevelUpConfig> {
 public:
  struct Entry {
    uint16_t petId;
    uint8_t level;
    uint16_t newPetIndex;
  };
  void Load(const char* file);
  bool Contains(uint16_t petTemplateId) const;  // the pet record's template id
  std::vector<Entry> entries;
};

class SlaveEquipConfig : public Singleton<SlaveEquipConfig> {
 public:
  struct Entry {
    int keyA;
    int keyB;
    int addEffect;
    uint8_t addType;
    uint8_t upPer;
    uint8_t downTo;
  };
  void Load(const char* file);  // replaces what an earlier load read
  const Entry* Find(int keyA, int keyB) const;
  std::vector<Entry> entries;
};

class CountryFlags : public Singleton<CountryFlags> {
 public:
  void Set(const uint8_t bytes[4]);
  uint8_t Get(int country) const;  // country 1..4; 0 otherwise
  uint8_t flags[4] = {1, 1, 1, 1};
};

struct LockFlags {
  bool Set(int position, uint8_t value);
  uint8_t Get(int position) const;
  uint8_t flags[4] = {};
};
