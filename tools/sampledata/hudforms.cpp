// The sprites of the main HUD's forms: the bar along the bottom, the map
// frame, the casting bar's panel, fill and empty bar, the system-messages
// panel.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/TextInk.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

uint16_t C(int r, int g, int b) { return spritewriter::Rgb565(r, g, b); }

bool Draw(const fs::path& file, int w, int h, const std::function<uint16_t(int, int)>& paint) {
  std::vector<uint16_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = paint(x, y);
  spritewriter::SpriteFile s;
  s.frames.push_back(spritewriter::FrameFromPicture(w, h, px, 0xF81F, 0, 0));
  return spritewriter::WriteFile(file.string(), s);
}

bool Border(int x, int y, int w, int h) { return x < 2 || y < 2 || x >= w - 2 || y >= h - 2; }

}  // namespace

bool WriteHudFormSprites(const fs::path& ui) {
  const uint16_t gold = C(200, 160, 80), face = C(28, 34, 48);
  bool ok = Draw(ui / "HUD_MAIN1_BG.spr", 600, 64, [&](int x, int y) {
    if (Border(x, y, 600, 64)) return gold;
    if (y >= 4 && y < 10 && x >= 8 && x < 592) return C(60, 40, 110);  // the experience groove
    return y < 32 ? C(40, 48, 66) : face;
  });
  // The map frame: a round-cornered gold ring around fields and a river.
  ok = ok && Draw(ui / "HUD_MAP_BG.spr", 160, 162, [&](int x, int y) {
    if (Border(x, y, 160, 162)) return gold;
    if (y >= 140) return face;
    if (x > 6 && x < 153 && y > 6 && y < 134) {
      if ((x + y / 3) % 50 < 6) return C(60, 120, 200);
      return ((x / 20 + y / 20) % 2) ? C(70, 130, 60) : C(90, 150, 70);
    }
    return C(46, 60, 84);
  });
  ok = ok && Draw(ui / "HUD_TIMEBAR_BG.spr", 200, 30,
                  [&](int x, int y) { return Border(x, y, 200, 30) ? gold : C(20, 24, 34); });
  ok = ok && Draw(ui / "HUD_TIMEBAR_FILL.spr", 196, 10, [&](int x, int) { return C(230, 150 + x / 4, 40); });
  ok = ok && Draw(ui / "HUD_TIMEBAR_EMPTY.spr", 196, 10, [&](int, int) { return C(50, 50, 60); });
  ok = ok && Draw(ui / "HUD_SYSXIAOXI_BG.spr", 300, 220, [&](int x, int y) {
    if (Border(x, y, 300, 220)) return gold;
    return y < 26 ? C(46, 60, 84) : face;
  });
  // The bar's slots, lights, second row and notice icons; the map frame's
  // buttons; the target frame and the player menu.
  ok = ok && Draw(ui / "HUD_SLOT.spr", 30, 30, [&](int x, int y) { return Border(x, y, 30, 30) ? gold : C(16, 18, 26); });
  const int lights[3][3] = {{230, 40, 40}, {240, 210, 40}, {40, 220, 60}};
  const char* const lightNames[3] = {"HUD_LIGHT_RED.spr", "HUD_LIGHT_YELLOW.spr", "HUD_LIGHT_GREEN.spr"};
  for (int i = 0; i < 3 && ok; ++i) {
    spritewriter::SpriteFile s;
    for (int frame = 0; frame < 2; ++frame) {
      std::vector<uint16_t> px(100);
      for (int p = 0; p < 100; ++p) {
        int dx = p % 10 - 5, dy = p / 10 - 5, k = frame ? 2 : 1;
        px[static_cast<size_t>(p)] = dx * dx + dy * dy <= 20 ? C(lights[i][0] / k, lights[i][1] / k, lights[i][2] / k)
                                                              : 0xF81F;
      }
      s.frames.push_back(spritewriter::FrameFromPicture(10, 10, px, 0xF81F, 0, 0));
    }
    ok = spritewriter::WriteFile((ui / lightNames[i]).string(), s);
  }
  ok = ok && Draw(ui / "HUD_ROW2_BG.spr", 326, 36, [&](int x, int y) { return Border(x, y, 326, 36) ? gold : face; });
  ok = ok && Draw(ui / "HUD_ROW2_TOP.spr", 320, 6, [&](int, int) { return gold; });
  ok = ok && Draw(ui / "HUD_NOTICE.spr", 32, 32, [&](int x, int y) {
    return (x - 16) * (x - 16) + (y - 16) * (y - 16) < 200 ? C(250, 200, 60) : 0xF81F;
  });
  ok = ok && Draw(ui / "HUD_MAP_BUTTON.spr", 36, 16, [&](int x, int y) { return Border(x, y, 36, 16) ? gold : C(60, 40, 110); });
  ok = ok && Draw(ui / "HUD_MAP_WIDE_BUTTON.spr", 48, 16, [&](int x, int y) { return Border(x, y, 48, 16) ? gold : C(60, 40, 110); });
  // The tooltip frames: the box (eight 4 x 4 pieces: corners and edges in
  // (200, 180, 120)) and the five strips of the debug overlay (a top, a
  // bottom and a middle piece, 200 wide).
  if (ok) {
    spritewriter::SpriteFile box;
    for (int frame = 0; frame < 8; ++frame)
      box.frames.push_back(spritewriter::FrameFromPicture(4, 4, std::vector<uint16_t>(16, C(200, 180, 120)), 0xF81F, 0, 0));
    ok = spritewriter::WriteFile((ui / "TipBorder.spr").string(), box);
  }
  for (int i = 1; i <= 5 && ok; ++i) {
    spritewriter::SpriteFile strip;
    const int heights[3] = {9, 4, 4};  // top, bottom, middle
    for (int frame = 0; frame < 3; ++frame) {
      const int h = heights[frame];
      std::vector<uint16_t> px(static_cast<size_t>(200 * h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < 200; ++x) {
          bool edge = x < 2 || x >= 198 || (frame == 0 && y < 2) || (frame == 1 && y >= h - 2);
          px[static_cast<size_t>(y * 200 + x)] = edge ? C(200, 180, 120) : C(20 + 10 * i, 24, 40);
        }
      strip.frames.push_back(spritewriter::FrameFromPicture(200, h, px, 0xF81F, 0, 0));
    }
    ok = spritewriter::WriteFile((ui / ("shuoming" + std::to_string(i) + ".spr")).string(), strip);
  }
  // The auction button: the map button's look, then lit for the blink. Its
  // blink draws these frames over the button, caption and all, so the word
  // is in the picture (light with a dark shade, readable on both faces).
  if (ok) {
    spritewriter::SpriteFile blink;
    int tw = 0, th = 0;
    const std::vector<uint8_t> ink = TextInk("拍卖", 12, &tw, &th);
    const int ox = (36 - tw) / 2, oy = (16 - th) / 2;
    auto inked = [&](int x, int y) {
      x -= ox, y -= oy;
      return x >= 0 && y >= 0 && x < tw && y < th && ink[static_cast<size_t>(y) * tw + x];
    };
    ok = !ink.empty();
    for (int frame = 0; ok && frame < 2; ++frame) {
      std::vector<uint16_t> px(36 * 16);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 36; ++x) {
          const bool shade = !inked(x, y) && (inked(x - 1, y - 1) || inked(x - 1, y));
          px[static_cast<size_t>(y) * 36 + x] = Border(x, y, 36, 16) ? gold
                                                : inked(x, y)         ? C(255, 250, 220)
                                                : shade               ? C(20, 16, 10)
                                                : frame               ? C(230, 120, 40)
                                                                      : C(60, 40, 110);
        }
      blink.frames.push_back(spritewriter::FrameFromPicture(36, 16, px, 0xF81F, 0, 0));
    }
    ok = ok && spritewriter::WriteFile((ui / "HUD_MAP_BLINK.spr").string(), blink);
  }
  // The chosen tab of the system messages: a gold frame round a lighter face.
  ok = ok && Draw(ui / "HUD_TAB_CHOSEN.spr", 56, 18, [&](int x, int y) { return Border(x, y, 56, 18) ? gold : C(70, 60, 40); });
  // The level-up tip icon: empty for eight frames, then framed in gold for
  // eight (frame 0, the button's own, is the empty one: the blink draws the rest).
  if (ok) {
    spritewriter::SpriteFile blink;
    for (int frame = 0; frame < 16; ++frame) {
      std::vector<uint16_t> px(60 * 18, 0xF81F);
      if (frame >= 8)
        for (int y = 0; y < 18; ++y)
          for (int x = 0; x < 60; ++x)
            if (Border(x, y, 60, 18)) px[static_cast<size_t>(y) * 60 + x] = C(255, 220, 60);
      blink.frames.push_back(spritewriter::FrameFromPicture(60, 18, px, 0xF81F, 0, 0));
    }
    ok = spritewriter::WriteFile((ui / "HUD_TISHI.spr").string(), blink);
  }
  // The mall button's glow: a bright spark running along its top edge.
  if (ok) {
    spritewriter::SpriteFile glow;
    for (int frame = 0; frame < 6; ++frame) {
      std::vector<uint16_t> px(36 * 16, 0xF81F);
      for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 2; ++y) px[static_cast<size_t>(y) * 36 + frame * 6 + x] = C(255, 250, 200);
      glow.frames.push_back(spritewriter::FrameFromPicture(36, 16, px, 0xF81F, 0, 0));
    }
    ok = spritewriter::WriteFile((ui / "BT_SC_OPEN.spr").string(), glow);
  }
  ok = ok && Draw(ui / "HUD_TARGET_BG.spr", 220, 60, [&](int x, int y) {
    if (Border(x, y, 220, 60)) return gold;
    return x < 56 ? C(46, 60, 84) : face;
  });
  ok = ok && Draw(ui / "HUD_POP_BG.spr", 80, 202, [&](int x, int y) { return Border(x, y, 80, 202) ? gold : face; });
  ok = ok && WriteHudBarSprites(ui);
  // The level-up tips, one section per level.
  WriteText(ui.parent_path().parent_path(), "LevelMsg.ini",
            "[2]\r\nLevelMsg=你升到了2级!去找接引仙子领取新的任务吧。\r\n"
            "[10]\r\nLevelMsg=10级了:可以学习新的技能。\r\n"
            "[13]\r\nLevelMsg=13级了:可以前往新的地图历练。\r\n");
  return ok;
}

}  // namespace sampledata
