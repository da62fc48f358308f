/*
 * Shares sprites between handles by key and keeps released ones for reuse. Load hashes the key,
 * picks one of eight buckets and attaches to an entry found there or to a new one. The last
 * Release moves the entry from the in-use list to the released list, where Attach can revive it or
 * OnRelease evict it. An async load also queues a clone of the handle, which Run reads on its own
 * thread and a later Push deletes. The loader must stop before the buckets go, because queued
 * clones point at their entries.
 */
#include "client/src/render/sprCache.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "client/src/core/PtrArray.h"

namespace {
SpriteCache* g_spriteCache = nullptr;
// Stays true after Destroy, so a cache made anew does not register the exit handler twice.
bool g_teardownRegistered = false;
}  // namespace

// ---- SpriteEntryList ----------------------------------------------------

template <typename T>
SpriteEntryList<T>::SpriteEntryList(int capacity, int step)
    : items_(static_cast<T**>(std::calloc(capacity < 1 ? 1 : capacity, sizeof(T*)))),
      capacity_(capacity < 1 ? 1 : capacity),
      step_(step < 1 ? 1 : step) {}

template <typename T>
SpriteEntryList<T>::~SpriteEntryList() {
  std::free(items_);
}

template <typename T>
void SpriteEntryList<T>::Add(T* item) {
  if (count_ == capacity_) {
    int capacity = capacity_ + step_;
    T** items = static_cast<T**>(std::calloc(capacity, sizeof(T*)));
    std::memcpy(items, items_, sizeof(T*) * count_);
    std::free(items_);
    items_ = items;
    capacity_ = capacity;
  }
  items_[count_++] = item;
}

template <typename T>
T* SpriteEntryList<T>::RemoveAt(int index) {
  if (index < 0 || index >= count_) return nullptr;
  T* item = items_[index];
  // Keeps the order of the rest, on which eviction of the oldest depends. With 5 items and index
  // 1, three pointers move down and the last slot is cleared.
  std::memmove(items_ + index, items_ + index + 1, sizeof(T*) * (count_ - index - 1));
  items_[--count_] = nullptr;
  return item;
}

template <typename T>
int SpriteEntryList<T>::IndexOf(const T* item) const {
  for (int i = 0; i < count_; ++i)
    if (items_[i] == item) return i;
  return -1;
}

// Frees only cache entries; a loader item is merely unlinked. A bad index gives null from
// RemoveAt, which FreeSpriteCacheEntry ignores.
template <typename T>
void SpriteEntryList<T>::DeleteAt(int index) {
  T* item = RemoveAt(index);
  if constexpr (std::is_same_v<T, SpriteCacheEntry>) FreeSpriteCacheEntry(item);
}

template <typename T>
void SpriteEntryList<T>::DeleteAll() {
  while (count_ > 0) DeleteAt(count_ - 1);
}

template class SpriteEntryList<SpriteCacheEntry>;
template class SpriteEntryList<SpriteLoaderItem>;

void FreeSpriteCacheEntry(SpriteCacheEntry* entry) {
  if (!entry) return;
  delete entry->resource;
  MemFree(entry->name);
  delete entry;
}

// Multiplies by 33 and adds each byte, wrapping at 32 bits. "ab" gives 97 * 33 + 98 = 3299, and
// 3299 & 7 selects bucket 3. Bytes from 0x80 up count as negative even where plain char is
// unsigned. The name must not be null.
int HashSpriteName(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; *p; ++p) h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return static_cast<int>(h);
}

// ---- SpriteHandle -------------------------------------------------------

SpriteHandle::SpriteHandle(const char* name, bool async) { Load(name, async); }

SpriteHandle::SpriteHandle(const char* name, int red, int green, int blue, int mode, bool async) {
  SetTintedName(name, red, green, blue, mode, async);
}

SpriteHandle::SpriteHandle(const SpriteHandle& other) : SpriteLoaderItem() { Attach(other.entry_); }

SpriteHandle& SpriteHandle::operator=(const SpriteHandle& other) {
  if (this != &other) Assign(other);
  return *this;
}

SpriteHandle::~SpriteHandle() { Release(); }

bool SpriteHandle::Load(const char* name, bool async) {
  if (!name) {
    Release();
    return false;
  }
  if (entry_ && std::strcmp(entry_->name, name) == 0) return true;
  Release();
  const uint32_t hash = static_cast<uint32_t>(HashSpriteName(name));
  SpriteCacheBucket* bucket = SpriteCache::Instance()->GetBucket(hash & 7);
  if (SpriteCacheEntry* found = bucket->Find(name, hash)) {
    Attach(found);
    return true;
  }
  auto* resource = new SpriteResource();
  resource->SetName(name);
  // An async entry is shared before it is read: a second Load of its key attaches to it and queues
  // nothing.
  if (!async) {
    resource->Load(name, false);
    resource->SetLoaded();
  }
  Attach(bucket->AddEntry(resource, name));
  // Must follow Attach, since the clone copies entry_. The count is now 2, so the entry stays in
  // use until the clone is deleted, even if this handle lets go.
  if (async) bucket->loader()->Push(*this);
  return true;
}

bool SpriteHandle::SetTintedName(const char* name, int red, int green, int blue, int mode, bool async) {
  if (!name) return Load(nullptr, async);
  char key[kTintKeySize];
  MakeTintKey(key, name, red, green, blue, mode);
  return Load(key, async);
}

void SpriteHandle::Release() {
  if (!entry_) return;
  SpriteCacheEntry* entry = entry_;
  entry_ = nullptr;
  if (!g_spriteCache) return;  // the cache is gone (handles outliving the exit teardown)
  // The last reference parks the entry instead of freeing it. The count is a plain integer, so
  // only the main thread may change it.
  if (--entry->refcount == 0) entry->bucket->OnRelease(entry);
}

void SpriteHandle::Assign(const SpriteHandle& other) {
  SpriteCacheEntry* entry = other.entry_;
  if (entry) ++entry->refcount;  // keeps it alive should it be our own entry
  Release();
  if (entry) {
    // Takes the temporary count back without OnRelease. A sole handle assigned to itself runs 1,
    // 2, 1, 0, 1, and Release never sees the zero.
    --entry->refcount;
    Attach(entry);
  }
}

// Overwrites entry_ without releasing it, so the handle must be empty beforehand.
void SpriteHandle::Attach(SpriteCacheEntry* entry) {
  if (!entry) {
    entry_ = nullptr;
    return;
  }
  // Zero means parked or brand new; a new entry is already in the in-use list, and Revive then
  // changes nothing.
  if (entry->refcount == 0) entry->bucket->Revive(entry);
  ++entry->refcount;
  entry_ = entry;
}

SpriteHandle* SpriteHandle::Clone() const { return new SpriteHandle(*this); }

void SpriteHandle::Delete() { delete this; }

void SpriteHandle::Discard() {
  Forget();
  Delete();
}

void SpriteHandle::LoadNow() {
  if (!entry_) return;
  entry_->resource->Load(entry_->name, true);
  entry_->resource->SetLoaded();
}

// ---- SpriteLoader -------------------------------------------------------

SpriteLoader::SpriteLoader(int size)
    : size_(size < 2 ? 2 : size),
      ring_(static_cast<SpriteLoaderItem**>(std::calloc(size_, sizeof(SpriteLoaderItem*)))),
      overflow_(8, 8) {
  thread_ = std::thread([this] { Run(); });
}

// The cache destructor and the loader's own both call this; the second call finds no joinable
// thread. The flag is set before the counter changes, so a woken Run sees it. Items not yet read
// stay queued.
void SpriteLoader::Stop() {
  if (!thread_.joinable()) return;
  stop_.store(true, std::memory_order_release);
  wake_.fetch_add(1, std::memory_order_release);
  wake_.notify_one();
  thread_.join();
}

SpriteLoader::~SpriteLoader() {
  Stop();
  // The queued copies are dropped without their references: the cache frees
  // every entry right after.
  for (int i = done_, w = write_.load(std::memory_order_relaxed); i != w; i = Next(i)) {
    if (ring_[i]) ring_[i]->Discard();
    ring_[i] = nullptr;
  }
  while (overflow_.Count() > 0) overflow_.RemoveAt(0)->Discard();
  std::free(ring_);
}

bool SpriteLoader::Push(const SpriteLoaderItem& handle) {
  // Slots from D up to R are loaded. Their clones are deleted here, on the main thread, because
  // that changes reference counts.
  int read = read_.load(std::memory_order_acquire);
  while (done_ != read) {
    SpriteLoaderItem* item = ring_[done_];
    ring_[done_] = nullptr;
    if (item) item->Delete();
    done_ = Next(done_);
  }
  int write = write_.load(std::memory_order_relaxed);
  // Older overflow items go first, which keeps the load order. One slot stays empty to tell a full
  // ring from an empty one, so a size of 1024 holds 1023 items.
  while (Next(write) != done_ && overflow_.Count() > 0) {
    ring_[write] = overflow_.RemoveAt(0);
    write = Next(write);
    write_.store(write, std::memory_order_release);
  }
  bool inRing = Next(write) != done_;
  if (!inRing) {
    overflow_.Add(handle.Clone());
  } else {
    ring_[write] = handle.Clone();
    write_.store(Next(write), std::memory_order_release);
  }
  wake_.fetch_add(1, std::memory_order_release);
  wake_.notify_one();
  return inRing;
}

bool SpriteLoader::Idle() const {
  return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
}

void SpriteLoader::Run() {
  for (;;) {
    // Read before the flag and the indices: a Push or Stop arriving after this changes the
    // counter, and the wait returns at once instead of missing it.
    uint32_t seen = wake_.load(std::memory_order_acquire);
    if (stop_.load(std::memory_order_acquire)) return;
    int read = read_.load(std::memory_order_relaxed);
    int write = write_.load(std::memory_order_acquire);
    if (read == write || !ring_[read]) {
      wake_.wait(seen, std::memory_order_acquire);  // until the next Push or Stop
      continue;
    }
    ring_[read]->LoadNow();
    // From this store on, Push may delete the clone, so the item must not be touched again.
    read_.store(Next(read), std::memory_order_release);
  }
}

// ---- SpriteCacheBucket --------------------------------------------------

SpriteCacheBucket::SpriteCacheBucket(SpriteLoader* loader, int limit)
    : inUse_(8, 8),
      released_(limit < 1 ? 1 : limit, limit < 1 ? 1 : limit),
      limit_(limit < 1 ? 8 : limit),
      loader_(loader) {}

SpriteCacheBucket::~SpriteCacheBucket() {
  released_.DeleteAll();
  inUse_.DeleteAll();
}

SpriteCacheEntry* SpriteCacheBucket::Find(const char* name) const {
  return Find(name, static_cast<uint32_t>(HashSpriteName(name)));
}

SpriteCacheEntry* SpriteCacheBucket::Find(const char* name, uint32_t hash) const {
  for (const SpriteEntryList<SpriteCacheEntry>* list : {&released_, &inUse_})
    for (int i = 0; i < list->Count(); ++i) {
      const SpriteCacheEntry* e = list->At(i);
      if (e->hash == hash && std::strcmp(e->name, name) == 0) return list->At(i);
    }
  return nullptr;
}

// Takes over the resource and copies the name. The entry starts in the in-use list with a count of
// 0, so the caller has to Attach it.
SpriteCacheEntry* SpriteCacheBucket::AddEntry(SpriteResource* resource, const char* name) {
  auto* entry = new SpriteCacheEntry();
  entry->name = MemStrDup(name);
  entry->hash = static_cast<uint32_t>(HashSpriteName(name));
  entry->resource = resource;
  entry->bucket = this;
  inUse_.Add(entry);
  return entry;
}

// Evicts from the front, the longest released first. With a limit of 200 and 200 parked, one is
// freed before this entry is added.
void SpriteCacheBucket::OnRelease(SpriteCacheEntry* entry) {
  int index = inUse_.IndexOf(entry);
  if (index < 0) return;
  inUse_.RemoveAt(index);
  while (released_.Count() >= limit_) released_.DeleteAt(0);
  released_.Add(entry);
}

void SpriteCacheBucket::Revive(SpriteCacheEntry* entry) {
  int index = released_.IndexOf(entry);
  if (index < 0) return;
  released_.RemoveAt(index);
  inUse_.Add(entry);
}

// A lowered limit frees nothing by itself; the released list is trimmed at the next OnRelease.
void SpriteCacheBucket::SetLimit(int limit) { limit_ = limit < 1 ? 8 : limit; }

// ---- SpriteCache --------------------------------------------------------

SpriteCache::SpriteCache() : loader_(new SpriteLoader(1024)) {}

SpriteCache::~SpriteCache() {
  loader_->Stop();  // before any entry goes
  delete loader_;
  for (SpriteCacheBucket*& bucket : buckets_) {
    delete bucket;
    bucket = nullptr;
  }
}

SpriteCache* SpriteCache::Instance() {
  if (!g_spriteCache) {
    g_spriteCache = new SpriteCache();
    if (!g_teardownRegistered) {
      g_teardownRegistered = true;
      std::atexit(&SpriteCache::Destroy);
    }
  }
  return g_spriteCache;
}

void SpriteCache::Destroy() {
  delete g_spriteCache;
  g_spriteCache = nullptr;
}

SpriteCacheBucket* SpriteCache::GetBucket(int index) {
  if (index < 0 || index > 7) return nullptr;
  if (!buckets_[index]) buckets_[index] = new SpriteCacheBucket(loader_, limit_);
  return buckets_[index];
}

void SpriteCache::SetLimit(int n) {
  limit_ = n;
  for (SpriteCacheBucket* bucket : buckets_)
    if (bucket) bucket->SetLimit(n);
}

void SpriteCache::FlushReleased() {
  for (SpriteCacheBucket* bucket : buckets_)
    if (bucket) bucket->FlushReleased();
}
