// The pet bank in the real client under Xvfb against the sample world's
// server: the improvement scene gives pets and stores two in the bank, 78/46
// opens the bank, its "cw" button shows the pet window beside it, and a
// double click on a carried pet asks to deposit it (78/45 of 10 bytes); the
// pet enters the bank's list only when the server's 78/45 comes back. Then
// the fusion page (135/0): mode 2, two pets from the chooser, "start" and the
// box's OK send 135/3 {main, second, 0}; leaving the page had sent 135/1.
// Then the server's 79/0 {2} lists the dead follower and "fuhuo" with OK asks
// 79/1 {serial}; 78/63 opens the binding window on seven days, and "start"
// binds the chosen pet (78/63 {id, 3}) after five seconds; the pet window's
// "gua" opens the formation, where two pets and "kai" send 136/1 {main, second},
// and the pet window it closed comes back with one click on the HUD's 宠物;
// at level 51 (the page tabs show) the server opens strengthening (78/51),
// whose four materials and "start" send the 21-byte 78/53 after three
// seconds, and its tab leads to rebirth, where the dead phoenix is asked for (78/60)
// and leaves the slot on the server's 78/56 {0}.
// One client start for all: they need the scene's pets, items and money.
#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/PetImproveMessages.h"
#include "tools/sampledata/PetImproveForms.h"

namespace {

bool Near(worldrun::Rgb m, int r, int g, int b) {
  return std::abs(m.r - r) < 16 && std::abs(m.g - g) < 16 && std::abs(m.b - b) < 16;
}

TEST(PetImprove, TheBankDepositsOnTheServersWordAndFusionSendsItsRequest) {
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
  // The first look at the world after the login: slow under the sanitizers.
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(bx + 10 + 16, by + 24 + 16), 220, 60, 60); }, 30000)) << w.client->Stderr();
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
  // The fusion page the scene opened was left for the pet window: the server heard 135/1.
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) { return f.main == 135 && f.sub == 1; }, 2000));

  // Fusion, mode 2 ("btn3"): the two phoenixes of one bloodline; OK sends 135/3 {main, second, 0}.
  s.Click(bx + 250 + 7, by + 4 + 7);  // the bank's "close"
  const int fx = sampledata::kPetPageX, fy = sampledata::kPetPageY;
  // The fusion page takes the pet window's place: its first entry (the fox) goes.
  const int e1x = fx + sampledata::SuicongEntryX(1) + 16, e1y = fy + sampledata::SuicongEntryY(1) + 16;
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(e1x, e1y), 220, 60, 60); }, 5000)) << "no pet window";
  w.peer.Send(135, 0, {});
  ASSERT_TRUE(s.WaitFor([&] { return !Near(s.At(e1x, e1y), 220, 60, 60); }, 5000)) << "no fusion page";
  s.Click(fx + 10 + 54 * 2 + 26, fy + 24 + 9);
  const uint32_t base = 7 | 0x20000000;
  auto choose = [&](int slotX, int entry) {
    s.Click(fx + slotX + 16, fy + 50 + 16);
    const int cx = sampledata::kCwlistX + 10 + 36 * (entry - 1) + 16, cy = sampledata::kCwlistY + 10 + 16;
    ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(cx, cy), 60, 200, 80); }, 5000)) << "no chooser";
    s.Click(cx, cy);
    s.Click(sampledata::kCwlistX + 100 + 25, sampledata::kCwlistY + 100 + 9);
  };
  choose(20, 2);  // 火凤, the main pet
  // The main pet sits in its slot (the pointer is away at the chooser's "yes").
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(fx + 20 + 16, fy + 50 + 16), 60, 200, 80); }, 5000)) << "no main pet";
  choose(80, 3);  // 亡凤, the second
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(fx + 80 + 16, fy + 50 + 16), 60, 200, 80); }, 5000)) << "no second pet";
  // "start", until the confirmation box shows its "确定" (a click in a slow
  // frame can go unseen).
  bool boxUp = false;
  for (int i = 0; i < 5 && !boxUp; ++i) {
    ASSERT_TRUE(s.Shot());
    const worldrun::Rgb was = s.Mean(250 + 51, 230 + 100, 80, 18);
    s.Click(fx + 80 + 30, fy + 280 + 9);
    boxUp = s.WaitForChange(250 + 51, 230 + 100, 80, 18, was, 8000);
  }
  ASSERT_TRUE(boxUp) << "no confirmation box";
  // The box's "确定", pressed until the box answered.
  gamepeer::Frame fusion;
  bool sent = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!sent && std::chrono::steady_clock::now() < end) {
    s.Click(250 + 51 + 40, 230 + 100 + 9);  // style 2 moves "确定" to 51
    sent = worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
      if (f.main != 135 || f.sub != 3) return false;
      fusion = f;
      return true;
    }, 500);
  }
  ASSERT_TRUE(sent) << w.client->Stderr();
  ASSERT_EQ(fusion.body.size(), 12u);
  EXPECT_EQ(GetU32(fusion.body.data()), base + 3);
  EXPECT_EQ(GetU32(fusion.body.data() + 4), base + 4);
  EXPECT_EQ(GetU32(fusion.body.data() + 8), 0u);

  auto anyIcon = [&](int x, int y) {
    const worldrun::Rgb m = s.At(x, y);
    return Near(m, 220, 60, 60) || Near(m, 60, 200, 80) || Near(m, 60, 90, 220);
  };
  auto received = [&](uint8_t main, uint8_t sub, size_t size, gamepeer::Frame* out, int ms) {
    return worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
      if (f.main != main || f.sub != sub || f.body.size() != size) return false;
      *out = f;
      return true;
    }, ms);
  };
  // Presses the confirmation box's "确定" until the request is out (the box
  // comes up a frame or more after the click that asked for it).
  auto confirm = [&](uint8_t main, uint8_t sub, size_t size, gamepeer::Frame* out) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool got = false;
    while (!got && std::chrono::steady_clock::now() < until) {
      s.Click(250 + 51 + 40, 230 + 100 + 9);
      got = received(main, sub, size, out, 500);
    }
    return got;
  };
  s.Click(fx + 274 + 7, fy + 4 + 7);  // the fusion page's "close"

  // Follower revive: the dead follower in the first cell, "fuhuo", OK.
  const int rx = sampledata::kScfuhuoX, ry = sampledata::kScfuhuoY;
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb noCell = s.Mean(rx + 10 + 8, ry + 24 + 8, 16, 16);
  ASSERT_TRUE(w.peer.Send(79, 0, {2}));
  ASSERT_TRUE(s.WaitForChange(rx + 10 + 8, ry + 24 + 8, 16, 16, noCell, 5000)) << "no follower listed";
  s.Click(rx + 10 + 16, ry + 24 + 16);
  s.Click(rx + 150 + 30, ry + 290 + 9);  // "fuhuo"
  gamepeer::Frame revive;
  ASSERT_TRUE(confirm(79, 1, 4, &revive)) << w.client->Stderr();
  // The first cell holds the first dead follower of the bag: the world's own
  // 小狼 (serial 9005) lies before the scene's in the bag.
  EXPECT_EQ(GetU32(revive.body.data()), 9005u);
  ASSERT_TRUE(w.peer.Send(79, 4, {}));  // the server closes the NPC windows

  // Binding: 78/63 opens the window; a pet from the chooser, "start", five seconds.
  const uint32_t ids[4] = {base + 1, base + 2, base + 3, base + 4};
  auto isScenePet = [&](uint32_t id) { return id == ids[0] || id == ids[1] || id == ids[2] || id == ids[3]; };
  auto pick = [&](int slotX, int slotY, int entry) {
    const int cx = sampledata::kCwlistX + 10 + 36 * (entry - 1) + 16, cy = sampledata::kCwlistY + 10 + 16;
    s.Click(slotX, slotY);
    ASSERT_TRUE(s.WaitFor([&] { return anyIcon(cx, cy); }, 5000)) << "no chooser";
    s.Click(cx, cy);
    s.Click(sampledata::kCwlistX + 100 + 25, sampledata::kCwlistY + 100 + 9);
    ASSERT_TRUE(s.WaitFor([&] { return anyIcon(slotX, slotY); }, 5000)) << "the slot stayed empty";
  };
  const int kx = sampledata::kBindX, ky = sampledata::kBindY;
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb noBind = s.Mean(kx + 10, ky + 104, 60, 18);
  ASSERT_TRUE(w.peer.Send(78, 63, {}));
  ASSERT_TRUE(s.WaitForChange(kx + 10, ky + 104, 60, 18, noBind, 5000)) << "no binding window";
  ASSERT_NO_FATAL_FAILURE(pick(kx + 10 + 16, ky + 24 + 16, 1));
  const auto started = std::chrono::steady_clock::now();
  s.Click(kx + 10 + 30, ky + 104 + 9);  // "start"
  gamepeer::Frame bind;
  ASSERT_TRUE(received(78, 63, 8, &bind, 20000)) << w.client->Stderr();
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4900)) << "sent before five seconds";
  EXPECT_TRUE(isScenePet(GetU32(bind.body.data()))) << GetU32(bind.body.data());
  EXPECT_EQ(GetU32(bind.body.data() + 4), 3u) << "seven days";
  s.Click(kx + 250 + 7, ky + 4 + 7);  // its "close"

  // The formation: the pet window's "gua", two pets, "kai".
  const int gx = sampledata::kCwguaX, gy = sampledata::kCwguaY;
  w.peer.Send(78, 46, {});  // the bank again: its "cw" button shows the pet window
  ASSERT_TRUE(s.WaitFor([&] { return anyIcon(bx + 10 + 16, by + 24 + 16); }, 5000)) << "no bank";
  s.Click(bx + 10 + 30, by + 104 + 9);
  ASSERT_TRUE(s.WaitFor([&] { return anyIcon(x0 + sampledata::SuicongEntryX(1) + 16, y0 + sampledata::SuicongEntryY(1) + 16); },
                        5000)) << "no pet window";
  s.Click(bx + 250 + 7, by + 4 + 7);  // the bank's "close"
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb noGua = s.Mean(gx + 10, gy + 280, 60, 18);
  s.Click(x0 + 138 + 30, y0 + 270 + 9);  // "gua"
  ASSERT_TRUE(s.WaitForChange(gx + 10, gy + 280, 60, 18, noGua, 5000)) << "no formation window";
  // The two phoenixes: one generation, both above its level 30 (the fox went to the bank).
  ASSERT_NO_FATAL_FAILURE(pick(gx + 20 + 16, gy + 70 + 16, 2));
  ASSERT_NO_FATAL_FAILURE(pick(gx + 80 + 16, gy + 70 + 16, 3));
  s.Click(gx + 10 + 30, gy + 280 + 9);  // "kai"
  gamepeer::Frame formation;
  ASSERT_TRUE(received(136, 1, 8, &formation, 5000)) << w.client->Stderr();
  EXPECT_EQ(GetU32(formation.body.data()), base + 3);
  EXPECT_EQ(GetU32(formation.body.data() + 4), base + 4);
  s.Click(gx + 274 + 7, gy + 4 + 7);  // the formation's "close"
  // "gua" closed the pet window by itself: one click on the HUD's 宠物 (the
  // bar "Main1" at (100, 536), its button at (604, -204), 46 x 14) opens it
  // again, the next closes it.
  const int cwx = 100 + 604 + 23, cwy = 536 - 204 + 7;
  const int p1x = x0 + sampledata::SuicongEntryX(1) + 16, p1y = y0 + sampledata::SuicongEntryY(1) + 16;
  ASSERT_TRUE(s.WaitFor([&] { return !anyIcon(p1x, p1y); }, 5000)) << "the pet window stayed";
  s.Click(cwx, cwy);
  ASSERT_TRUE(s.WaitFor([&] { return anyIcon(p1x, p1y); }, 5000)) << "one click on 宠物 left the pet window closed";
  s.Click(cwx, cwy);
  ASSERT_TRUE(s.WaitFor([&] { return !anyIcon(p1x, p1y); }, 5000)) << "the second click left the pet window open";

  // At level 51 the improvement pages show their tabs: the server raises the
  // hero and opens the fusion page again (135/0); its "page3b" leads to strengthening.
  const int px = sampledata::kPetPageX, py = sampledata::kPetPageY;
  const int tabY = py + 312 + 9;
  auto tabX = [&](int page) { return px + 10 + 50 * (page - 1) + 24; };
  ASSERT_TRUE(w.peer.Send(64, 17, gamepeer::LevelUp(7, 51, 0, 100000, 0)));
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb noTab = s.Mean(tabX(3) - 20, tabY - 8, 40, 16);
  ASSERT_TRUE(w.peer.Send(135, 0, {}));
  ASSERT_TRUE(s.WaitForChange(tabX(3) - 20, tabY - 8, 40, 16, noTab, 5000)) << "no page tabs";
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb noModes = s.Mean(px + 10, py + 70, 44, 18);
  // The server opens strengthening (78/51).
  ASSERT_TRUE(w.peer.Send(78, 51, {}));
  const bool paged = s.WaitForChange(px + 10, py + 70, 44, 18, noModes, 8000);
  ASSERT_TRUE(paged) << "no strengthening page";
  // The phoenix, four materials by double clicks in the page's bag panel,
  // the attack attribute, "start": 78/53 of 21 bytes after three seconds.
  ASSERT_NO_FATAL_FAILURE(pick(px + 20 + 16, py + 30 + 16, 2));
  for (int n = 37; n <= 40; ++n) {  // the materials 35111..35114 in bag cells 37 to 40
    const int mx = px + sampledata::PetPageCellX(n) + 16, my = py + sampledata::PetPageCellY(n) + 16;
    const int item = n - 36;
    const int ix = px + 20 + 40 * (item - 1) + 8, iy = py + 100 + 8;
    ASSERT_TRUE(s.Shot());
    const worldrun::Rgb before = s.Mean(ix, iy, 16, 16);
    bool put = false;
    for (int attempt = 0; attempt < 4 && !put; ++attempt) {
      s.Run("xdotool mousemove " + std::to_string(s.wx + mx) + " " + std::to_string(s.wy + my + 150) + " sleep 0.7");
      s.Click(mx, my, 2);
      put = s.WaitForChange(ix, iy, 16, 16, before, 3000);
    }
    ASSERT_TRUE(put) << "material " << item << " stayed in the bag";
  }
  s.Click(px + 10 + 46 * 2 + 22, py + 70 + 9);  // "mode3": attack
  const auto strengthenStart = std::chrono::steady_clock::now();
  s.Click(px + 10 + 30, py + 280 + 9);  // "start"
  gamepeer::Frame strengthen;
  ASSERT_TRUE(received(78, 53, 21, &strengthen, 20000)) << w.client->Stderr();
  EXPECT_GE(std::chrono::steady_clock::now() - strengthenStart, std::chrono::milliseconds(2900)) << "sent before three seconds";
  EXPECT_TRUE(isScenePet(GetU32(strengthen.body.data())));
  EXPECT_EQ(GetU32(strengthen.body.data() + 4), 9611u);
  EXPECT_EQ(strengthen.body[20], 2) << "the attack attribute";

  // Rebirth by its tab: the dead phoenix with two of the
  // three medicines, "cschoose": 78/60 after three seconds; 78/56 {0} empties the slot.
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb modes = s.Mean(px + 10, py + 70, 44, 18);
  s.Click(tabX(5), tabY);  // "page5b"
  ASSERT_TRUE(s.WaitForChange(px + 10, py + 70, 44, 18, modes, 8000)) << "no rebirth page";
  ASSERT_NO_FATAL_FAILURE(pick(px + 20 + 16, py + 30 + 16, 3));
  const auto rebirthStart = std::chrono::steady_clock::now();
  s.Click(px + 10 + 30, py + 280 + 9);  // "cschoose"
  gamepeer::Frame rebirth;
  ASSERT_TRUE(received(78, 60, 4, &rebirth, 20000)) << w.client->Stderr();
  EXPECT_GE(std::chrono::steady_clock::now() - rebirthStart, std::chrono::milliseconds(2900)) << "sent before three seconds";
  EXPECT_EQ(GetU32(rebirth.body.data()), base + 4);
  ASSERT_TRUE(w.peer.Send(78, 56, {0}));
  EXPECT_TRUE(s.WaitFor([&] { return !anyIcon(px + 20 + 16, py + 30 + 16); }, 5000)) << "the reborn pet stayed in the slot";
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
