// The attribute window's pictures: the two glows (an always-running one and
// the one over the head icon for a strong set of worn items), the VIP badges
// of the three VIP states and the head icons of the classes.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

bool WriteAttributeWindowPictures(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  auto square = [](int size, int r, int g, int b, int frames) {
    std::vector<spritewriter::Frame> out;
    for (int f = 0; f < frames; ++f)
      out.push_back(Picture(size, size, 0, 0, [=](int x, int y) {
        return (x + y + f) % 4 == 3 ? pictures::kClear : Rgb(r, g, b);
      }));
    return out;
  };
  auto act = [&](const std::string& rel, int frames) {
    fs::create_directories((root / rel).parent_path());
    return actwriter::ActFile::OneClip("action", frames, 120, true, {}).WriteFile((root / rel).string());
  };
  const fs::path data = root / "data";
  bool ok = pictures::Write(data, "JIAHAOGUANGXIAO.spr", square(16, 255, 240, 120, 4)) &&
            act("data/JIAHAOGUANGXIAO.ACT", 4) &&
            pictures::Write(data / "Effect", "JIEMIAN.spr", square(24, 255, 0, 200, 4)) &&
            act("data/Effect/JIEMIAN.ACT", 4);
  static const int kVip[3][3] = {{200, 200, 220}, {250, 210, 60}, {230, 80, 230}};
  for (int k = 0; k < 3; ++k)
    ok = ok && pictures::Write(data / "Interface", "P_VIP" + std::to_string(k + 1) + ".spr",
                               square(20, kVip[k][0], kVip[k][1], kVip[k][2], 2));
  for (int job = 0; job <= 6; ++job)
    for (const char* sex : {"man", "woman"})
      ok = ok && pictures::Write(data / "Interface", std::string("bt_tx_") + sex + "_" + std::to_string(job) + ".spr",
                                 {Picture(40, 40, 0, 0, [job](int, int) { return Rgb(60 + 25 * job, 90, 140); })});
  return ok;
}

}  // namespace sampledata
