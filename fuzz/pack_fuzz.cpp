// Pack files: the bytes are written to a file, mounted, and every entry of
// every folder is looked up and read into a buffer of exactly its size.
// fuzz-links: client_core
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/pack_fuzz_" + std::to_string(getpid()) + ".pak";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  InitFileSystem();
  for (bool cache : {false, true}) {
    if (!MountPack(path.c_str(), cache)) break;
    auto* pack = static_cast<PackFile*>(g_packs->items[0]);
    for (int i = 0; i < pack->folders->count; ++i) {
      auto* folder = static_cast<PackFolder*>(pack->folders->items[i]);
      for (int j = 0; j < folder->entries->count; ++j) {
        auto* entry = static_cast<PackEntry*>(folder->entries->items[j]);
        std::string name = std::string(folder->name) + "\\" + entry->name;
        // Every entry is found by its folder and name, unless a backslash in
        // its own name moves the split (the packs' rules).
        if (folder->name[0] && !std::strchr(entry->name, '\\') && FindPackEntryInPacks(name.c_str()) == nullptr)
          __builtin_trap();
        if (entry->unpackedSize > (16u << 20)) continue;  // a lying size: not worth the memory here
        size_t length = 0;
        uint8_t* bytes = ReadWholeFile(name.c_str(), &length, j % 2 == 1);
        FreeFileData(bytes);
        if (FileStream* s = OpenFileStream(name.c_str())) CloseFileStream(s);
      }
    }
    ShutdownFileSystem();
    InitFileSystem();
  }
  ShutdownFileSystem();
  unlink(path.c_str());
  return 0;
}
