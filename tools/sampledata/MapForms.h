// The map windows' forms as "Interface.IFP" sections: the big map
// ("bigmap": the view "maps", zoom buttons, the monster and NPC lists with
// their "go" buttons), the world map ("worldmap": one button per map and
// its country variants), the HUD's round mini-map ("map": "view", "add",
// "minus") and the chat input the position links go into ("Chat1" with
// "chatArea"). The sample data gives them sprites; tests use the same
// layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ScreenAnchors.h"
#include "tools/sampledata/ChatForms.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// The big map's view on the screen: form corner plus the view's place.
inline constexpr int kBigMapX = 150, kBigMapY = 80;
inline constexpr int kBigViewX = 10, kBigViewY = 30, kBigViewW = 360, kBigViewH = 260;
inline constexpr int kMiniMapX = 640, kMiniMapY = 0;

inline void AddMapForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 20));
  };
  const int gold[3] = {219, 201, 141};

  f.Form("bigmap", spr("BIGMAP_BG.spr")).Pos(kBigMapX, kBigMapY);
  f.Component("bigmap_title", 2).Pos(12, 6).Size(150, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "大地图");
  f.Component("bigmap_maps", 3).Pos(kBigViewX, kBigViewY).Size(kBigViewW, kBigViewH);
  button("bigmap_big", 380, 30, 40, "+");
  button("bigmap_small", 426, 30, 40, "-");
  button("bigmap_worldmap", 472, 30, 60, "世界");
  f.Component("bigmap_close", 1).Pos(520, 6).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
  // The two lists: caption, drop button, "go", the drop-down panel with 13 rows and its scroll bar.
  struct List {
    const char *caption, *drop, *go, *panel, *rows, *up, *down, *thumb, *track;
    int y;
  };
  const List lists[2] = {{"monname", "mondown", "btgo1", "bdmon", "monname", "up1", "down1", "barball1", "bar1", 60},
                         {"npcname", "npcdown", "btgo", "bdnpc", "npcname", "up", "down", "barball", "bar", 90}};
  for (const List& l : lists) {
    std::string p = "bigmap_";
    f.Component(p + l.caption, 2).Pos(380, l.y).Size(100, 18).Color(255, 255, 255);
    f.Component(p + l.drop, 1).Pos(482, l.y).Size(16, 18).Color(255, 255, 255).Caption(1, "v");
    button(p + l.go, 500, l.y, 36, "前往");
    f.Component(p + l.panel, 2).Pos(380, l.y + 20).Size(140, 236);
    for (int i = 1; i <= 13; ++i)
      f.Component(p + l.rows + std::to_string(i), 3).Pos(382, l.y + 22 + 18 * (i - 1)).Size(118, 16);
    f.Component(p + l.up, 1).Pos(502, l.y + 20).Size(16, 16);
    f.Component(p + l.down, 1).Pos(502, l.y + 240).Size(16, 16);
    f.Component(p + l.track, 3).Pos(502, l.y + 36).Size(16, 204);
    f.Component(p + l.thumb, 1).Pos(502, l.y + 36).Size(16, 16);
  }
  f.Component("bigmap_npcclose", 1).Pos(380, 300).Size(60, 16).Color(255, 255, 255).Caption(1, "收起");

  f.Form("worldmap", spr("WORLDMAP_BG.spr")).Pos(200, 120);
  f.Component("worldmap_word", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "世界地图");
  f.Component("worldmap_close", 1).Pos(380, 6).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
  button("worldmap_back", 300, 230, 80, "返回");
  const char* names[2] = {"青草原", "北境"};
  for (int n = 1; n <= 2; ++n) {
    std::string num = std::to_string(n);
    f.Component("worldmap_map" + num, 2).Pos(40 + 160 * (n - 1), 40).Size(120, 120);
    button("worldmap_" + num, 40 + 160 * (n - 1), 170, 120, names[n - 1]);
    for (int c = 1; c <= 2; ++c)
      button("worldmap_" + num + "-" + std::to_string(c), 40 + 160 * (n - 1), 196, 120, c == 1 ? "本国" : "他国");
  }

  // The mini-map's "view", "add" and "minus" lie on the HUD's "map" form
  // (AddHudForms), at (kMiniMapX, kMiniMapY).

  Anchor(f.Form("Chat1", spr("CHAT_BG.spr")).Pos(0, 500), 0, 500, ScreenEdge::kBottomLeft);
  f.Component("Chat1_chatArea", 0).Pos(48, 8).Size(260, 18).Color(255, 255, 255).Set("EditType", 0).Set(
      "CaptionMaxLength", 100);
  AddChatInputForm(f, sprites);
}

}  // namespace sampledata
