/*
 * Finds game data by name and returns its bytes, trying loose files under each search prefix
 * before the mounted packs. MountPack goes through OpenPack, which checks the whole directory once
 * and builds sorted arrays pointing into the directory body, so an entry lives only as long as its
 * pack. ReadWholeFile does its lookup and read under a shared hold of g_mountLock, while mounting,
 * path changes and shutdown hold it alone. The FindPackEntry functions take no lock themselves.
 */
#include "client/src/core/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/core/compress.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"

PtrArray* g_packs = nullptr;
PtrArray* g_searchPaths = nullptr;

namespace {
// Sprite loader threads read files while the main thread mounts packs, adds
// search paths or shuts the file system down: readers share this lock, the
// changes take it alone.
std::shared_mutex g_mountLock;
}  // namespace

namespace {

// One value shared by all packs and overwritten by the next OpenPack, so read it right after the
// call that failed.
PackError g_lastPackError = PackError::kNone;

constexpr size_t kPathSize = 1024;  // a prefix and a name together
// A packed directory is never larger than this.
constexpr uint64_t kMaxPackedDirectory = 64u << 20;

uint32_t GetU32(const uint8_t* p) {
  // Built byte by byte because records follow names of any length and so may be unaligned. The
  // bytes 10 00 01 00 (hex) give 0x00010010.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Opens a file of the game for reading; -1 when it is not a regular file.
int OpenForReading(const char* gamePath, uint64_t* size) { return plat::fs::OpenForReading(gamePath, size); }

bool ReadAt(int fd, uint8_t* out, size_t n, uint64_t at) { return plat::fs::ReadAt(fd, out, n, at); }

// prefix + name into out; false when it does not fit.
bool JoinPath(char* out, const char* prefix, const char* name) {
  // snprintf returns the length it needed, so 1023 characters still fit and 1024 do not, as the
  // terminator needs a byte.
  int n = std::snprintf(out, kPathSize, "%s%s", prefix, name);
  return n >= 0 && static_cast<size_t>(n) < kPathSize;
}

// Sorting hands over pointers to array slots, which hold pointers themselves, hence the double
// step to the name.
int CompareFolderSlots(const void* a, const void* b) {
  return plat::fs::CompareNoCase((*static_cast<PackFolder* const*>(a))->name, (*static_cast<PackFolder* const*>(b))->name);
}
int CompareEntrySlots(const void* a, const void* b) {
  return plat::fs::CompareNoCase((*static_cast<PackEntry* const*>(a))->name, (*static_cast<PackEntry* const*>(b))->name);
}
// Unlike the sort comparators, the first argument is the key text itself. The letter folding must
// match the sort, or lookups would miss.
int FindFolder(const void* key, const void* slot) {
  return plat::fs::CompareNoCase(static_cast<const char*>(key), (*static_cast<PackFolder* const*>(slot))->name);
}
int FindEntry(const void* key, const void* slot) {
  return plat::fs::CompareNoCase(static_cast<const char*>(key), (*static_cast<PackEntry* const*>(slot))->name);
}

// The longest NUL-terminated name at p before end; -1 when it runs out.
long NameLength(const uint8_t* p, const uint8_t* end) {
  const void* nul = std::memchr(p, 0, static_cast<size_t>(end - p));
  return nul ? static_cast<const uint8_t*>(nul) - p : -1;
}

// The largest output an LZSS stream of n bytes can give: groups of a flag
// byte and eight references of 18 bytes each.
uint64_t LzssLimit(uint64_t n) { return (n / 17 + 1) * 144; }

// Reads and checks the directory; false when the pack is damaged.
bool ReadPackDirectory(PackFile* pack) {
  const uint64_t size = pack->fileSize;
  uint8_t head[12];
  // The smallest pack is a 12-byte directory head plus the 4-byte offset at the end.
  if (size < 16 || !ReadAt(pack->handle, head, 4, size - 4)) return false;
  // Held in 64 bits so that d + 12 cannot wrap for an offset near the 32-bit limit.
  const uint64_t d = GetU32(head);
  if (d + 12 > size || !ReadAt(pack->handle, head, 12, d)) return false;
  if (std::memcmp(head, "pKLo", 4) == 0)
    pack->method = 0;
  else if (std::memcmp(head, "pKLa", 4) == 0)
    pack->method = 2;
  else
    pack->method = 1;
  const uint32_t unpacked = GetU32(head + 4);
  const uint32_t packed = GetU32(head + 8);
  // A stored directory takes its length from the unpacked size; the packed size field is then
  // ignored.
  const uint64_t bodySize = pack->method == 0 ? unpacked : packed;
  // The body needs at least 4 bytes to hold the folder count read below.
  if (d + 12 + bodySize > size || unpacked < 4) return false;
  // A size the packed bytes could never expand to is refused before allocating: 34 packed bytes
  // allow (34 / 17 + 1) * 144 = 432.
  if (pack->method == 1 && unpacked > LzssLimit(packed)) return false;
  if (pack->method == 2 && unpacked > kMaxPackedDirectory) return false;

  // Attached to the pack at once, so a later false return needs no cleanup here; OpenPack calls
  // ClosePack.
  pack->directory = static_cast<uint8_t*>(MemAlloc(unpacked));
  if (!pack->directory) return false;
  pack->directorySize = unpacked;
  if (pack->method == 0) {
    if (!ReadAt(pack->handle, pack->directory, unpacked, d + 12)) return false;
  } else {
    std::vector<uint8_t> body(packed);
    if (!ReadAt(pack->handle, body.data(), packed, d + 12)) return false;
    long n = pack->method == 2 ? LzariDecode(pack->directory, unpacked, body.data(), body.size())
                               : LzssDecode(pack->directory, unpacked, body.data(), body.size());
    if (n != static_cast<long>(unpacked)) return false;
  }

  // First pass: check every count, name and record against the body and
  // every entry's data against the file.
  const uint8_t* const begin = pack->directory;
  const uint8_t* const end = begin + unpacked;
  const uint8_t* p = begin;
  const uint32_t folderCount = GetU32(p);
  p += 4;
  // A folder takes at least 5 bytes, a count and the NUL of an empty name, so 100 remaining bytes
  // allow 20 folders at most. This bounds the loop and the block allocated later.
  if (folderCount > static_cast<uint64_t>(end - p) / 5) return false;
  uint64_t entryTotal = 0;
  for (uint32_t f = 0; f < folderCount; ++f) {
    if (end - p < 5) return false;
    const uint32_t count = GetU32(p);
    p += 4;
    long n = NameLength(p, end);
    if (n < 0) return false;
    p += n + 1;
    // A record takes at least 13 bytes: three 4-byte numbers and a NUL.
    if (count > static_cast<uint64_t>(end - p) / 13) return false;
    for (uint32_t e = 0; e < count; ++e) {
      if (end - p < 13) return false;
      // Widened to 64 bits so that offset plus size cannot wrap past the check against the file
      // size.
      const uint64_t unpackedSize = GetU32(p), packedSize = GetU32(p + 4), offset = GetU32(p + 8);
      // ReadPackEntry decides between copying and decoding by the same rule; the two must change
      // together, or the range checked here would not be the range read there.
      const bool stored = packedSize == 0 || pack->method == 0;
      if (offset + (stored ? unpackedSize : packedSize) > size) return false;
      if (!stored && pack->method == 1 && unpackedSize > LzssLimit(packedSize)) return false;
      n = NameLength(p + 12, end);
      if (n < 0) return false;
      p += 12 + n + 1;
    }
    entryTotal += count;
  }

  // Second pass: the records.
  pack->folderBlock = static_cast<PackFolder*>(MemAlloc(sizeof(PackFolder) * (folderCount ? folderCount : 1)));
  // An empty pack still asks for one slot, so the null check below never depends on a zero-byte
  // allocation.
  pack->entryBlock = static_cast<PackEntry*>(MemAlloc(sizeof(PackEntry) * (entryTotal ? entryTotal : 1)));
  pack->folders = PtrArray::Create();
  if (!pack->folderBlock || !pack->entryBlock || !pack->folders) return false;
  // This pass walks the same bytes with strlen and no bounds checks, relying on the first pass
  // having found every NUL.
  p = begin + 4;
  PackEntry* entry = pack->entryBlock;
  for (uint32_t f = 0; f < folderCount; ++f) {
    PackFolder* folder = &pack->folderBlock[f];
    const uint32_t count = GetU32(p);
    // Names are not copied but point into the directory body, which therefore has to stay
    // allocated until ClosePack.
    folder->name = reinterpret_cast<const char*>(p + 4);
    p += 4 + std::strlen(folder->name) + 1;
    folder->entries = PtrArray::Create();
    PtrArray::Add(pack->folders, folder);
    for (uint32_t e = 0; e < count; ++e, ++entry) {
      entry->record = p;
      entry->unpackedSize = GetU32(p);
      entry->packedSize = GetU32(p + 4);
      entry->offset = GetU32(p + 8);
      entry->name = reinterpret_cast<const char*>(p + 12);
      entry->pack = pack;
      p += 12 + std::strlen(entry->name) + 1;
      PtrArray::Add(folder->entries, entry);
    }
    // Only the pointers are reordered; the records stay where they are in entryBlock.
    PtrArray::Sort(folder->entries, CompareEntrySlots);
  }
  PtrArray::Sort(pack->folders, CompareFolderSlots);
  return true;
}

uint8_t* ReadLoose(const char* path, size_t* length) {
  uint64_t size = 0;
  int fd = OpenForReading(path, &size);
  if (fd < 0) return nullptr;
  // An empty file still gets a one-byte buffer, so null is left to mean failure.
  auto* data = static_cast<uint8_t*>(MemAlloc(size ? size : 1));
  if (!data || !ReadAt(fd, data, size, 0)) {
    plat::fs::CloseFile(fd);
    MemFree(data);
    return nullptr;
  }
  plat::fs::CloseFile(fd);
  // Written on success only; after a null return the caller's length is unchanged.
  if (length) *length = size;
  return data;
}

}  // namespace

PackError LastPackError() { return g_lastPackError; }

void InitFileSystem() {
  std::unique_lock<std::shared_mutex> lock(g_mountLock);
  if (!g_packs) g_packs = PtrArray::Create();
  if (!g_searchPaths) g_searchPaths = PtrArray::Create();
  // The empty prefix makes a name be tried exactly as given, ahead of prefixes appended later but
  // behind those inserted at the front.
  PtrArray::Add(g_searchPaths, MemStrDup(""));
}

void ShutdownFileSystem() {
  std::unique_lock<std::shared_mutex> lock(g_mountLock);
  if (g_searchPaths) {
    for (int i = 0; i < g_searchPaths->count; ++i) MemFree(g_searchPaths->items[i]);
    PtrArray::Free(g_searchPaths);
    // With the list gone, ReadWholeFile falls back to loose files by their plain name.
    g_searchPaths = nullptr;
  }
  if (g_packs) {
    // Every PackEntry pointer handed out earlier dies with its pack here.
    for (int i = 0; i < g_packs->count; ++i) ClosePack(static_cast<PackFile*>(g_packs->items[i]));
    PtrArray::Free(g_packs);
    g_packs = nullptr;
  }
}

void AddSearchPath(const char* path, bool atFront) {
  std::unique_lock<std::shared_mutex> lock(g_mountLock);
  if (!path || !*path || !g_searchPaths) return;
  std::string prefix = path;
  // "Data" is kept as "Data\", so JoinPath can simply put prefix and name together.
  if (prefix.back() != '\\') prefix += '\\';
  char* copy = MemStrDup(prefix.c_str());
  if (atFront)
    PtrArray::Insert(g_searchPaths, 0, copy);
  else
    PtrArray::Add(g_searchPaths, copy);
}

PackFile* OpenPack(const char* fileName, bool cache) {
  // Set before any early return; it becomes kDamaged once the file has opened but its directory
  // fails, and kNone at the end.
  g_lastPackError = PackError::kCannotOpen;
  if (!fileName) return nullptr;
  uint64_t size = 0;
  int fd = OpenForReading(fileName, &size);
  if (fd < 0) return nullptr;
  auto* pack = new PackFile();
  pack->handle = fd;
  pack->fileSize = size;
  pack->name = MemStrDup(fileName);
  if (!pack->name || !ReadPackDirectory(pack)) {
    g_lastPackError = PackError::kDamaged;
    // Works on a half-built pack because PackFile's members start out null or -1.
    ClosePack(pack);
    return nullptr;
  }
  // Caching is optional: when the buffer or the read fails, the pack stays usable through its open
  // handle. On success the handle is closed and set to -1, and ReadPackEntry copies from memory.
  if (cache && size < kPackCacheLimit) {
    pack->cache = static_cast<uint8_t*>(MemAlloc(size));
    if (pack->cache && ReadAt(fd, pack->cache, size, 0)) {
      plat::fs::CloseFile(fd);
      pack->handle = -1;
    } else {
      MemFree(pack->cache);
      pack->cache = nullptr;
    }
  }
  g_lastPackError = PackError::kNone;
  return pack;
}

void ClosePack(PackFile* pack) {
  if (!pack) return;
  MemFree(pack->cache);
  if (pack->handle >= 0) plat::fs::CloseFile(pack->handle);
  if (pack->folders) {
    // The entry arrays are reached through the folders, so they go before folderBlock is freed.
    for (int i = 0; i < pack->folders->count; ++i) PtrArray::Free(static_cast<PackFolder*>(pack->folders->items[i])->entries);
    PtrArray::Free(pack->folders);
  }
  MemFree(pack->entryBlock);
  MemFree(pack->folderBlock);
  MemFree(pack->directory);
  MemFree(pack->name);
  delete pack;
}

bool MountPack(const char* fileName, bool cache) {
  // The pack is read and checked before the lock is taken, so readers on other threads do not wait
  // for that work.
  PackFile* pack = OpenPack(fileName, cache);
  if (!pack) return false;
  std::unique_lock<std::shared_mutex> lock(g_mountLock);
  if (!g_packs) g_packs = PtrArray::Create();
  // The newest pack goes first, so its entries hide those of the same path in packs mounted
  // earlier.
  PtrArray::Insert(g_packs, 0, pack);
  return true;
}

PackEntry* FindPackEntryInPacks(const char* path) {
  if (!path || !g_packs || g_packs->count == 0) return nullptr;
  // Splits at the last backslash: "Data\Interface\m.spr" looks for the folder "Data\Interface" and
  // the file "m.spr" in it.
  const char* cut = std::strrchr(path, '\\');
  if (!cut || cut == path) return nullptr;
  const size_t folderLength = static_cast<size_t>(cut - path);
  if (folderLength >= kPathSize) return nullptr;
  char folder[kPathSize];
  std::memcpy(folder, path, folderLength);
  folder[folderLength] = '\0';
  const char* file = cut + 1;
  for (int i = 0; i < g_packs->count; ++i) {
    auto* pack = static_cast<PackFile*>(g_packs->items[i]);
    void** f = PtrArray::Find(pack->folders, folder, FindFolder);
    if (!f) continue;
    void** e = PtrArray::Find(static_cast<PackFolder*>(*f)->entries, file, FindEntry);
    if (e) return static_cast<PackEntry*>(*e);
    // Folders spelled alike but for letter case sit next to each other.
    void** const first = pack->folders->items;
    void** const last = first + pack->folders->count;
    // The hit may be anywhere within a run of equal names, so the run is walked down from it and
    // then up, stopping at the first differing name.
    for (void** g = f - 1; g >= first && FindFolder(folder, g) == 0; --g)
      if ((e = PtrArray::Find(static_cast<PackFolder*>(*g)->entries, file, FindEntry))) return static_cast<PackEntry*>(*e);
    for (void** g = f + 1; g < last && FindFolder(folder, g) == 0; ++g)
      if ((e = PtrArray::Find(static_cast<PackFolder*>(*g)->entries, file, FindEntry))) return static_cast<PackEntry*>(*e);
  }
  return nullptr;
}

PackEntry* FindPackEntry(const char* name) {
  if (!name || !g_searchPaths) return nullptr;
  char path[kPathSize];
  for (int i = 0; i < g_searchPaths->count; ++i) {
    if (!JoinPath(path, static_cast<const char*>(g_searchPaths->items[i]), name)) continue;
    // Prefix order outranks pack order: an earlier prefix wins from any pack before a later prefix
    // is tried.
    if (PackEntry* entry = FindPackEntryInPacks(path)) return entry;
  }
  return nullptr;
}

size_t ReadPackEntry(const PackEntry* entry, uint8_t* destination, size_t length, bool privateHandle) {
  if (!entry || !destination) return 0;
  const PackFile* pack = entry->pack;
  int fd = pack->handle;
  bool own = false;
  // A cached pack needs no descriptor. Otherwise a private reader, or a pack without an open
  // handle, opens the file again by its stored name, and own marks that descriptor for closing
  // below.
  if (!pack->cache && (privateHandle || fd < 0)) {
    fd = OpenForReading(pack->name, nullptr);
    if (fd < 0) return 0;
    own = true;
  }
  size_t result = 0;
  if (entry->packedSize != 0 && pack->method != 0) {
    // Packed: the decoder writes exactly the unpacked size or the data is damaged.
    std::vector<uint8_t> packed(static_cast<size_t>(entry->packedSize) + 16);
    // The range was checked against the file size when the directory was read, and the cache holds
    // that whole file.
    bool ok = pack->cache ? (std::memcpy(packed.data(), pack->cache + entry->offset, entry->packedSize), true)
                          : ReadAt(fd, packed.data(), entry->packedSize, entry->offset);
    const size_t room = length < entry->unpackedSize ? length : entry->unpackedSize;
    if (ok) {
      long n = pack->method == 2 ? LzariDecode(destination, room, packed.data(), entry->packedSize)
                                 : LzssDecode(destination, room, packed.data(), entry->packedSize);
      // A packed entry counts whole or not at all: any other result from the decoder leaves 0. A
      // stored entry may instead be cut to length.
      if (n == static_cast<long>(entry->unpackedSize)) result = entry->unpackedSize;
    }
  } else {
    // Stored: never past the entry's own bytes.
    const size_t n = length < entry->unpackedSize ? length : entry->unpackedSize;
    if (pack->cache) {
      std::memcpy(destination, pack->cache + entry->offset, n);
      result = n;
    } else if (ReadAt(fd, destination, n, entry->offset)) {
      result = n;
    }
  }
  if (own) plat::fs::CloseFile(fd);
  return result;
}

uint8_t* ReadWholeFile(const char* name, size_t* length, bool privateHandle) {
  if (!name) return nullptr;
  // Held until the return, so shutdown cannot close the pack while its entry is being read.
  std::shared_lock<std::shared_mutex> lock(g_mountLock);
  PtrArray* searchPaths = g_searchPaths;
  if (!searchPaths) return ReadLoose(name, length);
  char path[kPathSize];
  for (int i = 0; i < searchPaths->count; ++i) {
    if (!JoinPath(path, static_cast<const char*>(searchPaths->items[i]), name)) continue;
    if (uint8_t* data = ReadLoose(path, length)) return data;
  }
  // Reached only after every prefix has failed as a loose file, so a loose file under any prefix
  // hides a packed one.
  const PackEntry* entry = FindPackEntry(name);
  if (!entry) return nullptr;
  auto* data = static_cast<uint8_t*>(MemAlloc(entry->unpackedSize ? entry->unpackedSize : 1));
  if (!data) return nullptr;
  size_t n = ReadPackEntry(entry, data, entry->unpackedSize, privateHandle);
  // An entry of size 0 expects a count of 0 and comes back as a buffer with length 0.
  if (n != entry->unpackedSize) {
    MemFree(data);
    return nullptr;
  }
  if (length) *length = n;
  return data;
}

void FreeFileData(void* data) { MemFree(data); }

bool FileExists(const char* name) {
  if (!name) return false;
  if (!g_searchPaths) {
    int fd = OpenForReading(name, nullptr);
    if (fd >= 0) plat::fs::CloseFile(fd);
    return fd >= 0;
  }
  char path[kPathSize];
  for (int i = 0; i < g_searchPaths->count; ++i) {
    if (!JoinPath(path, static_cast<const char*>(g_searchPaths->items[i]), name)) continue;
    int fd = OpenForReading(path, nullptr);
    if (fd >= 0) {
      plat::fs::CloseFile(fd);
      return true;
    }
  }
  // For packs only the directory is consulted; the entry's data is not decoded or checked.
  return FindPackEntry(name) != nullptr;
}

FileStream* OpenFileStream(const char* name) {
  if (!name) return nullptr;
  char path[kPathSize];
  const int prefixes = g_searchPaths ? g_searchPaths->count : 0;
  // Without a search path list the loop runs once with an empty prefix.
  for (int i = 0; i < (g_searchPaths ? prefixes : 1); ++i) {
    const char* prefix = g_searchPaths ? static_cast<const char*>(g_searchPaths->items[i]) : "";
    if (!JoinPath(path, prefix, name)) continue;
    uint64_t size = 0;
    int fd = OpenForReading(path, &size);
    if (fd < 0) continue;
    auto* stream = new FileStream();
    stream->size = size;
    stream->name = MemStrDup(path);
    stream->handle = fd;
    return stream;
  }
  const PackEntry* entry = FindPackEntry(name);
  // A stream gives the file's raw bytes, so an entry that needs decoding is refused; ReadWholeFile
  // can load it.
  if (!entry || (entry->packedSize != 0 && entry->pack->method != 0)) return nullptr;
  // Opened anew even when the pack is cached, so the stream has its own file position and closing
  // it leaves the pack's handle alone.
  int fd = OpenForReading(entry->pack->name, nullptr);
  if (fd < 0) return nullptr;
  if (!plat::fs::SeekTo(fd, entry->offset)) {
    plat::fs::CloseFile(fd);
    return nullptr;
  }
  auto* stream = new FileStream();
  // Positions count from the entry's start; bytes at size and beyond belong to the rest of the
  // pack.
  stream->base = entry->offset;
  stream->size = entry->unpackedSize;
  stream->name = MemStrDup(entry->pack->name);
  stream->handle = fd;
  return stream;
}

void CloseFileStream(FileStream* stream) {
  if (!stream) return;
  MemFree(stream->name);
  // A handle of -1 has been handed on, and closing it is then up to whoever took it.
  if (stream->handle >= 0) plat::fs::CloseFile(stream->handle);
  delete stream;
}
