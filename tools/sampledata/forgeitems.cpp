// The forging windows' sample items: equipment to bind and work on.
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/sampledata/sampledata.h"

namespace sampledata {

namespace fs = std::filesystem;

bool WriteForgeFiles(const fs::path& root) {
  std::string items;
  items +=
      "[玄铁刀]\nName=玄铁刀\nDesc=一把可以灵魂绑定的刀。\nID=1161\nType=2\nItemIcon=0\nDropIcon=item\\drop_sword.spr\n"
      "Price=800\nMaxDura=3000\nSlot=1\nNeedLvl=1\nItemColor=2\nJob=111111\nSex=2\nAddAttrib=8|0|0|20|0|0|0|0|2\n"
      "BindType=2\n"
      "[精炼玄铁刀]\nName=精炼玄铁刀\nDesc=品质提升后的玄铁刀。\nID=1162\nType=2\nItemIcon=0\nDropIcon=item\\drop_sword.spr\n"
      "Price=1600\nMaxDura=4000\nSlot=1\nNeedLvl=1\nItemColor=3\nJob=111111\nSex=2\nAddAttrib=12|0|0|30|0|0|0|0|3\n"
      "BindType=2\n";
  const char* stones[4] = {"品质石", "初级品质符", "中级品质符", "高级品质符"};
  for (int i = 0; i < 4; ++i)
    items += std::string("[") + stones[i] + "]\nName=" + stones[i] + "\nDesc=提升装备品质的材料。\nID=" +
             std::to_string(43170 + i) + "\nType=13\nItemIcon=1\nDropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\n"
             "CanDup=1\nDupNum=99\nRMB=3\n";
  // Star gems by their flags: 升星宝石 (every category, raises attributes),
  // 幸运宝石 (lucky: +10% rate), 星辰晶石 (star crystal), 护星石 (flag 13);
  // 太阳宝石 for the sun window.
  struct Gem {
    const char* name;
    int id, type, flags, grade, maxDura;
  } gems[] = {{"升星宝石", 43160, 13, 0x4FFF, 3, 0},  {"幸运宝石", 43200, 13, 0x8000, 0, 1000},
              {"星辰晶石", 43159, 13, 0x1000, 0, 0}, {"护星石", 43158, 13, 0x2000, 0, 0},
              {"太阳宝石", 43176, 46, 0x0FFF, 3, 0}};
  for (const Gem& g : gems)
    items += std::string("[") + g.name + "]\nName=" + g.name + "\nDesc=升级装备的宝石。\nID=" + std::to_string(g.id) +
             "\nType=" + std::to_string(g.type) + "\nItemIcon=1\nDropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\n"
             "CanDup=1\nDupNum=99\nReadyTime=" + std::to_string(g.flags) + "\nMaxDura=" + std::to_string(g.maxDura) +
             "\nAddAttrib=0|0|0|0|0|0|0|0|" + std::to_string(g.grade) + "\nRMB=5\n";
  // Punch gems for sockets 1..8 (ReadyTime: the socket they open) and two
  // socket gems of different kinds (Skin) for every equipment but necklaces.
  for (int socket = 0; socket < 8; ++socket)
    items += "[打孔宝石" + std::to_string(socket + 1) + "]\nName=打孔宝石" + std::to_string(socket + 1) +
             "\nDesc=为装备打开镶嵌孔。\nID=" + std::to_string(43100 + socket) +
             "\nType=32\nItemIcon=1\nDropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\nReadyTime=" +
             std::to_string(socket) + "\n";
  const char* socketGems[2] = {"红宝石", "蓝宝石"};
  for (int i = 0; i < 2; ++i)
    items += std::string("[") + socketGems[i] + "]\nName=" + socketGems[i] + "\nDesc=镶嵌在装备上的宝石。\nID=" +
             std::to_string(i == 0 ? 42904 : 42922) + "\nType=31\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
             "Job=111111\nSex=2\nCanDup=1\nDupNum=99\nReadyTime=2043\nSkin=" + std::to_string(i + 1) +
             "\nGroupID=1\nRMB=4\n";
  // The replacement and removal windows' tools: a stronger red gem of the
  // same kind, a gem that cannot be inlaid (bit 19), the replacement token
  // and two removal tools (ReadyTime 1 keeps the gem, 0 destroys it).
  items +=
      "[红宝石二级]\nName=红宝石二级\nDesc=镶嵌在装备上的宝石。\nID=47400\nType=31\nItemIcon=1\n"
      "DropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\nCanDup=1\nDupNum=99\nReadyTime=2043\nSkin=1\nGroupID=2\nRMB=6\n"
      "[灵光石]\nName=灵光石\nDesc=不能镶嵌的宝石。\nID=47401\nType=31\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
      "Job=111111\nSex=2\nCanDup=1\nDupNum=99\nReadyTime=524288\nMaxDura=500\nRMB=2\n"
      "[宝石替换符]\nName=宝石替换符\nDesc=替换装备上的宝石。\nID=43010\nType=13\nItemIcon=1\n"
      "DropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\nCanDup=1\nDupNum=99\nRMB=5\n"
      "[摘除钳]\nName=摘除钳\nDesc=摘除宝石，宝石保留。\nID=43006\nType=40\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
      "Job=111111\nSex=2\nReadyTime=1\nRMB=8\n"
      "[摘除锤]\nName=摘除锤\nDesc=摘除宝石，宝石损毁。\nID=43007\nType=40\nItemIcon=1\nDropIcon=item\\drop_bag.spr\n"
      "Job=111111\nSex=2\nReadyTime=0\nRMB=3\n";
  std::ofstream out(root / "data/ItemClient.txt", std::ios::binary | std::ios::app);
  out << items;
  if (!out) return false;
  fs::create_directories(root / "data/item");
  std::ofstream smelt(root / "data/item/item_smelt.ini", std::ios::binary | std::ios::trunc);
  smelt << "[1]\nitemIn=1161\nitemOut=1162\npercent=10\ndisappear=0\n";
  return static_cast<bool>(smelt);
}

}  // namespace sampledata
