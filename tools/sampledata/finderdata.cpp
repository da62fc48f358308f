// The finding-your-way windows' data: the activity table "Data\activity.ini"
// (25 activities on six tabs: level groups, daily, weekly, weekday groups,
// quests, festivals) and the windows' pictures (panels, the boss row, the
// meridian figure and the acupoint mark).
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

struct Activity {
  const char* name;
  const char* npc;  // a guide-map NPC, one the guide map lacks ("隐士"), or none
  const char* place;
  int level, team;
  const char* desc;
};

// Ids 101..125 in order.
const Activity kActivities[25] = {
    {"押镖", "商人", "青草原", 10, 0, "护送镖车到北境。\\n途中小心山贼。"},
    {"巡城", "卫兵", "青草原", 1, 0, "和城门守卫一起巡视城门。"},
    {"采药", "药师", "青草原", 5, 0, "为药师采集草药。"},
    {"打造", "铁匠", "北境", 20, 0, "把矿石交给铁匠打造兵器。"},
    {"寻访隐士", "隐士", "深山", 15, 0, "隐士的住处无人知晓。"},
    {"剿匪", "卫兵", "青草原", 15, 1, "组队剿灭山贼。"},
    {"猎狼", "商人", "青草原", 8, 0, "猎取野狼的皮毛。"},
    {"雪原狩猎", "铁匠", "北境", 20, 1, "在北境猎取雪狐。"},
    {"答题", "", "全地图", 1, 0, "回答十道题目。"},
    {"送信", "药师", "青草原", 3, 0, "把信送到药师手中。"},
    {"护卫商队", "商人", "青草原", 25, 1, "护卫商队穿过山口。"},
    {"城门演武", "卫兵", "青草原", 30, 1, "城门前比武。"},
    {"炼丹", "药师", "青草原", 12, 0, "帮药师看守丹炉。"},
    {"寻宝", "商人", "北境", 18, 0, "按藏宝图寻宝。"},
    {"试炼", "铁匠", "北境", 35, 1, "通过铁匠的试炼。"},
    {"周一集会", "商人", "青草原", 1, 0, "周一的集市。"},
    {"周二竞技", "卫兵", "青草原", 10, 1, "周二的竞技。"},
    {"周三采集", "药师", "青草原", 5, 0, "周三的采集。"},
    {"周四锻造", "铁匠", "北境", 20, 0, "周四的锻造。"},
    {"周五夜巡", "卫兵", "青草原", 15, 1, "周五的夜巡。"},
    {"周六狂欢", "商人", "青草原", 1, 0, "周六的狂欢。"},
    {"周日祈福", "药师", "青草原", 1, 0, "周日的祈福。"},
    {"元宵灯会", "商人", "青草原", 1, 0, "猜灯谜，赏花灯。"},
    {"端午龙舟", "卫兵", "青草原", 10, 1, "组队赛龙舟。"},
    {"中秋赏月", "药师", "青草原", 1, 0, "赏月吃月饼。"},
};

// An id list section: one entry per id.
std::string IdList(const char* section, int first, int last) {
  std::string s = std::string("[") + section + "]\n";
  for (int id = first, i = 1; id <= last; ++id, ++i) s += "id" + std::to_string(i) + "=" + std::to_string(id) + "\n";
  return s;
}

// A grouped section: the group count, then per group "key=count" and its ids.
std::string Groups(const char* section, const std::vector<std::pair<int, std::vector<int>>>& groups) {
  std::string s = std::string("[") + section + "]\ncount=" + std::to_string(groups.size()) + "\n";
  for (const auto& [key, ids] : groups) {
    s += std::to_string(key) + "=" + std::to_string(ids.size()) + "\n";
    int i = 1;
    for (int id : ids) s += "m" + std::to_string(i++) + "=" + std::to_string(id) + "\n";
  }
  return s;
}

}  // namespace

bool WriteFinderFiles(const fs::path& root) {
  std::string table;
  // Tab 0 by the player's level: levels 1, 10, 12 and 20 (none for 11).
  table += Groups("level", {{10, {101, 106, 107}}, {1, {102, 109, 110}}, {12, {103, 113}}, {20, {104, 108, 111}}});
  table += IdList("daily", 101, 110);
  table += IdList("weekly", 111, 115);
  // Tab 3 by weekday, Monday 1 to Sunday 7.
  table += Groups("weekday", {{1, {116, 101}}, {2, {117}}, {3, {118, 103}}, {4, {119}}, {5, {120, 106}}, {6, {121}},
                              {7, {122, 102, 109}}});
  table += IdList("quest", 101, 125);
  // Festivals: eight, one of them listed without a record of its own (skipped).
  table += "[festival]\nid1=123\nid2=124\nid3=125\nid4=116\nid5=121\nid6=122\nid7=102\nid8=109\nid9=999\n";
  for (int i = 0; i < 25; ++i) {
    const Activity& a = kActivities[i];
    table += "[" + std::to_string(101 + i) + "]\nname=" + a.name + "\nnpc=" + a.npc + "\nplace=" + a.place +
             "\nlevlel=" + std::to_string(a.level) + "\nteam=" + std::to_string(a.team) + "\nico=" + std::to_string(i % 4) +
             "\ndesc=" + a.desc + "\n";
  }
  WriteText(root, "Data/activity.ini", table);

  using pictures::Picture;
  using pictures::Rgb;
  const fs::path ui = root / "Data" / "Interface";
  bool ok = pictures::Write(ui, "ACTIVITY_BG.spr", {pictures::Panel(500, 384)});
  ok = ok && pictures::Write(ui, "BOSSSX_BG.spr", {pictures::Panel(560, 392)});
  ok = ok && pictures::Write(ui, "CHECKNPC_DI.spr", {pictures::Panel(172, 126)});
  ok = ok && pictures::Write(ui, "MB_BOSSSHUAXIN.spr", {Picture(394, 20, 0, 0, [](int x, int y) {
                                return pictures::Edge(x, y, 394, 20) ? Rgb(255, 230, 0) : pictures::kClear;
                              })});
  ok = ok && pictures::Write(ui, "BT_XUEWEI.spr", {Picture(12, 12, 0, 0, [](int x, int y) {
                                const int dx = x - 6, dy = y - 6;
                                return dx * dx + dy * dy <= 25 ? Rgb(240, 40, 40) : pictures::kClear;
                              })});
  // The meridian's figure: a pale body outline with the channel down its middle.
  ok = ok && pictures::Write(ui, "meridian1.spr", {Picture(220, 270, 0, 0, [](int x, int y) {
                                const int dx = x - 110, dy = y - 135;
                                if (dx * dx * 4 + dy * dy < 100 * 100 && dx * dx * 4 + dy * dy > 96 * 96) return Rgb(200, 180, 140);
                                if (x >= 60 && x <= 62) return Rgb(90, 160, 220);
                                return Rgb(40, 36, 30);
                              })});
  return ok;
}

}  // namespace sampledata
