// A map's ambient layers and the weather: parallax, frozen layers off the
// screen, wrapping, the rain picture, the map's weather and the switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/src/map/LayerSet.h"
#include "client/src/map/ParticleSystem.h"
#include "client/src/map/WeatherSystem.h"
#include "client/src/media/Sound.h"
#include "platform/audio/audio.h"
#include "tests/map/ThingsFixture.h"
#include "tools/formats/psi/PsiWriter.h"

namespace {

using thingstest::Colour;

const uint16_t kLeaf = Colour(255, 0, 0);

// The leaf is 2 x 2 with its hot spot at 0, 0, so a particle's own screen point is the sprite's
// top left pixel and can be tested for colour.
class AtmosphereTest : public thingstest::ThingsTest {
 protected:
  void SetUp() override {
    thingstest::ThingsTest::SetUp();
    thingstest::WriteBoxSprite(dir_.path() + "/fx/leaf.spr", 1, 2, 2, 0, 0, [](int) { return kLeaf; });
  }
  // One section per layer, e.g. "x=1\nz=1\n...".
  LayerSet* Layers(const std::string& sections) {
    dir_.Write("fx/Layers.ini", sections);
    return LayerSet::Load("fx\\Layers.ini");
  }
};

TEST_F(AtmosphereTest, DepthOneWithoutDriftKeepsParticlesOnTheirMapPoints) {
  rendertest::Screen screen(200, 150);
  std::srand(7);
  LayerSet* set = Layers("[a]\nx=1\ny=1\nw=4\nh=3\nz=1\ncnt=40\nsprname=fx\\leaf.spr\n");
  ASSERT_EQ(set->Count(), 1);
  const AmbientLayer* layer = set->At(0);
  // Ranges are given in tiles of 64 pixels: w=4 makes 256.
  EXPECT_EQ(layer->rangeW(), 256);
  for (auto [cx, cy] : {std::pair{0, 0}, std::pair{40, 30}, std::pair{120, 64}}) {
    clock_->Advance(100);
    set->Update(cx, cy);
    set->Draw();
    EXPECT_FALSE(layer->visible().empty()) << cx << "," << cy;
    for (const AmbientPoint* p : layer->visible()) {
      // The layer starts at tile 1, which is pixel 64, and at depth 1 the camera is subtracted in
      // full. A particle at x 10 under camera x 40 shows at 64 + 10 - 40 = 34.
      const int sx = 64 + static_cast<int>(p->x) - cx, sy = 64 + static_cast<int>(p->y) - cy;
      // The visible list may hold particles beyond the screen's edge, where there is no pixel to
      // read.
      if (sx >= 0 && sx < 200 && sy >= 0 && sy < 150) {
        EXPECT_EQ(screen.At(sx, sy), kLeaf) << cx << "," << cy;
      }
    }
  }
  LayerSet::Free(set);
}

TEST_F(AtmosphereTest, HalfDepthScrollsAtHalfSpeed) {
  rendertest::Screen screen(200, 150);
  LayerSet* set = Layers("[a]\nw=8\nh=8\nz=0.5\ncnt=4\nsprname=fx\\leaf.spr\n");
  ASSERT_EQ(set->Count(), 1);
  set->Update(0, 0);
  EXPECT_EQ(set->At(0)->scrollX(), 0);
  set->Update(100, 60);
  // The scroll is the camera position times the depth: 100 x 0.5 = 50, and 60 x 0.5 = 30 below.
  EXPECT_EQ(set->At(0)->scrollX(), 50);
  EXPECT_EQ(set->At(0)->scrollY(), 30);
  LayerSet::Free(set);
}

TEST_F(AtmosphereTest, LayerBelowTheScreenFreezesUntilReached) {
  rendertest::Screen screen(200, 150);
  // The layer begins at 10 x 64 = 640 pixels, far below the 150 rows of the screen. Its drift is
  // in pixels per millisecond, so one second would move a particle by 10 if the layer were not
  // frozen.
  LayerSet* set = Layers("[low]\ny=10\nw=3\nh=3\nz=1\nvx=0\nvy=0.01\ncnt=3\nsprname=fx\\leaf.spr\n");
  ASSERT_EQ(set->Count(), 1);
  const AmbientLayer* layer = set->At(0);
  const float y0 = layer->particles()[0].y;
  clock_->Advance(1000);
  set->Update(0, 0);
  EXPECT_EQ(layer->particles()[0].y, y0);
  EXPECT_TRUE(layer->visible().empty());
  clock_->Advance(1000);
  set->Update(0, 640 - 150);  // the screen's bottom edge touches the layer
  EXPECT_NE(layer->particles()[0].y, y0);
  LayerSet::Free(set);
}

TEST_F(AtmosphereTest, DriftWrapsAtTheFarEdgeOnly) {
  rendertest::Screen screen(200, 150);
  LayerSet* set = Layers("[a]\nw=1\nh=1\nz=1\nvx=0.1\ncnt=5\nsprname=fx\\leaf.spr\n");
  ASSERT_EQ(set->Count(), 1);
  clock_->Advance(700);  // 70 px: past the 64-pixel range from anywhere in it
  set->Update(0, 0);
  // Wrapping puts a particle back at 0 and does not carry the excess over. One that started at 30
  // reaches 100 and lands on 0, not on 100 - 64 = 36.
  for (const AmbientPoint& p : set->At(0)->particles()) EXPECT_EQ(p.x, 0);
  LayerSet::Free(set);
}

TEST_F(AtmosphereTest, LayersThatCannotShowAreLeftOut) {
  rendertest::Screen screen(200, 150);
  // No range to scatter in, no sprite, a sprite that is not there, no keys.
  LayerSet* set = Layers(
      "[flat]\nw=4\nh=4\nz=0\ncnt=5\nsprname=fx\\leaf.spr\n[nosprite]\nw=4\nh=4\nz=1\ncnt=5\n"
      "[missing]\nw=4\nh=4\nz=1\ncnt=5\nsprname=fx\\none.spr\n[empty]\n[ok]\nw=2\nh=2\nz=1\ncnt=2\nsprname=fx\\leaf.spr\n");
  // Just [ok] is left. Every other section lacks something needed for drawing, and such a section
  // does not spoil those after it.
  EXPECT_EQ(set->Count(), 1);
  set->Update(0, 0);
  set->Draw();
  LayerSet::Free(set);
  // A missing file gives an empty set and not null, so callers can update and free it like any
  // other.
  LayerSet* none = LayerSet::Load("fx\\nothere.ini");
  EXPECT_EQ(none->Count(), 0);
  none->Update(0, 0);
  LayerSet::Free(none);
}

// ---- weather

std::string Wav() {
  // 4410 samples of two bytes, which is 0.2 seconds at 22050 per second.
  std::string samples(4410 * 2, '\x10');
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // The 16 bytes of a plain PCM format: one channel, 22050 samples per second, 44100 bytes per
  // second, 2 bytes per sample, 16 bits.
  std::string fmt = u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) + u16(16);
  std::string body = "WAVEfmt " + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(samples.size())) + samples;
  // The RIFF size leaves out its own eight byte head. Here it is 36 bytes of inner heads and
  // format plus 8820 of samples, 8856 in all.
  return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

// Adds sound without a device and the weather's data files, so rain has something to play and snow
// something to emit. The sound manager goes first at the end, while the file system is still up.
class WeatherTest : public AtmosphereTest {
 protected:
  void SetUp() override {
    AtmosphereTest::SetUp();
    plat::SetOfflineAudio(true);
    ASSERT_TRUE(SoundManager::GetInstance()->Init(nullptr));
    dir_.Write("Data/WeatherSystem/rain.wav", Wav());
    // Each line maps a map id to a weather kind: map 2 gets kind 1, snow, and map 5 kind 0, rain.
    dir_.Write("Data/WeatherSystem/mapweather.ini", "[common]\n2=1\n5=0\n");
    thingstest::WriteBoxSprite(dir_.path() + "/Data/WeatherSystem/SNOW.spr", 1, 3, 3, 1, 1,
                               [](int) { return Colour(255, 255, 255); });
    psiwriter::Emitter snow;
    snow.emission = 200;
    // Flakes live 5 seconds, longer than the tests step, so the live count equals the number
    // emitted.
    snow.lifeMin = snow.lifeMax = 5;
    snow.speedMin = snow.speedMax = 20;
    psiwriter::WriteFile(dir_.path() + "/Data/WeatherSystem/snow.psi", snow);
    psiwriter::WriteFile(dir_.path() + "/Data/WeatherSystem/snow_da.psi", snow);
  }
  void TearDown() override {
    SoundManager::DestroyInstance();
    AtmosphereTest::TearDown();
  }
};

TEST_F(WeatherTest, DisplayModeChangeRebuildsTheRainPicture) {
  auto screen = std::make_unique<rendertest::Screen>(200, 150);
  WeatherSystem weather;
  ASSERT_TRUE(weather.SetWeather(0));
  auto* rain = static_cast<RainWeather*>(weather.current());
  weather.Update();
  weather.Draw();
  EXPECT_EQ(rain->picture()->width, 200);
  // The old screen has to be gone before the next is made, so that two never exist at once.
  screen.reset();
  screen = std::make_unique<rendertest::Screen>(320, 240);
  weather.Update();
  weather.Draw();
  EXPECT_EQ(rain->picture()->width, 320);
  EXPECT_EQ(rain->picture()->height, 240);
}

TEST_F(WeatherTest, MapEntryChoosesTheKindAndItsAbsenceStopsIt) {
  rendertest::Screen screen(200, 150);
  WeatherSystem weather;
  weather.OnMapChange(2);
  EXPECT_EQ(weather.current(), weather.kind(1));
  weather.OnMapChange(5);
  EXPECT_EQ(weather.current(), weather.kind(0));
  EXPECT_TRUE(static_cast<RainWeather*>(weather.kind(0))->sound()->IsPlaying());
  // Map 3 has no entry in the file, so the rain must end and its sound with it.
  weather.OnMapChange(3);
  EXPECT_EQ(weather.current(), nullptr);
  EXPECT_FALSE(static_cast<RainWeather*>(weather.kind(0))->sound()->IsPlaying());
  // Kinds above 3 are refused and change nothing; 2 and 3 are empty slots.
  weather.SetWeather(1);
  EXPECT_FALSE(weather.SetWeather(4));
  EXPECT_EQ(weather.current(), weather.kind(1));
  // An empty slot is still a valid kind: the call succeeds, and the snow running before is
  // stopped.
  EXPECT_TRUE(weather.SetWeather(2));
  EXPECT_EQ(weather.current(), nullptr);
}

TEST_F(WeatherTest, WhileDisabledNothingMovesButSetWeatherStartsItsKind) {
  rendertest::Screen screen(200, 150);
  WeatherSystem weather;
  // The switch holds back movement, not the choice of weather, so the rain sound starts even now.
  weather.SetEnabled(false);
  EXPECT_TRUE(weather.SetWeather(0));
  EXPECT_TRUE(static_cast<RainWeather*>(weather.kind(0))->sound()->IsPlaying());
  weather.SetEnabled(true);
  weather.SetWeather(1);
  auto* snow = static_cast<SnowWeather*>(weather.current());
  ASSERT_NE(snow->emitterA(), nullptr);
  weather.SetEnabled(false);
  for (int i = 0; i < 5; ++i) {
    clock_->Advance(100);
    weather.Update();
    weather.Draw();
  }
  EXPECT_EQ(snow->emitterA()->liveCount(), 0);
  weather.SetEnabled(true);
  weather.Update();  // re-enabling took the time: no step for the time spent disabled
  clock_->Advance(100);
  weather.Update();
  // 200 flakes per second for 0.1 seconds make 20. Had the half second spent disabled been counted
  // as well, there would be 120.
  EXPECT_EQ(snow->emitterA()->liveCount(), 20);  // one step of 0.1 s
  EXPECT_EQ(snow->emitterB()->liveCount(), 20);
  // Snow lives on the map: drawn relative to the camera.
  map_->SetCamera(0, 0);
  weather.Draw();
}

TEST_F(WeatherTest, SnowFilesMissingOrShortBuildNoEmitter) {
  rendertest::Screen screen(200, 150);
  // One file is too short and the other gone. Each leaves its emitter null, and the update and
  // draw below must cope with that.
  dir_.Write("Data/WeatherSystem/snow_da.psi", std::string(127, '\0'));
  std::remove((dir_.path() + "/Data/WeatherSystem/snow.psi").c_str());
  WeatherSystem weather;
  weather.SetWeather(1);
  auto* snow = static_cast<SnowWeather*>(weather.current());
  EXPECT_EQ(snow->emitterA(), nullptr);
  EXPECT_EQ(snow->emitterB(), nullptr);
  clock_->Advance(100);
  weather.Update();
  weather.Draw();
}

TEST_F(WeatherTest, ServerSwitchReachesTheStagesWeather) {
  rendertest::Screen screen(200, 150);
  auto* weather = new WeatherSystem();
  WeatherSystem::SetInstance(weather);
  // The static call finds its target through the instance set above, as it is given no weather
  // object.
  WeatherSystem::SetWeather(1, 1);
  EXPECT_EQ(weather->current(), weather->kind(1));
  // Deleting the weather also clears the instance, so a later static call does not reach a dead
  // object.
  delete weather;
  EXPECT_EQ(WeatherSystem::Instance(), nullptr);
  WeatherSystem::SetWeather(0, 1);  // no weather outside the game: nothing happens
}

}  // namespace
