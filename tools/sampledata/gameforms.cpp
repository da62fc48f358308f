// The sprites of the in-game login-family forms: the game menu's and the
// line change window's panels and the line load bars.
#include <filesystem>
#include <vector>

#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

spritewriter::Frame Fill(int w, int h, uint16_t face, uint16_t edge) {
  std::vector<uint16_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      px[static_cast<size_t>(y * w + x)] = border ? edge : (y < 26 ? spritewriter::Rgb565(46, 60, 84) : face);
    }
  return spritewriter::FrameFromPicture(w, h, px, 0xF81F, 0, 0);
}

bool Write(const fs::path& file, spritewriter::Frame frame) {
  spritewriter::SpriteFile s;
  s.frames.push_back(std::move(frame));
  return spritewriter::WriteFile(file.string(), s);
}

}  // namespace

bool WriteGameFormSprites(const fs::path& ui) {
  const uint16_t face = spritewriter::Rgb565(28, 34, 48), gold = spritewriter::Rgb565(200, 160, 80);
  bool ok = Write(ui / "GAME_MENU_BG.spr", Fill(200, 220, face, gold));
  ok = ok && Write(ui / "LINE_CHANGE_BG.spr", Fill(244, 270, face, gold));
  // Load bars 1..4: light, busy, full, closed.
  const int colours[4][3] = {{60, 220, 60}, {230, 200, 40}, {230, 60, 40}, {120, 120, 120}};
  for (int i = 0; i < 4; ++i) {
    uint16_t c = spritewriter::Rgb565(colours[i][0], colours[i][1], colours[i][2]);
    ok = ok && Write(ui / ("BOX_9.29XUANXIAN_TIAO_" + std::to_string(i + 1) + ".spr"), Fill(80, 10, c, c));
  }
  return ok;
}

}  // namespace sampledata
