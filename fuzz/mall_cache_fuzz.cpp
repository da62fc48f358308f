// The item mall's catalogue cache "Config\MallItem.txt" from outside bytes:
// the scrambled text and its two key bytes, unscrambled, checked and read as
// INI sections of goods.
// fuzz-links: client_app
#include <cstddef>
#include <cstdint>

#include "client/src/core/FileSystem.h"
#include "client/src/windows/npc/ShangchengMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ShangchengMenu* mall = [] {
    InitFileSystem();
    return ShangchengMenu::Create();
  }();
  mall->goods.clear();
  mall->stamp = 0;
  mall->LoadCacheBytes(data, size);
  return 0;
}
