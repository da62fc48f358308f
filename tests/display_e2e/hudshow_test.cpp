// The HUD's notices and sheets in the real client under Xvfb against the
// sample world's server: the timed notice of 64/160 shows and its "前往"
// sends 64/161 with the notice's map. One client start.
#include <gtest/gtest.h>

#include <string>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/HudShowMessages.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

int Differing(const worldrun::Screen& s, const std::vector<Rgb>& before, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0, i = 0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x, ++i) n += s.At(x, y) != before[static_cast<size_t>(i)];
  return n;
}
std::vector<Rgb> Area(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  std::vector<Rgb> v;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) v.push_back(s.At(x, y));
  return v;
}

TEST(HudShow, TimedNotice) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  // The notice box "messagebox2" at (250, 120), 300 x 130; its "前往" at (60, 100).
  ASSERT_TRUE(s.Shot());
  const std::vector<Rgb> before = Area(s, 250, 120, 300, 130);
  ASSERT_TRUE(worldrun::Say(s, "演示 提醒"));
  ASSERT_TRUE(s.WaitFor([&] { return Differing(s, before, 250, 120, 300, 130) > 3000; }))
      << "no notice\n" << w.client->Stderr();
  s.Click(250 + 60 + 40, 120 + 100 + 12);
  int32_t map = -1;
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadTimedNoticeAnswer(f, &map); },
                                       15000)) << w.client->Stderr();
  EXPECT_EQ(map, 2);
}

}  // namespace
