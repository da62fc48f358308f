// The team window's pictures: the members' portraits by job and sex (small
// for the other members, large for the own slot) and the pets' faces of
// "GUAIWUS.spr" (frame 0 stays empty: a pet without a face draws none).
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/TeamForms.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

bool WriteTeamFaces(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  const fs::path ui = root / "data" / "Interface";
  // A face: a round head on the job's colour, the hair darker for women.
  static const int kJobInk[5][3] = {{200, 70, 60}, {60, 150, 210}, {150, 90, 210}, {60, 190, 90}, {220, 170, 40}};
  auto face = [](const int ink[3], bool woman) {
    return Picture(32, 32, 0, 0, [ink, woman](int x, int y) {
      const int d = (x - 16) * (x - 16) + (y - 17) * (y - 17);
      if (d < 9 * 9) return y < 12 ? (woman ? Rgb(60, 30, 20) : Rgb(110, 80, 40)) : Rgb(240, 200, 160);
      return Rgb(ink[0], ink[1], ink[2]);
    });
  };
  bool ok = true;
  for (int j = 1; j <= 5; ++j)
    for (int woman = 0; woman < 2; ++woman)
      for (const char* size : {"SMTX", "B_TX"}) {
        const std::string name = std::string(size) + (woman ? "_WOMAN_" : "_MAN_") + std::to_string(j) + ".spr";
        ok = ok && pictures::Write(ui, name, {face(kJobInk[j - 1], woman != 0)});
      }
  std::vector<spritewriter::Frame> faces = {Picture(16, 16, 0, 0, [](int, int) { return pictures::kClear; })};
  static const int kPetInk[4][3] = {{250, 140, 40}, {230, 60, 60}, {80, 200, 240}, {160, 230, 90}};
  for (const auto& k : kPetInk)
    faces.push_back(Picture(16, 16, 0, 0, [&k](int x, int y) {
      return (x - 8) * (x - 8) + (y - 8) * (y - 8) < 49 ? Rgb(k[0], k[1], k[2]) : pictures::kClear;
    }));
  ok = ok && pictures::Write(ui, "GUAIWUS.spr", faces);
  // The pet modes' pictures (1..3 the modes, 6 none selected, 7 the special
  // action); frame 1 is the one the panel shows.
  static const int kModeInk[8][3] = {{0, 0, 0},       {230, 70, 50}, {60, 140, 230}, {80, 210, 100},
                                     {0, 0, 0},       {0, 0, 0},     {150, 150, 150}, {230, 200, 60}};
  for (int m : {1, 2, 3, 6, 7}) {
    const int* k = kModeInk[m];
    auto picture = [k](int lift) {
      return Picture(18, 16, 0, 0, [k, lift](int x, int y) {
        return x < 2 || y < 2 || x >= 16 || y >= 14 ? Rgb(250, 250, 250) : Rgb(k[0] / lift, k[1] / lift, k[2] / lift);
      });
    };
    ok = ok && pictures::Write(ui, "bt_mode_" + std::to_string(m) + ".spr", {picture(2), picture(1)});
  }
  // The team's and the family's windows, each on a panel of its own size
  // (TeamForms.h): a dark face in a brown frame.
  for (const TeamPanel& p : kTeamPanels)
    ok = ok && pictures::Write(ui, p.name, {Picture(p.w, p.h, 0, 0, [&p](int x, int y) {
                                 return pictures::Edge(x, y, p.w, p.h) ? Rgb(90, 80, 60) : Rgb(18, 22, 30);
                               })});
  return ok;
}

}  // namespace sampledata
