// The pets' sample data: the pet window's sprites, the pet icons (one flat
// colour per appearance, so a picture test can tell the pets apart), the pet
// skills, the three pet templates of the three generations, the star stone
// and the pet equipment with their table "SlaveEquipCfg.txt".
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/formats/records/RecordWriter.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/PetImproveForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/TextInk.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

using pictures::Rgb;

// The icon colours by appearance: 0 and 1 as the inspection window had
// them, then the three sample pets.
const int kPetIconColours[5][3] = {{150, 110, 70}, {90, 150, 70}, {220, 60, 60}, {60, 200, 80}, {60, 90, 220}};

std::vector<recordwriter::Skill> PetSkills() {
  std::vector<recordwriter::Skill> out;
  auto skill = [&](uint32_t id, const char* name, uint8_t group, uint32_t icon) {
    recordwriter::Skill s;
    s.name = name;
    s.id = id;
    s.level = 1;
    s.icon = icon;
    s.description = "宠物技能。";
    s.cooldown = 90000;
    s.cooldownGroup = group;
    s.params[21] = 1;
    out.push_back(s);
  };
  skill(5001, "撕咬", 40, 0);
  skill(5002, "烈焰", 41, 1);
  skill(5003, "守护", 42, 2);
  skill(3021, "护主", 43, 2);
  return out;
}

namespace {
bool AppendText(const fs::path& root, const std::string& rel, const std::string& text) {
  std::ofstream out(root / rel, std::ios::binary | std::ios::app);
  out << text;
  return static_cast<bool>(out);
}
}  // namespace

bool WritePetSprites(const fs::path& ui) {
  auto flat = [](int w, int h, int r, int g, int b) {
    return pictures::Picture(w, h, 0, 0, [=](int, int) { return Rgb(r, g, b); });
  };
  auto panel = [](int w, int h) { return pictures::Panel(w, h); };
  // The improvement pages' picture frames the cells of their bag panel.
  const spritewriter::Frame wide = pictures::Picture(544, 372, 0, 0, [](int x, int y) {
    if (pictures::Edge(x, y, 544, 372) || pictures::Edge(x - 1, y - 1, 542, 370)) return Rgb(200, 160, 80);
    if (OnBagCellFrame(x, y, PetPageCellX(1), PetPageCellY(1))) return Rgb(90, 80, 60);
    return y < 24 ? Rgb(46, 52, 70) : Rgb(24, 28, 40);
  });
  // Strengthening's attribute buttons: plain, pressed and chosen, each with its word.
  bool ok = true;
  for (int n = 1; n <= 6; ++n) {
    const int w = kCwqhModeWidth, h = kCwqhModeHeight;
    std::vector<spritewriter::Frame> faces = {
        WordFace(kCwqhModes[n - 1], w, h, Rgb(70, 90, 130), Rgb(200, 160, 80), Rgb(255, 250, 220)),
        WordFace(kCwqhModes[n - 1], w, h, Rgb(50, 60, 90), Rgb(240, 220, 120), Rgb(255, 250, 220)),
        WordFace(kCwqhModes[n - 1], w, h, Rgb(200, 120, 30), Rgb(255, 230, 90), Rgb(255, 255, 255))};
    ok = ok && faces[0].width == w && pictures::Write(ui, CwqhModeSprite(n), faces);
  }
  return ok && pictures::Write(ui, "PET_MAIN_BG.spr", {panel(290, 340)}) &&
         // The pet window and the pages with a bag panel or attributes at their right.
         pictures::Write(ui, "PET_WIDE_BG.spr", {wide}) &&
         pictures::Write(ui, "PET_SUICONG_BG.spr", {panel(kSuicongWidth, kSuicongHeight)}) &&
         pictures::Write(ui, "PET_ATTR_BG.spr", {panel(kPetAttributesWidth, kSuicongHeight)}) &&
         pictures::Write(ui, "PET_SHOW_BG.spr", {panel(200, 120)}) &&
         pictures::Write(ui, "PET_LIST_BG.spr", {panel(270, 130)}) &&
         pictures::Write(ui, "PET_EQUIP_BG.spr", {panel(200, 120)}) &&
         pictures::Write(ui, "BOX_AUTO_SKILL.spr", {flat(28, 28, 70, 70, 70)});
}

bool WritePetFiles(const fs::path& root) {
  // The icons go last: the inspection window's writer made the first two.
  std::vector<spritewriter::Frame> big, small;
  for (const auto& c : kPetIconColours) {
    big.push_back(pictures::Picture(32, 32, 0, 0, [&c](int, int) { return Rgb(c[0], c[1], c[2]); }));
    small.push_back(pictures::Picture(24, 24, 0, 0, [&c](int, int) { return Rgb(c[0], c[1], c[2]); }));
  }
  const fs::path ui = root / "data" / "Interface";
  if (!pictures::Write(ui, "bt_human_f_mon.spr", big) || !pictures::Write(ui, "BT_HUMAN_S_MON.spr", small)) return false;
  // The three generations; aptitude maxima for the bars and their hints.
  bool ok = AppendText(root, "data/monster/Mon.clt",
                       "[petfox]\nName=灵狐\nID=3100\nSkin=1\nLevel=10\nEvolutionTimes=0\nwHPQuality=1500\nwMPQuality=1400\n"
                       "wAtkWQuality=1600\nwAtkNQuality=1300\nwDefWQuality=1200\nwDefNQuality=1200\nwApNQuality=1100\n"
                       "wDpWQuality=1100\n"
                       "[petphoenix]\nName=火凤\nID=3101\nSkin=2\nLevel=30\nEvolutionTimes=1\nwHPQuality=1800\nwMPQuality=1900\n"
                       "wAtkWQuality=1500\nwAtkNQuality=2000\nwDefWQuality=1400\nwDefNQuality=1600\nwApNQuality=1300\n"
                       "wDpWQuality=1300\n"
                       "[petturtle]\nName=玄龟\nID=3102\nSkin=3\nLevel=50\nEvolutionTimes=2\nwHPQuality=2400\nwMPQuality=1600\n"
                       "wAtkWQuality=1500\nwAtkNQuality=1500\nwDefWQuality=2400\nwDefNQuality=2200\nwApNQuality=1400\n"
                       "wDpWQuality=1200\n");
  ok = ok && AppendText(root, "data/ItemClient.txt",
                        "[星石]\nName=星石\nDesc=提升宠物装备的星级。\nID=55205\nType=13\nItemIcon=2\n"
                        "DropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\nCanDup=1\nDupNum=99\n"
                        "[宠物项圈]\nName=宠物项圈\nDesc=宠物的攻击装备。\nID=55301\nType=13\nItemIcon=0\n"
                        "DropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\nNeedLvl=85\n"
                        "[宠物护甲]\nName=宠物护甲\nDesc=宠物的生命装备。\nID=55302\nType=13\nItemIcon=3\n"
                        "DropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\nNeedLvl=85\n");
  std::string table;
  for (int level = 0; level <= 10; ++level) {
    table += "[55301_" + std::to_string(level) + "]\naddtype=0\naddeffect=" + std::to_string(5 + 2 * level) +
             "\nupPer=80\ndownto=0\n";
    table += "[55302_" + std::to_string(level) + "]\naddtype=1\naddeffect=" + std::to_string(4 + 2 * level) +
             "\nupPer=80\ndownto=0\n";
  }
  WriteText(root, "SlaveEquipCfg.txt", table);
  // The auto-cast ring of the pet skill icons: a gold circle whose bright
  // quarter turns once in four frames.
  std::vector<spritewriter::Frame> ring;
  for (int f = 0; f < 4; ++f)
    ring.push_back(pictures::Picture(24, 24, 0, 0, [f](int x, int y) {
      const int dx = 2 * x - 23, dy = 2 * y - 23, d = dx * dx + dy * dy;
      if (d < 18 * 18 || d > 23 * 23) return pictures::kClear;
      const int quarter = (dx >= 0 ? (dy >= 0 ? 1 : 0) : (dy >= 0 ? 2 : 3));
      return quarter == f ? Rgb(255, 250, 200) : Rgb(230, 170, 30);
    }));
  ok = ok && pictures::Write(root / "data", "cwjn_zhuangquan.spr", ring) &&
       actwriter::ActFile::OneClip("action", 4, 150, true).WriteFile((root / "data" / "cwjn_zhuangquan.ACT").string());
  return ok;
}

}  // namespace sampledata
