// Windows closed as a player closes them, in the real client under Xvfb
// against the sample world's server: the team member menu, the auction's
// sell page, the stone exchange and the input box (the last two with their
// field focused), each opened, closed by its "x" and opened again and closed
// by one Esc; Esc never opens the game menu over them, and the hero walks
// afterwards. The lucky wheel and the dice, modal while they run, are spun
// to their end: their runner is seen moving from cell to cell, the wheel's
// selection and closed cell are marked, and the stopped wheel closes by its
// button and by Esc. Two client starts (one for the windows, one for the
// draws); the login, the spins and the walks make each some forty seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/TeamMessages.h"
#include "tools/sampledata/CraftAuctionForms.h"
#include "tools/sampledata/ShopForms.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ForgeTwoForms.h"
#include "tools/sampledata/TeamForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 16 && std::abs(p.g - g) < 16 && std::abs(p.b - b) < 16; }

// Walks the hero to open ground left of the entry point and back, leg by
// leg, waiting for each arrival (the camera follows him, so the next click
// goes where he stands then). True once the server heard a walk.
class Walker {
 public:
  explicit Walker(worldrun::WorldRun& w) : w_(w) {}
  bool Walks() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int toX = 1200 - (leg_ % 2 ? 0 : 60), toY = 900;
      const size_t from = w_.peer.Received().size();
      w_.screen->Click(400 + toX - heroX_, 300 + toY - heroY_);
      gp::MoveLeg m;
      if (!worldrun::ReceivedSince(w_.peer, from, [&](const gp::Frame& f) { return gp::ReadMoveLeg(f, &m); }, 6000))
        continue;
      ++leg_;
      worldrun::ReceivedSince(w_.peer, from, [&](const gp::Frame& f) {
        gp::ActionRequest stop;
        return gp::ReadActionRequest(f, &stop) && stop.action == 0 && stop.x == m.toX && stop.y == m.toY;
      }, 10000);
      heroX_ = m.toX, heroY_ = m.toY;
      return true;
    }
    return false;
  }

 private:
  worldrun::WorldRun& w_;
  int heroX_ = 1200, heroY_ = 900, leg_ = 0;
};

bool Heard(worldrun::WorldRun& w, size_t from, int main, int sub) {
  return worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) { return f.main == main && f.sub == sub; }, 10000);
}

// The member menu opens under the right-clicked portrait of slot 2; its
// panel's left margin and its "关闭" item (the sixth).
constexpr int kMenuX = sampledata::kTeamFormX + 2, kMenuY = sampledata::kTeamFormY + sampledata::TeamSlotTop(2) + 2 + 32;
bool MemberMenuShown(const worldrun::Screen& s) { return Near(s.At(kMenuX + 2, kMenuY + 70), 16, 20, 24); }
// The sell page's panel, and its bag panel's "x".
constexpr int kSellX = sampledata::kAuctionX, kSellY = sampledata::kAuctionY;
bool SellPageShown(const worldrun::Screen& s) { return Near(s.At(kSellX + 210, kSellY + 140), 24, 32, 49); }
// The stone exchange's panel; its "关闭" at (100, 100).
constexpr int kStoneX = sampledata::kForgeTwoX, kStoneY = sampledata::kForgeTwoY;
bool StoneShown(const worldrun::Screen& s) { return Near(s.At(kStoneX + 10, kStoneY + 30), 32, 28, 41); }
// The input box "enterbox" (250, 230) and its "X" (270, 2).
constexpr int kBoxX = 250, kBoxY = 230;
bool InputBoxShown(const worldrun::Screen& s) { return Near(s.At(kBoxX + 1, kBoxY + 40), 150, 120, 200); }

TEST(Closing, MemberMenuSellPageAndBoxesWithAFieldCloseByTheirXAndOneEsc) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  Walker walker(w);
  // Two members besides the hero.
  gp::TeamMemberInfo a, b;
  a.id = 5101, a.name = "青衣", a.job = 2, a.level = 20, a.sex = 0;
  b.id = 5102, b.name = "铁拳", b.job = 1, b.level = 22, b.sex = 1;
  ASSERT_TRUE(w.peer.Send(71, 4, gp::TeamMemberBody(a)));
  ASSERT_TRUE(w.peer.Send(71, 4, gp::TeamMemberBody(b)));
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(18, sampledata::TeamSlotTop(2) + 19), 240, 200, 160); }))
      << "no member in slot 2";

  struct Window {
    const char* name;
    std::function<bool()> open;     // opens it; false when it does not show
    std::function<bool()> shown;
    std::function<void()> clickX;   // its "x" (or the item that closes it)
    int closeMain, closeSub;        // what the server hears on its close (0: nothing)
  };
  auto rightClickMember = [&] {
    s.MoveTo(18, sampledata::TeamSlotTop(2) + 19);
    s.Run("xdotool click 3");
    return s.WaitFor([&] { return MemberMenuShown(s); }, 10000);
  };
  const Window windows[] = {
      {"the team member menu", rightClickMember, [&] { return MemberMenuShown(s); },
       [&] { s.Click(kMenuX + 4 + 30, kMenuY + 4 + 17 * 5 + 8); }, 0, 0},
      {"the auction's sell page",
       [&] { return w.peer.Send(129, 7, {}) && s.WaitFor([&] { return SellPageShown(s); }); },
       [&] { return SellPageShown(s); },
       [&] { s.Click(kSellX + sampledata::kBankPanelX + sampledata::kBagCellsX + 220 + 8, kSellY + 4 + 8); }, 129, 1},
      {"the stone exchange (its count focused)",
       [&] { return w.peer.Send(124, 0, {}) && s.WaitFor([&] { return StoneShown(s); }); },
       [&] { return StoneShown(s); }, [&] { s.Click(kStoneX + 100 + 30, kStoneY + 100 + 9); }, 124, 3},
      {"the input box (its line focused)",
       [&] { return w.peer.Send(148, 4, {}) && s.WaitFor([&] { return InputBoxShown(s); }); },
       [&] { return InputBoxShown(s); }, [&] { s.Click(kBoxX + 270 + 12, kBoxY + 2 + 9); }, 0, 0},
  };
  for (const Window& win : windows) {
    for (const char* way : {"x", "Esc"}) {
      SCOPED_TRACE(std::string(win.name) + " closed by " + way);
      ASSERT_TRUE(win.open()) << "it does not open\n" << w.client->Stderr();
      const size_t from = w.peer.Received().size();
      const int menus = testsupport::StderrCount(*w.client, "game menu opened");
      if (std::string(way) == "x")
        win.clickX();
      else
        ASSERT_TRUE(s.Tap("Escape"));
      EXPECT_TRUE(s.WaitFor([&] { return !win.shown(); }, 10000)) << "it stays";
      if (win.closeMain) {
        EXPECT_TRUE(Heard(w, from, win.closeMain, win.closeSub)) << worldrun::Heard(w.peer, from);
      }
      EXPECT_EQ(testsupport::StderrCount(*w.client, "game menu opened"), menus) << "the game menu opened";
      EXPECT_TRUE(walker.Walks()) << "the hero does not walk; the server heard" << worldrun::Heard(w.peer, from);
    }
  }
  // With nothing left to close, Esc opens the game menu as before.
  bool menu = false;
  for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
    s.Tap("Escape");
    menu = w.client->WaitForText("", "game menu opened", 5000);
  }
  EXPECT_TRUE(menu);
}

// The lucky wheel "jiangli": cell n of 25 round a 7 x 7 square (the
// sample's places), its buttons on one row under them.
constexpr int kWheelX = sampledata::kWheelX, kWheelY = sampledata::kWheelY, kWheelButtonsY = sampledata::kWheelButtonsY;
int WheelCellX(int n) { return kWheelX + sampledata::WheelCellX(n); }
int WheelCellY(int n) { return kWheelY + sampledata::WheelCellY(n); }
// The dice "xingyun" (300, 120): cells 21..32 in rows of six, 40 apart from (10, 30); "掷骰" at (10, 120).
constexpr int kDiceX = 300, kDiceY = 120;
int DiceCellX(int n) { return kDiceX + 10 + ((n - 21) % 6) * 40; }
int DiceCellY(int n) { return kDiceY + 30 + ((n - 21) / 6) * 40; }

// The cell marks of "XZSTATIC.spr" at a cell's left edge, half way down:
// the wheel's runner (frame 1, gold), the selection (frame 3, a white line,
// drawn one pixel in on the wheel).
bool RunnerAt(const worldrun::Screen& s, int x, int y) {
  Rgb p = s.At(x, y + 16);
  return p.r > 230 && p.g > 170 && p.g < 230 && p.b < 80;
}
bool SelectedAt(const worldrun::Screen& s, int x, int y) {
  Rgb p = s.At(x, y + 16);
  return p.r > 230 && p.g > 230 && p.b > 230;
}
// The closed cell: frame 2's red cross over the cell's middle.
bool ClosedAt(const worldrun::Screen& s, int x, int y) {
  Rgb p = s.At(x + 16, y + 16);
  return p.r > 180 && p.g < 70 && p.b < 70;
}

// The cells the runner is seen on in shots over ms milliseconds.
std::set<int> RunnerCells(worldrun::Screen& s, int first, int last, const std::function<bool(int)>& at, int ms) {
  std::set<int> seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end && seen.size() < 4) {
    if (!s.Shot()) continue;
    for (int n = first; n <= last; ++n)
      if (at(n)) seen.insert(n);
  }
  return seen;
}

std::string Cells(const std::set<int>& cells) {
  std::string out;
  for (int n : cells) out += " " + std::to_string(n);
  return out;
}

TEST(Closing, TheWheelAndTheDiceRunVisiblyToTheirEnd) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  Walker walker(w);
  // The wheel's panel below its cells, and the dice's below their button.
  auto wheelShown = [&] { return Near(s.At(kWheelX + sampledata::kWheelW / 2, kWheelY + sampledata::kWheelH / 2), 16, 28, 41); };
  auto diceShown = [&] { return Near(s.At(kDiceX + 200, kDiceY + 320), 16, 28, 41); };
  auto runnerOnWheel = [&](int n) { return RunnerAt(s, WheelCellX(n), WheelCellY(n)); };

  for (const char* way : {"its button", "Esc"}) {
    SCOPED_TRACE(std::string("the wheel closed by ") + way);
    size_t from = w.peer.Received().size();
    ASSERT_TRUE(worldrun::Say(s, "演示 转盘"));
    ASSERT_TRUE(Heard(w, from, 68, 1));
    ASSERT_TRUE(s.WaitFor(wheelShown)) << "no wheel";
    const bool first = std::string(way) == "its button";
    if (first) {
      // Cell 3 chosen (the selection's white line) and closed for ingots (the red cross).
      s.Click(WheelCellX(3) + 16, WheelCellY(3) + 16);
      EXPECT_TRUE(s.WaitFor([&] { return SelectedAt(s, WheelCellX(3) + 1, WheelCellY(3) + 1); }, 10000))
          << "the chosen cell is not marked";
      s.Click(kWheelX + 110 + 22, kWheelY + kWheelButtonsY + 9);
      EXPECT_TRUE(s.WaitFor([&] { return ClosedAt(s, WheelCellX(3), WheelCellY(3)); }, 10000)) << "no closed mark";
    }
    // "开始" (with a closed cell after the price's question) starts the spin.
    from = w.peer.Received().size();
    s.Click(kWheelX + 10 + 22, kWheelY + kWheelButtonsY + 9);
    if (first) {
      ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); })) << "no price question";
      s.Click(250 + 51 + 40, 230 + 100 + 10);
      ASSERT_TRUE(Heard(w, from, 126, 8)) << worldrun::Heard(w.peer, from);
    }
    // The runner goes round: seen on several cells.
    std::set<int> cells = RunnerCells(s, 1, 25, runnerOnWheel, 8000);
    EXPECT_GE(cells.size(), 3u) << "the runner stands still or is not drawn; seen on" << Cells(cells);
    // "停止": the server names cell 7, the wheel slows down onto it.
    from = w.peer.Received().size();
    s.Click(kWheelX + 10 + 22, kWheelY + kWheelButtonsY + 9);
    ASSERT_TRUE(Heard(w, from, 126, 5)) << worldrun::Heard(w.peer, from);
    ASSERT_TRUE(worldrun::ReceivedSince(w.peer, from, [](const gp::Frame& f) { return f.main == 126 && f.sub == 6; },
                                        20000))
        << "the wheel never stopped";
    EXPECT_TRUE(s.WaitFor([&] { return runnerOnWheel(7); }, 5000)) << "the runner is not on cell 7";
    from = w.peer.Received().size();
    if (first)
      s.Click(kWheelX + 60 + 22, kWheelY + kWheelButtonsY + 9);
    else
      ASSERT_TRUE(s.Tap("Escape"));
    EXPECT_TRUE(Heard(w, from, 126, 7)) << "the wheel did not close" << worldrun::Heard(w.peer, from);
    EXPECT_TRUE(s.WaitFor([&] { return !wheelShown(); }, 5000)) << "the wheel stays";
    EXPECT_TRUE(walker.Walks()) << "the hero does not walk; the server heard" << worldrun::Heard(w.peer, from);
  }

  // The dice: "掷骰" sets the runner (the selection frame) going round the
  // twelve cells, "掷骰" again asks for the result, and the run ends there:
  // the window closes by itself.
  size_t from = w.peer.Received().size();
  ASSERT_TRUE(worldrun::Say(s, "演示 骰子"));
  auto runnerOnDice = [&](int n) { return SelectedAt(s, DiceCellX(n), DiceCellY(n)); };
  ASSERT_TRUE(s.WaitFor(diceShown)) << "no dice";
  EXPECT_TRUE(s.WaitFor([&] { return runnerOnDice(21); }, 10000)) << "no dice runner on its first cell";
  s.Click(kDiceX + 10 + 22, kDiceY + 120 + 9);
  std::set<int> cells = RunnerCells(s, 21, 32, runnerOnDice, 8000);
  EXPECT_GE(cells.size(), 3u) << "the dice's runner stands still or is not drawn; seen on" << Cells(cells);
  from = w.peer.Received().size();
  s.Click(kDiceX + 10 + 22, kDiceY + 120 + 9);
  ASSERT_TRUE(Heard(w, from, 126, 1)) << worldrun::Heard(w.peer, from);
  EXPECT_TRUE(worldrun::ReceivedSince(w.peer, from, [](const gp::Frame& f) { return f.main == 126 && f.sub == 3; }, 30000))
      << "the dice never ended" << worldrun::Heard(w.peer, from);
  EXPECT_TRUE(s.WaitFor([&] { return !diceShown(); }, 5000)) << "the dice window stays";
  EXPECT_TRUE(walker.Walks()) << "the hero does not walk; the server heard" << worldrun::Heard(w.peer, from);
}

}  // namespace
