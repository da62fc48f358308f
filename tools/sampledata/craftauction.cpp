// The crafting and auction windows' data: the crafting group "compose1" of
// "Item\MakeItem.txt" (ten recipes on two pages; the first a Type 11
// product of level 60 from ore and herbs), the small group "compose2" of
// its second tab, their products and materials in the item database, and
// the recipe row's selection mark "mb_hcxz.spr".
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

namespace {
bool Append(const fs::path& root, const std::string& rel, const std::string& text) {
  std::ofstream out(root / rel, std::ios::binary | std::ios::app);
  out << text;
  return static_cast<bool>(out);
}
std::string Template(const std::string& name, int id, int type, int icon, const std::string& more) {
  return "[" + name + "]\nName=" + name + "\nID=" + std::to_string(id) + "\nType=" + std::to_string(type) +
         "\nItemIcon=" + std::to_string(icon) + "\nDropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\n" + more;
}
}  // namespace

bool WriteCraftAuctionFiles(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  // Materials: ore 4201, herb 4202, silk 4203; products 4211 onwards.
  std::string items = Template("精铁", 4201, 13, 1, "CanDup=1\nDupNum=99\n") +
                      Template("灵草", 4202, 13, 2, "CanDup=1\nDupNum=99\n") +
                      Template("蚕丝", 4203, 13, 3, "CanDup=1\nDupNum=99\n") +
                      Template("玄铁护符", 4211, 11, 2, "NeedLvl=60\nItemColor=3\n");
  static const char* const kProducts[9] = {"回气散", "金疮药", "铁甲片", "丝绸", "护腕", "布靴", "头巾", "腰带", "玉佩"};
  for (int i = 0; i < 9; ++i)
    items += Template(kProducts[i], 4212 + i, 14, 1 + i % 3, "NeedLvl=" + std::to_string(10 + 5 * i) + "\nItemColor=" +
                                                                 std::to_string(i % 5) + "\nCanDup=1\nDupNum=99\n");
  items += Template("精炼铁锭", 4230, 13, 1, "NeedLvl=20\nCanDup=1\nDupNum=99\n");
  // Group 1: the amulet (two ore and one herb, 20 vigor, a 30% second
  // product) and nine more; group 2 (the second tab): the ingot.
  std::string recipes = "[compose1]\ntype=1\nvigor=5\nr1=4211:1:20|4212:30:1<4201:2|4202:1\n";
  for (int i = 1; i < 9; ++i)
    recipes += "r" + std::to_string(i + 1) + "=" + std::to_string(4212 + i) + ":" + std::to_string(1 + i % 2) + "<4203:" +
               std::to_string(i) + "\n";
  recipes += "r10=4212:5<4202:2\n";
  recipes += "[compose2]\ntype=1\nvigor=3\nr1=4230:1<4201:3\n[compose3]\ntype=1\n";
  return Append(root, "data/ItemClient.txt", items) && Append(root, "data/Item/MakeItem.txt", recipes) &&
         pictures::Write(root / "Data" / "Interface", "mb_hcxz.spr", {Picture(188, 24, 0, 0, [](int x, int y) {
                           return x < 2 || y < 2 || x >= 186 || y >= 22 ? Rgb(255, 230, 80) : pictures::kClear;
                         })});
}

}  // namespace sampledata
