// The sprites of the main bar's buttons and notices: the tip buttons (frame
// 2 the hover picture), the blinking notice icons, the goods picture, the
// experience fills, the mall advert pictures and the newbie gift chest.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sampledata/HudButtonForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/TextInk.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using pictures::kClear;
using pictures::Picture;
using pictures::Rgb;

// A border one pixel thick, lying inside the w by h picture.
bool Edge(int x, int y, int w, int h) { return x < 1 || y < 1 || x >= w - 1 || y >= h - 1; }

// A round icon whose glow grows with the frame.
std::vector<spritewriter::Frame> Pulse(int r, int g, int b, int frames) {
  std::vector<spritewriter::Frame> out;
  for (int n = 0; n < frames; ++n)
    out.push_back(Picture(32, 32, 0, 0, [&](int x, int y) {
      // Squared distance from the centre (16, 16), so the limits below are squared radii and no
      // root is needed.
      int d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
      if (d < 90) return Rgb(r, g, b);
      // The halo's limit grows from 130 in frame 0 to 250 in frame 3, a radius just under 16, so
      // it still fits the 32 pixel picture. A fifth frame would reach 290 and be cut off at the
      // left and top. Halving and adding 100 pales the colour and keeps it at 227 or less.
      return d < 130 + 40 * n ? Rgb(r / 2 + 100, g / 2 + 100, b / 2 + 100) : kClear;
    }));
  return out;
}

}  // namespace

bool WriteHudBarSprites(const fs::path& ui) {
  // Once a write fails, && skips the later ones, so the files written before it stay on disk and
  // the result is false.
  bool ok = true;
  const uint16_t gold = Rgb(200, 160, 80);
  int hue = 0;
  for (const auto& b : kTipButtonSamples) {
    const int w = kTipButtonWidth, h = kTipButtonHeight;
    // Steps the colour from button to button without a table: hue 0 gives (60, 50, 90), hue 1
    // gives (97, 103, 119). The remainders keep red below 180, green below 160 and blue below 210.
    int r = 60 + (hue * 37) % 120, g = 50 + (hue * 53) % 110, bl = 90 + (hue * 29) % 120;
    ++hue;
    // The button's word is its tip's without the key ("人物(C)": "人物"), on each face.
    const std::string tip = b[2];
    // Without a '(' find gives npos, and substr then keeps the whole tip.
    const std::string word = tip.substr(0, tip.find('('));
    std::vector<spritewriter::Frame> frames;
    for (int n = 0; n < 3; ++n) {
      // Lifts of 0, 20 and 50 make frame 2 the brightest.
      int lift = n == 2 ? 50 : n * 20;
      frames.push_back(WordFace(word, w, h, Rgb(r / 2 + lift, g / 2 + lift, bl / 2 + lift), gold, Rgb(255, 250, 220)));
      // A face of another width fails the run, and this button's file is then not written.
      ok = ok && frames.back().width == w;
    }
    ok = ok && pictures::Write(ui, b[1], frames);
  }
  ok = ok && pictures::Write(ui, "BT3_HAOYOU.spr", Pulse(90, 220, 120, 4));
  ok = ok && pictures::Write(ui, "bt2_guanggao.spr", Pulse(240, 180, 40, 4));
  ok = ok && pictures::Write(ui, "BT_CW_ZHUANGBEI.spr", Pulse(120, 170, 250, 4));
  ok = ok && pictures::Write(ui, "BT_QUNLIAOTISHI.spr", Pulse(230, 120, 220, 4));
  ok = ok && pictures::Write(ui, "BT_TISHI.spr", Pulse(250, 90, 60, 4));
  ok = ok && pictures::Write(ui, "DENGPAO.spr", Pulse(255, 220, 80, 4));
  ok = ok && pictures::Write(ui, "bt_add.spr", Pulse(250, 250, 120, 1));
  std::vector<spritewriter::Frame> goods;
  for (int n = 0; n < 4; ++n)
    goods.push_back(Picture(kTipButtonWidth, kTipButtonHeight, 0, 0, [&](int x, int) {
      // Stripes 6 pixels wide, repeating every 24; each frame moves them 6 to the right. At x =
      // 30, 30 / 6 % 4 is 1, so frame 1 paints it.
      return (x / 6) % 4 == n ? Rgb(120, 90, 30) : kClear;
    }));
  ok = ok && pictures::Write(ui, "bt_takegoods.spr", goods);
  ok = ok && pictures::Write(ui, "bt_main_baitan.spr", {Picture(40, 16, 0, 0, [](int, int) { return Rgb(90, 70, 20); })});
  ok = ok && pictures::Write(ui, "DB_WENZITIXING_LIXIAN.spr",
                             {Picture(kTipButtonWidth, kTipButtonHeight, 0, 0,
                                      [&](int x, int y) { return Edge(x, y, kTipButtonWidth, kTipButtonHeight) ? Rgb(0, 255, 60) : kClear; })});
  // Green falls from 200 at the left to 128 at x = 583, shading yellow into orange.
  ok = ok && pictures::Write(ui, "BOX_EXP.spr", {Picture(584, 6, 0, 0, [](int x, int) { return Rgb(250, 200 - x / 8, 40); })});
  ok = ok && pictures::Write(ui, "DB_MAIN_LIXIANEXP.spr", {Picture(584, 6, 0, 0, [](int, int) { return Rgb(80, 160, 240); })});
  std::vector<spritewriter::Frame> adverts;
  for (int n = 0; n < 3; ++n)
    adverts.push_back(Picture(276, 180, 0, 0, [&](int x, int y) {
      return Edge(x, y, 276, 180) ? gold : Rgb(40 + 60 * n, 60 + (x + y) % 80, 120 - 30 * n);
    }));
  ok = ok && pictures::Write(ui, "DB_GUANGGAO.spr", adverts);
  std::vector<spritewriter::Frame> chest;
  for (int n = 0; n < 4; ++n)
    chest.push_back(Picture(26, 26, 0, 0, [&](int x, int y) {
      if (Edge(x, y, 26, 26)) return gold;
      // Only the rows above 10 change, their green rising from 60 to 180 over the four frames.
      return y < 10 ? Rgb(180, 60 + 40 * n, 30) : Rgb(140, 90, 30);
    }));
  ok = ok && pictures::Write(ui, "BT_XINSHOUJIANG.spr", chest);
  return ok;
}

}  // namespace sampledata
