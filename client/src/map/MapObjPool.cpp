/*
 * Recycles map objects through six free lists, one per kind, held by a single reference-counted
 * pool. Get pops a free object or constructs one; Release resets an object and files it, or
 * deletes it when no list fits. Construct, OfListClass and the constructor's kind table must agree
 * on which class belongs to which kind.
 */
#include "client/src/map/MapObjPool.h"

#include <new>
#include <typeinfo>

#include "client/src/core/PtrArray.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapPlayer.h"

namespace {
MapObjPool* g_pool = nullptr;
int g_poolReferences = 0;

MapObj* Construct(int kind) {
  switch (kind) {
    case 6: return new (std::nothrow) MapObj_Misc();
    case 1: return new (std::nothrow) MapObj_Player();
    case 2: return new (std::nothrow) MapObj_Mob();
    case 16: return new (std::nothrow) MapObj_NPC();
    case 17: return new (std::nothrow) MapObj_GroundItem();
    case 4: return new (std::nothrow) MapObj_Plot();
    default: return nullptr;
  }
}

// Whether the object is of the list's own class (a bare object or an effect
// object also carries kind 6 but is not a decoration).
bool OfListClass(int kind, const MapObj* o) {
  switch (kind) {
    case 6: return typeid(*o) == typeid(MapObj_Misc);
    case 1: return typeid(*o) == typeid(MapObj_Player);
    case 2: return typeid(*o) == typeid(MapObj_Mob);
    case 16: return typeid(*o) == typeid(MapObj_NPC);
    case 17: return typeid(*o) == typeid(MapObj_GroundItem);
    case 4: return typeid(*o) == typeid(MapObj_Plot);
    default: return false;
  }
}
}  // namespace

MapObjPool* MapObjPool::Instance() {
  ++g_poolReferences;
  if (!g_pool) g_pool = new MapObjPool();
  return g_pool;
}

void MapObjPool::ReleaseInstance() {
  // A release too many is clamped to 0, so the next Instance call still counts from 1.
  if (--g_poolReferences <= 0) {
    g_poolReferences = 0;
    delete g_pool;
    g_pool = nullptr;
  }
}

MapObjPool* MapObjPool::Current() { return g_pool; }

MapObjPool::MapObjPool() {
  static const uint8_t kKinds[kListCount] = {6, 1, 2, 16, 17, 4};
  for (int i = 0; i < kListCount; ++i) {
    lists_[i] = {kKinds[i], PtrArray::Create(), 0};
    // Kinds 6 and 4 start empty and grow only through Release.
    int prefill = (kKinds[i] == 6 || kKinds[i] == 4) ? 0 : kPrefill;
    for (int n = 0; n < prefill; ++n) {
      MapObj* o = Construct(kKinds[i]);
      // Counts the attempt, even when the allocation failed and nothing joins the list.
      ++lists_[i].constructed;
      if (o) PtrArray::Add(lists_[i].objects, o);
    }
  }
}

MapObjPool::~MapObjPool() {
  for (FreeList& list : lists_) {
    // Only free objects die here; one handed out by Get and not yet released stays with its
    // holder.
    for (int i = 0; i < list.objects->count; ++i) delete static_cast<MapObj*>(list.objects->items[i]);
    PtrArray::Free(list.objects);
  }
}

MapObjPool::FreeList* MapObjPool::Find(int kind) {
  for (FreeList& list : lists_)
    if (list.kind == kind) return &list;
  return nullptr;
}

const MapObjPool::FreeList* MapObjPool::List(int kind) const { return const_cast<MapObjPool*>(this)->Find(kind); }

MapObj* MapObjPool::Get(int kind) {
  FreeList* list = Find(kind);
  if (!list) return nullptr;
  // Taking the last item leaves the other items' positions unchanged.
  if (list->objects->count > 0) return static_cast<MapObj*>(PtrArray::RemoveAt(list->objects, list->objects->count - 1));
  ++list->constructed;
  return Construct(kind);
}

void MapObjPool::Release(MapObj* object) {
  if (!object) return;
  FreeList* list = Find(object->m_kind);
  // The exact class counts as well as the kind; otherwise Get's callers, who cast by kind, could
  // receive another class.
  if (!list || !OfListClass(list->kind, object)) {
    delete object;
    return;
  }
  // Reset happens here because Get hands objects out as they lie in the list.
  object->ResetForReuse();
  PtrArray::Add(list->objects, object);
}
