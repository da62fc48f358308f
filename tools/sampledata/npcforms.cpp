// The NPC and quest windows' pictures: the panels of the dialogs and the
// quest list, the item cell, the link icons, the reward selection frame and
// the search icon of the tracking panels.
#include <filesystem>

#include "tools/formats/act/ActWriter.h"
#include "tools/sampledata/NpcForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/TextInk.h"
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
  // The quest marks over the NPCs besides the yellow one of a quest to hand
  // in: "!" for a quest to take (grey: at the next level, yellow: now, blue:
  // a special quest), "?" for one in progress (grey) or a special one ready (blue).
  const fs::path root = ui.parent_path().parent_path();
  auto mark = [](bool question, int r, int g, int b) {
    return std::vector<spritewriter::Frame>{Picture(12, 24, 6, 24, [=](int x, int y) {
      bool ink = question ? ((y < 4 && x > 1 && x < 10) || (y >= 4 && y < 10 && x > 6 && x < 10) ||
                             (y >= 10 && y < 16 && x > 3 && x < 7) || (y > 18 && x > 3 && x < 7))
                          : (x > 2 && x < 9 && (y < 16 || y > 18));
      return ink ? Rgb(r, g, b) : pictures::kClear;
    })};
  };
  ok = ok && pictures::Write(root, "data/QUEST_BZ_BUKEJIE.spr", mark(false, 150, 150, 150));
  ok = ok && pictures::Write(root, "data/QUEST_BZ_HUI.spr", mark(true, 150, 150, 150));
  ok = ok && pictures::Write(root, "data/QUEST_BZ_GREEN.spr", mark(false, 255, 215, 20));
  ok = ok && pictures::Write(root, "data/QUEST_BZ_BLUE1.spr", mark(false, 60, 140, 255));
  ok = ok && pictures::Write(root, "data/QUEST_BZ_BLUE2.spr", mark(true, 60, 140, 255));
  ok = ok && pictures::Write(ui, "BT3_SEARCH1.spr",
                             {Picture(14, 14, 0, 0, [](int, int) { return Rgb(90, 160, 230); }),
                              Picture(14, 14, 0, 0, [](int, int) { return Rgb(160, 220, 255); })});
  // The quest-complete banner over the screen: "任务完成" on a gold band
  // with a violet frame, its stripes moving over eight frames of half a
  // second. The client shows it 150 pixels above the screen's middle; its
  // hot spot lifts it clear of the name, title and family lines over the hero.
  std::vector<spritewriter::Frame> banner;
  int tw = 0, th = 0;
  const std::vector<uint8_t> words = TextInk("任务完成", 28, &tw, &th);
  const int ox = (240 - tw) / 2, oy = (56 - th) / 2;
  for (int f = 0; f < 8; ++f)
    banner.push_back(Picture(240, 72, 120, 70, [f, &words, tw, th, ox, oy](int x, int y) {
      if (y >= 56) return pictures::kClear;  // under the band: the hot spot's room
      if (pictures::Edge(x, y, 240, 56) || x < 4 || y < 4 || x >= 236 || y >= 52) return Rgb(170, 40, 220);
      const int ix = x - ox, iy = y - oy;
      if (ix >= 0 && iy >= 0 && ix < tw && iy < th && words[static_cast<size_t>(iy) * tw + ix]) return Rgb(120, 20, 150);
      return (x + y + 2 * f) % 16 < 2 ? Rgb(255, 250, 200) : Rgb(250, 190, 20);
    }));
  const fs::path effect = root / "data" / "Effect";
  ok = ok && pictures::Write(effect, "QUESTCOMPLETE.spr", banner) &&
       actwriter::ActFile::OneClip("Action", 8, 500, false).WriteFile((effect / "QUESTCOMPLETE.ACT").string());
  return ok;
}

}  // namespace sampledata

namespace sampledata {

std::vector<recordwriter::Quest> NpcQuests() {
  struct Row {
    uint32_t id;
    const char* title;
    uint32_t type;  // 0 main, 1 side, 11 special
    uint8_t minLevel, timed;
    uint32_t allOf;
  };
  const Row rows[] = {
      {25, "讨伐野狼", 1, 1, 0, 0},  {26, "村长的嘱托", 0, 1, 0, 0}, {27, "采集草药", 1, 5, 0, 0},
      {28, "限时送货", 1, 8, 1, 0},  {29, "护送商人", 3, 10, 0, 0}, {30, "国家使命", 4, 12, 0, 0},
      {31, "连环任务", 12, 12, 0, 0}, {32, "进阶试炼", 0, 13, 0, 26}, {33, "铁匠的请求", 1, 30, 0, 0},
      {34, "每日功课", 12, 1, 0, 0},  {950, "特殊试炼", 11, 1, 0, 0}, {951, "特殊试炼二", 11, 1, 0, 950},
  };
  std::vector<recordwriter::Quest> out;
  for (const Row& r : rows) {
    recordwriter::Quest q;
    q.id = r.id;
    q.title = r.title;
    q.headInt = r.type;
    q.headByte = r.timed;
    q.minLevel = r.minLevel;
    q.allOf[0] = r.allOf;
    q.giver = "演示";
    q.turnIn = "演示";
    q.v13Text1 = "村外的野狼越来越多了，请帮忙驱赶。";
    q.v13Text2 = "多谢你的帮助！";
    q.description = "演示任务。";
    q.rewardExp = 100;
    q.rewardMoney = 1000;
    q.restrictValue = 2;
    out.push_back(q);
  }
  return out;
}

}  // namespace sampledata
