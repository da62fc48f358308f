// The NPC and quest windows' pictures: the panels of the dialogs and the
// quest list, the item cell, the link icons, the reward selection frame and
// the search icon of the tracking panels.
#include <filesystem>

#include "tools/sampledata/NpcForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

bool WriteNpcFormSprites(const fs::path& ui) {
  using pictures::Picture;
  using pictures::Rgb;
  auto panel = [](int w, int h) {
    return Picture(w, h, 0, 0, [w, h](int x, int y) {
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(120, 150, 200);
      return y < 22 ? Rgb(40, 56, 90) : Rgb(22, 28, 46);
    });
  };
  bool ok = true;
  for (const FormLayout& l : NpcFormLayouts())
    if (!l.sprite.empty()) ok = ok && pictures::Write(ui, l.sprite, {panel(l.width, LayoutRows(l, [](auto&&...) {}))});
  // The link icons: frame n a small square whose colour follows n.
  std::vector<spritewriter::Frame> icons;
  for (int n = 0; n < 12; ++n)
    icons.push_back(Picture(14, 14, 0, 0, [n](int, int) { return Rgb(60 + 15 * n, 200 - 12 * n, 120 + 10 * n); }));
  ok = ok && pictures::Write(ui, "BT_DUIHUA_SHOW.spr", icons);
  ok = ok && pictures::Write(ui, "BT_NPC_ITEM.spr", {Picture(36, 36, 0, 0, [](int x, int y) {
                               return pictures::Edge(x, y, 36, 36) ? Rgb(200, 180, 90) : Rgb(10, 10, 10);
                             })});
  ok = ok && pictures::Write(ui, "MB_ITEM_XUAN.spr", {Picture(46, 46, 0, 0, [](int x, int y) {
                               return pictures::Edge(x, y, 46, 46) ? Rgb(255, 230, 0) : pictures::kClear;
                             })});
  ok = ok && pictures::Write(ui, "BT3_SEARCH1.spr",
                             {Picture(14, 14, 0, 0, [](int, int) { return Rgb(90, 160, 230); }),
                              Picture(14, 14, 0, 0, [](int, int) { return Rgb(160, 220, 255); })});
  return ok;
}

}  // namespace sampledata
