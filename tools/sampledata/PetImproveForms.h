// The pet improvement windows' forms: the bank "cwbank", the follower
// revive "scfuhuo", the four improvement pages "cwrongxue", "cwqh",
// "cwlvlup", "cwchongsheng" (page tabs like the pet window's), the compose
// window "cwchange", the formation "cwgua" and the three binding windows
// "cwbangding", "cwjiebang", "cwqubang".
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/PetForms.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline constexpr int kPetPageX = kSuicongX, kPetPageY = kSuicongY;
inline constexpr int kCwbankX = 430, kCwbankY = 402;  // below the pet window it opens, above the HUD bar
inline constexpr int kCwchangeX = 430, kCwchangeY = 190;
inline constexpr int kScfuhuoX = 200, kScfuhuoY = 80;
inline constexpr int kCwguaX = 200, kCwguaY = 80;
inline constexpr int kBindX = 260, kBindY = 140;
// Bag panel cell n (1..42) of an improvement page: six rows of seven at the right.
inline constexpr int PetPageCellX(int n) { return 300 + 34 * ((n - 1) % 7); }
inline constexpr int PetPageCellY(int n) { return 40 + 34 * ((n - 1) / 7); }

// Strengthening's attribute names and the faces of their buttons.
inline constexpr const char* kCwqhModes[6] = {"生命", "精神", "物攻", "法术", "护甲", "魔御"};
inline std::string CwqhModeSprite(int n) { return "CWQH_MODE" + std::to_string(n) + ".spr"; }
inline constexpr int kCwqhModeWidth = 44, kCwqhModeHeight = 18;

inline void AddPetImproveForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  std::string p;
  auto text = [&](const std::string& name, int x, int y, int w, const char* caption = "") {
    f.Component(p + name, 2).Pos(x, y).Size(w, 14).Color(255, 255, 255).Caption(0, caption);
  };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(p + name, 1).Pos(x, y).Size(w, 18).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  auto box = [&](const std::string& name, int x, int y, int w, int h) { f.Component(p + name, 3).Pos(x, y).Size(w, h); };
  auto close = [&](int x) { f.Component(p + "close", 1).Pos(x, 4).Size(14, 14).Color(240, 220, 150).Caption(1, "x"); };
  auto tabs = [&] {
    for (int i = 1; i <= 5; ++i) button("page" + std::to_string(i) + "b", 10 + 50 * (i - 1), 312, 48, kPetPageNames[i - 1]);
  };
  auto bagPanel = [&] {
    for (int n = 1; n <= 42; ++n) box(std::to_string(n), PetPageCellX(n), PetPageCellY(n), 32, 32);
    for (int i = 1; i <= 6; ++i) {
      button("bpage" + std::to_string(i) + "a", 300 + 40 * (i - 1), 250, 38, std::to_string(i).c_str());
      button("bpage" + std::to_string(i) + "b", 300 + 40 * (i - 1), 250, 38, std::to_string(i).c_str());
    }
    text("money", 300, 274, 100);
    box("dasuo", 520, 274, 16, 16);
  };
  auto timed = [&](const char* start, const char* startCaption) {
    button(start, 10, 280, 60, startCaption);
    button("esc", 80, 280, 60, "取消");
    box("timebar", 150, 284, 130, 10);
    box("bar", 150, 284, 130, 10);
  };

  // The pet bank.
  f.Form("cwbank", spr("PET_LIST_BG.spr")).Pos(kCwbankX, kCwbankY);
  p = "cwbank_";
  for (int n = 1; n <= 14; ++n) box("name" + std::to_string(n), 10 + 36 * ((n - 1) % 7), 24 + 36 * ((n - 1) / 7), 32, 32);
  button("cw", 10, 104, 60, "宠物");
  box("dasuo", 80, 104, 16, 16);
  close(250);

  // The follower revive window: six rows of seven cells.
  f.Form("scfuhuo", spr("PET_MAIN_BG.spr")).Pos(kScfuhuoX, kScfuhuoY);
  p = "scfuhuo_";
  for (int n = 1; n <= 42; ++n) box(std::to_string(n), 10 + 36 * ((n - 1) % 7), 24 + 36 * ((n - 1) / 7), 32, 32);
  button("left", 10, 248, 30, "<");
  text("page", 50, 250, 50);
  button("right", 110, 248, 30, ">");
  text("gold", 10, 272, 100);
  text("DianQuan", 120, 272, 100);
  text("money", 10, 292, 100);
  button("fuhuo", 150, 290, 60, "复活");
  close(274);

  // Blood fusion: mode buttons, slots, texts and the bag panel.
  f.Form("cwrongxue", spr("PET_WIDE_BG.spr")).Pos(kPetPageX, kPetPageY);
  p = "cwrongxue_";
  const char* modes[5] = {"进化", "三代", "主资质", "副资质", "卦值"};
  for (int i = 1; i <= 5; ++i) button("btn" + std::to_string(i), 10 + 54 * (i - 1), 24, 52, modes[i - 1]);
  box("tx1", 20, 50, 32, 32);
  box("tx2", 80, 50, 32, 32);
  box("icon1", 140, 50, 32, 32);
  box("cw1", 200, 50, 16, 16);
  box("cw2", 220, 50, 16, 16);
  box("kongbai", 200, 70, 16, 16);
  box("yaopin", 220, 70, 16, 16);
  box("upmsg", 10, 90, 270, 50);
  box("info", 10, 144, 270, 110);
  text("gold", 10, 258, 80, "0");
  text("jilv", 100, 258, 40, "0");
  button("before", 10, 280, 60, "上一步");
  button("start", 80, 280, 60, "开始");
  button("esc", 150, 280, 60, "重置");
  bagPanel();
  tabs();
  close(274);

  // Strengthening.
  f.Form("cwqh", spr("PET_WIDE_BG.spr")).Pos(kPetPageX, kPetPageY);
  p = "cwqh_";
  box("tx", 20, 30, 32, 32);
  button("cwshow", 60, 36, 60, "信息");
  text("qhlvl", 130, 40, 30);
  const char* const* attrs = kCwqhModes;
  // The window draws their faces over them (frame 2 for the chosen one, else
  // frame 0): each face carries its word.
  for (int i = 1; i <= 6; ++i) {
    button("mode" + std::to_string(i), 10 + 46 * (i - 1), 70, 44, attrs[i - 1]);
    if (sprites) f.Sections().back().keys.back() = {"SprName", CwqhModeSprite(i)};
  }
  for (int i = 1; i <= 4; ++i) box("item" + std::to_string(i), 20 + 40 * (i - 1), 100, 32, 32);
  box("autoprotect", 190, 108, 16, 16);
  text("cost", 10, 150, 80);
  text("per", 100, 150, 60);
  box("upmsg", 10, 170, 270, 60);
  timed("start", "强化");
  bagPanel();
  tabs();
  close(274);

  // Advancement.
  f.Form("cwlvlup", spr("PET_MAIN_BG.spr")).Pos(kPetPageX, kPetPageY);
  p = "cwlvlup_";
  box("tx", 20, 30, 32, 32);
  button("cwshow", 60, 36, 60, "信息");
  text("cailiao", 10, 80, 100);
  text("count", 120, 80, 40);
  text("cost", 10, 100, 80);
  text("per", 100, 100, 60);
  box("upmsg", 10, 130, 270, 80);
  timed("start", "进阶");
  tabs();
  close(274);

  // Rebirth.
  f.Form("cwchongsheng", spr("PET_MAIN_BG.spr")).Pos(kPetPageX, kPetPageY);
  p = "cwchongsheng_";
  box("tx", 20, 30, 32, 32);
  text("danyao", 10, 80, 40);
  text("count", 60, 80, 40);
  box("upmsg", 10, 130, 270, 40);
  timed("cschoose", "重生");
  tabs();
  close(274);

  // Compose: the pet list of the pet window's shape and two slots.
  f.Form("cwchange", spr("PET_MAIN_BG.spr")).Pos(kCwchangeX, kCwchangeY);
  p = "cwchange_";
  for (int n = 1; n <= 14; ++n) box("name" + std::to_string(n), SuicongEntryX(n), SuicongEntryY(n), 32, 32);
  box("up1", 20, 120, 46, 46);
  box("up2", 90, 120, 46, 46);
  box("upmsg", 10, 180, 270, 40);
  box("timebar", 10, 230, 200, 10);
  box("barlog", 10, 230, 200, 10);
  button("start", 10, 280, 60, "合成");
  button("esc", 80, 280, 60, "取消");
  box("dasuo", 150, 284, 16, 16);
  close(274);

  // The formation.
  f.Form("cwgua", spr("PET_MAIN_BG.spr")).Pos(kCwguaX, kCwguaY);
  p = "cwgua_";
  // It opens on the third, the formation itself; the fourth is closed.
  const char* guaTabs[4] = {"卦象", "卦值", "卦阵", "卦谱"};
  for (int i = 1; i <= 4; ++i) {
    button("page" + std::to_string(i) + "a", 10 + 50 * (i - 1), 24, 48, guaTabs[i - 1]);
    button("page" + std::to_string(i) + "b", 10 + 50 * (i - 1), 24, 48, guaTabs[i - 1]);
  }
  text("title", 10, 50, 200);
  box("cw1", 20, 70, 32, 32);
  box("cw2", 80, 70, 32, 32);
  box("msg", 10, 110, 270, 100);
  text("point", 10, 220, 80);
  button("kai", 10, 280, 60, "开启");
  button("guan", 10, 280, 60, "关闭");
  close(274);

  // The three binding windows.
  const char* binds[3] = {"cwbangding", "cwjiebang", "cwqubang"};
  for (int k = 0; k < 3; ++k) {
    f.Form(binds[k], spr("PET_LIST_BG.spr")).Pos(kBindX, kBindY);
    p = std::string(binds[k]) + "_";
    box("cw", 10, 24, 32, 32);
    if (k < 2) {
      text("yongyou", 60, 24, 40, "0");
      text("xuyao", 110, 24, 40, "0");
    }
    if (k == 0) {
      text("time", 60, 44, 150);
      button("timechoose", 214, 42, 18, "v");
      box("timelist", 60, 60, 170, 80);
      for (int i = 1; i <= 5; ++i) text("time" + std::to_string(i), 62, 60 + 15 * (i - 1), 166);
    }
    box("timebar", 10, 84, 200, 10);
    box("bar", 10, 84, 200, 10);
    button("start", 10, 104, 60, "开始");
    button("esc", 80, 104, 60, "停止");
    close(250);
  }
}

}  // namespace sampledata
