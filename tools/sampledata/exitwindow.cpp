// The exit window's data: its panel, the activity icons "BOX_HUODONG.spr"
// and the schedule "data\ActTrack.ini" of nine activities: some every day,
// one on Saturdays, one on Saturdays and Sundays; one without time spans,
// one with the default span (all day), two with two spans (overlapping in
// one of them).
#include <filesystem>
#include <vector>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

bool WriteExitWindowFiles(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  WriteText(root, "data/ActTrack.ini",
            "[1]\nName=门派闯关\nico=0\nNPC=门派使者\ntimecnt=2\nStartTime1=10:00\nEndTime1=11:00\n"
            "StartTime2=20:00\nEndTime2=21:00\nStartLv=30\nEndLv=150\ndesc=击败各派守关弟子，赢取丰厚经验。\n"
            "[2]\nName=押运镖车\nico=1\nNPC=镖局总管\ntimecnt=1\nStartTime1=00:00\nEndTime1=23:59\nStartLv=20\n"
            "EndLv=150\ndesc=护送镖车抵达目的地可获得银两。\n"
            "[3]\nName=科举答题\nico=2\nNPC=考官\ntimecnt=0\nStartLv=10\nEndLv=150\ndesc=回答问题赢取经验。\n"
            "[4]\nName=攻城战\nico=3\nNPC=守城将军\nWeek=6\nStartTime1=19:30\nEndTime1=20:30\nStartLv=40\n"
            "EndLv=150\ndesc=每周六晚与盟友一同攻城。\n"
            "[5]\nName=湖边垂钓\nico=4\nNPC=渔翁\nStartLv=1\nEndLv=150\ndesc=全天都可以钓鱼。\n"
            "[6]\nName=寻宝\nico=5\nNPC=藏宝人\ntimecnt=1\nStartTime1=12:00\nEndTime1=14:00\nStartLv=25\n"
            "EndLv=150\ndesc=按照藏宝图寻找宝藏。\n"
            "[7]\nName=帮派战\nico=6\nNPC=帮派管理员\nWeek=06\ntimecnt=1\nStartTime1=20:00\nEndTime1=22:00\n"
            "StartLv=35\nEndLv=150\ndesc=周末帮派之间的较量。\n"
            "[8]\nName=采集\nico=7\nNPC=药农\ntimecnt=2\nStartTime1=09:00\nEndTime1=13:00\nStartTime2=12:00\n"
            "EndTime2=12:30\nStartLv=5\nEndLv=150\ndesc=中午时分药材加倍。\n"
            "[9]\nName=夜战\nico=8\nNPC=夜巡官\ntimecnt=1\nStartTime1=22:00\nEndTime1=23:59\nStartLv=50\n"
            "EndLv=150\ndesc=夜间的混战。\n");
  auto panel = [](int w, int h) {
    return Picture(w, h, 0, 0, [w, h](int x, int y) {
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(200, 160, 80);
      return y < 20 ? Rgb(46, 60, 84) : Rgb(28, 34, 48);
    });
  };
  std::vector<spritewriter::Frame> icons;
  for (int k = 0; k < 9; ++k)
    icons.push_back(Picture(32, 32, 0, 0, [k](int x, int y) {
      if (x < 2 || y < 2 || x >= 30 || y >= 30) return Rgb(230, 200, 120);
      return Rgb(40 + 24 * k, 160 - 12 * k, 90 + 16 * (k % 3));
    }));
  const fs::path ui = root / "data" / "Interface";
  return pictures::Write(ui, "EXIT_BG.spr", {panel(320, 260)}) && pictures::Write(ui, "BOX_HUODONG.spr", icons);
}

}  // namespace sampledata
