// The maps by number ("Map\maplist.ini", battlefields from
// "data\battleconfig.ini") and the maps whose big map stays hidden
// ("Data\MiniMapHideList.txt").
#pragma once
#include <cstdint>

struct PtrArray;

struct MapListEntry {
  int32_t id;
  char* dir;       // owned; the directory under "map\" and the shown name
  uint8_t battle;  // 1: a battlefield
};

class MapList {
 public:
  static MapList* Load();
  void Free();  // frees the entries and the list
  MapListEntry* Find(int id) const;
  int Count() const;
  const MapListEntry* At(int i) const;

 private:
  PtrArray* entries_ = nullptr;
};
extern MapList* g_mapList;
// Frees the global list and reads it again.
void ReloadMapList();

class MiniMapHideList {
 public:
  MiniMapHideList();
  bool Load(const char* path);
  bool Contains(int id) const;
  void Free();

 private:
  PtrArray* ids_ = nullptr;
};
extern MiniMapHideList* g_miniMapHideList;
