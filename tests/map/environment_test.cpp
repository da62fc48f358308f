// Environment effects (main 96): drifting, scattered and centred effects
// from "Effect_W\weather.txt" on a map with a followed hero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/map/Entironment.h"
#include "client/src/net/protocol.h"
#include "client/src/render/ActionPlayer.h"
#include "tests/map/ThingsFixture.h"

namespace {

using thingstest::Colour;

// Each test starts from one table of four effects, a followed hero and a clock that Step moves on.
// The table is a global that effects are looked up in, so SetUp loads it before a test adds any,
// and TearDown frees it and clears the pointer for the next test.
class EnvironmentTest : public thingstest::ThingsTest {
 protected:
  void SetUp() override {
    thingstest::ThingsTest::SetUp();
    dir_.Write("Effect_W/weather.txt",
               "[cloud]\ntype=0\nname=cloud\ncount=1\nspeed=100\ninterval=300\nmovespace=4\n"
               "[flash]\ntype=1\nname=flash\ncount=2\ndirect=3\ninterval=500\n"
               "[sun]\ntype=2\nname=sun\ncount=1\ndirect=1\ninterval=10\n"
               "[odd]\ntype=7\nname=odd\n");
    // Pictures are named after the entry: one number per variant, so count=2 needs flash1 and
    // flash2, and the ending zi for the second picture of a centred effect.
    for (const char* s : {"cloud1", "flash1", "flash2", "sun1", "sunzi"})
      thingstest::WriteBoxSprite(dir_.path() + "/Effect_W/" + s + ".spr", 4, 8, 8, 4, 4,
                                 [](int f) { return Colour(40 * f + 20, 200, 90); });
    thingstest::WriteAct(dir_.path() + "/Effect_W/cloud.Act", 1, 100, {}, true);
    thingstest::WriteAct(dir_.path() + "/Effect_W/flash.Act", 2, 100);
    thingstest::WriteAct(dir_.path() + "/Effect_W/sun.Act", 4, 50);
    g_weatherTable = LoadWeatherTable("Effect_W\\weather.txt");
    hero_ = MakeHero(500, 400);
    map_->m_followed = hero_;
    env_ = map_->m_environment;
  }
  void TearDown() override {
    FreeWeatherTable(g_weatherTable);
    g_weatherTable = nullptr;
    thingstest::ThingsTest::TearDown();
  }
  // Sub 0 adds and sub 1 removes an effect, with its type in the single byte after the header. The
  // result tells whether the environment took the packet, not whether an effect changed: adding a
  // type with no entry still gives true.
  bool Packet(int sub, int type) {
    uint8_t frame[16] = {};
    WriteFrameHeader(frame, 1, 96, static_cast<uint8_t>(sub));
    frame[kFrameHeaderSize] = static_cast<uint8_t>(type);
    return env_->OnPacket(frame, kFrameHeaderSize + 1);
  }
  // The clock moves first, so Update already sees the new time: Step(300) completes a 300 ms
  // interval in one call.
  void Step(int ms) {
    clock_->Advance(static_cast<uint32_t>(ms));
    env_->Update(map_->m_cameraX, map_->m_cameraY);
  }

  MapObj_Player* hero_ = nullptr;
  Entironment* env_ = nullptr;
};

TEST_F(EnvironmentTest, TableKeepsEntriesInFileOrder) {
  ASSERT_EQ(g_weatherTable->count, 4);
  auto* flash = static_cast<WeatherEntry*>(g_weatherTable->items[1]);
  EXPECT_STREQ(flash->name, "flash");
  EXPECT_EQ(flash->type, 1);
  EXPECT_EQ(flash->direct, 3);
  EXPECT_EQ(flash->interval, 500);
}

TEST_F(EnvironmentTest, SameTypeTwiceRunsTwoEffectsAndOneRemoveTakesTheFirst) {
  EXPECT_TRUE(Packet(0, 0));
  Step(1);
  EXPECT_TRUE(Packet(0, 0));
  ASSERT_EQ(env_->EffectCount(), 2);
  EnvironmentEffect* second = env_->EffectAt(1);
  EXPECT_TRUE(Packet(1, 0));
  ASSERT_EQ(env_->EffectCount(), 1);
  EXPECT_EQ(env_->EffectAt(0), second);
  // Nothing of a type that is not running, no entry of a type, or a
  // behaviour outside 0..2; other subs are not the environment's.
  EXPECT_TRUE(Packet(1, 1));
  EXPECT_TRUE(Packet(0, 9));
  EXPECT_TRUE(Packet(0, 7));
  EXPECT_EQ(env_->EffectCount(), 1);
  EXPECT_FALSE(Packet(2, 0));
}

TEST_F(EnvironmentTest, DriftingPiecesComeFromTheEdgesAndGoFarFromTheHero) {
  ASSERT_TRUE(env_->Add(0));
  EnvironmentEffect* cloud = env_->EffectAt(0);
  for (int i = 0; i < 5; ++i) Step(300);
  ASSERT_EQ(cloud->PieceCount(), 5);  // one a 300 ms interval
  for (int i = 0; i < cloud->PieceCount(); ++i) EXPECT_EQ(cloud->PieceAt(i)->variant, 1);  // count 1
  // The newest piece starts just outside the view, on the side it comes from.
  const EnvironmentPiece* last = cloud->PieceAt(4);
  const int L = map_->m_cameraX - 20, R = map_->m_cameraX + map_->m_viewW + 20;
  const int T = map_->m_cameraY - 20, B = map_->m_cameraY + map_->m_viewH + 20;
  EXPECT_TRUE(last->x == L || last->x == R || last->y == T || last->y == B) << last->x << "," << last->y;
  const int before = cloud->PieceCount();
  EnvironmentPiece* far = cloud->PieceAt(0);
  // The piece stands exactly 1600 px from the hero. With speed=100 it moves once 100 ms have
  // passed since lastMove, and movespace=4 then takes it to 1604, past the limit.
  far->x = hero_->m_x + 1600;
  far->direction = 6;  // right
  far->lastMove = clock_->Milliseconds();
  // Puts off the next birth, since a new cloud during the two steps would hide the loss of this
  // one in the count.
  far->effect->nextTime = clock_->Milliseconds() + 100000;
  Step(99);  // not yet moved: 1600 is not more than 1600
  EXPECT_EQ(cloud->PieceCount(), before);
  EXPECT_EQ(cloud->PieceAt(0), far);
  Step(1);  // moved 4 px right
  EXPECT_EQ(cloud->PieceCount(), before - 1);
  env_->Draw(256);
}

TEST_F(EnvironmentTest, ScatteredPiecesComeAtTheIntervalAndTheEffectEndsAfterTheLast) {
  ASSERT_TRUE(env_->Add(1));
  EnvironmentEffect* flash = env_->EffectAt(0);
  std::vector<uint32_t> born;
  const uint32_t start = clock_->Milliseconds();
  // Steps of 10 ms divide the 500 ms interval evenly, so the birth times can be compared exactly.
  // The 3000 ms bound ends the loop even if the effect does not end.
  for (int t = 0; t < 3000 && env_->EffectCount() == 1; t += 10) {
    const int created = flash->created;
    Step(10);
    // The effect count is tested first: once the environment has dropped the effect, flash must
    // not be read.
    if (env_->EffectCount() == 1 && flash->created != created) born.push_back(clock_->Milliseconds() - start);
  }
  // direct=3 is the number of pieces the scattered effect makes, while count=2 is its number of
  // picture variants.
  ASSERT_EQ(born.size(), 3u);
  EXPECT_EQ(born[1] - born[0], 500u);
  EXPECT_EQ(born[2] - born[1], 500u);
  EXPECT_EQ(env_->EffectCount(), 0);
  // The last one's action (two frames of 100 ms) played out first.
  EXPECT_GE(clock_->Milliseconds() - start, born[2] + 200);
  EXPECT_LE(clock_->Milliseconds() - start, born[2] + 300);
}

TEST_F(EnvironmentTest, ScatteringInANarrowViewPlacesAtTheMargin) {
  map_->m_viewW = 150;
  map_->m_viewH = 120;
  ASSERT_TRUE(env_->Add(1));
  Step(10);
  ASSERT_EQ(env_->EffectAt(0)->PieceCount(), 1);
  EnvironmentPiece* p = env_->EffectAt(0)->PieceAt(0);
  EXPECT_EQ(p->x, map_->m_cameraX + 100);
  EXPECT_EQ(p->y, map_->m_cameraY + 100);
}

TEST_F(EnvironmentTest, CentredPieceStandsMidScreenAndFadesItsSecondPicture) {
  rendertest::Screen screen(400, 300);
  map_->SetCamera(0, 0);
  ASSERT_TRUE(env_->Add(2));
  Step(20);
  EnvironmentEffect* sun = env_->EffectAt(0);
  ASSERT_EQ(sun->PieceCount(), 1);
  EnvironmentPiece* p = sun->PieceAt(0);
  EXPECT_EQ(p->x, map_->m_cameraX + 200);
  EXPECT_EQ(p->y, map_->m_cameraY + 150);
  env_->Draw(256);
  EXPECT_NE(screen.At(200, 150), 0);
  // Four frames of 50 ms take about 200 ms, so 20 steps of 50 ms are ample. Drawing on each pass
  // takes the later frames through Draw as well.
  for (int i = 0; i < 20 && env_->EffectCount() > 0; ++i) {
    Step(50);
    env_->Draw(256);
  }
  EXPECT_EQ(env_->EffectCount(), 0);
}

TEST_F(EnvironmentTest, CentredPieceWithoutItsSecondPictureIsNotCounted) {
  // SetUp has already loaded a table, so that one is freed before the pointer is replaced;
  // TearDown frees the new one.
  FreeWeatherTable(g_weatherTable);
  dir_.Write("Effect_W/weather.txt", "[moon]\ntype=2\nname=moon\ncount=1\ndirect=1\ninterval=10\n");
  thingstest::WriteBoxSprite(dir_.path() + "/Effect_W/moon1.spr", 1, 8, 8, 4, 4, [](int) { return Colour(9, 9, 9); });
  thingstest::WriteAct(dir_.path() + "/Effect_W/moon.Act", 4, 50);
  g_weatherTable = LoadWeatherTable("Effect_W\\weather.txt");
  ASSERT_TRUE(env_->Add(2));
  Step(20);
  // Both steps pass the 10 ms interval, yet created stays 0, so direct=1 is not used up and the
  // effect keeps running without a piece.
  Step(20);
  ASSERT_EQ(env_->EffectCount(), 1);
  EXPECT_EQ(env_->EffectAt(0)->PieceCount(), 0);
  EXPECT_EQ(env_->EffectAt(0)->created, 0);
}

}  // namespace
