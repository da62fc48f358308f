// Advanced auto-play in the real client under Xvfb against the sample
// world: the character's settings file puts the start point at the hero's
// spawn and names pick-up categories; the world's 64/118 enables "advance";
// the key G opens the window, the tab "高级" shows page 5, "advance" is
// ticked and "开始" starts: the mask, the start with advance and the settings
// go out. Leaving the game writes the same file back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/sampledata/AutoplayPageForms.h"

namespace {

namespace gp = gamepeer;
constexpr int kX = sampledata::kAutoPageX, kY = sampledata::kAutoPageY;

// The file as the client writes it: map 1 at (1200, 900), white and money picked up.
std::string SettingsFile() {
  std::string t =
      "[CURE]\n"
      "AutoHPID1 = 0\nAutoHPType1 = 0\nAutoHPIndex1 = -1\nAutoHPID2 = 0\nAutoHPType2 = 0\nAutoHPIndex2 = -1\n"
      "AutoMPID1 = 0\nAutoMPType1 = 0\nAutoMPIndex1 = -1\nAutoMPID2 = 0\nAutoMPType2 = 0\nAutoMPIndex2 = -1\n"
      "AutoHPPos1 = 70\nAutoHPPos2 = 80\nAutoMPPos1 = 40\nAutoMPPos2 = 80\nAutoBuyCure = 0\nAutoRestSlave = 0\n"
      "AutoSlaveHPID = 0\nAutoSlaveHPType = 0\nAutoSlaveHPIndex = -1\n"
      "AutoSlaveMPID = 0\nAutoSlaveMPType = 0\nAutoSlaveMPIndex = -1\n"
      "AutoEquipID = 0\nAutoEquipType = 0\nAutoSlaveHPPos = 80\nAutoSlaveMPPos = 80\nAutoEquipPos = 50\n"
      "AutoAddState = 0\nAutoLimitMap = 0\n"
      "AutoAddStateID1 = 0\nAutoAddStateType1 = 0\nAutoAddStateID2 = 0\nAutoAddStateType2 = 0\n"
      "AutoAddStateID3 = 0\nAutoAddStateType3 = 0\nAutoAddStateID4 = 0\nAutoAddStateType4 = 0\n"
      "AutoAddStateTime1 = 30\nAutoAddStateTime2 = 30\nAutoAddStateTime3 = 30\nAutoAddStateTime4 = 30\n"
      "[FIGHT]\n"
      "StartMapIndex = 1\nStartPosX = 1200\nStartPosY = 900\nAutoRange= 1\nReliveWay = 0\nAutoGoStart = 1\n"
      "AutoCollect = 0\nMonSelect = 0\nAutoBurst = 0\nAutoBurstLvl = 0\nAutoReliveSlave = 0\nAutoCallSlave = 0\n"
      "AutoCallSlaveIndex = -1\nAutoSkill = 1\n";
  for (int n = 1; n <= 10; ++n)
    t += "AutoSkillID" + std::to_string(n) + " = 0\nAutoSkillType" + std::to_string(n) + " = 0\n";
  t += "AutoSlaveState = 0\nAtkTarger1 = 1\nAtkTarger2 = 1\nAtkTarger3 = 2\nAtkTarger4 = 3\n";
  for (int n = 1; n <= 10; ++n) t += "AutoSkillTime" + std::to_string(n) + " = 0\n";
  t += "AutoAOESkill = 0\nAutoBurstSkill = 0\nrevivetm = 60\n"
       "[TEAM]\n"
       "AutoAcceptTeam = 0\nAutoInviteTeam = 1\nTeamPlayer = 0\nTeamPlayers = \nTeamHPID = 0\nTeamHPType = 0\n"
       "TeamHPPos = 50\nTeamDeadID = 0\nTeamDeadType = 0\nUseTeamItemGetWay = 0\nautosay = 0\nshutword = 0\n"
       "shuttime = 0\nexitwindow = 0\nautosaytxt = \xB9\xD2\xBB\xFA\xD6\xD0\nautoshutword = \nautoshuttime = 60\n"
       "FollowTeam = 0\nAtkPlayer = 0\nlineblock = 0\nTeamItemGetWay = 0\n"
       "[ITEM]\n"
       "AutoPickWhite = 1\nAutoPickBlue = 0\nAutoPickGreen = 0\nAutoPickYellow = 0\nAutoPickPurple = 0\n"
       "AutoPickMoney = 1\nAutoPickMateria = 0\nAutoPickStuff = 0\nAutoPickStone = 0\nAutoPickBook = 0\n"
       "AutoPickOther = 0\nAutoDrop = 0\nAutoCharPick = 0\nDropItems = \n";
  std::string out;
  for (char c : t) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(AdvancedAutoPlay, TheFilesSettingsStartAdvancedAutoPlayAndComeBackUnchanged) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.Start(&why)) << why;
  const std::string file = w.folder() + "/config/NEW/CFG_7.ini";
  std::filesystem::create_directories(w.folder() + "/config/NEW");
  std::ofstream(file, std::ios::binary) << SettingsFile();
  ASSERT_TRUE(w.LogIn(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  // G opens the window on its first page; the tab "高级" shows page 5.
  const worldrun::Rgb before = s.Mean(kX + 100, kY + 350, 120, 20);
  ASSERT_TRUE(s.Hold("g", [&] { return s.Mean(kX + 100, kY + 350, 120, 20) != before; })) << "the window did not open";
  // Page 5 puts its "advance" box where page 1 has a slot; a click ticks it
  // (enabled by the world's time).
  auto advance = [&] { return s.Mean(kX + 20, kY + 52, 14, 14); };
  worldrun::Rgb box = advance();
  s.Click(kX + 10 + 66 * 4 + 31, kY + 24 + 9);
  ASSERT_TRUE(s.WaitForChange(kX + 20, kY + 52, 14, 14, box)) << "no page 5";
  // The world's 64/118 {3600, 0}: "1 小时0 分钟" in "time1", "0 小时0 分钟"
  // in "time2"; the two lines differ only in their first digit.
  auto bright = [&](int dx, int y) {
    worldrun::Rgb p = s.At(kX + 120 + dx, kY + y);
    return p.r + p.g + p.b > 450;
  };
  auto lit = [&](int y) {
    int n = 0;
    for (int dy = 0; dy < 14; ++dy)
      for (int dx = 0; dx < 120; ++dx) n += bright(dx, y + dy);
    return n;
  };
  ASSERT_TRUE(s.WaitFor([&] { return lit(52) > 10 && lit(72) > 10; })) << "no remaining time shown";
  int differ = 0;
  for (int dy = 0; dy < 14; ++dy)
    for (int dx = 0; dx < 120; ++dx) differ += bright(dx, 52 + dy) != bright(dx, 72 + dy);
  EXPECT_GT(differ, 3) << "\"time1\" shows no hour";
  box = advance();
  s.Click(kX + 20 + 7, kY + 52 + 7);
  ASSERT_TRUE(s.WaitForChange(kX + 20, kY + 52, 14, 14, box)) << "\"advance\" not ticked";
  s.Click(kX + 150 + 30, kY + 412 + 9);  // "开始"
  auto sent = [&](uint8_t main, uint8_t sub, std::vector<uint8_t> body) {
    return worldrun::ReceivedWithin(
        w.peer, [&](const gp::Frame& f) { return f.main == main && f.sub == sub && f.body == body; }, 15000);
  };
  EXPECT_TRUE(sent(64, 72, {0x21, 0x00})) << "white and money";
  EXPECT_TRUE(sent(64, 62, {1})) << "advance ticked";
  EXPECT_TRUE(sent(64, 121, {2, 1, 0, 0, 0})) << "travel back to map 1";

  EXPECT_EQ(w.Stop(), 0);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), SettingsFile());
}

}  // namespace
