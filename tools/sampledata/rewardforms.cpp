// The timed and item windows' data: the newbie gifts "data\NewBeGift.ini",
// the renewal goods (time stones, a mount and a fashion item that last 30
// days, a permanent mount), the four offline-experience pills, the eight
// dream states, and the windows' panels, the duration list's selection and
// the end-of-gifts picture "ZHOU2_XIAOLIAN.spr".
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

namespace {
// Adds sections to a table another writer made (its file must exist).
bool AppendText(const fs::path& root, const std::string& rel, const std::string& text) {
  // Append mode would create a missing file, but it does not create a missing folder; in that case
  // the stream fails and the function returns false.
  std::ofstream out(root / rel, std::ios::binary | std::ios::app);
  out << text;
  return static_cast<bool>(out);
}
}  // namespace

bool WriteRewardFiles(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  // Items 35241 and 35198 are defined by the append just below, so their IDs must stay the same in
  // both places. The outcome of this write does not enter ok.
  WriteText(root, "data/NewBeGift.ini",
            "[TOTAL]\nTOTALNUM=3\n[0]\nITEM=1080\nTIME=5\n[1]\nITEM=1081\nTIME=10\n[2]\nITEM=35241\nTIME=600\n"
            "[3]\nITEM=35198\nTIME=3600\n");
  // HoldDays=30 is what sets the timed mount and fashion item apart; the permanent mount simply
  // has no such line. The four pills take consecutive IDs, 35241 to 35244.
  bool ok = AppendText(root, "data/ItemClient.txt",
                       "[光阴石]\nName=光阴石\nDesc=延长坐骑和时装的期限。\nID=35198\nType=13\nItemIcon=1\n"
                       "DropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\nCanDup=1\nDupNum=99\n"
                       "[小离线经验丹]\nName=小离线经验丹\nDesc=一倍离线经验。\nID=35241\nType=13\nItemIcon=2\n"
                       "Job=111111\nSex=2\nCanDup=1\nDupNum=99\n"
                       "[中离线经验丹]\nName=中离线经验丹\nDesc=两倍离线经验。\nID=35242\nType=13\nItemIcon=2\n"
                       "Job=111111\nSex=2\nCanDup=1\nDupNum=99\n"
                       "[大离线经验丹]\nName=大离线经验丹\nDesc=三倍离线经验。\nID=35243\nType=13\nItemIcon=2\n"
                       "Job=111111\nSex=2\nCanDup=1\nDupNum=99\n"
                       "[特离线经验丹]\nName=特离线经验丹\nDesc=四倍离线经验。\nID=35244\nType=13\nItemIcon=2\n"
                       "Job=111111\nSex=2\nCanDup=1\nDupNum=99\n"
                       "[骏马]\nName=骏马\nDesc=三十天的坐骑。\nID=35301\nType=11\nSlot=11\nHoldDays=30\nItemIcon=2\n"
                       "Skin=1\nJob=111111\nSex=2\n"
                       "[锦衣]\nName=锦衣\nDesc=三十天的时装。\nID=35302\nType=12\nSlot=12\nHoldDays=30\nItemIcon=1\n"
                       "Skin=2\nJob=111111\nSex=2\n"
                       "[神驹]\nName=神驹\nDesc=永久的坐骑。\nID=35303\nType=11\nSlot=11\nItemIcon=3\nSkin=1\n"
                       "Job=111111\nSex=2\n");
  std::string states;
  // Names count from 1 and IDs from 9706, so i = 0 gives state 1 with ID 9706 and i = 7 gives
  // state 8 with ID 9713.
  for (int i = 0; i < 8; ++i) {
    std::string id = std::to_string(9706 + i);
    states += "[梦境" + std::to_string(i + 1) + "]\nID=" + id + "\nIcon=1\nDesc=八圣之梦。\nStateType=0\n";
  }
  // The call stands left of the &&, so the states are appended even when the item append failed.
  // The picture writes further down put ok first and are skipped after a failure.
  ok = AppendText(root, "data/Effect/StateClient.txt", states) && ok;

  auto panel = [](int w, int h) {
    return Picture(w, h, 0, 0, [w, h](int x, int y) {
      // Border pixels are decided before the title band, which therefore covers rows 2 to 21
      // between the side borders.
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(200, 160, 80);
      return y < 22 ? Rgb(46, 60, 84) : Rgb(28, 34, 48);
    });
  };
  const fs::path ui = root / "data" / "Interface";
  ok = ok && pictures::Write(ui, "RENEW_BG.spr", {panel(290, 272)}) &&
       pictures::Write(ui, "DREAM_BG.spr", {panel(500, 142)}) &&
       pictures::Write(ui, "RECALL_BG.spr", {panel(230, 130)}) &&
       pictures::Write(ui, "GIFT_BG.spr", {panel(240, 150)}) &&
       pictures::Write(ui, "OFFLINE_BG.spr", {panel(460, 370)}) &&
       pictures::Write(ui, "BT3_CHOOSE1.spr", {Picture(140, 18, 0, 0, [](int x, int y) {
                         // Only the outermost pixels are coloured, 139 and 17 being the last
                         // column and row of 140 by 18. The inside stays kClear, leaving an
                         // outline instead of a filled bar.
                         return x == 0 || y == 0 || x == 139 || y == 17 ? Rgb(255, 220, 120) : pictures::kClear;
                       })}) &&
       pictures::Write(ui, "ZHOU2_XIAOLIAN.spr", {Picture(32, 32, 0, 0, [](int x, int y) {
                         int dx = x - 16, dy = y - 16;
                         // 225 is 15 squared, so the disc around (16, 16) spans 1 to 31 on both
                         // axes and the corners stay clear.
                         if (dx * dx + dy * dy > 225) return pictures::kClear;
                         // Despite its name, eye covers the mouth as well: single pixels at (11,
                         // 12) and (21, 12), and a straight line in row 22 from column 10 to 22.
                         bool eye = (dy == -4 && (dx == -5 || dx == 5)) || (dy == 6 && dx >= -6 && dx <= 6);
                         return eye ? Rgb(60, 40, 20) : Rgb(250, 210, 80);
                       })});
  return ok;
}

}  // namespace sampledata
