// The payment windows in the real client under Xvfb, against the sample
// world's server and a local payment site: the map frame's "福利" opens the
// recharge target with its progress "1500/1000", its "充值" the top-up window; "200元" and "提交" send the
// order query (style, price, the order id of the account, its name) and the
// site's code shows in "ErWeiMa"; "首充" asks for the Alipay code and only
// then for the WeChat one. One client start serves all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ShopMessages.h"
#include "tools/localservers/LocalServers.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

// The sample forms' places: the map frame (640, 0) with "fuli" at (80, 240)
// and "btShouChong" at (118, 240); "ChongZhi" and "KaiFuHuoDong" at
// (270, 100), "ShouChongJiangLi" at (250, 100).
constexpr int kMapX = 640, kFormX = 270, kFormY = 100, kFirstX = 250;

bool Dark(Rgb p) { return p.r < 50 && p.g < 50 && p.b < 50; }
bool Light(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// The code's modules: both dark and light pixels fill the square.
bool CodeShown(const worldrun::Screen& s, int x0, int y0, int size) {
  int dark = 0, light = 0;
  for (int y = y0; y < y0 + size; y += 2)
    for (int x = x0; x < x0 + size; x += 2) dark += Dark(s.At(x, y)), light += Light(s.At(x, y));
  return dark > size * size / 40 && light > size * size / 40;
}

// The glyphs of a yellow text in a rectangle: runs of columns holding ink.
int YellowGlyphs(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  int glyphs = 0;
  bool inGlyph = false;
  for (int x = x0; x < x0 + w; ++x) {
    bool ink = false;
    for (int y = y0; y < y0 + h && !ink; ++y) {
      Rgb p = s.At(x, y);
      ink = p.r > 150 && p.g > 150 && p.b < 80;
    }
    glyphs += ink && !inGlyph;
    inGlyph = ink;
  }
  return glyphs;
}

TEST(Payments, TheTopUpCodeAndTheFirstChargeCodesByMouse) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  localservers::PayServer pay;
  w.editServers = [&](std::string& cfg) {
    const std::string sample = "http://127.0.0.1:17380/pay";
    size_t at = cfg.find(sample);
    if (at != std::string::npos) cfg.replace(at, sample.size(), pay.Url());
  };
  WORLDRUN_ENTER(w);
  worldrun::Screen& s = *w.screen;

  // 1500 paid, the first charge unclaimed.
  ASSERT_TRUE(w.peer.Send(64, 31, gp::PaymentValuesBody(500, 200, 1500, 0, 1)));
  // "福利", then the target's "充值": the top-up window on its amounts.
  ASSERT_TRUE(s.Shot());
  Rgb was = s.Mean(kFormX + 20, kFormY + 30, 200, 40);
  s.Click(kMapX + 80 + 18, 240 + 8);
  ASSERT_TRUE(s.WaitForChange(kFormX + 20, kFormY + 30, 200, 40, was)) << "no target window";
  // The progress "1500/1000" in yellow over "chongzhinum" (100, 136): nine glyphs.
  EXPECT_TRUE(s.WaitFor([&] { return YellowGlyphs(s, kFormX + 100, kFormY + 136, 140, 24) == 9; }))
      << "no progress text: " << YellowGlyphs(s, kFormX + 100, kFormY + 136, 140, 24) << " glyphs";
  ASSERT_TRUE(s.Shot());
  was = s.Mean(kFormX + 14, kFormY + 60, 224, 20);
  s.Click(kFormX + 150 + 40, kFormY + 300 + 10);
  ASSERT_TRUE(s.WaitForChange(kFormX + 14, kFormY + 60, 224, 20, was)) << "no top-up window";
  // "200元", "提交".
  s.Click(kFormX + 130 + 25, kFormY + 112 + 10);
  s.Click(kFormX + 90 + 40, kFormY + 150 + 10);
  ASSERT_TRUE(s.WaitFor([&] { return CodeShown(s, kFormX + 52, kFormY + 108, 156); }, 20000))
      << "no payment code\n" << w.client->Stderr();
  std::vector<std::string> q = pay.Queries();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].rfind("style=ali&price=200&orderid=u1001t", 0), 0u) << q[0];
  EXPECT_NE(q[0].find("&str1=abcd&str2=wxyz&userid=demo&gtid=5&zid=1"), std::string::npos) << q[0];

  // Closed; "首充": the Alipay code, then the WeChat one.
  s.Click(kFormX + 236 + 9, kFormY + 4 + 10);
  s.Click(kMapX + 118 + 18, 240 + 8);
  ASSERT_TRUE(s.WaitFor([&] { return CodeShown(s, kFirstX + 16, kFormY + 112, 125) && CodeShown(s, kFirstX + 159, kFormY + 112, 125); },
                        20000))
      << "no first-charge codes\n" << w.client->Stderr();
  q = pay.Queries();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[1].rfind("style=ali&price=30&orderid=Aliu1001t", 0), 0u) << q[1];
  EXPECT_EQ(q[2].rfind("style=wx&price=30&orderid=Wxu1001t", 0), 0u) << q[2];
}

}  // namespace
