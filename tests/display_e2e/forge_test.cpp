// The forging windows in the real client under Xvfb against the sample
// world's server, one client start: the server's 117/0 opens the soul-bind
// window; the blade double-clicked in its bag panel goes into the slot, the
// one-day unbinding time is chosen from its list, "开始" and OK send 117/1
// {serial, 1} only after the three-second bar; the server binds it. With the
// hero in the work stance the inlay tab opens the inlay window in the bind
// window's place at once, without the bind window's close message. The star
// window sends three gems and a lucky stone in slot order, and with "combo"
// ticked and target 8 upgrades the five-star blade by itself to 8 stars.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ForgeMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ForgeForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

constexpr uint32_t kBlade = 47430;  // 玄铁刀 (bind kind 2) in bag cell 21 of page 1
constexpr uint16_t kBladeCell = 20;
constexpr uint32_t kRopes = 47431;  // 20 binding ropes in the next cell
constexpr uint32_t kStarGems = 47432, kLucky = 47433;  // 30 升星宝石, a 幸运宝石 (luck 10) after them
constexpr int kFormX = sampledata::kForgeFormX, kFormY = sampledata::kForgeFormY;

// A point inside a component of a forging form (form-relative x, y).
struct Point {
  int x, y;
};
Point In(int x, int y) { return {kFormX + x, kFormY + y}; }
// The centre of bag cell n (1..42) of a forging form's bag panel.
Point Cell(int n) {
  return In(sampledata::BagCellX(sampledata::kForgeBagX, n) + 16, sampledata::BagCellY(sampledata::kBagCellsY, n) + 16);
}
// The tab strip's row of a tab (0..14).
Point Tab(int tab) {
  return In(sampledata::kForgeTabX + sampledata::kForgeTabW / 2,
            sampledata::kForgeTabY + sampledata::kForgeTabStep * tab + sampledata::kForgeTabH / 2);
}

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8; }
bool Highlight(Rgb p) { return p.r > 200 && p.g > 180 && p.b < 120; }  // the own tab's caption (255, 230, 80)

int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}
int TabHighlight(const worldrun::Screen& s, int tab) {
  const Point p = Tab(tab);
  return CountIn(s, p.x - sampledata::kForgeTabW / 2, p.y - sampledata::kForgeTabH / 2, sampledata::kForgeTabW,
                 sampledata::kForgeTabH, Highlight);
}

bool Sent(gp::GamePeer& peer, uint8_t main, uint8_t sub) {
  for (const gp::Frame& f : peer.Received())
    if (f.main == main && f.sub == sub) return true;
  return false;
}

TEST(Forge, SoulBindingTheInlayWindowInItsPlaceAndStarUpgradesByClicks) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The blade arrives and the server opens the soul-bind window: its own tab
  // is the highlighted one.
  gp::WireItem blade;
  blade.serial = kBlade, blade.templateId = 1161, blade.cell = kBladeCell;
  blade.durability = blade.maxDurability = 3000;
  gp::WireItem ropes;
  ropes.serial = kRopes, ropes.templateId = 35048, ropes.cell = kBladeCell + 1, ropes.count = 20;
  w.peer.Send(73, 1, gp::ItemRecords({blade, ropes}));
  w.peer.Send(gp::kBindMain, 0, {});
  ASSERT_TRUE(s.WaitFor([&] { return TabHighlight(s, 4) > 10; })) << "no soul-bind window\n" << w.client->Stderr();

  // A double click on the blade's cell puts it into the slot: it leaves the
  // cell and the hint changes.
  const Point cell = Cell(kBladeCell + 1);
  const Rgb cellBefore = s.Mean(cell.x - 12, cell.y - 12, 24, 24);
  const Point hint = In(90, 40);
  const Rgb hintBefore = s.Mean(hint.x, hint.y, 160, 60);
  s.Click(cell.x, cell.y, 2);
  ASSERT_TRUE(s.WaitForChange(cell.x - 12, cell.y - 12, 24, 24, cellBefore)) << "the blade stays in its cell";
  EXPECT_TRUE(s.WaitForChange(hint.x, hint.y, 160, 60, hintBefore)) << "no new hint";

  // The time list: its third row, one day.
  const Point chooser = In(222 + 9, 186 + 9);
  const Point list = In(90, 204);
  const Rgb listBefore = s.Mean(list.x, list.y, 160, 60);
  s.Click(chooser.x, chooser.y);
  ASSERT_TRUE(s.WaitForChange(list.x, list.y, 160, 60, listBefore)) << "no time list";
  const Point row = In(92 + 40, 204 + 15 * 2 + 7);
  const Point needed = In(90, 170);
  const Rgb neededBefore = s.Mean(needed.x, needed.y, 130, 14);  // "num1", its count centred
  s.Click(row.x, row.y);
  // One day needs two ropes, not the eight of seven days.
  EXPECT_TRUE(s.WaitForChange(needed.x, needed.y, 130, 14, neededBefore)) << "the rope count stays";

  // "开始", then OK in the question: the request leaves only after the bar.
  const Point start = In(90 + 30, 310 + 9);
  const Point ok{340, 341};  // the question's "确定" (two buttons under a four-line text)
  gp::BindRequest bind;
  gp::Frame request;
  bool sent = false;
  std::chrono::steady_clock::time_point okAt;
  for (int attempt = 0; attempt < 3 && !sent; ++attempt) {
    s.Click(start.x, start.y);
    s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 5000);  // the question
    okAt = std::chrono::steady_clock::now();
    s.Click(ok.x, ok.y);
    sent = worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
      if (!gp::ReadBindRequest(f, &bind)) return false;
      request = f;
      return true;
    }, 10000);
  }
  ASSERT_TRUE(sent) << w.client->Stderr();
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - okAt).count();
  EXPECT_GT(waited, 3000) << "the request left before the bar was full";
  EXPECT_EQ(bind.main, gp::kBindMain);
  EXPECT_EQ(bind.serial, kBlade);
  EXPECT_EQ(bind.time, 1) << "one day";
  EXPECT_EQ(request.body.size(), 5u);
  // The server binds it (73/52, 117/3 {0}): the blade goes back into its cell.
  EXPECT_TRUE(s.WaitFor([&] { return Near(s.Mean(cell.x - 12, cell.y - 12, 24, 24), cellBefore); }))
      << "the bound blade is not back in its cell";

  // The work stance: the inlay tab opens its window at once in the bind
  // window's place, and the bind window goes without its close message.
  gp::PlayerAction stance;
  stance.id = 7, stance.actionState = 11;
  w.peer.Send(65, 11, gp::PlayerActionBody(stance));
  w.peer.Send(64, 17, gp::LevelUp(7, 30, 0, 100000, 0));
  ASSERT_TRUE(w.Settle()) << "the stance and the level not taken";
  const Point inlayTab = Tab(8);
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    s.Click(inlayTab.x, inlayTab.y);
    opened = s.WaitFor([&] { return TabHighlight(s, 8) > 10 && TabHighlight(s, 4) == 0; }, 8000);
  }
  ASSERT_TRUE(opened) << "no inlay window in the bind window's place\n" << w.client->Stderr();
  EXPECT_FALSE(Sent(w.peer, 142, 83)) << "made at once in the work stance, not asked for";
  // Anything the client sends from now on arrives after a close message it
  // may have sent: the inlay window's own close (140/81) by its "Close".
  const Point close = In(sampledata::kForgeBagX + 220 + 8, sampledata::kBagCellsY - 44 + 8);
  bool closed = false;
  for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
    s.Click(close.x, close.y);
    closed = worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return f.main == 140 && f.sub == 81; }, 5000);
  }
  ASSERT_TRUE(closed) << w.client->Stderr();
  EXPECT_FALSE(Sent(w.peer, gp::kBindMain, 4)) << "the bind window was closed with its message";

  // The star upgrade: the blade at 5 stars, three star gems and a lucky
  // stone go out in slot order (n = 4, length 25).
  gp::WireItem gems, lucky;
  gems.serial = kStarGems, gems.templateId = 43160, gems.cell = kBladeCell + 2, gems.count = 30;
  lucky.serial = kLucky, lucky.templateId = 43200, lucky.cell = kBladeCell + 3;
  lucky.durability = lucky.maxDurability = 1000;
  w.peer.Send(73, 1, gp::ItemRecords({gems, lucky}));
  gp::SendUpgradeLevel(&w.peer, kBlade, 5);
  w.peer.Send(107, 0, {});
  ASSERT_TRUE(s.WaitFor([&] { return TabHighlight(s, 0) > 10; })) << "no star window\n" << w.client->Stderr();
  auto pick = [&](int n) {
    const Point c = Cell(n);
    const Rgb before = s.Mean(c.x - 12, c.y - 12, 24, 24);
    const auto clicked = std::chrono::steady_clock::now();
    s.Click(c.x, c.y, 2);
    s.WaitForChange(c.x - 12, c.y - 12, 24, 24, before, 5000);  // the unit taken out
    // The bag takes clicks on one cell within its double-click time as a
    // pair: the next pick's first click comes after that time.
    std::this_thread::sleep_until(clicked + std::chrono::milliseconds(600));
    return before;
  };
  const Rgb bladeCell = pick(kBladeCell + 1);
  ASSERT_TRUE(s.WaitFor([&] { return !Near(s.Mean(cell.x - 12, cell.y - 12, 24, 24), bladeCell); }))
      << "the blade stays in its cell";
  for (int i = 0; i < 3; ++i) pick(kBladeCell + 3);
  // The lucky stone's only unit is held by its slot: its cell shows nothing.
  // (The middle of the cell: the selected cell's frame is drawn round its edge.)
  const Point luckyCell = Cell(kBladeCell + 4);
  auto luckyMiddle = [&] { return s.Mean(luckyCell.x - 6, luckyCell.y - 6, 12, 12); };
  const Rgb luckyShown = s.Shot() ? luckyMiddle() : Rgb{};
  pick(kBladeCell + 4);
  EXPECT_TRUE(s.WaitFor([&] { return !Near(luckyMiddle(), luckyShown); }))
      << "the reserved lucky stone still shows";
  auto requests = [&](const std::vector<gp::Frame>& got) {
    std::vector<gp::UpgradeRequest> out;
    for (const gp::Frame& f : got)
      if (gp::UpgradeRequest r; gp::ReadUpgradeRequest(f, &r) && r.main == 107) out.push_back(r);
    return out;
  };
  const Point starStart = In(90 + 30, 310 + 9);
  const Point resultOk{250 + 110 + 40, 230 + 100 + 9};  // a one-button box
  bool upgraded = false;
  for (int attempt = 0; attempt < 3 && !upgraded; ++attempt) {
    s.Click(starStart.x, starStart.y);
    s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 5000);  // the question
    s.Click(ok.x, ok.y);
    upgraded = w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return !requests(got).empty(); }, 10000);
  }
  ASSERT_TRUE(upgraded) << w.client->Stderr();
  gp::UpgradeRequest first = requests(w.peer.Received())[0];
  EXPECT_EQ(first.equipment, kBlade);
  EXPECT_EQ(first.serials, (std::vector<uint32_t>{kStarGems, kStarGems, kStarGems, kLucky}));
  for (const gp::Frame& f : w.peer.Received()) {
    if (f.main == 107 && f.sub == 1) {
      EXPECT_EQ(f.body.size(), 25u);
    }
  }
  // The question gone (two frames drawn since the request), the success box comes.
  s.WaitForFrames(2);
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); })) << "no success box";
  s.Click(resultOk.x, resultOk.y);  // the success box, over the cells
  // The server used the lucky stone up with the star (73/3): the unit the
  // slot let go after the request is gone from the bag, its cell stays empty.
  EXPECT_FALSE(s.WaitFor([&] { return Near(luckyMiddle(), luckyShown); }, 3000))
      << "the used lucky stone still shows";

  // Back at 5 stars, target 8 with "combo" ticked: one start, then each
  // success starts the next upgrade by itself up to the eighth star.
  gp::SendUpgradeLevel(&w.peer, kBlade, 5);
  for (int i = 0; i < 3; ++i) pick(kBladeCell + 3);
  const Point dest = In(90 + 20, 212 + 8);
  s.Click(dest.x, dest.y);
  s.WaitForFrames(2);  // the box has the focus
  const Rgb destBefore = s.Shot() ? s.Mean(dest.x - 18, dest.y - 7, 36, 14) : Rgb{};
  // The game reads the key once a frame: held until the digit shows.
  ASSERT_TRUE(s.Hold("8", [&] { return !Near(s.Mean(dest.x - 18, dest.y - 7, 36, 14), destBefore); }))
      << "no target typed";
  const Point combo = In(140 + 7, 212 + 7);
  s.Click(combo.x, combo.y);
  s.WaitForFrames(2);  // "combo" ticked
  bool chained = false;
  for (int attempt = 0; attempt < 3 && !chained; ++attempt) {
    s.Click(starStart.x, starStart.y);
    s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 5000);  // the question
    s.Click(ok.x, ok.y);
    chained = w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return requests(got).size() >= 2; }, 10000);
  }
  ASSERT_TRUE(chained) << w.client->Stderr();
  const size_t startedAt = requests(w.peer.Received()).size() - 1;
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return requests(got).size() >= startedAt + 3; },
                                       30000))
      << "the upgrades stopped before the eighth star: " << requests(w.peer.Received()).size() - startedAt << "\n"
      << w.client->Stderr();
  // At the eighth star the run ends: no fourth request after the bar's time.
  EXPECT_FALSE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return requests(got).size() > startedAt + 3; },
                                        6000));
}

}  // namespace
namespace {

// The soul-bind window opened by the server (the hero in the work stance)
// closes by its "x" and by Esc: the client tells the server, the work ends,
// the hero walks, and the server's next 117/0 opens the window again. About
// twenty seconds: two openings, each closing followed by a walk.
TEST(Forge, TheSoulBindWindowClosesByXAndByEscAndTheHeroWalksAndItOpensAgain) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  const Point close = In(sampledata::kForgeBagX + 220 + 8, sampledata::kBagCellsY - 44 + 8);
  const struct {
    const char* way;
    std::function<void()> close;
  } ways[] = {
      {"x", [&] { s.Click(close.x, close.y); }},
      {"Esc", [&] { s.Tap("Escape"); }},
  };
  for (const auto& way : ways) {
    w.peer.Send(gp::kBindMain, 0, {});
    ASSERT_TRUE(s.WaitFor([&] { return TabHighlight(s, 4) > 10; })) << "no soul-bind window before " << way.way << "\n"
                                                                    << w.client->Stderr();
    const size_t from = w.peer.Received().size();
    way.close();
    EXPECT_TRUE(s.WaitFor([&] { return TabHighlight(s, 4) == 0; }, 8000)) << "the window stays after " << way.way;
    EXPECT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
      for (size_t i = from; i < got.size(); ++i)
        if (gp::ReadForgeClosed(got[i], gp::kBindMain)) return true;
      return false;
    }, 8000)) << way.way << " sent no close message";
    // The camera follows the hero: open ground 100 pixels left of him.
    bool walked = false;
    for (int attempt = 0; attempt < 3 && !walked; ++attempt) {
      const size_t before = w.peer.Received().size();
      s.Click(300, 290);
      walked = w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
        for (size_t i = before; i < got.size(); ++i)
          if (gp::MoveLeg leg; gp::ReadMoveLeg(got[i], &leg)) return true;
        return false;
      }, 5000);
    }
    EXPECT_TRUE(walked) << "the hero does not walk after " << way.way << "\n" << w.client->Stderr();
  }
}

}  // namespace
