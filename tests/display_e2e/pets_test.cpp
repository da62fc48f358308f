// The pets in the real client under Xvfb against the sample world's server:
// the three sample pets arrive as the chat word "演示 宠物" brings them (sent
// by the test: xdotool types no Chinese), the pet window lists their icons
// in their colours and shows the first (78/50), whose free points go once by
// themselves (78/44 of 14 bytes), and "参战" summons it (78/14).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/PetMessages.h"
#include "tools/sampledata/PetForms.h"

namespace {

bool Near(worldrun::Rgb m, int r, int g, int b) {
  return std::abs(m.r - r) < 16 && std::abs(m.g - g) < 16 && std::abs(m.b - b) < 16;
}

int CountFrames(gamepeer::GamePeer& peer, uint8_t sub, size_t size, uint32_t id) {
  int n = 0;
  for (const gamepeer::Frame& f : peer.Received())
    n += f.main == 78 && f.sub == sub && f.body.size() == size && GetU32(f.body.data()) == id ? 1 : 0;
  return n;
}

TEST(Pets, TheWindowListsThePetsAndSummonsTheShownOne) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  gamepeer::PetScene scene;
  scene.Give(&w.peer, 7);
  const std::vector<gamepeer::PetRecord> pets = gamepeer::PetScene::SamplePets(7);
  const int x0 = sampledata::kSuicongX, y0 = sampledata::kSuicongY;
  const int colours[3][3] = {{220, 60, 60}, {60, 200, 80}, {60, 90, 220}};
  ASSERT_TRUE(s.WaitFor([&] {
    for (int i = 0; i < 3; ++i) {
      const worldrun::Rgb m = s.At(x0 + sampledata::SuicongEntryX(i + 1) + 16, y0 + sampledata::SuicongEntryY(i + 1) + 16);
      if (!Near(m, colours[i][0], colours[i][1], colours[i][2])) return false;
    }
    return true;
  })) << w.client->Stderr();
  // The fourth place is empty: no icon colour there.
  const worldrun::Rgb empty = s.At(x0 + sampledata::SuicongEntryX(4) + 16, y0 + sampledata::SuicongEntryY(4) + 16);
  for (const auto& c : colours) EXPECT_FALSE(Near(empty, c[0], c[1], c[2]));

  // The first pet is shown: the server hears of it, and its five points go by themselves, once.
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return f.main == 78 && f.sub == 50 && f.body.size() == 4 && GetU32(f.body.data()) == pets[0].id;
  }, 5000));
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return f.main == 78 && f.sub == 44 && f.body.size() == 14 && GetU32(f.body.data()) == pets[0].id;
  }, 5000));

  // "参战": 78/14 for the shown pet.
  s.Click(x0 + 10 + 20, y0 + 246 + 9);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return f.main == 78 && f.sub == 14 && f.body.size() == 4 && GetU32(f.body.data()) == pets[0].id;
  }, 5000));
  EXPECT_EQ(CountFrames(w.peer, 50, 4, pets[1].id), 0);
}

}  // namespace
