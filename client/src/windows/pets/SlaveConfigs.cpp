/*
 * Parses the INI files with the pet improvement rules into long-lived objects that are queried by
 * generation, number or grid cell. LoadSlaveTables clears the objects defined here and then runs
 * each Load, which opens its file, selects sections by index or by name, and closes it again.
 * Clearing has to come first, because stone lists and level bands are appended to and numbered
 * evolution rules keep the first entry seen. The small readers at the top supply a default for a
 * missing key. Lookups outside a table return null, zero or an empty rule.
 */
#include "client/src/windows/pets/SlaveConfigs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/data/ItemConfig.h"

namespace {

const char* Value(IniFile* ini, const char* key, const char* def) { return IniFile::GetValue(ini, key, def); }
// A null value gives 0, and atoi also gives 0 for text that does not start with a number.
int Int(IniFile* ini, const char* key, const char* def) {
  const char* v = Value(ini, key, def);
  return v ? std::atoi(v) : 0;
}
// Builds a key from a format with one or two numbers. With StoneId%d the second number is passed
// but ignored, which printf formatting permits.
int Intf(IniFile* ini, const char* format, int a, int b, const char* def) {
  char key[64];
  std::snprintf(key, sizeof key, format, a, b);
  return Int(ini, key, def);
}
// The two characters backslash and n become a line break.
std::string Text(IniFile* ini, const char* key) {
  std::string s = Value(ini, key, "");
  // The search resumes after the inserted break, so each pass moves forward and the loop ends.
  for (size_t at = s.find("\\n"); at != std::string::npos; at = s.find("\\n", at + 1)) s.replace(at, 2, "\n");
  return s;
}
bool Begins(const char* name, const char* prefix) {
  return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}
bool Equals(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

// StoneId1, StoneId2, ... up to the first 0.
void ReadStones(IniFile* ini, std::vector<uint32_t>& out) {
  for (int n = 1;; ++n) {
    const int id = Intf(ini, "StoneId%d", n, 0, "0");
    // A gap ends the list: with StoneId1 and StoneId3 set but StoneId2 missing, just the first is
    // read.
    if (id == 0) break;
    out.push_back(static_cast<uint32_t>(id));
  }
}

// Reads the currently selected section, so the caller must select it first. Missing keys give a
// charge of 100000000 and levels of 200, not the zeros of a default rule.
SlaveEvolutionRule ReadEvolution(IniFile* ini, uint32_t kind) {
  SlaveEvolutionRule r;
  r.kind = kind;
  r.charge = static_cast<uint32_t>(Int(ini, "Charge", "100000000"));
  r.mainSlaveIsBaby = Int(ini, "MainSlaveIsBaby", "0") != 0;
  r.subSlaveIsBaby = Int(ini, "SubSlaveIsBaby", "0") != 0;
  // Levels are stored in one byte, so a value above 255 wraps: 256 would be kept as 0.
  r.mainSlaveLevel = static_cast<uint8_t>(Int(ini, "MainSlaveLevel", "200"));
  r.subSlaveLevel = static_cast<uint8_t>(Int(ini, "SubSlaveLevel", "200"));
  r.newSlaveId = static_cast<uint32_t>(Int(ini, "NewSlaveId", "0"));
  return r;
}

SlaveDivinatoryArrayConfig g_divinatory;
SlaveEvolutionConfig g_evolution;
SlaveSyncretizeConfig g_syncretize[3];
Slave3rdEvolutionConfig g_third;
// This null is in place before the constructor of g_third runs, so it does not wipe out the
// pointer stored there, although g_third is declared first.
Slave3rdEvolutionConfig* g_thirdInstance = nullptr;

}  // namespace

// The formation table.

SlaveDivinatoryArrayConfig* SlaveDivinatoryArrayConfig::Instance() { return &g_divinatory; }

// Assigning a fresh object also restores the nonzero defaults, such as 60000 for perTime.
void SlaveDivinatoryArrayConfig::Clear() { *this = SlaveDivinatoryArrayConfig(); }

// Inside the grid the result is never null: a cell that no section filled comes back with an empty
// name and zero state counts.
const DivinatoryCell* SlaveDivinatoryArrayConfig::Cell(int row, int column) const {
  if (row < 0 || row > 7 || column < 0 || column > 7) return nullptr;
  return &cells[row][column];
}

int SlaveDivinatoryArrayConfig::RequiredLevel(int generation) const {
  return generation >= 0 && generation <= 2 ? level[generation] : 0;
}

// Returns false, with the table untouched, when the file cannot be opened. Missing sections are
// not an error.
bool SlaveDivinatoryArrayConfig::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return false;
  if (IniFile::SelectSectionByName(ini, "Common")) {
    for (int i = 1; i <= 3; ++i) {
      char key[64];
      std::snprintf(key, sizeof key, "SlaveDivinatoryArrayPointsPerTime%d", i);
      // A missing key leaves the member as it was, whereas perTime and maxPoints below fall back
      // to the defaults in their calls.
      if (const char* v = Value(ini, key, nullptr)) pointsPerTime[i - 1] = std::atoi(v);
      std::snprintf(key, sizeof key, "SlaveDivinatoryArrayLevel%d", i);
      if (const char* v = Value(ini, key, nullptr)) level[i - 1] = static_cast<uint8_t>(std::atoi(v));
    }
    perTime = Int(ini, "PerTime", "60000");
    maxPoints = Int(ini, "MaxPoints", "100000");
  }
  // Job and Level sections carry data in their names, so they are found by walking the sections by
  // index until none is left.
  for (int s = 0; IniFile::SelectSection(ini, s); ++s) {
    const char* name = ini->sectionName;
    if (Begins(name, "Job")) {
      int n = 0;
      std::sscanf(name, "Job%d", &n);
      // The number indexes jobs, which has entries 0 to 5. A name without a number counts as 0.
      if (n < 0 || n > 5) continue;
      jobs[n].job = static_cast<uint8_t>(n);
      for (int i = 1; i <= 8; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Divinatory%d", i);
        jobs[n].factor[i - 1] = static_cast<float>(std::atof(Value(ini, key, "0")));
      }
    } else if (Begins(name, "Level")) {
      // Level10-30 gives a band from 10 to 30. Level10 alone gives 10 to 255, because sscanf
      // leaves the unmatched number as it was.
      int from = 255, to = 255;
      std::sscanf(name, "Level%d-%d", &from, &to);
      LevelBand b;
      b.from = static_cast<uint8_t>(from);
      b.to = static_cast<uint8_t>(to);
      b.modulus = static_cast<float>(std::atof(Value(ini, "DivinatoryModulus", "0")));
      bands.push_back(b);
    }
  }
  // There are 64 possible sections, as many as the 8 by 8 grid has cells. A missing number is
  // skipped and does not end the search.
  for (int n = 1; n <= 64; ++n) {
    char section[48];
    std::snprintf(section, sizeof section, "SlaveDivinatoryArrayInfo%d", n);
    if (!IniFile::SelectSectionByName(ini, section)) continue;
    DivinatoryCell c;
    // The file counts from 1 and the grid from 0: Up=3 and Down=1 give row 2, column 0. A missing
    // key becomes -1 and the section is dropped below.
    c.row = Int(ini, "Up", "0") - 1;
    c.column = Int(ini, "Down", "0") - 1;
    if (c.row < 0 || c.row > 7 || c.column < 0 || c.column > 7) continue;
    c.name = Value(ini, "Name", "");
    c.text = Text(ini, "Text");
    for (int g = 1; g <= 3; ++g) {
      int count = Intf(ini, "StateCount%d", g, 0, "0");
      // states has room for five entries per generation, so the count is clamped before it drives
      // the loop.
      if (count > 5) count = 5;
      if (count < 0) count = 0;
      c.stateCount[g - 1] = count;
      for (int k = 1; k <= count; ++k) {
        char key[32];
        std::snprintf(key, sizeof key, "State%d_%d", g, k);
        const char* v = Value(ini, key, nullptr);
        c.states[g - 1][k - 1] = v ? std::atoi(v) : 0;
      }
    }
    // When two sections name the same cell, the later one wins.
    cells[c.row][c.column] = c;
  }
  IniFile::Close(ini);
  return true;
}

// Evolution.

SlaveEvolutionConfig* SlaveEvolutionConfig::Instance() { return &g_evolution; }

void SlaveEvolutionConfig::Clear() { *this = SlaveEvolutionConfig(); }

// The pointer refers to the map's own entry, which later insertions do not move; it must not be
// used after Clear.
const SlaveEvolutionRule* SlaveEvolutionConfig::FindBloodPulse(uint32_t n) const {
  auto it = bloodPulse.find(n);
  return it == bloodPulse.end() ? nullptr : &it->second;
}
const SlaveEvolutionRule* SlaveEvolutionConfig::Find(uint32_t n) const {
  auto it = evolutions.find(n);
  return it == evolutions.end() ? nullptr : &it->second;
}
bool SlaveEvolutionConfig::IsStone(uint32_t templateId) const {
  for (uint32_t s : stones)
    if (s == templateId) return true;
  return false;
}

bool SlaveEvolutionConfig::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return false;
  for (int s = 0; IniFile::SelectSection(ini, s); ++s) {
    const char* name = ini->sectionName;
    if (Equals(name, "Stone")) {
      // Stones are appended, so several Stone sections add up.
      ReadStones(ini, stones);
    } else if (Begins(name, "BloodPulse")) {
      int n = 0;
      std::sscanf(name, "BloodPulse%d", &n);
      // The first section with a given number wins and a repeat is skipped.
      if (!bloodPulse.count(static_cast<uint32_t>(n))) bloodPulse[static_cast<uint32_t>(n)] = ReadEvolution(ini, 0);
    } else if (Begins(name, "SlaveEvolution")) {
      unsigned n = 0;
      std::sscanf(name, "SlaveEvolution%u", &n);
      if (!evolutions.count(n)) evolutions[n] = ReadEvolution(ini, 1);
    } else if (Equals(name, "Text")) {
      text = Text(ini, "Text");
    } else if (Equals(name, "MainAttrib")) {
      mainAttrib = Int(ini, "MainAttrib", "0");
    }
  }
  IniFile::Close(ini);
  return true;
}

// The fusion tables.

SlaveSyncretizeConfig::SlaveSyncretizeConfig() {
  // Each step adds 2 * i to the one before, which gives 0, 2, 6, 12, 20 and 30 for phases 0 to 5.
  for (int i = 1; i < 6; ++i) phaseBonus[i] = static_cast<uint16_t>(phaseBonus[i - 1] + 2 * i);
}

SlaveSyncretizeConfig* SlaveSyncretizeConfig::Instance(int kind) {
  return kind >= 0 && kind < 3 ? &g_syncretize[kind] : nullptr;
}

// phaseBonus is left alone, since the constructor computes it and Load does not set it again.
void SlaveSyncretizeConfig::Clear() {
  for (SlaveSyncretizeRule& r : rules) r = SlaveSyncretizeRule();
  text.clear();
}

const SlaveSyncretizeRule& SlaveSyncretizeConfig::Rule(int generation) const {
  // Static, so the reference handed out stays valid after the call.
  static const SlaveSyncretizeRule kEmpty;
  return generation >= 0 && generation < 3 ? rules[generation] : kEmpty;
}

int SlaveSyncretizeConfig::PhaseBonus(int phase) const { return phase >= 0 && phase < 6 ? phaseBonus[phase] : 0; }

bool SlaveSyncretizeConfig::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return false;
  if (IniFile::SelectSectionByName(ini, "Text")) text = Text(ini, "Text");
  for (int i = 1; i <= 3; ++i) {
    char section[8];
    std::snprintf(section, sizeof section, "%d", i);
    if (!IniFile::SelectSectionByName(ini, section)) continue;
    // Section 1 holds the rule of generation 0 and section 3 that of generation 2.
    SlaveSyncretizeRule& r = rules[i - 1];
    // Reset first, because ReadStones appends to the list.
    r = SlaveSyncretizeRule();
    ReadStones(ini, r.stones);
    r.charge = static_cast<uint32_t>(Int(ini, "Charge", "100000000"));
    r.mainSlaveLevel = static_cast<uint8_t>(Int(ini, "MainSlaveLevel", "200"));
    r.subSlaveLevel = static_cast<uint8_t>(Int(ini, "SubSlaveLevel", "200"));
  }
  IniFile::Close(ini);
  return true;
}

// The third evolution.

Slave3rdEvolutionConfig::Slave3rdEvolutionConfig() { g_thirdInstance = this; }
Slave3rdEvolutionConfig::~Slave3rdEvolutionConfig() {
  if (g_thirdInstance == this) g_thirdInstance = nullptr;
}
Slave3rdEvolutionConfig* Slave3rdEvolutionConfig::Instance() { return g_thirdInstance; }

void Slave3rdEvolutionConfig::Clear() {
  rules.clear();
  skills.clear();
  text.clear();
}

const Slave3rdEvolutionRule* Slave3rdEvolutionConfig::Find(uint32_t n) const {
  auto it = rules.find(n);
  return it == rules.end() ? nullptr : &it->second;
}

bool Slave3rdEvolutionConfig::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return false;
  for (int s = 0; IniFile::SelectSection(ini, s); ++s) {
    const char* name = ini->sectionName;
    if (Begins(name, "SlaveEvolution")) {
      unsigned n = 0;
      std::sscanf(name, "SlaveEvolution%u", &n);
      if (rules.count(n)) continue;
      Slave3rdEvolutionRule r;
      r.charge = static_cast<uint32_t>(Int(ini, "Charge", "1000000"));
      r.newSlaveId = static_cast<uint32_t>(Int(ini, "NewSlaveId", "0"));
      r.slaveIsBaby = Int(ini, "SlaveIsBaby", "0") != 0;
      r.slaveLevel = static_cast<uint8_t>(Int(ini, "SlaveLevel", "90"));
      r.itemId = static_cast<uint32_t>(Int(ini, "ItemId", "0"));
      rules[n] = r;
    } else if (Equals(name, "Text")) {
      text = Text(ini, "Text");
    } else if (Begins(name, "3Slav")) {
      unsigned n = 0;
      std::sscanf(name, "3Slave%u", &n);
      // Unlike the rules above, a repeated number replaces the earlier skill.
      skills[n] = static_cast<uint16_t>(Int(ini, "SkillId", "0"));
    }
  }
  IniFile::Close(ini);
  return true;
}

void LoadSlaveTables() {
  // A second load (a new start of the data) begins from empty tables.
  SlaveDivinatoryArrayConfig::Instance()->Clear();
  SlaveEvolutionConfig::Instance()->Clear();
  for (int kind = 0; kind < 3; ++kind) SlaveSyncretizeConfig::Instance(kind)->Clear();
  // The pointer is null while no object exists, hence the test here and again before the load.
  if (Slave3rdEvolutionConfig* t = Slave3rdEvolutionConfig::Instance()) t->Clear();
  SlaveDivinatoryArrayConfig::Instance()->Load("slavesystem\\SlaveDivinatoryArray.ini");
  SlaveEvolutionConfig::Instance()->Load("slavesystem\\SlaveEvolution.ini");
  // The indexes must match Kind in the header: 0 kMainAttrib, 1 kSubAttrib, 2 kDivinatoryValue.
  // The results of Load are not looked at, so a file that cannot be opened leaves its table
  // cleared.
  SlaveSyncretizeConfig::Instance(0)->Load("slavesystem\\SlaveMainAttribSyncretize.ini");
  SlaveSyncretizeConfig::Instance(1)->Load("slavesystem\\SlaveSubAttribSyncretize.ini");
  SlaveSyncretizeConfig::Instance(2)->Load("slavesystem\\SlaveDivinatoryValueSyncretize.ini");
  BabyLevelUpConfig::Instance()->Load("slavesystem\\babylevelupconfig.ini");
  if (Slave3rdEvolutionConfig* t = Slave3rdEvolutionConfig::Instance()) t->Load("slavesystem\\Slave3rdEvolution.ini");
}
