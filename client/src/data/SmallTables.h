// Small lookup tables read once by the start-up loader: offline experience
// balls, pet monster kinds, map marker icons, war reward steps, skill items,
// skill level limits and the class skill lists of the skill window.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "client/src/data/Singleton.h"

class AdvExpConfig : public Singleton<AdvExpConfig> {
 public:
  void Load(const char* file);
  int16_t GetBall(int level) const;
  std::map<uint8_t, int16_t> balls;
};

class BabyIdList : public Singleton<BabyIdList> {
 public:
  void Load(const char* file);
  bool Contains(uint8_t kind) const;
  std::vector<int> ids;
};

class MapObjIconList : public Singleton<MapObjIconList> {
 public:
  MapObjIconList();
  void Load(const char* file);
  int GetIcon(int kind) const;  // kinds 0..10
  int icons[11];
};

class WarAwardConfig : public Singleton<WarAwardConfig> {
 public:
  struct Entry {
    int threshold;
    int itemId;
  };
  void Load(const char* file);
  int AwardFor(int value) const;
  int NextAward(int value, int* threshold) const;
  std::vector<Entry> entries;
};

class ItemSkillConfig : public Singleton<ItemSkillConfig> {
 public:
  void Load(const char* file);
  int GetSkill(int templateId) const;  // -1 when absent
  std::map<int, int> skills;
};

class ClientSkillLimit : public Singleton<ClientSkillLimit> {
 public:
  struct Row {
    uint16_t skillId;
    uint16_t prerequisites[10];
    uint8_t levelLimit;
  };
  void Load(const char* file);
  bool IsAllowed(uint16_t skillId) const;  // asks the character's level and learned skills
  std::vector<Row> rows;
};

// The class skill lists: created by the loader, freed with the loaded data.
struct ClassSkillTables {
  std::vector<int> lists[11];  // 0..4 skill lists, 5..9 arrow lists, 10 need points
  static ClassSkillTables* Load(const char* skillList, const char* arrowList, const char* needPoints);
  const std::vector<int>* GetSkillList(int cls) const;  // class 1..5
  const std::vector<int>* GetArrowList(int cls) const;
  const std::vector<int>* GetNeedPointList() const { return &lists[10]; }
};
extern ClassSkillTables* g_classSkillTables;
void FreeClassSkillTables();
