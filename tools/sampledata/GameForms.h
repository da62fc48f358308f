// The in-game forms of the login family as "Interface.IFP" sections: the
// game menu ("syetem") and the line change window ("xuanxianbate2"). The
// sample data gives them sprites; the tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Adds two forms with fixed pixel positions to the caller's writer, each form ahead of its own
// components. The first is a column of six equal buttons, the second ten rows with a confirm and a
// cancel button beneath. With sprites off the same components are added at the same places, only
// without pictures.
inline void AddGameForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    // The height 24 is given twice, for the component and for its sprite; change both together.
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 24).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 24));
  };
  const int gold[3] = {219, 201, 141};

  f.Form("syetem", spr("GAME_MENU_BG.spr")).Pos(300, 150);
  f.Component("syetem_title", 2).Pos(12, 6).Size(150, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "系统菜单");
  f.Component("syetem_Close", 1).Pos(174, 6).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
  button("syetem_returngame", 60, 36, 80, "返回游戏");
  button("syetem_set", 60, 66, 80, "系统设置");
  button("syetem_ruturnpart", 60, 96, 80, "游戏选项");
  button("syetem_returnland", 60, 126, 80, "返回登入");
  button("syetem_returnchoose", 60, 156, 80, "选择角色");
  button("syetem_quit", 60, 186, 80, "退出游戏");

  f.Form("xuanxianbate2", spr("LINE_CHANGE_BG.spr")).Pos(250, 120);
  f.Component("xuanxianbate2_title", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "换线");
  for (int i = 1; i <= 10; ++i) {
    std::string n = std::to_string(i);
    // Rows are 20 apart and 18 tall: row 10 starts at y 210 and ends at 228, eight pixels above
    // the buttons.
    int y = 30 + 20 * (i - 1);
    f.Component("xuanxianbate2_" + n + "xa", 1).Pos(12, y).Size(120, 18).Color(240, 240, 240);
    // Lies exactly over "xa" and differs only in its green colour, so keep both rectangles equal.
    f.Component("xuanxianbate2_" + n + "xb", 1).Pos(12, y).Size(120, 18).Color(0, 255, 0);
    // The offset of 4 centres the 10-pixel box in the 18-pixel row.
    f.Component("xuanxianbate2_t" + n, 3).Pos(140, y + 4).Size(80, 10);
  }
  button("xuanxianbate2_ok", 40, 236, 70, "确定");
  button("xuanxianbate2_cancel", 130, 236, 70, "取消");
  f.Component("xuanxianbate2_close", 1).Pos(222, 6).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
}

}  // namespace sampledata
