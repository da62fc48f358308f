// Finding your way in the real client under Xvfb against the sample world's
// server: the map frame's "活动" opens the activity calendar on its quest tab,
// a row's NPC link walks the hero toward the NPC, "论坛" hands the forum
// address to the desktop's opener (a recording stand-in on PATH); the map
// frame's "BOSS" lists the two bosses of the times sent after the entry and
// a double click on the first walks toward it. One client start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/sampledata/FinderForms.h"
#include "tools/sampledata/MapForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

bool Green(Rgb p) { return p.g > 200 && p.r < 80 && p.b < 80; }     // a row the hero's level reaches
bool Red(Rgb p) { return p.r > 200 && p.g < 120 && p.b < 120; }     // a row above it
bool Lit(Rgb p) { return p.r + p.g + p.b > 360; }

int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}

// The walks (65/4) the server has.
int Walks(gp::GamePeer& peer) {
  int n = 0;
  for (const gp::Frame& f : peer.Received()) n += f.main == 65 && f.sub == 4;
  return n;
}

TEST(Finder, TheCalendarAndTheBossWindow) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  // The desktop's URL opener is a script that notes its argument.
  char tmpl[] = "/tmp/tessaly-opener-XXXXXX";
  const std::string stub = mkdtemp(tmpl);
  {
    std::ofstream(stub + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << stub << "/opened.txt'\n";
  }
  chmod((stub + "/xdg-open").c_str(), 0755);
  const char* path = std::getenv("PATH");
  w.env.push_back("PATH=" + stub + ":" + (path ? path : "/usr/bin:/bin"));
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  // "活动": the quest tab's first rows, green where the hero's level 12 suffices
  // (押镖, level 10) and red where it does not (打造, level 20).
  const int mx = sampledata::kMiniMapX, my = sampledata::kMiniMapY;
  const int ax = sampledata::kActivityX, ay = sampledata::kActivityY;
  const int rowY = ay + sampledata::kActivityRowY, rowH = sampledata::kActivityRowH;
  s.Click(mx + 4 + 38 * 3 + 18, my + 186 + 8);
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, ax + 14, rowY, 110, rowH, Green) > 10; })) << "no calendar\n"
                                                                                          << w.client->Stderr();
  EXPECT_GT(CountIn(s, ax + 14, rowY + 3 * rowH, 110, rowH, Red), 10) << "the level-20 row";

  // Row 1's NPC link (商人 at (1408, 704)) walks the hero toward it.
  const int before = Walks(w.peer);
  s.Click(ax + 128 + 6, rowY + 8);
  gp::MoveLeg leg;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
    return Walks(w.peer) > before && gp::ReadMoveLeg(f, &leg) && leg.toX > leg.fromX && leg.toY < leg.fromY;
  }, 15000)) << w.client->Stderr();

  // "论坛": the forum address of "servers.cfg" goes to the opener.
  s.Click(ax + 10 + 30, ay + 356 + 9);
  std::string opened;
  ASSERT_TRUE(s.WaitFor([&] {
    std::ifstream in(stub + "/opened.txt");
    std::getline(in, opened);
    return !opened.empty();
  }, 10000));
  EXPECT_EQ(opened, "http://127.0.0.1:8000/bbs.html");
  s.Click(ax + 476 + 9, ay + 4 + 9);  // closes the calendar

  // "BOSS": two bosses of the hero's country (the third is on another country's map).
  const int bx = sampledata::kBossX, by = sampledata::kBossY;
  const int listX = bx + 150, listY = by + sampledata::kBossRowY, bossH = sampledata::kBossRowH;
  s.Click(mx + 4 + 38 * 2 + 18, my + 186 + 18 * 2 + 8);
  // Two rows and no third on one drawn picture (a busy machine may still
  // show the closing calendar's last frame over the list).
  ASSERT_TRUE(s.WaitFor([&] {
    return CountIn(s, listX, listY, 100, bossH, Lit) > 10 && CountIn(s, listX, listY + bossH, 100, bossH, Lit) > 10 &&
           CountIn(s, listX, listY + 2 * bossH, 394, bossH, Lit) < 5;
  })) << "not two boss rows alone: a third row has " << CountIn(s, listX, listY + 2 * bossH, 394, bossH, Lit)
      << " lit pixels\n" << w.client->Stderr();

  // A double click on the first row walks toward 黑风寨主 (2200, 1800) on map 1.
  const int walks = Walks(w.peer);
  s.Click(listX + 30, listY + 8, 2);
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
    return Walks(w.peer) > walks && gp::ReadMoveLeg(f, &leg) && leg.toX > leg.fromX && leg.toY > leg.fromY;
  }, 15000)) << w.client->Stderr();
  std::filesystem::remove_all(stub);
}

}  // namespace
