// Every monster the sample world's scenes place on map 1, everywhere along
// its walk, can be struck by a hero who clicks it from any side: the
// client's own attack step picks the point to walk to, its path search
// walks the hero there on the walk grid as the sample writes it, and once
// there the hero stands within reach with a free line to the monster. A
// monster that stands just beyond a wall from the hero's side would have
// the hero walk to the near side of the wall and stand there for good.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "client/src/core/FileSystem.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/MTFindPath.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/player/Character.h"
#include "platform/sys/clock.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/TempDir.h"

namespace {

// The monsters the sample world's scenes place on map 1, as the scripted
// server places them: a walk runs from `from` to `to` and back, a standing
// monster has both ends alike.
struct Placed {
  const char* who;
  GeoPoint from, to;
  uint8_t subKind;
};
constexpr Placed kMonsters[] = {
    {"village walker ghoul", {1020, 860}, {1070, 860}, 0},
    {"village guard ghoul", {1340, 980}, {1340, 980}, 2},
    {"village bandit", {1260, 780}, {1260, 780}, 0},
    {"auto-play scarecrow east", {1380, 940}, {1380, 940}, 0},
    {"auto-play scarecrow west", {980, 1000}, {980, 1000}, 0},
    {"auto-play scarecrow south", {1260, 1140}, {1260, 1140}, 0},
    {"grey wolf", {1500, 900}, {1500, 900}, 0},
    {"far grey wolf", {1800, 900}, {1800, 900}, 0},
    {"wolf king", {1200, 1100}, {1200, 1100}, 2},
};

constexpr uint32_t kHeroId = 1, kMonsterId = 700;
constexpr int kFrameMs = 40, kStepPx = 8;  // a running hero: 200 px a second

class MonsterReach : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + dir_.path() + " >/dev/null 2>&1").c_str()), 0);
    InitFileSystem();
    ASSERT_TRUE(MountPack("data.pak", false));
    MapObjPool::Instance();
    Character::Create();
    map_ = LoadMap("map\\sample1");
    ASSERT_NE(map_, nullptr);
    map_->m_id = 1;
    g_character->map = map_;
    g_character->mapIndex = 1;
    g_character->id = kHeroId;
    hero_ = Map::CreatePlayer(map_, kHeroId, 0);
    ASSERT_NE(hero_, nullptr);
    g_character->hero = hero_;
    monster_ = Map::CreateMonster(map_, kMonsterId, 0, 0, 0, 0);
    ASSERT_NE(monster_, nullptr);
  }
  void TearDown() override {
    if (g_character) {
      g_character->ClearAttackTarget();
      MoveTarget::Free(g_character->movePath);
      g_character->movePath = nullptr;
    }
    FreeMap(map_);
    Character::Destroy();
    MapObjPool::ReleaseInstance();
    ShutdownFileSystem();
  }

  // The hero stands at `start`, the monster at `aim`; a click on the
  // monster, then frames of the attack step with the hero walking the
  // client's paths. True once the hero strikes; `trail` tells where the
  // hero stood and walked.
  bool StrikesFrom(GeoPoint start, GeoPoint aim, uint8_t subKind, std::string* trail) {
    Character* c = g_character;
    c->ClearAttackTarget();
    MoveTarget::Free(c->movePath);
    c->movePath = nullptr;
    c->lastMoveTarget[0] = c->lastMoveTarget[1] = -1;
    c->lastMoveTime = 0;
    c->nextAttackTime = 0;
    hero_->PlaceAt(start.x, start.y);
    hero_->SetAction(0);
    monster_->m_subKind = subKind;
    monster_->SetPosition(aim.x, aim.y);
    std::ostringstream out;
    out << "from " << start.x << "," << start.y;
    c->ClickObject(monster_);
    if (!c->attackTarget) {
      *trail = out.str() + ": the click set no target";
      return false;
    }
    int idle = 0, legs = 0;
    for (int frame = 0; frame < 1500 && idle < 25; ++frame) {
      clock_.Advance(kFrameMs);
      c->x = hero_->m_posX, c->y = hero_->m_posY;
      c->UpdateMovePath();
      c->UpdateAttack();
      if (c->attackStarted) {
        out << " struck from " << hero_->m_posX << "," << hero_->m_posY;
        *trail = out.str();
        return true;
      }
      // A search handed to the map's worker: the hero waits for its answer.
      for (int asked = 0; asked < 10 && c->movePath && c->movePath->pending; ++asked) {
        if (!map_->m_pathWorker->WaitForResult(c->movePath->pending, 10000)) {
          *trail = out.str() + ": no path answer";
          return false;
        }
        c->UpdateMovePath();
      }
      const bool walking = hero_->m_state == 1 || hero_->m_state == 2;
      if (walking) {
        hero_->MoveStep(kStepPx);
        if (hero_->Arrived()) {
          hero_->SetAction(0);
          if (++legs <= 6) out << " -> " << hero_->m_posX << "," << hero_->m_posY;
        }
      }
      idle = walking ? 0 : idle + 1;
    }
    out << " stands at " << hero_->m_posX << "," << hero_->m_posY;
    *trail = out.str();
    return false;
  }

  testsupport::TempDir dir_;
  plat::ScopedFakeClock clock_{100000};
  Map* map_ = nullptr;
  MapObj_Player* hero_ = nullptr;
  MapObj_Mob* monster_ = nullptr;
};

TEST_F(MonsterReach, EverySampleMonsterCanBeStruckFromEverySideAlongItsWalk) {
  const Barrier* walk = map_->m_barrier;
  ASSERT_NE(walk, nullptr);
  for (const Placed& m : kMonsters) {
    const int length = static_cast<int>(std::hypot(m.to.x - m.from.x, m.to.y - m.from.y));
    for (int along = 0; along <= length; along += 10) {
      const GeoPoint aim = length ? PointAlongLine(m.from.x, m.from.y, m.to.x, m.to.y, along) : m.from;
      ASSERT_FALSE(Barrier::IsBlocked(walk, aim.x, aim.y)) << m.who << " stands on blocked ground";
      // Eight sides, near and far; a start on blocked ground moves out to open ground.
      for (int side = 0; side < 8; ++side) {
        for (int distance : {100, 240}) {
          const double angle = side * M_PI / 4;
          GeoPoint start{};
          for (int d = distance; d < distance + 200; d += 8) {
            start = {aim.x + static_cast<int>(std::lround(d * std::cos(angle))),
                     aim.y + static_cast<int>(std::lround(d * std::sin(angle)))};
            if (!Barrier::IsBlocked(walk, start.x, start.y)) break;
          }
          std::string trail;
          EXPECT_TRUE(StrikesFrom(start, aim, m.subKind, &trail))
              << m.who << " at " << aim.x << "," << aim.y << " never struck: " << trail;
        }
      }
    }
  }
}

}  // namespace
