// The real client under Xvfb against the sample world's server: the login
// by clicks and typed text, then the base record and map 1 at (1200, 900)
// bring the map on screen centred there with the hero and the sample
// players and its creatures (monsters that stand and walk, the bandit drawn
// as a player, the elder with his name, mark and speech, numbers, a label
// and bar under the mouse, the plot's signs, the fallen sword); a
// map change to map 2 loads it. Leaves drift over map 1, map 2 snows, and
// the server adds and removes an environment effect.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tools/gamepeer/AtmosphereMessages.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/LoginMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "client/src/net/protocol.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;
using worldrun::Grass;
using worldrun::Rgb;
using worldrun::Road;
using worldrun::Screen;
using worldrun::Water;

// The sample's leaves (255, 120, 0), snow flakes (white, fading) and sparks (200, 0, 255).
bool LeafPixel(Rgb p) { return p.r > 230 && p.g > 90 && p.g < 150 && p.b < 40; }
bool SnowPixel(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool SparkPixel(Rgb p) { return p.r > 130 && p.r < 220 && p.g < 40 && p.b > 200; }

TEST(World, MapOneComesOnScreenCentredOnTheHeroAndMapTwoFollows) {
  if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  testsupport::Xvfb x;
  ASSERT_TRUE(x.ok());
  char tmpl[] = "/tmp/tessaly-world-XXXXXX";
  std::string run = mkdtemp(tmpl);
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run + " >/dev/null").c_str()), 0);

  gamepeer::GamePeer peer;
  ASSERT_TRUE(peer.Start());
  {
    // The sample line points at this server.
    std::ifstream in(run + "/Servers.cfg", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string cfg = text.str();
    size_t at = cfg.find("Port0=17301");
    ASSERT_NE(at, std::string::npos);
    cfg.replace(at, 11, "Port0=" + std::to_string(peer.port()));
    std::ofstream(run + "/Servers.cfg", std::ios::binary) << cfg;
  }
  gamepeer::WorldPeer world(&peer);
  gamepeer::WorldPeer::Account demo;
  demo.name = "demo";
  demo.password = "demo1234";
  demo.id = 1001;
  demo.characters.push_back({7, "\xD3\xC2\xD5\xDF", 1, 0, 12, 1, 1, 4000, 0});
  world.AddAccount(demo);
  volatile bool stop = false;
  std::thread server([&] { world.Run(&stop); });
  // The world stops and is joined however the test ends, a failed check
  // included (a thread left running would abort the whole program).
  struct StopWorld {
    volatile bool* stop;
    std::thread* server;
    ~StopWorld() {
      *stop = true;
      if (server->joinable()) server->join();
    }
  } stopWorld{&stop, &server};

  {
    testsupport::ChildProcess client(CLIENT_PROGRAM, run,
                                     {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                      "PLAT_MESSAGEBOX_ANSWER=yes"});
    ASSERT_TRUE(client.WaitForText("", "bActive=1\n", 30000)) << client.Stderr();
    Screen s(x.display());
    s.beforeInput = [&] { testsupport::WaitForClientInput(client); };
    std::string geometry = testsupport::CommandOutput("DISPLAY=" + x.display() + " xdotool search --name . getwindowgeometry --shell 2>/dev/null");
    size_t gx = geometry.find("X="), gy = geometry.find("Y=");
    if (gx != std::string::npos) s.wx = std::atoi(geometry.c_str() + gx + 2);
    if (gy != std::string::npos) s.wy = std::atoi(geometry.c_str() + gy + 2);
    // The line list, then the login panel and the character list (the sample forms' places).
    auto lit = [&](int x0, int y0) {
      Rgb m = s.Mean(x0, y0, 16, 16);
      return m.r + m.g + m.b > 30;
    };
    ASSERT_TRUE(s.WaitFor([&] { return lit(40 + 12, 60 + 328); })) << "no line list";
    Rgb before = s.Mean(120 + 8, 60 + 28, 200, 50);
    s.Click(40 + 12 + 20, 60 + 328 + 10);
    ASSERT_TRUE(s.WaitFor([&] { return lit(20 + 60, 440 + 10); })) << "no login panel";
    s.Click(20 + 60 + 20, 440 + 10 + 8);
    s.Run("xdotool type --delay 40 demo");
    s.Click(20 + 60 + 20, 440 + 34 + 8);
    s.Run("xdotool type --delay 40 demo1234");
    s.Click(20 + 222 + 20, 440 + 10 + 10);
    ASSERT_TRUE(peer.WaitForFrame(64, 4, 30000)) << "no character list asked for\n" << client.Stderr();
    ASSERT_TRUE(s.WaitFor([&] {
      Rgb now = s.Mean(120 + 8, 60 + 28, 200, 50);
      return now.r != before.r || now.g != before.g || now.b != before.b;
    })) << "no character list";
    s.Click(120 + 8 + 100, 60 + 28 + 30, 2);
    ASSERT_TRUE(peer.WaitForFrame(64, 0, 15000)) << "not entered\n" << client.Stderr();
    // The game stage checks the data tables' hooks as it starts: every one has its owner.
    EXPECT_TRUE(client.WaitForText("", "data hooks filled", 15000)) << client.Stderr();
    // The login screen's reveal, then the map's splash and reveal.
    ASSERT_TRUE(testsupport::WaitForStderrCount(client, "stage transition over\n", 2)) << client.Stderr();

    // Map 1 centred on (1200, 900): the road's column 16 (x 1024..1088) at
    // window x 224..288 and its row 18 (y 1152..1216) from window y 552 on.
    ASSERT_TRUE(s.WaitFor([&] { return Road(s.Mean(240, 100, 32, 180)); })) << client.Stderr();
    EXPECT_TRUE(Grass(s.Mean(150, 100, 40, 180)));
    EXPECT_TRUE(Grass(s.Mean(216, 100, 6, 180))) << "left of the road";
    EXPECT_TRUE(Road(s.Mean(226, 100, 6, 180)));
    EXPECT_TRUE(Road(s.Mean(282, 100, 6, 180)));
    EXPECT_TRUE(Grass(s.Mean(292, 100, 6, 180))) << "right of the road";
    // (Left of the HUD bar, which lies over the bottom's middle.)
    EXPECT_TRUE(Grass(s.Mean(20, 540, 60, 8))) << "above the road row";
    EXPECT_TRUE(Road(s.Mean(20, 556, 60, 8)));
    // Leaves drift over map 1: they are there, and they move.
    ASSERT_TRUE(s.WaitFor([&] { return s.Count(LeafPixel) > 20; })) << "no leaves";
    std::vector<Rgb> leaves;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) leaves.push_back(LeafPixel(s.At(x, y)) ? Rgb{1, 0, 0} : Rgb{0, 0, 0});
    EXPECT_TRUE(s.WaitFor([&] {
      int moved = 0;
      for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) moved += (LeafPixel(s.At(x, y)) ? 1 : 0) != leaves[static_cast<size_t>(y * 800 + x)].r;
      return moved > 20;
    })) << "the leaves stand still";

    // The creatures around (1200, 900), window point = map point - (800, 600).
    auto count = [&](auto pred, int x0, int y0, int w, int h) {
      int n = 0;
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += pred(s.At(x, y)) ? 1 : 0;
      return n;
    };
    auto ghoul = [](Rgb p) { return p.r > 100 && p.r < 140 && p.g < 80 && p.b > 120; };
    // The guard stands at (540, 380); the walker goes between x 220 and 270 at y 260.
    ASSERT_TRUE(s.WaitFor([&] { return count(ghoul, 510, 330, 60, 50) > 200; })) << client.Stderr();
    auto walkerX = [&] {
      long sum = 0, n = 0;
      for (int y = 215; y < 262; ++y)
        for (int x = 180; x < 420; ++x)
          if (ghoul(s.At(x, y))) sum += x, ++n;
      return n ? static_cast<int>(sum / n) : -1;
    };
    ASSERT_TRUE(s.WaitFor([&] { return walkerX() > 0; })) << "no walking monster";
    int firstX = walkerX();
    EXPECT_TRUE(s.WaitFor([&] { int x = walkerX(); return x > 0 && std::abs(x - firstX) > 20; })) << "it does not walk";
    // The bandit at (460, 180) is drawn as a player: the green coat of its
    // clothing and the steel blade at its side, never the brown of the
    // sprites in its own folder.
    auto coat = [](Rgb p) { return std::abs(p.r - 60) < 8 && std::abs(p.g - 160) < 8 && std::abs(p.b - 80) < 8; };
    auto blade = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 220; };
    auto brown = [](Rgb p) { return p.r > 130 && p.r < 170 && p.g > 90 && p.g < 130 && p.b < 80; };
    EXPECT_TRUE(s.WaitFor([&] { return count(coat, 445, 115, 30, 45) > 200 && count(blade, 466, 115, 16, 50) > 40; }))
        << "the bandit is not drawn as a player";
    EXPECT_LT(count(brown, 420, 90, 80, 100), 10) << "the bandit shows its own sprite";
    // The plot at (140, 460) shows its durability signs as the server wears and mends it.
    EXPECT_TRUE(s.WaitFor([&] {
      return count([](Rgb p) { return p.r > 220 && p.g < 80 && p.b > 130 && p.b < 190; }, 110, 420, 60, 60) > 10;
    })) << "no sign on the plot";
    // The sword dropped at (490, 310) has fallen and lies there.
    EXPECT_TRUE(s.WaitFor([&] {
      return count([](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 190; }, 475, 285, 30, 32) > 10;
    })) << "no sword on the ground";
    // The elder at (360, 450): his body, his name in green, his quest mark and his speech.
    EXPECT_GT(count([](Rgb p) { return p.b > 150 && p.r < 80 && p.g > 70 && p.g < 110; }, 340, 385, 40, 65), 200);
    EXPECT_TRUE(s.WaitFor([&] { return count([](Rgb p) { return p.g > 200 && p.r < 90 && p.b < 90; }, 300, 345, 120, 30) > 5; }))
        << "no green name";
    EXPECT_GT(count([](Rgb p) { return p.r > 230 && p.g > 180 && p.b < 80; }, 345, 325, 30, 50), 20) << "no quest mark";
    EXPECT_TRUE(s.WaitFor([&] { return count([](Rgb p) { return p.r > 180 && p.g > 160 && p.g < 200 && p.b > 100 && p.b < 140; }, 250, 200, 220, 140) > 40; }, 20000))
        << "no speech bubble";
    // Numbers rise over the guard.
    EXPECT_TRUE(s.WaitFor([&] { return count([](Rgb p) { return p.r > 220 && p.g > 200 && p.b > 200; }, 480, 230, 120, 100) > 10 ||
                                       count([](Rgb p) { return p.r > 220 && p.g < 90 && p.b < 90; }, 480, 230, 120, 100) > 10; }))
        << "no combat numbers";
    // Pointed at, the guard shows its label and a red bar (hostile).
    s.Run("xdotool mousemove " + std::to_string(s.wx + 540) + " " + std::to_string(s.wy + 360));
    EXPECT_TRUE(s.WaitFor([&] { return count([](Rgb p) { return p.r > 230 && p.g < 40 && p.b < 40; }, 515, 318, 50, 12) > 15; }))
        << "no hit-point bar";
    // The client asked each monster's details once and nothing was missing.
    std::map<uint32_t, int> asked;
    for (const gamepeer::Frame& f : peer.Received()) {
      uint32_t id = 0;
      if (gamepeer::ReadIdRequest(f, 67, 1, &id)) ++asked[id];
    }
    EXPECT_EQ(asked, (std::map<uint32_t, int>{{501, 1}, {502, 1}, {503, 1}}));

    // The players: the hero (blue coat) at the centre (400, 300), the
    // mounted host (red coat over a grey horse) at (620, 260), the walker
    // going from (500, 220) to (640, 420); names, titles and family lines above.
    auto blueCoat = [&](int x, int y) {
      Rgb m = s.Mean(x - 5, y - 55, 10, 25);
      return m.b > 150 && m.r < 110;
    };
    ASSERT_TRUE(s.WaitFor([&] { return blueCoat(400, 300); })) << "no hero\n" << client.Stderr();
    ASSERT_TRUE(s.WaitFor([&] { return blueCoat(640, 420); })) << "the walker did not arrive\n" << client.Stderr();
    EXPECT_FALSE(blueCoat(500, 220)) << "the walker left its start";
    EXPECT_TRUE(s.WaitFor([&] {
      Rgb coat = s.Mean(615, 260 - 20 - 55, 10, 25), horse = s.Mean(600, 225, 40, 10);
      return coat.r > 150 && coat.b < 120 && horse.r > 160 && horse.b > 160;
    })) << "no mounted host";
    auto countNear = [&](int x0, int y0, int w, int h, Rgb c) {
      int n = 0;
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
          Rgb p = s.At(x, y);
          n += std::abs(p.r - c.r) < 12 && std::abs(p.g - c.g) < 12 && std::abs(p.b - c.b) < 12;
        }
      return n;
    };
    // Above the hero: the family line (100, 180, 255) and the title (255, 220, 120).
    EXPECT_TRUE(s.WaitFor([&] {
      return countNear(320, 150, 160, 70, {100, 180, 255}) > 20 && countNear(320, 150, 160, 70, {255, 220, 120}) > 20;
    })) << "no family line or title above the hero";
    EXPECT_GT(countNear(330, 150, 140, 70, {255, 255, 255}), 20) << "no name above the hero";
    // Each created player asked for its ride once, each player for its details once.
    auto requests = [&](uint8_t sub, uint32_t id) {
      int n = 0;
      for (const gamepeer::Frame& f : peer.Received())
        if (f.main == 65 && f.sub == sub && f.body.size() >= 4 && GetU32(f.body.data()) == id) ++n;
      return n;
    };
    for (uint32_t id : {7u, 1001u, 1002u, 1003u}) {
      EXPECT_EQ(requests(98, id), 1) << id;
      EXPECT_EQ(requests(2, id), 1) << id;
    }
    // The second position token: the hero reports under the first.
    gamepeer::Frame report;
    ASSERT_TRUE(peer.WaitForFrame(65, 6, 15000, &report)) << client.Stderr();
    gamepeer::PositionReport r;
    ASSERT_TRUE(gamepeer::ReadPositionReport(report, &r));
    EXPECT_EQ(r.id, 7u);
    EXPECT_EQ(r.x, 1200);
    EXPECT_EQ(r.y, 900);
    EXPECT_EQ(r.token, 5001);

    // Map 2 at (640, 480): its road column 6 at window x 144..208, row 7 at
    // y 268..332, the lake from (656, 524) on.
    gamepeer::MapChange two;
    two.mapIndex = 2, two.x = 640, two.y = 480;
    const int reveals = testsupport::StderrCount(client, "stage transition over\n");
    ASSERT_TRUE(peer.Send(64, 18, gamepeer::MapChangeBody(two)));
    ASSERT_TRUE(testsupport::WaitForStderrCount(client, "stage transition over\n", reveals + 1)) << client.Stderr();
    ASSERT_TRUE(s.WaitFor([&] { return Water(s.Mean(720, 540, 70, 50)); })) << client.Stderr();
    EXPECT_TRUE(Road(s.Mean(160, 20, 32, 200)));
    EXPECT_TRUE(Road(s.Mean(430, 280, 60, 40)));  // beside the hero, left of the reward countdown
    EXPECT_TRUE(Grass(s.Mean(40, 20, 80, 200)));
    // Map 2 snows: white pixels keep appearing where there were none; its
    // map has no leaves. Counted over open ground left of the hero and
    // above the chat: names stand still there, while the HUD's columns and
    // the chat have lines and blinking buttons of their own.
    std::vector<bool> lastWhite;
    auto newWhite = [&] {
      std::vector<bool> now(800 * 600);
      int appeared = 0;
      for (int y = 60; y < 330; ++y)
        for (int x = 40; x < 480; ++x) {
          size_t i = static_cast<size_t>(y * 800 + x);
          now[i] = SnowPixel(s.At(x, y));
          appeared += now[i] && !lastWhite.empty() && !lastWhite[i];
        }
      bool first = lastWhite.empty();
      lastWhite.swap(now);
      return first ? -1 : appeared;
    };
    newWhite();
    EXPECT_TRUE(s.WaitFor([&] { return newWhite() > 40; })) << "no snow";
    EXPECT_LT(s.Count(LeafPixel), 5);

    // The server adds an environment effect (sparks scattered over the view) and removes it.
    gamepeer::EnvironmentEffect sparks;
    sparks.type = 1;
    ASSERT_TRUE(peer.Send(gamepeer::kMainEnvironment, gamepeer::kEnvironmentAdd, gamepeer::EnvironmentEffectBody(sparks)));
    EXPECT_TRUE(s.WaitFor([&] { return s.Count(SparkPixel) > 30; })) << "no effect";
    ASSERT_TRUE(peer.Send(gamepeer::kMainEnvironment, gamepeer::kEnvironmentRemove, gamepeer::EnvironmentEffectBody(sparks)));
    EXPECT_TRUE(s.WaitFor([&] { return s.Count(SparkPixel) == 0; })) << "the effect stays";
    // The server stops the snow (64/71 with an empty kind).
    gamepeer::WeatherChange clear;
    clear.kind = 2;
    ASSERT_TRUE(peer.Send(64, gamepeer::kSubWeather, gamepeer::WeatherChangeBody(clear)));
    lastWhite.clear();
    EXPECT_TRUE(s.WaitFor([&] {
      int appeared = newWhite();
      return appeared >= 0 && appeared <= 5;
    })) << "still snowing";
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
  }
  stop = true;
  server.join();
  peer.Stop();
  fs::remove_all(run);
}

}  // namespace
