// Auto-play's data: the rest skill (id 3, "调息") and the item templates
// its windows use: the HP potion 32001, the MP potion 32051, the default
// HP potion container 32602, the rest pills 35101 and 35102 (cooldown
// group 6) and the pet potions 32701 (pet HP) and 32751 (pet MP).
#include <string>
#include <vector>

#include "tools/formats/records/RecordWriter.h"
#include "tools/sampledata/AutoplayForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/TextInk.h"

namespace sampledata {

std::vector<recordwriter::Skill> AutoplaySkills() {
  recordwriter::Skill rest;
  rest.name = "调息";
  rest.id = kRestSkillId;
  rest.level = 1;
  rest.icon = 2;
  rest.description = "坐下调息，恢复生命和内力。";
  rest.action = "magic";
  rest.cooldownGroup = 4;
  rest.params[21] = 1;  // on foot
  rest.params[32] = 1;  // a tab of its own: no class needs to offer it
  rest.hpEffect = 0.1f;
  // Advanced auto-play's burst: 2100 raises the burst state (5101..5105),
  // in which 2101 may be cast.
  recordwriter::Skill burst;
  burst.name = "怒气爆发";
  burst.id = 2100;
  burst.level = 1;
  burst.icon = 1;
  burst.description = "消耗怒气，进入爆发状态。";
  burst.action = "magic";
  burst.cooldown = 30000;
  burst.cooldownGroup = 9;
  burst.params[32] = 1;
  recordwriter::Skill strike = burst;
  strike.name = "爆发斩";
  strike.id = 2101;
  strike.description = "只能在爆发状态下施展。";
  strike.action = "attack";
  strike.cooldown = 2000;
  strike.cooldownGroup = 10;
  strike.manaCost = -20;
  strike.params[39] = 1;  // allowed in the burst state
  return {rest, burst, strike};
}

std::string AutoplayItemTemplates() {
  return "[金创药]\nName=金创药\nDesc=恢复生命。\nID=32001\nType=14\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=50\nDelayType=1\nAddAttrib=0|0|0|0|0|0|0|0|0|0|0|0|0|0|1000|0\n"
         "[回气散]\nName=回气散\nDesc=恢复内力。\nID=32051\nType=14\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=50\nDelayType=3\nAddAttrib=0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1000\n"
         "[大还丹]\nName=大还丹\nDesc=装满药力的药瓶。\nID=32602\nType=28\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nDelayType=1\nAddAttrib=0|0|0|0|0|0|0|0|0|0|0|0|0|0|1000|0\n"
         "[调息丹]\nName=调息丹\nDesc=挂机时自动调息。\nID=35101\nType=13\nItemIcon=3\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=20\nDelayType=7\n"
         // The pet page's potions: pet HP (type 26) and pet MP (type 41).
         "[宠物金创药]\nName=宠物金创药\nDesc=恢复宠物生命。\nID=32701\nType=26\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=50\nDelayType=8\n"
         "[宠物回气散]\nName=宠物回气散\nDesc=恢复宠物内力。\nID=32751\nType=41\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=50\nDelayType=9\n"
         "[大调息丹]\nName=大调息丹\nDesc=挂机时自动调息。\nID=35102\nType=13\nItemIcon=3\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=20\nDelayType=7\n"
         // Advanced auto-play: the cure it buys, the one-piece repair tool, a
         // sealed chest it may still drop, and worn pieces of two colours.
         "[回春散]\nName=回春散\nDesc=买来即用的疗伤药。\nID=35002\nType=13\nItemIcon=2\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=20\nDelayType=2\nReadyTime=1000\n"
         "[修理锤]\nName=修理锤\nDesc=修理一件装备。\nID=35105\nType=13\nItemIcon=3\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nCanDup=1\nDupNum=20\n"
         "[封印宝箱]\nName=封印宝箱\nDesc=打不开的宝箱。\nID=45401\nType=19\nItemIcon=3\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nFlag=001\n"
         "[白布衣]\nName=白布衣\nDesc=普通的布衣。\nID=1301\nType=3\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nMaxDura=1000\nSlot=2\nItemColor=0\n"
         "[蓝锦衣]\nName=蓝锦衣\nDesc=精致的锦衣。\nID=1302\nType=3\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
         "Job=111111\nSex=2\nMaxDura=1000\nSlot=2\nItemColor=3\n";
}

bool WriteAutoplaySprites(const std::filesystem::path& ui) {
  using pictures::Picture;
  using pictures::Rgb;
  // A box: frame 0 empty, 1 lit, 2 chosen (a filled square).
  auto box = [](int fill) {
    return Picture(14, 14, 0, 0, [fill](int x, int y) {
      if (pictures::Edge(x, y, 14, 14)) return Rgb(220, 200, 140);
      if (fill && x > 3 && y > 3 && x < 10 && y < 10) return Rgb(250, 220, 60);
      return fill == 1 ? Rgb(60, 60, 80) : Rgb(30, 30, 40);
    });
  };
  // A title of four frames: its words on a light band that moves along the bar.
  auto title = [](int r, int g, int b, const std::string& words) {
    int tw = 0, th = 0;
    const std::vector<uint8_t> ink = TextInk(words, 12, &tw, &th);
    const int ox = (100 - tw) / 2, oy = (20 - th) / 2;
    std::vector<spritewriter::Frame> frames;
    for (int n = 0; n < 4; ++n)
      frames.push_back(Picture(100, 20, 0, 0, [=, &ink](int x, int y) {
        const int ix = x - ox, iy = y - oy;
        if (ix >= 0 && iy >= 0 && ix < tw && iy < th && ink[static_cast<size_t>(iy) * tw + ix]) return Rgb(20, 20, 20);
        const bool lit = x / 25 == n;
        return lit ? Rgb(250, 240, 160) : Rgb(r, g, b);
      }));
    return frames;
  };
  // A well: a dark face in a thin frame, for slots, edit fields and slider tracks.
  auto well = [](int w, int h) {
    return Picture(w, h, 0, 0, [w, h](int x, int y) {
      return pictures::Edge(x, y, w, h) ? Rgb(150, 124, 70) : Rgb(10, 12, 18);
    });
  };
  return pictures::Write(ui, "AUTO_BG.spr", {pictures::Panel(320, 410)}) &&
         pictures::Write(ui, "BT_AUTO_BOX.spr", {box(0), box(1), box(2)}) &&
         pictures::Write(ui, "BOX_AUTO_SKILL.spr", {Picture(32, 32, 0, 0, [](int x, int y) {
                           return (x + y) % 6 < 2 ? Rgb(90, 90, 90) : Rgb(40, 40, 40);
                         })}) &&
         pictures::Write(ui, "BT3_GOUXUAN1B.spr", {Picture(14, 14, 0, 0, [](int x, int y) {
                           return (x == y || x == 13 - y) ? Rgb(250, 250, 250) : pictures::kClear;
                         })}) &&
         pictures::Write(ui, "AUTO_SLOT.spr", {well(34, 34)}) && pictures::Write(ui, "AUTO_EDIT.spr", {well(32, 16)}) &&
         pictures::Write(ui, "AUTO_REPLY.spr", {well(280, 18)}) && pictures::Write(ui, "AUTO_TRACK.spr", {well(120, 10)}) &&
         // The thumb stands centred on its position.
         pictures::Write(ui, "AUTO_GLIDE.spr", {Picture(10, 18, 5, 0, [](int x, int y) {
                           return pictures::Edge(x, y, 10, 18) ? Rgb(120, 90, 40) : Rgb(230, 200, 120);
                         })}) &&
         pictures::Write(ui, "GUAJI_TITLE.spr", title(40, 110, 60, "自动挂机中")) &&
         pictures::Write(ui, "GUAJI_TITLE2.spr", title(40, 70, 130, "跟随中"));
}

}  // namespace sampledata
