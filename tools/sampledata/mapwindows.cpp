// The map windows' data: "MiniMap\GuideMap.dat" (NPC and monster markers
// of both sample maps), the map pictures "Data\minimap\sample1.jpg" and
// "sample2.jpg" (one pixel per 16 map pixels, drawn from the maps' tile
// layout), the mini-map's round mask "Data\MiniMap\Noname.jpg" and its
// black picture, and the sprites of the markers, the hero, the script
// marks, the walk's destination and the window backgrounds.
#include <filesystem>
#include <vector>

#include "tools/formats/records/GuideMapWriter.h"
#include "tools/formats/records/RecordWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

constexpr uint16_t kClear = 0xF81F;

// A w x h frame of one colour inside a dark rim, its hot spot at the centre.
spritewriter::Frame Dot(int w, int h, uint16_t colour) {
  std::vector<uint16_t> px(static_cast<size_t>(w * h), kClear);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int dx = 2 * x - (w - 1), dy = 2 * y - (h - 1);
      int d = dx * dx + dy * dy, r = (w - 1) * (w - 1);
      if (d <= r) px[static_cast<size_t>(y * w + x)] = d >= r - 2 * w ? spritewriter::Rgb565(20, 20, 20) : colour;
    }
  return spritewriter::FrameFromPicture(w, h, px, kClear, w / 2, h / 2);
}

spritewriter::Frame Panel(int w, int h) {
  std::vector<uint16_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      px[static_cast<size_t>(y * w + x)] =
          edge ? spritewriter::Rgb565(200, 160, 80) : y < 26 ? spritewriter::Rgb565(46, 60, 84) : spritewriter::Rgb565(28, 34, 48);
    }
  return spritewriter::FrameFromPicture(w, h, px, kClear, 0, 0);
}

bool Sprite(const fs::path& file, std::vector<spritewriter::Frame> frames) {
  spritewriter::SpriteFile s;
  s.frames = std::move(frames);
  return spritewriter::WriteFile(file.string(), s);
}

// The picture of a sample map of w x h tiles (see map.cpp): grass, the road
// row and column, the lake in the south-east, the wall (a pixel a walk-grid column).
bool MapPicture(const fs::path& file, int w, int h, bool wall) {
  return WriteJpeg(file, w * 4, h * 4, [=](int x, int y, unsigned char* rgb) {
    int c = x / 4, r = y / 4;
    int red = 70, green = 150, blue = 60;
    if (c > w * 2 / 3 && r > h * 2 / 3) red = 40, green = 90, blue = 190;
    else if (r == h / 2 || c == w / 3) red = 170, green = 140, blue = 100;
    else if (wall && x == kMapWallColumn) red = green = blue = 90;
    rgb[0] = static_cast<unsigned char>(red), rgb[1] = static_cast<unsigned char>(green), rgb[2] = static_cast<unsigned char>(blue);
  });
}

}  // namespace

bool WriteMapWindowFiles(const fs::path& root) {
  using recordwriter::GuideMarker;
  recordwriter::GuideMapRecordOut one, two;
  one.mapId = 1, one.name = "sample1", one.secondText = "青草原";
  // A monster marker's extra value is its level; numbers from 4000 on are bosses.
  one.markers = {{10001, 0, 1408, 704, 0, "商人", "杂货商"},
                 {10002, 0, 1600, 1000, 0, "卫兵", "城门守卫"},
                 {10003, 0, 2400, 600, 0, "药师", "药品"},
                 {10004, 1, 600, 1600, 10, "野狼", "10级"},
                 {10005, 1, 2600, 500, 15, "山贼", "15级"},
                 {14001, 1, 2200, 1800, 30, "黑风寨主", "首领"}};
  two.mapId = 2, two.name = "sample2", two.secondText = "北境";
  two.markers = {{20001, 0, 320, 320, 0, "铁匠", "打造"}, {20002, 1, 900, 300, 20, "雪狐", "20级"},
                 {24001, 1, 1000, 700, 40, "雪妖王", "首领"}};
  // A map of another country (2): its boss and monsters stay out of the lists.
  recordwriter::GuideMapRecordOut three;
  three.mapId = 3, three.name = "sample3", three.secondText = "异国", three.country = 2;
  three.markers = {{30001, 0, 400, 400, 0, "异国商人", "杂货"}, {30002, 1, 800, 800, 25, "异国狼", "25级"},
                   {34001, 1, 900, 900, 50, "异国魔王", "首领"}};
  fs::create_directories(root / "MiniMap");
  bool ok = recordwriter::WriteFileBytes((root / "MiniMap" / "GuideMap.dat").string(),
                                         recordwriter::GuideMapFile(0x11111114, {one, two, three}));
  fs::path mini = root / "Data" / "MiniMap";
  fs::create_directories(mini);
  ok = ok && MapPicture(mini / "sample1.jpg", 48, 36, true) && MapPicture(mini / "sample2.jpg", 20, 15, false);
  ok = ok && WriteJpeg(mini / "Noname.jpg", 140, 140, [](int x, int y, unsigned char* rgb) {
         int dx = x - 70, dy = y - 70;
         unsigned char v = dx * dx + dy * dy < 3600 ? 255 : 0;
         rgb[0] = rgb[1] = rgb[2] = v;
       });
  ok = ok && WriteJpeg(mini / "black.jpg", 140, 140, [](int, int, unsigned char* rgb) { rgb[0] = rgb[1] = rgb[2] = 0; });

  fs::path ui = root / "Data" / "Interface";
  fs::create_directories(ui);
  // The marker icons by frame: 0 monster (red), 1 enemy (orange), 2 NPC with
  // a quest (yellow), 3 NPC to report to (cyan), 4 self and pet (white),
  // 6 other NPC (green), 9 friend (blue); the rest grey.
  std::vector<spritewriter::Frame> points;
  const int colours[11][3] = {{230, 40, 40}, {240, 140, 30}, {250, 230, 40}, {40, 230, 230}, {255, 255, 255}, {150, 150, 150},
                              {40, 220, 60}, {150, 150, 150}, {150, 150, 150}, {60, 110, 250}, {150, 150, 150}};
  for (const auto& c : colours) points.push_back(Dot(7, 7, spritewriter::Rgb565(c[0], c[1], c[2])));
  ok = ok && Sprite(ui / "MAP_POINT.spr", std::move(points));
  ok = ok && Sprite(ui / "MAP_POINT1.spr", {Dot(9, 9, spritewriter::Rgb565(255, 255, 255)), Dot(9, 9, spritewriter::Rgb565(255, 240, 120)),
                                             Dot(9, 9, spritewriter::Rgb565(255, 200, 60))});
  ok = ok && Sprite(ui / "MAP_TEMPELM.spr", {Dot(9, 9, spritewriter::Rgb565(250, 80, 200)), Dot(9, 9, spritewriter::Rgb565(120, 80, 250))});
  ok = ok && Sprite(ui / "SHOW_MAP_LU.spr", {Dot(7, 7, spritewriter::Rgb565(255, 60, 60)), Dot(5, 5, spritewriter::Rgb565(255, 160, 160))});
  ok = ok && Sprite(ui / "MB_MAP_XUANZHONG.spr", {Panel(118, 16)});
  ok = ok && Sprite(ui / "BIGMAP_BG.spr", {Panel(544, 350)});
  ok = ok && Sprite(ui / "WORLDMAP_BG.spr", {Panel(400, 260)});
  ok = ok && Sprite(ui / "CHAT_BG.spr", {Panel(380, 34)});
  return ok;
}

}  // namespace sampledata
