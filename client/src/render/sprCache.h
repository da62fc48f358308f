// The process-wide sprite cache: one SpriteResource per distinct sprite key,
// shared by counted handles, a bounded list of released resources that come
// back without a read, and one loader thread for background loads.
//
// Threads: the main thread does everything except SpriteLoader::Run and
// SpriteHandle::LoadNow, which run on the loader thread. The ring between
// them is single-producer single-consumer: the main thread alone writes W, D
// and the slots, the loader thread alone writes R.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "client/src/render/SpriteResource.h"

class SpriteCacheBucket;
class SpriteLoader;

struct SpriteCacheEntry {
  char* name = nullptr;                // the key exactly as loaded (byte-compared)
  SpriteResource* resource = nullptr;  // owned
  int32_t refcount = 0;                // handles, the loader's queued copies included
  SpriteCacheBucket* bucket = nullptr;
  uint32_t hash = 0;                   // HashSpriteName of the name, compared before the bytes
};

void FreeSpriteCacheEntry(SpriteCacheEntry* entry);

// An owned array of pointers in insertion order, grown by a fixed step.
template <typename T>
class SpriteEntryList {
 public:
  SpriteEntryList(int capacity, int step);
  ~SpriteEntryList();
  SpriteEntryList(const SpriteEntryList&) = delete;
  SpriteEntryList& operator=(const SpriteEntryList&) = delete;

  void Add(T* item);
  T* RemoveAt(int index);  // the later ones shift down
  int IndexOf(const T* item) const;
  int Count() const { return count_; }
  T* At(int index) const { return items_[index]; }
  // Frees the entry removed (entries only).
  void DeleteAt(int index);
  void DeleteAll();

 private:
  T** items_;
  int count_ = 0;
  int capacity_;
  int step_;
};

// The items the loader thread takes: copies that carry their own reference.
class SpriteQueueItem {
 public:
  virtual SpriteQueueItem* Clone() const = 0;
  virtual void Delete() = 0;

 protected:
  virtual ~SpriteQueueItem() = default;
};

class SpriteLoaderItem : public SpriteQueueItem {
 public:
  SpriteLoaderItem* Clone() const override = 0;
  virtual void LoadNow() = 0;
  // Drops a queued copy at process exit, without giving back what it holds.
  virtual void Discard() { Delete(); }
};

class SpriteHandle : public SpriteLoaderItem {
 public:
  SpriteHandle() = default;
  SpriteHandle(const char* name, bool async);
  // The recoloured variant of a file (red, green, blue 256 and mode 0: none).
  SpriteHandle(const char* name, int red, int green, int blue, int mode, bool async);
  SpriteHandle(const SpriteHandle& other);
  SpriteHandle& operator=(const SpriteHandle& other);
  ~SpriteHandle() override;

  // Binds the handle to a key; false only for a null name. Loading the name
  // the handle already has changes nothing. Async loads are read by the
  // loader thread; until then the resource draws nothing.
  bool Load(const char* name, bool async);
  bool SetTintedName(const char* name, int red, int green, int blue, int mode, bool async);
  void Release();
  void Assign(const SpriteHandle& other);
  void Attach(SpriteCacheEntry* entry);
  // The shared resource; null for an empty handle (callers check).
  SpriteResource* Get() const { return entry_ ? entry_->resource : nullptr; }
  SpriteCacheEntry* entry() const { return entry_; }

  SpriteHandle* Clone() const override;
  void Delete() override;
  void LoadNow() override;
  void Discard() override;
  // Empties the handle without giving back its reference (process exit only).
  void Forget() { entry_ = nullptr; }

 private:
  SpriteCacheEntry* entry_ = nullptr;
};

int HashSpriteName(const char* name);

class SpriteLoader {
 public:
  explicit SpriteLoader(int size);  // starts the thread
  ~SpriteLoader();                  // stops and joins it, then discards what is queued
  SpriteLoader(const SpriteLoader&) = delete;
  SpriteLoader& operator=(const SpriteLoader&) = delete;

  // Queues a clone of the item: true in the ring, false in the overflow
  // list when the ring is full. Finishes what the loader thread has loaded.
  bool Push(const SpriteLoaderItem& item);
  // True when the loader thread has loaded everything in the ring.
  bool Idle() const;
  int OverflowCount() const { return overflow_.Count(); }
  // Stops and joins the loader thread (once).
  void Stop();

 private:
  void Run();
  int Next(int index) const { return index + 1 == size_ ? 0 : index + 1; }

  const int size_;
  SpriteLoaderItem** ring_;
  std::atomic<int> write_{0};  // W, main thread
  int done_ = 0;               // D, main thread
  std::atomic<int> read_{0};   // R, loader thread
  SpriteEntryList<SpriteLoaderItem> overflow_;
  std::atomic<uint32_t> wake_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class SpriteCacheBucket {
 public:
  SpriteCacheBucket(SpriteLoader* loader, int limit);
  ~SpriteCacheBucket();  // frees both lists

  SpriteCacheEntry* Find(const char* name) const;  // released list first
  SpriteCacheEntry* Find(const char* name, uint32_t hash) const;
  SpriteCacheEntry* AddEntry(SpriteResource* resource, const char* name);
  void OnRelease(SpriteCacheEntry* entry);
  void Revive(SpriteCacheEntry* entry);
  void SetLimit(int limit);
  void FlushReleased() { released_.DeleteAll(); }
  SpriteLoader* loader() const { return loader_; }
  int InUseCount() const { return inUse_.Count(); }
  int ReleasedCount() const { return released_.Count(); }

 private:
  SpriteEntryList<SpriteCacheEntry> inUse_;
  SpriteEntryList<SpriteCacheEntry> released_;
  int limit_;
  SpriteLoader* loader_;
};

class SpriteCache {
 public:
  static SpriteCache* Instance();  // created on first use; torn down at process exit
  // Stops the loader thread and frees everything (process exit; tests).
  static void Destroy();

  SpriteCacheBucket* GetBucket(int index);
  void SetLimit(int n);
  void FlushReleased();
  int limit() const { return limit_; }
  SpriteLoader* loader() const { return loader_; }

 private:
  SpriteCache();
  ~SpriteCache();
  SpriteCacheBucket* buckets_[8] = {};
  int limit_ = 200;
  SpriteLoader* loader_;
};
