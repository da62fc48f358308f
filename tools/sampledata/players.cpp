// The players' look: the action files "data\player\man.act" and
// "woman.act" (the 27 actions, "MOVE:" on the walks and runs), the clothing,
// mount (with a front layer), weapon and mantel sprites in eight
// directions, the five appearance tables, "Data\TitleConfig.txt" and the
// name plate icons.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using pictures::kClear;
using pictures::Picture;
using pictures::Rgb;
using pictures::Write;

const char* const kActions[27] = {"Stand",   "Walk",     "Run",       "Stand",     "SitDown",   "SitUp",     "Skill",
                                  "Cast",    "Shoot",    "Death",     "Attack1",   "Attack2",   "Attack3",   "Attack4",
                                  "H_Stand", "H_Run",    "H_Hurt",    "H_Skill",   "H_Stand",   "H_Shoot",   "H_Death",
                                  "H_Attack1", "H_Attack2", "H_Attack3", "H_Attack4", "Throw", "CJ"};
const char* const kSkillActions[8] = {"AttackS1", "AttackS2", "AttackS3", "AttackS4",
                                      "H_AttackS1", "H_AttackS2", "H_AttackS3", "H_AttackS4"};

// Every action of the sex's file: four frames; stands, walks and runs loop.
actwriter::ActFile PlayerActions() {
  actwriter::ActFile act;
  auto clip = [&act](const std::string& name, bool loop, int ms) {
    act.Name(name).Loop(loop).Clip({{0, ms}, {1, ms}, {2, ms}, {3, ms}});
  };
  for (int i = 0; i < 27; ++i) {
    if (i == 3 || i == 18) continue;  // the same names as 0 and 14
    std::string name = kActions[i];
    bool loop = name == "Stand" || name == "Walk" || name == "Run" || name == "H_Stand" || name == "H_Run";
    clip(name, loop, name == "Run" || name == "H_Run" ? 100 : 150);
    if (name == "Walk") act.Event(0, "MOVE:60,1000");
    if (name == "Run" || name == "H_Run") act.Event(0, "MOVE:160,1000");
    // A swing strikes on its third frame and frees the hero on its last.
    if (name.find("Attack") != std::string::npos) act.Event(2, "attack;SND:rand").Event(3, "unlock");
    // Every clip a skill's action plays ("magic" and the like, "shoot",
    // "throw") lets the cast go off on its third frame.
    if (name == "Skill" || name == "H_Skill" || name == "Shoot" || name == "H_Shoot" || name == "Throw")
      act.Event(2, "attack");
  }
  // The skill swings ("attack1", "attack2": AttackS1..4, H_AttackS1..4).
  for (const char* name : kSkillActions) {
    clip(name, false, 120);
    act.Event(2, "attack");
  }
  return act.End();
}

// A figure of the layer's kind facing dir (0 north, clockwise); frame f
// swings the legs.
spritewriter::Frame Figure(int kind, int dir, int f, const int rgb[3]) {
  const double angle = dir * M_PI / 4;
  const int fx = static_cast<int>(std::lround(std::sin(angle) * 9)), fy = static_cast<int>(-std::lround(std::cos(angle) * 5));
  switch (kind) {
    case 0:  // body: head, trunk, legs; a light dot shows the facing
      return Picture(40, 84, 20, 80, [&](int x, int y) {
        int hx = x - 20, hy = y - 14;
        if (hx * hx + hy * hy <= 64) {
          int nx = x - (20 + fx / 2), ny = y - (14 + fy / 2);
          return nx * nx + ny * ny <= 4 ? Rgb(250, 240, 200) : Rgb(230, 190, 150);
        }
        if (y >= 22 && y < 56 && x >= 10 && x < 30) return Rgb(rgb[0], rgb[1], rgb[2]);
        int swing = (f % 2 ? 3 : -3);
        if (y >= 56 && y < 80 && ((x >= 12 + swing && x < 18 + swing) || (x >= 22 - swing && x < 28 - swing)))
          return Rgb(60, 50, 40);
        return kClear;
      });
    case 1:  // mount: a horse body seen from its side
      return Picture(96, 60, 48, 56, [&](int x, int y) {
        if (y >= 14 && y < 36 && x >= 16 && x < 80) return Rgb(rgb[0], rgb[1], rgb[2]);
        int head = dir >= 4 ? 10 : 80;
        if (y >= 4 && y < 20 && x >= head - 8 && x < head + 8) return Rgb(rgb[0] - 20, rgb[1] - 20, rgb[2] - 20);
        if (y >= 36 && y < 56 && ((x / 6) % 4 == 1) && (x >= 18 && x < 78)) return Rgb(80, 60, 40);
        return kClear;
      });
    case 2:  // mount front: the neck over the rider
      return Picture(96, 60, 48, 56, [&](int x, int y) {
        return y >= 8 && y < 18 && x >= 40 && x < 56 ? Rgb(rgb[0], rgb[1], rgb[2]) : kClear;
      });
    case 3:  // weapon: a blade at the side
      return Picture(40, 84, 20, 80, [&](int x, int y) {
        int bx = 32 + (f % 2);
        return x >= bx && x < bx + 3 && y >= 20 && y < 60 ? Rgb(rgb[0], rgb[1], rgb[2]) : kClear;
      });
    default:  // mantel: a cloak behind the trunk
      return Picture(40, 84, 20, 80, [&](int x, int y) {
        return y >= 22 && y < 66 && (x == 8 || x == 9 || x == 30 || x == 31) ? Rgb(rgb[0], rgb[1], rgb[2]) : kClear;
      });
  }
}

// One layer's sprites "<folder>\<name>_<dir>.spr" for the given names.
bool Layer(const fs::path& root, const std::string& folder, int kind, const int rgb[3],
           const std::vector<std::string>& names, const std::string& suffix = "") {
  bool ok = true;
  for (const std::string& name : names)
    for (int dir = 0; dir < 8; ++dir) {
      std::vector<spritewriter::Frame> frames;
      for (int f = 0; f < 4; ++f) frames.push_back(Figure(kind, dir, f, rgb));
      ok = ok && Write(root, folder + "/" + name + "_" + std::to_string(dir + 1) + suffix + ".spr", frames);
    }
  return ok;
}

}  // namespace

bool WritePlayerFiles(const fs::path& root) {
  fs::create_directories(root / "data/player");
  bool ok = PlayerActions().WriteFile((root / "data/player/man.act").string()) &&
            PlayerActions().WriteFile((root / "data/player/woman.act").string());
  const std::vector<std::string> onFoot = {"Stand", "Walk", "Run", "Sit", "Attack1", "Attack2", "Death", "Skill"};
  const std::vector<std::string> mounted = {"H_Stand", "H_Run"};
  std::vector<std::string> all = onFoot;
  all.insert(all.end(), mounted.begin(), mounted.end());
  const int blue[3] = {60, 90, 200}, red[3] = {200, 60, 80}, green[3] = {60, 160, 80}, horse[3] = {200, 200, 210},
            steel[3] = {220, 220, 240}, purple[3] = {140, 60, 160};
  ok = ok && Layer(root, "data/player/cloth/m0", 0, blue, all) && Layer(root, "data/player/cloth/f0", 0, red, all) &&
       Layer(root, "data/player/cloth/m1", 0, green, all) && Layer(root, "data/Hourse/bai", 1, horse, mounted) &&
       Layer(root, "data/Hourse/bai", 2, horse, mounted, "ex") &&
       Layer(root, "data/player/weapon/m1", 3, steel, all) && Layer(root, "data/player/weapon/f1", 3, steel, all) &&
       Layer(root, "data/player/mantel/m1", 4, purple, all) && Layer(root, "data/player/mantel/f1", 4, purple, all);
  WriteText(root, "data/cloth.txt",
            "[0]\npath=player\\cloth\\f0\npaletteindex=0\n[1]\npath=player\\cloth\\m0\n[2]\npath=player\\cloth\\m1\n");
  WriteText(root, "data/hourse.txt", "[1]\npath=bai\nrelativeheight=20\nismullayer=1\n");
  WriteText(root, "data/weapon.txt", "[1]\nwoman=player\\weapon\\f1\nman=player\\weapon\\m1\n");
  WriteText(root, "data/weaponeff.txt", "");
  WriteText(root, "data/mantel.txt", "[1]\nwoman=player\\mantel\\f1\nman=player\\mantel\\m1\n");
  WriteText(root, "data/TitleConfig.txt",
            "[51000]\nName=江湖侠客\ncolor=255,220,120\ntype=1\n"
            "[51001]\nName=剑客\ncolor=120,220,255\ntype=1\n"
            // The titles of the title list: kinds 0, 1 (the family's name
            // before it), 2 (the country's) and 3 (the brotherhood's name),
            // with descriptions and attribute lines.
            "[52001]\nName=初入江湖\nDesc=初次踏入江湖的侠士。\nAttributeDesc1=生命+50\nAttributeDesc2=防御+5\n"
            "[52002]\nName=之主\nRelation=1\nDesc=一族之长,号令族人。\nAttributeDesc1=攻击+10\ncolor=255,200,80\n"
            "[52003]\nName=屠龙勇士\nDesc=斩杀恶龙者的荣耀。\nAttributeDesc1=攻击+20\nAttributeDesc2=生命+100\n"
            "AttributeDesc3=暴击+2\nAttributeDesc4=防御+10\nAttributeDesc5=法力+50\nAttributeDesc6=速度+1\n"
            "[52004]\nName=月下剑客\nDesc=月色之下,剑光如水。\nAttributeDesc1=命中+5\n"
            "[52005]\nName=兄弟\nRelation=3\nDesc=义结金兰,生死与共。\nAttributeDesc1=生命+30\n"
            "[52006]\nName=百战英雄\nDesc=身经百战而不倒。\nAttributeDesc1=防御+15\n"
            "[52007]\nName=护国将军\nRelation=2\nDesc=守护国土的将军。\nAttributeDesc1=防御+20\n");
  // The royal city and capital icons beside the name.
  auto icon = [](const int rgb[3]) {
    std::vector<spritewriter::Frame> frames;
    for (int f = 0; f < 2; ++f)
      frames.push_back(Picture(12, 12, 0, 0, [&](int x, int y) {
        return (x + y + f) % 3 ? Rgb(rgb[0], rgb[1], rgb[2]) : Rgb(250, 250, 250);
      }));
    return frames;
  };
  const int gold[3] = {230, 180, 40};
  ok = ok && Write(root, "data/LG_WANGCHENG.spr", icon(gold)) && Write(root, "data/LG_WANGDU.spr", icon(purple));
  return ok;
}

}  // namespace sampledata
