// The sprites of the avatar preview and the durability panel (their panels
// and the slot picture, one frame per wear: none, broken, worn, used, good)
// and the two pictures that blink over the view of a ghost.
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

bool WritePanelFormSprites(const fs::path& ui) {
  using pictures::Picture;
  using pictures::Rgb;
  auto panel = [](int w, int h) {
    return Picture(w, h, 0, 0, [w, h](int x, int y) {
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(200, 160, 80);
      return Rgb(28, 34, 48);
    });
  };
  static const int kWear[5][3] = {{90, 90, 90}, {150, 0, 0}, {255, 60, 40}, {240, 220, 40}, {60, 200, 80}};
  std::vector<spritewriter::Frame> slot;
  for (const auto& c : kWear)
    slot.push_back(Picture(20, 20, 0, 0, [&c](int x, int y) {
      return x < 1 || y < 1 || x > 18 || y > 18 ? Rgb(20, 20, 20) : Rgb(c[0], c[1], c[2]);
    }));
  // The ghost's warnings blinking over the view, one frame per display mode
  // (800 x 600, 1024 x 768): a red border and a dark box in the middle.
  std::vector<spritewriter::Frame> border, text;
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}}) {
    border.push_back(Picture(w, h, 0, 0, [w, h](int x, int y) {
      return x < 8 || y < 8 || x >= w - 8 || y >= h - 8 ? Rgb(255, 0, 0) : pictures::kClear;
    }));
    text.push_back(Picture(w, h, 0, 0, [w, h](int x, int y) {
      return std::abs(x - w / 2) < 120 && std::abs(y - h / 3) < 20 ? Rgb(230, 230, 230) : pictures::kClear;
    }));
  }
  const fs::path data = ui.parent_path().parent_path() / "data";
  return pictures::Write(data, "MB_LIGUI.spr", border) && pictures::Write(data, "TXT_LIGUI.spr", text) &&
         pictures::Write(ui, "HUD_SHOW_BG.spr", {panel(160, 194)}) &&
         pictures::Write(ui, "HUD_DISPLAY_BG.spr", {panel(128, 80)}) && pictures::Write(ui, "HUD_DISPLAY_SLOT.spr", slot);
}

}  // namespace sampledata
