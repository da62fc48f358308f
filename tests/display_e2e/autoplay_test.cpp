// Basic auto-play in the real client under Xvfb against the sample world:
// the character's settings name a combination skill and the two potions,
// "演示 挂机" brings the three scarecrows, the bar's "挂机" opens the window
// and its "开始" starts; the hero fights the nearest scarecrow, the next once
// it falls, drinks its potion when wounded and runs back to its start
// point; the status window's "退出" ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/SkillMessages.h"
#include "tools/sampledata/AutoplayForms.h"

namespace {

namespace gp = gamepeer;

// The bar's "挂机" (Main1 at (100, 536), its button at (652, -156), 46 x 14).
constexpr int kAutoButtonX = 100 + 652 + 23, kAutoButtonY = 536 - 156 + 7;
// "开始" of the form "auto"; "退出" of the form "guaji" at (340, 60).
constexpr int kStartX = sampledata::kAutoX + 170 + 30, kStartY = sampledata::kAutoY + 380 + 9;
constexpr int kExitX = 340 + 104 + 20, kExitY = 60 + 9;

// The monsters hit so far, in the order the server got the hits.
std::vector<uint32_t> Hits(gp::GamePeer& peer) {
  std::vector<uint32_t> out;
  for (const gp::Frame& f : peer.Received()) {
    uint32_t id = 0;
    if (gp::ReadMonsterHit(f, &id) && id >= gp::AutoplayScene::kFirstMonster && id < gp::AutoplayScene::kFirstMonster + 3)
      out.push_back(id);
  }
  return out;
}

// What the client sent, by main/sub, and the hits: for a failure's message.
std::string Summary(gp::GamePeer& peer) {
  std::map<int, int> kinds;
  for (const gp::Frame& f : peer.Received()) ++kinds[f.main * 1000 + f.sub];
  std::string out = "frames:";
  for (auto& [k, n] : kinds) out += " " + std::to_string(k / 1000) + "/" + std::to_string(k % 1000) + "x" + std::to_string(n);
  out += "\ncasts:";
  int shown = 0;
  for (const gp::Frame& f : peer.Received()) {
    gp::CastRequest c;
    if (gp::ReadCastRequest(f, &c) && shown++ < 5)
      out += " " + std::to_string(c.target) + "/" + std::to_string(c.targetKind) + "/" + std::to_string(c.skillId);
  }
  out += "\nlegs:";
  for (const gp::Frame& f : peer.Received()) {
    gp::MoveLeg leg;
    if (gp::ReadMoveLeg(f, &leg)) out += " " + std::to_string(leg.toX) + "," + std::to_string(leg.toY);
  }
  out += "\nhits:";
  for (uint32_t id : Hits(peer)) out += " " + std::to_string(id);
  return out;
}

// The whole fight is played at the client's own pace: nine hits at its attack
// interval and the walks between the scarecrows take some twenty seconds.
// The second scarecrow stands out of the hero's sight: the hero walks the
// route towards it until it sees it.
TEST(AutoPlay, BasicAutoPlayFightsTheScarecrowsOneByOneHealsAndRunsBack) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.Start(&why)) << why;
  // The character's settings: 火球术 in combination slot 0, the potions and their thresholds.
  std::filesystem::create_directories(w.folder() + "/config");
  std::ofstream(w.folder() + "/config/CFG_7.ini")
      << "[OPRAT]\nComboSkill0 = 1002\nAutoRedID = 32001\nAutoBlueID = 32051\nAutoRedPos = 75\nAutoBluePos = 10\n";
  // The advanced window's first HP and MP slots hand their items to the basic
  // window when the world starts, so they name the same potions.
  std::filesystem::create_directories(w.folder() + "/config/NEW");
  std::ofstream(w.folder() + "/config/NEW/CFG_7.ini")
      << "[CURE]\r\nAutoHPID1 = 32001\r\nAutoHPType1 = 1\r\nAutoHPPos1 = 75\r\n"
         "AutoMPID1 = 32051\r\nAutoMPType1 = 1\r\nAutoMPPos1 = 10\r\n";
  ASSERT_TRUE(w.LogIn(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  ASSERT_TRUE(worldrun::Say(s, "演示 挂机")) << "the chat input";
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    gp::ChatRequest r;
    return gp::ReadChatRequest(f, &r) && r.text == "\xD1\xDD\xCA\xBE \xB9\xD2\xBB\xFA";
  }, 15000))
      << "the chat word did not arrive";

  // The window's panel shows where "auto" stands once the button is pressed.
  const worldrun::Rgb before = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, before)) << "the window did not open";
  s.Click(kStartX, kStartY);
  ASSERT_TRUE(worldrun::ReceivedWithin(
      w.peer, [](const gp::Frame& f) { return f.main == 64 && f.sub == 62 && f.body == std::vector<uint8_t>{0}; }, 15000))
      << Summary(w.peer) << "\n" << w.client->Stderr();

  // All three fall, one after the other, the nearest first.
  ASSERT_TRUE(worldrun::ReceivedWithin(
      w.peer,
      [&](const gp::Frame&) {
        std::map<uint32_t, int> n;
        for (uint32_t id : Hits(w.peer)) ++n[id];
        return n.size() == 3 && std::all_of(n.begin(), n.end(), [](auto& e) { return e.second >= 3; });
      },
      90000))
      << Summary(w.peer) << w.client->Stderr();
  std::vector<uint32_t> hits = Hits(w.peer);
  EXPECT_EQ(hits.front(), gp::AutoplayScene::kFirstMonster) << "the nearest first";
  // A scarecrow is hit again only while it stands: no hit on another before the third on the first.
  std::map<uint32_t, int> taken;
  uint32_t current = hits.front();
  for (uint32_t id : hits) {
    if (id != current) {
      EXPECT_GE(taken[current], 3) << "left " << current << " for " << id << " before it fell";
      current = id;
    }
    ++taken[id];
  }
  // Wounded by the first hit, the hero drinks its potion.
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 73 && f.sub == 2; }, 15000)) << w.client->Stderr();
  // Nothing left to fight: the last walk ends at the start point.
  EXPECT_TRUE(worldrun::ReceivedWithin(
      w.peer,
      [&](const gp::Frame&) {
        gp::MoveLeg last;
        bool any = false;
        for (const gp::Frame& f : w.peer.Received()) any = gp::ReadMoveLeg(f, &last) || any;
        return any && std::abs(last.toX - 1200) <= 16 && std::abs(last.toY - 900) <= 16;
      },
      30000));

  s.Click(kExitX, kExitY);
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 64 && f.sub == 63; }, 15000));
  EXPECT_EQ(w.Stop(), 0);
}

}  // namespace
