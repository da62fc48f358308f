/*
 * Loads two tables from ini-style text files and looks their entries up by 16-bit id. Both go
 * through LoadSections, which turns each section into an allocated entry with a table-specific
 * fill function and then sorts the array. Find depends on that sort, so Load has to come before a
 * lookup. Entries and their texts belong to the table until Free.
 */
#include "client/src/map/EffectStateTables.h"

#include <cstdlib>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/DataServices.h"
#include "client/src/map/EffectTable.h"

SpecialEffectTable* g_specialEffectTable = nullptr;
StateClientTable* g_stateClientTable = nullptr;

namespace {

// Entries of both tables start with their 16-bit id.
template <typename Entry>
int CompareEntries(const void* a, const void* b) {
  // Sorting passes the addresses of array slots, and a slot holds a pointer to an entry, hence the
  // double indirection.
  uint16_t x = (*static_cast<Entry* const*>(a))->id, y = (*static_cast<Entry* const*>(b))->id;
  return x < y ? -1 : x > y ? 1 : 0;
}

template <typename Entry>
int CompareKey(const void* key, const void* slot) {
  // Here the first argument is the bare id handed in by FindIn, not a slot. The order must stay
  // the same as in CompareEntries, or the binary search misses entries.
  uint16_t x = *static_cast<const uint16_t*>(key), y = (*static_cast<Entry* const*>(slot))->id;
  return x < y ? -1 : x > y ? 1 : 0;
}

template <typename Entry>
const Entry* FindIn(const PtrArray* entries, uint16_t id) {
  if (!entries) return nullptr;
  void** slot = PtrArray::Find(entries, &id, CompareKey<Entry>);
  return slot ? static_cast<const Entry*>(*slot) : nullptr;
}

int Int(IniFile* ini, const char* key, const char* def) { return std::atoi(IniFile::GetValue(ini, key, def)); }
char* Text(IniFile* ini, const char* key, const char* def) { return MemStrDup(IniFile::GetValue(ini, key, def)); }

// Reads the global at call time, so the registered function follows whichever table is current and
// finds nothing while there is none.
const StateClientEntry* FindGlobalState(uint16_t id) { return StateClientTable::Find(g_stateClientTable, id); }

// Reads each section into an entry and sorts the entries by id.
template <typename Entry, typename Fill>
bool LoadSections(const char* path, PtrArray* entries, Fill fill) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return false;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    Entry* e = static_cast<Entry*>(MemAlloc(sizeof(Entry)));
    // Out of memory ends the reading, but the entries made so far are still sorted and kept, and
    // the load counts as successful.
    if (!e) break;
    fill(ini, e);
    PtrArray::Add(entries, e);
  }
  IniFile::Close(ini);
  PtrArray::Sort(entries, CompareEntries<Entry>);
  return true;
}

}  // namespace

SpecialEffectTable::SpecialEffectTable() : entries(PtrArray::Create()) {}

bool SpecialEffectTable::Load(const char* path) {
  return LoadSections<SpecialEffectEntry>(path, entries, [](IniFile* ini, SpecialEffectEntry* e) {
    // The cast keeps the low 16 bits, so an id of 65541 in the file would be stored as 5.
    e->id = static_cast<uint16_t>(Int(ini, "EffectID", "0"));
    e->effectName = Text(ini, "EffectName", "0");
    e->attackEffect = Text(ini, "AttackEffect", "0");
    e->sound = Text(ini, "Sound", "0");
  });
}

const SpecialEffectEntry* SpecialEffectTable::Find(const SpecialEffectTable* table, uint16_t id) {
  return table ? FindIn<SpecialEffectEntry>(table->entries, id) : nullptr;
}

void SpecialEffectTable::Free(SpecialEffectTable* table) {
  if (!table) return;
  for (int i = 0; i < table->entries->count; ++i) {
    auto* e = static_cast<SpecialEffectEntry*>(table->entries->items[i]);
    // The texts are copies made by MemStrDup during the load, so they are freed before the entry
    // that points to them.
    MemFree(e->effectName);
    MemFree(e->attackEffect);
    MemFree(e->sound);
    MemFree(e);
  }
  PtrArray::Free(table->entries);
  delete table;
}

StateClientTable::StateClientTable() : entries(PtrArray::Create()) {
  // Lets the data services look up states through a function pointer. Creating the table is enough
  // to register it, even before Load.
  GetDataServices().findStateRecord = FindGlobalState;
}

bool StateClientTable::Load(const char* path) {
  return LoadSections<StateClientEntry>(path, entries, [](IniFile* ini, StateClientEntry* e) {
    e->id = static_cast<uint16_t>(Int(ini, "ID", "0"));
    e->clientEffectId = static_cast<uint16_t>(Int(ini, "ClientEffectID", "0"));
    e->icon = Int(ini, "Icon", "0");
    e->desc = Text(ini, "Desc", "");
    e->sound = Text(ini, "Sound", "");
    // Copied because the entry outlives the ini object, which LoadSections closes after the last
    // section.
    e->name = MemStrDup(ini->sectionName);
    e->stateType = static_cast<uint8_t>(Int(ini, "StateType", "0"));
    e->resistedType = static_cast<uint8_t>(Int(ini, "StateResistedType", "0"));
    static const char* const kKeys[3][3] = {
        {"ParamType0", "ParamVal0", "ParamPer0"}, {"ParamType1", "ParamVal1", "ParamPer1"}, {"ParamType2", "ParamVal2", "ParamPer2"}};
    for (int k = 0; k < 3; ++k) {
      e->paramType[k] = static_cast<uint8_t>(Int(ini, kKeys[k][0], "0"));
      e->paramVal[k] = Int(ini, kKeys[k][1], "0");
      // Reduced to a flag: a value of 50 in the file becomes 1, and only 0 or text that is not a
      // number gives 0.
      e->paramPer[k] = Int(ini, kKeys[k][2], "0") != 0 ? 1 : 0;
    }
    e->shield = static_cast<uint16_t>(Int(ini, "Shield", "0"));
    e->repeat = Int(ini, "Repeat", "0");
    e->interval = Int(ini, "Interval", "0");
  });
}

const StateClientEntry* StateClientTable::Find(const StateClientTable* table, uint16_t id) {
  return table ? FindIn<StateClientEntry>(table->entries, id) : nullptr;
}

const char* StateClientTable::GetEffectName(const StateClientTable* table, uint16_t stateId) {
  const StateClientEntry* e = Find(table, stateId);
  // Two steps: the state gives an effect id, and the effect table gives that id's name. Either one
  // missing yields null.
  return e ? EffectTable::GetEffectName(g_effectTable, e->clientEffectId) : nullptr;
}

void StateClientTable::Free(StateClientTable* table) {
  if (!table) return;
  for (int i = 0; i < table->entries->count; ++i) {
    auto* e = static_cast<StateClientEntry*>(table->entries->items[i]);
    MemFree(e->desc);
    MemFree(e->sound);
    MemFree(e->name);
    MemFree(e);
  }
  PtrArray::Free(table->entries);
  // Clears the global only when it is this table, so freeing another table leaves the current one
  // reachable through FindGlobalState.
  if (g_stateClientTable == table) g_stateClientTable = nullptr;
  delete table;
}
