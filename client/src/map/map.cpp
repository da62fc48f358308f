/*
 * Loads a map from its folder, keeps its live objects and paints the part under the camera. The
 * object list is sorted by kind and id and owns the live objects; each Update rebuilds the draw
 * lists from it, so those lists only borrow pointers. Update moves the objects and the camera,
 * collects dirty rectangles in map coordinates and settles the drawing order, and Draw then
 * repaints those rectangles and clears them, so a frame needs the two in that order. Ground that
 * rarely changes goes through a tile cache, and the finished frame through a frame cache that
 * scrolls with the camera. The packet handlers, the Create functions and the target searches work
 * on the same sorted list.
 */
#include "client/src/map/map.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/EffectTable.h"
#include "client/src/map/Entironment.h"
#include "client/src/map/MTFindPath.h"
#include "client/src/map/MapBytes.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/MapSprite.h"
#include "client/src/map/MouseTargetObj.h"
#include "client/src/map/ScreenEffect.h"
#include "client/src/map/findpath.h"
#include "client/src/net/protocol.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/DuiyousouxunMenu.h"
#include "platform/sys/clock.h"

namespace {

// A region record is 20 bytes of name, 260 of music and 1 of id: 20 + 260 + 1 = 281. It must
// change together with the reads in ReadRegions.
constexpr size_t kRegionRecord = 281;
// Three int32 fields: type, x and y.
constexpr size_t kChunkRecord = 12;
// An int32 type, one flag byte, then int32 x, y and an unused value: 4 + 1 + 4 + 4 + 4 = 17.
constexpr size_t kObjRecord = 17;

// An offset for one frame: Update adds it to the camera once and sets it back to zero.
GeoPoint g_screenShake{0, 0};
// The indicator's animation state lives outside the map, so it carries on when the map is
// replaced.
int32_t g_searchIndicatorFrame = 0;
uint32_t g_searchIndicatorTime = 0;

// The key of a search: kind and id, compared with the slots.
struct ObjectKey {
  int kind;
  uint32_t id;
};

// The single definition of the object list's order. Sorting, inserting and searching all go
// through it; if one of them ordered differently, the binary searches would miss objects.
int CompareKeys(int kindA, uint32_t idA, int kindB, uint32_t idB) {
  if (kindA != kindB) return kindA < kindB ? -1 : 1;
  if (idA != idB) return idA < idB ? -1 : 1;
  return 0;
}

// The array holds pointers, so a and b point to slots and need one more dereference to reach the
// objects.
int CompareObjects(const void* a, const void* b) {
  const MapObj* x = *static_cast<MapObj* const*>(a);
  const MapObj* y = *static_cast<MapObj* const*>(b);
  return CompareKeys(x->m_kind, x->m_id, y->m_kind, y->m_id);
}

// The key comes first and the slot second, so a negative answer means the key belongs before the
// slot.
int CompareKeyToObject(const void* key, const void* slot) {
  const ObjectKey* k = static_cast<const ObjectKey*>(key);
  const MapObj* o = *static_cast<MapObj* const*>(slot);
  return CompareKeys(k->kind, k->id, o->m_kind, o->m_id);
}

// Casts from void* straight to MapObj*, although lists are also filled with derived pointers such
// as MapObj_Plot*. This relies on the MapObj base lying at the object's own address.
MapObj* MapAt(const PtrArray* a, int i) { return static_cast<MapObj*>(a->items[i]); }

// Accepts null, and gives null for other kinds, so the two tests below need no checks of their
// own.
const MapObj_Misc* AsMisc(const MapObj* o) {
  return o && o->m_kind == 6 ? o->AsMisc() : nullptr;
}
bool IsFlatArea(const MapObj* o) {
  const MapObj_Misc* m = AsMisc(o);
  return m && m->m_flat;
}
bool IsEnteredArea(const MapObj* o) {
  const MapObj_Misc* m = AsMisc(o);
  return m && m->m_entered;
}

// Where a moving object is headed this frame: a player's movement point, a
// monster's or pet's walk point, else its position.
GeoPoint MovementPoint(const MapObj* o) {
  if (o->m_kind == 1) {
    const MapObj_Player* p = static_cast<const MapObj_Player*>(o);
    return {p->m_posX, p->m_posY};
  }
  if (o->m_kind == 2 || o->m_kind == 3) {
    const MapObj_Mob* m = static_cast<const MapObj_Mob*>(o);
    return {m->m_walkX, m->m_walkY};
  }
  return {o->m_x, o->m_y};
}

MapObj_Player* Hero() { return g_character ? g_character->hero : nullptr; }

// The squares are taken in 64 bits: a distance of 50000 on one axis gives 2,500,000,000, which
// does not fit in an int.
int64_t DistanceSq(int ax, int ay, int bx, int by) {
  int64_t dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

// Must order exactly as the 64-bit key in SortByYX does, since it decides there whether the sort
// can be skipped.
bool BeforeByYX(const MapObj* a, const MapObj* b) { return a->m_y != b->m_y ? a->m_y < b->m_y : a->m_x < b->m_x; }

// Sorts stably by (y, x) through one 64-bit key per object: a radix sort,
// byte by byte from the lowest, skipping the bytes every key shares (a map's
// coordinates differ only in their low bytes). It runs every frame over
// every object in view, so the scratch lists are kept between calls. The
// list comes in the order the last frame left it, so when nothing has moved
// it is already in order and nothing is sorted.
void SortByYX(std::vector<MapObj*>& v) {
  struct Keyed {
    uint64_t key;
    MapObj* o;
  };
  // Shared by every call, so the function must not run on two threads at once or call itself.
  static std::vector<Keyed> keyed, spare;
  const size_t n = v.size();
  // Also catches the empty list, which counts as sorted; keyed[0] below therefore always exists.
  if (std::is_sorted(v.begin(), v.end(), BeforeByYX)) return;
  keyed.resize(n);
  spare.resize(n);
  // The counts for all eight passes are gathered in one walk. That works because how often a byte
  // value occurs does not depend on the order of the keys.
  static size_t counts[8][256];
  std::memset(counts, 0, sizeof counts);
  for (size_t i = 0; i < n; ++i) {
    // Flipping the sign bit makes signed coordinates compare correctly as unsigned: -1 becomes
    // 0x7FFFFFFF and 0 becomes 0x80000000, so -1 still sorts first. With y in the high half, x
    // decides only between equal y.
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(v[i]->m_y) ^ 0x80000000u) << 32 |
                         (static_cast<uint32_t>(v[i]->m_x) ^ 0x80000000u);
    keyed[i] = {key, v[i]};
    for (int b = 0; b < 8; ++b) ++counts[b][(key >> (8 * b)) & 0xFF];
  }
  for (int b = 0; b < 8; ++b) {
    size_t* count = counts[b];
    if (count[(keyed[0].key >> (8 * b)) & 0xFF] == n) continue;  // every key has this byte
    size_t at = 0;
    // Turns the counts into the first output position of each byte value: counts 2, 0, 3 become
    // positions 0, 2, 2.
    for (int d = 0; d < 256; ++d) {
      const size_t c = count[d];
      count[d] = at;
      at += c;
    }
    // Walking forward and filling each group from its start keeps equal bytes in their previous
    // order. The passes over higher bytes depend on that to preserve what the lower ones sorted.
    for (size_t i = 0; i < n; ++i) spare[count[(keyed[i].key >> (8 * b)) & 0xFF]++] = keyed[i];
    // After the swap the newest order is in keyed again, so it is in the right list however many
    // passes were skipped.
    keyed.swap(spare);
  }
  for (size_t i = 0; i < n; ++i) v[i] = keyed[i].o;
}

// A stable merge sort that stays inside its list whatever the comparison
// answers: footprints compare by their shapes, which is not a strict order.
template <typename Before>
void MergeSort(std::vector<MapObj*>& v, Before before) {
  std::vector<MapObj*> merged(v.size());
  for (size_t width = 1; width < v.size(); width *= 2) {
    for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
      // Both bounds are cut to the list's end. With 5 objects and width 2 the last run has lo = 4
      // and mid = hi = 5, so it is simply copied.
      const size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
      // The right run's object goes first only when it is strictly before the left one, so ties
      // keep their order. The indexes are bounded by mid and hi alone, which is why inconsistent
      // answers cannot lead outside the list.
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) merged[k++] = before(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) merged[k++] = v[i++];
      while (j < hi) merged[k++] = v[j++];
    }
    // Every slot of merged was written in this round, so the swap loses nothing, and the old list
    // serves as scratch space for the next width.
    v.swap(merged);
  }
}

// Puts a list in drawing order: the flat area objects first, by (y, x);
// then the others in MapObj::CompareDrawOrder's order. Objects without a
// footprint compare by (y, x) among themselves, which is a strict order, so
// they are sorted stably; the few footprints (plots, standing area objects)
// are ordered among themselves and each goes right after the last object
// drawn before it. No neighbours are then out of order, which is where
// bubble passes over the whole list would end, in O(n log n) rather than
// O(n^2) per frame however many objects lie on the ground.
void OrderForDrawing(PtrArray* a) {
  static std::vector<MapObj*> flats, plain, footprints;  // kept between frames
  flats.clear();
  plain.clear();
  footprints.clear();
  plain.reserve(static_cast<size_t>(a->count));
  for (int i = 0; i < a->count; ++i) {
    MapObj* o = MapAt(a, i);
    // Each object goes into exactly one of the three lists. The write-back at the end relies on
    // this to fill the array's slots without gaps or doubles.
    if (IsFlatArea(o))
      flats.push_back(o);
    else if (o->m_kind == 4 || (AsMisc(o) && !AsMisc(o)->m_flat))
      footprints.push_back(o);
    else
      plain.push_back(o);
  }
  if (!std::is_sorted(flats.begin(), flats.end(), BeforeByYX)) std::stable_sort(flats.begin(), flats.end(), BeforeByYX);
  SortByYX(plain);
  // Only the sign of CompareDrawOrder counts here; a result of zero leaves two footprints as they
  // were.
  MergeSort(footprints, [](const MapObj* x, const MapObj* y) { return x->CompareDrawOrder(y) < 0; });
  // A plain object above the footprint's lowest point is drawn before it,
  // one below its highest point after it; only those between are compared.
  std::vector<size_t> place(footprints.size());
  // The lowest place the next footprint may take, as an index into the plain objects.
  size_t floor = 0;
  for (size_t j = 0; j < footprints.size(); ++j) {
    const MapObj* f = footprints[j];
    // A footprint covers a span of y given by its left corner, its own point and its right corner.
    // With 120, 100 and 130 the span is 100 to 130.
    const int top = std::min({f->m_leftY, f->m_y, f->m_rightY}), bottom = std::max({f->m_leftY, f->m_y, f->m_rightY});
    // Finds the first plain object at or below the top edge. The binary search needs the (y, x)
    // order that SortByYX has just made.
    auto lo = std::lower_bound(plain.begin(), plain.end(), top, [](const MapObj* o, int y) { return o->m_y < y; });
    // Starts at lo and stops at the first object below the bottom edge, so objects exactly on
    // either edge are among those compared.
    auto hi = std::upper_bound(lo, plain.end(), bottom, [](int y, const MapObj* o) { return y < o->m_y; });
    // With nothing in the span drawn before it, the footprint goes in front of the object at lo.
    // Otherwise the last such object decides: if those at 3 and 5 come before it and 4 does not,
    // the place is 6.
    size_t at = static_cast<size_t>(lo - plain.begin());
    for (auto it = lo; it != hi; ++it)
      if ((*it)->CompareDrawOrder(f) < 0) at = static_cast<size_t>(it - plain.begin()) + 1;
    // If one footprint has place 6 and the next would get 4, the next is raised to 6; the merge
    // below needs places that never fall.
    floor = std::max(floor, at);  // the footprints keep their own order
    place[j] = floor;
  }
  int k = 0;
  for (MapObj* o : flats) a->items[k++] = o;
  size_t j = 0;
  // Runs one step past the last plain object, so footprints whose place equals the list's size are
  // still written.
  for (size_t i = 0; i <= plain.size(); ++i) {
    while (j < footprints.size() && place[j] == i) a->items[k++] = footprints[j++];
    if (i < plain.size()) a->items[k++] = plain[i];
  }
}

// A rough order by x + y, then y, with the flat areas first. Flat areas compare as equal to each
// other, so this order says nothing about their sequence.
int CompareForDrawSort(const void* pa, const void* pb) {
  const MapObj* a = *static_cast<MapObj* const*>(pa);
  const MapObj* b = *static_cast<MapObj* const*>(pb);
  bool fa = IsFlatArea(a), fb = IsFlatArea(b);
  if (fa != fb) return fa ? -1 : 1;
  if (fa) return 0;
  // Added in 64 bits, so that large coordinates cannot overflow the sum.
  const int64_t sa = static_cast<int64_t>(a->m_x) + a->m_y, sb = static_cast<int64_t>(b->m_x) + b->m_y;
  if (sa != sb) return sa < sb ? -1 : 1;
  return a->m_y < b->m_y ? -1 : a->m_y > b->m_y ? 1 : 0;
}

// The entry list is created before the file is read, so a map without a region file has an empty
// list rather than a null one.
void ReadRegions(const char* path, RegionList* list) {
  list->entries = PtrArray::Create();
  size_t size = 0;
  uint8_t* data = ReadWholeFile(path, &size, true);
  if (!data) return;
  MapBytes in(data, size);
  int32_t count = 0;
  if (in.Count(&count, kRegionRecord)) {
    for (int i = 0; i < count; ++i) {
      // Each buffer is one byte longer than its field, leaving room for the terminator, as both
      // are used as C strings below.
      char name[21], music[261];
      uint8_t id = 0;
      in.Text(name, 20);
      in.Text(music, 260);
      in.U8(&id);
      // An empty name or music field is kept as null, so users of an entry must expect null for
      // either. The entry owns both copies, and FreeRegions releases them.
      PtrArray::Add(list->entries, new RegionEntry{id, name[0] ? MemStrDup(name) : nullptr,
                                                   music[0] ? MemStrDup(music) : nullptr});
    }
  }
  FreeFileData(data);
}

// Releases the strings before the entry that holds them. Clearing the pointer at the end makes a
// later RegionList::Find return null instead of reading freed memory.
void FreeRegions(RegionList* list) {
  for (int i = 0; list->entries && i < list->entries->count; ++i) {
    RegionEntry* e = static_cast<RegionEntry*>(list->entries->items[i]);
    MemFree(e->name);
    MemFree(e->music);
    delete e;
  }
  PtrArray::Free(list->entries);
  list->entries = nullptr;
}

// Reads a record file of `record`-byte records after an int32 count and
// hands each record's reader to `each`; a missing or short file gives none.
template <typename Each>
void ReadRecords(const char* path, size_t record, Each each) {
  size_t size = 0;
  uint8_t* data = ReadWholeFile(path, &size, true);
  if (!data) return;
  // One reader is passed through all the records, so each call must consume exactly `record`
  // bytes; a callback that reads less would shift every record after it.
  MapBytes in(data, size);
  int32_t count = 0;
  if (in.Count(&count, record))
    for (int i = 0; i < count; ++i) each(in);
  FreeFileData(data);
}

}  // namespace

// A linear search that returns the first entry with the id. A null list, an unfilled one and an
// unknown id all give null.
RegionEntry* RegionList::Find(const RegionList* list, int id) {
  for (int i = 0; list && list->entries && i < list->entries->count; ++i) {
    RegionEntry* e = static_cast<RegionEntry*>(list->entries->items[i]);
    if (e->id == id) return e;
  }
  return nullptr;
}

// Replaces a shake that is still waiting instead of adding to it. It takes effect in the next
// Update that has a followed object and waits until then.
void SetScreenShake(int x, int y) { g_screenShake = {x, y}; }

// ---------------------------------------------------------------- loading

Map* LoadMap(const char* path) {
  char file[512];
  std::snprintf(file, sizeof file, "%s\\Tile.til", path);
  size_t size = 0;
  uint8_t* data = ReadWholeFile(file, &size, true);
  TileImage* tiles = MakeTileImage(data, size);
  if (!tiles) return nullptr;  // the map cannot be drawn: refused like an unknown map

  // From here on nothing makes the load fail: without the region, chunk or object file the map
  // just has fewer entries.
  Map* map = new Map();
  map->m_tiles = tiles;
  std::snprintf(file, sizeof file, "%s\\Barrier.bar", path);
  data = ReadWholeFile(file, &size, true);
  map->m_barrier = Barrier::FromFile(data, size);
  std::snprintf(file, sizeof file, "%s\\Regoin.lst", path);
  ReadRegions(file, &map->m_regions);

  // Plots from the chunk file live in a list of their own, all with id 0. They are not in the
  // object list, so FindObject and the removal code do not see them.
  map->m_plots = PtrArray::Create();
  std::snprintf(file, sizeof file, "%s\\Chunk.ck", path);
  ReadRecords(file, kChunkRecord, [&](MapBytes& in) {
    int32_t type = 0, x = 0, y = 0;
    in.I32(&type);
    in.I32(&x);
    in.I32(&y);
    MapObj_Plot* plot = new MapObj_Plot();
    // The last argument is the opposite of pickable, as CreatePlot shows, so these plots cannot be
    // picked.
    plot->Setup(0, type, true);
    plot->SetPosition(x, y);
    plot->m_map = map;
    PtrArray::Add(map->m_plots, plot);
  });

  map->m_objects = PtrArray::Create();
  map->m_environment = Entironment::Create(map);
  std::snprintf(file, sizeof file, "%s\\MapObj.obj", path);
  // Misc objects are taken only from the pool; without a pool, or when it has none to give, the
  // record is read and skipped.
  MapObjPool* pool = MapObjPool::Current();
  ReadRecords(file, kObjRecord, [&](MapBytes& in) {
    // The fields are read in file order. The flag and the last value are not used, but they must
    // be read so that the next record starts at the right byte.
    int32_t type = 0, x = 0, y = 0, unused = 0;
    uint8_t flag = 0;
    in.I32(&type);
    in.U8(&flag);
    in.I32(&x);
    in.I32(&y);
    in.I32(&unused);
    MapObj_Misc* o = pool ? static_cast<MapObj_Misc*>(pool->Get(6)) : nullptr;
    if (!o) return;
    o->SetObjectType(type);
    o->SetPosition(x, y);
    o->m_map = map;
    PtrArray::Add(map->m_objects, o);
  });
  // Appending everything and sorting once is cheaper than ordered inserts. FindObject and
  // AddObject search by halves and need the list sorted from now on.
  PtrArray::Sort(map->m_objects, CompareObjects);

  map->m_drawList = PtrArray::Create();
  map->m_insideObjects = PtrArray::Create();
  map->m_groundObjects = PtrArray::Create();
  map->m_nearbyItems = PtrArray::Create();
  map->m_screenEffectsBack = PtrArray::Create();
  map->m_screenEffectsFront = PtrArray::Create();

  // A tile is 64 pixels on each side, so a map 20 tiles wide measures 1280 pixels.
  map->m_widthPx = tiles->width * 64;
  map->m_heightPx = tiles->height * 64;
  map->m_viewW = g_screenWidth;
  map->m_viewH = g_screenHeight;
  MapDirtyControl::Init(&map->m_frameDirty);
  MapDirtyControl::Init(&map->m_tileDirty);
  std::snprintf(file, sizeof file, "%s\\Layers.ini", path);
  map->m_layers = LayerSet::Load(file);
  map->m_key = path;
  // Made last, when the map handed to the worker has its barrier, objects and sizes in place.
  map->m_pathWorker = new MTFindPath(map);
  return map;
}

// Takes a map apart, and accepts null. Only the object, plot and screen effect lists own what they
// hold; the other object lists are freed without touching their entries.
void FreeMap(Map* map) {
  if (!map) return;
  MsgBox::Destroy(map->m_leaveBox);
  MapDirtyControl::Destroy(&map->m_frameDirty);
  MapDirtyControl::Destroy(&map->m_tileDirty);
  MapObjPool* pool = MapObjPool::Current();
  while (map->m_objects->count > 0) {
    MapObj* o = static_cast<MapObj*>(PtrArray::RemoveAt(map->m_objects, 0));
    if (pool)
      pool->Release(o);
    else
      delete o;
  }
  // The hero was among the objects just given back, so the character must not keep a pointer to
  // it. A character who is already on another map is left alone.
  if (g_character && g_character->map == map) {
    g_character->map = nullptr;
    g_character->hero = nullptr;
  }
  PtrArray::Free(map->m_nearbyItems);
  PtrArray::Free(map->m_objects);
  PtrArray::Free(map->m_insideObjects);
  PtrArray::Free(map->m_drawList);
  DuiyousouxunMenu::Clear();
  PtrArray::Free(map->m_groundObjects);
  for (PtrArray* list : {map->m_screenEffectsBack, map->m_screenEffectsFront}) {
    for (int i = 0; i < list->count; ++i) delete static_cast<ScreenEffect*>(list->items[i]);
    PtrArray::Free(list);
  }
  // The worker was given this map, so it has to stop before the barrier and the map itself are
  // freed.
  delete map->m_pathWorker;  // the worker has stopped when this returns
  FreeTileImage(map->m_tiles);
  Barrier::Free(map->m_barrier);
  FreeRegions(&map->m_regions);
  // These plots were made with new in LoadMap, so they are deleted and do not go to the pool.
  for (int i = 0; i < map->m_plots->count; ++i) delete MapAt(map->m_plots, i);
  PtrArray::Free(map->m_plots);
  Entironment::Free(map->m_environment);
  LayerSet::Free(map->m_layers);
  delete map;
}

// ---------------------------------------------------------------- dirty rectangles

void Map::AddDirtyRect(int left, int top, int right, int bottom) {
  // Counted before the view test, so even a rectangle outside the view shows up. Draw compares
  // this counter to learn whether an object reported something while being drawn.
  ++m_dirtyAdds;
  int vl = m_cameraX, vt = m_cameraY, vr = m_cameraX + m_viewW, vb = m_cameraY + m_viewH;
  // Drops rectangles outside the view and those with their edges the wrong way round; what is left
  // is cut to the view below.
  if (left >= vr || top >= vb || right < vl || bottom < vt || right < left || bottom < top) return;
  MapDirtyControl::AddArea(&m_frameDirty, std::max(left, vl), std::max(top, vt), std::min(right, vr),
                           std::min(bottom, vb));
}

void Map::AddDirtyRectScreen(int left, int top, int right, int bottom) {
  // Dirty rectangles are collected in map coordinates, so the camera position is added: with the
  // camera at x = 500, screen x = 20 is 520.
  AddDirtyRect(left + m_cameraX, top + m_cameraY, right + m_cameraX, bottom + m_cameraY);
}

// For changes to the ground itself. The area is marked in the tile list and in the frame list,
// because a repaired tile cache shows only where the frame is repainted from it.
void Map::AddStaticDirtyRect(int left, int top, int right, int bottom) {
  int vl = m_cameraX, vt = m_cameraY, vr = m_cameraX + m_viewW, vb = m_cameraY + m_viewH;
  if (left >= vr || top >= vb || right < vl || bottom < vt || right < left || bottom < top) return;
  left = std::max(left, vl);
  top = std::max(top, vt);
  right = std::min(right, vr);
  bottom = std::min(bottom, vb);
  MapDirtyControl::Add(&m_tileDirty, MapDirtyControl::NewRect(left, top, right, bottom));
  AddDirtyRect(left, top, right, bottom);
}

void Map::AddStaticDirtyRectScreen(int left, int top, int right, int bottom) {
  AddStaticDirtyRect(left + m_cameraX, top + m_cameraY, right + m_cameraX, bottom + m_cameraY);
}

// ---------------------------------------------------------------- frame

void Map::SetCamera(int x, int y) {
  int W = m_viewW, H = m_viewH;
  // Keeps the view on the map: with a map 1000 pixels wide and a view of 800, a wanted x of 300
  // becomes 200 and a negative one becomes 0.
  x = x < 0 ? 0 : std::min(x, m_widthPx - W);
  y = y < 0 ? 0 : std::min(y, m_heightPx - H);
  if (x != m_cameraX || y != m_cameraY) {
    // The scroll is how far the old picture must move, the old camera minus the new: going from
    // 100 to 110 gives -10. It adds up because Update may set the camera twice before Draw uses
    // the total and clears it.
    m_scrollX += m_cameraX - x;
    m_scrollY += m_cameraY - y;
    m_cameraMoved = 1;
  }
  m_cameraX = x;
  m_cameraY = y;
}

void Map::BuildDrawList() {
  // The view widened by 100 pixels on each side, so plots and area objects are taken in shortly
  // before they come into sight.
  const int vx = m_cameraX - 100, vy = m_cameraY - 100, vw = m_viewW + 200, vh = m_viewH + 200;
  m_visibleCount = 0;
  PtrArray::Clear(m_drawList);
  PtrArray::Clear(m_groundObjects);
  PtrArray::Clear(m_nearbyItems);
  const MapObj_Player* hero = Hero();
  for (int i = 0; i < m_objects->count; ++i) {
    MapObj* o = MapAt(m_objects, i);
    if (o->m_kind == 1) {
      // Once the counter has reached 10 the request is not even attempted. Only successful
      // requests count, and this function never resets the counter.
      if (m_playerDetailRequests < 10 && o->RequestDetails()) ++m_playerDetailRequests;
      // Players, like the kinds in the last branch, join the draw list wherever they stand; only
      // plots and area objects are tested against the view.
      ++m_visibleCount;
      PtrArray::Add(m_drawList, o);
    } else if (o->m_kind == 4 || o->m_kind == 6) {
      MapObj_Misc* misc = o->m_kind == 6 ? dynamic_cast<MapObj_Misc*>(o) : nullptr;
      if (o->IntersectsRect(vx, vy, vw, vh)) {
        if (misc) {
          misc->PlayAmbientSound();
          // A flat object with fewer than two frames does not animate, so it goes to the ground
          // list, which is painted into the tile cache. Standing or animated ones go to the draw
          // list. If Activate fails the object is in neither list for this frame.
          if (misc->Activate()) PtrArray::Add(misc->m_flat && misc->m_frames < 2 ? m_groundObjects : m_drawList, o);
        } else if (o->m_kind == 4) {
          PtrArray::Add(m_drawList, o);
        }
      } else if (misc) {
        // An area object out of range is silenced and deactivated here and stays in the object
        // list, so it can be activated again when the camera returns.
        misc->StopAmbientSound();
        misc->Deactivate();
      }
    } else {
      if (m_otherDetailRequests < 10 && o->RequestDetails()) ++m_otherDetailRequests;
      ++m_visibleCount;
      PtrArray::Add(m_drawList, o);
    }
    // The limit is 150 pixels squared: an item 90 across and 120 down lies exactly 150 away and is
    // still included.
    if (o->m_kind == 17 && hero && DistanceSq(hero->m_x, hero->m_y, o->m_x, o->m_y) <= 22500) {
      PtrArray::Add(m_nearbyItems, o);
      ++m_visibleCount;
    }
  }
  // The plots from the chunk file are not among the objects walked above, so they are added here
  // under the same view test.
  for (int i = 0; i < m_plots->count; ++i)
    if (MapAt(m_plots, i)->IntersectsRect(vx, vy, vw, vh)) PtrArray::Add(m_drawList, MapAt(m_plots, i));
  // Draw paints this list from front to back of the array, so lower objects, with larger y, cover
  // those above them.
  PtrArray::Sort(m_groundObjects, [](const void* pa, const void* pb) {
    const MapObj* a = *static_cast<MapObj* const*>(pa);
    const MapObj* b = *static_cast<MapObj* const*>(pb);
    if (a->m_y != b->m_y) return a->m_y < b->m_y ? -1 : 1;
    return a->m_x < b->m_x ? -1 : a->m_x > b->m_x ? 1 : 0;
  });
}

void Map::SortDrawList() {
  PtrArray* L = m_drawList;
  // The first order matters only to the walk over the area objects below.
  bool areasInList = false;
  // With no area object in the list the first sort would have no effect on the result, as
  // OrderForDrawing sorts everything again.
  for (int i = 0; i < L->count && !areasInList; ++i) areasInList = MapAt(L, i)->m_kind == 6;
  if (areasInList) PtrArray::Sort(L, CompareForDrawSort);
  PtrArray::Clear(m_insideObjects);
  // The point that decides which area counts as entered: the followed object's position or, with
  // nothing followed, the middle of the view.
  GeoPoint probe = m_followed ? GeoPoint{m_followed->m_x, m_followed->m_y}
                              : GeoPoint{m_cameraX + m_viewW / 2, m_cameraY + m_viewH / 2};
  std::vector<MapObj_Misc*> areas;  // in list order
  for (int i = 0; i < L->count; ++i) {
    MapObj_Misc* area = MapAt(L, i)->m_kind == 6 ? dynamic_cast<MapObj_Misc*>(MapAt(L, i)) : nullptr;
    if (!area) continue;
    areas.push_back(area);
    // The area is invalidated only when the answer changes, so standing inside one does not cause
    // a repaint every frame.
    uint8_t entered = area->IsHit(probe.x, probe.y) ? 1 : 0;
    if (entered != area->m_entered) {
      area->m_entered = entered;
      area->Invalidate();
    }
  }
  // Takes objects that stand inside an area off the main list. The first area in list order that
  // contains the object wins, and an area is not tested against itself. The index moves on only
  // when nothing was removed, since a removal brings the next object to the same index.
  for (int i = 0; i < L->count && !areas.empty();) {
    MapObj* p = MapAt(L, i);
    const MapObj_Misc* around = nullptr;
    for (const MapObj_Misc* a : areas)
      if (a != p && a->IsHit(p->m_x, p->m_y)) {
        around = a;
        break;
      }
    if (around) {
      PtrArray::RemoveAt(L, i);
      // An area that lies inside another is no longer on the main list, so it must stop claiming
      // objects of its own.
      areas.erase(std::remove(areas.begin(), areas.end(), p), areas.end());
      // Objects in an entered area are kept, to be drawn right after it. Those in an area not
      // entered are in neither list, so they are not drawn this frame.
      if (around->m_entered) PtrArray::Add(m_insideObjects, p);
      continue;
    }
    ++i;
  }
  // The two lists are ordered separately, because Draw paints the inside list as a whole after the
  // entered area.
  OrderForDrawing(L);
  OrderForDrawing(m_insideObjects);
}

void Map::Update() {
  if (m_pathWorker) m_pathWorker->Poll();
  PollLeaveBox();
  // Read again each frame, so that a change of screen size reaches the camera limits and the
  // culling below.
  m_viewW = g_screenWidth;
  m_viewH = g_screenHeight;
  MapObj* F = m_followed;
  if (F) {
    // The followed object moves first, so the camera already stands at its new place when
    // BuildDrawList decides what is near the view.
    GeoPoint p = MovementPoint(F);
    F->SetPosition(p.x, p.y);
    SetCamera(F->m_x - m_viewW / 2, F->m_y - m_viewH / 2);
  }
  BuildDrawList();
  MapObjPool* pool = MapObjPool::Current();
  for (int i = 0; i < m_drawList->count;) {
    MapObj* o = MapAt(m_drawList, i);
    if (!o->Update()) {
      // The object has to leave the lists before it is released, or they would hold a pointer to
      // memory that is free or reused. The index stays, as the next object has moved into this
      // slot.
      RemoveObject(o);  // also takes it off the draw list
      if (pool)
        pool->Release(o);
      else
        delete o;
      continue;
    }
    ++i;
  }
  // Read again because RemoveObject clears m_followed when the followed object has just been
  // removed.
  F = m_followed;
  bool followedStill = false;
  if (F && F->m_kind == 1) {
    const MapObj_Player* fp = static_cast<const MapObj_Player*>(F);
    GeoPoint mp = MovementPoint(F);
    // True when the followed player is in state 1 or 2 and its movement point is where it already
    // stands.
    followedStill = (fp->m_state == 1 || fp->m_state == 2) && mp.x == F->m_x && mp.y == F->m_y;
  }
  for (int i = 0; i < m_drawList->count; ++i) {
    MapObj* o = MapAt(m_drawList, i);
    bool moving = (o->m_kind == 1 && o != F) || o->m_kind == 2 || o->m_kind == 3;
    // The followed object is left out here for kind 1 and handled after the loop. While it stands
    // still, the others are not repositioned in this loop, but their dirty flags are still
    // honoured.
    if (moving && !followedStill) {
      GeoPoint p = MovementPoint(o);
      o->SetPosition(p.x, p.y);
    }
    if (o->m_dirty) o->Invalidate();
  }
  if (F) {
    GeoPoint p = MovementPoint(F);
    F->SetPosition(p.x, p.y);
    // The shake moves the camera only, not the object. With a shake of {5, 0} this frame is 5
    // pixels off, and the next Update, finding zero again, brings the camera back.
    SetCamera(F->m_x + g_screenShake.x - m_viewW / 2, F->m_y + g_screenShake.y - m_viewH / 2);
    g_screenShake = {0, 0};
    if (F->m_dirty) F->Invalidate();
  }
  m_layers->Update(m_cameraX, m_cameraY);
  m_environment->Update(m_cameraX, m_cameraY);
  // Comes after all movement, since both the order and the question of who stands inside an area
  // depend on the final positions.
  SortDrawList();
  for (PtrArray* list : {m_screenEffectsBack, m_screenEffectsFront}) {
    for (int i = 0; i < list->count;) {
      ScreenEffect* e = static_cast<ScreenEffect*>(list->items[i]);
      // The list owns its effects, so a finished one is deleted here, and the index advances only
      // past those that stay.
      if (!e->Update()) {
        PtrArray::RemoveAt(list, i);
        delete e;
        continue;
      }
      ++i;
    }
  }
}

void Map::Draw(Bitmap16* tileCache, Bitmap16** frameCache) {
  const int cx = m_cameraX, cy = m_cameraY, W = m_viewW, H = m_viewH;
  // The tile cache needs work only when the camera has moved or some ground was marked; otherwise
  // last frame's tiles are still right.
  if (m_scrollX || m_scrollY || m_tileDirty.Count() > 0) {
    m_cameraMoved = 1;
    // Marks the strips the scroll uncovers. A scroll of -10 means the camera went right by 10, so
    // the new strip is the last 10 columns of the view; a positive scroll uncovers the left side,
    // and y works the same way.
    if (m_scrollX < 0) AddStaticDirtyRect(cx + W + m_scrollX, cy, cx + W, cy + H);
    if (m_scrollX > 0) AddStaticDirtyRect(cx, cy, cx + m_scrollX, cy + H);
    if (m_scrollY < 0) AddStaticDirtyRect(cx, cy + H + m_scrollY, cx + W, cy + H);
    if (m_scrollY > 0) AddStaticDirtyRect(cx, cy, cx + W, cy + m_scrollY);
    if (tileCache) {
      // What is still visible is shifted in place, so only the marked strips and rectangles have
      // to be drawn from the tiles.
      ScrollBitmap16(tileCache, m_scrollX, m_scrollY);
      SetRenderTarget(tileCache);
      // Converts the list itself from map to view coordinates, which is why the rectangles are
      // used below without subtracting the camera.
      MapDirtyControl::ToScreen(&m_tileDirty, cx, cy, W, H);
      for (int i = 0; i < m_tileDirty.Count(); ++i) {
        const DirtyRect* r = m_tileDirty.At(i);
        // A dirty rectangle's right and bottom lie just outside it, while the clip includes its
        // last pixel: 0 to 64 becomes 0 to 63.
        SetClipRect(r->left, r->top, r->right - 1, r->bottom - 1);
        DrawTiles(m_tiles, cx, cy, W, H);
        // Flat objects that do not animate are baked into the tile cache, so the frame pass gets
        // them for free with the tile copy.
        for (int k = 0; k < m_groundObjects->count; ++k) MapAt(m_groundObjects, k)->Draw(cx, cy, 256, false, true);
      }
      ResetRenderTarget();
    }
  }
  SetClipRect(0, 0, W - 1, H - 1);
  // Must follow the scroll strips above: AddStaticDirtyRect adds them to this list as well, in map
  // coordinates, and from here on the list is in view coordinates.
  MapDirtyControl::ToScreen(&m_frameDirty, cx, cy, W, H);
  // When the whole view is repainted from the tile cache (a quarter of it
  // or more was dirty), the last frame moved by the scroll would only be
  // painted over: it is not moved.
  const DirtyRect* first = m_frameDirty.Count() == 1 ? m_frameDirty.At(0) : nullptr;
  const bool tilesCoverView = tileCache && tileCache->width >= W && tileCache->height >= H;
  // Repainting everything from the tiles requires a cache at least as large as the view and a
  // single rectangle that covers it.
  const bool wholeView = tilesCoverView && first && first->left <= 0 && first->top <= 0 && first->right >= W &&
                         first->bottom >= H;
  // A tile cache made to scroll in place has a frame cache of the same kind:
  // the frame is scrolled and repainted where it lies, then shown with one
  // copy (instead of a copy out at the scroll offset and one back).
  Bitmap16* const back = g_backBuffer;
  const bool inPlace = tilesCoverView && tileCache->spareRows > 0 && back;
  if (inPlace) {
    Bitmap16*& frame = *frameCache;
    // A frame that is missing, cannot scroll or has the wrong size is replaced and filled from the
    // back buffer, so the parts outside the dirty rectangles start with a picture.
    if (!frame || frame->spareRows == 0 || frame->width != back->width || frame->height != back->height) {
      FreeBitmap16(frame);
      frame = CreateScrollingBitmap16(back->width, back->height, tileCache->spareRows);
      for (int r = 0; frame && r < back->height; ++r)
        std::memcpy(frame->rows[r], back->rows[r], sizeof(uint16_t) * static_cast<size_t>(back->width));
    } else if (!wholeView) {
      ScrollBitmap16(frame, m_scrollX, m_scrollY);
    }
    if (frame) SetRenderTarget(frame);
  } else if (*frameCache && !wholeView) {
    (*frameCache)->Draw(m_scrollX, m_scrollY, 256, 0);
  }
  // The scroll has now been applied to both caches. Leaving it set would move the picture again in
  // the next frame.
  m_scrollX = m_scrollY = 0;
  // The objects that can draw in a dirty rectangle, in draw-list order: the
  // entered areas and those whose last reported rectangle meets the bounds
  // of all the dirty rectangles. Once an object drawn reports a rectangle
  // (it may have moved into one), the rest of the rectangles look at the
  // whole list again.
  thread_local std::vector<int> nearby;  // indexes into the draw list
  nearby.clear();
  if (m_frameDirty.Count() > 0) {
    // The bounds start inside out, so the first rectangle sets all four. The camera is added back
    // because the objects' rectangles are in map coordinates.
    int bl = INT_MAX, bt = INT_MAX, br = INT_MIN, bb = INT_MIN;
    for (int i = 0; i < m_frameDirty.Count(); ++i) {
      const DirtyRect* r = m_frameDirty.At(i);
      bl = std::min(bl, r->left + cx), bt = std::min(bt, r->top + cy);
      br = std::max(br, r->right + cx), bb = std::max(bb, r->bottom + cy);
    }
    for (int k = 0; k < m_drawList->count; ++k) {
      MapObj* o = MapAt(m_drawList, k);
      const DirtyRect& s = o->m_screenRect;
      // Rectangles that merely touch at an edge do not count as meeting. An entered area is kept
      // even when it misses, because the objects inside it are drawn along with it.
      if (!(s.right <= bl || s.left >= br || s.bottom <= bt || s.top >= bb) || IsEnteredArea(o)) nearby.push_back(k);
    }
  }
  const uint32_t addsBefore = m_dirtyAdds;
  for (int i = 0; i < m_frameDirty.Count(); ++i) {
    const DirtyRect* r = m_frameDirty.At(i);
    SetClipRect(r->left, r->top, r->right - 1, r->bottom - 1);
    // Puts clean ground into the clipped rectangle first, so no trace of an object's old position
    // remains under the new drawing.
    if (tileCache) tileCache->Draw(0, 0, 256, 0);
    // Objects whose last reported rectangle misses this one draw nothing in it.
    const int left = r->left + cx, top = r->top + cy, right = r->right + cx, bottom = r->bottom + cy;
    // Once an object has reported a rectangle during this Draw, the stored choice in nearby may be
    // out of date, so all later rectangles check the full list.
    bool whole = m_dirtyAdds != addsBefore;
    size_t n = 0;  // the next of the nearby objects
    // With no nearby object left it gives the list's length, which ends the loop.
    auto nextNearby = [&] { return n < nearby.size() ? nearby[n] : m_drawList->count; };
    for (int k = whole ? 0 : nextNearby(); k < m_drawList->count;) {
      MapObj* o = MapAt(m_drawList, k);
      const DirtyRect& s = o->m_screenRect;
      bool misses = s.right <= left || s.left >= right || s.bottom <= top || s.top >= bottom;
      // An entered area is drawn even if its own rectangle misses, as its inside objects may reach
      // into this one. Objects hidden by the player's settings are left out.
      if (!(misses && !IsEnteredArea(o)) && !IsHiddenFromView(o)) {
        o->Draw(cx, cy, 256, o == m_highlighted, true);
        if (IsEnteredArea(o))
          for (int j = 0; j < m_insideObjects->count; ++j) {
            MapObj* in = MapAt(m_insideObjects, j);
            in->Draw(cx, cy, 256, in == m_highlighted, true);
          }
      }
      // The switch can happen in the middle of a rectangle: the walk then goes on with the very
      // next index, so objects already drawn are not drawn twice and later ones are not skipped.
      whole = whole || m_dirtyAdds != addsBefore;
      if (whole) {
        ++k;
      } else {
        ++n;
        k = nextNearby();
      }
    }
  }
  if (inPlace && *frameCache) {
    // The target goes back to the back buffer here, so everything drawn below lands there and not
    // in the kept frame.
    SetRenderTarget(back);
    const Bitmap16* frame = *frameCache;
    for (int r = 0; r < back->height; ++r)
      std::memcpy(back->rows[r], frame->rows[r], sizeof(uint16_t) * static_cast<size_t>(back->width));
  } else {
    // Without a frame that scrolls in place, the back buffer is saved now, before the overlays
    // below, so that they are not carried into the next frame.
    CopyBitmap16Into(g_backBuffer, frameCache);
  }
  m_scrollX = m_scrollY = 0;
  SetClipRect(0, 0, W - 1, H - 1);
  MapDirtyControl::Clear(&m_frameDirty);
  MapDirtyControl::Clear(&m_tileDirty);
  // Drawn once more over the finished picture at 128 instead of 256, so the followed object shows
  // through whatever covers it.
  if (m_followed) m_followed->Draw(cx, cy, 128, false, false);
  m_layers->Draw();
  m_environment->Draw(256);
  const MapObj_Player* hero = Hero();
  // While the hero is in state 6 the whole view is covered with colour 0 at strength 180; the
  // effects and markers below stay on top of it.
  if (hero && hero->m_state == 6) FillRectAlpha(0, 0, W, H, 0, 180);
  DrawScreenEffects(false);
  m_cameraMoved = 0;
  MouseTargetObj::DrawMoveMarkers(this);
}

// Draw calls this for the back list only; the front list appears when a caller passes true.
void Map::DrawScreenEffects(bool front) {
  PtrArray* list = front ? m_screenEffectsFront : m_screenEffectsBack;
  for (int i = 0; i < list->count; ++i) static_cast<ScreenEffect*>(list->items[i])->Draw();
}

// The map owns the effect from here on; Update deletes it when it has finished. An effect that
// cannot be created gives false and leaves the lists alone.
bool Map::AddScreenEffect(const char* name, int x, int y, bool front) {
  ScreenEffect* e = ScreenEffect::Create(name, x, y);
  if (!e) return false;
  PtrArray::Add(front ? m_screenEffectsFront : m_screenEffectsBack, e);
  return true;
}

// ---------------------------------------------------------------- effects

namespace {
MapObj_SkillEffect* EffectAt(const MapObj* owner, int i) {
  return static_cast<MapObj_SkillEffect*>(owner->m_effects->items[i]);
}
}  // namespace

// A missing owner counts as already having the effect, which makes CreateEffect refuse it.
bool Map::HasEffect(uint16_t id, const MapObj* owner) {
  if (!owner) return true;
  for (int i = 0; i < owner->m_effects->count; ++i)
    if (EffectAt(owner, i)->EffectId() == id) return true;
  return false;
}

// Unlike the search by id, this one counts only running effects, so a named effect can start again
// once the old one has stopped. A null owner gives false, so CreateEffectByName has to check the
// owner itself.
bool Map::HasEffectByName(const char* name, const MapObj* owner) {
  if (!owner) return false;
  for (int i = 0; i < owner->m_effects->count; ++i)
    if (EffectAt(owner, i)->m_running && EffectAt(owner, i)->IsNamed(name)) return true;
  return false;
}

// Stops every effect with the id but leaves them in the list, so the indexes stay valid during the
// loop.
void Map::RemoveMiscEffects(uint16_t id, MapObj* object) {
  for (int i = 0; object && i < object->m_effects->count; ++i)
    if (EffectAt(object, i)->EffectId() == id) EffectAt(object, i)->Stop();
}

// Decides whether one more effect may start. Effects by or on the hero always may; for the rest
// there is a hard limit, and below it a second limit from which only effects near the hero are let
// through.
bool Map::WithinEffectLimits(const MapObj* owner, const MapObj* target, GeoPoint start) const {
  const MapObj_Player* hero = Hero();
  if (hero && (owner == hero || target == hero)) return true;
  const SystemConfig* cfg = SystemConfig::Instance();
  // Compared without sign, so a negative limit in the settings turns into a huge one: -1 becomes
  // 4294967295 and in practice switches the limit off.
  const uint32_t count = static_cast<uint32_t>(m_effectCount);
  if (count >= static_cast<uint32_t>(cfg->maxEffectCnt)) return false;
  if (count >= static_cast<uint32_t>(cfg->maxCntInSmallestEffectArea)) {
    GeoPoint h = hero ? MovementPoint(hero) : GeoPoint{0, 0};
    uint32_t dx = static_cast<uint32_t>(std::abs(start.x - h.x)), dy = static_cast<uint32_t>(std::abs(start.y - h.y));
    // Being close on one axis is enough. With an area of 400 by 300, an effect 1000 to the side
    // and 100 below still passes, while one 1000 to the side and 500 below does not.
    return dx < static_cast<uint32_t>(cfg->smallestEffectAreaWidth) ||
           dy < static_cast<uint32_t>(cfg->smallestEffectAreaHeight);
  }
  return true;
}

// Takes ownership of the effect, which may be null. The map and position are set before
// StartEffect runs; if that fails the effect is deleted and nothing is counted. On success the
// owner's list holds it, and the returned pointer is only borrowed.
MapObj_SkillEffect* Map::StartAttached(MapObj_SkillEffect* effect, MapObj* owner, GeoPoint start) {
  if (!effect) return nullptr;
  effect->m_map = this;
  effect->SetPosition(start.x, start.y + 1);
  if (!effect->StartEffect()) {
    delete effect;
    return nullptr;
  }
  PtrArray::Add(owner->m_effects, effect);
  ++m_effectCount;
  return effect;
}

MapObj_SkillEffect* Map::CreateEffect(uint16_t id, GeoPoint start, GeoPoint dest, MapObj* owner, MapObj* target,
                                      uint32_t ownerId, int direction) {
  // Both tests come before the table lookup, so a refused effect is never built.
  if (HasEffect(id, owner) || !WithinEffectLimits(owner, target, start)) return nullptr;
  return StartAttached(EffectTable::CreateById(g_effectTable, id, dest.x, dest.y, owner, target, ownerId, direction),
                       owner, start);
}

MapObj_SkillEffect* Map::CreateEffectByName(const char* name, GeoPoint start, GeoPoint dest, MapObj* owner,
                                            MapObj* target, uint32_t ownerId, int direction) {
  if (!owner || HasEffectByName(name, owner) || !WithinEffectLimits(owner, target, start)) return nullptr;
  return StartAttached(
      EffectTable::CreateByName(g_effectTable, name, dest.x, dest.y, owner, target, ownerId, direction), owner, start);
}

void Map::DrawInfo() {
  for (int k = 0; k < m_drawList->count; ++k) {
    MapObj* o = MapAt(m_drawList, k);
    o->DrawNameAndBars(m_cameraX, m_cameraY);
    // Names inside an entered area are drawn right after the area's own, in the same order in
    // which Draw paints the objects.
    if (IsEnteredArea(o))
      for (int j = 0; j < m_insideObjects->count; ++j) MapAt(m_insideObjects, j)->DrawNameAndBars(m_cameraX, m_cameraY);
  }
  MouseTargetObj::DrawGatherHint(this);
  const int W = m_viewW, H = m_viewH;
  uint32_t now = plat::TimeGetTime();
  if (g_character && g_character->autoPath) {
    if (const Sprite* indicator = GetMapSprite("Data\\Interface\\SEARCHWAY.spr"); indicator && indicator->frameCount > 0) {
      // The unsigned difference stays right when the millisecond clock wraps round. The indicator
      // moves one frame on after more than 500 ms and starts again after the last.
      if (now - g_searchIndicatorTime > 500) {
        g_searchIndicatorTime = now;
        if (++g_searchIndicatorFrame >= indicator->frameCount) g_searchIndicatorFrame = 0;
      }
      // The frame number outlives the call and changes above only when time is up, so it is
      // checked against this sprite's count before use.
      if (g_searchIndicatorFrame >= indicator->frameCount) g_searchIndicatorFrame = 0;
      int w = 0, h = 0;
      GetSpriteFrameSize(indicator, 0, &w, &h);
      DrawSpriteFrame(indicator, g_searchIndicatorFrame, (W - w) / 2 - 25, H / 2 - 180, 256, 0);
    }
  }
  // The banner shows for 3 seconds after m_bannerTime, and only when both numbers are set; -1
  // stands for not set.
  if (now - m_bannerTime <= 3000 && m_bannerName != -1 && m_bannerHave != -1) {
    char name[64];
    // The name number is padded to two digits, the other is not: 7 gives MAPNAME_07.spr but
    // MAPHAVE_7.spr.
    std::snprintf(name, sizeof name, "effect\\MAPNAME_%02d.spr", m_bannerName);
    DrawSpriteFrame(GetMapSprite(name), 0, W / 2, H / 2 - 200, 256, 0);
    std::snprintf(name, sizeof name, "effect\\MAPHAVE_%d.spr", m_bannerHave);
    DrawSpriteFrame(GetMapSprite(name), 0, W / 2, H / 2 - 160, 256, 0);
  }
}

bool Map::OnPacket(const uint8_t* frame, size_t size) {
  // The size is tested first, because FrameMain reads from the header.
  if (size < kFrameHeaderSize) return false;
  switch (FrameMain(frame)) {
    case 65: return OnPlayerPacket(frame, size);
    case 66: return OnNpcPacket(frame, size);
    case 67: return OnMonsterPacket(frame, size);
    case 73: return OnGroundItemPacket(frame, size);
    case 77: return OnSkillResultPacket(frame, size);
    case 78: return OnPetPacket(frame, size);
    case 91: return OnPlotPacket(frame, size);
    case 96: return m_environment && m_environment->OnPacket(frame, size);
    case 100: return OnEffectPacket(frame, size);
    case 101: return OnStatePacket(frame, size);
    case 105: return OnCombatNumberPacket(frame, size);
    case 137: return OnRelationPacket(frame, size);
    default: return false;
  }
}

MapObj* Map::FindAndFollow(int kind, uint32_t id) {
  // An object that is not found clears m_followed, so the camera then stays where it is.
  m_followed = FindObject(kind, id);
  return m_followed;
}

// ---------------------------------------------------------------- object list

MapObj* Map::FindObject(int kind, uint32_t id) const {
  // A binary search, valid only while the list is in CompareKeys order. An object's kind or id
  // must therefore not change while it is in the list.
  ObjectKey key{kind, id};
  void** slot = PtrArray::Find(m_objects, &key, CompareKeyToObject);
  return slot ? static_cast<MapObj*>(*slot) : nullptr;
}

// Looks at every object, since the list is sorted by kind first and an id alone gives no place to
// search. If two kinds share an id, the lower kind is found.
MapObj* Map::FindObjectById(uint32_t id) const {
  for (int i = 0; i < m_objects->count; ++i)
    if (MapAt(m_objects, i)->m_id == id) return MapAt(m_objects, i);
  return nullptr;
}

void Map::AddObject(MapObj* object) {
  if (!object) return;
  // Into its place in the sorted list: after every object whose key is not
  // above its own, so a burst of new objects never sorts the whole list.
  int lo = 0, hi = m_objects->count;
  // Finds the first slot whose key is greater than the new one. With keys 1, 3, 3, 5 and a new 3,
  // mid = 2 moves lo to 3, then mid = 3 moves hi to 3, so it goes in front of the 5.
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (CompareObjects(&m_objects->items[mid], &object) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  PtrArray::Insert(m_objects, lo, object);
  if (object->m_kind == 1 && object != Hero()) DuiyousouxunMenu::AddPlayer(object);
}

// Detaches an object without freeing it; the caller releases or deletes it afterwards. The area it
// covers is invalidated first, so its picture is painted over, and the follow, highlight and hero
// pointers are cleared if they point to it.
void Map::RemoveObject(MapObj* object) {
  if (!object) return;
  object->InvalidateCurrentRect(false);
  PtrArray::Remove(m_drawList, object);
  PtrArray::Remove(m_objects, object);
  PtrArray::Remove(m_nearbyItems, object);
  PtrArray::Remove(m_insideObjects, object);
  DuiyousouxunMenu::RemovePlayer(object);
  if (m_followed == object) m_followed = nullptr;
  if (g_character && g_character->hero == object) g_character->hero = nullptr;
  if (m_highlighted == object) m_highlighted = nullptr;
}

namespace {
// The cast is not checked, so the kind asked for must be one the pool builds as a T. Null means
// there is no pool or it had nothing to give, and the Create functions pass that on.
template <typename T>
T* TakeFromPool(Map* map, int kind) {
  MapObjPool* pool = MapObjPool::Current();
  T* o = pool ? static_cast<T*>(pool->Get(kind)) : nullptr;
  if (o) o->m_map = map;
  return o;
}
}  // namespace

MapObj_Player* Map::CreatePlayer(Map* map, uint32_t id, int sex) {
  MapObj_Player* o = TakeFromPool<MapObj_Player>(map, 1);
  if (!o) return nullptr;
  // The id must be set before AddObject, which places the object by kind and id. Rank and relation
  // are reset because a pooled object may have been used before.
  o->Setup(id, sex);
  o->m_officeRank = 0;
  o->m_relation = 0;
  if (map) map->AddObject(o);
  return o;
}

void Map::AddDummyPlayers(const MapObj_Player* model, int count) {
  if (!model || m_viewW <= 0 || m_viewH <= 0) return;
  for (int i = 0; i < count; ++i) {
    // Ids start at 100000 and are random, so two dummies may get the same one; the list accepts
    // equal keys.
    MapObj_Player* o = CreatePlayer(this, static_cast<uint32_t>(std::rand()) + 100000u, model->m_sex);
    if (!o) return;
    std::memcpy(o->m_looks, model->m_looks, sizeof o->m_looks);
    if (o->m_avatar) o->m_avatar->SetLook(o->m_looks);
    o->PlaceAt(std::rand() % m_viewW + m_cameraX, std::rand() % m_viewH + m_cameraY);
    o->SetAction(0);
  }
}

MapObj_Mob* Map::CreateMonster(Map* map, uint32_t id, int typeIndex, int state, int x, int y) {
  MapObj_Mob* o = TakeFromPool<MapObj_Mob>(map, 2);
  if (!o) return nullptr;
  o->SetupFromList(id, typeIndex);
  // Pets come from the same pool kind and are changed to kind 3, so the kind is set here each
  // time, and before AddObject sorts by it.
  o->m_kind = 2;
  o->SetPosition(x, y);
  // The walk point must match the start position: Update moves a monster to its walk point, so an
  // old value would make it jump.
  o->m_targetX = o->m_walkX = x;
  o->m_targetY = o->m_walkY = y;
  o->m_relation = 0;
  o->SetState(state);
  if (map) map->AddObject(o);
  return o;
}

MapObj_Mob* Map::CreatePet(Map* map, uint32_t id, int typeIndex) {
  MapObj_Mob* o = TakeFromPool<MapObj_Mob>(map, 2);
  if (!o) return nullptr;
  o->SetupFromList(id, typeIndex);
  // Taken from the pool as kind 2 but listed as kind 3, so searches for monsters pass over it.
  o->m_kind = 3;
  o->m_relation = 0;
  if (const PetRow* row = TeamPanel::FindPetRow(id)) {
    o->m_hp = row->hp;
    o->m_maxHp = row->maxHp;
    o->m_mp = row->mp;
    o->m_maxMp = row->maxMp;
    o->m_level = row->level;
    // A maximum of zero or less counts as full health and an hp of zero or less as 0, so
    // CappedPercent is called only with two positive numbers.
    o->m_hpPercent = row->maxHp <= 0 ? 100 : row->hp <= 0 ? 0 : CappedPercent(row->hp, row->maxHp);
  }
  if (map) map->AddObject(o);
  return o;
}

MapObj_NPC* Map::CreateNpc(Map* map, uint32_t id, int listIndex) {
  MapObj_NPC* o = TakeFromPool<MapObj_NPC>(map, 16);
  if (!o) return nullptr;
  o->SetupFromList(id, listIndex);
  o->m_relation = 0;
  if (map) map->AddObject(o);
  return o;
}

MapObj_Plot* Map::CreatePlot(Map* map, uint32_t id, int chunkType, bool pickable) {
  MapObj_Plot* o = TakeFromPool<MapObj_Plot>(map, 4);
  if (!o) return nullptr;
  // Setup takes the opposite of pickable, hence the negation.
  o->Setup(id, chunkType, !pickable);
  if (map) map->AddObject(o);
  return o;
}

MapObj_GroundItem* Map::CreateGroundItem(Map* map, uint32_t id, int templateId) {
  MapObj_GroundItem* o = TakeFromPool<MapObj_GroundItem>(map, 17);
  if (!o) return nullptr;
  o->Setup(id, templateId);
  if (map) map->AddObject(o);
  return o;
}

// Applies the player's hide settings; Draw and FindObjectAt both ask it, so a hidden object on the
// main list can be neither seen nor clicked. Without a character nothing is hidden.
bool Map::IsHiddenFromView(const MapObj* o) const {
  const Character* c = g_character;
  if (!o || !c) return false;
  const MapObj_Player* hero = c->hero;
  switch (o->m_kind) {
    case 1: {
      if (o == hero) return false;
      const MapObj_Player* p = static_cast<const MapObj_Player*>(o);
      // State 13 is exempt from this setting only; the tests below can still hide such a player.
      if (c->hideOtherPlayers && p->m_state != 13) return true;
      if (c->hideTeamMembers && TeamMenu::FindMember(o->m_id)) return true;
      // A family id of 0 means no family. Without that test every player without a family would be
      // treated as a fellow member.
      if (c->hideFamilyMembers && c->familyId != 0 && p->m_familyId == static_cast<uint32_t>(c->familyId)) return true;
      if (c->hideSameCamp && hero && o->m_camp == hero->m_camp) return true;
      if (c->hideSameCountry && hero && p->m_country == hero->m_country) return true;
      return c->hideFriendly && o->m_relation == 2;
    }
    case 2: return c->hideMonsters || (c->hideFriendly && o->m_relation == 2);
    case 3: return c->hideOtherPlayers || c->hidePets || (c->hideFriendly && o->m_relation == 2);
    default: return false;
  }
}

MapObj* Map::FindObjectOfKindAt(int kind, int x, int y) const {
  // Two rounds over the whole list: a HitTest match anywhere beats an IsPointInside match, even
  // one that is drawn further to the front.
  for (int pass = 0; pass < 2; ++pass) {
    auto test = [&](const MapObj* o) { return pass == 0 ? o->HitTest(x, y) : o->IsPointInside(x, y); };
    // Walks backwards through the drawing order, so the object painted last, on top, is found
    // first. Objects inside an entered area are painted after it and so come before it here.
    for (int k = m_drawList->count - 1; k >= 0; --k) {
      MapObj* o = MapAt(m_drawList, k);
      if (IsEnteredArea(o))
        for (int j = m_insideObjects->count - 1; j >= 0; --j) {
          MapObj* in = MapAt(m_insideObjects, j);
          if (in->m_kind == kind && test(in)) return in;
        }
      if (o->m_kind == kind && test(o)) return o;
    }
  }
  return nullptr;
}

MapObj* Map::FindObjectAt(int x, int y) const {
  // Ground items are asked for first and win over anything that covers them.
  if (MapObj* item = FindObjectOfKindAt(17, x, y)) return item;
  const MapObj* hero = Hero();
  for (int k = m_drawList->count - 1; k >= 0; --k) {
    MapObj* o = MapAt(m_drawList, k);
    if (IsEnteredArea(o))
      for (int j = m_insideObjects->count - 1; j >= 0; --j)
        if (MapAt(m_insideObjects, j)->HitTest(x, y)) return MapAt(m_insideObjects, j);
    // The hero is skipped only in this loop, so a click lands on what stands behind it; the looser
    // loop below can still return the hero.
    if (o != hero && !IsHiddenFromView(o) && o->HitTest(x, y)) return o;
  }
  for (int k = m_drawList->count - 1; k >= 0; --k) {
    MapObj* o = MapAt(m_drawList, k);
    if (IsEnteredArea(o))
      for (int j = m_insideObjects->count - 1; j >= 0; --j) {
        MapObj* in = MapAt(m_insideObjects, j);
        // Kind 16 can be picked only by the HitTest loop above, not by this looser test.
        if (in->m_kind != 16 && in->IsPointInside(x, y)) return in;
      }
    if (!IsHiddenFromView(o) && o->m_kind != 16 && o->IsPointInside(x, y)) return o;
  }
  return nullptr;
}

namespace {
bool Reachable(const Map* map, const MapObj_Player* hero, const MapObj* o) {
  // Runs a full path search from the hero's movement point and keeps only whether one was found,
  // so callers make their cheap tests first where they can.
  GridPath* path = Map::FindPath(map->m_barrier, MovementPoint(hero), {o->m_x, o->m_y}, -1, false);
  FreeGridPath(path);
  return path != nullptr;
}

bool HasName(const MapObj_Mob* m) { return m->m_name && m->m_name[0]; }

// The nearest of the objects offered to it (the first one on ties).
struct Nearest {
  GeoPoint from;
  MapObj* best = nullptr;
  int64_t distance = 0;
  void Offer(MapObj* o) {
    int64_t d = DistanceSq(o->m_x, o->m_y, from.x, from.y);
    // The strict comparison keeps the earlier object on a tie. The distance is meaningless until
    // best is set, which is why best is tested first.
    if (!best || d < distance) {
      best = o;
      distance = d;
    }
  }
};
}  // namespace

MapObj* Map::FindNearestEnemy(uint32_t excludedId) const {
  const MapObj_Player* hero = Hero();
  if (!hero) return nullptr;
  const AutoFight* fight = AutoFight::Instance();
  Nearest nearest{{hero->m_x, hero->m_y}};
  for (int i = 0; i < m_objects->count; ++i) {
    MapObj* o = MapAt(m_objects, i);
    if (o->m_kind != 2) continue;
    const MapObj_Mob* m = static_cast<const MapObj_Mob*>(o);
    // An excluded id of 0 excludes nothing. Monsters of sub-kind 4 and up and those without a name
    // are not targets.
    if (m->m_subKind >= 4 || (excludedId && o->m_id == excludedId) || !HasName(m)) continue;
    if (!Reachable(this, hero, o)) continue;
    if (fight->roamRange) {
      // One unit of range is 500 pixels, so a range of 3 reaches 1500 pixels from the roam point,
      // not from the hero. A range of 0 means no limit.
      int64_t range = static_cast<int64_t>(fight->roamRange) * 500;
      if (DistanceSq(o->m_x, o->m_y, fight->roamX, fight->roamY) > range * range) continue;
    }
    if (o->m_hp > 0) nearest.Offer(o);
  }
  return nearest.best;
}

// Steps through the targets: the nearest one not chosen recently or, when there is none, the one
// chosen longest ago. The last choices are kept as ids, not pointers, so an object that has
// disappeared does no harm.
MapObj* Map::FindNextTarget() {
  const MapObj_Player* hero = Hero();
  if (!hero) return nullptr;
  std::vector<uint32_t>& recent = g_character->recentTargets;
  Nearest nearest{{hero->m_x, hero->m_y}};
  for (int i = 0; i < m_objects->count; ++i) {
    MapObj* o = MapAt(m_objects, i);
    bool candidate = false;
    if (o->m_kind == 2) {
      const MapObj_Mob* m = static_cast<const MapObj_Mob*>(o);
      candidate = m->m_state != 5 && m->m_subKind < 4 && HasName(m);
    } else if (o->m_kind == 1 && o != hero) {
      const MapObj_Player* p = static_cast<const MapObj_Player*>(o);
      candidate = p->m_state != 6 && g_character->IsEnemy(o);
      // A player in the same team is dropped even if IsEnemy says otherwise, but only when the
      // team has more than one member.
      if (candidate && TeamMenu::Members().size() > 1 && TeamMenu::FindMember(o->m_id)) candidate = false;
    }
    if (!candidate || o->m_hp <= 0 || !Reachable(this, hero, o)) continue;
    if (std::find(recent.begin(), recent.end(), o->m_id) == recent.end()) nearest.Offer(o);
  }
  if (MapObj* best = nearest.best) {
    // At most four ids are remembered, oldest first: with 1, 2, 3, 4 stored, choosing 5 leaves 2,
    // 3, 4, 5.
    if (recent.size() >= 4) recent.erase(recent.begin());
    recent.push_back(best->m_id);
    return best;
  }
  // With no new target the remembered ones take turns: 7, 8, 9 returns 7 and leaves 8, 9, 7. An id
  // no longer on the map is dropped, so each round either returns or shortens the list, and the
  // loop ends.
  while (!recent.empty()) {
    uint32_t id = recent.front();
    recent.erase(recent.begin());
    if (MapObj* o = FindObjectById(id)) {
      recent.push_back(id);
      return o;
    }
  }
  return nullptr;
}
