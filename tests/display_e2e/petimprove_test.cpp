// The pet bank in the real client under Xvfb against the sample world's
// server: the improvement scene gives pets and stores two in the bank, 78/46
// opens the bank, its "cw" button shows the pet window beside it, and a
// double click on a carried pet asks to deposit it (78/45 of 10 bytes); the
// pet enters the bank's list only when the server's 78/45 comes back.
#include <gtest/gtest.h>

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

TEST(PetImprove, TheBankDepositsACarriedPetWhenTheServerAnswers) {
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
}

}  // namespace
