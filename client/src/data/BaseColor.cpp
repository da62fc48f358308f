/*
 * Turns two text tables into heap records: a colour list with ready-made pixels, and battlefield
 * records with their forces, texts and rewards. Both loaders only return what they built; the
 * caller must store the colour list in g_baseColor before GetPixel can answer with anything but 0.
 * Every record and string is allocated separately, so each table has to go back through its own
 * Free function, which releases the contents before the array.
 */
#include "client/src/data/BaseColor.h"

#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/data/TableText.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/render/PixelOps.h"

PtrArray* g_baseColor = nullptr;
BattleInfo* g_battleInfo = nullptr;

namespace BaseColor {

// Entry i comes from key "color<i>", so an array index equals the number in the key. Running out
// of memory ends the loop instead of skipping an entry, which keeps that match.
PtrArray* Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return nullptr;
  PtrArray* table = PtrArray::Create();
  int count = 0;
  if (IniFile::SelectSectionByName(ini, "colortable")) count = std::atoi(IniFile::GetValue(ini, "count", "0"));
  // A count beyond the section's keys only adds black entries; keep it sane.
  if (count > 65536) count = 65536;
  for (int i = 0; i < count; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "color%d", i);
    int r = 0, g = 0, b = 0;
    // A missing key reads as black. sscanf stops at the first field it cannot parse, so "12, 34"
    // gives 12, 34, 0.
    std::sscanf(IniFile::GetValue(ini, key, "0, 0, 0"), "%d, %d, %d", &r, &g, &b);
    BaseColorEntry* e = static_cast<BaseColorEntry*>(MemAlloc(sizeof(BaseColorEntry)));
    if (!e) break;
    // The casts keep the low eight bits: 256 becomes 0 and -1 becomes 255.
    e->red = static_cast<uint8_t>(r);
    e->green = static_cast<uint8_t>(g);
    e->blue = static_cast<uint8_t>(b);
    // Packed once at load time; a later change of pixel format does not reach entries already
    // built.
    e->pixel = MakeColor(e->red, e->green, e->blue);
    PtrArray::Add(table, e);
  }
  IniFile::Close(ini);
  return table;
}

uint16_t GetPixel(int index) {
  if (!g_baseColor || index < 0 || index >= g_baseColor->count) return 0;
  return static_cast<const BaseColorEntry*>(g_baseColor->items[index])->pixel;
}

void Free(PtrArray* table) {
  if (!table) return;
  for (int i = 0; i < table->count; ++i) MemFree(table->items[i]);
  PtrArray::Free(table);
}

}  // namespace BaseColor

// Works in place because two bytes shrink to one, so the write position never passes the read
// position. Reading p[1] stays in bounds since p[0] is not the NUL.
void ConvertLineBreaks(char* text) {
  if (!text) return;
  char* out = text;
  for (const char* p = text; *p;) {
    if (p[0] == '\\' && p[1] == 'n') {
      *out++ = '\n';
      p += 2;
    } else {
      *out++ = *p++;
    }
  }
  *out = 0;
}

namespace {

int IntValue(IniFile* ini, const char* key) { return IniInt(ini, key, "0"); }
const char* Text(IniFile* ini, const char* key) { return IniFile::GetValue(ini, key, ""); }
// The record owns the returned copy and FreeRecord releases it. A failed copy may be passed on, as
// ConvertLineBreaks returns at once on null.
char* TextCopy(IniFile* ini, const char* key, bool convert) {
  char* t = MemStrDup(Text(ini, key));
  if (convert) ConvertLineBreaks(t);
  return t;
}
int IntValuef(IniFile* ini, const char* format, int n) { return IniIntf(ini, format, n, "0"); }
const char* Textf(IniFile* ini, const char* format, int n) { return IniTextf(ini, format, n, ""); }

// Only the fields that parse are written: "5,10" sets out[0] and out[1] and leaves the other four
// as they were.
void ReadHonour(IniFile* ini, const char* key, int16_t* out) {
  std::sscanf(Text(ini, key), "%hd,%hd,%hd,%hd,%hd,%hd", &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]);
}

// In the file the 16-bit value comes first in each pair, although the struct declares it last. The
// %hd and %d order must follow the field widths.
void ReadItems(IniFile* ini, const char* key, BattleItemReward* out) {
  std::sscanf(Text(ini, key), "%hd,%d,%hd,%d,%hd,%d", &out[0].first, &out[0].second, &out[1].first, &out[1].second,
              &out[2].first, &out[2].second);
}

void ReadFive(IniFile* ini, const char* key, int32_t* out) {
  std::sscanf(Text(ini, key), "%d,%d,%d,%d,%d", &out[0], &out[1], &out[2], &out[3], &out[4]);
}

// Accepts a record whose force array is null. The resource names lie inside the record itself, so
// they need no release of their own.
void FreeRecord(BattleRecord* r) {
  for (int i = 0; r->forces && i < r->forces->count; ++i) {
    BattleForce* f = static_cast<BattleForce*>(r->forces->items[i]);
    MemFree(f->name);
    MemFree(f);
  }
  PtrArray::Free(r->forces);
  for (char* t : {r->name, r->description, r->winText, r->failedText, r->encourageText, r->logoName}) MemFree(t);
  MemFree(r);
}

}  // namespace

// Builds one record per section. The result is never null, so a missing file looks the same to the
// caller as an empty one.
BattleInfo* BattleInfo::Load(const char* path) {
  BattleInfo* table = new BattleInfo();
  table->records = PtrArray::Create();
  IniFile* ini = IniFile::Open(path);
  if (!ini) return table;
  for (int s = 0; s < ini->sectionCount && IniFile::SelectSection(ini, s); ++s) {
    BattleRecord* r = static_cast<BattleRecord*>(MemAlloc(sizeof(BattleRecord)));
    if (!r) break;
    r->id = IntValue(ini, "BattleID");
    r->name = TextCopy(ini, "BattleName", false);
    r->mapIndex = IntValue(ini, "MapIndex");
    r->description = TextCopy(ini, "BattleText", true);
    r->forceCount = IntValue(ini, "ForceNum");
    r->forces = PtrArray::Create();
    // Force keys count from 1. The entry count of the section is a second bound: a ForceNum of
    // 1000 in a section of 30 entries makes at most 30 forces. forceCount still keeps the file's
    // number, so walk the array by forces->count.
    for (int i = 1; i <= r->forceCount && i <= ini->entryCount; ++i) {
      BattleForce* f = static_cast<BattleForce*>(MemAlloc(sizeof(BattleForce)));
      if (!f) break;
      f->name = MemStrDup(Textf(ini, "ForceName%d", i));
      f->index = IntValuef(ini, "ForceIndex%d", i);
      f->minPlayers = IntValuef(ini, "ForceMin%d", i);
      f->maxPlayers = IntValuef(ini, "ForceMax%d", i);
      f->minLevel = IntValuef(ini, "ForceLvlMin%d", i);
      f->maxLevel = IntValuef(ini, "ForceLvlMax%d", i);
      std::sscanf(Textf(ini, "ForcePoint%d", i), "%d,%d", &f->pointX, &f->pointY);
      PtrArray::Add(r->forces, f);
    }
    std::sscanf(Text(ini, "Time"), "%d,%d", &r->time[0], &r->time[1]);
    r->winText = TextCopy(ini, "WinText", true);
    r->failedText = TextCopy(ini, "FailedText", true);
    ReadFive(ini, "WinCondition", r->winCondition);
    ReadFive(ini, "FailedCondition", r->failedCondition);
    r->encourageText = TextCopy(ini, "EncourageText", true);
    // Experience and gold are cut to 16 bits: 70000 would be stored as 4464.
    r->winnerExp = static_cast<uint16_t>(IntValue(ini, "WinnerExp"));
    ReadHonour(ini, "WinnerHonour", r->winnerHonour);
    r->winnerGold = static_cast<uint16_t>(IntValue(ini, "WinnerGold"));
    ReadItems(ini, "WinnerItemID", r->winnerItems);
    // The file spells the losing side "Failer"; these key strings must match it, whatever the
    // fields are called.
    r->loserExp = static_cast<uint16_t>(IntValue(ini, "FailerExp"));
    ReadHonour(ini, "FailerHonour", r->loserHonour);
    r->loserGold = static_cast<uint16_t>(IntValue(ini, "FailerGold"));
    ReadItems(ini, "FailerItemID", r->loserItems);
    std::sscanf(Text(ini, "DeadPunish"), "%d,%d", &r->deathPenalty[0], &r->deathPenalty[1]);
    // Names 1 to 5 go to slots 0 to 4. The 100 is the row size in BattleRecord, so longer names
    // are cut to 99 bytes.
    for (int i = 1; i <= 5; ++i) SafeCopyString(r->resourceNames[i - 1], Textf(ini, "ResourceName%d", i), 100);
    r->logoName = TextCopy(ini, "LogoName", false);
    PtrArray::Add(table->records, r);
  }
  IniFile::Close(ini);
  return table;
}

// Linear search in file order, so the first of several records with the same id wins. Ids outside
// 0..65535 can never match the 16-bit argument.
const BattleRecord* BattleInfo::Find(uint16_t id) const {
  for (int i = 0; records && i < records->count; ++i) {
    const BattleRecord* r = static_cast<const BattleRecord*>(records->items[i]);
    if (r->id == id) return r;
  }
  return nullptr;
}

void BattleInfo::Free(BattleInfo* table) {
  if (!table) return;
  for (int i = 0; table->records && i < table->records->count; ++i)
    FreeRecord(static_cast<BattleRecord*>(table->records->items[i]));
  PtrArray::Free(table->records);
  delete table;
}
