// Map folders written into a test's own directory, read through the game's
// file system, and drawn into a back buffer of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <cstring>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/tilepak.h"
#include "client/src/map/MapObjPool.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tools/formats/map/MapWriter.h"

namespace maptest {

// The bytes in a block of the game's allocator, as the file readers hand them over.
inline uint8_t* GameCopy(const mapfmt::Bytes& b) {
  auto* p = static_cast<uint8_t*>(MemAlloc(b.size() ? b.size() : 1));
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  return p;
}

inline Barrier* BarrierFrom(const mapfmt::WalkGrid& walk) {
  mapfmt::Bytes file = mapfmt::BarrierFile(walk);
  return Barrier::FromFile(GameCopy(file), file.size());
}

// A flat map folder "map\<name>": w x h tiles of pack 0 frame 1, a walk
// grid from `walk` (or none), and optional record files.
struct MapFolder {
  std::string name = "t";
  int w = 20, h = 15;
  bool withBarrier = true;
  std::vector<std::pair<int, int>> blockedCells;
  std::vector<mapfmt::Region> regions;
  std::vector<mapfmt::Chunk> chunks;
  std::vector<mapfmt::PlacedObject> objects;

  std::string Write(const testsupport::TempDir& dir) const {
    std::string rel = "map/" + name;
    std::filesystem::create_directories(dir.path() + "/" + rel);
    mapfmt::TileGrid tiles(w, h);
    for (auto& c : tiles.cells) c = {0, 1, 255, 255};
    mapfmt::WriteFile(dir.path() + "/" + rel + "/Tile.til", mapfmt::TileFile(tiles));
    if (withBarrier) {
      mapfmt::WalkGrid walk(w, h);
      for (auto [x, y] : blockedCells) walk.Block(x, y);
      mapfmt::WriteFile(dir.path() + "/" + rel + "/Barrier.bar", mapfmt::BarrierFile(walk));
    }
    mapfmt::WriteFile(dir.path() + "/" + rel + "/Regoin.lst", mapfmt::RegionFile(regions));
    mapfmt::WriteFile(dir.path() + "/" + rel + "/Chunk.ck", mapfmt::ChunkFile(chunks));
    mapfmt::WriteFile(dir.path() + "/" + rel + "/MapObj.obj", mapfmt::ObjectFile(objects));
    return "map\\" + name;
  }
};

// A test directory with the file system on it and the object pool made.
class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rendertest::UseTable(rendertest::Fmt::k565);
    InitFileSystem();
    MapObjPool::Instance();
  }
  void TearDown() override {
    MapObjPool::ReleaseInstance();
    ShutdownFileSystem();
  }
  testsupport::TempDir dir_;
};

}  // namespace maptest
