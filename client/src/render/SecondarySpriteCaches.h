// Two older sprite caches beside the SpriteCache: a recency cache that keeps
// the n most recently used sprites (optionally loading on two workers) and
// a reference-counted cache sorted by name. Nothing else calls them.
#pragma once
#include <atomic>
#include <cstdint>

struct PtrArray;
struct Sprite;
class xnThread;

struct RecencyCacheEntry {
  Sprite* sprite = nullptr;
  std::atomic<bool> loaded{false};  // set by a worker after the sprite is stored
  char name[256] = {};
};

class RecencySpriteCache {
 public:
  // capacity: how many most recent entries are never evicted.
  RecencySpriteCache(int capacity, bool threaded);
  ~RecencySpriteCache();  // stops the workers, then frees every entry
  RecencySpriteCache(const RecencySpriteCache&) = delete;
  RecencySpriteCache& operator=(const RecencySpriteCache&) = delete;

  // The sprite of that name (letter case ignored), loaded on a miss; null
  // for an empty name, a missing file, or while a worker loads it.
  Sprite* Lookup(const char* name);
  int Count() const;
  uint32_t lookupMs() const { return lookupMs_; }

 private:
  static bool OnMessage(void* user, const struct xnMessage& m);
  int capacity_;
  PtrArray* recent_;  // most recent first
  PtrArray* index_;   // sorted by name, case ignored
  bool threaded_;
  xnThread* workers_[2] = {};
  int nextWorker_ = 0;
  uint32_t lookupMs_ = 0;
};

struct CountedSpriteEntry {
  Sprite* sprite = nullptr;
  char* name = nullptr;
  int refcount = 0;
};

struct CountedSpriteBinding {
  CountedSpriteEntry* entry = nullptr;
  char* name = nullptr;
};

class CountedSpriteCache {
 public:
  CountedSpriteCache();
  ~CountedSpriteCache();  // frees every entry of both lists
  CountedSpriteCache(const CountedSpriteCache&) = delete;
  CountedSpriteCache& operator=(const CountedSpriteCache&) = delete;

  // One more reference to the sprite of that name (byte order), loaded on a
  // miss; null when it cannot be loaded.
  CountedSpriteEntry* Get(const char* name);
  // At 0 references the entry waits on the free list with its sprite.
  void Release(CountedSpriteEntry* entry);
  // Binds a binding to a name; true when the name has a sprite.
  bool Bind(CountedSpriteBinding* binding, const char* name);
  void Unbind(CountedSpriteBinding* binding);
  int InUseCount() const;
  int FreeCount() const;

 private:
  PtrArray* inUse_;  // sorted by name
  PtrArray* free_;
};

// The reference-counted cache's one instance: made at start-up, freed at exit.
extern CountedSpriteCache* g_countedSpriteCache;
