// Two small HUD panels as "Interface.IFP" sections: the avatar preview
// "show" (a figure on "show", turn and reset buttons) and the durability
// panel "display" (one picture per equipment slot, its frame by the wear).
// The sample data gives them sprites; the tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"

namespace sampledata {

constexpr int kDisplayX = 10, kDisplayY = 150;  // the durability panel
constexpr int kShowX = 300, kShowY = 140;       // the avatar preview

inline void AddPanelForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};

  f.Form("show", spr("HUD_SHOW_BG.spr")).Pos(kShowX, kShowY);
  f.Component("show_show", 3).Pos(20, 26).Size(120, 130);
  f.Component("show_reset", 1).Pos(8, 168).Size(44, 18).Color(gold[0], gold[1], gold[2]).Caption(1, "还原");
  f.Component("show_turnleft", 1).Pos(58, 168).Size(44, 18).Color(gold[0], gold[1], gold[2]).Caption(1, "左转");
  f.Component("show_turnright", 1).Pos(108, 168).Size(44, 18).Color(gold[0], gold[1], gold[2]).Caption(1, "右转");
  f.Component("show_close", 1).Pos(140, 6).Size(14, 14).Color(255, 255, 255).Caption(1, "x");

  // Five slots a row, three rows, in the order of the equipment slots.
  static const char* const kSlots[15] = {"toukui", "kuijia", "hushou",    "xiezi",  "wuqi",
                                         "fushou", "xianglian", "jiezhi", "peishi", "pifeng",
                                         "zuoqi",  "shizhuang", "fabao1", "fabao2", "fly"};
  f.Form("display", spr("HUD_DISPLAY_BG.spr")).Pos(kDisplayX, kDisplayY);
  for (int i = 0; i < 15; ++i)
    f.Component(std::string("display_") + kSlots[i], 3).Pos(4 + 24 * (i % 5), 4 + 24 * (i / 5)).Size(20, 20)
        .Sprite(spr("HUD_DISPLAY_SLOT.spr"));
}

}  // namespace sampledata
