// The help window "help" (the tree "fanwei", the page "show", the notes
// button "mk", the page's scroll bar "up", "down", "bar", "barlong",
// "close") and the hot-key editor "gaijian" (nine rows of action names
// "gn1".."gn9" and keys "kjj1".."kjj9", the scroll bar "up", "down", "bar",
// "area", "xiugai", "huifu", "close"). The sample data gives them sprites.
#pragma once
#include <filesystem>
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// The page of the help window: the sample pictures are 100 pixels shorter,
// 120 pixels taller and exactly as tall.
inline constexpr int kHelpPageWidth = 320, kHelpPageHeight = 300;

inline void AddHelpForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 18).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  const int gold[3] = {219, 201, 141};

  f.Form("help", spr("HELP_BG.spr")).Pos(140, 70);
  f.Component("help_title", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "游戏帮助");
  f.Component("help_fanwei", 3).Pos(12, 34).Size(140, 310);
  f.Component("help_show", 3).Pos(160, 34).Size(kHelpPageWidth, kHelpPageHeight);
  button("help_mk", 12, 352, 80, "更新说明");
  f.Component("help_up", 1).Pos(484, 34).Size(14, 14).Sprite(spr("UI_UP14.spr"));
  f.Component("help_down", 1).Pos(484, 320).Size(14, 14).Sprite(spr("UI_DOWN14.spr"));
  f.Component("help_barlong", 3).Pos(484, 48).Size(14, 272);
  f.Component("help_bar", 1).Pos(484, 48).Size(14, 14).Sprite(spr("UI_THUMB.spr"));
  f.Component("help_close", 1).Pos(484, 6).Size(14, 14).Color(255, 255, 255).Caption(1, "x");

  f.Form("gaijian", spr("GAIJIAN_BG.spr")).Pos(220, 90);
  f.Component("gaijian_title", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "快捷键设置");
  for (int n = 1; n <= 9; ++n) {
    f.Component("gaijian_gn" + std::to_string(n), 2).Pos(12, 8 + 26 * n).Size(170, 22).Color(gold[0], gold[1], gold[2]);
    f.Component("gaijian_kjj" + std::to_string(n), 1).Pos(188, 8 + 26 * n).Size(130, 22).Color(255, 255, 255);
  }
  f.Component("gaijian_up", 1).Pos(326, 34).Size(14, 14).Sprite(spr("UI_UP14.spr"));
  f.Component("gaijian_down", 1).Pos(326, 252).Size(14, 14).Sprite(spr("UI_DOWN14.spr"));
  f.Component("gaijian_area", 3).Pos(326, 48).Size(14, 204);
  f.Component("gaijian_bar", 1).Pos(326, 48).Size(14, 14).Sprite(spr("UI_THUMB.spr"));
  button("gaijian_xiugai", 60, 276, 80, "确定");
  button("gaijian_huifu", 200, 276, 80, "恢复默认");
  f.Component("gaijian_close", 1).Pos(330, 6).Size(14, 14).Color(255, 255, 255).Caption(1, "x");
}

// The forms' panels, the tree's category bar "BT_HELP_BT.spr", the help
// tree "Help\help.txt" with its pictures and the notes "updatelog.txt".
bool WriteHelpFiles(const std::filesystem::path& root);

}  // namespace sampledata
