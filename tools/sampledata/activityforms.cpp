// The NPC-service activity windows' data: the pick-one games' table
// "data\CropInstead.Txt" (the fishing form, the farm form, sixteen items),
// the fishing scene's water animations, hooks and fish under "Fish\", and
// the farm's seedlings.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

// Paints each picture from a per-pixel function and saves it under root: the table first, then the
// Fish folder, then two backgrounds and the office discs in data/Interface. The table and the fish
// and seedling sprites meet only through their file names. Each save is joined to ok with a
// short-circuit &&, so after one failure no later sprite or action file is attempted and the
// caller gets false. The table's own write does not feed that result.
bool WriteActivityFiles(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  std::string table = "[FORM]\n1=diaoyu\n2=zhongzhi\n[ITEM]\n";
  // Ids run 101 to 108 for YU and 201 to 208 for MIAO. Each path must match a file the sprite loop
  // further down writes, so change the counts together.
  for (int i = 1; i <= 8; ++i) table += std::to_string(100 + i) + "=Fish\\YU" + std::to_string(i) + ".spr\n";
  for (int i = 1; i <= 8; ++i) table += std::to_string(200 + i) + "=Fish\\MIAO" + std::to_string(i) + ".spr\n";
  WriteText(root, "data/CropInstead.Txt", table);

  const fs::path fish = root / "Fish";
  bool ok = true;
  // The water: bubbles (two kinds), a jellyfish and the light on the sea bed, four frames each.
  const struct {
    const char* name;
    int w, h, r, g, b;
  } water[] = {{"SHUIPAO-01", 16, 16, 200, 230, 255}, {"SHUIPAO-02", 12, 24, 170, 210, 255},
               {"SHUIMU-01", 30, 36, 240, 150, 220}, {"HAIDIGUANG-01", 60, 20, 250, 240, 160}};
  for (const auto& a : water) {
    std::vector<spritewriter::Frame> frames;
    for (int f = 0; f < 4; ++f)
      frames.push_back(Picture(a.w, a.h, 0, 0, [&, f](int x, int y) {
        // Adding f moves the ellipse's centre up one pixel per frame: at height 16 it sits at y 8,
        // 7, 6, then 5, and the later frames lose rows at the top edge.
        const double dx = x - a.w / 2.0, dy = y - a.h / 2.0 + f;
        return dx * dx / (a.w * a.w / 4.0) + dy * dy / (a.h * a.h / 4.0) < 1.0 ? Rgb(a.r, a.g, a.b) : pictures::kClear;
      }));
    // The clip's 4 must equal the number of frames pushed above; at 200 ms each the loop takes 800
    // ms.
    ok = ok && pictures::Write(fish, std::string(a.name) + ".spr", frames) &&
         actwriter::ActFile::OneClip("action", 4, 200, true).WriteFile((fish / (std::string(a.name) + ".ACT")).string());
  }
  // Eighteen hooks: a line with a bent hook, odd ones silver, even ones gold.
  for (int i = 1; i <= 18; ++i)
    ok = ok && pictures::Write(fish, "GOU" + std::to_string(i) + ".spr", {Picture(12, 40, 6, 0, [i](int x, int y) {
                                 const bool line = x == 6 && y < 30;
                                 const bool hook = y >= 30 && (x == 2 || y == 39) && x <= 6;
                                 if (!line && !hook) return pictures::kClear;
                                 return i % 2 ? Rgb(220, 220, 230) : Rgb(240, 200, 60);
                               })});
  // The fish and the seedlings, each its own colour.
  for (int i = 1; i <= 8; ++i) {
    // With i up to 8, red reaches 240 and blue falls to 55; a ninth fish would ask for red 270,
    // past a byte.
    ok = ok && pictures::Write(fish, "YU" + std::to_string(i) + ".spr", {Picture(32, 20, 0, 0, [i](int x, int y) {
                                 const double dx = x - 14, dy = y - 10;
                                 if (x > 26 && std::abs(dy) < (x - 26)) return Rgb(30 * i, 120, 255 - 25 * i);
                                 return dx * dx / 144 + dy * dy / 64 < 1 ? Rgb(30 * i, 160, 255 - 25 * i) : pictures::kClear;
                               })});
    ok = ok && pictures::Write(fish, "MIAO" + std::to_string(i) + ".spr", {Picture(32, 32, 0, 0, [i](int x, int y) {
                                 if (y > 26) return Rgb(110, 80, 40);
                                 // Integer division moves the leaves outwards one pixel every
                                 // three rows: (y - 4) / 3 is 0 at y 4 and 7 at y 25.
                                 return std::abs(x - 16) < 2 || std::abs(x - 16) == (y - 4) / 3 ? Rgb(40, 120 + 15 * i, 40)
                                                                                                  : pictures::kClear;
                               })});
  }
  const fs::path ui = root / "data" / "Interface";
  ok = ok && pictures::Write(ui, "FISH_BG.spr", {Picture(560, 380, 0, 0, [](int x, int y) {
         if (x < 2 || y < 2 || x >= 558 || y >= 378) return Rgb(200, 160, 80);
         return y < 22 ? Rgb(46, 60, 84) : Rgb(20, 60 + y / 6, 110 + y / 5);
       })});
  ok = ok && pictures::Write(ui, "FARM_BG.spr", {Picture(360, 240, 0, 0, [](int x, int y) {
         if (x < 2 || y < 2 || x >= 358 || y >= 238) return Rgb(200, 160, 80);
         return y < 22 ? Rgb(46, 60, 84) : Rgb(90 + (x / 40 % 2) * 10, 70, 40);
       })});
  // The offices: held (frame 0) and vacant (frame 1).
  const struct {
    const char* name;
    int r, g, b;
  } offices[] = {{"BT_GUOWANG.spr", 240, 200, 60}, {"BT_CHENGXIANG.spr", 90, 160, 230}, {"BT_JIANGJUN.spr", 220, 70, 60}};
  for (const auto& o : offices) {
    auto figure = [&o](bool held) {
      return Picture(60, 60, 0, 0, [&o, held](int x, int y) {
        const double dx = x - 30, dy = y - 30;
        if (dx * dx + dy * dy > 28 * 28) return pictures::kClear;
        // The vacant grey ignores o, so frame 1 looks the same in all three sprites.
        return held ? Rgb(o.r, o.g, o.b) : Rgb(90, 90, 90);
      });
    };
    ok = ok && pictures::Write(ui, o.name, {figure(true), figure(false)});
  }
  return ok;
}

}  // namespace sampledata
