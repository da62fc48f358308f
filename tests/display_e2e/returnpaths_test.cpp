// The ways back into and out of the world, in the whole program under Xvfb:
// a dropped connection that the client re-enters (its map loaded again),
// the hot keys that act on the world around the hero, a frame rate of 5000
// in the settings, SIGTERM ending a windowed client at once, and a line
// change to the second line from the HUD's button.
#include <signal.h>

#include <thread>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/TeamMessages.h"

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
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  const std::string log = w.folder() + "/system.log";
  ASSERT_TRUE(w.client->WaitForText("system.log", "map 1 loaded from", 20000)) << w.client->Stderr();
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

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

  // The server drops the connection: the client logs in again by itself,
  // enters with its character and loads map 1 again.
  const int connections = w.peer.connectionCount();
  w.peer.CloseConnection();
  ASSERT_TRUE(s.WaitFor([&] { return w.peer.connectionCount() > connections; }, 20000)) << "no reconnection";
  ASSERT_TRUE(s.WaitFor([&] { return Occurrences(ReadFile(log), "map 1 loaded from") >= 2; }, 20000))
      << "map 1 not loaded again\n"
      << ReadFile(log);
  EXPECT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << "no map after re-entry";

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
  gamepeer::GamePeer line2;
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

  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  w.editServers = [&](std::string& cfg) {
    size_t at = cfg.find("Port1=17302");
    if (at != std::string::npos) cfg.replace(at, 11, "Port1=" + std::to_string(line2.port()));
  };
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  const std::string log = w.folder() + "/system.log";
  ASSERT_TRUE(w.client->WaitForText("system.log", "map 1 loaded from", 20000)) << w.client->Stderr();
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();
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

}  // namespace
