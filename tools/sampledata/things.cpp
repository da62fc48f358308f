// The things on the map and their tables: the decoration and plot pictures
// of "object\objlist.lst", the item database "ItemClient.txt" (one template
// of every tooltip class) with its icon sheets and drop icons, the effect
// table "Effect\effect.txt" with one effect of every play type and their
// action files and sprites, the combat number sprites, "SpecialEffect.txt"
// and "StateClient.txt".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/RankingForms.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
std::string AutoplayItemTemplates();  // autoplayforms.cpp
std::string WarItemTemplates();       // warforms.cpp
namespace {

using pictures::kClear;
using pictures::Picture;
using pictures::Rgb;
using pictures::Write;

// A tree of four frames whose crown sways from side to side.
std::vector<spritewriter::Frame> Tree() {
  std::vector<spritewriter::Frame> frames;
  const int sway[4] = {-4, 0, 4, 0};
  for (int f = 0; f < 4; ++f)
    frames.push_back(Picture(64, 100, 32, 96, [&](int x, int y) {
      if (y >= 60) return x >= 28 && x < 36 ? Rgb(110, 70, 30) : kClear;
      int dx = x - 32 - sway[f] * (60 - y) / 60, dy = y - 32;
      if (dx * dx + dy * dy > 26 * 26) return kClear;
      return ((x + y + f) % 7 == 0) ? Rgb(40, 140 + 20 * f, 40) : Rgb(30, 110, 30);
    }));
  return frames;
}

// A house: walls and a red roof outside; a floor with a table inside.
spritewriter::Frame House(bool inside) {
  return Picture(160, 140, 80, 130, [inside](int x, int y) {
    if (inside) {
      if (y < 40) return kClear;
      bool table = x > 60 && x < 100 && y > 80 && y < 105;
      return table ? Rgb(140, 90, 40) : ((x / 10 + y / 10) % 2 ? Rgb(200, 180, 140) : Rgb(180, 160, 120));
    }
    if (y < 60) return std::abs(x - 80) < (y + 20) * 4 / 3 ? Rgb(180, 40, 30) : kClear;
    bool door = x > 70 && x < 90 && y > 100;
    return door ? Rgb(90, 50, 20) : Rgb(220, 210, 190);
  });
}

// The plot: a brown frame of stakes around a diamond of earth.
spritewriter::Frame PlotFrame() {
  return Picture(128, 64, 64, 32, [](int x, int y) {
    int d = std::abs(x - 64) * 32 + std::abs(y - 32) * 64;
    if (d > 2048) return kClear;
    return d > 1800 ? Rgb(120, 80, 30) : Rgb(150, 120, 70);
  });
}

// An effect picture: a ring of a colour, bigger frame by frame.
std::vector<spritewriter::Frame> Ring(int frames, int r, int g, int b) {
  std::vector<spritewriter::Frame> out;
  for (int f = 0; f < frames; ++f)
    out.push_back(Picture(32, 32, 16, 16, [&](int x, int y) {
      int d2 = (x - 16) * (x - 16) + (y - 16) * (y - 16), rad = 6 + 2 * f;
      return d2 <= rad * rad && d2 >= (rad - 3) * (rad - 3) ? Rgb(r, g, b) : kClear;
    }));
  return out;
}

// A digit or word sprite: six colour frames of a block with a pattern.
std::vector<spritewriter::Frame> NumberSprite(int w, int seed) {
  static const int kColours[6][3] = {{255, 60, 60}, {255, 255, 80}, {255, 255, 255}, {80, 255, 80}, {200, 200, 200}, {255, 160, 40}};
  std::vector<spritewriter::Frame> out;
  for (int c = 0; c < 6; ++c)
    out.push_back(Picture(w, 14, 0, 0, [&](int x, int y) {
      bool ink = ((x * 7 + y * 3 + seed) % 5) < 3 && x > 0 && y > 0 && x < w - 1 && y < 13;
      return ink ? Rgb(kColours[c][0], kColours[c][1], kColours[c][2]) : kClear;
    }));
  return out;
}

bool Act(const fs::path& root, const std::string& rel, int frames, int ms, bool loop,
         const std::vector<std::pair<int, std::string>>& events = {}) {
  fs::create_directories((root / rel).parent_path());
  return actwriter::ActFile::OneClip("Action", frames, ms, loop, events).WriteFile((root / rel).string());
}

}  // namespace

bool WriteMapThings(const fs::path& root) {
  bool ok = Write(root, "data/object/tree.spr", Tree()) &&
            Write(root, "data/object/house_out.spr", {House(false)}) &&
            Write(root, "data/object/house_in.spr", {House(true)}) &&
            Write(root, "data/object/plot_frame.spr", {PlotFrame()});

  // Items: one template of every tooltip class, icons from all three sheets.
  std::vector<spritewriter::Frame> sheet1;
  for (int i = 0; i < 4; ++i) sheet1.push_back(Picture(32, 32, 0, 0, [i](int x, int y) {
    return x < 2 || y < 2 || x > 29 || y > 29 ? Rgb(40, 40, 40) : Rgb(60 * i + 40, 200 - 40 * i, 90);
  }));
  ok = ok && Write(root, "data/itemlist.spr", sheet1) &&
       Write(root, "data/ITEMLIST2.spr", {Picture(32, 32, 0, 0, [](int, int) { return Rgb(90, 90, 220); })}) &&
       Write(root, "data/ITEMLIST3.spr", {Picture(32, 32, 0, 0, [](int, int) { return Rgb(220, 200, 60); })}) &&
       Write(root, "data/item/drop_sword.spr",
             {Picture(24, 24, 12, 20, [](int x, int y) { return x == y || x == y + 1 ? Rgb(220, 220, 240) : kClear; }),
              Picture(24, 24, 12, 20, [](int x, int y) { return x == y || x == y + 1 ? Rgb(255, 255, 200) : kClear; })}) &&
       Write(root, "data/item/drop_bag.spr",
             {Picture(20, 20, 10, 18, [](int x, int y) { return (x - 10) * (x - 10) + (y - 11) * (y - 11) < 70 ? Rgb(170, 120, 60) : kClear; })});
  WriteText(root, "data/ItemClient.txt",
            "[长剑]\nName=长剑\nDesc=一把普通的长剑。\nID=1001\nType=2\nItemIcon=0\nDropIcon=item\\drop_sword.spr\n"
            "Price=200\nMaxDura=5000\nSlot=1\nNeedLvl=1\nItemColor=3\nJob=111111\nSex=2\nAddAttrib=5|0|0|12\nGroupID=1\n"
            "BindType=3\nNeedAttrib=0|5|0|0|0\nAddBaseAttrib=2|0|0|0|0|0\n"
            "[强化石]\nName=强化石\nDesc=强化装备用的石头。\nID=1002\nType=13\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
            "ReadyTime=4095\nJob=111111\nSex=2\nCanDup=1\nDupNum=50\nAddAttrib=0|0|0|0|0|0|0|0|40\n"
            "[任务信]\nName=任务信\nDesc=交给村长的信。\nID=1003\nType=19\nItemIcon=2\nDropIcon=item\\drop_bag.spr\nFlag=001111\n"
            "Job=111111\nSex=2\n"
            "[小狼]\nName=小狼\nDesc=一只跟随你的小狼。\nID=1004\nType=21\nItemIcon=3\nDropIcon=item\\drop_bag.spr\nJob=111111\n"
            "Sex=2\nItemColor=4\n"
            "[刻铭刀]\nName=刻铭刀\nDesc=双击后再双击一件装备，刻上你的名字。\nID=1\nType=13\nItemIcon=1\n"
            "DropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\n"
            "[支援令箭]\nName=支援令箭\nDesc=支援被击杀的国人。\nID=35415\nType=13\nItemIcon=2\n"
            "DropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\n"
            "[回城符]\nName=回城符\nDesc=记录一个位置。\nID=1005\nType=34\nItemIcon=500\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\n"
            "[金币]\nName=金币\nDesc=钱。\nID=1006\nType=18\nItemIcon=1000\nDropIcon=item\\drop_bag.spr\nJob=111111\n"
            "Sex=2\nItemColor=8\nDelayType=0\n"
            "[回春丹]\nName=回春丹\nDesc=恢复生命。\nID=1007\nType=28\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\nCanDup=1\nDupNum=50\nPrice=20\nDelayType=1\n"
            // A use restores 50 HP (the fifteenth AddAttrib value).
            "AddAttrib=0|0|0|0|0|0|0|0|0|0|0|0|0|0|50|0\n"
            "[九转还魂丹]\nName=九转还魂丹\nDesc=原地复活。\nID=1060\nType=35\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\n"
            "[铁矿]\nName=铁矿\nDesc=打造用的矿石。\nID=1008\nType=11\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\nCanDup=1\nDupNum=99\n"
            "[紫晶]\nName=紫晶\nDesc=镶嵌用的宝石。\nID=1009\nType=31\nItemIcon=3\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\nGroupID=6\nReadyTime=4095\nAddAttrib=0|0|0|4\n"
            "[试用卷]\nName=试用卷\nDesc=只能用一会儿。\nID=1010\nType=17\nItemIcon=0\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\nHoldDays=60\n"
            // Goods the avatar preview tries on: a weapon, a fashion, a mount.
            "[木剑]\nName=木剑\nID=1011\nType=5\nItemIcon=0\nSkin=1\nJob=111111\nSex=2\n"
            "[华服]\nName=华服\nID=1012\nType=12\nItemIcon=1\nSkin=2\nSkin2=1\nJob=111111\nSex=2\n"
            "[白马]\nName=白马\nID=1013\nType=11\nItemIcon=2\nSkin=1\nJob=111111\nSex=2\n"
            "[草药]\nName=草药\nDesc=十株一捆。\nID=1021\nType=12\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\nCanDup=1\nDupNum=10\n"
            "[封印石]\nName=封印石\nDesc=不能丢弃，也不能存仓库。\nID=1022\nType=12\nItemIcon=3\n"
            "DropIcon=item\\drop_bag.spr\nFlag=00100010000000000000000001\nJob=111111\nSex=2\n"
            // The newbie gift and a mana potion box (the main bar's quick potions).
            "[新手礼包]\nName=新手礼包\nDesc=新手的礼物。\nID=1080\nType=13\nItemIcon=3\nJob=111111\nSex=2\n"
            "[清心丹]\nName=清心丹\nDesc=恢复内力。\nID=1081\nType=29\nItemIcon=1\nJob=111111\nSex=2\nAddAttrib=0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|50\n"
            // The horn: a double click opens the shout window ("xuanyan.ini" 1040).
            "[喇叭]\nName=喇叭\nDesc=双击后向全服喊话。\nID=1040\nType=13\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\nCanDup=1\nDupNum=50\n"
            // The team's loot: a purple item the members roll for.
            "[龙鳞甲]\nName=龙鳞甲\nDesc=队伍掉落的护甲。\nID=1050\nType=3\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\nItemColor=4\n"
            // The carrier pigeon: a double click writes a mail it carries.
            "[信鸽]\nName=信鸽\nDesc=双击后写一封邮件。\nID=1120\nType=38\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
            "Job=111111\nSex=2\n" + RankingItemTemplates() +
                AutoplayItemTemplates() + WarItemTemplates());
  WriteText(root, "data/SuitClient.txt", "[1]\nid=1\ncnt=2\nname=新手套装\ntext=新手的装备\np1=1001\np2=1002\nb1=2-命中+5\n");
  WriteText(root, "data/OtherItemFlagConfig.txt", "[BindFlag]\n0=0000000000\n1=0010100000\n2=0010100000\n"
                                                  "3=0011111000\n4=0010100000\n[UnjudgeFlag]\n0=0001000000\n");

  // Effects: one of every play type; the missile has eight direction variants.
  struct Effect {
    const char* name;
    int id, playType, type, direction, r, g, b;
  } effects[] = {{"E_STAY", 101, 0, 0, 0, 255, 255, 255}, {"E_MISSILE", 102, 1, 0, 8, 255, 120, 40},
                 {"E_LOB", 103, 2, 2, 0, 160, 255, 80},   {"E_RETURN", 104, 3, 0, 0, 80, 200, 255},
                 {"E_FALL", 105, 4, 2, 0, 255, 80, 80},   {"E_RISE", 106, 5, 2, 0, 255, 255, 120},
                 {"E_STRAIGHT", 107, 6, 0, 0, 200, 120, 255}, {"E_MARK", 108, 7, 2, 0, 120, 255, 200}};
  std::string table;
  for (const Effect& e : effects) {
    table += std::string("[") + e.name + "]\nEffectID=" + std::to_string(e.id) + "\nPlaytype=" +
             std::to_string(e.playType) + "\nType=" + std::to_string(e.type) + "\nDirection=" +
             std::to_string(e.direction) + "\nSpeed=25\nReplay=0\nDrawtype=" + (e.playType == 1 ? "1" : "0") +
             "\nFloor=0\n";
    std::vector<std::pair<int, std::string>> events;
    if (e.playType == 4) events = {{3, "SCREENMOVE:2_3;CREATEEFFECT:108"}};
    ok = ok && Act(root, std::string("data/effect/") + e.name + ".ACT", 4, 80, false, events);
    if (e.direction == 0) {
      ok = ok && Write(root, std::string("data/effect/") + e.name + ".spr", Ring(4, e.r, e.g, e.b));
    } else {
      for (int d = 1; d <= e.direction; ++d) {
        char file[64];
        std::snprintf(file, sizeof file, "data/effect/%s%02d.spr", e.name, d);
        ok = ok && Write(root, file, Ring(4, e.r, e.g - 10 * d, e.b));
      }
    }
  }
  // A plot's durability signs: rings that stay on the plot for two seconds.
  for (const Effect& e : {Effect{"HP_UP", 109, 0, 3, 0, 40, 255, 200}, Effect{"HP_DOWN", 110, 0, 3, 0, 255, 40, 160}}) {
    table += std::string("[") + e.name + "]\nEffectID=" + std::to_string(e.id) +
             "\nPlaytype=0\nType=3\nDirection=0\nSpeed=25\nReplay=0\nDrawtype=0\nFloor=0\n";
    ok = ok && Act(root, std::string("data/effect/") + e.name + ".ACT", 4, 500, false) &&
         Write(root, std::string("data/effect/") + e.name + ".spr", Ring(4, e.r, e.g, e.b));
  }
  WriteText(root, "data/Effect/effect.txt", table);
  WriteText(root, "data/Effect/effectchangecolor.txt", "[1]\neffectid=107\ncolortype=2\n");
  ok = ok && Act(root, "data/Effect/FLASH.ACT", 4, 80, false) && Write(root, "data/Effect/FLASH.spr", Ring(4, 255, 255, 255));
  WriteText(root, "data/Effect/SpecialEffect.txt",
            "[升级]\nEffectID=1\nEffectName=E_RISE\nAttackEffect=E_STAY\nSound=sound\\ui10.wav\n"
            "[传送]\nEffectID=2\nEffectName=E_MARK\n");
  WriteText(root, "data/Effect/StateClient.txt",
            "[中毒]\nID=1\nClientEffectID=108\nIcon=0\nDesc=每秒损失生命。\nStateType=1\nStateResistedType=7\n"
            "ParamType0=14\nParamVal0=-10\nInterval=1000\nRepeat=10\n"
            "[护盾]\nID=2\nClientEffectID=101\nIcon=1\nDesc=吸收伤害。\nStateType=2\nShield=500\n"
            "[VIP]\nID=8571\nIcon=0\nDesc=VIP会员。\nStateType=0\n"
            "[黄金VIP]\nID=8572\nIcon=0\nDesc=黄金VIP会员。\nStateType=0\n"
            "[钻石VIP]\nID=8573\nIcon=0\nDesc=钻石VIP会员。\nStateType=0\n");
  // (The skill icons are the sheet in data/Interface: a "skilllist.spr" in
  // data/ would be found first and hide them. A state's icon is drawn from
  // the same sheet, at the state's Icon.)
  ok = ok && Write(root, "data/statelist_s.spr", Ring(2, 200, 200, 80));
  // "XZSTATIC.spr": frame 0 is the gold border around a state's icon beside
  // the mini-map (24 x 24, as the HUD's icon places). The cell marks, 32 x 32
  // over an item's cell: 1 the gold runner and marked-item frame (the
  // wheel's pointer, an expired item, a shortcut the bag holds), 2 the closed or unusable cell (the
  // cell darkened every other pixel under a red cross), 3 the light
  // selection frame (the chosen cell, the dice's runner). 4..7 are empty.
  std::vector<spritewriter::Frame> border = {Picture(24, 24, 0, 0, [](int x, int y) {
    return x < 2 || y < 2 || x >= 22 || y >= 22 ? Rgb(230, 190, 60) : kClear;
  })};
  auto ring = [](int x, int y, int from, int to) {
    const int d = std::min(std::min(x, y), std::min(31 - x, 31 - y));
    return d >= from && d < to;
  };
  border.push_back(Picture(32, 32, 0, 0, [&](int x, int y) {
    return ring(x, y, 0, 2) ? Rgb(255, 200, 30) : ring(x, y, 2, 3) ? Rgb(255, 250, 210) : kClear;
  }));
  border.push_back(Picture(32, 32, 0, 0, [](int x, int y) {
    const bool cross = std::abs(x - y) <= 1 || std::abs(x + y - 31) <= 1;
    if (cross && x >= 5 && x <= 26) return Rgb(220, 30, 30);
    return (x + y) % 2 ? Rgb(20, 20, 24) : kClear;
  }));
  border.push_back(Picture(32, 32, 0, 0, [&](int x, int y) {
    return ring(x, y, 0, 1) ? Rgb(255, 255, 255) : ring(x, y, 1, 2) ? Rgb(110, 210, 255) : kClear;
  }));
  for (int f = 4; f < 8; ++f) border.push_back(Picture(1, 1, 0, 0, [](int, int) { return kClear; }));
  ok = ok && Write(root, "data/XZSTATIC.spr", border);

  // Combat numbers: the ten digits, the signs and the words.
  for (int d = 0; d < 10; ++d) ok = ok && Write(root, "data/num" + std::to_string(d) + ".spr", NumberSprite(10, d));
  int seed = 10;
  for (const char* word : {"NUMDODGE.spr", "NUMJIA.spr", "NUMJIAN.spr", "NUMPARRY.Spr", "NUMMISS.Spr", "numexp.spr",
                           "numdes.spr", "NUMHURT.spr", "NUMNONE.Spr", "NUMJI.Spr", "NUMGUISHI.spr",
                           "NUMWUXING_SHANG.spr", "NUMWUXING_SHENG.spr", "NUMHUZHU.spr", "NUMGONGXUE.spr"})
    ok = ok && Write(root, std::string("data/") + word, NumberSprite(word[4] == 'J' ? 10 : 28, seed++));
  return ok;
}

}  // namespace sampledata
