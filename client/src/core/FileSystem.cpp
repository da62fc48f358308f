#include "client/src/core/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/PtrArray.h"
#include "platform/fs/path.h"

PtrArray* g_packs = nullptr;
namespace {
PackError g_lastPackError = PackError::kNone;
}
PackError LastPackError() { return g_lastPackError; }
PtrArray* g_searchPaths = nullptr;

void InitFileSystem() {
  if (!g_packs) g_packs = PtrArray::Create();
  if (!g_searchPaths) g_searchPaths = PtrArray::Create();
  PtrArray::Add(g_searchPaths, MemStrDup(""));
}

void ShutdownFileSystem() {
  if (g_searchPaths) {
    for (int i = 0; i < g_searchPaths->count; ++i) MemFree(g_searchPaths->items[i]);
    PtrArray::Free(g_searchPaths);
    g_searchPaths = nullptr;
  }
  if (g_packs) {
    for (int i = 0; i < g_packs->count; ++i) ClosePack(static_cast<PackFile*>(g_packs->items[i]));
    PtrArray::Free(g_packs);
    g_packs = nullptr;
  }
}

void AddSearchPath(const char* path, bool atFront) {
  if (!path || !*path || !g_searchPaths) return;
  std::string prefix = path;
  if (prefix.back() != '\\') prefix += '\\';
  char* copy = MemStrDup(prefix.c_str());
  if (atFront)
    PtrArray::Insert(g_searchPaths, 0, copy);
  else
    PtrArray::Add(g_searchPaths, copy);
}

PackFile* OpenPack(const char* fileName, bool cache) {
  FILE* f = plat::fs::OpenFile(fileName, "rb");
  if (!f) return nullptr;
  std::fclose(f);
  auto* pack = static_cast<PackFile*>(MemAlloc(sizeof(PackFile)));
  if (!pack) return nullptr;
  pack->name = MemStrDup(fileName);
  return pack;
}

void ClosePack(PackFile* pack) {
  if (!pack) return;
  MemFree(pack->name);
  MemFree(pack);
}

bool MountPack(const char* fileName, bool cache) {
  PackFile* pack = OpenPack(fileName, cache);
  if (!pack) {
    g_lastPackError = PackError::kCannotOpen;
    return false;
  }
  g_lastPackError = PackError::kNone;
  if (!g_packs) g_packs = PtrArray::Create();
  PtrArray::Insert(g_packs, 0, pack);
  return true;
}

namespace {

uint8_t* ReadLoose(const std::string& name, size_t* length) {
  FILE* f = plat::fs::OpenFile(name, "rb");
  if (!f) return nullptr;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (size < 0) {
    std::fclose(f);
    return nullptr;
  }
  auto* data = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(size) + 1));
  size_t got = data ? std::fread(data, 1, static_cast<size_t>(size), f) : 0;
  std::fclose(f);
  if (!data) return nullptr;
  if (length) *length = got;
  return data;
}

}  // namespace

uint8_t* ReadWholeFile(const char* name, size_t* length, bool privateHandle) {
  if (!name) return nullptr;
  if (!g_searchPaths) return ReadLoose(name, length);
  for (int i = 0; i < g_searchPaths->count; ++i) {
    std::string path = static_cast<const char*>(g_searchPaths->items[i]);
    path += name;
    if (uint8_t* data = ReadLoose(path, length)) return data;
  }
  return nullptr;
}

void FreeFileData(void* data) { MemFree(data); }

bool FileExists(const char* name) {
  if (!name) return false;
  if (!g_searchPaths) return plat::fs::FileExists(name);
  for (int i = 0; i < g_searchPaths->count; ++i) {
    std::string path = static_cast<const char*>(g_searchPaths->items[i]);
    if (plat::fs::FileExists(path + name)) return true;
  }
  return false;
}
