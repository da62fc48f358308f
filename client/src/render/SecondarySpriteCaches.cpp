/*
 * Keeps loaded sprites by name in two caches with different lifetimes. The recency cache loads on
 * two worker threads if asked, answers null until a sprite is ready, and drops the least recently
 * used entries beyond its capacity. The counted cache loads at once and shares an entry among its
 * holders; entries nobody holds move to a free list, where they stay loaded for the next request.
 */
#include "client/src/render/SecondarySpriteCaches.h"


#include <cstdio>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/core/xnThread.h"
#include "client/src/render/Sprite.h"
#include "platform/sys/clock.h"
#include "platform/fs/path.h"

CountedSpriteCache* g_countedSpriteCache = nullptr;

namespace {

constexpr uint32_t kLoadMessage = 1025;

// The sort hands over pointers to the array slots, hence the double indirection. The order must
// match the comparison in SearchRecency, or the binary search would miss entries.
int CompareRecency(const void* a, const void* b) {
  return plat::fs::CompareNoCase((*static_cast<RecencyCacheEntry* const*>(a))->name,
                    (*static_cast<RecencyCacheEntry* const*>(b))->name);
}

// Binary search of the sorted index; the position found or where it would go.
int SearchRecency(const PtrArray* index, const char* name, bool* found) {
  int lo = 0, hi = index->count;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    int c = plat::fs::CompareNoCase(static_cast<RecencyCacheEntry*>((*index)[mid])->name, name);
    if (c == 0) {
      *found = true;
      return mid;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  *found = false;
  return lo;
}

// Like SearchRecency but case-sensitive, so names that differ only in case are separate entries in
// this cache.
int SearchCounted(const PtrArray* list, const char* name, bool* found) {
  int lo = 0, hi = list->count;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    int c = std::strcmp(static_cast<CountedSpriteEntry*>((*list)[mid])->name, name);
    if (c == 0) {
      *found = true;
      return mid;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  *found = false;
  return lo;
}

}  // namespace

// ---- RecencySpriteCache -------------------------------------------------

RecencySpriteCache::RecencySpriteCache(int capacity, bool threaded)
    : capacity_(capacity), recent_(PtrArray::Create()), index_(PtrArray::Create()), threaded_(threaded) {
  if (threaded_)
    for (xnThread*& w : workers_) {
      w = xnThread::Create(&RecencySpriteCache::OnMessage, this);
      if (w) w->Resume();
    }
}

RecencySpriteCache::~RecencySpriteCache() {
  // The workers must stop before any entry is deleted, because a pending load still writes to its
  // entry.
  for (xnThread*& w : workers_) {
    xnThread::Destroy(w);  // quits after the loads already posted
    w = nullptr;
  }
  for (int i = 0; i < recent_->count; ++i) {
    auto* e = static_cast<RecencyCacheEntry*>((*recent_)[i]);
    FreeSprite(e->sprite);
    delete e;
  }
  PtrArray::Free(recent_);
  PtrArray::Free(index_);
}

bool RecencySpriteCache::OnMessage(void*, const xnMessage& m) {
  if (m.message == kLoadMessage) {
    auto* e = reinterpret_cast<RecencyCacheEntry*>(m.wParam);
    // Runs on a worker thread. The sprite is stored before the flag is released, so a reader that
    // sees loaded set also sees the finished pointer.
    e->sprite = LoadSprite(e->name, true);
    e->loaded.store(true, std::memory_order_release);
  }
  return true;
}

int RecencySpriteCache::Count() const { return recent_->count; }

// Returns null while the sprite is still loading, so callers ask again later. A returned sprite
// belongs to the cache and is valid only until a later lookup evicts it.
Sprite* RecencySpriteCache::Lookup(const char* name) {
  if (!name || !*name) return nullptr;
  const uint32_t start = plat::TimeGetTime();
  Sprite* result = nullptr;
  bool found;
  int at = SearchRecency(index_, name, &found);
  if (found) {
    auto* e = static_cast<RecencyCacheEntry*>((*index_)[at]);
    // Moving the entry to the front marks it as the most recently used.
    PtrArray::Remove(recent_, e);
    PtrArray::Insert(recent_, 0, e);
    result = e->loaded.load(std::memory_order_acquire) ? e->sprite : nullptr;
  } else {
    // Loaded entries past the most recent n go first; loading ones stay.
    for (int i = recent_->count - 1; i >= capacity_ && i >= 0; --i) {
      // Walking from the oldest end keeps the indexes still to be visited valid after a removal.
      // The new entry is added afterwards, so a capacity of 50 can leave 51 entries.
      auto* old = static_cast<RecencyCacheEntry*>((*recent_)[i]);
      // A worker still holds a pointer to an entry that is loading, so deleting it would let the
      // worker write to freed memory.
      if (!old->loaded.load(std::memory_order_acquire)) continue;
      PtrArray::RemoveAt(recent_, i);
      PtrArray::Remove(index_, old);
      FreeSprite(old->sprite);
      delete old;
    }
    auto* e = new RecencyCacheEntry();
    std::snprintf(e->name, sizeof e->name, "%s", name);
    xnThread* worker = threaded_ ? workers_[nextWorker_] : nullptr;
    // Flips between 0 and 1 so that loads are shared out between the two workers.
    nextWorker_ ^= 1;
    if (!worker || !worker->PostMessage(kLoadMessage, reinterpret_cast<uintptr_t>(e), 0)) {
      e->sprite = LoadSprite(e->name, false);  // no worker takes it: load here
      e->loaded.store(true, std::memory_order_release);
    }
    PtrArray::Insert(recent_, 0, e);
    PtrArray::Add(index_, e);
    // The index is sorted again because evictions may have made the position found earlier wrong.
    PtrArray::Sort(index_, &CompareRecency);
    result = e->loaded.load(std::memory_order_acquire) ? e->sprite : nullptr;
  }
  // Unsigned subtraction stays correct when the clock wraps round.
  lookupMs_ += plat::TimeGetTime() - start;
  return result;
}

// ---- CountedSpriteCache -------------------------------------------------

CountedSpriteCache::CountedSpriteCache() : inUse_(PtrArray::Create()), free_(PtrArray::Create()) {}

CountedSpriteCache::~CountedSpriteCache() {
  // Entries still in use are freed as well, so no holder may outlive the cache.
  for (PtrArray* list : {inUse_, free_}) {
    for (int i = 0; i < list->count; ++i) {
      auto* e = static_cast<CountedSpriteEntry*>((*list)[i]);
      FreeSprite(e->sprite);
      MemFree(e->name);
      delete e;
    }
    PtrArray::Free(list);
  }
}

// Each entry returned counts as one reference and needs one Release. A null name or a failed load
// gives null.
CountedSpriteEntry* CountedSpriteCache::Get(const char* name) {
  if (!name) return nullptr;
  bool found;
  int at = SearchCounted(inUse_, name, &found);
  if (found) {
    auto* e = static_cast<CountedSpriteEntry*>((*inUse_)[at]);
    ++e->refcount;
    return e;
  }
  CountedSpriteEntry* e = nullptr;
  // Released entries lie in order of release, not by name, so this list is searched from end to
  // end.
  for (int i = 0; i < free_->count; ++i)
    if (std::strcmp(static_cast<CountedSpriteEntry*>((*free_)[i])->name, name) == 0) {
      e = static_cast<CountedSpriteEntry*>(PtrArray::RemoveAt(free_, i));
      break;
    }
  if (!e) {
    Sprite* sprite = LoadSprite(name, false);
    // A failed load is not remembered, so the next request tries again.
    if (!sprite) return nullptr;
    e = new CountedSpriteEntry();
    e->sprite = sprite;
    e->name = MemStrDup(name);
  }
  e->refcount = 1;
  // The position from the search still holds, since the in-use list has not changed in between.
  PtrArray::Insert(inUse_, at, e);  // keeps the list sorted
  return e;
}

void CountedSpriteCache::Release(CountedSpriteEntry* entry) {
  // An entry already on the free list has a count of 0, so releasing it again doesn't add it
  // twice.
  if (!entry || entry->refcount <= 0) return;
  if (--entry->refcount > 0) return;
  PtrArray::Remove(inUse_, entry);
  PtrArray::Add(free_, entry);
}

// Points a binding at another name, giving back the entry it held before. A null name just clears
// the binding and returns false.
bool CountedSpriteCache::Bind(CountedSpriteBinding* binding, const char* name) {
  if (!binding) return false;
  // Asking for the name already bound keeps the reference held and takes no second one.
  if (binding->name && name && std::strcmp(binding->name, name) == 0) return true;
  Unbind(binding);
  binding->entry = Get(name);
  binding->name = name ? MemStrDup(name) : nullptr;
  return binding->entry != nullptr;
}

void CountedSpriteCache::Unbind(CountedSpriteBinding* binding) {
  if (!binding) return;
  Release(binding->entry);
  // Clearing the fields means a second Unbind has no entry left to release.
  binding->entry = nullptr;
  MemFree(binding->name);
  binding->name = nullptr;
}

int CountedSpriteCache::InUseCount() const { return inUse_->count; }
int CountedSpriteCache::FreeCount() const { return free_->count; }
