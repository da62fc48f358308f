// Every forging window the sample world opens by the demonstration's chat
// words, closed by its "x" and by Esc in the real client under Xvfb: the
// window leaves the screen, the server hears that the work ended and sets
// the hero standing, and a click on the ground walks the hero. The first
// set opens with "演示 锻造" (the soul-bind window) and its tabs; the second
// set with its own words. One client start, a table of the words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ForgeForms.h"
#include "tools/sampledata/ForgeTwoForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

constexpr uint32_t kHero = 7;  // the sample account's character
constexpr int kHeroX = 1200, kHeroY = 900;
constexpr int kFx = sampledata::kForgeFormX, kFy = sampledata::kForgeFormY;
static_assert(sampledata::kForgeTwoX == kFx && sampledata::kForgeTwoY == kFy, "the forging forms share their place");

// A tab of the forging row: its gold caption shows on the window of that tab.
int TabHighlight(const worldrun::Screen& s, int tab) {
  const int x0 = kFx + sampledata::kForgeTabX, y0 = kFy + sampledata::kForgeTabY + sampledata::kForgeTabStep * tab;
  int n = 0;
  for (int y = y0; y < y0 + sampledata::kForgeTabH; ++y)
    for (int x = x0; x < x0 + sampledata::kForgeTabW; ++x) {
      const Rgb p = s.At(x, y);
      n += p.r > 200 && p.g > 180 && p.b < 120;
    }
  return n;
}
// The forms' dark panel under their work area (every one, the stone
// window's smaller form as well): the world behind is never that dark.
bool PanelShown(const worldrun::Screen& s) {
  const Rgb m = s.Mean(kFx + 100, kFy + 110, 120, 40);
  return m.r + m.g + m.b < 250;
}

// The window's "x": the bag panel's "Close", or the stone window's "关闭".
constexpr int kBagCloseX = kFx + sampledata::kForgeBagX + 220 + 8, kBagCloseY = kFy + sampledata::kBagCellsY - 44 + 8;
constexpr int kStoneCloseX = kFx + 100 + 30, kStoneCloseY = kFy + 100 + 9;

struct Opening {
  const char* name;
  const char* words;
  int tab;      // the forging row's tab clicked after the words, -1 none
  int shownBy;  // the tab whose caption shows the window, -1 none
  bool stone;   // the stone window: its "关闭" is its "x"
};

// One and a half minutes or more: each of the twenty-five windows opens
// twice, and each opening waits for the chat line, the window, its closing
// and a walk.
TEST(ForgeStand, EveryForgingWindowClosesByXAndByEscAndTheHeroThenWalks) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  std::vector<Opening> table = {
      {"魔化", "演示 魔化", -1, 1, false},   {"千锤", "演示 千锤", -1, 13, false},
      {"提炼", "演示 提炼", -1, 14, false},  {"鉴定", "演示 鉴定", -1, 6, false},
      {"灵石", "演示 灵石", -1, -1, true},   {"重铸", "演示 重铸", -1, -1, false},
      {"转移", "演示 转移", -1, 10, false},  {"刻铭", "演示 刻铭", -1, -1, false},
      {"秘笈", "演示 秘笈", -1, -1, false},  {"潘多拉", "演示 潘多拉", -1, -1, false},
  };
  for (int tab = 0; tab < 15; ++tab)
    table.push_back({sampledata::kForgeTabCaptions[tab], "演示 锻造", tab == 4 ? -1 : tab, tab, false});

  int heroX = kHeroX, heroY = kHeroY, leg = 0;
  auto trackHero = [&] {
    for (const gp::Frame& f : w.peer.Received()) {
      gp::ActionRequest a;
      gp::PositionReport r;
      if (gp::ReadActionRequest(f, &a)) heroX = a.x, heroY = a.y;
      if (gp::ReadPositionReport(f, &r)) heroX = r.x, heroY = r.y;
    }
  };
  // A click on open ground left of the entry point, then on the entry point
  // again (the camera follows the hero: the click goes where he stands now).
  auto walks = [&] {
    for (int attempt = 0; attempt < 3; ++attempt) {
      trackHero();
      const int toX = kHeroX - (leg % 2 ? 0 : 60), toY = kHeroY;
      const size_t from = w.peer.Received().size();
      s.Click(400 + toX - heroX, 300 + toY - heroY);
      if (worldrun::ReceivedSince(w.peer, from, [](const gp::Frame& f) {
            gp::MoveLeg m;
            return gp::ReadMoveLeg(f, &m);
          }, 6000))
        return ++leg, true;
    }
    return false;
  };

  for (const Opening& o : table)
    for (const char* way : {"x", "Esc"}) {
      SCOPED_TRACE(std::string(o.name) + " closed by " + way);
      // The tab's gold caption tells which window of the row is open; the
      // panel alone that one is gone (flowers in the grass show gold too).
      auto shown = [&] { return PanelShown(s) && (o.shownBy < 0 || TabHighlight(s, o.shownBy) > 10); };
      auto gone = [&] { return !PanelShown(s); };
      const size_t opened = w.peer.Received().size();
      // The words again when the server did not take them (a typed
      // character the X server's keymap lost on a busy machine).
      auto say = [&](const std::function<bool()>& ok) {
        for (int attempt = 0; attempt < 3; ++attempt)
          if (worldrun::Say(s, o.words) && s.WaitFor(ok, 8000)) return true;
        return false;
      };
      bool open = false;
      if (o.tab >= 0) {
        // The soul-bind window first, then its tab (the hero is at work).
        if (say([&] { return PanelShown(s) && TabHighlight(s, 4) > 10; }))
          for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            s.Click(kFx + sampledata::kForgeTabX + sampledata::kForgeTabW / 2,
                    kFy + sampledata::kForgeTabY + sampledata::kForgeTabStep * o.tab + sampledata::kForgeTabH / 2);
            open = s.WaitFor(shown, 4000);
          }
      } else {
        open = say(shown);
      }
      EXPECT_TRUE(open) << "the window did not open\n" << w.client->Stderr();
      if (open) {
        if (way[0] == 'x')
          s.Click(o.stone ? kStoneCloseX : kBagCloseX, o.stone ? kStoneCloseY : kBagCloseY);
        // Esc first takes the focus from a typing field (the stone count).
        for (int attempt = 0; attempt < 3 && way[0] == 'E'; ++attempt)
          if (s.Tap("Escape") && s.WaitFor(gone, 3000)) break;
        EXPECT_TRUE(s.WaitFor(gone, 8000)) << "the window stayed; the server heard " << worldrun::Heard(w.peer, opened);
      }
      const bool walked = walks();
      EXPECT_TRUE(walked) << "the hero does not walk; the server heard " << worldrun::Heard(w.peer, opened);
      if (!walked) {
        // A stray Esc may have opened the game menu over the ground: it goes.
        if (testsupport::StderrCount(*w.client, "game menu opened") >
            testsupport::StderrCount(*w.client, "game menu closed"))
          s.Tap("Escape");
        // Stood up by hand, so the rows after this one test their own window.
        gp::PlayerAction stand;
        stand.id = kHero, stand.actionState = 0;
        ASSERT_TRUE(w.peer.Send(65, 11, gp::PlayerActionBody(stand)));
        ASSERT_TRUE(s.WaitForFrames(3));
      }
    }
}

}  // namespace
