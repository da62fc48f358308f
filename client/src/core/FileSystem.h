// Data files by name: loose files under the search paths, then the entries
// of the mounted packs.
//
// Pack layout (integers unsigned 32-bit little-endian): the last four bytes
// hold the directory offset D; at D the tag ("pKLo" stored, "pKLs" LZSS,
// "pKLa" LZARI, any other tag LZSS), the unpacked and packed directory
// sizes and the directory body: a folder count, then per folder its file
// count and NUL-terminated name followed by its entry records {unpacked
// size, packed size (0 = stored), data offset, NUL-terminated file name}.
// Names compare with ASCII letters folded; a backslash separates the folder.
#pragma once
#include <cstddef>
#include <cstdint>

struct PtrArray;
struct PackFile;

struct PackEntry {
  const uint8_t* record;  // the record inside the pack's directory body
  uint32_t unpackedSize;
  uint32_t packedSize;    // 0: stored
  uint32_t offset;        // from the start of the pack file
  const char* name;       // inside the directory body
  PackFile* pack;
};

struct PackFolder {
  const char* name;   // inside the directory body
  PtrArray* entries;  // PackEntry*, sorted by name
};

struct PackFile {
  int handle = -1;            // -1 once the whole file is cached
  char* name = nullptr;       // as given to OpenPack
  uint8_t* directory = nullptr;
  uint32_t directorySize = 0;
  PtrArray* folders = nullptr;  // PackFolder*, sorted by name
  uint8_t* cache = nullptr;     // the whole file, or null
  uint64_t fileSize = 0;
  int method = 0;               // 0 stored, 1 LZSS, 2 LZARI
  PackEntry* entryBlock = nullptr;
  PackFolder* folderBlock = nullptr;
};

// Sequential access to a loose file or a stored pack entry.
struct FileStream {
  uint64_t base = 0;      // where the content starts in the file
  uint64_t position = 0;  // from base
  uint64_t size = 0;
  char* name = nullptr;   // the file the handle is open on
  int handle = -1;        // a file descriptor positioned at base + position; -1 when handed on
};

extern PtrArray* g_packs;        // PackFile*, searched from the front
extern PtrArray* g_searchPaths;  // owned prefixes; the empty prefix first

void InitFileSystem();
void ShutdownFileSystem();
// Appends (or inserts at the front) a prefix, given a trailing backslash.
void AddSearchPath(const char* path, bool atFront);
// Opens a pack and puts it at the front of the pack list. On failure
// LastPackError tells a pack that cannot be opened from a damaged one.
bool MountPack(const char* fileName, bool cache);
enum class PackError { kNone, kCannotOpen, kDamaged };
PackError LastPackError();
// Packs below this size are read whole into memory when caching is asked.
constexpr uint64_t kPackCacheLimit = 20889600;
PackFile* OpenPack(const char* fileName, bool cache);
void ClosePack(PackFile* pack);

// The entry of a path ("Data\Interface\m.spr") in the packs, front first;
// null when none. A path without a backslash after its first byte is never
// in a pack.
PackEntry* FindPackEntryInPacks(const char* path);
// The entry of a name under each search prefix in turn.
PackEntry* FindPackEntry(const char* name);
// Reads one entry into destination (at least its unpacked size). Returns
// the byte count; 0 when a private handle cannot be opened or the entry's
// data is damaged. Readers off the main thread pass privateHandle true.
size_t ReadPackEntry(const PackEntry* entry, uint8_t* destination, size_t length, bool privateHandle);

// The whole content in a new buffer of exactly its length (no terminator);
// null when the file is found nowhere. Freed with FreeFileData.
uint8_t* ReadWholeFile(const char* name, size_t* length, bool privateHandle);
void FreeFileData(void* data);
bool FileExists(const char* name);
// A loose file or a stored pack entry; null for a packed entry or none.
FileStream* OpenFileStream(const char* name);
void CloseFileStream(FileStream* stream);
