// Map objects kept for reuse: one free list per pooled kind, four of them
// pre-filled with 200 objects so a crowded map needs no allocation.
#pragma once
#include <cstdint>

class MapObj;
struct PtrArray;

class MapObjPool {
 public:
  struct FreeList {
    uint8_t kind;
    PtrArray* objects;   // free objects of the list's class
    int32_t constructed;  // objects this list has made (pre-filled and on demand)
  };
  static constexpr int kListCount = 6;
  static constexpr int kPrefill = 200;

  // Counts a reference; makes the pool on the first.
  static MapObjPool* Instance();
  // Drops a reference; the last one destroys the pool and every free object.
  static void ReleaseInstance();
  // The pool while it exists, or null (no reference counted).
  static MapObjPool* Current();

  // An object of kind 1, 2, 4, 6, 16 or 17 (reused or new); none for any other kind.
  MapObj* Get(int kind);
  // Resets and keeps an object of a pooled kind; destroys any other (a pet's kind 3).
  void Release(MapObj* object);
  const FreeList* List(int kind) const;

 private:
  MapObjPool();
  ~MapObjPool();
  FreeList* Find(int kind);
  FreeList lists_[kListCount];
};
