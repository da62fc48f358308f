/*
 * Fills the item, pet and meridian tables from INI files and answers lookups on them, and keeps
 * two small four-byte flag sets that are set directly instead of loaded. Each Load clears its
 * table before opening the file, so a failed open leaves it empty and a second Load replaces the
 * first. Lookups scan or index the containers in place. Pointers returned by GetAt and Find refer
 * to vector elements, so they must not be kept across another Load.
 */
#include "client/src/data/ItemConfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/data/TableText.h"
#include "client/src/core/helpers.h"

namespace {

// "a:b:c:d"; numbers not present stay 0.
void ReadQuad(const char* text, int out[4]) {
  // Zeroed first because sscanf stops at the first part it cannot read: "10:20" gives 10, 20, 0,
  // 0.
  out[0] = out[1] = out[2] = out[3] = 0;
  std::sscanf(text, "%d:%d:%d:%d", &out[0], &out[1], &out[2], &out[3]);
}

}  // namespace

void PullulateConfig::Load(const char* file) {
  levelScores.clear();
  tools.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  if (IniFile::SelectSectionByName(ini, "Score")) {
    // The entry count serves as the upper limit for the numbered keys; a number missing from the
    // sequence is stored as 0, which keeps later scores at their own index.
    int keys = ini->entryCount;
    for (int i = 1; i <= keys; ++i) levelScores.push_back(IniIntf(ini, "Score%d", i, "0"));
  }
  bool toolSection = IniFile::SelectSectionByName(ini, "PullulateTool");
  // The loop runs even without the section, so after a successful open there are 15 tools, with
  // zeros where nothing was configured.
  for (int j = 1; j <= 15; ++j) {
    Tool t{0, 0};
    if (toolSection) t = {IniIntf(ini, "ItemId%d", j, "0"), IniIntf(ini, "Score%d", j, "0")};
    tools.push_back(t);
  }
  IniFile::Close(ini);
}

bool PullulateConfig::IsTool(int itemId) const {
  for (const Tool& t : tools)
    if (t.itemId == itemId) return true;
  return false;
}

int PullulateConfig::GetLevelScore(int n) const {
  // Numbers start at 1, so 1 reads levelScores[0] and the size itself is still a valid argument.
  if (n < 1 || n > static_cast<int>(levelScores.size())) return 0;
  return levelScores[static_cast<size_t>(n - 1)];
}

int PullulateConfig::GetTool(int n) const {
  if (n < 1 || n > static_cast<int>(tools.size())) return 0;
  return tools[static_cast<size_t>(n - 1)].itemId;
}

void ShenQiConfig::Load(const char* file) {
  records.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    ShenQiRecord r;
    r.typeCount = IniInt(ini, "TypeCnt", "0");
    for (int k = 1; k <= 5; ++k) {
      ShenQiRecord::Type& t = r.types[k - 1];
      t.attrType = IniIntf(ini, "Type%d", k, "0");
      ReadQuad(IniTextf(ini, "Per%d", k, ""), t.per);
      ReadQuad(IniTextf(ini, "Value%d", k, ""), t.value);
    }
    // Keyed by the section's number, which HasItem looks up as an item id; a repeated number
    // replaces the earlier record.
    records[IniSectionNumber(ini)] = r;
  }
  IniFile::Close(ini);
}

void SpItemConfig::Load(const char* file) {
  entries.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  if (IniFile::SelectSection(ini, 0)) {
    int count = IniInt(ini, "cnt", "0");
    // The second condition bounds the loop by the section's real size when "cnt" is too large.
    for (int i = 1; i <= count && i <= ini->entryCount; ++i) {
      Entry e{};
      e.itemId = IniIntf(ini, "item%d", i, "0");
      SafeCopyString(e.desc, IniTextf(ini, "desc%d", i, "未知"), sizeof e.desc);
      entries.push_back(e);
    }
  }
  IniFile::Close(ini);
}

const SpItemConfig::Entry* SpItemConfig::GetAt(int i) const {
  if (i < 0 || i >= static_cast<int>(entries.size())) return nullptr;
  return &entries[static_cast<size_t>(i)];
}

void MeridianConfig::Load(const char* file) {
  records.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  // Declared outside the section loop so numbering continues across records: if the first has 3
  // points, they get 0 to 2 and the next record starts at 3.
  int index = 0;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    MeridianRecord r;
    SafeCopyString(r.name, ini->sectionName ? ini->sectionName : "", sizeof r.name);
    r.state = static_cast<uint16_t>(IniInt(ini, "state", "0"));
    SafeCopyString(r.sprite, IniFile::GetValue(ini, "spr", ""), sizeof r.sprite);
    int count = IniInt(ini, "cnt", "0");
    for (int k = 1; k <= count && k <= ini->entryCount; ++k) {
      MeridianPoint p{};
      SafeCopyString(p.name, IniTextf(ini, "core%d", k, ""), sizeof p.name);
      p.itemId = IniIntf(ini, "itemid%d", k, "0");
      // The point was zeroed above, so a coordinate that cannot be read stays 0.
      std::sscanf(IniTextf(ini, "pos%d", k, "0,0"), "%d,%d", &p.x, &p.y);
      p.index = index++;
      r.points.push_back(p);
    }
    records.push_back(std::move(r));
  }
  IniFile::Close(ini);
}

void BabyLevelUpConfig::Load(const char* file) {
  entries.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    Entry e;
    e.petId = static_cast<uint16_t>(IniSectionNumber(ini));
    e.level = static_cast<uint8_t>(IniInt(ini, "level", "0"));
    e.newPetIndex = static_cast<uint16_t>(IniInt(ini, "newslaveindex", "0"));
    entries.push_back(e);
  }
  IniFile::Close(ini);
}

bool BabyLevelUpConfig::Contains(uint16_t petTemplateId) const {
  for (const Entry& e : entries)
    if (e.petId == petTemplateId) return true;
  return false;
}

void SlaveEquipConfig::Load(const char* file) {
  entries.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    Entry e{};
    // The section name carries both keys: "12_3" gives keyA 12 and keyB 3. A part that cannot be
    // read stays 0.
    std::sscanf(ini->sectionName ? ini->sectionName : "", "%d_%d", &e.keyA, &e.keyB);
    e.addType = static_cast<uint8_t>(IniInt(ini, "addtype", "0"));
    e.downTo = static_cast<uint8_t>(IniInt(ini, "downto", "0"));
    e.upPer = static_cast<uint8_t>(IniInt(ini, "upPer", "0"));
    e.addEffect = IniInt(ini, "addeffect", "0");
    entries.push_back(e);
  }
  IniFile::Close(ini);
}

const SlaveEquipConfig::Entry* SlaveEquipConfig::Find(int keyA, int keyB) const {
  // Only the low 8 bits of the argument are compared, so 259 is looked up as 3. The first match in
  // file order wins.
  uint8_t b = static_cast<uint8_t>(keyB);
  for (const Entry& e : entries)
    if (e.keyA == keyA && e.keyB == b) return &e;
  return nullptr;
}

void CountryFlags::Set(const uint8_t bytes[4]) { std::memcpy(flags, bytes, 4); }

// Countries count from 1, so country 4 reads flags[3].
uint8_t CountryFlags::Get(int country) const { return country >= 1 && country <= 4 ? flags[country - 1] : 0; }

bool LockFlags::Set(int position, uint8_t value) {
  // Positions count from 0 here, unlike the countries above; a rejected position leaves the flags
  // unchanged.
  if (position < 0 || position > 3) return false;
  flags[position] = value;
  return true;
}

uint8_t LockFlags::Get(int position) const { return position >= 0 && position <= 3 ? flags[position] : 0; }
