/*
 * Fills the small lookup tables from ini files and answers queries on them. The loaders share one
 * pattern: walk the sections by index until SelectSection fails, take the section's number or its
 * keys, and close the file. Most queries scan or look up the loaded data alone; the skill limit
 * check also asks the data services for the character's level and learned skills. The class skill
 * tables are a separate heap object that Load returns and the caller must store.
 */
#include "client/src/data/SmallTables.h"

#include <cstdio>
#include <cstdlib>

#include "client/src/core/IniFile.h"
#include "client/src/data/TableText.h"
#include "client/src/data/DataServices.h"
#include "client/src/data/skillList.h"

ClassSkillTables* g_classSkillTables = nullptr;

namespace {

// Keys "0".."count-1" of every section, appended to the list the section
// names (1..5, plus base); a name outside 1..5 ends the file.
bool ReadClassFile(ClassSkillTables* t, const char* file, int base, int count) {
  // A file that does not open counts as success, so its lists stay empty and the caller goes on to
  // the next file.
  IniFile* ini = IniFile::Open(file);
  if (!ini) return true;
  bool ok = true;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    int cls = IniSectionNumber(ini);
    if (cls < 1 || cls > 5) {
      ok = false;
      break;
    }
    // The lists sit side by side: arrow lists have base 5, so class 3 lands in list 5 + 3 - 1 = 7.
    // A second section for a class appends to the same list.
    for (int k = 0; k < count; ++k) t->lists[base + cls - 1].push_back(IniIntf(ini, "%d", k, "0"));
  }
  IniFile::Close(ini);
  return ok;
}

}  // namespace

void AdvExpConfig::Load(const char* file) {
  balls.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i)
    balls[static_cast<uint8_t>(IniSectionNumber(ini))] = static_cast<int16_t>(IniInt(ini, "ball", "0"));
  IniFile::Close(ini);
}

int16_t AdvExpConfig::GetBall(int level) const {
  // Checked before the cast to the 8-bit key, or level 256 would find the entry of level 0.
  if (level < 0 || level > 255) return 0;
  auto it = balls.find(static_cast<uint8_t>(level));
  return it == balls.end() ? 0 : it->second;
}

void BabyIdList::Load(const char* file) {
  ids.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) ids.push_back(IniSectionNumber(ini));
  IniFile::Close(ini);
}

bool BabyIdList::Contains(uint8_t kind) const {
  for (int id : ids)
    if (id == kind) return true;
  return false;
}

namespace {
struct IconKey {
  const char* key;
  const char* defaultValue;
};
const IconKey kIconKeys[11] = {{"player_self", "4"}, {"player_enemy", "1"}, {"player_friend", "9"},
                               {"slave_normal", "4"}, {"mon_normal", "0"},  {"mon_boss", "0"},
                               {"mon_casting", "0"},  {"mon_res", "0"},     {"npc_complete", "3"},
                               {"npc_accept", "2"},   {"npc_other", "6"}};
}  // namespace

MapObjIconList::MapObjIconList() {
  // The defaults are set here too, so GetIcon has valid values even before Load runs.
  for (int i = 0; i < 11; ++i) icons[i] = std::atoi(kIconKeys[i].defaultValue);
}

void MapObjIconList::Load(const char* file) {
  IniFile* ini = IniFile::Open(file);
  bool section = ini && IniFile::SelectSection(ini, 0);
  // Without a file or a first section the slots go back to the defaults, so nothing of an earlier
  // Load remains.
  for (int i = 0; i < 11; ++i)
    icons[i] = section ? IniInt(ini, kIconKeys[i].key, kIconKeys[i].defaultValue) : std::atoi(kIconKeys[i].defaultValue);
  IniFile::Close(ini);
}

int MapObjIconList::GetIcon(int kind) const { return kind >= 0 && kind <= 10 ? icons[kind] : 0; }

void WarAwardConfig::Load(const char* file) {
  entries.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) entries.push_back({IniSectionNumber(ini), IniInt(ini, "itemid", "0")});
  IniFile::Close(ini);
}

int WarAwardConfig::AwardFor(int value) const {
  // Searches from the end for the last step reached. Nothing sorts the entries, so the file must
  // list thresholds in rising order: with 10, 20, 30 a value of 25 gives the item of 20, and
  // NextAward gives that of 30.
  for (size_t i = entries.size(); i-- > 0;)
    if (entries[i].threshold <= value) return entries[i].itemId;
  return 0;
}

int WarAwardConfig::NextAward(int value, int* threshold) const {
  for (const Entry& e : entries)
    if (e.threshold > value) {
      if (threshold) *threshold = e.threshold;
      return e.itemId;
    }
  // Past the last step both the item and the threshold are 0.
  if (threshold) *threshold = 0;
  return 0;
}

void ItemSkillConfig::Load(const char* file) {
  skills.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  // emplace keeps an existing key, so the first section for an item wins.
  for (int i = 0; IniFile::SelectSection(ini, i); ++i)
    skills.emplace(IniInt(ini, "ItemID", "0"), IniInt(ini, "SkillID", "0"));
  IniFile::Close(ini);
}

int ItemSkillConfig::GetSkill(int templateId) const {
  auto it = skills.find(templateId);
  return it == skills.end() ? -1 : it->second;
}

void ClientSkillLimit::Load(const char* file) {
  rows.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    Row r{};
    r.skillId = static_cast<uint16_t>(IniSectionNumber(ini));
    r.levelLimit = static_cast<uint8_t>(IniInt(ini, "lvl", "100"));
    for (int k = 1; k <= 10; ++k) r.prerequisites[k - 1] = static_cast<uint16_t>(IniIntf(ini, "prvid%d", k, "0"));
    rows.push_back(r);
  }
  IniFile::Close(ini);
}

// A skill without a row is allowed. Otherwise reaching the level limit is enough, and below it one
// learned prerequisite is enough; they are not all needed.
bool ClientSkillLimit::IsAllowed(uint16_t skillId) const {
  const Row* row = nullptr;
  for (const Row& r : rows)
    if (r.skillId == skillId) {
      row = &r;
      break;
    }
  if (!row) return true;
  const DataServices& services = GetDataServices();
  // Without the level service the level counts as 0, which leaves the decision to the
  // prerequisites unless the limit is 0 too.
  int level = services.characterLevel ? services.characterLevel() : 0;
  if (level >= row->levelLimit) return true;
  const PtrArray* learned = services.learnedSkills ? services.learnedSkills() : nullptr;
  // An id of 0 marks an unused slot, the value Load gives a missing key.
  for (uint16_t id : row->prerequisites)
    if (id != 0 && FindLearnedSkill(learned, id)) return true;
  return false;
}

ClassSkillTables* ClassSkillTables::Load(const char* skillList, const char* arrowList, const char* needPoints) {
  ClassSkillTables* t = new ClassSkillTables();
  // A section outside classes 1 to 5 in either file stops the loading here; the caller still gets
  // the object, with what was read so far and no need points.
  if (!ReadClassFile(t, skillList, 0, 24) || !ReadClassFile(t, arrowList, 5, 20)) return t;
  if (IniFile* ini = IniFile::Open(needPoints)) {
    // The sections are laid flat, six values each: key k of section i is at i * 6 + k.
    for (int i = 0; IniFile::SelectSection(ini, i); ++i)
      for (int k = 0; k < 6; ++k) t->lists[10].push_back(IniIntf(ini, "%d", k, "0"));
    IniFile::Close(ini);
  }
  return t;
}

const std::vector<int>* ClassSkillTables::GetSkillList(int cls) const {
  return cls >= 1 && cls <= 5 ? &lists[cls - 1] : nullptr;
}

const std::vector<int>* ClassSkillTables::GetArrowList(int cls) const {
  return cls >= 1 && cls <= 5 ? &lists[5 + cls - 1] : nullptr;
}

void FreeClassSkillTables() {
  delete g_classSkillTables;
  g_classSkillTables = nullptr;
}
