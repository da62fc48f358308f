// The friends' form panels and the current-tab frame of the private chat.
#include <filesystem>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/TextInk.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using pictures::Edge;
using pictures::kClear;
using pictures::Panel;
using pictures::Picture;
using pictures::Rgb;
using pictures::Write;

}  // namespace

// Draws each sprite from a panel call or a per-pixel rule and writes it under ui as one file
// holding a list of frames. The running ok guards every later write, so the first failure skips
// the rest and the result is false, while files written before it stay on disk.
bool WriteSocialSprites(const fs::path& ui) {
  bool ok = Write(ui, "SOCIAL_LIST_BG.spr", {Panel(362, 344)});
  ok = ok && Write(ui, "SOCIAL_MENU_BG.spr", {Panel(70, 94)});
  ok = ok && Write(ui, "SOCIAL_CHAT_BG.spr", {Panel(422, 296)});
  ok = ok && Write(ui, "BOX_FRIEND.spr", {Picture(62, 18, 0, 0, [](int x, int y) {
                     return Edge(x, y, 62, 18) ? Rgb(255, 220, 80) : kClear;
                   })});
  // The mail row's frames: 0 none, 1 unread, 2 read; the map's mail icon.
  auto envelope = [](bool open, bool lit) {
    // Captures open and lit by value, so each call gives a separate frame. The border is tested
    // first and wins over the envelope.
    return Picture(40, 40, 0, 0, [=](int x, int y) {
      if (Edge(x, y, 40, 40)) return Rgb(200, 160, 80);
      // The paper covers x 5 to 35 and y 11 to 31. Halving x makes the fold a shallow slant: open
      // runs from (5, 12) down to (35, 27), closed from (5, 27) up to (35, 12). Only off the fold
      // does lit choose the paper colour.
      if (y > 10 && y < 32 && x > 4 && x < 36) return (open ? (y - 10 == x / 2) : (y - 10 == (40 - x) / 2)) ? Rgb(60, 40, 20) : lit ? Rgb(250, 240, 200) : Rgb(170, 160, 140);
      return Rgb(24, 28, 40);
    });
  };
  // Frames 0 and 2 share the dull paper and differ only in the slant of the fold.
  ok = ok && Write(ui, "MAIL_ROW.spr", {envelope(false, false), envelope(false, true), envelope(true, false)});
  // The mail icon says what it opens, plain and lit.
  ok = ok && Write(ui, "MAIL_ICON.spr", {WordFace("信", 20, 16, Rgb(110, 84, 40), Rgb(200, 160, 80), Rgb(255, 250, 220)),
                                         WordFace("信", 20, 16, Rgb(210, 150, 30), Rgb(255, 230, 90), Rgb(255, 250, 220))});
  ok = ok && Write(ui, "MAIL_SLOT.spr", {Picture(34, 34, 0, 0, [](int x, int y) { return Edge(x, y, 34, 34) ? Rgb(200, 160, 80) : Rgb(30, 34, 46); })});
  // Frame 0 is a bare outline, frame 1 a solid block of the same colour and size.
  ok = ok && Write(ui, "BT3_YOUJIAN1.spr", {Picture(20, 16, 0, 0, [](int x, int y) { return Edge(x, y, 20, 16) ? Rgb(255, 230, 90) : kClear; }),
                                            Picture(20, 16, 0, 0, [](int, int) { return Rgb(255, 230, 90); })});
  // The whisper popup's current-tab frame.
  ok = ok && Write(ui, "BT_CHAT_M_MSG_L.spr", {Picture(54, 22, 0, 0, [](int x, int y) {
                     return Edge(x, y, 54, 22) ? Rgb(255, 220, 80) : kClear;
                   })});
  // The nearby players' panel, row selection and job badges (jobs 0..5).
  ok = ok && Write(ui, "SOCIAL_NEARBY_BG.spr", {Panel(200, 198)});
  ok = ok && Write(ui, "MB_MAP_XUANZHONG.spr", {Picture(150, 16, 0, 0, [](int x, int y) {
                     return Edge(x, y, 150, 16) ? Rgb(255, 220, 80) : kClear;
                   })});
  const int jobInk[6][3] = {{160, 160, 160}, {220, 60, 60}, {60, 160, 220}, {160, 90, 220}, {60, 200, 90}, {230, 180, 40}};
  for (int j = 0; j < 6; ++j) {
    // Points at one row of jobInk, which outlives the loop; job 1 gives BOX_JOB_1.spr in (220, 60,
    // 60).
    const int* k = jobInk[j];
    ok = ok && Write(ui, "BOX_JOB_" + std::to_string(j) + ".spr", {Picture(14, 14, 0, 0, [k](int x, int y) {
                       return Edge(x, y, 14, 14) ? Rgb(30, 30, 30) : Rgb(k[0], k[1], k[2]);
                     })});
  }
  return ok;
}

}  // namespace sampledata
