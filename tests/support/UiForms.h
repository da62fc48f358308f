// Forms covering each kind of control, for the interface toolkit's tests.
// All positions are on an 800 x 600 screen; no sprites, so every component
// is hit by its rectangle.
#pragma once
#include "tools/formats/ifp/IfpWriter.h"

namespace testsupport {

inline ifpwriter::File UiFormsFixture() {
  ifpwriter::File f;
  // A dialog with edit boxes in Tab order 1, 2, 4, buttons and a help pair.
  f.Form("login").Pos(100, 100).Pair("Position2", 0, 0).Pair("Position3", 150, 120);
  f.Component("login_btn_ok", 1).Pos(10, 10).Size(60, 20).Caption(1, "Hello World").Set("Hint", "press");
  f.Component("login_edit_name", 0).Pos(10, 40).Size(120, 16).Set("EditType", 0).Set("TabStop", 1).Set(
      "CaptionMaxLength", 17);
  f.Component("login_edit_pass", 0).Pos(10, 60).Size(120, 16).Color(255, 255, 255).Set("EditType", 3).Set("TabStop", 2).Set(
      "CaptionMaxLength", 17);
  f.Component("login_edit_num", 0).Pos(10, 80).Size(120, 16).Set("EditType", 2).Set("TabStop", 4);
  f.Component("login_btn_cancel", 1).Pos(80, 10).Size(60, 20);
  f.Component("login_cover", 2).Pos(80, 10).Size(60, 20);  // a static over the cancel button
  f.Component("login_close", 1).Pos(180, 0).Size(16, 16);
  f.Component("login_helpbutton1", 1).Pos(160, 0).Size(16, 16);
  f.Component("login_helpshow1", 2).Pos(0, 120).Size(100, 30);
  f.Component("login_bg", 2).Pos(0, 0).Size(200, 150);
  // A form behind it with a close button, and one without.
  f.Form("back").Pos(400, 300).Set("Lock", 0);
  f.Component("back_body", 2).Pos(0, 0).Size(100, 100);
  f.Component("back_close", 1).Pos(80, 0).Size(16, 16);
  f.Form("plain").Pos(600, 20);
  f.Component("plain_body", 2).Pos(0, 0).Size(100, 100);
  f.Component("plain_go", 1).Pos(10, 10).Size(40, 20);
  // A list of four lines with two columns, sort headers and a scroll bar.
  f.Form("list").Pos(300, 50);
  f.Component("list_bg", 2).Pos(0, 0).Size(200, 140);
  for (int i = 0; i < 4; ++i) f.Component("list_row" + std::to_string(i), 3).Pos(10, 20 + 20 * i).Size(150, 18);
  f.Component("list_col1", 3).Pos(90, 20).Size(70, 18);
  f.Component("list_h0", 1).Pos(10, 0).Size(80, 18);
  f.Component("list_h1", 1).Pos(90, 0).Size(70, 18);
  f.Component("list_up", 1).Pos(170, 20).Size(16, 16);
  f.Component("list_down", 1).Pos(170, 100).Size(16, 16);
  f.Component("list_thumb", 1).Pos(170, 40).Size(16, 16);
  f.Component("list_track", 3).Pos(170, 36).Size(16, 64);
  // Bars and a text area.
  f.Form("bars").Pos(20, 400);
  f.Component("bars_hp", 3).Pos(0, 0).Size(100, 10);
  f.Component("bars_text", 3).Pos(0, 20).Size(100, 28);
  f.Component("bars_up", 1).Pos(110, 20).Size(10, 10);
  f.Component("bars_down", 1).Pos(110, 40).Size(10, 10);
  f.Component("bars_thumb", 1).Pos(110, 30).Size(10, 10);
  f.Component("bars_track", 3).Pos(110, 30).Size(10, 10);
  f.Component("bars_check", 1).Pos(0, 60).Size(14, 14);
  f.Component("bars_slidetrack", 3).Pos(0, 80).Size(110, 10);
  f.Component("bars_slidethumb", 1).Pos(0, 80).Size(10, 10);
  f.Component("bars_minus", 1).Pos(120, 80).Size(10, 10);
  f.Component("bars_plus", 1).Pos(135, 80).Size(10, 10);
  f.Component("bars_tab0", 1).Pos(0, 100).Size(30, 14);
  f.Component("bars_tab1", 1).Pos(40, 100).Size(30, 14);
  f.Component("bars_tab0s", 1).Pos(0, 100).Size(30, 14);
  f.Component("bars_tab1s", 1).Pos(40, 100).Size(30, 14);
  f.Component("bars_slot", 3).Pos(150, 0).Size(32, 32);
  // Two popup menus.
  for (const char* name : {"menuA", "menuB"}) {
    f.Form(name).Pos(500, 400);
    for (int i = 0; i < 3; ++i) f.Component(std::string(name) + "_item" + std::to_string(i), 1).Pos(0, 20 * i).Size(80, 18);
  }
  // Three pages of one window.
  for (int p = 1; p <= 3; ++p) {
    std::string n = "page" + std::to_string(p);
    f.Form(n).Pos(50 * p, 50 * p);
    for (int k = 1; k <= 3; ++k) f.Component(n + "_page" + std::to_string(k) + "b", 1).Pos(20 * k, 0).Size(16, 16);
    f.Component(n + "_close", 1).Pos(100, 0).Size(16, 16);
  }
  // The countdown.
  f.Form("jingdubar").Pos(300, 250);
  f.Component("jingdubar_bar", 3).Pos(0, 0).Size(100, 10);
  f.Component("jingdubar_time", 2).Pos(0, 12).Size(100, 14);
  f.Component("jingdubar_exit", 1).Pos(104, 0).Size(16, 16);
  return f;
}

}  // namespace testsupport
