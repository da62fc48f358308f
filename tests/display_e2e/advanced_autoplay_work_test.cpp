// Advanced auto-play at work in the real client under Xvfb against the
// sample world. The character's settings file puts the wolves (group A) first
// and the wolf king (group B) second, the fire ball in "skill1", the HP potion
// in "hp11" at 50 %, only blue pieces to pick up, revival in place after 2 s,
// an automatic reply and an exit word. "演示 高级挂机" brings the field and the
// time that enables "advance"; G opens the window, "advance" (page 5) and
// "退出关机" (page 3) are ticked and "开始" starts. The fight, the pick-up
// request, the potion, the revival and the whispered exit word with its
// power-off follow, each waited for on what the server receives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/SkillMessages.h"
#include "tools/sampledata/AutoplayPageForms.h"

namespace {

namespace gp = gamepeer;
constexpr int kX = sampledata::kAutoPageX, kY = sampledata::kAutoPageY;
constexpr uint32_t kHero = 7;
constexpr uint32_t kWolf = gp::AutoplayScene::kFirstAdvancedMonster;  // +300 px, then +600 px; the king at -200 px

std::string Crlf(const std::string& t) {
  std::string out;
  for (char c : t) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string SettingsFile() {
  return Crlf(
      "[CURE]\nAutoHPID1 = 32001\nAutoHPType1 = 1\nAutoHPPos1 = 50\nAutoHPPos2 = 0\n"
      "AutoMPID1 = 32051\nAutoMPType1 = 1\nAutoMPPos1 = 10\nAutoMPPos2 = 0\n"
      "[FIGHT]\nStartMapIndex = 1\nStartPosX = 1200\nStartPosY = 900\nAutoRange= 2\nReliveWay = 1\n"
      "AutoGoStart = 0\nAutoSkill = 1\nAutoSkillID1 = 1002\nAutoSkillType1 = 2\nAutoSkillTime1 = 0\n"
      "AtkTarger2 = 1\nAtkTarger3 = 2\nAtkTarger4 = 0\nrevivetm = 2\n"
      "[TEAM]\nAutoInviteTeam = 0\nautosay = 1\nautosaytxt = afk\nshutword = 1\nautoshutword = bye\n"
      "[ITEM]\nAutoPickWhite = 0\nAutoPickBlue = 1\nAutoPickMoney = 0\n");
}

// The monsters of the field struck so far (casts and plain attacks), in order.
std::vector<uint32_t> Hits(const std::vector<gp::Frame>& frames) {
  std::vector<uint32_t> out;
  for (const gp::Frame& f : frames) {
    uint32_t id = 0;
    if (gp::ReadMonsterHit(f, &id) && id >= kWolf && id < kWolf + 3) out.push_back(id);
  }
  return out;
}

std::string Summary(gp::GamePeer& peer) {
  std::map<int, int> kinds;
  for (const gp::Frame& f : peer.Received()) ++kinds[f.main * 1000 + f.sub];
  std::string out = "frames:";
  for (auto& [k, n] : kinds) out += " " + std::to_string(k / 1000) + "/" + std::to_string(k % 1000) + "x" + std::to_string(n);
  out += "\nhits:";
  for (uint32_t id : Hits(peer.Received())) out += " " + std::to_string(id);
  return out;
}

TEST(AdvancedAutoPlayAtWork, FightsByPriorityPicksUpBlueHealsRevivesAndLeavesOnTheWhisperedWord) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  // The power-off is the default "systemctl poweroff": a recording stand-in
  // of that name comes first on the client's PATH.
  char tmpl[] = "/tmp/tessaly-poweroff-XXXXXX";
  const std::string bin = mkdtemp(tmpl);
  const std::string record = bin + "/argv.txt";
  std::ofstream(bin + "/systemctl") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << "'\n";
  chmod((bin + "/systemctl").c_str(), 0755);
  w.env.push_back("PATH=" + bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"));
  struct Cleanup {
    std::string dir;
    ~Cleanup() { std::filesystem::remove_all(dir); }
  } cleanup{bin};

  std::string why;
  ASSERT_TRUE(w.Start(&why)) << why;
  std::filesystem::create_directories(w.folder() + "/config/NEW");
  std::ofstream(w.folder() + "/config/NEW/CFG_7.ini", std::ios::binary) << SettingsFile();
  ASSERT_TRUE(w.LogIn(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  ASSERT_TRUE(worldrun::Say(s, "演示 高级挂机")) << "the chat input";
  ASSERT_TRUE(w.peer.WaitForFrame(68, 1, 15000));

  // G opens the window; the tab "高级" shows page 5 and its "advance" is ticked
  // (enabled by the world's time); the tab "组队" shows page 3 and its
  // "退出关机" is ticked; "开始" starts.
  const worldrun::Rgb before = s.Mean(kX + 100, kY + 350, 120, 20);
  ASSERT_TRUE(s.Hold("g", [&] { return s.Mean(kX + 100, kY + 350, 120, 20) != before; })) << "the window did not open";
  worldrun::Rgb box = s.Mean(kX + 20, kY + 52, 14, 14);
  s.Click(kX + 10 + 66 * 4 + 31, kY + 24 + 9);
  ASSERT_TRUE(s.WaitForChange(kX + 20, kY + 52, 14, 14, box)) << "no page 5";
  box = s.Mean(kX + 20, kY + 52, 14, 14);
  s.Click(kX + 20 + 7, kY + 52 + 7);
  ASSERT_TRUE(s.WaitForChange(kX + 20, kY + 52, 14, 14, box)) << "\"advance\" not ticked";
  box = s.Mean(kX + 20, kY + 268, 14, 14);
  s.Click(kX + 10 + 66 * 2 + 31, kY + 24 + 9);
  ASSERT_TRUE(s.WaitForChange(kX + 20, kY + 268, 14, 14, box)) << "no page 3";
  box = s.Mean(kX + 20, kY + 268, 14, 14);
  s.Click(kX + 20 + 7, kY + 268 + 7);
  ASSERT_TRUE(s.WaitForChange(kX + 20, kY + 268, 14, 14, box)) << "\"退出关机\" not ticked";
  s.Click(kX + 150 + 30, kY + 412 + 9);
  ASSERT_TRUE(worldrun::ReceivedWithin(
      w.peer, [](const gp::Frame& f) { return f.main == 64 && f.sub == 62 && f.body == std::vector<uint8_t>{1}; },
      15000))
      << Summary(w.peer) << w.client->Stderr();
  EXPECT_TRUE(worldrun::ReceivedWithin(
      w.peer, [](const gp::Frame& f) { return f.main == 64 && f.sub == 72 && f.body == std::vector<uint8_t>{8, 0}; },
      5000))
      << "only blue";

  // The wolves, the nearer first, then the king (second priority); each is
  // struck until it falls before the next one is.
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
        std::map<uint32_t, int> n;
        for (uint32_t id : Hits(got)) ++n[id];
        return n.size() == 3 && std::all_of(n.begin(), n.end(), [](auto& e) { return e.second >= 3; });
      },
      150000))
      << Summary(w.peer) << w.client->Stderr();
  const auto kingFell = std::chrono::steady_clock::now();  // its last blow killed the hero
  std::vector<uint32_t> order;
  for (uint32_t id : Hits(w.peer.Received()))
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  EXPECT_EQ(order, (std::vector<uint32_t>{kWolf, kWolf + 1, kWolf + 2}));
  bool cast = false;
  for (const gp::Frame& f : w.peer.Received()) {
    gp::CastRequest c;
    cast = cast || (gp::ReadCastRequest(f, &c) && c.skillId == 1002 && c.target == kWolf);
  }
  EXPECT_TRUE(cast) << "the slotted fire ball is cast at the first wolf";

  // Revival in place: the death box's "bt2" after "fuhuotime" 2 s.
  ASSERT_TRUE(w.peer.WaitForFrame(64, 42, 20000)) << Summary(w.peer) << w.client->Stderr();
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - kingFell).count();
  EXPECT_GE(waited, 1.0) << "64/42 before the two seconds";
  EXPECT_LE(waited, 12.0);
  EXPECT_EQ(gp::CountFrames(w.peer.Received(), 64, 20), 0u) << "not at the home point";

  // The first wolf's blue coat (the first ground item) is asked for alone;
  // no white coat ever.
  const uint32_t blue = gp::AutoplayScene::kFirstGroundItem;
  const std::vector<uint8_t> one{1, static_cast<uint8_t>(blue), static_cast<uint8_t>(blue >> 8), 0, 0, 0, 0, 0, 0};
  bool firstAsked = false, white = false;
  for (const gp::Frame& f : w.peer.Received()) {
    std::vector<uint32_t> ids;
    if (!gp::ReadPickupRequest(f, &ids)) continue;
    firstAsked = firstAsked || f.body == one;
    for (uint32_t id : ids)
      white = white || (id >= gp::AutoplayScene::kFirstGroundItem && (id - gp::AutoplayScene::kFirstGroundItem) % 2 == 1);
  }
  EXPECT_TRUE(firstAsked) << "64/113 {01, blue id, 00000000}";
  EXPECT_FALSE(white) << "a white coat was asked for";

  // HP at 40 %: the "hp11" potion is used. The world's answer to the revival
  // (HP whole) may still be on its way, so the 40 % is told again every two
  // seconds until the potion comes.
  const size_t used = gp::CountFrames(w.peer.Received(), 73, 2);
  bool drunk = false;
  for (int round = 0; round < 10 && !drunk; ++round) {
    ASSERT_TRUE(w.peer.Send(64, 12, gp::Vitals(kHero, 400, gp::AutoplayScene::kHeroMaxHp, 100, 100)));
    drunk = w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 73, 2) > used; }, 2000);
  }
  EXPECT_TRUE(drunk) << Summary(w.peer);

  // The exit word whispered: the reply "%d %s" goes back, the countdown runs
  // five seconds, the game is left and the computer switched off.
  gp::WhisperToHero(&w.peer, kHero, "bye");
  EXPECT_TRUE(worldrun::ReceivedWithin(
      w.peer,
      [](const gp::Frame& f) {
        gp::ChatRequest r;
        return gp::ReadChatRequest(f, &r) && r.channel == 3 && r.text == "4242 afk";
      },
      15000))
      << Summary(w.peer);
  ASSERT_TRUE(s.WaitFor([&] { return std::filesystem::exists(record); }, 30000)) << w.client->Stderr();
  std::ifstream in(record);
  std::stringstream argv;
  argv << in.rdbuf();
  EXPECT_EQ(argv.str(), "poweroff\n");
  // Back at the start: the line list, not the world.
  EXPECT_TRUE(s.WaitFor([&] { return !worldrun::Road(s.Mean(240, 100, 32, 180)); }, 15000));
  EXPECT_EQ(w.Stop(), 0);
}

}  // namespace
