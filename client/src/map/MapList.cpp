/*
 * Reads the map list, the battle marks and the ids for the mini-map hide list from ini files, and
 * answers lookups by scanning in order. MapList::Load fills the entries before it reads the battle
 * file, because the marks are set on entries found by id. Entries belong to their list, so
 * pointers to them end with Free or ReloadMapList.
 */
#include "client/src/map/MapList.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"

MapList* g_mapList = nullptr;
MiniMapHideList* g_miniMapHideList = nullptr;

MapList* MapList::Load() {
  MapList* list = new MapList();
  list->entries_ = PtrArray::Create();
  if (IniFile* ini = IniFile::Open("Map\\maplist.ini")) {
    if (IniFile::SelectSectionByName(ini, "MapList")) {
      // Every key counts, "Count" too: Count=N with keys 0..N-1 gives N + 1 entries.
      for (int i = 0; i < ini->entryCount; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        // The id is the key's number. A key that does not exist gives an empty directory, as for
        // the extra last entry that "Count" causes. The copied string belongs to the entry and is
        // released in Free.
        MapListEntry* e = new MapListEntry{i, MemStrDup(IniFile::GetValue(ini, key, "")), 0};
        PtrArray::Add(list->entries_, e);
      }
    }
    IniFile::Close(ini);
  }
  if (IniFile* ini = IniFile::Open("data\\battleconfig.ini")) {
    if (IniFile::SelectSection(ini, 0)) {
      for (int i = 0; i < ini->entryCount; ++i) {
        const char* value = IniFile::GetValueAt(ini, i, nullptr);
        if (!value) break;
        // The values are map ids; one that is not in the list is ignored.
        if (MapListEntry* e = list->Find(std::atoi(value))) e->battle = 1;
      }
    }
    IniFile::Close(ini);
  }
  return list;
}

void MapList::Free() {
  while (entries_ && entries_->count > 0) {
    MapListEntry* e = static_cast<MapListEntry*>(PtrArray::RemoveAt(entries_, 0));
    MemFree(e->dir);
    delete e;
  }
  PtrArray::Free(entries_);
  // The object deletes itself, so it must come from Load and the caller must drop its pointer.
  delete this;
}

MapListEntry* MapList::Find(int id) const {
  for (int i = 0; entries_ && i < entries_->count; ++i) {
    MapListEntry* e = static_cast<MapListEntry*>(entries_->items[i]);
    if (e->id == id) return e;
  }
  return nullptr;
}

int MapList::Count() const { return entries_ ? entries_->count : 0; }
const MapListEntry* MapList::At(int i) const { return static_cast<const MapListEntry*>(entries_->items[i]); }

void ReloadMapList() {
  if (g_mapList) g_mapList->Free();
  g_mapList = MapList::Load();
}

MiniMapHideList::MiniMapHideList() { ids_ = PtrArray::Create(); }

bool MiniMapHideList::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return false;
  if (IniFile::SelectSection(ini, 0)) {
    for (int i = 0; i < ini->entryCount; ++i) {
      const char* value = IniFile::GetValueAt(ini, i, nullptr);
      if (!value) break;
      // The number itself is kept in the pointer slot, so nothing is allocated per id and Free
      // releases only the array. A second Load adds to the ids already there.
      PtrArray::Add(ids_, reinterpret_cast<void*>(static_cast<intptr_t>(std::atoi(value))));
    }
  }
  IniFile::Close(ini);
  return true;
}

bool MiniMapHideList::Contains(int id) const {
  for (int i = 0; ids_ && i < ids_->count; ++i)
    if (static_cast<int>(reinterpret_cast<intptr_t>(ids_->items[i])) == id) return true;
  return false;
}

void MiniMapHideList::Free() {
  PtrArray::Free(ids_);
  // Contains checks for null and answers false from here on.
  ids_ = nullptr;
}
