// The fifteen forging forms as "Interface.IFP" sections: each has the row of
// tabs down its left side ("page%da" the highlighted tab, "page%db" the
// button, 1..15), a work area and room on the right for its bag panel. The
// sample data gives them a sprite; the tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/BagForms.h"

namespace sampledata {

// Form names in tab order, and the tab captions.
inline constexpr const char* kForgeFormNames[15] = {
    "itemup",        "mohua",        "itemstrength2", "freebind",          "bind",    "cancelFB",
    "judge",         "zhuangbeidakong", "baoshixiangqian", "baoshizhaichu", "moveAttribute", "itemup2",
    "baoshitihuan",  "zbqianchuibailian", "zbtilian"};
inline constexpr const char* kForgeTabCaptions[15] = {"升星", "魔化", "强化", "解绑", "绑定", "取消解绑", "鉴定", "打孔",
                                                      "镶嵌", "摘除", "属性转移", "升阳", "宝石替换", "千锤百炼", "提炼"};
// Where the forms open, and the tab strip in a form.
inline constexpr int kForgeFormX = 120, kForgeFormY = 90;
// The bag panel's first cell within a forging form.
inline constexpr int kForgeBagX = 266;
inline constexpr int kForgeTabX = 6, kForgeTabY = 30, kForgeTabW = 74, kForgeTabH = 18, kForgeTabStep = 19;

inline void AddForgeForms(ifpwriter::File& f, bool sprites) {
  const int gold[3] = {219, 201, 141};
  for (int form = 0; form < 15; ++form) {
    std::string name = kForgeFormNames[form];
    f.Form(name, sprites ? "FORGE_BG.spr" : "").Pos(kForgeFormX, kForgeFormY);
    f.Component(name + "_title", 2).Pos(90, 6).Size(200, 16).Color(gold[0], gold[1], gold[2])
        .Caption(0, kForgeTabCaptions[form]);
    for (int tab = 0; tab < 15; ++tab) {
      std::string n = std::to_string(tab + 1);
      int y = kForgeTabY + kForgeTabStep * tab;
      f.Component(name + "_page" + n + "a", 2).Pos(kForgeTabX, y).Size(kForgeTabW, kForgeTabH).Color(255, 230, 80)
          .Caption(1, kForgeTabCaptions[tab]);
      f.Component(name + "_page" + n + "b", 1).Pos(kForgeTabX, y).Size(kForgeTabW, kForgeTabH).Color(200, 200, 200)
          .Caption(1, kForgeTabCaptions[tab]);
    }
    f.Component(name + "_upmsg", 2).Pos(90, 40).Size(160, 60).Color(255, 255, 255).Caption(0, "请放入需要的宝石或装备");
    AddBagPanel(f, name, kForgeBagX, kBagCellsY, sprites);
  }
}

}  // namespace sampledata
