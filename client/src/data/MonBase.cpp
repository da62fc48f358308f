/*
 * Loads monster templates from an INI file into a pointer array sorted by id and looks them up
 * there. Load builds and returns a table without assigning g_monBase, so the caller decides where
 * it is kept and must release it with MonBase::Free. Templates returned by Find belong to the
 * table and are gone after that call.
 */
#include "client/src/data/MonBase.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/debug_def.h"

MonBase* g_monBase = nullptr;

namespace {

int Number(IniFile* ini, const char* key) { return std::atoi(IniFile::GetValue(ini, key, "0")); }

// The arguments point to array slots that themselves hold pointers, hence the double dereference.
// Comparing instead of subtracting avoids overflow for ids far apart.
int CompareIds(const void* a, const void* b) {
  const MonTemplate* x = *static_cast<MonTemplate* const*>(a);
  const MonTemplate* y = *static_cast<MonTemplate* const*>(b);
  return x->id < y->id ? -1 : x->id > y->id ? 1 : 0;
}

// Unlike in CompareIds, the first argument points to the id itself. Both functions must define the
// same order, or lookups no longer fit the sorted array.
int CompareKey(const void* key, const void* slot) {
  int32_t id = *static_cast<const int32_t*>(key);
  int32_t other = (*static_cast<MonTemplate* const*>(slot))->id;
  return id < other ? -1 : id > other ? 1 : 0;
}

void FreeTemplate(MonTemplate* t) {
  MemFree(t->name);
  MemFree(t->subName);
  MemFree(t);
}

}  // namespace

MonBase* MonBase::Load(const char* path) {
  MonBase* table = new (std::nothrow) MonBase();
  if (!table) return nullptr;
  table->templates = PtrArray::Create();
  DebugPrintf("=============AAAAAA:\n");
  IniFile* ini = IniFile::Open(path);
  if (!ini) return table;
  DebugPrintf("=============BBBBB:\n");
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    MonTemplate* t = static_cast<MonTemplate*>(MemAlloc(sizeof(MonTemplate)));
    if (!t) break;
    // Copied because the template outlives the IniFile, which is closed below.
    t->name = MemStrDup(IniFile::GetValue(ini, "Name", nullptr));
    t->subName = MemStrDup(IniFile::GetValue(ini, "SubName", nullptr));
    t->id = Number(ini, "ID");
    t->skin = Number(ini, "Skin");
    t->level = Number(ini, "Level");
    // The qualities keep just the low 16 bits: 65537 would be stored as 1.
    t->hpQuality = static_cast<uint16_t>(Number(ini, "wHPQuality"));
    t->mpQuality = static_cast<uint16_t>(Number(ini, "wMPQuality"));
    t->atkWQuality = static_cast<uint16_t>(Number(ini, "wAtkWQuality"));
    t->atkNQuality = static_cast<uint16_t>(Number(ini, "wAtkNQuality"));
    t->defWQuality = static_cast<uint16_t>(Number(ini, "wDefWQuality"));
    t->defNQuality = static_cast<uint16_t>(Number(ini, "wDefNQuality"));
    t->apNQuality = static_cast<uint16_t>(Number(ini, "wApNQuality"));
    t->dpWQuality = static_cast<uint16_t>(Number(ini, "wDpWQuality"));
    t->evolutionTimes = static_cast<uint16_t>(Number(ini, "EvolutionTimes"));
    PtrArray::Add(table->templates, t);
  }
  IniFile::Close(ini);
  // Sections may come in any order, so sorting waits until the last one is added.
  PtrArray::Sort(table->templates, CompareIds);
  return table;
}

void MonBase::Free(MonBase* table) {
  if (!table) return;
  for (int i = 0; i < table->templates->count; ++i) FreeTemplate(static_cast<MonTemplate*>(table->templates->items[i]));
  PtrArray::Free(table->templates);
  delete table;
}

const MonTemplate* MonBase::Find(int32_t id) const {
  // The result is the address of the matching slot, not the template, and null when the id is
  // unknown.
  void** slot = PtrArray::Find(templates, &id, CompareKey);
  return slot ? static_cast<const MonTemplate*>(*slot) : nullptr;
}

int MonBase::Count() const { return templates ? templates->count : 0; }
