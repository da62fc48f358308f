// The advanced auto-play window's files: the page background, the list
// selection "BT3_CHOOSE1.spr", the radio sprite and the attack maps of
// "data\AutoAtkPlayerMap.txt", and the five burst states 5101 to 5105
// (added to the states table the map things wrote).
#include <fstream>

#include "tools/sampledata/AutoplayPageForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace sampledata {

bool WriteAutoplayPageFiles(const std::filesystem::path& root, const std::filesystem::path& ui) {
  using pictures::Picture;
  using pictures::Rgb;
  // A radio: frame 0 empty, 1 lit, 2 chosen (a filled dot).
  auto radio = [](int fill) {
    return Picture(14, 14, 0, 0, [fill](int x, int y) {
      const int dx = x - 7, dy = y - 7, d = dx * dx + dy * dy;
      if (d > 42) return pictures::kClear;
      if (d > 30) return Rgb(220, 200, 140);
      if (fill == 2 && d < 12) return Rgb(250, 220, 60);
      return fill == 1 ? Rgb(60, 60, 80) : Rgb(30, 30, 40);
    });
  };
  WriteText(root, "data/AutoAtkPlayerMap.txt", "[map]\ncnt=2\n1=1\n2=2\n");
  {
    std::ofstream states(root / "data/Effect/StateClient.txt", std::ios::binary | std::ios::app);
    for (int n = 1; n <= 5; ++n)
      states << "[爆发" << n << "]\nID=" << 5100 + n << "\nIcon=1\nDesc=怒气爆发，可施展爆发技能。\nStateType=0\n";
  }
  return pictures::Write(ui, "AUTO_PAGE_BG.spr", {pictures::Panel(360, 440)}) &&
         pictures::Write(ui, "BT_AUTO_CHOOSE.spr", {radio(0), radio(1), radio(2)}) &&
         pictures::Write(ui, "BT3_CHOOSE1.spr", {Picture(58, 18, 0, 0, [](int x, int y) {
                           return pictures::Edge(x, y, 58, 18) ? Rgb(250, 220, 120) : Rgb(70, 60, 30);
                         })});
}

}  // namespace sampledata
