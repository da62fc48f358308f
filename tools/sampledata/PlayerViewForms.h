// The inspection windows as "Interface.IFP" sections: the equipment view
// "guancha" (fifteen worn places, name, id, rank, family, portrait, badge)
// and the player inspection "jiaoyichakan" (the sheet, the worn places, six
// pages of 42 bag cells, fourteen pet slots and six special skills). Both
// stay closed until the server fills them.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"

namespace sampledata {

// Each pair is passed to Pos() of its form; the coordinates given to the components below are
// small offsets that stay the same if a window is moved here.
constexpr int kGuanchaX = 40, kGuanchaY = 60;
constexpr int kJiaoyichakanX = 340, kJiaoyichakanY = 10;
// Both windows append these names to their own prefix, and the index picks the cell, so reordering
// moves places in both. The two loops run to a literal 15, so a change in length must reach them
// too.
constexpr const char* kInspectionPlaces[15] = {"head",   "body",   "hand", "shoes",     "weapon", "ammo",   "neck", "ring",
                                               "bangle", "mantle", "ride", "shizhuang", "fabao1", "fabao2", "fly"};

// Components go to the form opened last, so each Form() call must come before its own parts. The
// sprites flag only decides whether the two backgrounds get a picture name or an empty string.
inline void AddInspectionForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 1).Pos(x, y).Size(w, 18).Color(219, 201, 141).Caption(1, caption);
  };
  auto text = [&](const std::string& name, int x, int y, int w) {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(240, 240, 240);
  };
  auto slot = [&](const std::string& name, int x, int y, int size) { f.Component(name, 3).Pos(x, y).Size(size, size); };

  f.Form("guancha", spr("INSPECT_EQUIP_BG.spr")).Pos(kGuanchaX, kGuanchaY);
  // Three columns by five rows: index 4, "weapon", lands in column 1, row 1, at (48, 76).
  for (int i = 0; i < 15; ++i) slot(std::string("guancha_") + kInspectionPlaces[i], 12 + 36 * (i % 3), 40 + 36 * (i / 3), 32);
  slot("guancha_headico", 130, 40, 48);
  slot("guancha_infor", 186, 40, 32);
  text("guancha_nametext", 130, 100, 140);
  text("guancha_idtext", 130, 120, 140);
  text("guancha_guanjietext", 130, 140, 140);
  text("guancha_familytext", 130, 160, 140);
  button("guancha_close", 256, 4, 16, "x");

  f.Form("jiaoyichakan", spr("INSPECT_PLAYER_BG.spr")).Pos(kJiaoyichakanX, kJiaoyichakanY);
  for (int i = 0; i < 15; ++i)
    slot(std::string("jiaoyichakan_") + kInspectionPlaces[i], 10 + 34 * (i % 3), 30 + 34 * (i / 3), 32);
  slot("jiaoyichakan_headico", 116, 30, 48);
  slot("jiaoyichakan_infor", 170, 30, 32);
  // Filled left to right, three a row, so the order here is the layout. The 27 names make nine
  // rows, the last at y 228; an eleventh row would start at 264 and run into the bag cells at 270.
  static const char* const kSheet[] = {"name", "id2",  "zy",   "country", "lv",   "money", "gx",   "PK",  "str",
                                       "con",  "ing",  "dex",  "wis",     "point", "atkw", "defw", "ppw", "dpw",
                                       "jin",  "mu",   "shui", "huo",     "tu",   "atkn",  "defn", "apn", "ppn"};
  int k = 0;
  for (const char* name : kSheet) {
    text(std::string("jiaoyichakan_") + name, 116 + 74 * (k % 3), 84 + 18 * (k / 3), 70);
    ++k;
  }
  f.Component("jiaoyichakan_hp", 3).Pos(10, 206).Size(96, 8);
  f.Component("jiaoyichakan_mp", 3).Pos(10, 218).Size(96, 8);
  f.Component("jiaoyichakan_exp", 3).Pos(10, 230).Size(96, 8);
  // One grid of 42 cells, numbered from 1 without a page in the name. Cell 9 is column 1, row 1,
  // at (44, 304).
  for (int n = 1; n <= 42; ++n)
    slot("jiaoyichakan_" + std::to_string(n), 10 + 34 * ((n - 1) % 7), 270 + 34 * ((n - 1) / 7), 32);
  for (int p = 1; p <= 6; ++p) {
    // The "a" and "b" buttons of a page share one spot and differ in caption, "3" against "[3]".
    button("jiaoyichakan_bpage" + std::to_string(p) + "a", 250, 270 + 22 * (p - 1), 30, std::to_string(p).c_str());
    button("jiaoyichakan_bpage" + std::to_string(p) + "b", 250, 270 + 22 * (p - 1), 30, ("[" + std::to_string(p) + "]").c_str());
  }
  for (int n = 1; n <= 14; ++n)
    slot("jiaoyichakan_name" + std::to_string(n), 290 + 34 * ((n - 1) % 2), 270 + 34 * ((n - 1) / 2), 32);
  // The 1 before the number is a fixed part of the name: these are skill11 to skill16.
  for (int n = 1; n <= 6; ++n) slot("jiaoyichakan_skill1" + std::to_string(n), 10 + 40 * (n - 1), 480, 32);
  button("jiaoyichakan_close", 340, 4, 16, "x");
}

}  // namespace sampledata
