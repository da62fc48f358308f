// The ways back into and out of the world, in the whole program under Xvfb:
// a dropped connection that the client re-enters (its map loaded again),
// the hot keys that act on the world around the hero, a frame rate of 5000
// in the settings, SIGTERM ending a windowed client at once, and a line
// change to the second line from the HUD's button; the team window after a
// reconnection shows what the new connection gave, nothing of the old one.
#include <signal.h>

#include <thread>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/TeamMessages.h"
#include "tools/sampledata/TeamForms.h"

namespace {

using worldrun::Rgb;

// The target frame "monster" of the sample forms: its gold top edge.
constexpr int kTargetX = 240, kTargetY = 4;
bool Gold(Rgb m) { return m.r > 170 && m.g > 130 && m.g < 190 && m.b > 50 && m.b < 110; }
bool TargetFrameShown(const worldrun::Screen& s) { return Gold(s.Mean(kTargetX + 10, kTargetY, 200, 2)); }

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The server drops the connection: the client logs in again by itself,
// enters with its character and loads map 1 again (its second load in log).
void DropAndReenter(worldrun::WorldRun& w, worldrun::Screen& s, const std::string& log) {
  const int connections = w.peer.connectionCount();
  w.peer.CloseConnection();
  ASSERT_TRUE(s.WaitFor([&] { return w.peer.connectionCount() > connections; }, 20000)) << "no reconnection";
  ASSERT_TRUE(s.WaitFor([&] { return Occurrences(ReadFile(log), "map 1 loaded from") >= 2; }, 30000))
      << "map 1 not loaded again\n"
      << ReadFile(log);
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << "no map after re-entry";
}

// One client for the keys, the reconnection and the end (each start is
// seconds under the sanitizers).
TEST(ReturnPaths, KeysReconnectionFrameRateAndTermination) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  // FPS=5000 would make a frame time of 0 ms: it runs at 1 ms.
  w.editRun = [](const std::string& folder) {
    std::string cfg = ReadFile(folder + "/config/CFG.ini");
    size_t at = cfg.find("FPS=50\n");
    ASSERT_NE(at, std::string::npos);
    cfg.replace(at, 7, "FPS=5000\n");
    std::ofstream(folder + "/config/CFG.ini", std::ios::binary) << cfg;
  };
  WORLDRUN_ENTER(w);
  worldrun::Screen& s = *w.screen;
  const std::string log = w.folder() + "/system.log";
  ASSERT_TRUE(w.client->WaitForText("system.log", "map 1 loaded from", 20000)) << w.client->Stderr();

  // SPACE: the ground item beside the hero is asked for. At 1 ms a frame an
  // item the server says nothing more of fades within a quarter second, so
  // the server tells of it again before each press.
  bool asked = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!asked && std::chrono::steady_clock::now() < end) {
    w.peer.Send(73, 11, gamepeer::GroundItem(900, 1001, 1200 + 90, 900 + 10));
    asked = s.Hold("space", [&] {
      return worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) { return gamepeer::IsPickUpAround(f); }, 0);
    }, 1000);
  }
  EXPECT_TRUE(asked) << "SPACE sent no pick-up";

  // TAB: the nearest monster becomes the target; Esc lets it go (a first
  // Esc may close a window in front first).
  ASSERT_FALSE(TargetFrameShown(s));
  EXPECT_TRUE(s.Hold("Tab", [&] { return TargetFrameShown(s); })) << "TAB chose no target";
  for (int i = 0; i < 3 && TargetFrameShown(s); ++i) {
    EXPECT_TRUE(s.Tap("Escape"));
    s.WaitFor([&] { return !TargetFrameShown(s); }, 2000);
  }
  EXPECT_FALSE(TargetFrameShown(s)) << "Esc kept the target";

  // The server drops the connection; the client comes back by itself.
  ASSERT_NO_FATAL_FAILURE(DropAndReenter(w, s, log));

  // SIGTERM: the program ends at once, without the close question (whose
  // countdown alone is five seconds; a sanitizer build's exit takes about one).
  const auto sent = std::chrono::steady_clock::now();
  w.client->Signal(SIGTERM);
  EXPECT_EQ(w.client->Wait(30000), 0) << w.client->Stderr();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count(),
            3000);
  EXPECT_EQ(w.client->Stderr().find("退出游戏?"), std::string::npos);
}

// The HUD's "换线" moves the hero to the second line (a server of its own):
// the old line is asked, the new one lets the character in through its
// queue, and map 1 is loaded again.
TEST(ReturnPaths, LineChangeToTheSecondLineLoadsTheMapAgain) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  // The second line keeps the first line's book of the hero, as the
  // sample world's two lines do.
  gamepeer::GamePeer line2;
  line2.ShareBook(&w.peer.book());
  ASSERT_TRUE(line2.Start());
  gamepeer::WorldPeer world2(&line2);
  world2.AddAccount({"demo", "demo1234", 1001, {{7, "\xD3\xC2\xD5\xDF", 1, 0, 12, 1, 1, 4000, 0}}});
  volatile bool stop = false;
  std::thread server([&] { world2.Run(&stop); });
  struct Joiner {
    volatile bool* stop;
    std::thread* thread;
    ~Joiner() {
      *stop = true;
      thread->join();
    }
  } joiner{&stop, &server};
  w.editServers = [&](std::string& cfg) {
    size_t at = cfg.find("Port1=17302");
    if (at != std::string::npos) cfg.replace(at, 11, "Port1=" + std::to_string(line2.port()));
  };
  WORLDRUN_ENTER(w);
  worldrun::Screen& s = *w.screen;
  const std::string log = w.folder() + "/system.log";
  ASSERT_TRUE(w.client->WaitForText("system.log", "map 1 loaded from", 20000)) << w.client->Stderr();
  // A team of the old line: two members, the second's portrait in slot 3.
  gamepeer::TeamMemberInfo a, b;
  a.id = 5101, a.name = "\xC7\xE0\xD2\xC2", a.job = 2, a.level = 20, a.sex = 0;
  b.id = 5102, b.name = "\xCC\xFA\xC8\xAD", b.job = 1, b.level = 22, b.sex = 1;
  w.peer.Send(71, 4, gamepeer::TeamMemberBody(a));
  w.peer.Send(71, 4, gamepeer::TeamMemberBody(b));
  auto face = [&] {
    worldrun::Rgb p = s.At(18, 86 + 19);
    return std::abs(p.r - 240) < 24 && std::abs(p.g - 200) < 24 && std::abs(p.b - 160) < 24;
  };
  ASSERT_TRUE(s.WaitFor(face, 10000)) << "no team";

  // The map frame's "换线" (at 640, 0 + 4, 186), the second line's row and
  // "确定" of the window at 250, 120; five seconds later the client calls the
  // second line (again when a busy machine missed a click).
  bool called = false;
  for (int attempt = 0; attempt < 3 && !called; ++attempt) {
    s.Click(640 + 4 + 18, 186 + 8);
    ASSERT_TRUE(s.WaitForFrames(3));
    s.Click(250 + 12 + 40, 120 + 50 + 9);
    ASSERT_TRUE(s.WaitForFrames(2));
    s.Click(250 + 40 + 35, 120 + 236 + 8);
    called = line2.WaitConnected(15000);
  }
  ASSERT_TRUE(called) << "the second line was never called\n" << w.client->Stderr();
  EXPECT_TRUE(w.peer.WaitForFrame(64, 46, 15000)) << "the old line was not asked";
  ASSERT_TRUE(line2.WaitForFrame(111, 1, 15000)) << "the new line was not asked in";
  EXPECT_TRUE(w.peer.WaitForFrame(111, 3, 15000)) << "the old line was not told";
  ASSERT_TRUE(line2.WaitForFrame(111, 4, 15000)) << "not arrived on the new line";
  EXPECT_TRUE(s.WaitFor([&] { return Occurrences(ReadFile(log), "map 1 loaded from") >= 2; }, 20000))
      << "map 1 not loaded again\n"
      << ReadFile(log);
  EXPECT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << "no map after the change";
  EXPECT_TRUE(s.WaitFor([&] { return !face(); }, 10000)) << "the old line's team stays";
}

// The team window ("team" at the top left, the sample forms' places): the
// own row's large portrait in slot 1, a member's small one and his first
// pet's face in slot 2. The sample portraits are a face on the job's colour
// under hair that is darker for women.
constexpr int kTeamX = sampledata::kTeamFormX, kTeamY = sampledata::kTeamFormY;
constexpr int kSlot2Y = kTeamY + sampledata::TeamSlotTop(2);
bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 24 && std::abs(p.g - g) < 24 && std::abs(p.b - b) < 24; }
// The hair of the portrait whose 32 x 32 picture starts at (x, y).
Rgb Hair(const worldrun::Screen& s, int x, int y) { return s.Mean(x + 14, y + 9, 5, 2); }
bool ManHair(Rgb m) { return Near(m, 110, 80, 40); }
bool WomanHair(Rgb m) { return Near(m, 60, 30, 20); }
bool Skin(Rgb p) { return Near(p, 240, 200, 160); }
int WhiteInk(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      Rgb p = s.At(x, y);
      n += p.r > 200 && p.g > 200 && p.b > 200;
    }
  return n;
}

// The old connection gave a member with his pet and changed the hero's
// figure; after the reconnection the window holds the hero's own row once,
// as the new connection's entry describes him, and the member's row is gone
// (a right click where it was opens no member menu).
TEST(ReturnPaths, AReconnectionRebuildsTheTeamWindowFromTheNewConnectionOnly) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  const std::string log = w.folder() + "/system.log";
  ASSERT_TRUE(w.client->WaitForText("system.log", "map 1 loaded from", 20000)) << w.client->Stderr();
  const int ownX = kTeamX + 2, ownY = kTeamY + 2, memberX = kTeamX + 2, memberY = kSlot2Y + 2;
  ASSERT_TRUE(s.WaitFor([&] { return ManHair(Hair(s, ownX, ownY)); })) << "the own row is not the hero";
  EXPECT_FALSE(Skin(s.At(memberX + 16, memberY + 17))) << "a second row before any team";

  // The old connection: the hero turns into a woman (65/106), a member
  // joins (71/4) with his fox (71/13: template 3100, face 1 of the sample)
  // at full HP (71/0; a hurt pet's face is greyed).
  constexpr uint32_t kHero = 7, kMember = 5101, kFox = 93101;
  gamepeer::PlayerLook look;
  look.id = kHero, look.sex = 0;
  ASSERT_TRUE(w.peer.Send(65, 106, gamepeer::PlayerLookBody(look)));
  gamepeer::TeamMemberInfo member;
  member.id = kMember, member.name = "\xC7\xE0\xD2\xC2", member.job = 2, member.level = 20, member.sex = 1;
  ASSERT_TRUE(w.peer.Send(71, 4, gamepeer::TeamMemberBody(member)));
  ASSERT_TRUE(w.peer.Send(71, 13, gamepeer::TeamPetBody(kMember, kFox, 3100)));
  ASSERT_TRUE(w.peer.Send(71, 0, gamepeer::TeamHpBody(kMember, 0, 0, kFox, 300, 300)));  // the fox unhurt
  const int foxX = kTeamX + 170 + 8, foxY = kSlot2Y + 19 + 8;
  auto memberShown = [&] { return Skin(s.At(memberX + 16, memberY + 17)); };
  auto foxShown = [&] { return Near(s.At(foxX, foxY), 250, 140, 40); };
  ASSERT_TRUE(s.WaitFor([&] { return memberShown() && foxShown() && WomanHair(Hair(s, ownX, ownY)); }))
      << "the old connection's team is not shown";
  const int nameX = kTeamX + 50, nameY = kSlot2Y + 2;
  EXPECT_GT(WhiteInk(s, nameX, nameY, 90, 12), 10) << "the member's name is not shown";

  // A right click on the member's "head2" opens the member menu (the panel
  // of "pop2" below it, as wide as its entries); its "关闭" closes it.
  const int headX = kTeamX + 36 + 6, headY = kSlot2Y + 2 + 6;
  const int menuX = kTeamX + 36, menuY = kSlot2Y + 2 + 12;  // where the menu is put: below the head
  // The panel's face right of the entries (they end 4 pixels before its frame).
  auto menuShown = [&] { return Near(s.Mean(menuX + 64, menuY + 8, 3, 120), 18, 22, 30); };
  auto rightClick = [&](int x, int y) {
    s.MoveTo(x, y);
    s.WaitForFrames(2);
    s.Run("xdotool click 3");
  };
  ASSERT_FALSE(menuShown());
  rightClick(headX, headY);
  ASSERT_TRUE(s.WaitFor(menuShown)) << "no member menu on the member's row";
  s.Click(menuX + 4 + 30, menuY + 4 + 17 * 5 + 8);
  ASSERT_TRUE(s.WaitFor([&] { return !menuShown(); })) << "the member menu stays";

  // The server drops the connection; the client comes back by itself.
  ASSERT_NO_FATAL_FAILURE(DropAndReenter(w, s, log));

  // The own row is the new entry's hero (a man, as the new connection says),
  // shown once; nothing of the member or his fox.
  EXPECT_TRUE(s.WaitFor([&] { return ManHair(Hair(s, ownX, ownY)); }, 20000))
      << "the own row keeps the old connection's figure";
  ASSERT_TRUE(w.Settle()) << "the client did not take the new connection's entry";
  ASSERT_TRUE(s.Shot());
  EXPECT_TRUE(Skin(s.At(ownX + 16, ownY + 17))) << "no own row";
  EXPECT_FALSE(memberShown()) << "the old member's row stays";
  EXPECT_FALSE(Skin(s.At(memberX + 16, memberY + 17))) << "a second row after the reconnection";
  EXPECT_FALSE(foxShown()) << "the old member's pet stays";
  EXPECT_LT(WhiteInk(s, nameX, nameY, 90, 12), 3) << "a name in the second row";
  rightClick(headX, headY);
  ASSERT_TRUE(s.WaitForFrames(5));
  EXPECT_FALSE(menuShown()) << "the member menu opens on a row the new connection never gave";
}

}  // namespace
