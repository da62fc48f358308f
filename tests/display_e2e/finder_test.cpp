// Finding your way in the real client under Xvfb against the sample world's
// server: the map frame's "活动" opens the activity calendar on its quest tab,
// a row's NPC link walks the hero toward the NPC, "论坛" hands the forum
// address to the desktop's opener (a recording stand-in on PATH); the map
// frame's "BOSS" lists the two bosses of the times sent after the entry and
// a double click on the first walks toward it. A row whose NPC the guide
// map lacks says so in red and walks nowhere. With auto-play running a row's
// NPC link moves the start point there (64/121, the hero heads for it) and the
// monster locator's "寻路" refuses in red and stays open. One client start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/sampledata/AutoplayForms.h"
#include "tools/sampledata/FinderForms.h"
#include "tools/sampledata/MapForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

bool Green(Rgb p) { return p.g > 200 && p.r < 80 && p.b < 80; }     // a row the hero's level reaches
bool Red(Rgb p) { return p.r > 200 && p.g < 120 && p.b < 120; }     // a row above it
bool Lit(Rgb p) { return p.r + p.g + p.b > 360; }
bool PureRed(Rgb p) { return p.r > 200 && p.g < 60 && p.b < 60; }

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

// A walk leg that ends nearer to (x, y) than it starts.
bool Toward(const gp::Frame& f, int x, int y) {
  gp::MoveLeg leg;
  if (!gp::ReadMoveLeg(f, &leg)) return false;
  auto d2 = [&](int ax, int ay) { return (ax - x) * (ax - x) + (ay - y) * (ay - y); };
  return d2(leg.toX, leg.toY) < d2(leg.fromX, leg.fromY);
}

// The red centre line over the main bar (the HUD's "sysmsg" log, 400 x 40
// centred at y 386, drawn over the windows).
int RedLine(const worldrun::Screen& s) { return CountIn(s, 200, 386, 400, 40, PureRed); }

// Basic auto-play's settings: a combination skill and the potions, so that
// "开始" starts.
void WriteAutoPlaySettings(const std::string& folder) {
  std::filesystem::create_directories(folder + "/config/NEW");
  std::ofstream(folder + "/config/CFG_7.ini")
      << "[OPRAT]\nComboSkill0 = 1002\nAutoRedID = 32001\nAutoBlueID = 32051\nAutoRedPos = 75\nAutoBluePos = 10\n";
  std::ofstream(folder + "/config/NEW/CFG_7.ini")
      << "[CURE]\r\nAutoHPID1 = 32001\r\nAutoHPType1 = 1\r\nAutoHPPos1 = 75\r\n"
         "AutoMPID1 = 32051\r\nAutoMPType1 = 1\r\nAutoMPPos1 = 10\r\n";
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
  w.editRun = WriteAutoPlaySettings;
  WORLDRUN_ENTER(w);
  worldrun::Screen& s = *w.screen;

  // "活动": the quest tab's first rows, green where the hero's level 12 suffices
  // (押镖, level 10) and red where it does not (打造, level 20).
  const int mx = sampledata::kMiniMapX, my = sampledata::kMiniMapY;
  const int ax = sampledata::kActivityX, ay = sampledata::kActivityY;
  const int rowY = ay + sampledata::kActivityRowY, rowH = sampledata::kActivityRowH;
  s.Click(mx + 4 + 38 * 3 + 18, my + 186 + 8);
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, ax + 14, rowY, 110, rowH, Green) > 10; })) << "no calendar\n"
                                                                                          << w.client->Stderr();
  EXPECT_GT(CountIn(s, ax + 14, rowY + 3 * rowH, 110, rowH, Red), 10) << "the level-20 row";

  // Row 5's NPC (隐士) is not on the guide map: a red line and no walk.
  const int npcX = ax + 128 + 6;
  const int red = RedLine(s);
  s.Click(npcX, rowY + 4 * rowH + 8);
  EXPECT_TRUE(s.WaitFor([&] { return RedLine(s) > red + 20; }, 10000)) << "no red line";
  EXPECT_FALSE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return f.main == 65 && f.sub == 4; }, 1500))
      << "a walk for an NPC the guide map lacks";

  // Row 1's NPC link (商人 at (1408, 704)) walks the hero toward it.
  const int before = Walks(w.peer);
  s.Click(npcX, rowY + 8);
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
  s.Click(bx + 536 + 9, by + 4 + 9);  // closes the boss window

  // Auto-play: the bar's "挂机" opens its window, "开始" starts it (64/62).
  const int autoX = sampledata::kAutoX, autoY = sampledata::kAutoY;
  const Rgb panel = s.Mean(autoX + 40, autoY + 330, 200, 20);
  s.Click(100 + 652 + 23, 536 - 156 + 7);
  ASSERT_TRUE(s.WaitForChange(autoX + 40, autoY + 330, 200, 20, panel)) << "no auto-play window";
  s.Click(autoX + 170 + 30, autoY + 380 + 9);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 64 && f.sub == 62; }, 15000))
      << "auto-play did not start\n" << w.client->Stderr();

  // Row 2's NPC link (卫兵 at (1600, 1000)) while auto-play runs: the start
  // point moves there (64/121 for map 1) and the hero heads for it.
  ASSERT_TRUE(s.WaitFor([&] { return RedLine(s) == 0; })) << "the first red line stays";
  const size_t settings = gp::CountFrames(w.peer.Received(), 64, 121);
  s.Click(mx + 4 + 38 * 3 + 18, my + 186 + 8);
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, ax + 14, rowY, 110, rowH, Green) > 10; })) << "no calendar again";
  const size_t seen = w.peer.Received().size();
  s.Click(npcX, rowY + rowH + 8);
  EXPECT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
    return gp::CountFrames(got, 64, 121) > settings && std::any_of(got.begin(), got.end(), [](const gp::Frame& f) {
      return f.main == 64 && f.sub == 121 && f.body.size() == 5 && f.body[1] == 1;
    });
  }, 15000)) << "no auto-play settings";
  EXPECT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
    for (size_t i = seen; i < got.size(); ++i)
      if (Toward(got[i], 1600, 1000)) return true;
    return false;
  }, 15000)) << "the hero does not head for the new start point";
  s.Click(ax + 476 + 9, ay + 4 + 9);  // closes the calendar

  // The monster locator's "寻路" while auto-play runs: refused in red, the
  // window stays open.
  const int cx = sampledata::kCheckMonsterX, cy = sampledata::kCheckMonsterY;
  const Rgb back = s.Mean(cx + 30, cy + 30, 160, 20);
  s.Click(mx + 118 + 18, my + 258 + 8);
  ASSERT_TRUE(s.WaitForChange(cx + 30, cy + 30, 160, 20, back)) << "no monster locator";
  s.Click(cx + 10 + 30, cy + 30 + 10);  // 野狼
  ASSERT_TRUE(s.WaitFor([&] { return RedLine(s) == 0; })) << "a red line stays";
  s.Click(cx + 10 + 30, cy + 316 + 10);
  EXPECT_TRUE(s.WaitFor([&] { return RedLine(s) > 20; }, 10000)) << "no red line";
  EXPECT_TRUE(s.WaitForFrames(5));
  // The locator's dark panel, not the map, below its rows.
  const Rgb panelNow = s.Mean(cx + 100, cy + 330, 100, 6);
  EXPECT_LT(panelNow.r + panelNow.g + panelNow.b, 150) << "the locator closed";
  std::filesystem::remove_all(stub);
}

}  // namespace
