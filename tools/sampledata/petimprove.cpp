// The pet improvement data: the six "slavesystem" tables, the items the
// improvement windows use (advancement jade, rebirth medicine, binding
// ropes and scissors, strengthening materials, fusion stones, a follower
// to revive) and the big pet icons of the compose window.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace sampledata {

namespace fs = std::filesystem;

namespace {
// Opening for append creates a missing file but not a missing folder, so "data" has to be there
// before the call. If the open fails, the insertion does nothing and the result is false.
bool Append(const fs::path& root, const std::string& rel, const std::string& text) {
  // Append mode keeps the sections that are already in the file. A second run over the same tree
  // therefore repeats these unless the file is written afresh in between.
  std::ofstream out(root / rel, std::ios::binary | std::ios::app);
  out << text;
  return static_cast<bool>(out);
}
// Unlike Append, this makes the parent folders and replaces the old content, so repeated runs
// leave the same file. A folder that cannot be created throws from create_directories instead of
// giving false.
bool Write(const fs::path& root, const std::string& rel, const std::string& text) {
  fs::create_directories((root / rel).parent_path());
  std::ofstream out(root / rel, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}
// The name serves as both section header and Name value. The extra lines go last and must end with
// a newline, because the next item's header follows directly in the joined text.
std::string Item(const char* name, int id, int type, const std::string& extra) {
  return std::string("[") + name + "]\nName=" + name + "\nID=" + std::to_string(id) + "\nType=" +
         std::to_string(type) + "\nItemIcon=2\nDropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\n" + extra;
}
}  // namespace

// Results are chained through ok: after the first failure the && skips every later write, so a
// false return can leave only some of the files on disk.
bool WritePetImproveFiles(const fs::path& root) {
  bool ok = true;
  // The big pet icons of the compose slots, in the colours of the small ones.
  const int colours[5][3] = {{150, 110, 70}, {90, 150, 70}, {220, 60, 60}, {60, 200, 80}, {60, 90, 220}};
  std::vector<spritewriter::Frame> big;
  // Frames are pushed in the order of the colour rows, so frame 2 is the red of row 2. Reordering
  // the rows changes which icon a frame index shows.
  for (const auto& c : colours)
    big.push_back(pictures::Picture(32, 32, 0, 0, [&c](int, int) { return pictures::Rgb(c[0], c[1], c[2]); }));
  ok = ok && pictures::Write(root / "data" / "Interface", "BT_HUMAN_B_MON.spr", big);

  std::string items;
  items += Item("进阶灵玉", 34901, 13, "Desc=宠物进阶的材料。\nCanDup=1\nDupNum=99\n");
  items += Item("重生丹", 35026, 13, "Desc=让死去的宠物重生。\nCanDup=1\nDupNum=99\n");
  items += Item("缚龙索", 35048, 13, "Desc=绑定宠物的绳索。\nCanDup=1\nDupNum=99\n");
  items += Item("金缚龙索", 35245, 13, "Desc=绑定宠物的绳索。\nCanDup=1\nDupNum=99\n");
  items += Item("天工剪", 35049, 13, "Desc=解除宠物绑定。\nCanDup=1\nDupNum=99\n");
  items += Item("金天工剪", 35299, 13, "Desc=解除宠物绑定。\nCanDup=1\nDupNum=99\n");
  const char* materials[4] = {"强化甲石", "强化乙石", "强化丙石", "强化丁石"};
  // Names count from 0 but Skin from 1, hence the skin - 1. Skin 1 gives ID 35111 and skin 4 gives
  // ID 35114.
  for (int skin = 1; skin <= 4; ++skin)
    items += Item(materials[skin - 1], 35110 + skin, 33,
                  "Desc=宠物强化材料。\nSkin=" + std::to_string(skin) + "\nGroupID=0\nNeedLvl=2\nCanDup=1\nDupNum=99\n");
  // The fusion tables below refer to this item by number, as StoneId1 or ItemId 35201, so a new ID
  // has to be changed there too.
  items += Item("融血石", 35201, 13, "Desc=提高宠物融血的成功率。\nCanDup=1\nDupNum=99\n");
  items += Item("灵鹰", 1070, 21, "Desc=一只跟随你的灵鹰。\nPrice=5000\nMaxDura=50\n");
  // All items go out in one append, so a failure earlier in the chain adds none of them to the
  // table.
  ok = ok && Append(root, "data/ItemClient.txt", items);

  // The doubled backslash puts a literal backslash and n into the file. A real line break there
  // would cut the Text value off and start a new line of the table.
  ok = ok && Write(root, "data/slavesystem/SlaveDivinatoryArray.ini",
                   "[Common]\nSlaveDivinatoryArrayPointsPerTime1=10\nSlaveDivinatoryArrayPointsPerTime2=20\n"
                   "SlaveDivinatoryArrayPointsPerTime3=30\nSlaveDivinatoryArrayLevel1=10\nSlaveDivinatoryArrayLevel2=30\n"
                   "SlaveDivinatoryArrayLevel3=50\nPerTime=60000\nMaxPoints=1000\n"
                   "[Job1]\nDivinatory1=1.0\nDivinatory2=1.1\n"
                   "[Level1-50]\nDivinatoryModulus=1.0\n"
                   "[SlaveDivinatoryArrayInfo1]\nUp=1\nDown=1\nName=乾乾阵\nText=两只乾卦宠物\\n攻击提高\nStateCount1=1\nState1_1=301\n"
                   "[SlaveDivinatoryArrayInfo2]\nUp=1\nDown=2\nName=乾坤阵\nText=天地相合\\n防御提高\nStateCount1=1\nState1_1=302\n"
                   "[SlaveDivinatoryArrayInfo3]\nUp=2\nDown=1\nName=坤乾阵\nText=地天相交\\n生命提高\n");
  // Both BloodPulse sections lead to pet 3101, the second-generation template that petforms.cpp
  // appends to Mon.clt with EvolutionTimes=1.
  ok = ok && Write(root, "data/slavesystem/SlaveEvolution.ini",
                   "[Text]\nText=两只一代宠物融血\\n进化为二代宠物\n[MainAttrib]\nMainAttrib=500\n"
                   "[Stone]\nStoneId1=35201\n"
                   "[BloodPulse0]\nCharge=100000\nMainSlaveLevel=10\nSubSlaveLevel=10\nNewSlaveId=3101\n"
                   "[BloodPulse1]\nCharge=100000\nMainSlaveLevel=10\nSubSlaveLevel=10\nNewSlaveId=3101\n");
  const char* syncretize[3][2] = {{"SlaveMainAttribSyncretize.ini", "副宠的主资质\\n传给主宠"},
                                  {"SlaveSubAttribSyncretize.ini", "副宠的副资质\\n传给主宠"},
                                  {"SlaveDivinatoryValueSyncretize.ini", "副宠的卦值\\n传给主宠"}};
  for (const auto& s : syncretize) {
    std::string text = std::string("[Text]\nText=") + s[1] + "\n";
    // The charge grows with the section number: 20000, 40000 and 60000 for sections 1 to 3. The
    // three files differ only in their name and their Text line.
    for (int g = 1; g <= 3; ++g)
      text += "[" + std::to_string(g) + "]\nStoneId1=35201\nCharge=" + std::to_string(20000 * g) +
              "\nMainSlaveLevel=1\nSubSlaveLevel=1\n";
    ok = ok && Write(root, std::string("data/slavesystem/") + s[0], text);
  }
  // The section name carries the pet that evolves, 3101, and NewSlaveId the result, 3102. SkillId
  // 3021 is one of the skills PetSkills defines, so these numbers have to change together.
  ok = ok && Write(root, "data/slavesystem/Slave3rdEvolution.ini",
                   "[Text]\nText=强化五星、进阶五阶的二代宠物\\n进化为三代宠物\n"
                   "[SlaveEvolution3101]\nCharge=500000\nNewSlaveId=3102\nSlaveLevel=60\nItemId=35201\n"
                   "[3Slave3102]\nSkillId=3021\n");
  return ok;
}

}  // namespace sampledata
