// The things on a map (effects, decorations, plots, ground items, numbers)
// on a map folder of the test's own: sprites of solid boxes, action files,
// tables written as text, a fake clock, the character with a hero, and the
// sound calls the code makes.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "client/src/map/EffectTable.h"
#include "client/src/map/ScreenEffect.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/Character.h"
#include "client/src/render/sprCache.h"
#include "platform/sys/clock.h"
#include "tests/map/MapFixture.h"
#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace thingstest {

inline uint16_t Colour(int r, int g, int b) { return spritewriter::Rgb565(r, g, b); }

// A sprite of `frames` boxes w x h, frame f filled with colour(f); with
// `hole`, the left half of the box's top row is see-through.
template <typename ColourOf>
void WriteBoxSprite(const std::string& path, int frames, int w, int h, int hotX, int hotY, ColourOf colour,
                    bool hole = false) {
  spritewriter::SpriteFile file;
  for (int f = 0; f < frames; ++f) {
    std::vector<uint16_t> px(static_cast<size_t>(w * h), colour(f));
    if (hole)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) px[static_cast<size_t>(y * w + x)] = 0x0001;
    file.frames.push_back(spritewriter::FrameFromPicture(w, h, px, 0x0001, hotX, hotY));
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(spritewriter::WriteFile(path, file));
}

// An action file of one clip "Action" (not looping): frame i lasts ms each;
// events at positions.
inline void WriteAct(const std::string& path, int frames, int ms,
                     const std::vector<std::pair<int, std::string>>& events = {}, bool loop = false) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(actwriter::ActFile::OneClip("Action", frames, ms, loop, events).WriteFile(path));
}

struct SoundLog {
  std::vector<std::string> calls;  // "op path x y"
  static void Watch(const SoundCall& c, void* user) {
    static_cast<SoundLog*>(user)->calls.push_back(std::string(c.op) + " " + c.path + " " + std::to_string(c.x) + " " +
                                                  std::to_string(c.y));
  }
};

// A 30 x 30 tile map "map\t" loaded, the character made with the hero on
// the map, the clock fake, sound calls logged.
class ThingsTest : public maptest::MapTest {
 protected:
  void SetUp() override {
    maptest::MapTest::SetUp();
    clock_ = new plat::ScopedFakeClock(100000);
    SetSoundCallWatcher(SoundLog::Watch, &sounds_);
    Character::Create();
    maptest::MapFolder folder;
    folder.w = folder.h = 30;
    ExtraMapFiles(folder);
    map_ = LoadMap(folder.Write(dir_).c_str());
    ASSERT_NE(map_, nullptr);
    map_->SetCamera(0, 0);
    g_character->map = map_;
  }
  void TearDown() override {
    if (g_character) g_character->map = nullptr;
    FreeMap(map_);
    Character::Destroy();
    SetSoundCallWatcher(nullptr, nullptr);
    delete clock_;
    // Background sprite reads go through the file system this test ends.
    while (!SpriteCache::Instance()->loader()->Idle()) usleep(1000);
    maptest::MapTest::TearDown();
  }
  virtual void ExtraMapFiles(maptest::MapFolder&) {}

  MapObj_Player* MakeHero(int x, int y) {
    MapObj_Player* hero = Map::CreatePlayer(map_, 1, 0);
    hero->SetPosition(x, y);
    hero->m_posX = x;
    hero->m_posY = y;
    hero->m_boxH = 60;
    g_character->hero = hero;
    return hero;
  }
  MapObj_Mob* MakeMonster(uint32_t id, int x, int y) {
    MapObj_Mob* m = Map::CreateMonster(map_, id, 0, 0, x, y);
    m->m_boxH = 40;
    return m;
  }
  // Waits for the sprite loader to finish a background load.
  static bool WaitLoaded(const SpriteHandle& h) {
    for (int i = 0; i < 400; ++i) {
      if (h.Get() && h.Get()->GetSprite()) return true;
      usleep(5000);
    }
    return false;
  }

  plat::ScopedFakeClock* clock_ = nullptr;
  SoundLog sounds_;
  Map* map_ = nullptr;
};

}  // namespace thingstest
