// Tooltips in the real client under Xvfb, against the sample world's server:
// resting the mouse on a learned skill in the skill window, and on the
// hero's state icon beside the mini-map, draws their tooltips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/display_e2e/WorldRun.h"
#include "tools/sampledata/CharacterForms.h"

namespace {

using worldrun::Rgb;

int Diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The pixels of a rectangle, to compare later shots with.
std::vector<Rgb> Grab(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  std::vector<Rgb> out;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) out.push_back(s.At(x, y));
  return out;
}
// How many pixels of the rectangle differ from the grab, leaving out a box
// round the pointer (its highlight and the cursor).
int Changed(const worldrun::Screen& s, const std::vector<Rgb>& was, int x0, int y0, int w, int h, int px, int py) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      if (std::abs(x - px) < 40 && std::abs(y - py) < 40) continue;
      n += Diff(s.At(x, y), was[static_cast<size_t>((y - y0) * w + (x - x0))]) > 60 ? 1 : 0;
    }
  return n;
}

// Rests the pointer on (px, py) and waits for a tooltip: many pixels of the
// rectangle change that did not change while the pointer was away (the
// map's leaves drift; the tooltip is a box of text).
bool TipShows(worldrun::Screen& s, int px, int py, int x0, int y0, int w, int h) {
  s.MoveTo(10, 300);
  if (!s.WaitForFrames(2)) return false;
  const std::vector<Rgb> away = Grab(s, x0, y0, w, h);
  int noise = 0;
  for (int i = 0; i < 5; ++i) {
    if (!s.WaitForFrames(1)) return false;
    noise = std::max(noise, Changed(s, away, x0, y0, w, h, px, py));
  }
  s.MoveTo(px, py);
  return s.WaitFor([&] { return Changed(s, away, x0, y0, w, h, px, py) > noise + 600; }, 10000);
}

bool GoldBorder(Rgb p) { return std::abs(p.r - 230) < 14 && std::abs(p.g - 190) < 14 && std::abs(p.b - 60) < 16; }
// The shield state's Icon 1 is the skill sheet's second icon, an orange face.
bool ShieldRing(Rgb p) { return std::abs(p.r - 230) < 14 && std::abs(p.g - 120) < 14 && std::abs(p.b - 30) < 16; }
int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y)) ? 1 : 0;
  return n;
}

TEST(Tips, ASkillInTheSkillWindowAndTheHerosStateIconShowTheirTooltips) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The fight's demonstration teaches 治疗术 and shields the hero: the
  // shield's icon is the first left of the mini-map (the form "map" at
  // 640, 0; state "1" at -26, 4).
  ASSERT_TRUE(worldrun::Say(s, "演示 战斗")) << "the chat input";
  constexpr int kIconX = 640 - 26 + 12, kIconY = 4 + 12;
  ASSERT_TRUE(s.WaitFor([&] { return s.Mean(640 - 26, 4, 24, 24) != s.Mean(640 - 52, 4, 24, 24); })) << "no state icon";
  // The icon's picture, not only its countdown: the gold border of
  // "XZSTATIC.spr" around the place and the state's ring inside it.
  auto inIcon = [&](bool (*test)(Rgb)) { return CountIn(s, 640 - 26, 4, 24, 24, test); };
  EXPECT_TRUE(s.WaitFor([&] { return inIcon(GoldBorder) >= 60 && inIcon(ShieldRing) >= 20; }, 10000))
      << "the state icon's picture: " << inIcon(GoldBorder) << " border pixels, " << inIcon(ShieldRing) << " icon pixels";
  EXPECT_TRUE(TipShows(s, kIconX, kIconY, 380, 0, 260, 220)) << "no tooltip over the state icon";

  // S opens the skill window.
  using sampledata::kSkillsX;
  using sampledata::kSkillsY;
  const Rgb closed = s.Mean(kSkillsX + 10, kSkillsY + 10, 40, 10);
  ASSERT_TRUE(s.Hold("s", [&] { return s.Mean(kSkillsX + 10, kSkillsY + 10, 40, 10) != closed; })) << "no skill window";
  // The learned skill's icon: the slot that differs most from the empty one.
  int slot = -1;
  ASSERT_TRUE(s.WaitFor([&] {
    const Rgb empty = s.Mean(kSkillsX + 20 + 62 * 3, kSkillsY + 56 + 50 * 5, 32, 32);
    int most = 40;
    slot = -1;
    for (int i = 0; i < 23; ++i) {
      const int d = Diff(s.Mean(kSkillsX + 20 + 62 * (i % 4), kSkillsY + 56 + 50 * (i / 4), 32, 32), empty);
      if (d > most) most = d, slot = i;
    }
    return slot >= 0;
  })) << "no skill in the window";
  const int sx = kSkillsX + 20 + 62 * (slot % 4) + 16, sy = kSkillsY + 56 + 50 * (slot / 4) + 16;
  EXPECT_TRUE(TipShows(s, sx, sy, kSkillsX, kSkillsY, 260, 300)) << "no tooltip over the skill in slot " << slot;
}

}  // namespace
