// The pet bank in the real client under Xvfb against the sample world's
// server: the improvement scene gives pets and stores two in the bank, 78/46
// opens the bank, its "cw" button shows the pet window beside it, and a
// double click on a carried pet asks to deposit it (78/45 of 10 bytes); the
// pet enters the bank's list only when the server's 78/45 comes back. Then
// the fusion page (135/0): mode 2, two pets from the chooser, "start" and the
// box's OK send 135/3 {main, second, 0}; leaving the page had sent 135/1.
// One client start for both: the fusion needs the scene's pets and money.
#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/PetImproveMessages.h"
#include "tools/sampledata/PetImproveForms.h"

namespace {

bool Near(worldrun::Rgb m, int r, int g, int b) {
  return std::abs(m.r - r) < 16 && std::abs(m.g - g) < 16 && std::abs(m.b - b) < 16;
}

TEST(PetImprove, TheBankDepositsOnTheServersWordAndFusionSendsItsRequest) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  gamepeer::PetImproveScene scene;
  scene.Give(&w.peer, 7);
  w.peer.Send(78, 46, {});
  // The bank's "cw" button opens the pet window (the fusion page the scene opened gives way).
  const int bx = sampledata::kCwbankX, by = sampledata::kCwbankY;
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(bx + 10 + 16, by + 24 + 16), 220, 60, 60); })) << w.client->Stderr();
  s.Click(bx + 10 + 30, by + 104 + 9);
  const int x0 = sampledata::kSuicongX, y0 = sampledata::kSuicongY;
  const int ex = x0 + sampledata::SuicongEntryX(1) + 16, ey = y0 + sampledata::SuicongEntryY(1) + 16;
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(ex, ey), 220, 60, 60); })) << w.client->Stderr();
  uint32_t first = 0;
  s.Click(ex, ey, 2);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    if (f.main != 78 || f.sub != 45 || f.body.size() != 10 || f.body[4] != 0 || f.body[5] != 1) return false;
    first = GetU32(f.body.data());
    return true;
  }, 5000)) << w.client->Stderr();
  // Nothing moves until the server answers: the bank's third place stays empty, then takes the fox.
  const int tx = bx + 10 + 36 * 2 + 16, ty = by + 24 + 16;
  ASSERT_TRUE(s.Shot());
  EXPECT_FALSE(Near(s.At(tx, ty), 220, 60, 60));
  w.peer.Send(78, 45, gamepeer::BankTransferBody(first, 0, 1, first));
  EXPECT_TRUE(s.WaitFor([&] { return Near(s.At(tx, ty), 220, 60, 60); }, 5000)) << w.client->Stderr();
  // The fusion page the scene opened was left for the pet window: the server heard 135/1.
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) { return f.main == 135 && f.sub == 1; }, 2000));

  // Fusion, mode 2 ("btn3"): the two phoenixes of one bloodline; OK sends 135/3 {main, second, 0}.
  s.Click(bx + 250 + 7, by + 4 + 7);  // the bank's "close"
  const int fx = sampledata::kPetPageX, fy = sampledata::kPetPageY;
  // The fusion page takes the pet window's place: its first entry (the fox) goes.
  const int e1x = fx + sampledata::SuicongEntryX(1) + 16, e1y = fy + sampledata::SuicongEntryY(1) + 16;
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(e1x, e1y), 220, 60, 60); }, 5000)) << "no pet window";
  w.peer.Send(135, 0, {});
  ASSERT_TRUE(s.WaitFor([&] { return !Near(s.At(e1x, e1y), 220, 60, 60); }, 5000)) << "no fusion page";
  s.Click(fx + 10 + 54 * 2 + 26, fy + 24 + 9);
  const uint32_t base = 7 | 0x20000000;
  auto choose = [&](int slotX, int entry) {
    s.Click(fx + slotX + 16, fy + 50 + 16);
    const int cx = sampledata::kCwlistX + 10 + 36 * (entry - 1) + 16, cy = sampledata::kCwlistY + 10 + 16;
    ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(cx, cy), 60, 200, 80); }, 5000)) << "no chooser";
    s.Click(cx, cy);
    s.Click(sampledata::kCwlistX + 100 + 25, sampledata::kCwlistY + 100 + 9);
  };
  choose(20, 2);  // 火凤, the main pet
  // The main pet sits in its slot (the pointer is away at the chooser's "yes").
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(fx + 20 + 16, fy + 50 + 16), 60, 200, 80); }, 5000)) << "no main pet";
  choose(80, 3);  // 亡凤, the second
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(fx + 80 + 16, fy + 50 + 16), 60, 200, 80); }, 5000)) << "no second pet";
  s.Click(fx + 80 + 30, fy + 280 + 9);  // "start"
  // The confirmation box's "确定", pressed until the box has come up and answered.
  gamepeer::Frame fusion;
  bool sent = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!sent && std::chrono::steady_clock::now() < end) {
    s.Click(250 + 51 + 40, 230 + 100 + 9);  // style 2 moves "确定" to 51
    sent = worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
      if (f.main != 135 || f.sub != 3) return false;
      fusion = f;
      return true;
    }, 500);
  }
  ASSERT_TRUE(sent) << w.client->Stderr();
  ASSERT_EQ(fusion.body.size(), 12u);
  EXPECT_EQ(GetU32(fusion.body.data()), base + 3);
  EXPECT_EQ(GetU32(fusion.body.data() + 4), base + 4);
  EXPECT_EQ(GetU32(fusion.body.data() + 8), 0u);
}

}  // namespace
