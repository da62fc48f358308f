// The ranking windows' panels, tabs, row marks and box titles, and the item
// templates the rankings and the contest votes use.
#include <filesystem>
#include <string>

#include "tools/sampledata/RankingForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

// Each write is guarded by ok, so the first one that fails stops the rest and the pictures after
// it are not written.
bool WriteRankingSprites(const fs::path& ui) {
  using pictures::Picture;
  using pictures::Rgb;
  auto panel = [](int w, int h) {
    // The border test comes first, so the title band fills only rows 2 to 21 inside it. On the 560
    // wide panel, columns 0, 1, 558 and 559 are gold.
    return Picture(w, h, 0, 0, [w, h](int x, int y) {
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(200, 160, 80);
      return y < 22 ? Rgb(70, 40, 40) : Rgb(34, 26, 30);
    });
  };
  auto block = [](int w, int h, int r, int g, int b) {
    return Picture(w, h, 0, 0, [r, g, b](int, int) { return Rgb(r, g, b); });
  };
  bool ok = true;
  ok = ok && pictures::Write(ui, "RANK_ORDER_BG.spr", {panel(560, 420)});
  ok = ok && pictures::Write(ui, "RANK_RENQI_BG.spr", {panel(356, 324)});
  ok = ok && pictures::Write(ui, "RANK_ZB_BG.spr", {panel(516, 462)});
  ok = ok && pictures::Write(ui, "RANK_ZBDL_BG.spr", {panel(196, 110)});
  ok = ok && pictures::Write(ui, "RANK_ORDER2_BG.spr", {panel(676, 400)});
  ok = ok && pictures::Write(ui, "RANK_SHOW2_BG.spr", {panel(296, 272)});
  ok = ok && pictures::Write(ui, "RANK_BOX_BG.spr", {panel(236, 90)});
  ok = ok && pictures::Write(ui, "RANK_TAB_ON.spr", {block(60, 18, 150, 60, 40)});
  ok = ok && pictures::Write(ui, "RANK_TAB_WIDE_ON.spr", {block(84, 18, 150, 60, 40)});
  // The frame is one pixel wide: with 32 pixels a side the last index is 31, which is what the
  // tests against 30 catch.
  ok = ok && pictures::Write(ui, "RANK_SLOT.spr", {Picture(32, 32, 0, 0, [](int x, int y) {
                               return x < 1 || y < 1 || x > 30 || y > 30 ? Rgb(200, 160, 80) : Rgb(20, 16, 20);
                             })});
  ok = ok && pictures::Write(ui, "RANK_PAGESIGN.spr", {block(28, 4, 255, 220, 120)});
  ok = ok && pictures::Write(ui, "MB_DI01.spr", {block(14, 14, 255, 200, 40)});
  ok = ok && pictures::Write(ui, "MB_DI02.spr", {block(14, 14, 200, 200, 220)});
  ok = ok && pictures::Write(ui, "MB_YULE_XUANZHONG.spr", {block(650, 22, 90, 60, 110)});
  ok = ok && pictures::Write(ui, "TXT_YULE_CHAZHAO.spr", {block(60, 16, 120, 200, 255)});
  ok = ok && pictures::Write(ui, "TXT_YULE_TOUPIAO.spr", {block(60, 16, 255, 140, 200)});
  return ok;
}

// The text is returned, not written, so the caller decides where it goes. It ends with a newline,
// so another section can follow directly. The two vote items stack to 99, while the armour has no
// CanDup and carries HoldDays=30 instead.
std::string RankingItemTemplates() {
  return "[英雄令]\nName=英雄令\nDesc=为英雄榜上的玩家投票。\nID=37220\nType=13\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=99\n"
         "[美人花]\nName=美人花\nDesc=为美人榜上的玩家投票。\nID=37221\nType=13\nItemIcon=3\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=99\n"
         "[租赁战甲]\nName=租赁战甲\nDesc=三十天的护甲。\nID=1090\nType=3\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
         "MaxDura=3000\nSlot=3\nNeedLvl=1\nItemColor=2\nJob=111111\nSex=2\nHoldDays=30\n";
}

}  // namespace sampledata
