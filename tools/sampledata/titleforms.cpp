// The title windows' panels and the list's selection bar.
#include <filesystem>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

bool WriteTitleSprites(const fs::path& ui) {
  using pictures::Picture;
  using pictures::Rgb;
  auto panel = [](int w, int h) {
    return Picture(w, h, 0, 0, [w, h](int x, int y) {
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(200, 160, 80);
      return y < 22 ? Rgb(60, 46, 84) : Rgb(30, 26, 44);
    });
  };
  return pictures::Write(ui, "TITLE_LIST_BG.spr", {panel(256, 324)}) &&
         pictures::Write(ui, "TITLE_JIEYI_BG.spr", {panel(216, 132)}) &&
         // The chosen row's mark: a gold rim (a line above and below, two
         // pixels at the left), clear inside so the row's text stays in sight.
         pictures::Write(ui, "MB_TASK_LINE.spr", {Picture(160, 20, 0, 0, [](int x, int y) {
                           if (y == 0 || y == 19 || x < 2) return Rgb(230, 190, 90);
                           return pictures::kClear;
                         })}) &&
         // The quest list's tab buttons (48 x 18): plain, pressed, the current tab's rim.
         pictures::Write(ui, "NPC_QUEST_TAB.spr",
                         {Picture(48, 18, 0, 0, [](int x, int y) {
                            return x < 1 || y < 1 || x >= 47 || y >= 17 ? Rgb(200, 160, 80) : Rgb(50, 40, 70);
                          }),
                          Picture(48, 18, 0, 0, [](int x, int y) {
                            return x < 1 || y < 1 || x >= 47 || y >= 17 ? Rgb(200, 160, 80) : Rgb(30, 24, 44);
                          }),
                          Picture(48, 18, 0, 0, [](int x, int y) {
                            // A bright rim over the face, its caption left clear.
                            return x < 2 || y < 2 || x >= 46 || y >= 16 ? Rgb(255, 230, 120) : pictures::kClear;
                          })});
}

}  // namespace sampledata
