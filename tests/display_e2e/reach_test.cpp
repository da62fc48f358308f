// Demonstrations the README names, reached and finished as a player would in
// the real client under Xvfb against the sample world's server: the bag's
// 摆摊 sets up the hero's own stall, the map frame's 传送 opens the teleport
// records, the ingot market's entry is bought with the ingots "演示 寄售"
// gives; the account "card" makes a second character; the team's loot is
// assigned to a member and the private chat's 记录 shows the stored lines;
// the pet bank takes a pet and gives one back, and the formation opens after
// the blood fusion; the identify window's second pass finds its charm.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ForgeTwoMessages.h"
#include "tools/gamepeer/LoginMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/TradeMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ForgeForms.h"
#include "tools/sampledata/MapForms.h"
#include "tools/sampledata/PetImproveForms.h"
#include "tools/sampledata/TradeForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 12 && std::abs(p.g - g) < 12 && std::abs(p.b - b) < 12; }

// The first frame from the index on with this main/sub, within ms.
bool HeardSince(worldrun::WorldRun& w, size_t from, uint8_t main, uint8_t sub, int ms, gp::Frame* out = nullptr) {
  return worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) {
    if (f.main != main || f.sub != sub) return false;
    if (out) *out = f;
    return true;
  }, ms);
}

// Says the words until the server heard them (a character the X keymap lost
// on a busy machine makes other words).
bool SayHeard(worldrun::WorldRun& w, const std::string& words, const std::function<bool(size_t)>& answered) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const size_t from = w.peer.Received().size();
    if (worldrun::Say(*w.screen, words) && answered(from)) return true;
  }
  return false;
}

// A click on the ground beside the hero walks him (a move leg at the server).
bool Walks(worldrun::WorldRun& w, int dx, int dy = -50) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const size_t from = w.peer.Received().size();
    w.screen->Click(400 + dx, 300 + dy);
    if (worldrun::ReceivedSince(w.peer, from, [](const gp::Frame& f) {
          gp::MoveLeg m;
          return gp::ReadMoveLeg(f, &m);
        }, 6000))
      return true;
  }
  return false;
}

// The stall from the bag, the teleport records from the map frame and the
// ingot market: one client start (the login takes most of the time).
TEST(Reach, TheBagsStallTheMapFramesTeleportRecordsAndTheIngotMarket) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The bag key opens the bag with its potions; its "摆摊" asks for a stall (98/16).
  const int cell1X = sampledata::kBagX + sampledata::BagCellX(sampledata::kBagCellsX, 1) + 16;
  const int cell1Y = sampledata::kBagY + sampledata::BagCellY(sampledata::kBagCellsY, 1) + 16;
  auto bagShown = [&] { return Near(s.At(cell1X, cell1Y), 160, 120, 90); };
  for (int attempt = 0; attempt < 3 && !(s.Shot() && bagShown()); ++attempt) {
    s.Tap("b");
    s.WaitFor(bagShown, 8000);
  }
  ASSERT_TRUE(bagShown()) << "no bag";
  const Rgb box = s.Mean(250 + 10, 230 + 50, 280, 18);
  size_t from = w.peer.Received().size();
  s.Click(sampledata::kBagX + sampledata::kBagStallX + 22, sampledata::kBagY + sampledata::kBagStallY + 10);
  ASSERT_TRUE(HeardSince(w, from, 98, 16, 10000)) << "the bag's 摆摊 asked for nothing: " << worldrun::Heard(w.peer, from);
  // The server lets the hero set up (98/17 code 2): the shout box, left
  // empty, and its OK start the arranging (98/6).
  ASSERT_TRUE(s.WaitFor([&] { return s.Mean(250 + 10, 230 + 50, 280, 18) != box; })) << "no shout box";
  s.Click(250 + 60 + 40, 230 + 100 + 10);
  ASSERT_TRUE(HeardSince(w, from, 98, 6, 15000)) << worldrun::Heard(w.peer, from);
  // The stall's "x" (its bag panel's) closes it: the server hears 98/7.
  // (Clicked again while the stall has not yet come up on a busy machine.)
  bool closed = false;
  for (int attempt = 0; attempt < 4 && !closed; ++attempt) {
    s.Click(sampledata::kTradeX + sampledata::kBankPanelX + sampledata::kBagCellsX + 220 + 8,
            sampledata::kTradeY + sampledata::kBagCellsY - 44 + 8);
    closed = HeardSince(w, from, 98, 7, 4000);
  }
  EXPECT_TRUE(closed) << worldrun::Heard(w.peer, from);
  s.Tap("Escape");  // the bag

  // "演示 传送" sends the records (64/146 at the client); the map frame's
  // "传送" opens them: the window "yinlu" at (300, 100), closed by its "x".
  ASSERT_TRUE(SayHeard(w, "演示 传送", [&](size_t) { return s.WaitForFrames(5); }));
  worldrun::TwoStates<Rgb> records = worldrun::MeanStates(s, 300 + 10, 100 + 26, 240, 100);
  ASSERT_TRUE(s.Shot());
  records.TakeBare();
  bool open = false;
  for (int attempt = 0; attempt < 3 && !open; ++attempt) {
    s.Click(sampledata::kMiniMapX + 4 + 18, sampledata::kMiniMapY + 258 + 8);
    open = records.WaitForCovered(5000);
  }
  ASSERT_TRUE(open) << "no teleport records";
  ASSERT_TRUE(s.WaitForFrames(2) && records.Covered()) << "the records did not stay open";
  records.TakeCovered();
  s.Click(300 + 236 + 9, 100 + 4 + 9);
  EXPECT_TRUE(records.WaitForBare(8000)) << "the records stayed";

  // "演示 寄售" gives ingots and coins; the HUD's "寄售" opens the market on
  // its first tab, the ingot market, whose one entry (王掌柜's, 700 ingots)
  // a double click and OK buy (120/6).
  ASSERT_TRUE(SayHeard(w, "演示 寄售", [&](size_t) { return s.WaitForFrames(5); }));
  from = w.peer.Received().size();
  s.Click(752 + 18, 396 + 7);
  ASSERT_TRUE(HeardSince(w, from, 120, 0, 15000)) << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(5));
  constexpr int kMx = sampledata::kTradeX + 40, kMy = sampledata::kTradeY;
  s.Click(kMx + 10 + 33, kMy + 4 + 9);  // "金元宝区"
  ASSERT_TRUE(s.WaitForFrames(3));
  bool bought = false;
  for (int attempt = 0; attempt < 3 && !bought; ++attempt) {
    s.Click(kMx + 8 + 100, kMy + 56 + 18 + 9, 2);
    ASSERT_TRUE(s.WaitForFrames(5));
    s.Click(250 + 51 + 40, 230 + 100 + 9);  // the box's "queding"
    bought = HeardSince(w, from, 120, 6, 4000);
  }
  ASSERT_TRUE(bought) << "the ingot entry was not bought: " << worldrun::Heard(w.peer, from);
  s.Tap("Escape");
  EXPECT_TRUE(Walks(w, 100)) << "the hero does not walk";
}

// "新建" on the account "card": its one character has reached level 20, so
// the confirmation, the creation window and a name make a second one.
TEST(Reach, TheCardAccountMakesASecondCharacter) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  for (gp::WorldPeer::Account a : gp::SampleAccounts())
    if (a.name == "card") {
      // The matrix card and the country choice have tests of their own: here
      // the login goes straight to the list, and the first row enters at once.
      a.matrixCard = false;
      a.characters.at(0).country = 1;
      w.accounts.push_back(a);
    }
  ASSERT_EQ(w.accounts.size(), 1u);
  w.account = "card", w.password = "card1234";
  std::string why;
  ASSERT_TRUE(w.Start(&why)) << why;
  worldrun::Screen& s = *w.screen;
  bool made = false;
  w.onCharacterList = [&] {
    // "新建" (chooseCharacter at (120, 60), the button at (84, 284)), then "是" of the confirmation.
    const size_t from = w.peer.Received().size();
    ASSERT_TRUE(s.Shot());
    const Rgb noQuestion = s.Mean(120 + 240, 60 + 312, 128, 24);
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
      s.Click(120 + 84 + 35, 60 + 284 + 12);
      asked = s.WaitForChange(120 + 240, 60 + 312, 128, 24, noQuestion, 5000);
    }
    ASSERT_TRUE(asked) << "no confirmation";
    ASSERT_FALSE(worldrun::MessageBoxShown(s)) << "a refusal box";
    // The creation window "playerbuild" at (200, 70): the first job, a name, "创建".
    const Rgb noBuild = s.Mean(200 + 76, 70 + 240, 304, 24);
    s.Click(120 + 240 + 30, 60 + 312 + 12);
    ASSERT_TRUE(s.WaitForChange(200 + 76, 70 + 240, 304, 24, noBuild, 8000)) << "no creation window";
    s.Click(200 + 12 + 23, 70 + 64 + 12);
    s.Click(200 + 76 + 80, 70 + 208 + 9);
    ASSERT_TRUE(s.WaitForFrames(2));
    s.Type("Traveller");
    ASSERT_TRUE(s.WaitForFrames(2));
    s.Click(200 + 200 + 40, 70 + 240 + 12);
    gp::Frame create;
    ASSERT_TRUE(HeardSince(w, from, 64, 2, 10000, &create)) << "nothing asked: " << worldrun::Heard(w.peer, from);
    ASSERT_GE(create.body.size(), 20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(create.body.data()) + 4), "Traveller");
    // The list again with two rows: the second row's name shows.
    made = s.WaitFor([&] {
      int ink = 0;
      for (int y = 60 + 90 + 30; y < 60 + 90 + 46; ++y)
        for (int x = 120 + 72; x < 120 + 192; ++x) {
          const Rgb p = s.At(x, y);
          ink += p.r + p.g + p.b > 450;
        }
      return ink > 20;
    }, 10000);
  };
  ASSERT_TRUE(w.LogIn(&why)) << why;
  EXPECT_TRUE(made) << "no second character in the list\n" << w.client->Stderr();
}

// Pixels near a colour in a rectangle of the last shot.
int CountNear(const worldrun::Screen& s, int x0, int y0, int w, int h, int r, int g, int b) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Near(s.At(x, y), r, g, b);
  return n;
}

// The private chat's "记录" shows the lines stored of the conversation, and
// the team leader assigns a loot to a member in sight: one client start.
TEST(Reach, ThePrivateChatsHistoryAndTheLeadersLootAssignment) {
  worldrun::WorldRun w;
  w.announcements = true;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // A whisper to Ann, and her answer: two entries in her history file.
  const std::string file = w.folder() + "/Chat/Private_5001";
  auto entries = [&] {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t n = 0;
    for (size_t at = text.find("SendUin"); at != std::string::npos; at = text.find("SendUin", at + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(SayHeard(w, "/Ann hello", [&](size_t) { return s.WaitFor([&] { return entries() >= 2; }, 8000); }))
      << "no whisper stored";
  // Ann then invites the hero to her team: the box's "yes" (at (280, 220) + (40, 64)) answers.
  for (int attempt = 0; attempt < 3 && !w.peer.WaitForFrame(68, 6, 3000); ++attempt) s.Click(280 + 40 + 30, 220 + 64 + 8);
  // The chat's "私聊" opens the private chat window "chatWindow" at (20, 40)
  // on the conversation; "记录" shows the history pane with the entries'
  // times in their blue (125, 125, 255).
  constexpr int kCx = 20, kCy = 40;
  // The window's dark glass over the map (which goes on moving under it).
  worldrun::TwoStates<Rgb> window = worldrun::MeanStates(s, kCx + 10, kCy + 30, 260, 200);
  ASSERT_TRUE(s.Shot());
  window.TakeBare();
  bool open = false;
  for (int attempt = 0; attempt < 3 && !open; ++attempt) {
    s.Click(445, 439);
    open = window.WaitForCovered(5000);
  }
  ASSERT_TRUE(open) << "no private chat window";
  ASSERT_TRUE(s.WaitForFrames(2) && window.Covered()) << "the window did not stay open";
  window.TakeCovered();
  auto historyTimes = [&] { return CountNear(s, kCx + 292, kCy + 32, 104, 210, 125, 125, 255); };
  ASSERT_TRUE(s.Shot());
  const int before = historyTimes();
  s.Click(kCx + 90 + 18, kCy + 248 + 9);  // "记录"
  EXPECT_TRUE(s.WaitFor([&] { return historyTimes() > before + 20; }, 8000)) << "the history pane shows nothing";
  s.Click(kCx + 402 + 8, kCy + 6 + 8);  // its "x"
  EXPECT_TRUE(window.WaitForBare(8000)) << "the window stayed";

  // "演示 组队": the hero leads 青衣 and 铁拳, who stand beside him; the
  // second loot row ("assign" at (430, 330)) waits for the leader's
  // assignment: its "分配" lists the members in sight, and a click on the
  // first gives the loot to that member (71/25 {request, member}).
  constexpr int kAx = 430, kAy = 330;
  ASSERT_TRUE(s.Shot());
  const Rgb noRow = s.Mean(kAx + 40, kAy + 60 + 22, 156, 18);
  ASSERT_TRUE(SayHeard(w, "演示 组队", [&](size_t) { return s.WaitForChange(kAx + 40, kAy + 60 + 22, 156, 18, noRow, 8000); }))
      << "no loot rows";
  // The family's alliance question comes with it (a box at (250, 230): its
  // violet frame, its dark panel): "取消" answers it.
  auto question = [&] { return Near(s.At(251, 231), 148, 121, 205) && Near(s.At(300, 300), 24, 32, 49); };
  if (s.WaitFor(question, 5000))
    for (int attempt = 0; attempt < 3 && question(); ++attempt) {
      s.Click(250 + 231, 230 + 111);
      s.WaitFor([&] { return !question(); }, 3000);
    }
  ASSERT_FALSE(question()) << "the alliance question stayed";
  ASSERT_TRUE(w.Settle());
  const size_t from = w.peer.Received().size();
  gp::Frame assigned;
  bool sent = false;
  for (int attempt = 0; attempt < 3 && !sent; ++attempt) {
    ASSERT_TRUE(s.Shot());
    const Rgb noList = s.Mean(kAx + 200 + 2, kAy + 60 + 2, 80, 17);
    s.Click(kAx + 80 + 18, kAy + 60 + 22 + 9);  // "分配" of row 2
    if (!s.WaitForChange(kAx + 200 + 2, kAy + 60 + 2, 80, 17, noList, 5000)) continue;
    s.Click(kAx + 200 + 2 + 40, kAy + 60 + 2 + 8);  // the list's first member
    sent = HeardSince(w, from, 71, 25, 4000, &assigned);
  }
  ASSERT_TRUE(sent) << "no assignment: " << worldrun::Heard(w.peer, from);
  ASSERT_EQ(assigned.body.size(), 8u);
  EXPECT_EQ(GetU32(assigned.body.data()), 78u);
  const uint32_t member = GetU32(assigned.body.data() + 4);
  EXPECT_TRUE(member == 5101u || member == 5102u) << member;
  EXPECT_TRUE(Walks(w, 100)) << "the hero does not walk";
}

// The tamer 驯兽师 of the sample account "demo" (level 50), alone, so the
// login enters with him.
gp::WorldPeer::Account Tamer() {
  for (gp::WorldPeer::Account a : gp::SampleAccounts())
    if (a.name == "demo")
      for (const gp::CharacterRecord& c : a.characters)
        if (c.level == 50) {
          a.characters = {c};
          return a;
        }
  return {};
}

// Enters with the tamer, the "演示" scenes played, and closes the activity
// calendar that opens at his level (its dark panel over the middle).
void EnterAsTheTamer(worldrun::WorldRun& w) {
  w.announcements = true;
  w.accounts = {Tamer()};
  ASSERT_EQ(w.accounts[0].characters.size(), 1u);
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  auto calendar = [&] { return Near(s.At(400, 330), 24, 32, 49) && Near(s.At(300, 200), 24, 32, 49); };
  if (s.WaitFor(calendar, 10000))
    for (int attempt = 0; attempt < 3 && calendar(); ++attempt) {
      s.Click(240 + 304, 110 + 12);
      s.WaitFor([&] { return !calendar(); }, 3000);
    }
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();
}

bool AnyPetIcon(const worldrun::Screen& s, int x, int y) {
  const Rgb m = s.At(x, y);
  return Near(m, 220, 60, 60) || Near(m, 60, 200, 80) || Near(m, 60, 90, 220);
}
constexpr int kBx = sampledata::kCwbankX, kBy = sampledata::kCwbankY;
constexpr int kPx = sampledata::kSuicongX, kPy = sampledata::kSuicongY;
bool BankPlace(const worldrun::Screen& s, int n) { return AnyPetIcon(s, kBx + 10 + 36 * (n - 1) + 16, kBy + 24 + 16); }
int PetEntryX(int n) { return kPx + sampledata::SuicongEntryX(n) + 16; }
int PetEntryY(int n) { return kPy + sampledata::SuicongEntryY(n) + 16; }

// "演示 宠物强化" as the README has it: the blood fusion (mode 2) of two
// foxes, then the formation of the fox with another.
TEST(Reach, TheFormationOpensAfterTheFusion) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  ASSERT_NO_FATAL_FAILURE(EnterAsTheTamer(w));
  worldrun::Screen& s = *w.screen;
  const uint32_t base = w.accounts[0].characters[0].id | 0x20000000;
  // A pet from the chooser list (entry n) into the slot at (x, y).
  auto pick = [&](int x, int y, int entry) {
    const int cx = sampledata::kCwlistX + 10 + 36 * (entry - 1) + 16, cy = sampledata::kCwlistY + 10 + 16;
    s.Click(x, y);
    ASSERT_TRUE(s.WaitFor([&] { return AnyPetIcon(s, cx, cy); }, 5000)) << "no chooser entry " << entry;
    s.Click(cx, cy);
    s.Click(sampledata::kCwlistX + 100 + 25, sampledata::kCwlistY + 100 + 9);
    ASSERT_TRUE(s.WaitFor([&] { return AnyPetIcon(s, x, y); }, 5000)) << "the slot stayed empty";
  };

  // The scene gives the pets and opens the fusion page: mode 2 ("btn3"),
  // 灵狐甲 learns from 灵狐乙, "start" and the box's OK (135/3); the server
  // takes 灵狐乙.
  const int fx = sampledata::kPetPageX, fy = sampledata::kPetPageY;
  ASSERT_TRUE(s.Shot());
  const Rgb noPage = s.Mean(fx + 10, fy + 24, 200, 18);
  ASSERT_TRUE(SayHeard(w, "演示 宠物强化", [&](size_t) { return s.WaitForChange(fx + 10, fy + 24, 200, 18, noPage, 8000); }))
      << "no fusion page";
  s.Click(fx + 10 + 54 * 2 + 26, fy + 24 + 9);
  ASSERT_NO_FATAL_FAILURE(pick(fx + 20 + 16, fy + 50 + 16, 1));
  ASSERT_NO_FATAL_FAILURE(pick(fx + 80 + 16, fy + 50 + 16, 2));
  size_t from = w.peer.Received().size();
  gp::Frame fusion;
  bool fused = false;
  for (int attempt = 0; attempt < 10 && !fused; ++attempt) {
    if (attempt % 3 == 0) s.Click(fx + 80 + 30, fy + 280 + 9);  // "start"
    ASSERT_TRUE(s.WaitForFrames(3));
    s.Click(250 + 51 + 40, 230 + 100 + 9);  // the box's "确定"
    fused = HeardSince(w, from, 135, 3, 2000, &fusion);
  }
  ASSERT_TRUE(fused) << worldrun::Heard(w.peer, from);
  EXPECT_EQ(GetU32(fusion.body.data()), base + 1);
  EXPECT_EQ(GetU32(fusion.body.data() + 4), base + 2);
  s.Click(fx + 274 + 7, fy + 4 + 7);  // the fusion page's "close"

  // The formation: the bank's "宠物" shows the pet window, whose "gua"
  // opens it; 灵狐甲 and the fox after the phoenixes (灵狐丙), "kai": 136/1.
  ASSERT_TRUE(SayHeard(w, "演示 宠物仓库", [&](size_t) { return s.WaitFor([&] { return BankPlace(s, 1); }, 8000); }))
      << "no bank";
  s.Click(kBx + 10 + 30, kBy + 104 + 9);  // "宠物"
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(PetEntryX(1), PetEntryY(1)), 220, 60, 60); }, 5000)) << "no pet window";
  s.Click(kBx + 250 + 7, kBy + 4 + 7);  // the bank's "close"
  const int gx = sampledata::kCwguaX, gy = sampledata::kCwguaY;
  ASSERT_TRUE(s.Shot());
  const Rgb noGua = s.Mean(gx + 10, gy + 280, 60, 18);
  s.Click(kPx + 138 + 30, kPy + 270 + 9);  // "gua"
  ASSERT_TRUE(s.WaitForChange(gx + 10, gy + 280, 60, 18, noGua, 5000)) << "no formation window";
  // The list after the fusion: 灵狐甲, 火凤, 亡凤 and then 灵狐丙.
  ASSERT_NO_FATAL_FAILURE(pick(gx + 20 + 16, gy + 70 + 16, 1));
  ASSERT_NO_FATAL_FAILURE(pick(gx + 80 + 16, gy + 70 + 16, 4));
  from = w.peer.Received().size();
  s.Click(gx + 10 + 30, gy + 280 + 9);  // "kai"
  gp::Frame formation;
  ASSERT_TRUE(HeardSince(w, from, 136, 1, 5000, &formation)) << "the formation did not open: " << worldrun::Heard(w.peer, from);
  ASSERT_EQ(formation.body.size(), 8u);
  EXPECT_EQ(GetU32(formation.body.data()), base + 1);
  EXPECT_EQ(GetU32(formation.body.data() + 4), base + 7);
  // The server opens it: "kai" gives way to "guan" at its place.
  const Rgb kai = s.Mean(gx + 10, gy + 280, 60, 18);
  EXPECT_TRUE(s.WaitForChange(gx + 10, gy + 280, 60, 18, kai, 5000)) << "not opened";
  s.Click(gx + 274 + 7, gy + 4 + 7);  // the formation's "close"
  EXPECT_TRUE(s.WaitFor([&] { return !Near(s.At(gx + 150, gy + 220), 24, 32, 49); }, 5000)) << "the formation stayed";
  EXPECT_TRUE(Walks(w, -60, -170)) << "the hero does not walk";
}

// "演示 宠物仓库" on its own: the bank holds two pets and the hero carries
// the scene's; the bank's "宠物" shows the pet window beside it, where a
// double click stores a pet (78/45 to the bank) that the bank then shows;
// the pet window's "x" gives the bank back, where a double click on its
// first pet asks for it (78/45 from the bank) and the server gives it.
TEST(Reach, ThePetBankTakesAPetAndGivesOneBack) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  ASSERT_NO_FATAL_FAILURE(EnterAsTheTamer(w));
  worldrun::Screen& s = *w.screen;
  const uint32_t base = w.accounts[0].characters[0].id | 0x20000000;
  ASSERT_TRUE(SayHeard(w, "演示 宠物仓库", [&](size_t) { return s.WaitFor([&] { return BankPlace(s, 2); }, 8000); }))
      << "no pets in the bank";
  EXPECT_FALSE(BankPlace(s, 3));
  s.Click(kBx + 10 + 30, kBy + 104 + 9);  // "宠物"
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(PetEntryX(1), PetEntryY(1)), 220, 60, 60); }, 5000)) << "no pet window";
  size_t from = w.peer.Received().size();
  bool stored = false;
  for (int attempt = 0; attempt < 3 && !stored; ++attempt) {
    s.Click(PetEntryX(1), PetEntryY(1), 2);
    stored = worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) {
      return f.main == 78 && f.sub == 45 && f.body.size() == 10 && GetU32(f.body.data()) == base + 1 && f.body[4] == 0 &&
             f.body[5] == 1;
    }, 3000);
  }
  ASSERT_TRUE(stored) << "no deposit asked: " << worldrun::Heard(w.peer, from);
  EXPECT_TRUE(s.WaitFor([&] { return BankPlace(s, 3); }, 5000)) << "the bank did not take the pet";

  s.Click(kPx + sampledata::kSuicongWidth - 16 + 7, kPy + 4 + 7);  // the pet window's "x"
  ASSERT_TRUE(s.WaitForFrames(3));
  from = w.peer.Received().size();
  bool given = false;
  for (int attempt = 0; attempt < 3 && !given; ++attempt) {
    s.Click(kBx + 10 + 16, kBy + 24 + 16, 2);
    given = worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) {
      return f.main == 78 && f.sub == 45 && f.body.size() == 10 && GetU32(f.body.data()) == base + 5 && f.body[4] == 1 &&
             f.body[5] == 0;
    }, 3000);
  }
  ASSERT_TRUE(given) << "no withdrawal asked: " << worldrun::Heard(w.peer, from);
  EXPECT_TRUE(s.WaitFor([&] { return !BankPlace(s, 3); }, 5000)) << "the pet stayed in the bank";
  // The bank's "x", and Esc for whatever the server opened with it.
  s.Click(kBx + 250 + 7, kBy + 4 + 7);
  EXPECT_TRUE(s.WaitFor([&] { return !BankPlace(s, 1); }, 5000)) << "the bank stayed";
  EXPECT_TRUE(Walks(w, -60, -170)) << "the hero does not walk";
}

// "演示 魔化" gives the identify sword and its charms, "演示 鉴定" opens the
// identify window: the sword from the bag panel, "开始" and OK identify it
// with the first charm (73/72); identified, it takes only the 鉴定神符 the
// demonstration gave, and a second pass uses it.
TEST(Reach, TheSecondIdentificationFindsItsCharm) {
  worldrun::WorldRun w;
  w.announcements = true;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  constexpr int kFx = sampledata::kForgeFormX, kFy = sampledata::kForgeFormY;
  ASSERT_TRUE(SayHeard(w, "演示 魔化", [&](size_t from) { return HeardSince(w, from, 68, 1, 5000) && s.WaitForFrames(10); }));
  ASSERT_TRUE(SayHeard(w, "演示 鉴定", [&](size_t) { return s.WaitForFrames(10); }));
  // The sword lies in the bag's cell 68: page 2, its 27th place.
  const int sx = kFx + sampledata::BagCellX(sampledata::kForgeBagX, 27) + 16;
  const int sy = kFy + sampledata::BagCellY(sampledata::kBagCellsY, 27) + 16;
  auto identify = [&](uint32_t* charm) {
    s.Click(kFx + sampledata::kForgeBagX + 38 + 18, kFy + sampledata::kBagCellsY - 22 + 9);  // page 2
    ASSERT_TRUE(s.WaitForFrames(3));
    // The slot "mainbit", empty and with the sword.
    worldrun::TwoStates<Rgb> slot = worldrun::MeanStates(s, kFx + 154, kFy + 104, 32, 32);
    slot.TakeBare();
    bool placed = false;
    for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
      s.Click(sx, sy, 2);
      placed = slot.WaitForCovered(4000);
    }
    ASSERT_TRUE(placed) << "the sword stayed in the bag";
    ASSERT_TRUE(s.WaitForFrames(30));  // the window looks for its charm every 25 frames
    const size_t from = w.peer.Received().size();
    gp::Frame sent;
    bool asked = false;
    for (int attempt = 0; attempt < 8 && !asked; ++attempt) {
      if (attempt % 4 == 0) s.Click(kFx + 90 + 30, kFy + 310 + 9);  // "开始"
      ASSERT_TRUE(s.WaitForFrames(3));
      s.Click(250 + 51 + 40, 230 + 100 + 9);  // the box's "确定"
      asked = HeardSince(w, from, 73, 72, 3000, &sent);
    }
    ASSERT_TRUE(asked) << "no identification asked: " << worldrun::Heard(w.peer, from);
    ASSERT_EQ(sent.body.size(), 8u);
    EXPECT_EQ(GetU32(sent.body.data()), gp::kWorldIdentifySwordSerial);
    *charm = GetU32(sent.body.data() + 4);
    // Identified, the sword goes back to the bag.
    ASSERT_TRUE(slot.WaitForBare(8000)) << "the sword stayed";
  };
  uint32_t first = 0, second = 0;
  ASSERT_NO_FATAL_FAILURE(identify(&first));
  EXPECT_EQ(first, 9710u) << "the first charm (初级鉴定符)";
  ASSERT_NO_FATAL_FAILURE(identify(&second));
  EXPECT_EQ(second, gp::kWorldSecondIdentifyCharmSerial) << "the 鉴定神符";
  // The window's "x" (its bag panel's "Close").
  s.Click(kFx + sampledata::kForgeBagX + 220 + 8, kFy + sampledata::kBagCellsY - 44 + 8);
  // Its dark work area is gone (the world behind is never that dark).
  EXPECT_TRUE(s.WaitFor([&] {
    const Rgb m = s.Mean(kFx + 100, kFy + 110, 120, 40);
    return m.r + m.g + m.b >= 250;
  }, 5000)) << "the window stayed";
  EXPECT_TRUE(Walks(w, 100)) << "the hero does not walk";
}

}  // namespace
