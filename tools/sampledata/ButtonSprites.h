// Button faces the size of their buttons: "UI_BTN_<w>x<h>.spr" with two
// frames (plain, pressed). A form names the face of each of its button
// sizes; the interface writer then draws every size named.
#pragma once
#include <set>
#include <string>
#include <utility>

namespace sampledata {

inline std::set<std::pair<int, int>>& ButtonSizes() {
  static std::set<std::pair<int, int>> sizes;
  return sizes;
}

inline std::string ButtonSprite(int w, int h) {
  ButtonSizes().insert({w, h});
  return "UI_BTN_" + std::to_string(w) + "x" + std::to_string(h) + ".spr";
}

}  // namespace sampledata
