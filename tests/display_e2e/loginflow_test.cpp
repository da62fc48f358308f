// The real client under Xvfb against the sample world's server (in this
// process, on a free port): the line list, the login screen, the character
// selection and the entered world with the game menu, each on screen;
// xdotool clicks and types the way through, and "quit" leaves cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/LoginMessages.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;
constexpr int kW = 1024, kH = 768;

struct Rgb {
  int r, g, b;
};
bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
using Shot = std::vector<Rgb>;

class Screen {
 public:
  explicit Screen(const std::string& display) : display_(display) {}
  Shot Take() const {
    std::vector<uint8_t> bytes = testsupport::ScreenshotRgb(display_);
    Shot px;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) px.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return px;
  }
  // Screenshots until the predicate holds (15 s at most); the last one in *last.
  bool WaitFor(const std::function<bool(const Shot&)>& ok, Shot* last) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      *last = Take();
      if (last->size() == static_cast<size_t>(kW * kH) && ok(*last)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void Run(const std::string& command) const {
    if (beforeInput) beforeInput();  // keys and clicks wait while the game holds its input
    std::system(("DISPLAY=" + display_ + " xdotool " + command + " >/dev/null 2>&1").c_str());
  }
  std::function<void()> beforeInput;
  // Presses a key the game acts on when it is let go (Esc): down while two
  // frames are drawn (the world always moves), so one of them reads it down.
  void Tap(const std::string& key) const {
    Run("keydown " + key);
    Shot last = Take(), now;
    for (int frame = 0; frame < 2; ++frame) {
      WaitFor([&](const Shot& p) { return p != last; }, &now);
      last = now;
    }
    Run("keyup " + key);
  }
  std::string Output(const std::string& command) const {
    std::string out;
    if (FILE* p = popen(("DISPLAY=" + display_ + " xdotool " + command + " 2>/dev/null").c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    return out;
  }

 private:
  std::string display_;
};

bool Near(Rgb a, Rgb b, int t = 10) {
  return std::abs(a.r - b.r) <= t && std::abs(a.g - b.g) <= t && std::abs(a.b - b.b) <= t;
}

// A form of the sample data on screen: its panel's frame at both top corners
// (window origin ox, oy; the form at x, y with width w) and some text inside.
bool FormShown(const Shot& px, int ox, int oy, int x, int y, int w, Rgb frame) {
  auto at = [&](int fx, int fy) { return px[static_cast<size_t>(oy + fy) * kW + (ox + fx)]; };
  return Near(at(x, y), frame) && Near(at(x + w - 1, y), frame) && Near(at(x + 1, y + 1), frame);
}

// Pixels near a colour in a rectangle of the game picture.
int Count(const Shot& px, int ox, int oy, int x, int y, int w, int h, Rgb colour) {
  int n = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) n += Near(px[static_cast<size_t>(oy + yy) * kW + (ox + xx)], colour, 12);
  return n;
}

// Bright text pixels in a rectangle of the game picture.
int TextPixels(const Shot& px, int ox, int oy, int x, int y, int w, int h) {
  int n = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      Rgb c = px[static_cast<size_t>(oy + yy) * kW + (ox + xx)];
      n += c.r + c.g + c.b > 450;
    }
  return n;
}

TEST(LoginFlow, LinesLoginCharactersAndTheWorldAreShownThenQuitLeaves) {
  if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  // The sample world's first line, served from here.
  gamepeer::GamePeer peer;
  ASSERT_TRUE(peer.Start());
  // The line list's probe goes to the port + 1 over UDP; the line answers "正常".
  peer.SetLineLoad(1);
  ASSERT_TRUE(peer.StartUdp(static_cast<uint16_t>(peer.port() + 1)));
  gamepeer::WorldPeer world(&peer);
  // Two characters of different looks: a warrior and a healer (药师).
  world.AddAccount({"demo", "demo1234", 1001,
                    {{7, "\xD3\xC2\xD5\xDF", 1, 0, 12, 1, 1, 4000, 0}, {8, "\xD2\xA9\xCA\xA6", 0, 0, 25, 2, 4, 9000, 0}}});
  volatile bool stop = false;
  std::thread server([&] { world.Run(&stop); });
  struct Joiner {
    volatile bool* stop;
    std::thread* thread;
    ~Joiner() {
      *stop = true;
      thread->join();
    }
  } joiner{&stop, &server};

  testsupport::Xvfb x;
  ASSERT_TRUE(x.ok());
  char tmpl[] = "/tmp/tessaly-loginflow-XXXXXX";
  std::string run = mkdtemp(tmpl);
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run).c_str()), 0);
  {
    std::ifstream in(run + "/Servers.cfg", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string servers = ss.str();
    size_t at = servers.find("Port0=17301");
    ASSERT_NE(at, std::string::npos);
    servers.replace(at, 11, "Port0=" + std::to_string(peer.port()));
    std::ofstream(run + "/Servers.cfg", std::ios::binary) << servers;
  }
  Screen s(x.display());
  const Rgb panel{148, 120, 198}, gold{198, 160, 82};
  {
    testsupport::ChildProcess client(CLIENT_PROGRAM, run,
                                     {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                      "PLAT_MESSAGEBOX_ANSWER=yes"});
    ASSERT_TRUE(client.WaitForText("system.log", "first frame presented.", 30000)) << client.Stderr();
    s.beforeInput = [&] { testsupport::WaitForClientInput(client); };
    int ox = 0, oy = 0;
    std::string geometry = s.Output("search --name . getwindowgeometry --shell");
    std::sscanf(geometry.c_str() + geometry.find("X="), "X=%d\nY=%d", &ox, &oy);
    auto click = [&](int gx, int gy, int repeat = 1) {
      s.Run("mousemove " + std::to_string(ox + gx) + " " + std::to_string(oy + gy) + " click --repeat " +
            std::to_string(repeat) + " --delay 120 1");
    };

    // The line list: the form "fwq" with the area's lines.
    Shot px;
    ASSERT_TRUE(s.WaitFor([&](const Shot& p) { return FormShown(p, ox, oy, 40, 60, 440, panel); }, &px))
        << "no line list; window at " << ox << "," << oy;
    EXPECT_GT(TextPixels(px, ox, oy, 40 + 212, 60 + 32, 100, 16), 10) << "no line name";
    // The login art moves right of the line list: the clouds scroll and the leaves fall.
    auto art = [&](const Shot& p) {
      Shot r;
      for (int y = 0; y < 180; ++y)
        for (int x = 500; x < 800; ++x) r.push_back(p[static_cast<size_t>(oy + y) * kW + (ox + x)]);
      return r;
    };
    const Shot artBefore = art(px);
    EXPECT_TRUE(s.WaitFor([&](const Shot& p) { return art(p) != artBefore; }, &px)) << "the login art stands still";
    // The line's load after the probe: "(正常)" in its yellow, not the grey "(未开放)".
    EXPECT_TRUE(s.WaitFor([&](const Shot& p) { return Count(p, ox, oy, 40 + 212, 60 + 32, 210, 16, {255, 216, 0}) > 10; },
                          &px))
        << "no load on the line";
    // The login screen: "开始" opens the account panel.
    click(40 + 12 + 20, 60 + 328 + 8);
    ASSERT_TRUE(s.WaitFor([&](const Shot& p) { return FormShown(p, ox, oy, 20, 440, 304, panel); }, &px))
        << "no account panel";
    EXPECT_GT(TextPixels(px, ox, oy, 20 + 12, 440 + 10, 40, 18), 10) << "no account label";
    click(20 + 60 + 20, 440 + 10 + 6);
    s.Run("type --delay 40 demo");
    click(20 + 60 + 20, 440 + 34 + 6);
    s.Run("type --delay 40 demo1234");
    click(20 + 222 + 20, 440 + 10 + 8);
    // The character selection with the account's character.
    ASSERT_TRUE(s.WaitFor([&](const Shot& p) { return FormShown(p, ox, oy, 120, 60, 396, panel); }, &px))
        << "no character selection" << client.Stderr();
    EXPECT_GT(TextPixels(px, ox, oy, 120 + 72, 60 + 28 + 6, 120, 16), 10) << "no level text in row 1";
    // Row 1's portrait (a face over a robe) and the gold frame of the chosen row.
    EXPECT_TRUE(s.WaitFor(
        [&](const Shot& p) {
          return Count(p, ox, oy, 120 + 12, 60 + 28 + 4, 50, 50, {240, 210, 180}) > 10 &&
                 Count(p, ox, oy, 120 + 8, 60 + 28, 380, 2, {255, 220, 120}) > 300;
        },
        &px))
        << "no portrait or no frame round the chosen row 1";
    // Every character has its portrait: row 2's too.
    EXPECT_GT(Count(px, ox, oy, 120 + 12, 60 + 28 + 62 + 4, 50, 50, {240, 210, 180}), 10) << "no portrait in row 2";
    // Beside the list, the chosen character swings its sword: its face shows
    // (at 600, 140), and nothing of it lies under the list.
    EXPECT_TRUE(s.WaitFor([&](const Shot& p) { return Count(p, ox, oy, 590, 130, 20, 20, {248, 208, 168}) > 100; }, &px))
        << "no character animation beside the list";
    EXPECT_LT(Count(px, ox, oy, 120, 0, 396, 60, {248, 208, 168}), 10) << "the character stands behind the list";
    // Each row shows its character's country flag ("country%d" at 200, 8 of
    // the row): 勇者 of country 1 in red, 药师 of country 2 in green; the
    // chosen row's flag is lit (its second frame, brighter).
    const Rgb red{222, 40, 41}, redLit{255, 73, 74}, green{41, 170, 57}, greenLit{74, 207, 90};
    auto flag = [&](const Shot& p, int row, Rgb colour) {
      return Count(p, ox, oy, 120 + 200 + 7, 60 + 28 + 62 * (row - 1) + 8 + 4, 21, 16, colour);
    };
    EXPECT_TRUE(s.WaitFor([&](const Shot& p) { return flag(p, 1, redLit) > 300 && flag(p, 2, green) > 300; }, &px))
        << "no flags on the rows, or the chosen row's not lit: row 1 lit " << flag(px, 1, redLit) << ", row 2 "
        << flag(px, 2, green);
    // A click on row 2 chooses it: its flag lights and row 1's goes out.
    click(120 + 8 + 300, 60 + 28 + 62 + 20);
    EXPECT_TRUE(s.WaitFor([&](const Shot& p) { return flag(p, 1, red) > 300 && flag(p, 2, greenLit) > 300; }, &px))
        << "the flags did not follow the chosen row: row 1 " << flag(px, 1, red) << ", row 2 lit "
        << flag(px, 2, greenLit);
    // A double click on row 1 chooses it again and enters the (empty) world.
    click(120 + 8 + 300, 60 + 28 + 20, 2);
    ASSERT_TRUE(client.WaitForText("", "game stage entered", 15000)) << client.Stderr();
    // Esc opens the game menu over the world.
    Shot world;
    ASSERT_TRUE(s.WaitFor([&](const Shot& p) { return !FormShown(p, ox, oy, 120, 60, 396, panel); }, &world));
    // The HUD over the world: the bar "Main1" along the bottom, the frame "map" at the top right.
    ASSERT_TRUE(s.WaitFor(
        [&](const Shot& p) { return FormShown(p, ox, oy, 100, 536, 600, gold) && FormShown(p, ox, oy, 640, 0, 160, gold); },
        &world))
        << "no HUD bar and map frame" << client.Stderr();
    // (A click on the empty world first, so the window has the keyboard.)
    bool menu = false;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
      click(700, 500);
      s.Tap("Escape");
      menu = client.WaitForText("", "game menu opened", 5000);
    }
    ASSERT_TRUE(menu) << client.Stderr();
    ASSERT_TRUE(s.WaitFor([&](const Shot& p) { return FormShown(p, ox, oy, 300, 150, 200, gold); }, &px))
        << "no game menu" << client.Stderr();
    EXPECT_GT(TextPixels(px, ox, oy, 300 + 60, 150 + 186, 80, 24), 10) << "no quit button caption";
    // "退出游戏" opens the exit window; its "exit" counts five seconds down
    // and the program ends cleanly.
    click(300 + 60 + 20, 150 + 186 + 10);
    ASSERT_TRUE(client.WaitForText("", "exit window opened (mode 0)", 10000)) << client.Stderr();
    click(240 + 20 + 30, 110 + 232 + 9);
    EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(run);
}

}  // namespace
