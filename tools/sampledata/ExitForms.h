// The exit window as "Interface.IFP" sections: the schedule "exit" (tabs
// for the activities running now, today and tomorrow, a grid of nine
// activity icons with page arrows) and the running activities
// "dangqianhuodong" (name, time, NPC and description, one per page), each
// with "exit", "back" and "close". Both stand in the same place.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"

namespace sampledata {

constexpr int kExitX = 240, kExitY = 110;

inline void AddExitForms(ifpwriter::File& f, bool sprites) {
  const std::string bg = sprites ? "EXIT_BG.spr" : "";
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 1).Pos(x, y).Size(w, 18).Color(219, 201, 141).Caption(1, caption);
  };
  auto mark = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 2).Pos(x, y).Size(w, 18).Color(255, 255, 0).Caption(1, caption);
  };
  auto text = [&](const std::string& name, int x, int y, int w, int h) {
    f.Component(name, 2).Pos(x, y).Size(w, h).Color(240, 240, 240);
  };
  auto common = [&](const std::string& form) {
    button(form + "_exit", 20, 232, 80, "确定离开");
    button(form + "_back", 120, 232, 80, "返回游戏");
    button(form + "_close", 296, 4, 16, "x");
  };

  f.Form("exit", bg).Pos(kExitX, kExitY);
  button("exit_page1b", 10, 24, 64, "当前活动");
  mark("exit_page2a", 80, 24, 64, "今日活动");
  button("exit_page2b", 80, 24, 64, "今日活动");
  mark("exit_page3a", 150, 24, 64, "明日活动");
  button("exit_page3b", 150, 24, 64, "明日活动");
  for (int i = 0; i < 9; ++i)
    f.Component("exit_ico" + std::to_string(i + 1), 3).Pos(70 + 70 * (i % 3), 56 + 50 * (i / 3)).Size(32, 32);
  button("exit_left", 90, 208, 20, "<");
  text("exit_page", 120, 209, 70, 16);
  button("exit_right", 200, 208, 20, ">");
  common("exit");

  f.Form("dangqianhuodong", bg).Pos(kExitX, kExitY);
  mark("dangqianhuodong_page1a", 10, 24, 64, "当前活动");
  button("dangqianhuodong_page2b", 80, 24, 64, "今日活动");
  button("dangqianhuodong_page3b", 150, 24, 64, "明日活动");
  text("dangqianhuodong_a2", 20, 56, 200, 16);
  text("dangqianhuodong_a1", 20, 76, 200, 16);
  text("dangqianhuodong_a3", 20, 96, 200, 16);
  text("dangqianhuodong_a4", 20, 118, 280, 80);
  button("dangqianhuodong_sy", 90, 208, 20, "<");
  text("dangqianhuodong_page", 120, 209, 70, 16);
  button("dangqianhuodong_xy", 200, 208, 20, ">");
  common("dangqianhuodong");
}

}  // namespace sampledata
