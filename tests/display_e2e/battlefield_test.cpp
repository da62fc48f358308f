// The battlefield windows of the real client under Xvfb against the sample
// world's server: the battle's countdown and resource rows, the comrades on
// the big map, the over banner, the battle chat, the battle bag's discard,
// the score's reward window, the table error box for an unknown battlefield,
// the sign-up list with its force buttons and pages clicked by xdotool and
// the invitation; read back from screenshots, the frames the server receives
// and the client's standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SettingsMessages.h"
#include "tools/gamepeer/WarMessages.h"
#include "tools/sampledata/MapForms.h"
#include "tools/sampledata/WarForms.h"

namespace {

using worldrun::Rgb;
namespace gp = gamepeer;

bool Gold(Rgb m) { return m.r > 170 && m.g > 130 && m.g < 190 && m.b > 50 && m.b < 110; }  // (200,160,80)
// A panel's gold top edge along the form's first rows.
bool PanelAt(const worldrun::Screen& s, int x, int y, int w) { return Gold(s.Mean(x + 10, y, w - 20, 2)); }
// The caption of a force button one can join (255, 230, 120).
bool JoinCaption(Rgb p) { return p.r > 235 && p.g > 210 && p.b > 90 && p.b < 150; }
bool Bright(Rgb p) { return p.r + p.g + p.b > 450; }
bool White(Rgb p) { return p.r > 235 && p.g > 235 && p.b > 235; }
bool Grey(Rgb p) { return std::abs(p.r - 200) < 12 && std::abs(p.g - 200) < 12 && std::abs(p.b - 200) < 12; }
constexpr int kBoxOkX = 250 + 51 + 40, kBoxOkY = 230 + 100 + 10;  // "queding" of a two-button box
constexpr int kBoxCancelX = 250 + 191 + 40;  // its "quxiao", beside it

int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}

// Map 1's picture (192 x 144) centred in the big map's view at zoom 4.
constexpr int kPicX = sampledata::kBigMapX + sampledata::kBigViewX + (sampledata::kBigViewW - 192) / 2;
constexpr int kPicY = sampledata::kBigMapY + sampledata::kBigViewY + (sampledata::kBigViewH - 144) / 2;
int Whites(const worldrun::Screen& s, int mapX, int mapY) {
  return CountIn(s, kPicX + mapX / 16 - 5, kPicY + mapY / 16 - 5, 11, 11, White);
}

// One client start and login (some 15 seconds under Xvfb) serves every step.
TEST(Battlefield, TheBattleItsWindowsTheSignUpAndTheInvitationComeOnScreen) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The hero stands for the second force (side code 8).
  gp::PlayerRecord hero;
  hero.id = 7, hero.x = 1200, hero.y = 900, hero.camp = 8, hero.looks[1] = 1, hero.looks[4] = 1;
  ASSERT_TRUE(w.peer.Send(65, 0, gp::PlayerRecordBody(hero)));

  // The preparation countdown of the three-force battlefield: title and
  // time; the rows of resources 1 and 3 (the second is unnamed) come first.
  const int tx = sampledata::kWarTimeX, ty = sampledata::kWarTimeY;
  ASSERT_TRUE(w.peer.Send(108, 5, gp::BattleCountdownBody(2, 1, 90)));
  ASSERT_TRUE(s.WaitFor([&] { return PanelAt(s, tx, ty, 180); })) << "no countdown";
  // (The window fades in: its texts are waited for.)
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, tx + 10, ty + 6, 160, 16, Bright) > 10; })) << "no title";
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, tx + 10, ty + 26, 160, 16, Bright) > 10; })) << "no time";
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, tx + 12, ty + 48, 100, 16, Bright) > 10; })) << "no first resource";
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, tx + 12, ty + 68, 100, 16, Bright) > 10; })) << "no second resource";
  ASSERT_TRUE(s.Shot());
  const Rgb count1 = s.Mean(tx + 120, ty + 48, 48, 16), count2 = s.Mean(tx + 120, ty + 68, 48, 16);
  const int32_t counts[5] = {4, 7, 9, 0, 0};
  ASSERT_TRUE(w.peer.Send(108, 11, gp::ResourceCountsBody(counts)));
  EXPECT_TRUE(s.WaitForChange(tx + 120, ty + 48, 48, 16, count1)) << "first count";
  EXPECT_TRUE(s.WaitForChange(tx + 120, ty + 68, 48, 16, count2)) << "second count";
  EXPECT_EQ(CountIn(s, tx + 12, ty + 88, 156, 16, Bright), 0) << "the third row stays hidden";

  // The own side's positions: the comrade shows on the big map, the enemy
  // and the hero's own reported place do not.
  ASSERT_TRUE(w.peer.Send(108, 9, gp::ParticipantsBody({{7, "hero", 12, 1}, {8001, "wall", 15, 1}, {8002, "rival", 15, 0}})));
  ASSERT_TRUE(w.peer.Send(108, 18, gp::ComradePositionsBody({{8001, 1000, 2000}, {8002, 2000, 2000}, {7, 2800, 2000}})));
  // The game reads the keyboard once a frame: M is held until the big map shows.
  EXPECT_TRUE(s.Hold("m", [&] { return Whites(s, 1000, 2000) > 20; })) << "no comrade on the big map";
  EXPECT_LT(Whites(s, 2000, 2000), 5) << "an enemy";
  EXPECT_LT(Whites(s, 2800, 2000), 5) << "the hero as a comrade";
  ASSERT_TRUE(s.Hold("m", [&] { return Whites(s, 1000, 2000) < 5; })) << "the big map stays";

  // The over banner waits for the next player the map creates, and only one.
  auto banner = [&] { return CountIn(s, 320, 280, 160, 40, Grey) > 2000; };
  ASSERT_TRUE(w.peer.Send(108, 3, gp::BattleBannerBody(1)));
  gp::PlayerRecord other;
  other.id = 8101, other.x = 1100, other.y = 860, other.looks[1] = 1;
  ASSERT_TRUE(w.peer.Send(65, 0, gp::PlayerRecordBody(other)));
  EXPECT_TRUE(s.WaitFor(banner, 10000)) << "no over banner";
  EXPECT_TRUE(s.WaitFor([&] { return !banner(); }, 10000)) << "the banner stays";
  other.id = 8102, other.x = 1300, other.y = 940;
  ASSERT_TRUE(w.peer.Send(65, 0, gp::PlayerRecordBody(other)));
  EXPECT_FALSE(s.WaitFor(banner, 3000)) << "a second over banner";

  // A chat line opens the battle chat.
  ASSERT_TRUE(w.peer.Send(108, 1, gp::BattleChatBody("captain", "hold the line")));
  EXPECT_TRUE(s.WaitFor([&] { return PanelAt(s, sampledata::kWarChatX, sampledata::kWarChatY, 308); }))
      << "no battle chat";
  s.Click(sampledata::kWarChatX + 284 + 9, sampledata::kWarChatY + 4 + 10);
  EXPECT_TRUE(s.WaitFor([&] { return !PanelAt(s, sampledata::kWarChatX, sampledata::kWarChatY, 308); }));

  // The battle bag: the bag key opens it; a double right click on the
  // destroyable flag asks, and OK destroys it.
  ASSERT_TRUE(w.peer.Send(73, 45, {1}));
  std::vector<gp::WireItem> flag(1);
  flag[0].serial = 47710, flag[0].templateId = 47704, flag[0].cell = 0;
  ASSERT_TRUE(w.peer.Send(73, 1, gp::ItemRecords(flag)));
  const int bx = sampledata::kWarBagX, by = sampledata::kWarBagY;
  // The key is pressed again until the battle bag shows: a press the client
  // reads before it took the bag mode (73/45) opens, then closes, the
  // ordinary bag.
  bool bagShown = false;
  for (int i = 0; i < 6 && !bagShown; ++i) {
    s.Tap("b");
    bagShown = s.WaitFor([&] { return PanelAt(s, bx, by, 184); }, 2500);
  }
  ASSERT_TRUE(bagShown) << "no battle bag";
  const int slotX = bx + 10 + 18, slotY = by + 28 + 18;
  uint32_t destroyed = 0;
  ASSERT_TRUE(s.WaitFor([&] {
    s.Run("xdotool mousemove " + std::to_string(s.wx + slotX) + " " + std::to_string(s.wy + slotY) +
          " click --repeat 2 --delay 120 3");
    return s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 2000);
  }, 15000)) << "no discard box";
  s.Click(kBoxOkX, kBoxOkY);
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadDestroyRequest(f, &destroyed); },
                                       10000));
  EXPECT_EQ(destroyed, 47710u);
  s.Click(bx + 162 + 9, by + 4 + 10);
  EXPECT_TRUE(s.WaitFor([&] { return !PanelAt(s, bx, by, 184); })) << "the battle bag stays";

  // A short countdown closes its window at zero (it covers
  // the map frame's lower buttons).
  ASSERT_TRUE(w.peer.Send(108, 5, gp::BattleCountdownBody(2, 1, 2)));
  EXPECT_TRUE(s.WaitFor([&] { return !PanelAt(s, tx, ty, 180); })) << "the countdown stays";

  // The score 500 and the map frame's "left": the reward of 500 and the next one of 1000.
  std::vector<uint8_t> score(36, 0);
  PutU32(score.data(), 1);
  std::memcpy(score.data() + 4, "score", 5);
  for (char c : std::string("500")) score.push_back(static_cast<uint8_t>(c));
  score.push_back(0);
  ASSERT_TRUE(w.peer.Send(64, 93, score));
  const int rx = 260, ry = 180;
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(sampledata::kMiniMapX + 42 + 18, 258 + 8);
    return s.WaitFor([&] { return PanelAt(s, rx, ry, 280); }, 2000);
  }, 15000)) << "no reward window";
  EXPECT_TRUE(s.WaitFor([&] {
    const Rgb blank = s.Mean(rx + 236, ry + 26, 32, 32);
    return s.Mean(rx + 196, ry + 26, 32, 32) != blank && s.Mean(rx + 196, ry + 70, 32, 32) != blank;
  })) << "no reward icons";
  s.Click(rx + 256 + 9, ry + 4 + 10);
  EXPECT_TRUE(s.WaitFor([&] { return !PanelAt(s, rx, ry, 280); })) << "the reward window stays";

  // A battlefield the table lacks: the system box on standard error.
  ASSERT_TRUE(w.peer.Send(108, 5, gp::BattleCountdownBody(77, 1, 90)));
  EXPECT_TRUE(w.client->WaitForText("", "message box: waring: BattleInfo 读取资料时出现错误!", 15000))
      << w.client->Stderr();

  // The sign-up list puts the hero into the talk stance; its "x" and Esc
  // close it (108/8) and the hero walks again.
  // Each walk goes to open ground left of the entry point or back to it and
  // waits for the arrival: the camera follows the hero, so the next click
  // goes where he stands then.
  int heroX = 1200, heroY = 900, leg = 0;
  auto walks = [&] {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int toX = 1200 - (leg % 2 ? 0 : 60), toY = 900;
      const size_t from = w.peer.Received().size();
      s.Click(400 + toX - heroX, 300 + toY - heroY);
      gp::MoveLeg m;
      if (!worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) { return gp::ReadMoveLeg(f, &m); }, 6000)) continue;
      ++leg;
      worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) {
        gp::ActionRequest stop;
        return gp::ReadActionRequest(f, &stop) && stop.action == 0 && stop.x == m.toX && stop.y == m.toY;
      }, 10000);
      heroX = m.toX, heroY = m.toY;
      return true;
    }
    return false;
  };
  for (const char* way : {"x", "Esc"}) {
    SCOPED_TRACE(std::string("the sign-up list closed by ") + way);
    std::vector<gp::BattlefieldEntry> one(1);
    one[0].sequence = 11, one[0].battlefieldId = 2, one[0].creator = "system";
    ASSERT_TRUE(w.peer.Send(108, 7, gp::BattlefieldListBody(one)));
    const int lx = sampledata::kWarSignUpX, ly = sampledata::kWarSignUpY;
    ASSERT_TRUE(s.WaitFor([&] { return PanelAt(s, lx, ly, sampledata::kWarSignUpWidth); })) << "no sign-up window";
    const size_t closedFrom = w.peer.Received().size();
    if (std::string(way) == "x") s.Click(lx + sampledata::kWarSignUpWidth - 22 + 8, ly + 6 + 8);
    else s.Tap("Escape");
    EXPECT_TRUE(s.WaitFor([&] { return !PanelAt(s, lx, ly, sampledata::kWarSignUpWidth); })) << "the window stays";
    ASSERT_TRUE(worldrun::ReceivedSince(w.peer, closedFrom, [](const gp::Frame& f) { return f.main == 108 && f.sub == 8; }, 10000))
        << "the close was not heard";
    const bool walked = walks();
    EXPECT_TRUE(walked) << "the hero does not walk after the sign-up list closed; the server heard"
                        << worldrun::Heard(w.peer, closedFrom);
  }

  // Five open instances of the three-force battlefield: the window opens on
  // page 1 of 2; row 1 offers forces 1 to 3, not 4 and 5.
  std::vector<gp::BattlefieldEntry> five(5);
  for (int i = 0; i < 5; ++i) five[i].sequence = 21 + i, five[i].battlefieldId = 2, five[i].creator = "system";
  ASSERT_TRUE(w.peer.Send(108, 7, gp::BattlefieldListBody(five)));
  const int wx = sampledata::kWarSignUpX, wy = sampledata::kWarSignUpY;
  ASSERT_TRUE(s.WaitFor([&] { return PanelAt(s, wx, wy, sampledata::kWarSignUpWidth); })) << "no sign-up window";
  auto force = [&](int row, int n) {
    return CountIn(s, wx + 56 + 58 * (n - 1), wy + 30 + sampledata::kWarRowHeight * (row - 1) + 34, 54, 20, JoinCaption);
  };
  // (The pointer leaves the buttons: a button under it lights up.)
  s.Run("xdotool mousemove " + std::to_string(s.wx + 20) + " " + std::to_string(s.wy + 590));
  ASSERT_TRUE(s.WaitFor([&] { return force(1, 1) > 5 && force(1, 5) == 0; }));
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(force(1, n) > 5, n <= 3) << "force " << n;
  EXPECT_GT(force(2, 1), 5);
  // The second page holds the fifth entry alone.
  s.Click(wx + 230 + 20, wy + 300 + 12);
  EXPECT_TRUE(s.WaitFor([&] { return force(2, 1) == 0 && force(1, 1) > 5; })) << "no second page";
  s.Click(wx + 90 + 20, wy + 300 + 12);
  ASSERT_TRUE(s.WaitFor([&] { return force(2, 1) > 5; })) << "not back on the first page";

  // Force 2 of row 1: the sign-up, then the window's closing.
  s.Click(wx + 56 + 58 + 20, wy + 30 + 34 + 8);
  gp::SignUp signUp;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadSignUp(f, &signUp); }, 10000));
  EXPECT_EQ(signUp.characterId, 7u);
  EXPECT_EQ(signUp.sequence, 21);
  EXPECT_EQ(signUp.battlefield, 2);
  EXPECT_EQ(signUp.side, 8);
  EXPECT_TRUE(w.peer.WaitForFrame(108, 8, 10000));
  EXPECT_TRUE(s.WaitFor([&] { return !PanelAt(s, wx, wy, sampledata::kWarSignUpWidth); })) << "the window stays";

  // The invitation to force 3 of instance 31 (levels 10 to 20, the hero 12): OK signs up.
  ASSERT_TRUE(w.peer.Send(108, 19, gp::BattleInvitationBody(31, 2, 9)));
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); })) << "no invitation";
  s.Click(kBoxOkX, kBoxOkY);
  ASSERT_TRUE(worldrun::ReceivedWithin(
      w.peer, [&](const gp::Frame& f) { return gp::ReadSignUp(f, &signUp) && signUp.sequence == 31; }, 10000));
  EXPECT_EQ(signUp.characterId, 7u);
  EXPECT_EQ(signUp.battlefield, 2);
  EXPECT_EQ(signUp.side, 9);
}

}  // namespace

namespace {

// "演示 战场": the sample world's sign-up list of 龙城之战, alone on the
// screen (no box covers it), and its force 2 (金甲) clicked until the client
// signs up (108/6); false with a reason.
bool SignUpFromTheList(worldrun::WorldRun& w, gp::SignUp* signUp, std::string* why) {
  worldrun::Screen& s = *w.screen;
  const int lx = sampledata::kWarSignUpX, ly = sampledata::kWarSignUpY;
  const size_t from = w.peer.Received().size();
  if (!worldrun::Say(s, "演示 战场")) return *why = "the chat input", false;
  if (!s.WaitFor([&] { return PanelAt(s, lx, ly, sampledata::kWarSignUpWidth); }, 15000))
    return *why = "no sign-up list\n" + w.client->Stderr(), false;
  // The list waits for the player: nothing signs up meanwhile and no box asks.
  if (worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) { return gp::ReadSignUp(f, signUp); }, 2000))
    return *why = "signed up before a force was chosen", false;
  if (!s.Shot() || worldrun::MessageBoxShown(s)) return *why = "a box covers the sign-up list", false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    s.Click(lx + 56 + 58 + 20, ly + 30 + 34 + 8);
    if (worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) { return gp::ReadSignUp(f, signUp); }, 8000)) {
      if (!s.WaitFor([&] { return !PanelAt(s, lx, ly, sampledata::kWarSignUpWidth); }))
        return *why = "the sign-up list stays after the sign-up", false;
      return true;
    }
  }
  return *why = "the force button signed nothing", false;
}

// "演示 战场": the sample world lists its battle; the list's 金甲 signs the
// hero up, the map's script fills the battle's player table and the bag key
// shows the battle bag.
TEST(Battlefield, TheDemoListsSignsUpFillsThePlayerTableAndGivesTheBattleBag) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  gp::SignUp signUp;
  std::string why;
  ASSERT_TRUE(SignUpFromTheList(w, &signUp, &why)) << why;
  EXPECT_EQ(signUp.sequence, 1);
  EXPECT_EQ(signUp.battlefield, 2);
  EXPECT_EQ(signUp.side, 8);
  // The player table: its frame and four rows of text.
  EXPECT_TRUE(s.WaitFor([&] { return PanelAt(s, 60, 100, 680); })) << "no player table";
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, 60 + 8, 100 + 46, 648, 72, Bright) > 100; })) << "no rows";
  // The battle bag: the bag key shows it with the war flag.
  bool bagShown = false;
  for (int i = 0; i < 6 && !bagShown; ++i) {
    s.Tap("b");
    bagShown = s.WaitFor([&] { return PanelAt(s, sampledata::kWarBagX, sampledata::kWarBagY, 184); }, 2500);
  }
  EXPECT_TRUE(bagShown) << "no battle bag";
  EXPECT_EQ(w.Stop(), 0);
}

}  // namespace

namespace {

// The width of the bright text in a cell of the player table: the first
// row's "结果" column.
int ResultWidth(const worldrun::Screen& s) {
  const int x0 = 60 + 8 + 72 * 8, y0 = 100 + 46;
  int left = 1000, right = -1;
  for (int y = y0; y < y0 + 18; ++y)
    for (int x = x0; x < x0 + 70; ++x)
      if (Bright(s.At(x, y))) left = std::min(left, x), right = std::max(right, x);
  return right < 0 ? 0 : right - left + 1;
}

// The battle of "演示 战场" ends twenty seconds after the sign-up (the
// world's preparation time), so this test waits that long. The player table
// then shows each row's result, and the next instance's invitation comes,
// which Cancel turns down; the table closes by its "x" and, opened again by
// the next row, by Esc; the word lists the next instance and a second
// battle runs; further Escs close what else is open until the game menu
// opens.
TEST(Battlefield, ThePlayerTableShowsTheResultAndClosesByItsXAndByEsc) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  gp::SignUp signUp;
  std::string why;
  ASSERT_TRUE(SignUpFromTheList(w, &signUp, &why)) << why;
  ASSERT_TRUE(s.WaitFor([&] { return PanelAt(s, 60, 100, 680); })) << "no player table";
  // While the battle runs the hero's row says "进行中" (three characters).
  int running = 0;
  ASSERT_TRUE(s.WaitFor([&] { return (running = ResultWidth(s)) >= 30; })) << "no result cell: " << running;
  // The end: "胜利", two characters.
  int ended = 0;
  EXPECT_TRUE(s.WaitFor([&] { return (ended = ResultWidth(s)) > 0 && ended <= running - 8; }, 45000))
      << "the result stays as it was while the battle ran: " << ended << " px wide";
  // The next instance invites the hero; Cancel signs up for nothing.
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 15000)) << "no invitation after the battle";
  const size_t beforeCancel = w.peer.Received().size();
  bool answered = false;
  for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
    s.Click(kBoxCancelX, kBoxOkY);
    answered = s.WaitFor([&] { return !worldrun::MessageBoxShown(s); }, 5000);
  }
  ASSERT_TRUE(answered) << "Cancel leaves the invitation";
  EXPECT_FALSE(worldrun::ReceivedSince(w.peer, beforeCancel, [&](const gp::Frame& f) { return gp::ReadSignUp(f, &signUp); }, 2000))
      << "Cancel signed up";

  // Its "x" closes it.
  bool closed = false;
  for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
    s.Click(60 + 656 + 9, 100 + 4 + 9);
    closed = s.WaitFor([&] { return !PanelAt(s, 60, 100, 680); }, 5000);
  }
  ASSERT_TRUE(closed) << "the player table's \"x\" does not close it";
  // A further row opens it again (the map's script); Esc closes it.
  ASSERT_TRUE(w.peer.Send(64, 93, gp::BattlePlayerValueBody(9199, "x")));
  ASSERT_TRUE(s.WaitFor([&] { return PanelAt(s, 60, 100, 680); })) << "the table did not open again";
  ASSERT_TRUE(s.Tap("Escape"));
  EXPECT_TRUE(s.WaitFor([&] { return !PanelAt(s, 60, 100, 680); }, 5000)) << "Esc does not close the player table";

  // The word again after the battle: the list of the next instance, whose
  // sign-up starts another battle (the table's rows run again).
  gp::SignUp again;
  ASSERT_TRUE(SignUpFromTheList(w, &again, &why)) << "after the battle: " << why;
  EXPECT_EQ(again.sequence, 2);
  EXPECT_EQ(again.side, 8);
  ASSERT_TRUE(s.WaitFor([&] { return PanelAt(s, 60, 100, 680); })) << "no player table for the second battle";
  EXPECT_TRUE(s.WaitFor([&] { return ResultWidth(s) >= running - 2; })) << "the second battle does not run";
  ASSERT_TRUE(s.Tap("Escape"));
  EXPECT_TRUE(s.WaitFor([&] { return !PanelAt(s, 60, 100, 680); }, 5000)) << "Esc does not close the player table";
  // Each further Esc closes the next window in front, then the game menu opens.
  const int opened = testsupport::StderrCount(*w.client, "game menu opened\n");
  bool menu = false;
  for (int attempt = 0; attempt < 8 && !menu; ++attempt) {
    // (Should the second battle end meanwhile, its invitation is turned down.)
    if (s.Shot() && worldrun::MessageBoxShown(s)) s.Click(kBoxCancelX, kBoxOkY);
    s.Tap("Escape");
    menu = testsupport::WaitForStderrCount(*w.client, "game menu opened\n", opened + 1, 3000);
  }
  EXPECT_TRUE(menu) << "Esc never reaches the game menu\n" << w.client->Stderr();
  EXPECT_EQ(w.Stop(), 0);
}

}  // namespace
