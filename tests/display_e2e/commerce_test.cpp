// The NPC shop and the item mall in the real client under Xvfb, against
// the sample world's server: "演示 商店" opens the grocer's goods (their
// icons and the page "1/1"), a double click on the marked goods in view
// position 3 and a count of 2 buy them as 60148; the mall button asks for
// the catalogue without a cache, the server's answers write
// "Config\MallItem.txt", a verdict of 0 empties it and a new catalogue
// rewrites it; with the coupon in the bag the discounted goods are marked
// "(5折)"; a purchase sends 65/55 under the new stamp, and the client
// started again sends that stamp when the mall opens.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/ShopMessages.h"
#include "tools/sampledata/ShopForms.h"

namespace {

namespace gp = gamepeer;
namespace fs = std::filesystem;
using worldrun::Rgb;

// The sample forms' places: "shop1" at (20, 60) with its goods cells
// "s%d" in two columns from (10, 48), 120 apart and 36 down, the page
// "shoppage" at (40, 270) and the bag panel's close at (492, 4); the
// count box "enterbox" at (250, 230), its edit line at (10, 50) and OK at
// (60, 100); the map frame (640, 0) with "opensc" at (80, 186); the mall
// "shangcheng" (ShopForms.h) with "buy1" at (46, 114); its count and
// confirm boxes at (250, 230) with OK at (60, 100).
constexpr int kShopX = 20, kShopY = 60, kMapX = 640, kBoxX = 250, kBoxY = 230;
constexpr int kMallX = sampledata::kMallX, kMallY = sampledata::kMallY;
constexpr uint32_t kHeroId = 7;

int CellX(int n) { return kShopX + 10 + ((n - 1) % 2) * 120; }
int CellY(int n) { return kShopY + 48 + ((n - 1) / 2) * 36; }
bool Near(Rgb a, int r, int g, int b) { return std::abs(a.r - r) + std::abs(a.g - g) + std::abs(a.b - b) < 60; }
// The inside of a goods cell, below the stock number drawn at its corner.
Rgb IconInside(const worldrun::Screen& s, int n) { return s.Mean(CellX(n) + 8, CellY(n) + 16, 16, 10); }

std::string Means(const worldrun::Screen& s) {
  std::string out;
  for (int n = 1; n <= 5; ++n) {
    Rgb m = IconInside(s, n);
    out += " (" + std::to_string(m.r) + "," + std::to_string(m.g) + "," + std::to_string(m.b) + ")";
  }
  return out;
}

// The ink of a white caption: the columns of each glyph as bit rows.
std::vector<std::vector<uint32_t>> Glyphs(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  std::vector<std::vector<uint32_t>> glyphs;
  std::vector<uint32_t> current;
  for (int x = x0; x < x0 + w; ++x) {
    uint32_t column = 0;
    for (int y = y0; y < y0 + h; ++y) {
      Rgb p = s.At(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) column |= 1u << (y - y0);
    }
    if (column) {
      current.push_back(column);
    } else if (!current.empty()) {
      glyphs.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) glyphs.push_back(current);
  return glyphs;
}
// "1/1" (or any "n/n"): three glyphs, the first drawn like the last.
bool SamePageOfPages(const worldrun::Screen& s) {
  std::vector<std::vector<uint32_t>> g = Glyphs(s, kShopX + 40, kShopY + 270, 60, 16);
  return g.size() == 3 && g[0] == g[2];
}

// Pixels of the red (222, 0, 0) of the half-price mark in a rectangle.
int RedInk(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      Rgb p = s.At(x, y);
      n += p.r > 180 && p.g < 50 && p.b < 50;
    }
  return n;
}

// The mall cache in the run folder, whatever the case of its folder.
fs::path MallCache(const std::string& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_directory() && name == "config" && fs::exists(e.path() / "MallItem.txt")) return e.path() / "MallItem.txt";
  }
  return {};
}
// The cache's size by the clock until it passes the test; -1 when missing.
bool CacheSizeBecomes(const std::string& folder, const std::function<bool(long)>& ok, worldrun::Screen& s) {
  return s.WaitFor([&] {
    fs::path p = MallCache(folder);
    std::error_code ec;
    long size = p.empty() ? -1 : static_cast<long>(fs::file_size(p, ec));
    return ok(ec ? -1 : size);
  });
}

TEST(Commerce, TheShopAndTheMallByMouseAndTheMallCacheAcrossARestart) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  std::string why;
  worldrun::Screen& s = *w.screen;

  // The grocer: 1100, 1101, 1103, 60145 and 1102 under the first tab, one page.
  ASSERT_TRUE(worldrun::Say(s, "演示 商店"));
  ASSERT_TRUE(s.WaitFor([&] {
    return Near(IconInside(s, 1), 40, 200, 90) && Near(IconInside(s, 2), 100, 160, 90) &&
           Near(IconInside(s, 3), 220, 200, 60) && Near(IconInside(s, 4), 220, 80, 90) &&
           Near(IconInside(s, 5), 160, 120, 90);
  })) << "goods icons" << Means(s) << "\n" << w.client->Stderr();
  EXPECT_TRUE(s.WaitFor([&] { return SamePageOfPages(s); }, 5000)) << "the page indicator is not 1/1";

  // A double click on 60145 (view position 3) asks the count; 2 and OK buy 60148 x 2.
  s.Click(CellX(4) + 16, CellY(4) + 16, 2);
  ASSERT_TRUE(s.Shot());
  const Rgb barWas = s.Mean(kBoxX + 10, kBoxY + 50, 280, 18);
  ASSERT_TRUE(s.WaitFor([&] { return s.Mean(kBoxX + 10, kBoxY + 50, 280, 18) != barWas; })) << "no count box";
  s.Run("xdotool key BackSpace");
  s.Type("2");
  s.WaitForFrames(2);
  s.Click(kBoxX + 60 + 40, kBoxY + 100 + 10);
  gp::Frame sent;
  ASSERT_TRUE(w.peer.WaitForFrame(75, 6, 15000, &sent)) << w.client->Stderr();
  gp::ShopBuy buy;
  ASSERT_TRUE(gp::ReadShopBuy(sent, &buy));
  EXPECT_EQ(buy.goodsId, 60148);
  EXPECT_EQ(buy.count, 2);
  s.Click(kShopX + 492 + 8, kShopY + 4 + 8);

  // The mall without a cache: 65/60 with stamp 0; the server's catalogue is written.
  ASSERT_TRUE(MallCache(w.folder()).empty());
  ASSERT_TRUE(worldrun::Say(s, "演示 商城"));  // the ingots
  s.Click(kMapX + 80 + 18, 186 + 8);
  ASSERT_TRUE(w.peer.WaitForFrame(65, 60, 15000, &sent)) << w.client->Stderr();
  gp::MallOpen open;
  ASSERT_TRUE(gp::ReadMallOpen(sent, &open));
  EXPECT_EQ(open.characterId, kHeroId);
  EXPECT_EQ(open.stamp, 0u);
  ASSERT_TRUE(CacheSizeBecomes(w.folder(), [](long n) { return n > 0; }, s)) << "no cache written";
  // A verdict of 0 leaves the file at 0 bytes; a new catalogue rewrites it.
  ASSERT_TRUE(w.peer.Send(65, 61, gp::MallVerdictBody(0)));
  ASSERT_TRUE(CacheSizeBecomes(w.folder(), [](long n) { return n == 0; }, s)) << "the cache is not emptied";
  constexpr uint32_t kStamp = 4242;
  ASSERT_TRUE(w.peer.Send(65, 62, gp::MallGoodsBody(kStamp, {{1100, 0, 10, 1, 1, 1, 0}, {36166, 0, 40, 1, 1, 1, 0}})));
  ASSERT_TRUE(w.peer.Send(65, 63, {}));
  ASSERT_TRUE(CacheSizeBecomes(w.folder(), [](long n) { return n > 0; }, s)) << "the cache is not rewritten";

  // The mall opens on its eighth tab; "丹药" shows the goods. With the
  // coupon 35253 in the bag, 36166 (the second cell) is marked "(5折)" in red.
  gp::WireItem coupon;
  coupon.serial = 47001, coupon.templateId = 35253, coupon.cell = 20;
  ASSERT_TRUE(w.peer.Send(73, 4, gp::WireItemBytes(coupon)));
  s.WaitForFrames(2);
  s.Click(kMallX + 10 + 25, kMallY + 56 + 9);
  EXPECT_TRUE(s.WaitFor([&] { return RedInk(s, kMallX + 246, kMallY + 97, 150, 16) > 10; }))
      << "no (5折) beside the price";
  EXPECT_EQ(RedInk(s, kMallX + 46, kMallY + 97, 150, 16), 0) << "1100 marked as halved";
  // "购买" on the first asks the count, OK the confirmation, OK sends.
  ASSERT_TRUE(s.Shot());
  const Rgb boxWas = s.Mean(kBoxX + 10, kBoxY + 10, 280, 80);
  s.Click(kMallX + 46 + 8, kMallY + 114 + 10);
  ASSERT_TRUE(s.WaitFor([&] { return s.Mean(kBoxX + 10, kBoxY + 10, 280, 80) != boxWas; })) << "no count box\n" << w.client->Stderr();
  s.Click(kBoxX + 60 + 40, kBoxY + 100 + 10);
  s.WaitForFrames(3);
  s.Click(kBoxX + 60 + 40, kBoxY + 100 + 10);
  ASSERT_TRUE(w.peer.WaitForFrame(65, 55, 15000, &sent)) << w.client->Stderr();
  gp::MallPurchase p;
  ASSERT_TRUE(gp::ReadMallPurchase(sent, &p));
  EXPECT_EQ(p.bodySize, p.text.size() + 19);
  EXPECT_EQ(p.itemId, 1100u);
  EXPECT_EQ(p.count, 1u);  // at 9
  EXPECT_EQ(p.stamp, kStamp);  // at 13

  // Started again, the client reads the cache and sends its stamp.
  ASSERT_TRUE(w.Restart(&why)) << why;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();
  s.Click(kMapX + 80 + 18, 186 + 8);
  ASSERT_TRUE(w.peer.WaitForFrame(65, 60, 15000, &sent)) << w.client->Stderr();
  ASSERT_TRUE(gp::ReadMallOpen(sent, &open));
  EXPECT_EQ(open.stamp, kStamp);
}

// A service window lives while the hero is at the NPC: the server puts the
// hero there (65/11 state 9) before the shop's goods, and the shop closes
// when the server sets the hero standing; asked again, it opens again.
TEST(Commerce, TheShopClosesWhenTheServerSetsTheHeroStanding) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  auto goodsShown = [&] {
    return Near(IconInside(s, 1), 40, 200, 90) && Near(IconInside(s, 2), 100, 160, 90);
  };
  ASSERT_TRUE(worldrun::Say(s, "演示 商店"));
  ASSERT_TRUE(s.WaitFor(goodsShown)) << "no shop" << Means(s) << "\n" << w.client->Stderr();
  EXPECT_EQ(w.peer.heroState(), 9);
  s.WaitForFrames(10);
  ASSERT_TRUE(s.Shot());
  ASSERT_TRUE(goodsShown()) << "the shop closed at the NPC";

  gp::PlayerAction stand;
  stand.id = kHeroId, stand.actionState = 0;
  ASSERT_TRUE(w.peer.Send(65, 11, gp::PlayerActionBody(stand)));
  EXPECT_TRUE(s.WaitFor([&] { return !Near(IconInside(s, 1), 40, 200, 90) && !Near(IconInside(s, 2), 100, 160, 90); }))
      << "the shop stays open with the hero standing" << Means(s);

  ASSERT_TRUE(worldrun::Say(s, "演示 商店"));
  EXPECT_TRUE(s.WaitFor(goodsShown)) << "the shop does not open again" << Means(s) << "\n" << w.client->Stderr();
}

// The mall's figure at its right, (630, 90) and 120 x 180 in the form,
// stands dressed as the hero; a click on the icon of the fashion 35302
// (cell 10 of the demo's "丹药": (10, 248)) dresses it. The display-only
// gift box 1104 (cell 9, "buy9" at (446, 226)) has a dark buy button that
// opens nothing and sends nothing.
TEST(Commerce, TheMallTriesGoodsOnItsFigureAndDisplayOnlyGoodsCannotBeBought) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(worldrun::Say(s, "演示 商城"));
  s.Click(kMapX + 80 + 18, 186 + 8);
  ASSERT_TRUE(w.peer.WaitForFrame(65, 60, 15000)) << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(5));
  s.Click(kMallX + 10 + 25, kMallY + 56 + 9);  // "丹药"
  ASSERT_TRUE(s.WaitForFrames(5));

  // The buy button of the display-only goods is darker than the first goods'.
  ASSERT_TRUE(s.Shot());
  const Rgb sold = s.Mean(kMallX + 46, kMallY + 114, 40, 18), shown = s.Mean(kMallX + 446, kMallY + 226, 40, 18);
  EXPECT_LT(shown.r + shown.g + shown.b, sold.r + sold.g + sold.b) << "the display-only buy button is not dark";
  // The count box would stand over the mall's middle: compared with the
  // pointer out of the way.
  s.MoveTo(760, 560);
  ASSERT_TRUE(s.WaitForFrames(3));
  ASSERT_TRUE(s.Shot());
  const Rgb boxWas = s.Mean(kBoxX + 10, kBoxY + 10, 280, 80);
  s.Click(kMallX + 446 + 8, kMallY + 226 + 9);
  s.MoveTo(760, 560);
  ASSERT_TRUE(s.WaitForFrames(10));
  ASSERT_TRUE(s.Shot());
  EXPECT_EQ(s.Mean(kBoxX + 10, kBoxY + 10, 280, 80), boxWas) << "a count box opened";
  EXPECT_FALSE(w.peer.WaitForFrame(65, 55, 1500)) << "the display-only goods were bought";

  // The figure stands still until the fashion's icon is clicked.
  constexpr int kShowX = kMallX + 630, kShowY = kMallY + 90;
  ASSERT_TRUE(s.Shot());
  const Rgb standing = s.Mean(kShowX, kShowY, 120, 180);
  ASSERT_TRUE(s.WaitForFrames(5));
  ASSERT_EQ(s.Mean(kShowX, kShowY, 120, 180), standing) << "the figure changes by itself";
  s.Click(kMallX + 10 + 16, kMallY + 248 + 16);
  EXPECT_TRUE(s.WaitForChange(kShowX, kShowY, 120, 180, standing)) << "the fashion did not dress the figure\n"
                                                                    << w.client->Stderr();
}

}  // namespace
