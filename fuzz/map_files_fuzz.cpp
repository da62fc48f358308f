// The map folder's record files from outside bytes. The first byte chooses
// the file the rest becomes ("Tile.til", "Barrier.bar", "Regoin.lst",
// "Chunk.ck", "MapObj.obj" or "Tile\TileInfo.lst"); the others hold small
// valid contents. The map is loaded, searched, drawn and freed.
// fuzz-links: client_map
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/findpath.h"
#include "client/src/map/map.h"
#include "client/src/map/tilepak.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"

namespace {

void Put(const std::string& path, const void* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// Appends the value least significant byte first, whatever the host's byte order: 3 becomes 03 00
// 00 00. The cast to unsigned keeps the shift well defined for negative values.
void Put32(std::string& s, int32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A 3 x 2 tile map of pack 0 frame 1, open, no records.
void WriteDefaults(const std::string& dir) {
  std::string tiles, barrier, empty;
  Put32(tiles, 3);
  Put32(tiles, 2);
  // The explicit length 4 is needed because the record starts with a zero byte; a plain C string
  // would end there and append nothing.
  for (int i = 0; i < 6; ++i) tiles += std::string("\x00\x01\xFF\xFF", 4);
  Put32(barrier, 3);
  Put32(barrier, 2);
  barrier += std::string(2 * 8, '\0');
  Put32(empty, 0);
  Put(dir + "/map/f/Tile.til", tiles.data(), tiles.size());
  Put(dir + "/map/f/Barrier.bar", barrier.data(), barrier.size());
  for (const char* name : {"Regoin.lst", "Chunk.ck", "MapObj.obj"}) Put(dir + "/map/f/" + name, empty.data(), empty.size());
  Put(dir + "/Tile/TileInfo.lst", empty.data(), empty.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once per process. It moves into a private temporary folder, so the relative paths used
  // below resolve there; if that fails the result stays null and every input returns at once.
  static Bitmap16* back = [] {
    // A writable array because mkdtemp fills in the X's in place, and static so that the exit
    // handler, which captures nothing, can still name the folder.
    static char dir[] = "/tmp/map_fuzz_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return static_cast<Bitmap16*>(nullptr);
    std::atexit([] { std::filesystem::remove_all(dir); });
    mkdir("map", 0700);
    mkdir("map/f", 0700);
    mkdir("Tile", 0700);
    InitFileSystem();
    MapObjPool::Instance();
    g_pixelOps = &g_pixelOps565;
    g_screenWidth = 64;
    g_screenHeight = 48;
    return CreateBitmap16(64, 48, 0);
  }();
  if (!back || size < 1) return 0;
  // Rewritten for each input, since the previous one replaced one of these files. This has to come
  // before the chosen file is put in place, or the defaults would overwrite it.
  WriteDefaults(".");
  static const char* const kFiles[] = {"map/f/Tile.til",  "map/f/Barrier.bar", "map/f/Regoin.lst",
                                       "map/f/Chunk.ck", "map/f/MapObj.obj",  "Tile/TileInfo.lst"};
  // A first byte of 8 gives index 2, "Regoin.lst". An input of one byte leaves the chosen file
  // empty.
  Put(kFiles[data[0] % 6], data + 1, size - 1);
  LoadTilePacks("Tile\\TileInfo.lst");
  if (Map* map = LoadMap("map\\f")) {
    SetRenderTarget(back);
    SetClipRect(0, 0, 63, 47);
    DrawTiles(map->m_tiles, 10, 5, 64, 48);
    // The fourth point is negative on both axes, so the polygon code also meets coordinates below
    // zero.
    const GeoPoint pts[6] = {{1, 1}, {150, 3}, {90, 120}, {-1, -1}, {3, 100}, {190, 127}};
    Barrier::SetBlockPolygon(map->m_barrier, 1, pts);
    Barrier::IsLineBlocked(map->m_barrier, {5, 5}, {180, 120});
    FreeGridPath(Map::FindPath(map->m_barrier, {5, 5}, {180, 120}, -1, false));
    RegionList::Find(&map->m_regions, 1);
    FreeMap(map);
  }
  // Stands outside the map's block so that the packs are released even when the map fails to load.
  FreeTilePacks();
  return 0;
}
