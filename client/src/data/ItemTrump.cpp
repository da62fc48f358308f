/*
 * Keeps the treasure templates in one heap-allocated vector and converts the 33-byte live record
 * to and from TrumpInfo, which can also be rendered as tooltip text. Decode resolves the record's
 * template id through ItemTrumpTable::Find, so the table must be loaded first. The resulting templ
 * points into the vector, and a later Load or Free invalidates it.
 */
#include "client/src/data/ItemTrump.h"

#include <cstdio>
#include <cstdlib>

#include "client/src/core/IniFile.h"
#include "client/src/data/RecordCursor.h"
#include "client/src/data/TableText.h"
#include "client/src/data/skillList.h"

namespace {

std::vector<ItemTrumpRow>* g_trumpTable = nullptr;

uint16_t U16Value(IniFile* ini, const char* key) {
  return static_cast<uint16_t>(std::atoi(IniFile::GetValue(ini, key, "0")));
}

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 0x34, 0x12.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void ItemTrumpTable::Load(const char* fileName) {
  Free();
  // Created before the file is opened, so a failed open leaves an empty table and not a null one.
  g_trumpTable = new std::vector<ItemTrumpRow>();
  IniFile* ini = IniFile::Open(fileName);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    ItemTrumpRow row{};
    row.id = U16Value(ini, "id");
    for (int k = 0; k < 5; ++k) {
      char key[32];
      std::snprintf(key, sizeof key, "skill%d", k);
      row.skills[k] = U16Value(ini, key);
      std::snprintf(key, sizeof key, "skilllimit%d", k);
      row.skillLimits[k] = U16Value(ini, key);
    }
    row.power = U16Value(ini, "power");
    row.quality = static_cast<uint8_t>(std::atoi(IniFile::GetValue(ini, "quality", "0")));
    row.type = static_cast<uint8_t>(std::atoi(IniFile::GetValue(ini, "type", "0")));
    g_trumpTable->push_back(row);
  }
  IniFile::Close(ini);
}

void ItemTrumpTable::Free() {
  delete g_trumpTable;
  g_trumpTable = nullptr;
}

const ItemTrumpRow* ItemTrumpTable::Find(uint16_t id) {
  if (id == 0 || !g_trumpTable) return nullptr;
  for (const ItemTrumpRow& row : *g_trumpTable)
    if (row.id == id) return &row;
  return nullptr;
}

size_t ItemTrumpTable::Count() { return g_trumpTable ? g_trumpTable->size() : 0; }

void TrumpInfo::Decode(const uint8_t record[kRecordSize]) {
  // Starts at offset 1, matching Encode. The reads must stay in this order: their sizes add up to
  // 32 bytes and end exactly at the record's end.
  RecordCursor c(record, kRecordSize, 1);
  firstValue = c.U32();
  secondValue = c.U32();
  for (uint16_t& s : skills) s = c.U16();
  skillProgress = c.U16();
  experience = c.U32();
  spiritMax = c.U16();
  spirit = c.U16();
  level = c.U16();
  templ = ItemTrumpTable::Find(c.U16());
  // Derived, not part of the record: level 12 needs 1200.
  experienceNeeded = static_cast<uint32_t>(level) * 100;
}

bool TrumpInfo::Encode(uint8_t record[kRecordSize]) const {
  // The template supplies the id written last, so without it nothing is written. On success byte 0
  // is still left to the caller.
  if (!templ) return false;
  Put32(record + 1, firstValue);
  Put32(record + 5, secondValue);
  for (int i = 0; i < 5; ++i) Put16(record + 9 + 2 * i, skills[i]);
  Put16(record + 19, skillProgress);
  Put32(record + 21, experience);
  Put16(record + 25, spiritMax);
  Put16(record + 27, spirit);
  Put16(record + 29, level);
  Put16(record + 31, templ->id);
  return true;
}

bool TrumpInfo::BuildTooltip(const TrumpInfo* info, std::string& text) {
  if (!info) return false;
  AppendFormat(text, "\x01(255,102,204)法宝等级: %d 元灵: %d/%d\n", info->level, info->spirit, info->spiritMax);
  // One number holds both values: 345 shows as 3 points and 45%.
  AppendFormat(text, "技能点: %d  技能经验: %d%%\n", info->skillProgress / 100, info->skillProgress % 100);
  AppendFormat(text, "经验: %u/%u\n", info->experience, info->experienceNeeded);
  text += "\x01(255,153,153)";
  // Counts the names printed, not the slots visited, so empty or unknown skills do not disturb the
  // two-per-line layout. With three names, the third is left on an open line, which the check
  // after the loop ends.
  int written = 0;
  for (uint16_t id : info->skills) {
    if (id == 0) continue;
    const SkillRecord* skill = FindSkill(g_skillTable, id);
    if (!skill) continue;
    if (written % 2 == 0)
      AppendFormat(text, "%s", skill->GetName());
    else
      AppendFormat(text, "  %s\n", skill->GetName());
    ++written;
  }
  if (written % 2) text += "\n";
  return true;
}
