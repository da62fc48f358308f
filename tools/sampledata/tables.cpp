// The data tables the start-up loader reads: type lists, skills and quests,
// settings, item, pet and country tables, small tables, recipes, colours,
// battlefields and the skill icons. All of it goes into "data.pak".
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/records/RecordWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/NpcForms.h"
#include "tools/sampledata/TextInk.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
// These three are defined in other source files and must stay outside the unnamed namespace below;
// declared inside it they would name different, file-local functions and fail to link. Skills()
// appends their results to its own three entries.
std::vector<recordwriter::Skill> CharacterWindowSkills();  // characterwindows.cpp
std::vector<recordwriter::Skill> PetSkills();              // petforms.cpp
std::vector<recordwriter::Skill> AutoplaySkills();        // autoplayforms.cpp
namespace {

// Makes the parent folders before writing, so callers may name paths in folders that do not exist
// yet. A failed write comes back as false, but a folder that cannot be made throws from
// create_directories instead.
bool WriteBytes(const fs::path& root, const std::string& rel, const std::vector<uint8_t>& bytes) {
  fs::path p = root / rel;
  fs::create_directories(p.parent_path());
  return recordwriter::WriteFileBytes(p.string(), bytes);
}

// Fills slash completely and derives the other two from copies of it, so a field changed in slash
// also changes in fire and heal unless they set it themselves. The ids 1001 to 1003 are repeated
// in the text tables that WriteDataTables writes (ItemTrump.txt, itemskillconfig.ini,
// clientskilllimit.txt and skilllist.txt), so renumbering a skill means changing those too.
std::vector<recordwriter::Skill> Skills() {
  recordwriter::Skill slash, fire, heal;
  slash.name = "重击";
  slash.id = 1001;
  slash.level = 1;
  // Icon numbers are positions in kIcons, counted from 0, in both icon sizes.
  slash.icon = 0;
  slash.description = "对目标造成重击。";
  slash.action = "attack2";
  slash.cooldown = 3000;
  slash.cooldownGroup = 1;
  slash.maxRange = 30;
  slash.params[2] = 1;   // needs a target
  slash.params[5] = 60;  // range in pixels
  slash.params[21] = 1;  // on foot
  // This is 0x08 | 0x04. The heal below keeps the 0x04 and trades the 0x08 for 0x10.
  slash.params[23] = 0x0C;
  slash.hpEffect = -120.0f;
  slash.manaCost = -20.0f;
  slash.skillPoints = 1;
  // The copy must come after the last slash field is set, or fire would miss whatever is set
  // later.
  fire = slash;
  fire.name = "火球术";
  fire.id = 1002;
  fire.icon = 1;
  fire.description = "向目标投出火球。";
  fire.action = "magic";
  fire.castTime = 1500;
  fire.cooldown = 3000;
  fire.cooldownGroup = 2;
  fire.maxRange = 80;
  // The reach in pixels grows from 60 to 240; maxRange is a separate field and is raised on its
  // own from 30 to 80.
  fire.params[5] = 240;
  fire.manaCost = -0.1f;
  // A rising ring at the caster, the missile in flight, a burst on the hit.
  fire.castEffect = 106;
  fire.params[3] = 102;
  fire.hitEffect = 105;
  fire.hpEffect = -300.0f;
  fire.nextLevelSkill = 0;
  // Copied from slash and not from fire, so none of fire's three effects, its cast time or its
  // longer reach carry over. The cooldown of 3000 and the range of 60 pixels stay as in slash.
  heal = slash;
  heal.name = "治疗术";
  heal.id = 1003;
  heal.icon = 2;
  heal.description = "回复目标的生命。";
  heal.action = "magic";
  heal.cooldownGroup = 3;
  // No strike (kind 0) but a help that falls back on the caster (kind 1):
  // it is not repeated on its target, and no attack follows it.
  heal.params[1] = 1;
  heal.params[2] = 1;
  heal.params[23] = 0x10 | 0x04;  // helpful, on players
  heal.manaCost = -30.0f;
  heal.hpEffect = 0.25f;
  std::vector<recordwriter::Skill> all = {slash, fire, heal};
  // The appended skills keep the order of their lists. Nothing here looks for repeated ids, so a
  // new skill needs an id that none of the four sources uses.
  for (recordwriter::Skill& s : CharacterWindowSkills()) all.push_back(s);
  for (recordwriter::Skill& s : PetSkills()) all.push_back(s);
  for (recordwriter::Skill& s : AutoplaySkills()) all.push_back(s);
  return all;
}

// Builds two quests and appends those of NpcQuests(), whose ids must not collide with 1 and 2,
// since no check is made here.
std::vector<recordwriter::Quest> Quests() {
  recordwriter::Quest letter;
  letter.id = 1;
  letter.minLevel = 1;
  letter.giver = "村长";
  letter.turnIn = "铁匠";
  letter.title = "送信";
  // The link leads to the gate of the hero's map.
  letter.description = "/*12_城门<1_1300_950>*/ 把村长的信送给铁匠。";
  letter.rewardExp = 100;
  letter.rewardMoney = 50;
  letter.rewardFlags = 2;
  letter.restrictValue = 2;
  // Taken after the reward fields are set, so wolves also gives 100 experience and 50 money. Every
  // text of letter is replaced below, which keeps the map link out of the second quest.
  recordwriter::Quest wolves = letter;
  wolves.id = 2;
  wolves.minLevel = 5;
  wolves.giver = "铁匠";
  wolves.turnIn = "村长";
  wolves.title = "驱赶野狼";
  wolves.description = "村外的野狼越来越多了。";
  wolves.allOf[0] = 1;
  wolves.choice[0][0] = 3001;
  wolves.choice[0][1] = 1;
  std::vector<recordwriter::Quest> all = {letter, wolves};
  for (const recordwriter::Quest& q : NpcQuests()) all.push_back(q);
  return all;
}

// The skill icons by icon number, 32 x 32 (the small set 24 x 24): a
// coloured face with a lighter rim and the skill's first character on it.
spritewriter::SpriteFile Icons(int size) {
  struct Icon {
    int r, g, b;
    const char* name;
  };
  // The position in this list is the frame number, which a skill's icon field refers to. Add new
  // icons at the end; inserting one earlier would shift the picture of every skill after it.
  static const Icon kIcons[] = {{190, 40, 40, "重击"},  {230, 120, 30, "火球术"}, {50, 170, 70, "治疗术"},
                                {160, 30, 90, "怒气斩"}, {120, 60, 170, "破军"},  {120, 100, 40, "采集"},
                                {40, 110, 170, "金刚诀"}, {40, 150, 150, "御风诀"}};
  spritewriter::SpriteFile file;
  for (const Icon& c : kIcons) {
    int tw = 0, th = 0;
    // The character is drawn at two thirds of the icon: 21 for size 32 and 16 for size 24. TextInk
    // reports the real extent of the ink through tw and th, which the centring and the row stride
    // depend on.
    std::vector<uint8_t> ink = TextInk(std::string(c.name, 2), size * 2 / 3, &tw, &th);
    const int ox = (size - tw) / 2, oy = (size - th) / 2;
    // Moves an icon position into the ink bitmap and tests the bounds before indexing. The shadow
    // test below relies on this, as it asks for positions left of and above the ink.
    auto inked = [&](int x, int y) {
      x -= ox, y -= oy;
      return x >= 0 && y >= 0 && x < tw && y < th && ink[static_cast<size_t>(y) * tw + x];
    };
    std::vector<uint16_t> px(static_cast<size_t>(size * size));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // The rim is two pixels thick at either size; on a 32-pixel icon it covers columns and
        // rows 0, 1, 30 and 31.
        bool rim = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
        // A pixel is in shadow when ink lies directly to its left or up and to its left, so the
        // shadow falls to the right and lower right of the strokes.
        bool shade = !inked(x, y) && (inked(x - 1, y - 1) || inked(x - 1, y));
        // The order of the tests is the stacking order: the rim covers the character, the
        // character its shadow, and the shadow the coloured face.
        px[static_cast<size_t>(y * size + x)] = rim              ? spritewriter::Rgb565(240, 220, 160)
                                                : inked(x, y)    ? spritewriter::Rgb565(255, 250, 230)
                                                : shade          ? spritewriter::Rgb565(20, 16, 10)
                                                                 : spritewriter::Rgb565(c.r, c.g, c.b);
      }
    file.frames.push_back(spritewriter::FrameFromPicture(size, size, px, 0x0001, 0, 0));
  }
  return file;
}

}  // namespace

// Builds the object, creature, chunk, skill, quest and aura records in memory and has recordwriter
// turn them into bytes, then writes the text tables and last the skill icons in two sizes. The ok
// flag gathers the results of the record files and the icons. The WriteText calls return nothing
// and run whatever ok holds.
bool WriteDataTables(const fs::path& root) {
  std::vector<recordwriter::ObjectEntry> objects(3);
  // Each id equals the entry's position in the vector; the creature lists below keep to the same
  // numbering.
  objects[0].id = 0;
  objects[0].outside = ".\\ClientData\\object\\tree.spr";
  // Half the width of 64, as 80 is half of the house's 160, which centres the position under the
  // picture.
  objects[0].leftOfPos = 32;
  objects[0].aboveOfPos = 96;
  objects[0].width = 64;
  objects[0].height = 100;
  objects[0].frames = 4;
  objects[0].sound = "sound\\ui20.wav";
  // The two points are level and mirror each other around x 0. The tree's line spans 48 of its 64
  // pixels, the house's below the full 160.
  objects[0].leftX = -24, objects[0].leftY = -8, objects[0].rightX = 24, objects[0].rightY = -8;
  objects[1].id = 1;
  objects[1].outside = "object\\house_out.spr";
  objects[1].inside = "object\\house_in.spr";
  objects[1].sound = "sound\\fire.wav";
  objects[1].width = 160;
  objects[1].height = 140;
  objects[1].leftOfPos = 80;
  objects[1].aboveOfPos = 130;
  objects[1].leftX = -80, objects[1].leftY = -40, objects[1].rightX = 80, objects[1].rightY = -40;
  objects[2].id = 2;
  objects[2].outside = "object\\plot_frame.spr";
  objects[2].upright = 0;
  std::vector<recordwriter::CreatureEntry> monsters = {
      {0, "0110000_wolf", ".\\ClientData\\monster\\wolf", 4},
      {1, "0110000_boar", "monster\\boar", 6},
      {2, "player_bandit", "monster\\bandit", 0},
      {3, "000000000_ghoul", "monster\\ghoul", 4},
  };
  std::vector<recordwriter::CreatureEntry> npcs = {
      {0, "00_elder", "npc\\elder", 0},
      {1, "00_smith", "npc\\smith", 0},
  };
  recordwriter::ChunkEntry plot;
  const int32_t header[11] = {0, -64, -32, -64, 0, 64, 0, 64, 64, 32, 32};
  // The count of 11 has to agree with the array above, and plot.header must have room for that
  // many values.
  std::copy(header, header + 11, plot.header);
  // Three stages: one piece, then none, then two. The empty middle entry holds its place, so that
  // the last stage stays number 2.
  plot.stages = {{{2, 0, 0}}, {}, {{2, 0, 0}, {1, 0, -8}}};
  // The chain stops at the first table that fails, so the ones after it are not written.
  bool ok = WriteBytes(root, "data/object/objlist.lst", recordwriter::ObjectListFile(objects)) &&
            WriteBytes(root, "data/monster/monlist.lst", recordwriter::CreatureListFile(monsters)) &&
            WriteBytes(root, "data/NPC/NPClist.lst", recordwriter::CreatureListFile(npcs)) &&
            WriteBytes(root, "data/ChunkList.lst", recordwriter::ChunkListFile({plot})) &&
            WriteBytes(root, "data/effect/SkillClient.txt", recordwriter::SkillFile(0x11111119, Skills())) &&
            WriteBytes(root, "data/Quest/Questlist.txt", recordwriter::QuestFile(0x1111111D, Quests()));
  // The aura levels of the sword 长剑 (1001): the value each needs and a
  // block raising 根骨 by the level.
  recordwriter::AuraTemplate aura;
  aura.templateId = 1001;
  // Gives levels 0, 1 and 2, which need 0, 100 and 200 and raise the third block value by 0, 1 and
  // 2. Level 0 therefore costs and adds nothing.
  for (uint8_t l = 0; l < 3; ++l) {
    recordwriter::AuraLevel level;
    level.level = l;
    level.needed = 100u * l;
    level.block[2] = l;
    aura.levels.push_back(level);
  }
  ok = ok && WriteBytes(root, "data/itemexpextendconfig.dat", recordwriter::ItemExpExtendFile({aura}));
  WriteText(root, "data/other2player.txt", "[bandit]\nweapon=1\nhand=1\ndress=2\nsex=1\n");
  WriteText(root, "data/babyid.ini", "[1]\n");
  WriteText(root, "data/WarAwardConfig.ini", "[100]\nitemid=47701\n[500]\nitemid=47702\n[1000]\nitemid=47703\n");
  WriteText(root, "data/AdvExpConfig.txt", "[1]\nball=1\n[10]\nball=2\n");
  WriteText(root, "data/fontconfig.ini", "[SmallFont]\n[MiddleFont]\n[MiddleExFont]\n[BigFont]\n");
  WriteText(root, "data/Item/MakeItem.txt",
            "[锻造]\ntype=1\nvigor=10\nr1=3001:1|3002:30:1<301:5|302:1\n");
  // Cnt is kept equal to the number of numbered words, here and in the next file.
  WriteText(root, "data/effect/Forbid.txt", "[words]\nCnt=2\n1=坏蛋\n2=笨蛋\n");
  WriteText(root, "data/effect/ForbidName.txt", "[names]\nCnt=2\n1=管理员\n2=GM\n");
  {
    // 28 base colours: the first four, then six rows of four shades of
    // red, yellow, green, cyan, blue and magenta (the colour chooser's cells).
    std::string colours = "[colortable]\ncount=28\ncolor0=255, 255, 255\ncolor1=255, 80, 80\ncolor2=80, 200, 80\n"
                          "color3=90, 140, 255\n";
    const int hues[6][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
    // Starts at 4 because the first four colours are spelled out above. Six hues of four shades
    // bring the total to 28, the count already written in the header, so these numbers change
    // together.
    for (int i = 4; i < 28; ++i) {
      const int* h = hues[(i - 4) / 4];
      // The shades step down through 255, 207, 159 and 111. As the hues hold only 0 or 255,
      // scaling yields either 0 or the shade itself: i = 9 is the second yellow and gives
      // "color9=207, 207, 0".
      int shade = 255 - 48 * ((i - 4) % 4);
      colours += "color" + std::to_string(i) + "=" + std::to_string(h[0] * shade / 255) + ", " +
                 std::to_string(h[1] * shade / 255) + ", " + std::to_string(h[2] * shade / 255) + "\n";
    }
    WriteText(root, "data/effect/BaseColor.txt", colours);
  }
  // Sections 2 to 4 carry no text, so the last message keeps its number 5.
  WriteText(root, "data/Text/TextConfig.ini",
            "[0]\ntext=本地图不可使用挂机！\n[1]\ntext=背包已满。\n[2]\n[3]\n[4]\n[5]\ntext=自动战斗已停止。\n");
  WriteText(root, "data/PullulateCig.ini", "[Score]\nScore1=100\nScore2=300\nScore3=600\n[PullulateTool]\nItemId1=3101\nScore1=10\n");
  WriteText(root, "data/pathconfig.txt", "[path]\ncnt=2\nptx1=19\npty1=11\nptx2=18\npty2=12\n");
  // One meridian of 20 acupoints (the window shows the first 16) down two columns of its picture.
  {
    static const char* const kPoints[20] = {"气海", "关元", "中极", "曲骨", "会阴", "石门", "阴交", "神阙", "水分", "下脘",
                                            "建里", "中脘", "上脘", "巨阙", "鸠尾", "中庭", "膻中", "玉堂", "紫宫", "华盖"};
    std::string meridian = "[冲脉]\nstate=1\nspr=meridian1.spr\ncnt=20\n";
    // Numbers in the file start at 1, hence k - 1 for the name and the row. Point 1 gets item 3201
    // at 60,20, point 11 starts the second column with item 3211 at 140,20, and point 20 ends it
    // at 140,236. The limit, the cnt above and the size of kPoints must agree.
    for (int k = 1; k <= 20; ++k) {
      const std::string n = std::to_string(k);
      meridian += "core" + n + "=" + kPoints[k - 1] + "\nitemid" + n + "=" + std::to_string(3200 + k) + "\npos" + n + "=" +
                  std::to_string(k <= 10 ? 60 : 140) + "," + std::to_string(20 + 24 * ((k - 1) % 10)) + "\n";
    }
    WriteText(root, "data/tianmaicfg.txt", meridian);
  }
  // Item 4001 is the one listed in spitemcfg.txt below and in the ShenQiCig.ini of
  // WriteStartupFiles; its two skills are the fireball and the heal from Skills().
  WriteText(root, "data/ItemTrump.txt", "[1]\nid=4001\nskill0=1002\nskill1=1003\npower=50\nquality=2\ntype=1\n");
  // The doubled backslash in BattleText puts a backslash and an n into the file, keeping the value
  // on one line. The %d in LogoName is also written as it stands, because WriteText does no
  // formatting. ForceNum matches the numbered forces of each section, two and then three.
  WriteText(root, "data/Battle/BattleInfoList.txt",
            "[1]\nBattleID=1\nBattleName=古战场\nMapIndex=2\nBattleText=两军对垒。\\n先夺旗者胜。\nForceNum=2\n"
            "ForceName1=红方\nForceIndex1=1\nForceMin1=1\nForceMax1=20\nForcePoint1=100,200\n"
            "ForceName2=蓝方\nForceIndex2=2\nForceMin2=1\nForceMax2=20\nForcePoint2=900,200\nTime=30,60\n"
            "WinText=胜利！\nFailedText=失败。\nWinnerExp=500\nWinnerGold=20\nWinnerItemID=3001,1,0,0,0,0\n"
            "[2]\nBattleID=2\nBattleName=龙城之战\nMapIndex=2\nBattleText=三方争夺龙城。\\n守住资源点。\nForceNum=3\n"
            "ForceName1=赤焰\nForceMin1=1\nForceMax1=30\nForceLvlMin1=1\nForceLvlMax1=100\n"
            "ForceName2=金甲\nForceMin2=1\nForceMax2=30\nForceLvlMin2=1\nForceLvlMax2=100\n"
            "ForceName3=苍龙\nForceMin3=1\nForceMax3=30\nForceLvlMin3=10\nForceLvlMax3=20\n"
            "WinText=占领龙城。\nFailedText=全军覆没。\nEncourageText=勇往直前！\n"
            "ResourceName1=粮草\nResourceName3=军旗\nLogoName=Interface\\warlogo%d.spr\n");
  WriteText(root, "data/MapObjIconList.txt", "[icons]\nmon_boss=7\n");
  WriteText(root, "data/slavesystem/babylevelupconfig.ini", "[1]\nlevel=30\nnewslaveindex=2\n");
  WriteText(root, "data/spitemcfg.txt", "[sp]\ncnt=1\nitem1=4001\ndesc1=可以成长的法宝。\n");
  WriteText(root, "data/itemskillconfig.ini", "[scroll]\nItemID=3301\nSkillID=1003\n");
  WriteText(root, "data/clientskilllimit.txt", "[1002]\nlvl=10\nprvid1=1001\n");
  WriteText(root, "skilllist.txt", "[1]\n0=1001\n1=1002\n2=1003\n3=1060\n4=1061\n5=1063\n");
  WriteText(root, "arrowlist.txt", "[1]\n0=1\n");
  // Has the same six positions, 0 to 5, as skilllist.txt, so a skill added there calls for an
  // entry here.
  WriteText(root, "skillneedpoint.txt", "[1]\n0=1\n1=2\n2=3\n3=4\n4=5\n5=6\n");
  // The icons do not pass through WriteBytes, so their folder is made here first.
  fs::create_directories(root / "data" / "Interface");
  // Each size is drawn afresh, not scaled, which keeps the characters sharp and the rim at two
  // pixels. Neither is drawn once ok is false.
  return ok && spritewriter::WriteFile((root / "data" / "Interface" / "skilllist.spr").string(), Icons(32)) &&
         spritewriter::WriteFile((root / "data" / "Interface" / "SKILLLIST_24.spr").string(), Icons(24));
}

}  // namespace sampledata
