// The battlefield windows' panels, the logo of the sample battlefield and
// the five battle banners shown over the map.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

bool WriteWarFiles(const fs::path& root) {
  using pictures::Panel;
  using pictures::Picture;
  using pictures::Rgb;
  const fs::path ui = root / "data" / "Interface";
  bool ok = pictures::Write(ui, "WAR_MENU_BG.spr", {Panel(140, 112)}) &&
            pictures::Write(ui, "WAR_TIME_BG.spr", {Panel(180, 150)}) &&
            pictures::Write(ui, "WAR_ROW.spr", {Picture(164, 18, 0, 0, [](int, int y) { return Rgb(60, 40 + y * 2, 30); })}) &&
            pictures::Write(ui, "WAR_LIST_BG.spr", {Panel(228, 350)}) &&
            pictures::Write(ui, "WAR_CHAT_BG.spr", {Panel(308, 184)}) &&
            pictures::Write(ui, "WAR_EXPLAIN_BG.spr", {Panel(408, 390)}) &&
            pictures::Write(ui, "WAR_RANK_BG.spr", {Panel(680, 270)}) &&
            pictures::Write(ui, "WAR_REWARD_BG.spr", {Panel(280, 116)}) &&
            pictures::Write(ui, "WAR_BAG_BG.spr", {Panel(184, 184)});
  // The logo of battlefield 2: a red and gold banner.
  ok = ok && pictures::Write(ui, "warlogo2.spr", {Picture(40, 40, 0, 0, [](int x, int y) {
                               return (x / 8 + y / 8) % 2 ? Rgb(220, 40, 40) : Rgb(240, 200, 60);
                             })});
  // The banners: start, over, victory, defeat, draw; four frames each, played once.
  const fs::path effect = root / "data" / "Effect";
  const struct {
    const char* name;
    int r, g, b;
  } banners[] = {{"battle_START", 240, 200, 60},
                 {"battle_OVER", 200, 200, 200},
                 {"battle_SHENG", 250, 80, 40},
                 {"battle_BAI", 80, 80, 200},
                 {"battle_HE", 90, 200, 90}};
  for (const auto& b : banners) {
    std::vector<spritewriter::Frame> frames;
    for (int f = 0; f < 4; ++f)
      frames.push_back(Picture(200, 60, 100, 30, [&, f](int x, int y) {
        return (x + y + f) % 9 == 0 ? pictures::kClear : Rgb(b.r, b.g, b.b);
      }));
    ok = ok && pictures::Write(effect, std::string(b.name) + ".spr", frames) &&
         actwriter::ActFile::OneClip("Action", 4, 400, false).WriteFile((effect / (std::string(b.name) + ".ACT")).string());
  }
  return ok;
}

// The battlefield's items: the three score rewards of "data\WarAwardConfig.ini"
// and a battle-bag item that can be destroyed.
std::string WarItemTemplates() {
  return "[战功令]\nName=战功令\nDesc=战场积分一百的奖励。\nID=47701\nType=13\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\n"
         "[战神令]\nName=战神令\nDesc=战场积分五百的奖励。\nID=47702\nType=13\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\n"
         "[龙城宝箱]\nName=龙城宝箱\nDesc=战场积分一千的奖励。\nID=47703\nType=13\nItemIcon=3\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\n"
         "[破军旗]\nName=破军旗\nDesc=只在战场中使用的军旗。\nID=47704\nType=13\nItemIcon=3\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nFlag=001\n";
}

}  // namespace sampledata
