// The character windows' data: their panels, the class-1 skill tree's extra
// skills (a rage skill, a two-level skill behind 重击, a gathering skill)
// and the six cultivation skills, and "ReviveSet.txt".
#include <filesystem>
#include <vector>

#include "tools/formats/records/RecordWriter.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

// Supplies skill records and draws the panels, frames and connector bars of the character windows.
// CharacterWindowSkills only builds a list in memory, through a helper that appends a record of
// common values and hands it back for the fields that differ. WriteCharacterWindowFiles touches
// the disk: a text file in root itself, then sprites under data/Interface, stopping at the first
// sprite that fails. The two functions share no state, so neither has to run first.
std::vector<recordwriter::Skill> CharacterWindowSkills() {
  std::vector<recordwriter::Skill> out;
  // The returned reference points into out and may dangle once the next call's push_back
  // reallocates, so finish setting one skill before adding another.
  auto skill = [&](uint32_t id, const char* name, uint8_t level, uint32_t icon) -> recordwriter::Skill& {
    recordwriter::Skill s;
    s.name = name;
    s.id = id;
    s.level = level;
    s.icon = icon;
    s.description = "";
    s.params[21] = 1;
    out.push_back(s);
    return out.back();
  };
  skill(1060, "怒气斩", 1, 3).skillType = 12;
  {
    recordwriter::Skill& s = skill(1061, "破军", 1, 4);
    s.skillPoints = 2;
    s.params[25] = 1001;  // behind 重击
    // 1062 points back to this id through params[26], so the two must change together.
    s.nextLevelSkill = 1062;
  }
  {
    recordwriter::Skill& s = skill(1062, "破军", 2, 4);
    s.skillPoints = 3;
    s.params[25] = 1001;
    s.params[26] = 1061;  // the chain's first level
  }
  skill(1063, "采集", 1, 5).skillType = 13;
  static const char* const kCultivation[6] = {"金刚诀", "御风诀", "玄武诀", "青龙诀", "朱雀诀", "白虎诀"};
  for (int n = 0; n < 6; ++n) {
    // Ids run 8001 to 8006, and the icon alternates between 6 and 7.
    recordwriter::Skill& s = skill(static_cast<uint32_t>(8001 + n), kCultivation[n], 1, static_cast<uint32_t>(6 + n % 2));
    s.params[32] = 3;  // the cultivation tab
    s.levelMode = 2;
  }
  return out;
}

bool WriteCharacterWindowFiles(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  auto panel = [](int w, int h) {
    return Picture(w, h, 0, 0, [w, h](int x, int y) {
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(200, 160, 80);
      return y < 20 ? Rgb(46, 60, 84) : Rgb(28, 34, 48);
    });
  };
  // Only the two-pixel rim is painted; the middle stays clear.
  auto frame = [](int w, int h, int r, int g, int b) {
    return Picture(w, h, 0, 0, [w, h, r, g, b](int x, int y) {
      return x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ? Rgb(r, g, b) : pictures::kClear;
    });
  };
  auto arrow = [](int h) {
    return Picture(6, h, 0, 0, [](int x, int) { return x >= 2 && x < 4 ? Rgb(240, 200, 80) : pictures::kClear; });
  };
  std::vector<spritewriter::Frame> realms;
  // Over the thirteen frames red climbs from 40 to 232 and blue drops from 220 to 76. At k 14 red
  // would be 264, past a byte.
  for (int k = 0; k <= 12; ++k)
    realms.push_back(Picture(80, 80, 0, 0, [k](int x, int y) {
      const int d = (x - 40) * (x - 40) + (y - 40) * (y - 40);
      return d < 36 * 36 ? Rgb(40 + 16 * k, 60, 220 - 12 * k) : pictures::kClear;
    }));
  const fs::path ui = root / "data" / "Interface";
  // Written ahead of the sprite chain, so a failed sprite cannot hold it back.
  WriteText(root, "ReviveSet.txt", "[Revive]\nRMB=45\n");
  return pictures::Write(ui, "CHAR_SKILLS_BG.spr", {panel(264, 384)}) &&
         pictures::Write(ui, "CHAR_REVIVE_BG.spr", {panel(240, 92)}) &&
         pictures::Write(ui, "CHAR_INFO_BG.spr", {panel(360, 400)}) &&
         pictures::Write(ui, "P_SUO.spr", {frame(32, 32, 200, 60, 60)}) &&
         pictures::Write(ui, "BOX_YY.spr", {frame(16, 16, 250, 250, 250), frame(16, 16, 40, 40, 40)}) &&
         pictures::Write(ui, "MB_SKILL_GAI2.spr", {frame(40, 40, 120, 110, 90)}) &&
         pictures::Write(ui, "MB_SKILL_GAI.spr", {frame(36, 36, 120, 110, 90)}) &&
         pictures::Write(ui, "BT_SKILL_GAIHUANG2.spr", {frame(30, 30, 240, 220, 40)}) &&
         pictures::Write(ui, "BT_SKILL_GAILV2.spr", {frame(30, 30, 60, 220, 80)}) &&
         pictures::Write(ui, "BT_SKILL_GAILV.spr", {frame(30, 30, 60, 220, 80)}) &&
         pictures::Write(ui, "BT_SKILL_JIANTOU.spr", {arrow(16)}) &&
         pictures::Write(ui, "BT_SKILL_CHANG.spr", {arrow(66)}) && pictures::Write(ui, "P_JINGJIE.spr", realms);
}

}  // namespace sampledata
