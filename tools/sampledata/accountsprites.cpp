// Sprites of the account windows: the creation's country and job buttons,
// portraits and job pictures, the soft keyboard's key faces (each with its
// character in a small pixel font), the matrix card's digit faces and rulers.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using Paint = std::function<uint16_t(int x, int y)>;

spritewriter::Frame Draw(int w, int h, const Paint& paint) {
  std::vector<uint16_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = paint(x, y);
  return spritewriter::FrameFromPicture(w, h, px, 0xF81F, 0, 0);
}

bool Save(const fs::path& dir, const std::string& name, std::vector<spritewriter::Frame> frames) {
  spritewriter::SpriteFile file;
  file.version = 1;
  file.frames = std::move(frames);
  return spritewriter::WriteFile((dir / name).string(), file);
}

uint16_t Rgb(int r, int g, int b) { return spritewriter::Rgb565(r, g, b); }
bool Border(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }

// A 3x5 pixel font of "0".."9" and "A".."Z", five rows of three bits each.
const char* const kGlyphs[36] = {
    "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
    "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111",
    "010101111101101", "110101110101110", "111100100100111", "110101101101110", "111100110100111",
    "111100110100100", "111100101101111", "101101111101101", "111010010010111", "001001001101111",
    "101101110101101", "100100100100111", "101111111101101", "110101101101101", "111101101101111",
    "111101111100100", "111101101111011", "110101110101101", "111100111001111", "111010010010010",
    "101101101101111", "101101101101010", "101101111111101", "101101010101101", "101101010010010",
    "111001010100111"};

bool GlyphPixel(int glyph, int x, int y, int scale) {
  x /= scale, y /= scale;
  return x >= 0 && x < 3 && y >= 0 && y < 5 && kGlyphs[glyph][y * 3 + x] == '1';
}

// A face w x h with a glyph centred at the given scale (glyph -1: none).
spritewriter::Frame Face(int w, int h, int glyph, int scale, uint16_t face, uint16_t ink, uint16_t edge) {
  int gx = (w - 3 * scale) / 2, gy = (h - 5 * scale) / 2;
  return Draw(w, h, [=](int x, int y) {
    if (Border(x, y, w, h)) return edge;
    if (glyph >= 0 && GlyphPixel(glyph, x - gx, y - gy, scale)) return ink;
    return face;
  });
}

spritewriter::Frame Panel(int w, int h) {
  return Draw(w, h, [w, h](int x, int y) {
    if (Border(x, y, w, h) || Border(x - 1, y - 1, w - 2, h - 2)) return Rgb(150, 120, 200);
    return y < 26 ? Rgb(46, 60, 84) : Rgb(28, 34, 48);
  });
}

// A standing figure in the job's colour: a head over a robe, wider for a man.
spritewriter::Frame Figure(int w, int h, int job, bool man, bool lit) {
  const int colours[5][3] = {{200, 60, 60}, {60, 160, 220}, {220, 200, 80}, {80, 200, 110}, {190, 110, 220}};
  const int* c = colours[job];
  return Draw(w, h, [=](int x, int y) {
    if (Border(x, y, w, h)) return lit ? Rgb(255, 230, 140) : Rgb(90, 90, 110);
    int cx = w / 2, dx = x - cx, head = h / 5;
    if (dx * dx + (y - head) * (y - head) <= (h / 9) * (h / 9)) return Rgb(240, 210, 180);
    int half = (man ? w / 4 : w / 6) + (y - head) / (man ? 8 : 4);
    if (y > head + h / 9 && y < h - 3 && dx >= -half && dx <= half) return Rgb(c[0], c[1], c[2]);
    return lit ? Rgb(50, 50, 80) : Rgb(24, 24, 36);
  });
}

}  // namespace

bool WriteAccountSprites(const fs::path& ui) {
  bool ok = Save(ui, "LOGIN_BUILD_BG.spr", {Panel(400, 272)});
  ok = ok && Save(ui, "LOGIN_RJP_BG.spr", {Panel(366, 130)});
  // The message box: wide enough for the lost connection's first line
  // (four lines then stand above its buttons).
  ok = ok && Save(ui, "LOGIN_MSGBOX_BG.spr", {Panel(320, 130)});
  ok = ok && Save(ui, "LOGIN_MIBAO_BG.spr", {Panel(330, 226)});
  auto twoState = [](int w, int h, uint16_t off, uint16_t on) {
    return std::vector<spritewriter::Frame>{Face(w, h, -1, 1, off, 0, Rgb(200, 160, 80)),
                                            Face(w, h, -1, 1, on, 0, Rgb(255, 230, 140))};
  };
  ok = ok && Save(ui, "BT_COUNTRY.spr", twoState(52, 24, Rgb(60, 70, 100), Rgb(150, 60, 40)));
  ok = ok && Save(ui, "BT_JOB.spr", twoState(46, 24, Rgb(60, 70, 100), Rgb(40, 120, 60)));
  for (int j = 0; j < 5; ++j) {
    std::string n = std::to_string(j + 1);
    ok = ok && Save(ui, "DB_PBD2_MAN" + n + ".spr", {Figure(46, 46, j, true, false), Figure(46, 46, j, true, true)});
    ok = ok && Save(ui, "DB_PBD2_WOMAN" + n + ".spr", {Figure(46, 46, j, false, false), Figure(46, 46, j, false, true)});
    ok = ok && Save(ui, "DB_PBD_JOBTIP" + n + ".spr", {Figure(108, 164, j, true, true)});
    // The character list's portraits (plain, and lit while the row is chosen).
    ok = ok && Save(ui, "DB_PBD_MAN" + n + ".spr", {Figure(50, 50, j, true, false), Figure(50, 50, j, true, true)});
    ok = ok && Save(ui, "DB_PBD_WOMAN" + n + ".spr", {Figure(50, 50, j, false, false), Figure(50, 50, j, false, true)});
  }
  // The character list's row (opaque, so all of it takes clicks): a dim
  // edge, then a lit face in a double gold frame while the row is chosen.
  auto row = [](bool chosen) {
    return Draw(380, 58, [chosen](int x, int y) {
      if (Border(x, y, 380, 58)) return chosen ? Rgb(255, 220, 120) : Rgb(60, 70, 100);
      if (chosen && Border(x - 1, y - 1, 378, 56)) return Rgb(255, 220, 120);
      return chosen ? Rgb(44, 56, 90) : Rgb(28, 34, 48);
    });
  };
  ok = ok && Save(ui, "LOGIN_CHAR_ROW.spr", {row(false), row(true)});
  // The line drop-down's frames (120 x 16, the slots' size): the list's
  // lower edge under the first slot, its end over the last line, the hover.
  auto edge = [](int which) {
    return Draw(120, 16, [which](int x, int y) {
      const bool line = which == 0 ? y == 0 : which == 1 ? y == 15 : Border(x, y, 120, 16);
      return line ? (which == 2 ? Rgb(255, 230, 140) : Rgb(120, 150, 200)) : static_cast<uint16_t>(0xF81F);
    });
  };
  ok = ok && Save(ui, "BOX_DENGLU_KUANG.spr", {edge(0), edge(1), edge(2)});
  // The character list's country flags, one file a country: a banner in the
  // country's colour on a pole, lit on the chosen row (frame 1).
  const int kFlagColours[4][3] = {{220, 40, 40}, {40, 170, 60}, {40, 90, 220}, {230, 200, 30}};
  for (int c = 0; c < 4; ++c) {
    auto flag = [&, c](bool lit) {
      const int* k = kFlagColours[c];
      return Draw(32, 32, [=](int x, int y) {
        if (x >= 4 && x < 7) return Rgb(150, 120, 80);  // the pole
        if (x >= 7 && x < 28 && y >= 4 && y < 20)
          return lit ? Rgb(std::min(255, k[0] + 35), std::min(255, k[1] + 35), std::min(255, k[2] + 35)) : Rgb(k[0], k[1], k[2]);
        return static_cast<uint16_t>(0xF81F);
      });
    };
    ok = ok && Save(ui, "DB_PBD_COUNTRY" + std::to_string(c + 1) + ".spr", {flag(false), flag(true)});
  }
  // The key faces: frame 2 x slot plain, 2 x slot + 1 pressed; slots 0..9
  // are "1".."9","0", then "A".."Z".
  std::vector<spritewriter::Frame> keys;
  for (int slot = 0; slot < 36; ++slot) {
    int glyph = slot < 9 ? slot + 1 : slot == 9 ? 0 : slot;
    keys.push_back(Face(26, 26, glyph, 3, Rgb(70, 90, 130), Rgb(255, 255, 255), Rgb(200, 160, 80)));
    keys.push_back(Face(26, 26, glyph, 3, Rgb(150, 130, 60), Rgb(255, 255, 255), Rgb(255, 230, 140)));
  }
  ok = ok && Save(ui, "BT_RJP_AJZH.spr", std::move(keys));
  std::vector<spritewriter::Frame> digits;
  for (int d = 0; d < 10; ++d) digits.push_back(Face(22, 22, d, 3, Rgb(40, 60, 90), Rgb(255, 220, 120), Rgb(200, 160, 80)));
  ok = ok && Save(ui, "BOX_MIBAO_NUMBER.spr", std::move(digits));
  ok = ok && Save(ui, "BT_MIBAO_KEY.spr", {Face(22, 22, -1, 1, Rgb(40, 60, 90), 0, Rgb(200, 160, 80))});
  ok = ok && Save(ui, "MB_MIBAO_HENG.spr", {Draw(140, 18, [](int, int y) { return y == 0 || y == 17 ? Rgb(255, 80, 80) : 0xF81F; })});
  ok = ok && Save(ui, "MB_MIBAO_SHU.spr", {Draw(18, 140, [](int x, int) { return x == 0 || x == 17 ? Rgb(255, 80, 80) : 0xF81F; })});
  return ok;
}

}  // namespace sampledata
