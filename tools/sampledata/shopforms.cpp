// The shop and commerce windows' data: the goods the sample shop, repair
// and mall sell (the marked goods 60145 to 60148, the half-price goods
// 36166 to 36169 with their coupons 35253 and 35254, the teleport scrolls
// 37164 and 37169), the mall's advertisement lines
// "data\interface\mallguanggao.ini" and the mall's panel.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sampledata/ShopForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/TextInk.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

namespace {
// Adds to the end and keeps what is there. Unlike WriteFile below it makes no folders, so the
// folder must exist already. The result is false when the file can't be opened or the text can't
// be written.
bool AppendText(const fs::path& root, const std::string& rel, const std::string& text) {
  std::ofstream out(root / rel, std::ios::binary | std::ios::app);
  out << text;
  return static_cast<bool>(out);
}
// Makes the folders and replaces an existing file. Binary mode keeps the plain "\n" line ends on
// Windows too.
bool WriteFile(const fs::path& root, const std::string& rel, const std::string& text) {
  fs::create_directories((root / rel).parent_path());
  std::ofstream out(root / rel, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}
// The name serves as both the section's title and its Name value. `more` is added as it stands, so
// it must be empty or whole "Key=value" lines that each end in a newline; otherwise the next
// item's section title would not start on a line of its own.
std::string Template(const char* name, int id, int type, int icon, const std::string& more) {
  return std::string("[") + name + "]\nName=" + name + "\nID=" + std::to_string(id) + "\nType=" + std::to_string(type) +
         "\nItemIcon=" + std::to_string(icon) + "\nDropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\n" + more;
}
}  // namespace

// Runs after the data tables, since it only adds to ItemClient.txt. The text files are all tried
// even if one fails; the pictures stop at the first failure.
bool WriteShopFiles(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  std::string items;
  items += Template("神秘礼盒", 60145, 13, 3, "Price=500\nItemColor=2\n");
  items += Template("神秘礼盒二", 60146, 13, 3, "Price=500\n");
  items += Template("神秘礼盒三", 60147, 13, 3, "Price=500\n");
  items += Template("神秘礼盒四", 60148, 13, 3, "Price=500\n");
  // The IDs 1100, 1101 and 1103, like several of the pills and scrolls below, are named again in
  // PayGiftCfg.txt, so a changed ID must be changed there as well.
  items += Template("金创药", 1100, 28, 0, "Price=30\nCanDup=1\nDupNum=50\nAddAttrib=0|0|0|0|0|0|0|0|0|0|0|0|0|0|100|0\n");
  items += Template("铁甲", 1101, 3, 1, "Price=800\nMaxDura=3000\nSlot=2\nItemColor=1\n");
  items += Template("护身符", 1102, 13, 2, "Price=0\nRMB=50\nItemColor=3\n");
  items += Template("疾风靴", 1103, 4, 1000, "Price=1200\nMaxDura=2000\nSlot=5\nItemColor=4\n");
  items += Template("经验丹", 36166, 13, 1, "RMB=20\nCanDup=1\nDupNum=99\n");
  items += Template("双倍经验丹", 36167, 13, 1, "RMB=40\nCanDup=1\nDupNum=99\n");
  items += Template("技能丹", 36168, 13, 2, "RMB=20\nCanDup=1\nDupNum=99\n");
  items += Template("双倍技能丹", 36169, 13, 2, "RMB=40\nCanDup=1\nDupNum=99\n");
  // The coupons need nothing beyond the common fields, so their extra text is empty.
  items += Template("经验丹折扣券", 35253, 13, 0, "");
  items += Template("技能丹折扣券", 35254, 13, 0, "");
  items += Template("传送卷轴", 37169, 13, 500, "CanDup=1\nDupNum=99\n");
  items += Template("高级传送卷轴", 37164, 13, 500, "CanDup=1\nDupNum=99\n");
  items += Template("元宝礼包", 1104, 13, 3, "RMB=0\n");
  bool ok = AppendText(root, "data/ItemClient.txt", items);
  // The call stands before "&& ok", so this file is written even when the step before it failed,
  // and the failure is still kept in ok.
  ok = WriteFile(root, "Data/Interface/mallguanggao.ini",
                 "[1]\ncontent=#(255,255,0)新品上架：神秘礼盒限时特卖！\ninterval=4000\n"
                 "[2]\ncontent=持经验丹折扣券购买经验丹#(222,0,0)五折\ninterval=4000\n") && ok;
  // The first-charge rewards (row 0) and three recharge targets.
  ok = WriteFile(root, "Data/PayGiftCfg.txt",
                 "[1]\npayval=0\nitem1=1100\nicnt1=20\nitem2=1101\nitem3=36166\nicnt3=5\n"
                 "[2]\npayval=1000\nitem1=36167\nicnt1=2\nitem2=37169\nicnt2=10\n"
                 "[3]\npayval=5000\nitem1=1103\nitem2=36169\nicnt2=3\nitem3=37164\n") && ok;
  // The folder exists by now, because mallguanggao.ini was written into it above.
  fs::path ui = root / "Data" / "Interface";
  // The targets' pictures, one frame a target: its name on a banner (the
  // progress is the "%d/%d" the window prints under it, not a bar here).
  std::vector<spritewriter::Frame> targets;
  // Same order as the sections of PayGiftCfg.txt: frame 0 goes with payval 0, frame 1 with 1000
  // and frame 2 with 5000.
  const char* const kTargetNames[3] = {"首充奖励", "累计充值1000元", "累计充值5000元"};
  for (int t = 0; t < 3; ++t) {
    int tw = 0, th = 0;
    const std::vector<uint8_t> ink = TextInk(kTargetNames[t], 16, &tw, &th);
    // Centres the text: one 64 pixels wide starts at (220 - 64) / 2 = 78.
    const int ox = (220 - tw) / 2, oy = (40 - th) / 2;
    // The numbers are copied, but ink is taken by reference to save copying the vector. That holds
    // because the frame is finished before ink goes out of scope at the end of this pass.
    targets.push_back(Picture(220, 40, 0, 0, [=, &ink](int x, int y) {
      if (x < 2 || y < 2 || x >= 218 || y >= 38) return Rgb(255, 200, 60);
      const int ix = x - ox, iy = y - oy;
      // The range tests must come before the look-up, since ix and iy are negative left of and
      // above the text. ink is read row by row with a row length of tw.
      if (ix >= 0 && iy >= 0 && ix < tw && iy < th && ink[static_cast<size_t>(iy) * tw + ix]) return Rgb(255, 236, 160);
      // Green is 40, 60 and 80 for the three targets, so their banners differ a little in tone.
      return Rgb(120, 40 + 20 * t, 30);
    }));
  }
  ok = ok && pictures::Write(ui, "PT_FuLi_MuBiao.spr", targets);
  // The goods on the left, the try-on figure's stand on the right.
  ok = ok && pictures::Write(ui, "SHANGCHENG_BG.spr", {Picture(770, 416, 0, 0, [](int x, int y) {
                               // The tests run from the outside in: first the two-pixel border,
                               // then the stand of 140 x 220 pixels, then the title strip down to
                               // row 21.
                               if (x < 2 || y < 2 || x >= 768 || y >= 414) return Rgb(200, 160, 80);
                               if (x >= 620 && x < 760 && y >= 80 && y < 300) return Rgb(24, 30, 40);
                               return y < 22 ? Rgb(70, 40, 30) : Rgb(36, 26, 24);
                             })});
  // The lucky wheel's and the dice's reward pictures: experience, skill
  // experience, money, prestige and merit, each a framed disc of its colour.
  const struct {
    const char* file;
    int r, g, b;
  } rewards[] = {{"z09_exp.spr", 60, 200, 60},
                 {"z09_skillexp.spr", 60, 120, 230},
                 {"z09_gold.spr", 240, 200, 40},
                 {"z09_prestige.spr", 200, 60, 200},
                 {"z09_gongxun.spr", 220, 60, 40}};
  for (const auto& r : rewards)
    ok = ok && pictures::Write(ui, r.file, {Picture(32, 32, 0, 0, [r](int x, int y) {
                                 int dx = x - 16, dy = y - 16;
                                 // 196 and 144 are the squares of 14 and 12. A pixel 13 from the
                                 // centre gives 169 and falls in the light ring; one at 12 gives
                                 // 144 and already has the reward's own colour.
                                 if (dx * dx + dy * dy > 196) return Rgb(30, 24, 20);
                                 return dx * dx + dy * dy > 144 ? Rgb(250, 240, 200) : Rgb(r.r, r.g, r.b);
                               })});
  ok = ok && pictures::Write(ui, "YINLU_BG.spr", {Picture(260, 350, 0, 0, [](int x, int y) {
                               if (x < 2 || y < 2 || x >= 258 || y >= 348) return Rgb(120, 150, 200);
                               return y < 22 ? Rgb(40, 56, 90) : Rgb(22, 28, 46);
                             })});
  ok = ok && pictures::Write(ui, "FIRSTCHARGE_BG.spr", {Picture(300, 350, 0, 0, [](int x, int y) {
                               if (x < 2 || y < 2 || x >= 298 || y >= 348) return Rgb(120, 150, 200);
                               return y < 22 ? Rgb(40, 56, 90) : Rgb(22, 28, 46);
                             })});
  // The size comes from ShopForms.h, and the border test uses the same constants, so the frame
  // follows a change there.
  ok = ok && pictures::Write(ui, "WHEEL_BG.spr", {Picture(kWheelW, kWheelH, 0, 0, [](int x, int y) {
                               if (x < 2 || y < 2 || x >= kWheelW - 2 || y >= kWheelH - 2) return Rgb(120, 150, 200);
                               return y < 22 ? Rgb(40, 56, 90) : Rgb(22, 28, 46);
                             })});
  ok = ok && pictures::Write(ui, "P_YLF_MULU2.spr", {Picture(240, 24, 0, 0, [](int x, int y) {
                               // Diagonal stripes: of every eight pixels along a row two are
                               // light, and the pattern moves one pixel left with each row.
                               return (x + y) % 8 < 2 ? Rgb(70, 70, 80) : Rgb(40, 40, 48);
                             })});
  ok = ok && pictures::Write(ui, "BOX_YLF_XZ.spr", {Picture(240, 24, 0, 0, [](int x, int y) {
                               // Only a two-pixel yellow frame is drawn and the inside stays
                               // clear, so a row under it remains readable. It has the same 240 x
                               // 24 size as the striped row above.
                               return x < 2 || y < 2 || x >= 238 || y >= 22 ? Rgb(255, 230, 0) : pictures::kClear;
                             })});
  return ok;
}

}  // namespace sampledata
