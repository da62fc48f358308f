// The maps' atmosphere: falling leaves over map 1 ("Layers.ini"), snow on
// map 2 ("mapweather.ini", the snow sprite and its two emitters) and the
// environment effects of "Effect_W\weather.txt": drifting leaves (type 0),
// scattered sparks (type 1) and a sun flaring up mid-screen (type 2).
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/formats/psi/PsiWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

constexpr uint16_t kClear = 0xF81F;

// A sprite of `frames` frames w x h, hot spot in the middle; pixel(f, x, y)
// gives the colour or kClear.
template <typename Pixel>
bool Sprite(const fs::path& root, const std::string& rel, int frames, int w, int h, Pixel pixel) {
  spritewriter::SpriteFile file;
  for (int f = 0; f < frames; ++f) {
    std::vector<uint16_t> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = pixel(f, x, y);
    file.frames.push_back(spritewriter::FrameFromPicture(w, h, px, kClear, w / 2, h / 2));
  }
  fs::create_directories((root / rel).parent_path());
  return spritewriter::WriteFile((root / rel).string(), file);
}

// A leaf: an ellipse leaning by `tilt`.
uint16_t Leaf(int x, int y, int w, int h, double tilt, uint16_t colour) {
  const double cx = x - w / 2.0 + 0.5, cy = y - h / 2.0 + 0.5;
  const double u = cx * std::cos(tilt) + cy * std::sin(tilt), v = -cx * std::sin(tilt) + cy * std::cos(tilt);
  return (u * u) / (w * w / 4.0) + (v * v) / (h * h / 16.0) <= 1.0 ? colour : kClear;
}

uint16_t Disc(int x, int y, int w, int h, uint16_t colour) {
  const double dx = x - w / 2.0 + 0.5, dy = y - h / 2.0 + 0.5;
  return dx * dx + dy * dy <= w * h / 4.0 ? colour : kClear;
}

bool Act(const fs::path& root, const std::string& rel, int frames, int ms, bool loop) {
  fs::create_directories((root / rel).parent_path());
  return actwriter::ActFile::OneClip("Action", frames, ms, loop).WriteFile((root / rel).string());
}

}  // namespace

bool WriteAtmosphere(const fs::path& root) {
  using spritewriter::Rgb565;
  bool ok = true;
  // Map 1: a layer of falling leaves over the whole map, moving with it.
  const uint16_t orange = Rgb565(255, 120, 0);
  ok = Sprite(root, "data/Layers/leaf.spr", 1, 8, 8, [&](int, int x, int y) { return Leaf(x, y, 8, 8, 0.7, orange); }) && ok;
  WriteText(root, "map/sample1/Layers.ini",
            "[leaves]\nx=0\ny=0\nw=48\nh=36\nz=1\nvx=0.02\nvy=0.06\ncnt=90\nsprname=Data\\Layers\\leaf.spr\n");

  // Map 2 snows: two emitters of white flakes around the camera.
  WriteText(root, "data/WeatherSystem/mapweather.ini", "[common]\n2=1\n");
  const uint16_t white = Rgb565(255, 255, 255);
  ok = Sprite(root, "data/WeatherSystem/SNOW.spr", 1, 4, 4, [&](int, int x, int y) { return Disc(x, y, 4, 4, white); }) && ok;
  psiwriter::Emitter snow;
  snow.emission = 90;
  snow.lifetime = -1;
  snow.lifeMin = 4;
  snow.lifeMax = 7;
  snow.direction = 3.1415927f;  // straight down, spread a little
  snow.spread = 0.8f;
  snow.speedMin = 40;
  snow.speedMax = 80;
  snow.gravityMin = 2;
  snow.gravityMax = 8;
  snow.sizeStart = 0.8f;
  snow.sizeEnd = 1.2f;
  snow.sizeVar = 1;
  snow.colourStart[3] = 1;
  snow.colourEnd[3] = 0.4f;
  ok = psiwriter::WriteFile((root / "data/WeatherSystem/snow.psi").string(), snow) && ok;
  psiwriter::Emitter big = snow;  // fewer, larger flakes
  big.emission = 20;
  big.sizeStart = 1.6f;
  big.sizeEnd = 2.0f;
  big.speedMin = 60;
  big.speedMax = 100;
  ok = psiwriter::WriteFile((root / "data/WeatherSystem/snow_da.psi").string(), big) && ok;

  // The environment effects, one of every behaviour.
  WriteText(root, "data/Effect_W/weather.txt",
            "[drift]\ntype=0\nname=wleaf\ncount=2\nspeed=30\ninterval=150\nmovespace=6\n"
            "[sparks]\ntype=1\nname=spark\ncount=1\ndirect=240\ninterval=250\n"
            "[sun]\ntype=2\nname=sun\ncount=1\ndirect=1\ninterval=100\n");
  const uint16_t purple[2] = {Rgb565(200, 0, 255), Rgb565(150, 0, 220)};
  for (int v = 1; v <= 2; ++v)
    ok = Sprite(root, "data/Effect_W/wleaf" + std::to_string(v) + ".spr", 1, 24, 24,
                [&](int, int x, int y) { return Leaf(x, y, 24, 24, 0.5 * v, purple[v - 1]); }) &&
         ok;
  ok = Act(root, "data/Effect_W/wleaf.Act", 1, 100, true) && ok;
  ok = Sprite(root, "data/Effect_W/spark1.spr", 4, 24, 24,
              [&](int f, int x, int y) { return Disc(x, y, 6 + 6 * f, 6 + 6 * f, Rgb565(200, 0, 255)); }) &&
       ok;
  ok = Act(root, "data/Effect_W/spark.Act", 4, 120, false) && ok;
  ok = Sprite(root, "data/Effect_W/sun1.spr", 4, 64, 64,
              [&](int f, int x, int y) { return Disc(x, y, 32 + 8 * f, 32 + 8 * f, Rgb565(255, 230, 80)); }) &&
       ok;
  ok = Sprite(root, "data/Effect_W/sunzi.spr", 2, 128, 128,
              [&](int, int x, int y) { return Disc(x, y, 128, 128, Rgb565(255, 250, 200)); }) &&
       ok;
  ok = Act(root, "data/Effect_W/sun.Act", 4, 250, false) && ok;
  return ok;
}

}  // namespace sampledata
