/*
 * Looks sprites up by file name and loads each on first use. The cache owns them, so pointers from
 * GetMapSprite must not be used after FreeMapSprites.
 */
#include "client/src/map/MapSprite.h"

#include <map>
#include <string>

#include "client/src/render/Sprite.h"

namespace {
std::map<std::string, Sprite*>& Cache() {
  static std::map<std::string, Sprite*> cache;
  return cache;
}
}  // namespace

const Sprite* GetMapSprite(const char* file) {
  if (!file || !*file) return nullptr;
  auto& cache = Cache();
  auto it = cache.find(file);
  if (it != cache.end()) return it->second;
  Sprite* s = LoadSprite(file, false);
  if (s) cache.emplace(file, s);
  return s;
}

void FreeMapSprites() {
  for (auto& [name, sprite] : Cache()) FreeSprite(sprite);
  Cache().clear();
}
