// The sprites and tables of the shouts, notices and boards: the shout
// effects "xuanyan.ini" (the broadcasts 38154, 38155, 99999 and the
// ordinary horn 1040), the notice and broadcast animations, the level
// notices "SystemMsg.ini", the quest help pictures with "questHelp.ini",
// and the panels of the forms in NoticeForms.h.
#include <filesystem>
#include <string>

#include "tools/formats/act/ActWriter.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using pictures::kClear;
using pictures::Picture;
using pictures::Rgb;
using pictures::Write;

bool Edge(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }

spritewriter::Frame Panel(int w, int h, int r, int g, int b) {
  return Picture(w, h, 0, 0, [=](int x, int y) {
    if (Edge(x, y, w, h) || Edge(x - 1, y - 1, w - 2, h - 2)) return Rgb(200, 170, 90);
    return Rgb(r, g, b);
  });
}

// A star of n frames whose rays turn: the shout symbols and effects.
std::vector<spritewriter::Frame> Star(int size, int r, int g, int b, int frames) {
  std::vector<spritewriter::Frame> out;
  for (int f = 0; f < frames; ++f)
    out.push_back(Picture(size, size, 0, 0, [=](int x, int y) {
      int dx = x * 2 - size + 1, dy = y * 2 - size + 1, d = dx * dx + dy * dy;
      if (d > size * size) return kClear;
      bool ray = ((dx + dy + f * 3) / 4 + 40) % 3 == 0;
      return ray ? Rgb(255, 255, 200) : Rgb(r, g, b);
    }));
  return out;
}

bool Act(const fs::path& file, int frames, int ms, bool loop) {
  std::vector<std::pair<int, int>> clip;
  for (int f = 0; f < frames; ++f) clip.push_back({f, ms});
  fs::create_directories(file.parent_path());
  return actwriter::ActFile().Name("action").Loop(loop).Clip(clip).End().WriteFile(file.string());
}

}  // namespace

bool WriteNoticeFiles(const fs::path& root) {
  fs::path ui = root / "Data" / "Interface", effect = root / "Data" / "Effect";
  bool ok = Write(ui, "XUANYAN_BG.spr", {Panel(320, 140, 30, 36, 52)});
  ok = ok && Write(ui, "TVSHOW_BG.spr", {Panel(300, 104, 20, 30, 60)});
  ok = ok && Write(ui, "TVSHOW0.spr", {Panel(70, 24, 160, 40, 40)});
  ok = ok && Write(ui, "TVSHOW2.spr", {Panel(70, 24, 40, 120, 200)});
  ok = ok && Write(ui, "FIRST_BG.spr", {Panel(240, 190, 28, 34, 48)});
  ok = ok && Write(ui, "FANGCHENMI_BG.spr", {Panel(360, 190, 28, 34, 48)});
  ok = ok && Write(ui, "XUANSHANG_BG.spr", {Panel(380, 262, 34, 28, 30)});
  // The notice strip the chat's "sysmsg" and "playermsg" are drawn with.
  ok = ok && Write(ui, "DB_CHAT_NOTICE.spr", {Picture(360, 22, 0, 0, [](int x, int y) {
                     return Edge(x, y, 360, 22) ? Rgb(220, 190, 90) : Rgb(20, 40, 24);
                   })});
  ok = ok && Write(ui, "DB_CHAT_GONGGAO.spr", Star(16, 60, 200, 60, 4)) && Act(ui / "DB_CHAT_GONGGAO.ACT", 4, 120, true);
  ok = ok && Write(effect, "SYSMSG_GREEN.spr", Star(12, 40, 230, 40, 4)) && Act(effect / "SYSMSG_GREEN.ACT", 4, 90, false);
  ok = ok && Write(ui, "TVSHOW.spr", Star(24, 90, 90, 230, 6)) && Act(ui / "TVSHOW.ACT", 6, 100, true);
  // The horn's own look: a red symbol, a gold effect and a red strip.
  ok = ok && Write(ui, "XY_HORN.spr", Star(20, 220, 60, 40, 4)) && Act(ui / "XY_HORN.ACT", 4, 110, true);
  ok = ok && Write(effect, "XY_SPARK.spr", Star(14, 250, 200, 40, 4)) && Act(effect / "XY_SPARK.ACT", 4, 80, false);
  ok = ok && Write(ui, "XY_FRAME.spr", {Picture(360, 22, 0, 0, [](int x, int y) {
                     return Edge(x, y, 360, 22) ? Rgb(255, 120, 80) : Rgb(60, 16, 16);
                   })});
  ok = ok && Write(ui, "XY_TV.spr", Star(20, 80, 120, 250, 4)) && Act(ui / "XY_TV.ACT", 4, 110, true);
  // The sample script's tip picture: a horn on a scroll, clicked away.
  ok = ok && Write(ui, "TIP_HORN.spr", {Picture(150, 40, 0, 0, [](int x, int y) {
                     if (Edge(x, y, 150, 40)) return Rgb(240, 200, 90);
                     bool horn = x > 8 && x < 36 && y > 20 - (x - 8) / 2 && y < 20 + (x - 8) / 2;
                     return horn ? Rgb(250, 220, 60) : Rgb(90, 40, 30);
                   })});
  WriteText(root, "xuanyan.ini",
            "[1040]\r\nsymbolspr=XY_HORN.spr\r\nsymbolact=XY_HORN.ACT\r\neffectspr=Effect\\XY_SPARK.spr\r\n"
            "effectact=Effect\\XY_SPARK.ACT\r\nbackground=XY_FRAME.spr\r\n"
            "[38154]\r\nsymbolspr=XY_TV.spr\r\nsymbolact=XY_TV.ACT\r\n"
            "[38155]\r\nsymbolspr=XY_TV.spr\r\nsymbolact=XY_TV.ACT\r\n"
            "[99999]\r\nsymbolspr=XY_TV.spr\r\nsymbolact=XY_TV.ACT\r\n");

  // One band of five levels per section, named by its interval in seconds.
  std::string notices;
  for (int band = 0; band < 20; ++band) {
    notices += "[" + std::to_string(band < 2 ? 60 : 120) + "]\r\n";
    int from = band * 5, to = band * 5 + 4;
    notices += "1=提示:" + std::to_string(from) + "到" + std::to_string(to) + "级的少侠,每天记得领取签到奖励。\r\n";
    notices += "2=提示:按M打开大地图,点击地点即可自动寻路。\r\n";
    notices += "3=提示:喇叭可以向全服喊话,双击背包里的喇叭试试。\r\n";
  }
  WriteText(root, "SystemMsg.ini", notices);

  // The quest help pictures: the letter's picture on accepting and on
  // finishing it, the wolves' on accepting only.
  std::vector<spritewriter::Frame> help;
  const int tints[3][3] = {{60, 110, 60}, {60, 80, 140}, {140, 90, 50}};
  for (const auto& t : tints)
    help.push_back(Picture(220, 150, 0, 0, [&t](int x, int y) {
      if (Edge(x, y, 220, 150)) return Rgb(230, 210, 150);
      bool arrow = y > 60 && y < 90 && x > 40 && x < 40 + (y < 75 ? y - 60 : 90 - y) * 6;
      return arrow ? Rgb(250, 240, 180) : Rgb(t[0], t[1], t[2]);
    }));
  ok = ok && Write(ui, "BOX_HELP.spr", help);
  WriteText(root, "Data/Interface/questHelp.ini", "[ACCEPT]\r\n1=0\r\n2=1\r\n[FINISH]\r\n1=2\r\n");
  return ok;
}

}  // namespace sampledata
