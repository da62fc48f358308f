// The game stage's map change on the sample run folder: map 1 read from
// "data.pak", drawn through the stage's caches, compared with pictures the
// test paints whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/app/GameStage.h"
#include "client/src/app/StageTransition.h"
#include "client/src/core/InputDevice.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/ScreenTransition.h"
#include "platform/sys/clock.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/WeatherSystem.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/map/LayerSet.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/tilepak.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/sprCache.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tests/support/BuiltProgram.h"

namespace {

class SampleMap : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string cmd = std::string(SAMPLEDATA_PROGRAM) + " " + dir_.path() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    rendertest::UseTable(rendertest::Fmt::k565);
    InitFileSystem();
    ASSERT_TRUE(MountPack("data.pak", false));
    LoadTilePacks("Tile\\TileInfo.lst");
    ReloadMapList();
    MapObjPool::Instance();
    Character::Create();
  }
  void TearDown() override {
    GameStage::Exit();
    Character::Destroy();
    MapObjPool::ReleaseInstance();
    if (g_mapList) g_mapList->Free();
    g_mapList = nullptr;
    FreeTilePacks();
    for (Sprite* s : sprites_) FreeSprite(s);
    ShutdownFileSystem();
  }

  // The entered map's splash and reveal gone at once (their own test below).
  static void PassSplash() {
    LoadingSplash::Free();
    FreeStageTransition();
  }

  // The ground of the view painted cell by cell: the lower layer (black
  // where it has no tile), then the upper layer over it.
  void PaintGround(Bitmap16* target, const Map* map) {
    SetRenderTarget(target);
    SetClipRect(0, 0, target->width - 1, target->height - 1);
    size_t size = 0;
    uint8_t* file = ReadWholeFile("map\\sample1\\Tile.til", &size, false);
    ASSERT_NE(file, nullptr);
    const int w = 48, h = 36;
    ASSERT_EQ(size, 8u + 4u * w * h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const uint8_t* cell = file + 8 + 4 * (r * w + c);
        int x = c * 64 - map->m_cameraX, y = r * 64 - map->m_cameraY;
        if (x <= -64 || y <= -64 || x >= target->width || y >= target->height) continue;
        bool lower = cell[0] < g_tilePackCount && cell[1] != 0 && cell[1] != 255;
        if (lower)
          DrawSpriteFrame(g_tilePacks[cell[0]], cell[1], x, y, 256, 0);
        else
          FillRectAlpha(x, y, 64, 64, 0, 256);
        if (cell[2] < g_tilePackCount && cell[3] != 255) DrawSpriteFrame(g_tilePacks[cell[2]], cell[3], x, y, 256, 0);
      }
    FreeFileData(file);
    ResetRenderTarget();
  }

  // The whole picture: the ground, then every drawn object in order.
  void PaintWhole(Bitmap16* target, Map* map) {
    PaintGround(target, map);
    SetRenderTarget(target);
    SetClipRect(0, 0, target->width - 1, target->height - 1);
    for (int i = 0; i < map->m_drawList->count; ++i) {
      auto* o = static_cast<MapObj*>(map->m_drawList->items[i]);
      if (!map->IsHiddenFromView(o)) o->Draw(map->m_cameraX, map->m_cameraY, 256, o == map->m_highlighted, true);
    }
    ResetRenderTarget();
    PaintLayers(target, map);
  }

  // The map's ambient layers (map 1's leaves) where this frame's update put them.
  void PaintLayers(Bitmap16* target, const Map* map) {
    SetRenderTarget(target);
    SetClipRect(0, 0, target->width - 1, target->height - 1);
    map->m_layers->Draw();
    ResetRenderTarget();
  }

  // Frames of a monster: boxes with see-through holes and a soft edge.
  const Sprite* MonsterSprite() {
    spritewriter::SpriteFile file;
    for (int f = 0; f < 3; ++f) {
      spritewriter::Frame frame{24 + 8 * f, 40, 12 + 4 * f, 38, {}};
      for (int y = 0; y < 40; ++y) {
        spritewriter::Row row;
        row.push_back(spritewriter::RowItem::Skip(y % 5));
        std::vector<uint16_t> px(static_cast<size_t>(frame.width - y % 5 - 2),
                                 spritewriter::Rgb565(200 - 60 * f, 40 * f + y, 90));
        row.push_back(spritewriter::RowItem::Run(px));
        row.push_back(spritewriter::RowItem::Run({spritewriter::Rgb565(255, 255, 255)}, 100));
        frame.rows.push_back(row);
      }
      file.frames.push_back(frame);
    }
    std::vector<uint8_t> bytes = spritewriter::Encode(file);
    sprites_.push_back(LoadSpriteFromMemory(bytes.data(), bytes.size(), false));
    return sprites_.back();
  }

  static int Differences(const Bitmap16* a, const Bitmap16* b) {
    int n = 0;
    for (int y = 0; y < a->height; ++y)
      for (int x = 0; x < a->width; ++x) n += a->rows[y][x] != b->rows[y][x];
    return n;
  }

  testsupport::TempDir dir_;
  std::vector<Sprite*> sprites_;
};

TEST_F(SampleMap, MapChangeLoadsAndDrawsMapOne) {
  rendertest::Screen screen(800, 600, 0x1234);
  g_character->x = 700;
  g_character->y = 500;
  ASSERT_TRUE(GameStage::Init(0));
  EXPECT_FALSE(GameStage::ChangeMap(7)) << "no such map";
  ASSERT_TRUE(GameStage::ChangeMap(1));
  PassSplash();
  Map* map = GameStage::CurrentMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->m_id, 1);
  EXPECT_EQ(g_character->map, map);
  EXPECT_EQ(map->m_widthPx, 48 * 64);
  EXPECT_EQ(map->m_cameraX, 300);
  EXPECT_EQ(map->m_cameraY, 200);
  EXPECT_NE(RegionList::Find(&map->m_regions, 2), nullptr);
  // The wall along tile column 13 (x 864..879) with its one gap where the road crosses.
  EXPECT_TRUE(Barrier::IsLineBlocked(map->m_barrier, {800, 300}, {950, 300}));
  EXPECT_FALSE(Barrier::IsLineBlocked(map->m_barrier, {800, 18 * 64 + 30}, {950, 18 * 64 + 30}));
  EXPECT_TRUE(g_mapList->Find(2)->battle);

  GameStage::Update();
  GameStage::Draw();
  Bitmap16* expected = CreateBitmap16(800, 600, 0);
  PaintGround(expected, map);
  PaintLayers(expected, map);
  EXPECT_EQ(Differences(screen.bitmap(), expected), 0);
  FreeBitmap16(expected);

  // The character moved to map 2 by the server: the next update changes map.
  g_character->mapIndex = 2;
  GameStage::Update();
  ASSERT_NE(GameStage::CurrentMap(), nullptr);
  EXPECT_EQ(GameStage::CurrentMap()->m_id, 2);
}

TEST_F(SampleMap, EveryFrameEqualsAFullRepaint) {
  rendertest::Screen screen(800, 600, 0x1234);
  ASSERT_TRUE(GameStage::Init(0));
  ASSERT_TRUE(GameStage::ChangeMap(1));
  PassSplash();
  Map* map = GameStage::CurrentMap();
  const Sprite* sprite = MonsterSprite();
  std::mt19937 rng(21);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<MapObj_Mob*> mobs;
  for (uint32_t id = 1; id <= 40; ++id) {
    MapObj_Mob* m = Map::CreateMonster(map, id, 1, 0, rnd(0, 1500), rnd(0, 1200));
    m->SetSprite(sprite, rnd(0, 2));
    mobs.push_back(m);
  }
  Bitmap16* expected = CreateBitmap16(800, 600, 0);
  for (int frame = 0; frame < 60; ++frame) {
    int kind = rnd(0, 3);
    if (kind == 0) map->SetCamera(map->m_cameraX + rnd(-40, 40), map->m_cameraY + rnd(-40, 40));
    if (kind == 1) map->SetCamera(rnd(0, 1000), rnd(0, 800));
    for (MapObj_Mob* m : mobs) {
      if (rnd(0, 3) == 0) {
        m->m_walkX = std::clamp(m->m_x + rnd(-30, 30), 0, 3000);
        m->m_walkY = std::clamp(m->m_y + rnd(-30, 30), 0, 2200);
      }
      if (rnd(0, 9) == 0) m->SetSprite(sprite, rnd(0, 2));
    }
    GameStage::Update();
    GameStage::Draw();
    PaintWhole(expected, map);
    ASSERT_EQ(Differences(screen.bitmap(), expected), 0) << "frame " << frame;
  }
  FreeBitmap16(expected);
}

}  // namespace

namespace {
// The weather switch saved in the settings holds on every entry into the game.
TEST_F(SampleMap, EveryEntryAppliesTheSavedWeatherSwitch) {
  rendertest::Screen screen(800, 600, 0x1234);
  SystemConfig* cfg = SystemConfig::Instance();
  const uint8_t saved = cfg->weatherShown;
  for (uint8_t shown : {0, 1, 0}) {
    cfg->weatherShown = shown;
    ASSERT_TRUE(GameStage::Init(0));
    ASSERT_NE(WeatherSystem::Instance(), nullptr);
    EXPECT_EQ(WeatherSystem::Instance()->enabled(), shown != 0);
    GameStage::Exit();
  }
  cfg->weatherShown = saved;
}
}  // namespace

namespace {
// An entered map is first a splash (the wallpaper, a loading bar that fills
// with the time, a tip in yellow) that holds the input for 800 ms, then a
// reveal of the map that holds it as many steps as the frame rate.
TEST_F(SampleMap, AnEnteredMapShowsItsSplashThenItsReveal) {
  plat::ScopedFakeClock clock(10000);
  rendertest::Screen screen(800, 600, 0x1234);
  SetGlobalFonts(nullptr, LoadFont("middle.fnt"), nullptr, nullptr);
  ASSERT_NE(g_middleFont, nullptr);
  ASSERT_TRUE(GameStage::Init(0));
  ASSERT_TRUE(GameStage::ChangeMap(1));
  ASSERT_TRUE(LoadingSplash::Shown());
  EXPECT_TRUE(InputBlocked());
  Map* map = GameStage::CurrentMap();
  ASSERT_NE(map, nullptr);
  Bitmap16* ground = CreateBitmap16(800, 600, 0);
  PaintGround(ground, map);
  PaintLayers(ground, map);

  GameStage::Draw();
  EXPECT_GT(Differences(screen.bitmap(), ground), 800 * 600 / 2) << "the splash, not the map";
  const uint16_t yellow = MakeColor(227, 227, 0);
  int tipInk = 0;
  for (int y = 600 - 140; y < 600 - 140 + 20; ++y)
    for (int x = 0; x < 800; ++x) tipInk += screen.bitmap()->rows[y][x] == yellow;
  EXPECT_GT(tipInk, 20) << "the tip under the bar";

  clock.Advance(799);
  GameStage::Update();
  EXPECT_TRUE(LoadingSplash::Shown());
  EXPECT_EQ(g_stageTransition, nullptr);
  clock.Advance(1);
  GameStage::Update();
  EXPECT_FALSE(LoadingSplash::Shown());
  ASSERT_NE(g_stageTransition, nullptr);
  EXPECT_TRUE(InputBlocked()) << "the reveal holds the input too";
  const int kind = g_stageTransition->kind;
  EXPECT_TRUE(kind == 7 || kind == 9 || kind == 10 || kind == 11 || kind == 12) << kind;

  // As many steps as the configured frame rate, then the map as it is.
  const int fps = SystemConfig::Instance()->fps;
  int steps = 1;
  for (; g_stageTransition && steps < 2 * fps; ++steps) GameStage::Update();
  EXPECT_EQ(g_stageTransition, nullptr);
  EXPECT_GE(steps, fps);
  EXPECT_LE(steps, fps + 1);
  EXPECT_FALSE(InputBlocked());
  GameStage::Draw();
  PaintGround(ground, map);
  PaintLayers(ground, map);
  EXPECT_EQ(Differences(screen.bitmap(), ground), 0);
  FreeBitmap16(ground);
  FreeFont(g_middleFont);
  SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
}
}  // namespace

namespace {
// Entering the game frees the sprites nobody holds any more (the login
// screen's); the ones still held stay.
TEST_F(SampleMap, EnteringTheGameFreesTheReleasedSprites) {
  rendertest::Screen screen(800, 600, 0x1234);
  SpriteCache* cache = SpriteCache::Instance();
  auto released = [cache] {
    int n = 0;
    for (int b = 0; b < 8; ++b) n += cache->GetBucket(b)->ReleasedCount();
    return n;
  };
  SpriteHandle held("login\\kept.spr", false);
  {
    SpriteHandle gone[3];
    gone[0].Load("login\\bg0.spr", false);
    gone[1].Load("login\\bg1.spr", false);
    gone[2].Load("login\\bg2.spr", false);
  }
  ASSERT_GE(released(), 3);
  auto find = [cache](const char* name) {
    const uint32_t hash = static_cast<uint32_t>(HashSpriteName(name));
    return cache->GetBucket(hash & 7)->Find(name, hash);
  };
  ASSERT_NE(find("login\\bg0.spr"), nullptr);
  ASSERT_TRUE(GameStage::Init(0));
  for (const char* name : {"login\\bg0.spr", "login\\bg1.spr", "login\\bg2.spr"})
    EXPECT_EQ(find(name), nullptr) << name;
  EXPECT_EQ(find("login\\kept.spr"), held.entry());
  GameStage::Exit();
}
}  // namespace
