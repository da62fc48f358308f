/*
 * Reads title records from an ini file, one section per title, and looks them up by id. Load must
 * finish its sort before Find is used, because the lookup comparer expects ascending ids. The
 * table owns the records and their strings, so a found pointer is good until Free.
 */
#include "client/src/map/TitleTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/render/PixelOps.h"

TitleTable* g_titleTable = nullptr;

namespace {

// The array holds pointers, hence the double indirection. Ids are 16 bits wide, so the difference
// cannot overflow.
int CompareSlots(const void* a, const void* b) {
  int x = (*static_cast<TitleRecord* const*>(a))->id, y = (*static_cast<TitleRecord* const*>(b))->id;
  return x - y;
}
int TitleTableCompareKey(const void* key, const void* slot) {
  return static_cast<int>(*static_cast<const uint16_t*>(key)) - (*static_cast<TitleRecord* const*>(slot))->id;
}
int TitleTableInt(IniFile* ini, const char* key) { return std::atoi(IniFile::GetValue(ini, key, "0")); }

}  // namespace

TitleTable::TitleTable() : records_(PtrArray::Create()) {}
TitleTable::~TitleTable() {
  // Free still walks the array, so the records go before the array itself.
  Free();
  PtrArray::Free(records_);
}

bool TitleTable::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return false;
  // Load appends to the records already present. If memory runs out it keeps those read so far and
  // still returns true.
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    TitleRecord* r = static_cast<TitleRecord*>(MemAlloc(sizeof(TitleRecord)));
    if (!r) break;
    // The section name is the id; a name that does not start with a number gives 0.
    r->id = static_cast<uint16_t>(std::atoi(ini->sectionName ? ini->sectionName : ""));
    r->name = MemStrDup(IniFile::GetValue(ini, "Name", ""));
    r->relation = static_cast<uint8_t>(TitleTableInt(ini, "Relation"));
    r->description = MemStrDup(IniFile::GetValue(ini, "Desc", ""));
    int red = 255, green = 255, blue = 255;
    const char* colour = IniFile::GetValue(ini, "color", "255,255,255");
    // The shortest full colour, such as "1,2,3", has five characters. Parts that cannot be read
    // stay 255: "10,20" gives 10, 20, 255.
    if (std::strlen(colour) > 4) std::sscanf(colour, "%d,%d,%d", &red, &green, &blue);
    r->colour = MakeColor(red, green, blue);
    r->type = static_cast<uint8_t>(TitleTableInt(ini, "type"));
    char key[32];
    for (int n = 0; n < 2; ++n) {
      std::snprintf(key, sizeof key, "AddState%d", n + 1);
      r->states[n] = static_cast<uint16_t>(TitleTableInt(ini, key));
    }
    for (int n = 0; n < 3; ++n) {
      std::snprintf(key, sizeof key, "AddSkill%d", n + 1);
      r->skills[n] = static_cast<uint16_t>(TitleTableInt(ini, key));
    }
    for (int n = 0; n < 6; ++n) {
      std::snprintf(key, sizeof key, "AttributeDesc%d", n + 1);
      r->attributeTexts[n] = MemStrDup(IniFile::GetValue(ini, key, ""));
    }
    PtrArray::Add(records_, r);
  }
  IniFile::Close(ini);
  PtrArray::Sort(records_, CompareSlots);
  return true;
}

const TitleRecord* TitleTable::Find(uint16_t id) const {
  void** slot = PtrArray::Find(records_, &id, TitleTableCompareKey);
  return slot ? static_cast<const TitleRecord*>(*slot) : nullptr;
}

// The array itself survives empty, so Load can follow.
void TitleTable::Free() {
  for (int i = 0; i < records_->count; ++i) {
    TitleRecord* r = static_cast<TitleRecord*>(records_->items[i]);
    MemFree(r->name);
    MemFree(r->description);
    for (char* t : r->attributeTexts) MemFree(t);
    MemFree(r);
  }
  PtrArray::Clear(records_);
}

int TitleTable::Count() const { return records_->count; }
