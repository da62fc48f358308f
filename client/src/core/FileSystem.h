// Data files by name: loose files under the search paths, then the entries
// of the mounted packs.
#pragma once
#include <cstddef>
#include <cstdint>

struct PtrArray;

struct PackFile {
  char* name = nullptr;  // as given to OpenPack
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
PackFile* OpenPack(const char* fileName, bool cache);
void ClosePack(PackFile* pack);

// The whole content in a new buffer of exactly its length (no terminator);
// null when the file is found nowhere. Freed with FreeFileData.
uint8_t* ReadWholeFile(const char* name, size_t* length, bool privateHandle);
void FreeFileData(void* data);
bool FileExists(const char* name);
