// The login screen's art: a strip of evening clouds that scrolls by its
// frame event, the logo in the bottom right corner, four lanterns that
// glow over the character screens, one sword swing for each job and sex
// of the character list, and two kinds of falling leaves with their
// emitters.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/formats/psi/PsiWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using spritewriter::Rgb565;
constexpr uint16_t kClear = 0xF81F;

spritewriter::Frame Paint(int w, int h, const std::function<uint16_t(int, int)>& pixel) {
  std::vector<uint16_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = pixel(x, y);
  return spritewriter::FrameFromPicture(w, h, px, kClear, 0, 0);
}

bool WriteSprite(const fs::path& file, std::vector<spritewriter::Frame> frames) {
  spritewriter::SpriteFile s;
  s.frames = std::move(frames);
  return spritewriter::WriteFile(file.string(), s);
}

bool WriteClip(const fs::path& file, int frames, int ms, const std::vector<std::pair<int, std::string>>& events = {}) {
  return actwriter::ActFile::OneClip("action", frames, ms, true, events).WriteFile(file.string());
}

// Soft clouds, lit from below by the evening sun.
uint16_t Cloud(int x, int y) {
  const int centres[][3] = {{90, 70, 70}, {150, 80, 50}, {330, 50, 60}, {390, 60, 45}, {560, 110, 80},
                            {640, 100, 55}, {730, 40, 50}, {20, 150, 40}, {470, 170, 45}};
  for (const auto& c : centres) {
    const double dx = (x - c[0]) / static_cast<double>(c[2]), dy = (y - c[1]) / (c[2] * 0.45);
    if (dx * dx + dy * dy < 1) return Rgb565(235, 200 - y / 4, 190 - y / 3);
  }
  return kClear;
}

// A paper lantern at (cx, 40) glowing brighter with the frame.
uint16_t Lantern(int x, int y, int cx, int frame) {
  const double dx = (x - cx) / 16.0, dy = (y - 46) / 22.0;
  if (std::abs(x - cx) < 1 && y < 24) return Rgb565(60, 40, 20);
  if (dx * dx + dy * dy < 1) return Rgb565(200 + 25 * frame, 60 + 40 * frame, 30);
  return kClear;
}

// A fighter 120 x 160 whose blade swings down over four frames: the coat
// in the job's colour, a lighter one for women.
uint16_t Fighter(int x, int y, int frame, uint16_t coat) {
  const double hx = x - 60, hy = y - 30;
  if (hx * hx + hy * hy < 196) return Rgb565(250, 210, 170);
  if (y >= 46 && y < 110 && x >= 42 && x < 78) return coat;
  if (y >= 110 && y < 158 && (std::abs(x - 50) < 5 || std::abs(x - 70) < 5)) return Rgb565(50, 40, 60);
  // The blade from the hand at (80, 60), turning from up to forward.
  const double angle = -1.4 + 0.45 * frame, bx = x - 80, by = y - 60;
  const double along = bx * std::cos(angle) + by * std::sin(angle);
  const double across = -bx * std::sin(angle) + by * std::cos(angle);
  if (along > 0 && along < 38 && std::abs(across) < 2.5) return Rgb565(220, 230, 245);
  return kClear;
}

// A leaf turning: its long axis tilts with the frame.
uint16_t Leaf(int x, int y, int size, int frame, uint16_t colour) {
  const double tilt = 0.8 * frame, cx = x - size / 2.0 + 0.5, cy = y - size / 2.0 + 0.5;
  const double u = cx * std::cos(tilt) + cy * std::sin(tilt), v = -cx * std::sin(tilt) + cy * std::cos(tilt);
  return (u * u) / (size * size / 4.0) + (v * v) / (size * size / 14.0) <= 1.0 ? colour : kClear;
}

}  // namespace

bool WriteLoginArt(const fs::path& root) {
  const fs::path login = root / "Data" / "login";
  fs::create_directories(login);
  // The background strip scrolls a pixel every second step, to the left.
  bool ok = WriteSprite(login / "NEWLOGIN-B.spr", {Paint(800, 240, Cloud)});
  ok = WriteClip(login / "Login.ACT", 1, 60000, {{0, "StageMoveX:-2"}}) && ok;
  // The logo: a gold plate in the bottom right corner, its shine passing.
  std::vector<spritewriter::Frame> logo;
  for (int f = 0; f < 3; ++f)
    logo.push_back(Paint(13, 40, [f](int x, int y) {
      return std::abs(y - 12 * f - 8) < 3 ? Rgb565(255, 250, 210) : Rgb565(230, 180, 60 + x);
    }));
  ok = WriteSprite(login / "BT_DENGLU_LOGO.spr", logo) && ok;
  ok = WriteClip(login / "BT_DENGLU_LOGO.ACT", 3, 300) && ok;
  // Four lanterns over the character screens, one to a stage.
  for (int i = 0; i < 4; ++i) {
    std::vector<spritewriter::Frame> frames;
    for (int f = 0; f < 3; ++f)
      frames.push_back(Paint(800, 80, [i, f](int x, int y) { return Lantern(x, y, 560 + 70 * i, (f + i) % 3); }));
    ok = WriteSprite(login / ("Logined" + std::to_string(i) + ".spr"), frames) && ok;
    ok = WriteClip(login / ("Logined" + std::to_string(i) + ".ACT"), 3, 250) && ok;
  }
  // The sword swings of the character list, by job letter; "W" the woman's.
  // The stage draws them from (300, 10), where the list's panel (120..516,
  // 60..404) would hide the fighter: it stands 240 px right and 100 px down
  // in its picture, beside the list.
  constexpr int kFighterX = 240, kFighterY = 100;
  const char* const letters = "JXDYG";
  const uint16_t coats[5] = {Rgb565(180, 40, 40), Rgb565(40, 120, 200), Rgb565(60, 160, 70), Rgb565(150, 70, 180),
                             Rgb565(200, 150, 40)};
  for (int j = 0; j < 5; ++j)
    for (int woman = 0; woman < 2; ++woman) {
      const uint16_t coat = woman ? static_cast<uint16_t>(coats[j] | Rgb565(60, 60, 60)) : coats[j];
      std::vector<spritewriter::Frame> frames;
      for (int f = 0; f < 4; ++f)
        frames.push_back(Paint(kFighterX + 120, kFighterY + 160, [f, coat](int x, int y) {
          return x < kFighterX || y < kFighterY ? kClear : Fighter(x - kFighterX, y - kFighterY, f, coat);
        }));
      const std::string name = std::string(1, letters[j]) + "_ATTACK" + (woman ? "W" : "");
      ok = WriteSprite(login / (name + ".spr"), frames) && ok;
      ok = WriteClip(login / (name + ".act"), 4, 160) && ok;
    }
  // The leaves: orange ones from above the right edge, fewer dark red ones
  // further right; they drift down to the left and fade.
  const uint16_t leafColours[2] = {Rgb565(240, 140, 30), Rgb565(190, 50, 30)};
  for (int k = 0; k < 2; ++k) {
    const int size = 18 + 6 * k;
    std::vector<spritewriter::Frame> frames;
    for (int f = 0; f < 4; ++f)
      frames.push_back(Paint(size, size, [&](int x, int y) { return Leaf(x, y, size, f, leafColours[k]); }));
    ok = WriteSprite(login / ("leaf-" + std::to_string(k + 1) + ".spr"), frames) && ok;
  }
  psiwriter::Emitter leaf;
  leaf.emission = 8;
  leaf.lifetime = -1;
  leaf.lifeMin = 10;
  leaf.lifeMax = 14;
  leaf.direction = 3.1415927f + 0.7f;  // down and to the left
  leaf.spread = 1.0f;
  leaf.speedMin = 70;
  leaf.speedMax = 120;
  leaf.gravityMin = 3;
  leaf.gravityMax = 9;
  leaf.sizeStart = 0.8f;
  leaf.sizeEnd = 1.2f;
  leaf.sizeVar = 1;
  leaf.colourEnd[3] = 0.5f;
  ok = psiwriter::WriteFile((login / "leaf.psi").string(), leaf) && ok;
  psiwriter::Emitter big = leaf;
  big.emission = 4;
  big.direction = 3.1415927f + 0.9f;
  big.speedMin = 90;
  big.speedMax = 140;
  ok = psiwriter::WriteFile((login / "leaf2.psi").string(), big) && ok;
  return ok;
}

}  // namespace sampledata
