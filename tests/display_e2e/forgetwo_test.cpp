// The second forging set in the real client under Xvfb, the sample world's
// server answering as it does in the demonstration: the demonize window
// (level 4, advanced stones, target level typed), the identify window
// repeating towards typed attribute targets, and the stone exchange window
// holding the typed count to the stones carried. One client start; the
// windows are opened by the server's messages one after the other.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ForgeTwoMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ForgeForms.h"
#include "tools/sampledata/ForgeTwoForms.h"

namespace {

namespace gp = gamepeer;
using Clock = std::chrono::steady_clock;

// The forging forms open at (120, 90); their bag panel's first cell sits at
// (266, 48) within them. Cell c of the bag (0-based, page 1) is n = c + 1.
constexpr int kFx = sampledata::kForgeFormX, kFy = sampledata::kForgeFormY;
int CellX(int cell) { return kFx + sampledata::BagCellX(sampledata::kForgeBagX, cell + 1) + 16; }
int CellY(int cell) { return kFy + sampledata::BagCellY(sampledata::kBagCellsY, cell + 1) + 16; }
// The shared message box "messagebox" at (250, 230): with two buttons its
// "queding" (80 x 18) moves to x 51 of the box, y 100.
constexpr int kOkX = 250 + 51 + 40, kOkY = 230 + 100 + 9;

constexpr uint16_t kSwordCell = 14, kIdentifyCell = 16;

// Whether the server holds at least n frames main/sub within ms.
bool CountReaches(gp::GamePeer& peer, uint8_t main, uint8_t sub, size_t n, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  do {
    if (gp::CountFrames(peer.Received(), main, sub) >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < end);
  return false;
}

// The mean colour of bag cell c in a forging form's panel.
worldrun::Rgb Cell(const worldrun::Screen& s, int cell) { return s.Mean(CellX(cell) - 16, CellY(cell) - 16, 32, 32); }

TEST(ForgeTwo, DemonizeRepeatsIdentifyMeetsItsTargetsAndStonesAreHeldToTheBag) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The demonstration's sword at level 4, advanced stones, the sword to
  // identify with its charms and twelve time stones, on page 1 of the bag.
  std::vector<gp::WireItem> items;
  auto add = [&](uint32_t serial, uint32_t templateId, uint16_t cell, uint16_t count) {
    gp::WireItem it;
    it.serial = serial, it.templateId = templateId, it.place = 245, it.cell = cell, it.count = count;
    it.durability = it.maxDurability = 3000;
    items.push_back(it);
    return &items.back();
  };
  add(gp::kWorldDemonSwordSerial, 9801, kSwordCell, 1)->demonLevel = 4;
  add(9707, 43162, 15, 60);
  add(gp::kWorldIdentifySwordSerial, 9831, kIdentifyCell, 1);
  add(9710, 9860, 17, 10);
  add(9711, 37028, 18, 12);
  // Each identification uses up its charm, and an identified sword takes
  // only the re-identify charm: the second identification needs one.
  add(gp::kWorldSecondIdentifyCharmSerial, 37235, 19, 5);
  ASSERT_TRUE(w.peer.Send(73, 1, gp::ItemRecords(items)));
  ASSERT_TRUE(w.peer.Send(73, 5, gp::Money(5000000)));

  // The pointer rests over the work area's hint while cells are compared.
  auto rest = [&] {
    s.Run("xdotool mousemove " + std::to_string(s.wx + kFx + 150) + " " + std::to_string(s.wy + kFy + 70));
  };

  // ---- Demonize: the sword, "advstone" ticked, "lvdest" 25, "开始" and OK.
  rest();
  ASSERT_TRUE(s.Shot());
  worldrun::Rgb before = Cell(s, kSwordCell);
  ASSERT_TRUE(w.peer.Send(127, 6, {}));
  ASSERT_TRUE(s.WaitFor([&] { return Cell(s, kSwordCell) != before; })) << "no demonize window\n" << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(5));
  // The sword leaves its cell for the window's slot.
  before = Cell(s, kSwordCell);
  s.Click(CellX(kSwordCell), CellY(kSwordCell), 2);
  rest();
  ASSERT_TRUE(s.WaitFor([&] { return Cell(s, kSwordCell) != before; }))
      << "the sword stayed in its cell\n" << w.client->Stderr();
  s.Click(kFx + 200 + 7, kFy + 186 + 7);  // advstone
  s.Click(kFx + 90 + 20, kFy + 186 + 8);  // lvdest
  s.Type("25");
  s.WaitForFrames(2);
  s.Click(kFx + 90 + 30, kFy + 310 + 9);  // 开始: the confirm box
  s.WaitForFrames(3);
  const auto confirmed = Clock::now();
  s.Click(kOkX, kOkY);
  gp::Frame first;
  ASSERT_TRUE(w.peer.WaitForFrame(127, 1, 20000, &first)) << w.client->Stderr();
  EXPECT_GE(Clock::now() - confirmed, std::chrono::milliseconds(2900)) << "the bar runs 3000 ms first";
  gp::DemonizeRequest d;
  ASSERT_TRUE(gp::ReadDemonizeRequest(first, &d)) << "length " << first.body.size();
  EXPECT_EQ(d.equipment, gp::kWorldDemonSwordSerial);
  EXPECT_EQ(d.stone, 0u);
  EXPECT_EQ(d.advanced, 1);
  // The server's 127/3 {0} and 73/61 (level 5, then 6) start the next
  // passes towards the target by themselves: no box, no click.
  ASSERT_TRUE(CountReaches(w.peer, 127, 1, 3, 30000)) << "the passes stopped\n" << w.client->Stderr();
  for (const gp::Frame& f : w.peer.Received())
    if (f.main == 127 && f.sub == 1) {
      ASSERT_TRUE(gp::ReadDemonizeRequest(f, &d));
      EXPECT_EQ(d.equipment, gp::kWorldDemonSwordSerial);
      EXPECT_EQ(d.advanced, 1);
    }
  // The bag panel's "Close" ends the window: the server hears 127/4.
  s.Click(kFx + sampledata::kForgeBagX + 220 + 8, kFy + sampledata::kBagCellsY - 44 + 8);
  ASSERT_TRUE(w.peer.WaitForFrame(127, 4, 15000)) << w.client->Stderr();

  // ---- Identify: the sword (base values 10), every target 12: the first
  // record (11) asks again without a box, the second (12) meets them.
  ASSERT_TRUE(w.peer.Send(138, 0, {}));
  rest();
  ASSERT_TRUE(s.WaitForFrames(10));
  before = Cell(s, kIdentifyCell);
  s.Click(CellX(kIdentifyCell), CellY(kIdentifyCell), 2);
  rest();
  ASSERT_TRUE(s.WaitFor([&] { return Cell(s, kIdentifyCell) != before; }))
      << "the sword to identify stayed in its cell\n" << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(5));
  const worldrun::Rgb emptied = Cell(s, kIdentifyCell);
  for (int i = 0; i < 5; ++i) {
    s.Click(kFx + 90 + 32 * i + 15, kFy + 160 + 8);
    s.Type("12");
  }
  s.WaitForFrames(2);
  s.Click(kFx + 90 + 30, kFy + 310 + 9);  // 开始: the confirm box
  s.WaitForFrames(3);
  s.Click(kOkX, kOkY);
  ASSERT_TRUE(CountReaches(w.peer, 73, 72, 2, 30000)) << "no second identification\n" << w.client->Stderr();
  // Met: no third request after a full bar, and the sword is back in its cell.
  EXPECT_FALSE(CountReaches(w.peer, 73, 72, 3, 5000));
  rest();
  EXPECT_TRUE(s.WaitFor([&] { return Cell(s, kIdentifyCell) != emptied; })) << "the identified sword did not come back";
  s.Click(kFx + sampledata::kForgeBagX + 220 + 8, kFy + sampledata::kBagCellsY - 44 + 8);
  ASSERT_TRUE(w.peer.WaitForFrame(138, 1, 15000)) << w.client->Stderr();

  // ---- Stones: the count field has the focus; 50 becomes the 12 carried.
  constexpr int kSx = sampledata::kForgeTwoX, kSy = sampledata::kForgeTwoY;
  ASSERT_TRUE(w.peer.Send(124, 0, {}));
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Type("50");
  s.WaitForFrames(3);
  // A refusal leaves the window open: its "兑换" still asks.
  ASSERT_TRUE(w.peer.Send(124, 2, {1}));
  s.WaitForFrames(2);
  s.Click(kSx + 20 + 30, kSy + 100 + 9);
  gp::Frame stones;
  ASSERT_TRUE(w.peer.WaitForFrame(124, 1, 15000, &stones)) << w.client->Stderr();
  ASSERT_EQ(stones.body.size(), 1u);
  EXPECT_EQ(stones.body[0], 12);
}

}  // namespace
