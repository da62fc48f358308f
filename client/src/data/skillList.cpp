/*
 * Parses the binary skill file into records, keeps the list of learned skills, and builds the
 * tooltip and icon of a skill. The learned list and the tooltip look records up in g_skillTable,
 * so that table has to be loaded before either is of use. Items, character level, cooldowns and
 * the tooltip window are reached through the hooks of DataServices, which are tested for null
 * before each call. Two things outlive a call: the icon sprites, released together with the table,
 * and the last tooltip text, which is rebuilt only when something it depends on has changed.
 */
#include "client/src/data/skillList.h"

#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/DataServices.h"
#include "client/src/data/RecordCursor.h"
#include "client/src/data/TableText.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"

PtrArray* g_skillTable = nullptr;

namespace {

// Even an empty default is a heap copy, because ReadText and the destructor free whatever the
// field holds.
char* EmptyText() { return MemStrDup(""); }

// A text field read from the file replaces the record's default.
void ReadText(RecordCursor& c, char*& field) {
  char* text = c.Text();
  MemFree(field);
  field = text;
}

// Some fields take one byte in the oldest layout and four in the later ones; reading the wrong
// width would shift everything after it.
uint32_t Narrow(RecordCursor& c, bool oldest) { return oldest ? c.U8() : c.U32(); }

// The oldest layout stores only the first value, and the other two keep the record's zeros.
void ReadTriple(RecordCursor& c, uint32_t* triple, bool oldest) {
  triple[0] = c.U32();
  if (!oldest) {
    triple[1] = c.U32();
    triple[2] = c.U32();
  }
}

// The order of the reads is the file format itself: a field added, dropped or moved here misaligns
// the rest of the record and all records after it. Nothing is checked on the way; the caller tests
// the cursor once the record is complete.
void ParseBase(SkillRecord* r, RecordCursor& c, bool oldest) {
  ReadText(c, r->name);
  r->id = c.U32();
  r->level = c.U8();
  r->skillType = c.U32();
  r->icon = c.U32();
  r->castEffect = c.I32();
  r->param1 = c.U32();
  r->param2 = c.U32();
  r->hitEffect = c.I32();
  ReadText(c, r->castSound);
  ReadText(c, r->text2);
  ReadText(c, r->text3);
  ReadText(c, r->hitSound);
  ReadText(c, r->description);
  r->castTime = c.U32();
  ReadText(c, r->action);
  r->cooldown = c.U32();
  r->cooldownGroup = c.U8();
  r->param3 = c.U32();
  r->param4 = c.U32();
  r->maxRange = c.U32();
  r->minRange = c.U32();
  r->param5 = c.U32();
  r->param6 = c.U32();
  r->param7 = Narrow(c, oldest);
  r->param8 = Narrow(c, oldest);
  r->param9 = c.U8();
  r->param10 = c.U32();
  r->param11 = c.U32();
  r->param12 = c.U32();
  r->param13 = Narrow(c, oldest);
  for (uint32_t* p : {&r->param14, &r->param15, &r->param16, &r->param17, &r->param18, &r->param19, &r->param20})
    *p = c.U32();
  r->param21 = c.U8();
  r->nextLevelSkill = c.U32();
  r->requiredLevel = c.U8();
  r->param22 = c.U32();
  r->param23 = c.U8();
  r->param24 = c.U8();
  for (uint32_t* p : {&r->param25, &r->param26, &r->param27, &r->param28, &r->param29, &r->param30, &r->param31})
    *p = c.U32();
  r->param32 = c.U8();
  r->param33 = c.U8();
  r->manaCost = c.F32();
  r->lifeCost = c.F32();
  r->requiredItem = c.U32();
  r->requiredItemCount = c.U32();
  r->param34 = c.U32();
  r->param35 = c.U8();
  r->param36 = c.U8();
  r->param37 = c.U8();
  r->param38 = c.U8();
  r->proficiencyNeeded = c.U32();
  r->skillPoints = c.U32();
  r->param39 = c.U8();
  ReadText(c, r->text4);
  ReadTriple(c, r->triple1, oldest);
  ReadTriple(c, r->triple2, oldest);
  r->param40 = c.U32();
  ReadText(c, r->text5);
  ReadTriple(c, r->triple3, oldest);
  ReadTriple(c, r->triple4, oldest);
  r->param41 = c.U32();
  r->hpEffect = c.F32();
  r->mpEffect = c.F32();
  ReadText(c, r->text7);
  r->param42 = c.U8();
}

// Each newer tag adds fields behind those of the older ones, so the checks run in ascending order.
// Tag 0x11111113 has only the first byte, while 0x11111115 also has the v14 and v15 fields and
// levelMode. Fields the tag does not cover keep their defaults, which for v19Byte is 1.
void SkillListParseTail(SkillRecord* r, RecordCursor& c, uint32_t tag) {
  r->v12Byte = c.U8();
  if (tag >= 0x11111114) r->v14Int = c.U32();
  if (tag >= 0x11111115) {
    r->v15Byte = c.U8();
    r->v15Int = c.U32();
    r->levelMode = c.U8();
  }
  if (tag >= 0x11111116) {
    for (uint32_t& v : r->v16Ints) v = c.U32();
    // Sits between the two v16 fields in the file, hence the nested check.
    if (tag >= 0x11111117) r->v17Int = c.U32();
    c.Bytes(r->v16Bytes, 4);
  }
  if (tag >= 0x11111118) {
    r->v18Int = c.U32();
    r->v18Byte = c.U8();
  }
  if (tag >= 0x11111119) r->v19Byte = c.U8();
}

bool HasText(const char* text) { return text && *text; }

// Mana or life: below -1 an amount, from -1 up to 0 a share of the maximum.
void CostLine(std::string& out, float cost, const char* amount, const char* share) {
  // A cost of -50 prints 50 and -0.25 prints 25 percent. Exactly -1 falls to the share and prints
  // 100 percent; zero and positive values print nothing.
  if (cost < -1.0f)
    AppendFormat(out, amount, static_cast<double>(-cost));
  else if (cost < 0.0f)
    AppendFormat(out, share, static_cast<double>(cost) * -100.0);
}

// The sign picks loss or gain and the size picks amount or share: -120 is 120 damage, 0.3 is
// healing of 30 percent. Exactly 1 and -1 count as 100 percent, and 0 adds no line.
void EffectLines(std::string& out, float v, const char* damage, const char* damageShare, const char* heal,
                 const char* healShare) {
  double d = static_cast<double>(v);
  if (v < -1.0f)
    AppendFormat(out, damage, -d);
  else if (v < 0.0f)
    AppendFormat(out, damageShare, d * -100.0);
  else if (v > 1.0f)
    AppendFormat(out, heal, d);
  else if (v > 0.0f)
    AppendFormat(out, healShare, d * 100.0);
}

// The arguments point at the list's slots, which themselves hold pointers, hence the double
// indirection.
int CompareLearned(const void* a, const void* b) {
  uint16_t x = (*static_cast<LearnedSkill* const*>(a))->skillId;
  uint16_t y = (*static_cast<LearnedSkill* const*>(b))->skillId;
  return x < y ? -1 : x > y ? 1 : 0;
}

// The first entry of a list that the predicate accepts, or null.
template <class T, class Pred>
T* FindFirst(const PtrArray* list, Pred pred) {
  // A null list finds nothing, so lookups may run before a table or list exists.
  if (!list) return nullptr;
  for (int i = 0; i < list->count; ++i)
    if (T* e = static_cast<T*>(list->items[i]); pred(*e)) return e;
  return nullptr;
}

Sprite* g_iconSprites[2] = {};  // large, small: kept until the tables are freed

// Loads each size on first use. A failed load leaves the slot null, so the next call tries again.
Sprite* SkillIconSprite(int small) {
  Sprite*& s = g_iconSprites[small ? 1 : 0];
  if (!s) s = LoadSprite(small ? "SKILLLIST_24.spr" : "skilllist.spr", false);
  return s;
}

}  // namespace

// The fields action and text4 are not given a default here and stay null until ParseBase reads
// them.
SkillRecord::SkillRecord()
    : name(MemStrDup("NewSkill")),
      castSound(EmptyText()),
      text2(EmptyText()),
      text3(EmptyText()),
      hitSound(EmptyText()),
      description(EmptyText()),
      text5(EmptyText()),
      text6(EmptyText()),
      text7(EmptyText()) {}

SkillRecord::~SkillRecord() {
  for (char* text : {name, castSound, text2, text3, hitSound, description, action, text4, text5, text6, text7})
    MemFree(text);
}

// Accepts two layouts: one with a tag and a record count in front, and one that starts straight
// with the first record. The caller owns the array and the records in it.
int ParseSkillFile(const uint8_t* data, size_t size, SkillRecord*** records) {
  RecordCursor head(data, size);
  uint32_t tag = head.U32();
  uint32_t count = head.U32();
  // A first word outside the known tags is taken as the start of a headless file, so the record
  // cursor begins at byte 0 and skips the eight header bytes only when tagged.
  bool tagged = head.ok() && tag >= 0x11111112 && tag <= kSkillTagNewest;
  size_t capacity;
  RecordCursor c(data, size, 0);
  // For example, 648 bytes of data leave room for at most (648 - 8) / 64 = 10 records, whatever
  // the count says. This keeps a damaged count from causing a huge allocation.
  if (tagged) {
    // No record is shorter than 64 bytes: a count the data cannot hold is cut.
    capacity = count < (size - 8) / 64 ? count : (size - 8) / 64;
    c.Skip(8);
  } else {
    capacity = kHeadlessSkillLimit;
  }
  // Headless files share the narrow fields of the first tagged layout but have no tail.
  bool oldest = !tagged || tag == 0x11111112;
  // At least one slot is allocated, so the caller gets an array to delete[] even when no record
  // was parsed.
  SkillRecord** out = new SkillRecord*[capacity ? capacity : 1]();
  size_t parsed = 0;
  while (parsed < capacity && !c.atEnd()) {
    SkillRecord* r = new SkillRecord();
    ParseBase(r, c, oldest);
    if (tagged) SkillListParseTail(r, c, tag);
    if (!c.ok()) {  // a record cut by the end of the data is dropped
      delete r;
      break;
    }
    out[parsed++] = r;
  }
  *records = out;
  return static_cast<int>(parsed);
}

int ReadSkillFile(const char* path, SkillRecord*** records) {
  // When the file is not found the parser does not run and records is left unwritten, so callers
  // should set it to null beforehand.
  int n = 0;
  ParseDataFile(path, [&](const uint8_t* data, size_t size) { n = ParseSkillFile(data, size, records); });
  return n;
}

// The records move into the table, which FreeSkillTable later deletes; only the array that carried
// them is released here. A missing file gives an empty table, not null.
PtrArray* LoadSkillTable(const char* path) {
  PtrArray* table = PtrArray::Create();
  SkillRecord** records = nullptr;
  int n = ReadSkillFile(path, &records);
  for (int i = 0; i < n; ++i) PtrArray::Add(table, records[i]);
  delete[] records;
  return table;
}

// Scans in file order, so the first of several records with the same id wins. Record ids are 32
// bits wide, and one above 65535 can never match.
SkillRecord* FindSkill(const PtrArray* table, uint16_t id) {
  return FindFirst<SkillRecord>(table, [id](const SkillRecord& r) { return r.id == id; });
}

void FreeSkillTable(PtrArray* table) {
  if (table) {
    for (int i = 0; i < table->count; ++i) delete static_cast<SkillRecord*>(table->items[i]);
    PtrArray::Free(table);
  }
  // The icon sprites go even when the table is null. Clearing the slots makes the next icon drawn
  // load them afresh.
  for (Sprite*& s : g_iconSprites) {
    FreeSprite(s);
    s = nullptr;
  }
}

// Decodes field by field because the 17 bytes (1 + 2 + 2 + 4 + 4 + 4) are packed, while the struct
// in memory has padding.
LearnedSkill DecodeLearnedSkill(const uint8_t bytes[kLearnedSkillSize]) {
  RecordCursor c(bytes, kLearnedSkillSize);
  LearnedSkill e{};
  e.slot = c.U8();
  e.skillId = c.U16();
  e.charge = c.U16();
  e.chargeTime = c.U32();
  e.progress = c.U32();
  e.owner = c.I32();
  return e;
}

PtrArray* NewLearnedSkillList() { return PtrArray::Create(); }

void FreeLearnedSkillList(PtrArray* list) {
  if (!list) return;
  // Entries come from MemAlloc in AddLearnedSkill, so they are released with MemFree and not
  // delete.
  for (int i = 0; i < list->count; ++i) MemFree(list->items[i]);
  PtrArray::Free(list);
}

LearnedSkill* FindLearnedSkillByNumber(const PtrArray* list, uint8_t slot) {
  return FindFirst<LearnedSkill>(list, [slot](const LearnedSkill& e) { return e.slot == slot; });
}

LearnedSkill* FindLearnedSkill(const PtrArray* list, uint16_t skillId) {
  return FindFirst<LearnedSkill>(list, [skillId](const LearnedSkill& e) { return e.skillId == skillId; });
}

// Stores a copy of the entry, which the list owns. Null is returned when the skill is not in the
// table or is already learned, so null does not always mean a failure.
LearnedSkill* AddLearnedSkill(PtrArray* list, const LearnedSkill* entry) {
  if (!list || !entry) return nullptr;
  SkillRecord* record = FindSkill(g_skillTable, entry->skillId);
  if (!record) return nullptr;
  // Runs before the duplicate check, so a skill of this type is reported again even if the list
  // already has it.
  if (record->skillType == 13 && GetDataServices().reportSpecialSkill)
    GetDataServices().reportSpecialSkill(record->id, record->level);
  if (FindLearnedSkill(list, entry->skillId)) return nullptr;
  LearnedSkill* copy = static_cast<LearnedSkill*>(MemAlloc(sizeof(LearnedSkill)));
  if (!copy) return nullptr;
  *copy = *entry;
  PtrArray::Add(list, copy);
  // Sorting moves only the pointers, so the returned entry and others held by callers stay valid.
  PtrArray::Sort(list, CompareLearned);
  return copy;
}

void UpdateLearnedSkill(PtrArray* list, const LearnedSkill* entry) {
  if (!entry) return;
  // Overwrites the entry in place, so pointers to it see the new values; an unknown slot is
  // ignored.
  if (LearnedSkill* e = FindLearnedSkillByNumber(list, entry->slot)) *e = *entry;
}

void RemoveLearnedSkill(PtrArray* list, uint8_t slot) {
  LearnedSkill* e = FindLearnedSkillByNumber(list, slot);
  if (!e) return;
  // Taken out of the list before it is freed, so the list never holds a dead pointer.
  PtrArray::Remove(list, e);
  MemFree(e);
}

// Appends the lines in display order: title, points, costs, range and times, effects, required
// item, description, then the next level. Whatever this function reads must also go into the key
// of BuildSkillTooltip, or a stale text would be shown.
std::string SkillTooltipText(const SkillRecord* skill, int owner, uint32_t progress, int hideCostLine, int learned,
                             uint32_t activationPoints) {
  std::string t;
  if (!skill) return t;
  const DataServices& services = GetDataServices();
  const SkillRecord* next = FindSkill(g_skillTable, static_cast<uint16_t>(skill->nextLevelSkill));
  // The lookup narrows the id to 16 bits, so 65537 would wrongly find skill 1; such ids are
  // treated as having no next level.
  if (skill->nextLevelSkill > 0xFFFF) next = nullptr;
  const bool own = owner == -1;
  const char* title = skill->GetName();
  if (learned) {
    // In this mode progress is the level reached and the record's level is the highest one, so 3
    // of 5 shows as level 3 and 5 of 5 as complete.
    if (skill->levelMode == 2 && own) {
      if (progress < skill->level)
        AppendFormat(t, "\x01(0,255,0)%s\x01(255,255,255)(等级%d)", title, static_cast<int>(progress));
      else
        AppendFormat(t, "\x01(0,255,0)%s\x01(255,255,0)(等级%d 已满级)", title, static_cast<int>(progress));
    } else if (next) {
      AppendFormat(t, "\x01(0,255,0)%s\x01(255,255,255)(等级%d)", title, skill->level);
    } else {
      AppendFormat(t, "\x01(0,255,0)%s\x01(255,255,0)(等级%d 已满级)", title, skill->level);
    }
  } else {
    if (activationPoints)
      AppendFormat(t, "\x01(0,255,0)%s\x01(200,200,200)(此技能尚未激活)", title);
    else
      AppendFormat(t, "\x01(0,255,0)%s\x01(255,0,0)(已激活需提升使用)", title);
    t += "\n\x01(200,200,200)下一级技能:(等级1)";
    if (next) {
      if (own && next->levelMode == 0)
        AppendFormat(t, "\n需要技能点:%d", static_cast<int>(next->skillPoints));
      else if (!own)
        AppendFormat(t, "\n需要法宝技能点:%d", static_cast<int>(next->skillPoints));
    }
  }
  if (activationPoints)
    AppendFormat(t, "\n\x01(0,255,0)\x01(255,128,255)累计消耗技能点数%d可激活此阶技能", static_cast<int>(activationPoints));
  if (!hideCostLine) AppendFormat(t, "\n\x01(0,255,0)提升此技能需要技能点%d点", static_cast<int>(skill->skillPoints));
  // Skills with another owner show only the mana cost, under a different name, and no life cost.
  if (own) {
    CostLine(t, skill->manaCost, "\n\x01(0,255,255)需要%.0f法力    ", "\n\x01(0,255,255)需要%.0f%%法力   ");
    CostLine(t, skill->lifeCost, "\n\x01(0,255,255)需要%.0f生命", "\n\x01(0,255,255)需要%.0f%%生命");
  } else {
    CostLine(t, skill->manaCost, "\n\x01(0,255,255)需要%.0f元灵值    ", "\n\x01(0,255,255)需要%.0f%%元灵值   ");
  }
  // The signed cast makes values with the top bit set count as no range. A minimum of 50 and a
  // maximum of 300 print as 5-30.
  if (static_cast<int32_t>(skill->maxRange) > 0)
    AppendFormat(t, "\n\x01(255,255,255)%d-%d码", static_cast<int>(skill->minRange / 10),
            static_cast<int>(skill->maxRange / 10));
  // Times are in milliseconds, so 1500 prints as 1.5. The cooldown shares the line of the cast
  // time and starts its own line only for a skill without one.
  if (skill->castTime > 0) {
    AppendFormat(t, "\n\x01(255,255,255)%.1f秒施法      ", skill->castTime / 1000.0);
    if (skill->cooldown > 0) AppendFormat(t, "\x01(255,255,255)%.1f秒冷却 ", skill->cooldown / 1000.0);
  } else if (skill->cooldown > 0) {
    AppendFormat(t, "\n\x01(255,255,255)冷却时间%.1f秒 ", skill->cooldown / 1000.0);
  }
  EffectLines(t, skill->hpEffect, "\n\n\x01(255,0,0)对目标造成%.0f的伤害", "\n\n\x01(255,0,0)对目标造成最大生命值%.0f%%的伤害",
              "\n\x01(0,255,0)回复目标%.0f的生命", "\n\x01(0,255,0)回复目标最大生命值%.0f%%的生命");
  EffectLines(t, skill->mpEffect, "\n\x01(255,0,0)目标失去%.0f法力", "\n\x01(255,0,0)目标失去最大法力值%.0f%%的法力",
              "\n\x01(0,255,0)目标增加%.0f法力", "\n\x01(0,255,0)目标增加最大法力值%.0f%%的法力");
  if (static_cast<int32_t>(skill->requiredItem) > 0) {
    // Without the hook the count is 0, so a requirement of one or more is shown as unmet.
    int have = services.countItemsOfTemplate ? services.countItemsOfTemplate(skill->requiredItem) : 0;
    const char* itemName = services.itemTemplateName ? services.itemTemplateName(skill->requiredItem) : nullptr;
    if (!itemName) itemName = "";
    if (have < static_cast<int>(skill->requiredItemCount))
      AppendFormat(t, "\n\x01(255,0,0)需要物品:%s 数量:%d", itemName, static_cast<int>(skill->requiredItemCount));
    else
      AppendFormat(t, "\n需要物品:%s 数量:%d", itemName, static_cast<int>(skill->requiredItemCount));
  }
  if (HasText(skill->description)) AppendFormat(t, "\n\x01(255,255,0)%s", skill->description);
  if (next) {
    if (skill->levelMode == 1 || skill->proficiencyNeeded != 0)
      AppendFormat(t, "\n\x01(200,200,200)升第%d级所需熟练度:%d/%d", next->level, static_cast<int>(progress),
              static_cast<int>(skill->proficiencyNeeded));
    if (learned) {
      t += "\n\x01(200,200,200)下一级技能:";
      AppendFormat(t, "\n\x01(0,255,0)%s\x01(255,255,255)(等级%d)", next->GetName(), next->level);
      if (own && next->levelMode == 0)
        AppendFormat(t, "\n需要技能点:%d", static_cast<int>(next->skillPoints));
      else if (!own)
        AppendFormat(t, "\n需要法宝技能点:%d", static_cast<int>(next->skillPoints));
      if (skill->requiredLevel != 0) {
        int level = services.characterLevel ? services.characterLevel() : 0;
        bool low = level < skill->requiredLevel;
        if (own)
          AppendFormat(t, low ? "\n\x01(219,0,141)需要人物等级:%d" : "\n\x01(255,255,255)需要人物等级:%d", next->requiredLevel);
        else
          AppendFormat(t, low ? "\n\x01(219,0,141)需要法宝等级:%d" : "\n\x01(255,255,255)需要法宝等级:%d", next->requiredLevel);
      }
      if (HasText(next->description)) AppendFormat(t, "\n\x01(255,255,0)%s", next->description);
    }
  }
  return t;
}

namespace {

// The last skill tooltip shown: its text and everything it was built from.
struct KeptSkillText {
  std::string key, text;
};
KeptSkillText g_keptSkillText;
uint64_t g_skillTextsBuilt = 0;

// The leading byte tells a null from data. No length is stored, since each caller passes a fixed
// size.
void KeyBytes(std::string& key, const void* bytes, size_t size) {
  key.push_back(bytes ? 1 : 0);
  if (bytes) key.append(static_cast<const char*>(bytes), size);
}
// The terminator is part of the key, so "ab" followed by "c" differs from "a" followed by "bc". An
// empty text leaves a 0 byte and a null leaves a 1.
void KeyText(std::string& key, const char* text) {
  if (text) key.append(text, std::strlen(text) + 1);
  else key.push_back(1);
}
// A record's values and the texts behind its pointers.
void KeyRecord(std::string& key, const SkillRecord* r) {
  // The raw bytes include the text pointers but not what they point at, so the texts the tooltip
  // prints are added separately below.
  KeyBytes(key, r, sizeof(SkillRecord));
  if (!r) return;
  KeyText(key, r->GetName());
  KeyText(key, r->description);
}

}  // namespace

uint64_t SkillTooltipTextsBuilt() { return g_skillTextsBuilt; }

void BuildSkillTooltip(const SkillRecord* skill, int x, int y, int owner, uint32_t progress, int hideCostLine,
                       int learned, uint32_t activationPoints) {
  if (!skill) return;
  const DataServices& services = GetDataServices();
  // Static so that its buffer is reused from call to call instead of being allocated each time.
  static std::string key;
  key.clear();
  KeyRecord(key, skill);
  const SkillRecord* next = skill->nextLevelSkill > 0xFFFF ? nullptr : FindSkill(g_skillTable, static_cast<uint16_t>(skill->nextLevelSkill));
  KeyRecord(key, next);
  // The position is left out, because moving the tooltip does not change its text.
  const int args[5] = {owner, static_cast<int>(progress), hideCostLine, learned, static_cast<int>(activationPoints)};
  KeyBytes(key, args, sizeof args);
  if (static_cast<int32_t>(skill->requiredItem) > 0) {
    const int have = services.countItemsOfTemplate ? services.countItemsOfTemplate(skill->requiredItem) : 0;
    KeyBytes(key, &have, sizeof have);
    KeyText(key, services.itemTemplateName ? services.itemTemplateName(skill->requiredItem) : nullptr);
  }
  const int level = services.characterLevel ? services.characterLevel() : 0;
  KeyBytes(key, &level, sizeof level);
  // The first call always builds, as the kept key is empty and a new one never is.
  if (g_keptSkillText.key != key) {
    g_keptSkillText.text = SkillTooltipText(skill, owner, progress, hideCostLine, learned, activationPoints);
    g_keptSkillText.key = key;
    ++g_skillTextsBuilt;
  }
  if (services.showTooltip) services.showTooltip(x, y, g_keptSkillText.text.c_str());
}

void DrawSkillIcon(const SkillRecord* skill, int x, int y, int alpha, int additive, int grey, int showCooldown,
                   const SlaveRecord* pet, int small) {
  if (!skill) return;
  Sprite* sprite = SkillIconSprite(small);
  // The unsigned comparison also turns away icon numbers too large for an int.
  if (!sprite || skill->icon >= static_cast<uint32_t>(sprite->frameCount)) return;
  int n = static_cast<int>(skill->icon);
  int w = 0, h = 0, hx = 0, hy = 0;
  GetSpriteFrameSize(sprite, n, &w, &h);
  GetSpriteFrameHotSpot(sprite, n, &hx, &hy);
  FillRectAlpha(x, y, w, h, 0, 255);
  // Grey takes precedence when additive is set as well.
  if (grey)
    DrawSpriteFrameGrey(sprite, n, x + hx, y + hy, alpha, 0);
  else if (additive)
    DrawSpriteFrameAdditive(sprite, n, x + hx, y + hy, alpha, 0);
  else
    DrawSpriteFrame(sprite, n, x + hx, y + hy, alpha, 0);
  if (!showCooldown) return;
  const DataServices& services = GetDataServices();
  // A pet's cooldown is drawn on large icons only, and a missing petCooldownRunning hook counts as
  // not running.
  if (pet) {
    if (small || !services.petCooldownRunning || !services.petCooldownRunning(pet, skill->cooldownGroup)) return;
    if (services.drawSelectFrame) services.drawSelectFrame(x, y, 1, 255);
    if (services.drawPetCooldown) services.drawPetCooldown(pet, skill->cooldownGroup, x, y, w, h);
    return;
  }
  // Here a missing hook counts as blocked, the opposite of the pet case, so the frame and cooldown
  // are still drawn if their hooks exist.
  bool blocked = services.characterSkillBlocked ? services.characterSkillBlocked(skill->cooldownGroup) : true;
  if (!blocked) return;
  if (services.drawSelectFrame) services.drawSelectFrame(x, y, 1, 255);
  if (services.drawCharacterCooldown) services.drawCharacterCooldown(skill->cooldownGroup, x, y, w, h);
}
