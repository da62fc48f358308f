// The second forging set's sample data: equipment to demonize, grow,
// identify, engrave, recast and transfer, the stones and charms they use,
// the treasures and the secret books, and the tables the windows read.
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>

#include "tools/sampledata/sampledata.h"

namespace sampledata {

namespace fs = std::filesystem;

namespace {

// One template section; `more` holds further "Key=value\n" lines.
std::string Template(const std::string& name, int id, int type, const std::string& more) {
  return "[" + name + "]\nName=" + name + "\nDesc=" + name + "。\nID=" + std::to_string(id) + "\nType=" +
         std::to_string(type) + "\nItemIcon=0\nDropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\n" + more;
}

std::string Stack(const std::string& name, int id, int type, const std::string& more = "") {
  return Template(name, id, type, "ItemIcon=1\nCanDup=1\nDupNum=99\nRMB=5\n" + more);
}

// "Flag=" with the given positions set.
std::string Flags(std::initializer_list<int> set) {
  std::string f(27, '0');
  for (int i : set) f[static_cast<size_t>(i)] = '1';
  return "Flag=" + f + "\n";
}

}  // namespace

bool WriteForgeTwoFiles(const fs::path& root) {
  std::string items;
  // Demonize: a weapon of colour 3 and grade 2 (cost 1625 at the rate 100),
  // a helmet (Type 3, not demonizable), the demon stones and protection stones.
  items += Template("魔纹剑", 9801, 2,
                    "Price=2000\nMaxDura=3000\nSlot=1\nNeedLvl=60\nItemColor=3\nAddAttrib=20|0|0|40|0|0|0|0|2\n");
  items += Template("玄铁盔", 9802, 3, "Price=1200\nMaxDura=3000\nSlot=2\nNeedLvl=40\nItemColor=2\nAddAttrib=0|0|10|0|0|0|0|0|1\n");
  items += Stack("魔石", 43161, 13);
  items += Stack("高级魔石", 43162, 13);
  items += Stack("魔化保护石", 43163, 13);
  items += Stack("魔化神佑石", 43178, 13);
  items += Stack("魔化幸运符", 35068, 13);
  items += Stack("魔化护符", 9820, 13);  // a protection stone by StoneEffect.txt
  items += Stack("魔化残片", 9821, 13);  // listed there with the value 0: not one
  items += Stack("灵石", 37028, 13);  // handed in for time
  // Growth: equipment with item flag 26, growth tools 9840..9854 (one per level).
  items += Template("百炼剑", 9830, 2,
                    "Price=2000\nMaxDura=3000\nSlot=1\nNeedLvl=50\nItemColor=2\n" + Flags({26}));
  for (int n = 0; n < 15; ++n)
    items += Stack("千锤石" + std::to_string(n + 1), 9840 + n, 13);
  // Identify: equipment with flag 18, the identify charms (Type 30) by flag
  // (19 weapons, 20 armour, 21 jewels) and NeedLvl, the re-identify charm.
  items += Template("鉴定剑", 9831, 2,
                    "Price=900\nMaxDura=3000\nSlot=1\nNeedLvl=30\nItemColor=2\nAddBaseAttrib=10|10|10|10|10|0\n" +
                        Flags({18}));
  items += Template("鉴定甲", 9832, 3, "Price=900\nMaxDura=3000\nSlot=2\nNeedLvl=30\nItemColor=2\n" + Flags({18}));
  items += Template("鉴定坐骑", 9833, 20, "Price=900\nSlot=11\nNeedLvl=30\n" + Flags({18}));
  items += Stack("初级鉴定符", 9860, 30, "NeedLvl=30\n" + Flags({19}));
  items += Stack("中级鉴定符", 9861, 30, "NeedLvl=60\n" + Flags({19}));
  items += Stack("护甲鉴定符", 9862, 30, "NeedLvl=40\n" + Flags({20}));
  items += Stack("首饰鉴定符", 9863, 30, "NeedLvl=50\n" + Flags({21}));
  items += Stack("鉴定神符", 37235, 30, "NeedLvl=120\n" + Flags({19, 20, 21}));
  // Engrave: bracers (Slot 5) to bind with kind 3, and the two charms.
  items += Template("刻铭护腕", 9834, 5, "Price=900\nMaxDura=3000\nSlot=5\nNeedLvl=30\nItemColor=2\n");
  items += Stack("刻铭符", 35248, 13);
  items += Stack("高级刻铭符", 35249, 13);
  // Recast and transfer: the crystals, the qiankun stones, the fashion
  // charm and a fashion coat (Type 39).
  items += Stack("熔晶石", 35050, 13);
  items += Stack("乾坤石", 35051, 13);
  items += Stack("强化转移符（时装）", 35251, 13);
  items += Template("霓裳", 9835, 39, "Price=900\nMaxDura=3000\nSlot=9\nNeedLvl=40\nItemColor=2\n");
  // Treasures (Type 22) for equipment places 13 and 14, their materials,
  // the refining essences and the ring items.
  items += Template("乾坤镜", 9810, 22,
                    "Price=5000\nMaxDura=3000\nSlot=13\nNeedLvl=50\nItemColor=2\nAddAttrib=1|2|3|4|5|6|7|8|25|9|10|11|12|13\n");
  items += Template("翻天印", 9811, 22, "Price=5000\nMaxDura=3000\nSlot=14\nNeedLvl=50\nItemColor=3\n");
  const char* treasureItems[7][2] = {{"43164", "凝晶石"},   {"43165", "元灵石"},   {"43166", "淬炼精华"}, {"43167", "炼宝灵石"},
                                     {"43168", "通宝灵石"}, {"43169", "融宝灵玉"}, {"43175", "精华晶石"}};
  for (const auto& t : treasureItems) items += Stack(t[1], std::atoi(t[0]), 13);
  items += Stack("戒指原胚", 55217, 13);
  items += Stack("极品戒指", 55216, 13);
  items += Template("百炼刀", 9812, 2, "Price=900\nMaxDura=3000\nSlot=1\nNeedLvl=60\nItemColor=4\n");
  items += Template("练习刀", 9813, 2, "Price=100\nMaxDura=3000\nSlot=1\nNeedLvl=20\nItemColor=4\n");
  // Secret books (three series ends and a start) and the moonlight box;
  // 50023 lies outside the books' ranges.
  items += Stack("月光宝盒", 35077, 13);
  for (int id : {50001, 50022, 50622})
    items += Template("秘笈" + std::to_string(id), id, 19, "ItemIcon=2\n");
  items += Template("残页", 50023, 19, "ItemIcon=2\n");
  std::ofstream out(root / "data/ItemClient.txt", std::ios::binary | std::ios::app);
  out << items;
  if (!out) return false;
  {
    // The growth levels' scores (the first three as the tables have always had them) and the tools.
    std::string growth = "[Score]\n";
    const int scores[15] = {100, 300, 600, 1000, 1500, 2100, 2800, 3600, 4500, 5500, 6600, 7800, 9100, 10500, 12000};
    for (int n = 1; n <= 15; ++n) growth += "Score" + std::to_string(n) + "=" + std::to_string(scores[n - 1]) + "\n";
    growth += "[PullulateTool]\n";
    for (int n = 1; n <= 15; ++n)
      growth += "ItemId" + std::to_string(n) + "=" + std::to_string(9839 + n) + "\nScore" + std::to_string(n) + "=" +
                std::to_string(10 * n) + "\n";
    std::ofstream pull(root / "data/PullulateCig.ini", std::ios::binary | std::ios::trunc);
    pull << growth;
    if (!pull) return false;
  }
  {
    // The treasure templates (the first as the tables have always had it).
    std::ofstream trump(root / "data/ItemTrump.txt", std::ios::binary | std::ios::trunc);
    trump << "[1]\nid=4001\nskill0=1002\nskill1=1003\npower=50\nquality=2\ntype=1\n"
             "[2]\nid=4002\nskill0=1001\nskill1=1002\nskill2=1003\nskill3=1001\nskill4=1002\n"
             "limit0=1003\nskilllimit1=1003\nskilllimit2=1003\nskilllimit3=1003\nskilllimit4=1002\npower=80\nquality=4\ntype=0\n";
    std::ofstream special(root / "data/spitemcfg.txt", std::ios::binary | std::ios::trunc);
    special << "[sp]\ncnt=3\nitem1=4001\ndesc1=可以成长的法宝。\nitem2=55217\ndesc2=戒指原胚，可为戒指升级。\n"
               "item3=9810\ndesc3=乾坤镜，照见万物。\n";
    if (!trump || !special) return false;
  }
  std::ofstream effect(root / "StoneEffect.txt", std::ios::binary | std::ios::trunc);
  effect << "[mohua]\ns1=9821\nl1=256\ns2=9820\nl2=5\n";
  return static_cast<bool>(effect);
}

}  // namespace sampledata
