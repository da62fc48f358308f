// The chat's sprites: the pane backgrounds, the channel and rank badges,
// the blinking buttons, the chooser, box and picker panels, and 25 small
// animated emotes with their table "emote.ini".
#include <cmath>
#include <filesystem>
#include <string>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using pictures::kClear;
using pictures::Picture;
using pictures::Rgb;
using pictures::Write;

bool Edge(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }

// A dark pane with a faint frame.
// The chat panes' backgrounds: a rim only, the map shows through.
spritewriter::Frame HollowPane(int w, int h) {
  return Picture(w, h, 0, 0, [w, h](int x, int y) { return Edge(x, y, w, h) ? Rgb(90, 80, 60) : kClear; });
}

spritewriter::Frame Pane(int w, int h) {
  return Picture(w, h, 0, 0, [w, h](int x, int y) { return Edge(x, y, w, h) ? Rgb(90, 80, 60) : Rgb(18, 22, 30); });
}

// A round badge of one colour with a light rim.
spritewriter::Frame Badge(int r, int g, int b) {
  return Picture(14, 14, 0, 0, [=](int x, int y) {
    int dx = x * 2 - 13, dy = y * 2 - 13, d = dx * dx + dy * dy;
    if (d > 169) return kClear;
    if (d > 110) return Rgb(240, 230, 200);
    return Rgb(r, g, b);
  });
}

// A 20 x 20 face: a coloured disc, two eyes and a mouth that opens and
// closes over the frames.
spritewriter::Frame Face(int hue, int frame) {
  int r = 120 + (hue * 53) % 136, g = 120 + (hue * 97) % 136, b = 60 + (hue * 31) % 120;
  return Picture(20, 20, 0, 0, [=](int x, int y) {
    int dx = x * 2 - 19, dy = y * 2 - 19, d = dx * dx + dy * dy;
    if (d > 361) return kClear;
    if (d > 300) return Rgb(60, 40, 20);
    if ((x == 6 || x == 13) && y >= 6 && y <= 8) return Rgb(20, 20, 20);
    int mouth = 2 + (frame + hue) % 3;
    if (y >= 13 && y < 13 + mouth && x >= 6 && x <= 13) return Rgb(150, 30, 30);
    return Rgb(r, g, b);
  });
}

}  // namespace

bool WriteChatSprites(const fs::path& ui) {
  bool ok = Write(ui, "MB_CHAT.spr", {HollowPane(376, 100)});
  ok = ok && Write(ui, "MB_CHAT3.spr", {HollowPane(376, 194)});
  ok = ok && Write(ui, "MB_CHAT21.spr", {HollowPane(376, 75)});
  ok = ok && Write(ui, "MB_CHAT22.spr", {HollowPane(376, 144)});
  ok = ok && Write(ui, "CHAT_MENU_BG.spr", {Pane(60, 142)});
  ok = ok && Write(ui, "CHAT_BOX_BG.spr", {Pane(240, 92)});
  ok = ok && Write(ui, "CHAT_FACE_BG.spr", {Pane(260, 146)});
  ok = ok && Write(ui, "MB_BOX_BT.spr", {Picture(52, 16, 0, 0, [](int, int) { return Rgb(80, 70, 40); })});
  // Channel badges: country, family, team, whisper, say, battlefield, then
  // the world badges by country, system, shout and hall.
  const int colours[16][3] = {{0, 0, 0},       {255, 150, 150}, {80, 220, 80},  {150, 150, 255},
                              {255, 120, 255}, {230, 230, 230}, {0, 220, 220},  {0, 0, 0},
                              {230, 210, 0},   {220, 60, 60},   {60, 120, 230}, {60, 200, 90},
                              {200, 120, 40},  {0, 230, 230},   {240, 240, 150}, {60, 180, 60}};
  for (int i = 1; i <= 15; ++i)
    ok = ok && Write(ui, "DB_BT_CHAT" + std::to_string(i) + (i == 13 || i == 15 ? ".spr" : ".SPR"),
                     {Badge(colours[i][0], colours[i][1], colours[i][2])});
  for (int i = 1; i <= 4; ++i) ok = ok && Write(ui, "DB_BT_GZ" + std::to_string(i) + ".SPR", {Badge(200, 170, 40 * i)});
  ok = ok && Write(ui, "BT_CHAT_ZOOM_OUT.SPR", {Badge(255, 255, 255)});
  ok = ok && Write(ui, "BT_CHAT_SYS.spr", {Badge(255, 255, 255)});
  ok = ok && Write(ui, "BT_CHAT_SCREEN.spr", {Badge(120, 120, 140), Badge(170, 170, 190)});

  // 25 emotes, three frames each, and their table.
  const char* names[25] = {"微笑", "大笑", "哭泣", "生气", "害羞", "惊讶", "睡觉", "得意", "疑问",
                           "再见", "鼓掌", "委屈", "流汗", "调皮", "发呆", "可爱", "酷",   "晕",
                           "抓狂", "偷笑", "奋斗", "胜利", "握手", "玫瑰", "爱心"};
  std::string table;
  for (int i = 1; i <= 25; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "EMOTE%02d.spr", i);
    ok = ok && Write(ui, file, {Face(i, 0), Face(i, 1), Face(i, 2)});
    table += std::string("[") + names[i - 1] + "]\r\nsprname=" + file + "\r\n";
  }
  WriteText(ui.parent_path().parent_path(), "emote.ini", table);
  return ok;
}

}  // namespace sampledata
