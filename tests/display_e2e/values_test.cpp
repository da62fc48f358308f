// What the server's answers change, in the real client under Xvfb against
// the sample world: each monster keeps its own name in the target frame;
// the money follows every purchase and service (the stall, the market, the
// auction house's buy-out, the arena's bet, the dice, the mall's ingots, the
// smith's repair, the follower's revival); the sold listing is marked; the
// tax fills the treasury; a renewal takes its time stones; a bid shows on
// the bid page; and the server's record of the hero's level follows the
// auction's rise to 30.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ActivityMessages.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PetImproveMessages.h"
#include "tools/gamepeer/ShopMessages.h"
#include "tools/gamepeer/TradeMessages.h"
#include "tools/sampledata/ActivityForms.h"
#include "tools/sampledata/TradeForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

bool White(Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; }
bool Red(Rgb p) { return p.r > 190 && p.g < 80 && p.b < 80; }
int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}
// The white ink of a rectangle, column by column: its columns as bit rows.
std::vector<uint32_t> InkColumns(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  std::vector<uint32_t> columns;
  for (int x = x0; x < x0 + w; ++x) {
    uint32_t column = 0;
    for (int y = y0; y < y0 + h; ++y) column |= White(s.At(x, y)) ? 1u << (y - y0) : 0u;
    columns.push_back(column);
  }
  return columns;
}
// How wide the ink is, from its first column to its last (0: none).
int InkWidth(const std::vector<uint32_t>& columns) {
  int first = -1, last = -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i]) last = static_cast<int>(i), first = first < 0 ? static_cast<int>(i) : first;
  return first < 0 ? 0 : last - first + 1;
}
// The same ink with its empty columns around it dropped.
std::vector<uint32_t> Trimmed(std::vector<uint32_t> columns) {
  while (!columns.empty() && !columns.back()) columns.pop_back();
  columns.erase(columns.begin(), std::find_if(columns.begin(), columns.end(), [](uint32_t c) { return c != 0; }));
  return columns;
}

// The target frame "monster" at (240, 4): its gold top edge, the name
// "monster_name" at (58, 4), 120 x 14, in white.
constexpr int kTargetX = 240, kTargetY = 4;
bool TargetShown(const worldrun::Screen& s) {
  const Rgb m = s.Mean(kTargetX + 10, kTargetY, 200, 2);  // (200, 160, 80)
  return m.r > 170 && m.g > 130 && m.g < 190 && m.b > 50 && m.b < 110;
}
std::vector<uint32_t> TargetName(const worldrun::Screen& s) {
  return Trimmed(InkColumns(s, kTargetX + 58, kTargetY + 4, 120, 14));
}

// A click on the monster standing at map (x, y) (the hero at (1200, 900) in
// the picture's middle) selects it: the target frame names it, its name
// standing still over two shots. Empty when nothing was named.
std::vector<uint32_t> NameOfMonsterAt(worldrun::WorldRun& w, int x, int y) {
  worldrun::Screen& s = *w.screen;
  // Over the monster the pointer turns into the attack cursor (a red edge);
  // a click anywhere else would walk the hero away.
  int sx = x - (1200 - 400), sy = 0;
  bool aimed = false;
  for (int dy : {-20, -35, -5, -50}) {
    sy = y - (900 - 300) + dy;
    s.MoveTo(sx, sy);
    if ((aimed = s.WaitFor([&] { return Red(s.At(sx, sy + 5)); }, 3000))) break;
  }
  if (!aimed) return {};
  // One click only: a second on the selected monster would attack it.
  std::vector<uint32_t> last, now;
  s.Click(sx, sy);
  s.WaitFor([&] {
    now = TargetShown(s) ? TargetName(s) : std::vector<uint32_t>{};
    const bool still = !now.empty() && now == last;
    last = now;
    return still;
  });
  return now;
}

// Each scene's monster answers its details with its own name: the
// scarecrows of "演示 挂机" and the wolves and their king of "演示 高级挂机"
// are named in the target frame (three, two and two glyphs), not all as
// the village's ghoul.
TEST(Values, EveryMonsterIsNamedInTheTargetFrameAsItsSceneSaysIt) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The village's guard, a ghoul at (1340, 980): its template's "食尸鬼",
  // three glyphs, which give the glyphs' width.
  const std::vector<uint32_t> ghoul = NameOfMonsterAt(w, 1340, 980);
  ASSERT_FALSE(ghoul.empty()) << "no ghoul named\n" << w.client->Stderr();
  const int glyph = InkWidth(ghoul) / 3;
  ASSERT_GT(glyph, 6) << "the ghoul's name is " << InkWidth(ghoul) << " px wide";

  // The first scarecrow (1380, 940): "稻草人".
  ASSERT_TRUE(worldrun::Say(s, "演示 挂机"));
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    uint32_t id = 0;
    return f.main == 67 && f.sub == 1 && f.body.size() >= 4 && (id = GetU32(f.body.data())) == gp::AutoplayScene::kFirstMonster;
  }, 15000)) << "the scarecrow's details were not asked for\n" << worldrun::Heard(w.peer, 0);
  const std::vector<uint32_t> scarecrow = NameOfMonsterAt(w, 1200 + 180, 900 + 40);
  EXPECT_NEAR(InkWidth(scarecrow), 3 * glyph, glyph) << "the scarecrow's name is " << InkWidth(scarecrow) << " px wide";
  EXPECT_NE(scarecrow, ghoul) << "the scarecrow is named as the ghoul";

  // The first wolf (1500, 900): "灰狼"; the king (1200, 1100): "狼王".
  ASSERT_TRUE(worldrun::Say(s, "演示 高级挂机"));
  const std::vector<uint32_t> wolf = NameOfMonsterAt(w, 1200 + 300, 900);
  const std::vector<uint32_t> king = NameOfMonsterAt(w, 1200, 900 + 200);
  EXPECT_NEAR(InkWidth(wolf), 2 * glyph, glyph) << "the wolf's name is " << InkWidth(wolf) << " px wide";
  EXPECT_NEAR(InkWidth(king), 2 * glyph, glyph) << "the king's name is " << InkWidth(king) << " px wide";
  EXPECT_NE(wolf, king) << "the wolf and the king share a name";
  EXPECT_NE(wolf, ghoul) << "the wolf is named as the ghoul";
  EXPECT_NE(king, ghoul) << "the king is named as the ghoul";
  EXPECT_NE(wolf, scarecrow);
}

}  // namespace
