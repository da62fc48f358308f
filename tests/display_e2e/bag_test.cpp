// The bag in the real client under Xvfb, against the sample world's server:
// the bag key opens it with the entered items, resting on a weapon shows its
// tooltip beside the worn one's, a double click uses the potion, drags by
// xdotool move items (after a ground click, without walking the hero), and
// the warehouse the server opens stores a double-clicked bag item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/sampledata/BagForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

constexpr uint32_t kBagSword = 9020;  // a second 长剑, in the bag

// The middle of a bag cell (1..42) of a form at (formX, formY) whose grid starts at (gridX, gridY).
int CellX(int formX, int gridX, int n) { return formX + sampledata::BagCellX(gridX, n) + 16; }
int CellY(int formY, int gridY, int n) { return formY + sampledata::BagCellY(gridY, n) + 16; }
int BagX(int n) { return CellX(sampledata::kBagX, sampledata::kBagCellsX, n); }
int BagY(int n) { return CellY(sampledata::kBagY, sampledata::kBagCellsY, n); }

bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 12 && std::abs(p.g - g) < 12 && std::abs(p.b - b) < 12; }
// The tooltip's pale yellow over the map.
// The inside of an item tooltip's frame: deep blue (the bag's own ground is
// a greyer blue).
bool TipInside(Rgb p) { return p.b > 60 && p.r < 70 && p.g < 70 && p.b > p.r + 40; }

class BagRun {
 public:
  explicit BagRun(worldrun::WorldRun& w) : w_(w), s_(*w.screen) {}
  // Double clicks until the server has a frame that passes the test.
  bool DoubleClickUntil(int x, int y, const std::function<bool(const gp::Frame&)>& test) const {
    return s_.DoubleClickUntil(x, y, [&] { return worldrun::ReceivedWithin(w_.peer, test, 10000); });
  }

 private:
  worldrun::WorldRun& w_;
  worldrun::Screen& s_;
};

TEST(Bag, ItemsAreShownUsedDraggedAndStoredByMouse) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  BagRun bag(w);
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();
  // A second sword in the bag, on cell 14 (slot 13), beside the worn one.
  gp::WireItem sword;
  sword.serial = kBagSword, sword.templateId = 1001, sword.cell = 13, sword.count = 1;
  sword.durability = sword.maxDurability = 4000;
  ASSERT_TRUE(w.peer.Send(73, 1, gp::ItemRecords({sword})));

  // The bag key opens the bag on page 1: the potions in cells 1 and 8.
  auto potionShown = [&] { return Near(s.At(BagX(1), BagY(1)), 160, 120, 90) && Near(s.At(BagX(8), BagY(8)), 160, 120, 90); };
  ASSERT_FALSE(s.Shot() && potionShown());
  for (int attempt = 0; attempt < 3 && !potionShown(); ++attempt) {
    s.Tap("b");
    s.WaitFor(potionShown, 10000);
  }
  ASSERT_TRUE(potionShown()) << "no bag with its potions";

  // Resting on the bag's sword shows its tooltip left of the cell and the
  // worn sword's to the right of it (the cell's right edge plus 200).
  const int tipX = BagX(14) + 16;
  auto tipIn = [&](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < 600; y += 2)
      for (int x = x0; x < x1; x += 2) n += TipInside(s.At(x, y));
    return n;
  };
  ASSERT_TRUE(s.Shot());
  const int leftBefore = tipIn(tipX - 150, tipX - 20), rightBefore = tipIn(tipX + 20, tipX + 190);
  bool tips = false;
  for (int attempt = 0; attempt < 3 && !tips; ++attempt) {
    s.MoveTo(BagX(14) + 40, BagY(14) + 120);
    s.WaitForFrames(2);
    s.MoveTo(BagX(14), BagY(14));
    tips = s.WaitFor([&] { return tipIn(tipX - 150, tipX - 20) > leftBefore + 800 && tipIn(tipX + 20, tipX + 190) > rightBefore + 800; },
                     10000);
  }
  EXPECT_TRUE(tips) << "no tooltip with the worn sword's beside it";

  // A double click on the potion uses it (the automatic rule uses it with flag 1);
  // a potion is used only below full HP.
  ASSERT_TRUE(w.peer.Send(64, 12, gp::Vitals(7, 500, 1000, 100, 100)));
  EXPECT_TRUE(bag.DoubleClickUntil(BagX(1), BagY(1), [](const gp::Frame& f) {
    gp::UseItemRequest use;
    return gp::ReadUseItem(f, &use) && use.flag == 0 && use.serial == gp::kWorldPotionSerial;
  })) << w.client->Stderr();

  // A click on open ground beside the bag walks the hero; the drags inside
  // the bag after it walk it nowhere.
  s.Click(520, 60);
  gp::MoveLeg leg;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadMoveLeg(f, &leg); }, 15000))
      << "the ground click did not walk";
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
    gp::ActionRequest stop;
    return gp::ReadActionRequest(f, &stop) && stop.action == 0 && stop.x == leg.toX && stop.y == leg.toY;
  }, 20000)) << "no arrival";
  const size_t beforeDrags = w.peer.Received().size();

  // The ore (cell 6) dragged to the empty cell 20 moves to slot 19.
  s.Drag(BagX(6), BagY(6), BagX(20), BagY(20));
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    gp::ItemMoveReport move;
    return gp::ReadItemMove(f, &move) && move.serial == 9007 && move.toCell == 19;
  }, 15000)) << "no 73/46";
  // The stone (cell 2) dragged onto the letter (cell 3) swaps them.
  s.Drag(BagX(2), BagY(2), BagX(3), BagY(3));
  gp::Frame swap;
  ASSERT_TRUE(w.peer.WaitForFrame(73, 54, 15000, &swap)) << w.client->Stderr();
  gp::ItemSwapRequest swapped;
  ASSERT_TRUE(gp::ReadItemSwap(swap, &swapped));
  EXPECT_EQ(swapped.serial, 9003u);
  EXPECT_EQ(swapped.otherSerial, 9004u);
  std::vector<gp::Frame> sinceDrags = w.peer.Received();
  for (size_t i = beforeDrags; i < sinceDrags.size(); ++i)
    EXPECT_FALSE(gp::ReadMoveLeg(sinceDrags[i], &leg)) << "a drag inside the bag walked the hero";

  // The bag closes; the warehouse the server opens stores the second potion stack.
  for (int attempt = 0; attempt < 3 && potionShown(); ++attempt) {
    s.Tap("b");
    s.WaitFor([&] { return !potionShown(); }, 10000);
  }
  ASSERT_TRUE(w.peer.Send(76, 0, gp::BankOpen()));
  const int panelX = sampledata::kBankPanelX + sampledata::kBagCellsX;
  const int px = CellX(sampledata::kBankX, panelX, 8), py = CellY(sampledata::kBankY, sampledata::kBagCellsY, 8);
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(px, py), 160, 120, 90); }, 15000)) << "no warehouse";
  EXPECT_TRUE(bag.DoubleClickUntil(px, py, [](const gp::Frame& f) {
    return f.main == 76 && f.sub == 2 && f.body.size() >= 4 && GetU32(f.body.data()) == 9009;
  })) << w.client->Stderr();
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
