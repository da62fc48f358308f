// The pet improvement rules under "slavesystem\": the formation table, the
// evolutions, the three fusion tables and the third evolution. Each table is
// one long-lived object filled once at start-up; the improvement windows read
// them before they send a request.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DivinatoryCell {
  int32_t row = 0;
  int32_t column = 0;
  int32_t stateCount[3] = {};
  int32_t states[3][5] = {};
  std::string name;
  std::string text;
};

class SlaveDivinatoryArrayConfig {
 public:
  struct JobRow {
    uint8_t job = 0;
    float factor[8] = {};
  };
  struct LevelBand {
    uint8_t from = 0;
    uint8_t to = 0;
    float modulus = 0;
  };
  static SlaveDivinatoryArrayConfig* Instance();
  bool Load(const char* path);
  void Clear();
  const DivinatoryCell* Cell(int row, int column) const;  // null outside 0..7
  // The level a pet of this generation needs to join (0 outside 0..2).
  int RequiredLevel(int generation) const;

  int32_t perTime = 60000;
  int32_t pointsPerTime[3] = {1, 2, 3};
  uint8_t level[3] = {};
  int32_t maxPoints = 0;
  DivinatoryCell cells[8][8];
  JobRow jobs[6];
  std::vector<LevelBand> bands;
};

struct SlaveEvolutionRule {
  uint32_t kind = 0;  // 0 BloodPulse, 1 SlaveEvolution
  uint32_t charge = 0;
  uint8_t mainSlaveIsBaby = 0;
  uint8_t subSlaveIsBaby = 0;
  uint8_t mainSlaveLevel = 0;
  uint8_t subSlaveLevel = 0;
  uint32_t newSlaveId = 0;
};

class SlaveEvolutionConfig {
 public:
  static SlaveEvolutionConfig* Instance();
  bool Load(const char* path);
  void Clear();
  const SlaveEvolutionRule* FindBloodPulse(uint32_t n) const;
  const SlaveEvolutionRule* Find(uint32_t n) const;
  bool IsStone(uint32_t templateId) const;

  std::map<uint32_t, SlaveEvolutionRule> bloodPulse;
  std::map<uint32_t, SlaveEvolutionRule> evolutions;
  std::vector<uint32_t> stones;
  std::string text;
  int32_t mainAttrib = 0;
};

struct SlaveSyncretizeRule {
  std::vector<uint32_t> stones;
  uint8_t mainSlaveLevel = 0;
  uint8_t subSlaveLevel = 0;
  uint32_t charge = 0;
};

class SlaveSyncretizeConfig {
 public:
  enum Kind { kMainAttrib = 0, kSubAttrib = 1, kDivinatoryValue = 2 };
  static SlaveSyncretizeConfig* Instance(int kind);  // null outside the three
  bool Load(const char* path);
  void Clear();
  // The rule of a pet generation 0..2; a shared empty rule otherwise.
  const SlaveSyncretizeRule& Rule(int generation) const;
  // The percent the second pet's phase adds to the gain: 0 beyond phase 5.
  int PhaseBonus(int phase) const;

  SlaveSyncretizeRule rules[3];
  std::string text;
  uint16_t phaseBonus[6] = {};
  SlaveSyncretizeConfig();
};

struct Slave3rdEvolutionRule {
  uint32_t charge = 0;
  uint32_t newSlaveId = 0;
  uint8_t slaveIsBaby = 0;
  uint8_t slaveLevel = 0;
  uint32_t itemId = 0;
};

class Slave3rdEvolutionConfig {
 public:
  Slave3rdEvolutionConfig();
  ~Slave3rdEvolutionConfig();
  static Slave3rdEvolutionConfig* Instance();
  bool Load(const char* path);
  void Clear();
  const Slave3rdEvolutionRule* Find(uint32_t n) const;

  std::map<uint32_t, Slave3rdEvolutionRule> rules;
  std::map<uint32_t, uint16_t> skills;
  std::string text;
};

// Reads the tables in the start-up order: formation, evolution, the three
// fusion tables, the baby level-up table, the third evolution.
void LoadSlaveTables();
