// Basic auto-play in the real client under Xvfb against the sample world:
// the character's settings name a combination skill and the two potions,
// "演示 挂机" brings the three scarecrows, the bar's "挂机" opens the window
// and its "开始" starts; the hero fights the nearest scarecrow, the next once
// it falls, drinks its potion when wounded and runs back to its start
// point; the status window's "退出" ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/SkillMessages.h"
#include "tools/sampledata/AutoplayForms.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/CharacterForms.h"
#include "tools/sampledata/ExitForms.h"

namespace {

namespace gp = gamepeer;

// The bar's "挂机" (Main1 at (100, 536), its button at (652, -156), 46 x 14).
constexpr int kAutoButtonX = 100 + 652 + 23, kAutoButtonY = 536 - 156 + 7;
// "开始" of the form "auto"; "退出" of the form "guaji".
constexpr int kStartX = sampledata::kAutoX + 170 + 30, kStartY = sampledata::kAutoY + 380 + 9;
constexpr int kExitX = sampledata::kGuajiX + 104 + 20, kExitY = sampledata::kGuajiY + 9;

// The monsters hit so far, in the order the server got the hits.
std::vector<uint32_t> Hits(const std::vector<gp::Frame>& frames) {
  std::vector<uint32_t> out;
  for (const gp::Frame& f : frames) {
    uint32_t id = 0;
    if (gp::ReadMonsterHit(f, &id) && id >= gp::AutoplayScene::kFirstMonster && id < gp::AutoplayScene::kFirstMonster + 3)
      out.push_back(id);
  }
  return out;
}

// What the client sent, by main/sub, and the hits: for a failure's message.
std::string Summary(gp::GamePeer& peer) {
  std::map<int, int> kinds;
  for (const gp::Frame& f : peer.Received()) ++kinds[f.main * 1000 + f.sub];
  std::string out = "frames:";
  for (auto& [k, n] : kinds) out += " " + std::to_string(k / 1000) + "/" + std::to_string(k % 1000) + "x" + std::to_string(n);
  out += "\ncasts:";
  int shown = 0;
  for (const gp::Frame& f : peer.Received()) {
    gp::CastRequest c;
    if (gp::ReadCastRequest(f, &c) && shown++ < 5)
      out += " " + std::to_string(c.target) + "/" + std::to_string(c.targetKind) + "/" + std::to_string(c.skillId);
  }
  out += "\nlegs:";
  for (const gp::Frame& f : peer.Received()) {
    gp::MoveLeg leg;
    if (gp::ReadMoveLeg(f, &leg)) out += " " + std::to_string(leg.toX) + "," + std::to_string(leg.toY);
  }
  out += "\nhits:";
  for (uint32_t id : Hits(peer.Received())) out += " " + std::to_string(id);
  return out;
}

// The character's settings: 火球术 in combination slot 0, the potions and
// their thresholds; the advanced window's first HP and MP slots hand their
// items to the basic window when the world starts, so they name the same
// potions.
void WriteCharacterSettings(const std::string& folder, bool combination = true) {
  std::filesystem::create_directories(folder + "/config/NEW");
  std::ofstream(folder + "/config/CFG_7.ini")
      << "[OPRAT]\n" << (combination ? "ComboSkill0 = 1002\n" : "")
      << "AutoRedID = 32001\nAutoBlueID = 32051\nAutoRedPos = 75\nAutoBluePos = 10\n";
  std::ofstream(folder + "/config/NEW/CFG_7.ini")
      << "[CURE]\r\nAutoHPID1 = 32001\r\nAutoHPType1 = 1\r\nAutoHPPos1 = 75\r\n"
         "AutoMPID1 = 32051\r\nAutoMPType1 = 1\r\nAutoMPPos1 = 10\r\n";
}

// Starts the client, writes the character's settings before the world
// loads them and logs in, up to the world on screen.
bool EnterWithSettings(worldrun::WorldRun& w, std::string* why, bool combination = true) {
  if (!w.Start(why)) return false;
  WriteCharacterSettings(w.folder(), combination);
  if (!w.LogIn(why)) return false;
  worldrun::Screen& s = *w.screen;
  if (s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) return true;
  *why = "no world on screen\n" + w.client->Stderr();
  return false;
}

// "演示 挂机" in the chat: the scarecrows come; true once the server has the word.
bool CallScarecrows(worldrun::WorldRun& w) {
  return worldrun::Say(*w.screen, "演示 挂机") && worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    gp::ChatRequest r;
    return gp::ReadChatRequest(f, &r) && r.text == "\xD1\xDD\xCA\xBE \xB9\xD2\xBB\xFA";
  }, 15000);
}

// The whole fight is played at the client's own pace: nine hits at its attack
// interval and the walks between the scarecrows take some twenty seconds.
// The second scarecrow stands out of the hero's sight: the hero walks the
// route towards it until it sees it.
TEST(AutoPlay, BasicAutoPlayFightsTheScarecrowsOneByOneHealsAndRunsBack) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(EnterWithSettings(w, &why)) << why;
  worldrun::Screen& s = *w.screen;

  ASSERT_TRUE(CallScarecrows(w)) << "the chat word did not arrive";

  // The window's panel shows where "auto" stands once the button is pressed.
  const worldrun::Rgb before = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, before)) << "the window did not open";
  s.Click(kStartX, kStartY);
  ASSERT_TRUE(worldrun::ReceivedWithin(
      w.peer, [](const gp::Frame& f) { return f.main == 64 && f.sub == 62 && f.body == std::vector<uint8_t>{0}; }, 15000))
      << Summary(w.peer) << "\n" << w.client->Stderr();

  // All three fall, one after the other, the nearest first.
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
        std::map<uint32_t, int> n;
        for (uint32_t id : Hits(got)) ++n[id];
        return n.size() == 3 && std::all_of(n.begin(), n.end(), [](auto& e) { return e.second >= 3; });
      },
      90000))
      << Summary(w.peer) << w.client->Stderr();
  std::vector<uint32_t> hits = Hits(w.peer.Received());
  EXPECT_EQ(hits.front(), gp::AutoplayScene::kFirstMonster) << "the nearest first";
  // A scarecrow is hit again only while it stands: no hit on another before the third on the first.
  std::map<uint32_t, int> taken;
  uint32_t current = hits.front();
  for (uint32_t id : hits) {
    if (id != current) {
      EXPECT_GE(taken[current], 3) << "left " << current << " for " << id << " before it fell";
      current = id;
    }
    ++taken[id];
  }
  // Wounded by the first hit, the hero drinks its potion.
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 73 && f.sub == 2; }, 15000)) << w.client->Stderr();
  // Nothing left to fight: the last walk ends at the start point.
  EXPECT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
        gp::MoveLeg last;
        bool any = false;
        for (const gp::Frame& f : got) any = gp::ReadMoveLeg(f, &last) || any;
        return any && std::abs(last.toX - 1200) <= 16 && std::abs(last.toY - 900) <= 16;
      },
      30000));

  // Entering the world stops auto-play once (64/63); "退出" stops it again.
  const size_t stops = gp::CountFrames(w.peer.Received(), 64, 63);
  s.Click(kExitX, kExitY);
  EXPECT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 64, 63) > stops; }, 15000));
  EXPECT_EQ(w.Stop(), 0);
}

// Back to the character list while auto-play runs, then into the world
// again: the new entry starts stopped. No hit, cast or walk of auto-play
// reaches the server and the status window stays closed until "开始" is
// pressed again.
TEST(AutoPlay, ReturningToTheCharacterListLeavesAutoPlayStopped) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(EnterWithSettings(w, &why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(worldrun::Say(s, "演示 挂机")) << "the chat input";
  ASSERT_TRUE(s.Shot());
  // The status window's "退出" over the map (which goes on moving under it).
  worldrun::TwoStates<worldrun::Rgb> status = worldrun::MeanStates(s, kExitX - 20, kExitY - 9, 40, 18);
  status.TakeBare();
  const worldrun::Rgb before = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, before)) << "the window did not open";
  s.Click(kStartX, kStartY);
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return !Hits(got).empty(); }, 60000))
      << Summary(w.peer) << "\n" << w.client->Stderr();
  ASSERT_TRUE(status.WaitForCovered()) << "no status window";
  // While a target is chosen Esc lets it go: the scarecrows fall first
  // (auto-play runs on with nothing to fight).
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
        std::map<uint32_t, int> n;
        for (uint32_t id : Hits(got)) ++n[id];
        return n.size() == 3 && std::all_of(n.begin(), n.end(), [](auto& e) { return e.second >= 3; });
      },
      90000))
      << Summary(w.peer);

  // Back to the character list; the first character, entered a second time.
  ASSERT_TRUE(w.BackToTheListAndEnterAgain(&why)) << why;
  const size_t since = w.peer.Received().size();
  // Fresh scarecrows beside the hero: a running tick would go for them at once.
  ASSERT_TRUE(worldrun::Say(s, "演示 挂机")) << "the chat input";
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
    return std::any_of(got.begin() + static_cast<long>(since), got.end(), [](const gp::Frame& f) {
      gp::ChatRequest r;
      return gp::ReadChatRequest(f, &r) && r.text == "\xD1\xDD\xCA\xBE \xB9\xD2\xBB\xFA";
    });
  }, 15000));
  // The nearest scarecrow (map 1380, 940: window point = map point - (800,
  // 600)) stands drawn, and the client draws on: a running tick walks to it
  // or strikes it in the first frames that know it.
  auto ghoul = [](worldrun::Rgb p) { return p.r > 100 && p.r < 140 && p.g < 80 && p.b > 120; };
  ASSERT_TRUE(s.WaitFor([&] {
    int n = 0;
    for (int y = 290; y < 340; ++y)
      for (int x = 555; x < 605; ++x) n += ghoul(s.At(x, y)) ? 1 : 0;
    return n > 200;
  })) << "no scarecrow drawn";
  ASSERT_TRUE(s.WaitForFrames(10));
  const std::vector<gp::Frame> after = w.peer.Received();
  for (size_t i = since; i < after.size(); ++i) {
    const gp::Frame& f = after[i];
    uint32_t id = 0;
    gp::CastRequest c;
    gp::MoveLeg leg;
    EXPECT_FALSE(gp::ReadMonsterHit(f, &id)) << "a hit on " << id << " after the new entry";
    EXPECT_FALSE(gp::ReadCastRequest(f, &c)) << "a cast after the new entry";
    EXPECT_FALSE(gp::ReadMoveLeg(f, &leg)) << "a walk to " << leg.toX << "," << leg.toY << " after the new entry";
    EXPECT_FALSE(f.main == 64 && f.sub == 62) << "auto-play started by itself";
  }
  ASSERT_TRUE(s.Shot());
  EXPECT_TRUE(status.Bare()) << "the status window shows";

  // "开始" starts it again: 64/62, the status window and the first hit.
  const worldrun::Rgb closed = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, closed)) << "the window did not open";
  s.Click(kStartX, kStartY);
  EXPECT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 64, 62) >= 2; }, 15000));
  EXPECT_TRUE(s.WaitFor([&] { return status.Covered(); })) << "no status window";
  EXPECT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
    uint32_t id = 0;
    return std::any_of(got.begin() + static_cast<long>(since), got.end(), [&](const gp::Frame& f) { return gp::ReadMonsterHit(f, &id); });
  }, 60000)) << Summary(w.peer);
  EXPECT_EQ(w.Stop(), 0);
}

// The pet page of the basic window takes the pet HP potion the scarecrow
// demonstration gives (bag cell 33) by a drag from the bag: the slot shows
// it, and resting on it shows its tooltip.
TEST(AutoPlay, ThePetPageTakesAPetPotionDraggedFromTheBag) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(EnterWithSettings(w, &why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(CallScarecrows(w)) << "the chat word did not arrive";

  // The window, then its pet page ("宠物").
  const worldrun::Rgb before = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, before)) << "the window did not open";
  const int slotX = sampledata::kAutoX + 20, slotY = sampledata::kAutoY + 160;
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb playerPage = s.Mean(slotX, slotY, 32, 32);
  s.Click(sampledata::kAutoX + 90 + 35, sampledata::kAutoY + 24 + 9);
  ASSERT_TRUE(s.WaitForChange(slotX, slotY, 32, 32, playerPage)) << "no pet page";
  ASSERT_TRUE(s.WaitForFrames(3));
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb empty = s.Mean(slotX, slotY, 32, 32);

  // The bag, its pet HP potion in cell 33.
  const int cellX = sampledata::kBagX + sampledata::BagCellX(sampledata::kBagCellsX, 33) + 16;
  const int cellY = sampledata::kBagY + sampledata::BagCellY(sampledata::kBagCellsY, 33) + 16;
  // The bag shows: the sample's potion in cell 1.
  auto bagShown = [&] {
    const worldrun::Rgb p = s.At(sampledata::kBagX + sampledata::BagCellX(sampledata::kBagCellsX, 1) + 16,
                                 sampledata::kBagY + sampledata::BagCellY(sampledata::kBagCellsY, 1) + 16);
    return std::abs(p.r - 160) < 12 && std::abs(p.g - 120) < 12 && std::abs(p.b - 90) < 12;
  };
  for (int attempt = 0; attempt < 3 && !bagShown(); ++attempt) {
    s.Tap("b");
    s.WaitFor(bagShown, 10000);
  }
  ASSERT_TRUE(bagShown()) << "no bag";
  bool taken = false;
  for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
    s.Drag(cellX, cellY, slotX + 16, slotY + 16);
    taken = s.WaitForChange(slotX, slotY, 32, 32, empty, 5000);
  }
  ASSERT_TRUE(taken) << "the slot shows no potion";
  // Resting on the slot draws its tooltip: the still panels of the bag and
  // the window change far beyond the cursor's own places (the world between
  // them moves by itself and is not looked at).
  std::vector<worldrun::Rgb> away;
  auto looked = [&](int x, int y) {
    const bool world = x >= 290 && x < 420;
    const bool cursor = std::abs(x - slotX - 16) < 28 && (std::abs(y - slotY - 16) < 28 || std::abs(y - slotY - 120) < 28);
    return !world && !cursor;
  };
  auto changed = [&] {
    int n = 0;
    size_t i = 0;
    for (int y = 90; y < 500; y += 2)
      for (int x = 40; x < 740; x += 2) {
        if (!looked(x, y)) continue;
        const worldrun::Rgb p = s.At(x, y), q = away[i++];
        n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
      }
    return n;
  };
  bool tip = false;
  for (int attempt = 0; attempt < 3 && !tip; ++attempt) {
    s.MoveTo(slotX + 16, slotY + 120);
    ASSERT_TRUE(s.WaitForFrames(4));
    ASSERT_TRUE(s.Shot());
    away.clear();
    for (int y = 90; y < 500; y += 2)
      for (int x = 40; x < 740; x += 2)
        if (looked(x, y)) away.push_back(s.At(x, y));
    s.MoveTo(slotX + 16, slotY + 16);
    tip = s.WaitFor([&] { return changed() > 300; }, 8000);
  }
  EXPECT_TRUE(tip) << "no tooltip on the pet potion";
  EXPECT_EQ(w.Stop(), 0);
}

// The combination slot of 火球术 draws the time its group has left after
// the fireball is cast: the server answers the cast by setting the skill's
// group 2 cooling (65/35, 20 s here) and the count is written in yellow
// over the slot's icon while the window is open.
TEST(AutoPlay, TheCombinationSlotShowsItsSkillsCooldownCountAfterACast) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(EnterWithSettings(w, &why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(CallScarecrows(w)) << "the chat word did not arrive";

  // "skill0" of the form "auto" (16, 56), 32 x 32.
  const int slotX = sampledata::kAutoX + 16, slotY = sampledata::kAutoY + 56;
  auto yellow = [&] {
    int n = 0;
    for (int y = slotY; y < slotY + 32; ++y)
      for (int x = slotX; x < slotX + 32; ++x) {
        const worldrun::Rgb p = s.At(x, y);
        n += p.r > 200 && p.g > 200 && p.b < 80;
      }
    return n;
  };
  const worldrun::Rgb before = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, before)) << "the window did not open";
  ASSERT_TRUE(s.WaitForFrames(2));
  ASSERT_TRUE(s.Shot());
  const int still = yellow();
  const worldrun::Rgb open = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);

  // "开始" closes the window; the first fireball, its cooldown, then the
  // window again.
  s.Click(kStartX, kStartY);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    gp::CastRequest c;
    return gp::ReadCastRequest(f, &c) && c.skillId == 1002;
  }, 60000)) << Summary(w.peer) << "\n" << w.client->Stderr();
  ASSERT_TRUE(w.peer.Send(65, 35, gp::GroupCooldown(2, 200)));
  ASSERT_TRUE(s.WaitFor([&] { return s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20) != open; }))
      << "the window stays open";
  const worldrun::Rgb closed = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, closed)) << "the window did not open";
  EXPECT_TRUE(s.WaitFor([&] { return yellow() > still + 6; }, 15000))
      << "no cooldown count on the slot (" << still << " yellow pixels before)\n" << Summary(w.peer);
  EXPECT_EQ(w.Stop(), 0);
}

// A player fills the combination by dragging, with no combination kept in
// the settings: 火球术 from the skill window (S) into combination slot 0,
// and from the shortcut bar (its fifth slot) into slot 1; each slot then
// shows the fire ball's orange icon, and "开始" starts auto-play (64/62 at
// the server), which casts the fire ball at a scarecrow.
TEST(AutoPlay, SkillsDraggedFromTheSkillWindowAndTheBarFillTheCombinationAndStart) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(EnterWithSettings(w, &why, false)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(CallScarecrows(w)) << "the chat word did not arrive";

  using sampledata::kSkillsX;
  using sampledata::kSkillsY;
  const worldrun::Rgb closed = s.Mean(kSkillsX + 10, kSkillsY + 10, 40, 10);
  ASSERT_TRUE(s.Hold("s", [&] { return s.Mean(kSkillsX + 10, kSkillsY + 10, 40, 10) != closed; })) << "no skill window";
  const worldrun::Rgb before = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, before)) << "the window did not open";

  // The fire ball's icon: an orange face (230, 120, 30) with its name in light ink.
  auto orange = [&](int x0, int y0) {
    int n = 0;
    for (int y = y0; y < y0 + 32; ++y)
      for (int x = x0; x < x0 + 32; ++x) {
        const worldrun::Rgb p = s.At(x, y);
        n += std::abs(p.r - 230) < 20 && std::abs(p.g - 120) < 20 && std::abs(p.b - 30) < 20;
      }
    return n > 200;
  };
  // "skill0" and "skill1" of the form "auto" at (16, 56) and (64, 56).
  const int slot0X = sampledata::kAutoX + 16, slot1X = sampledata::kAutoX + 64, slotY = sampledata::kAutoY + 56;
  ASSERT_TRUE(s.Shot());
  ASSERT_FALSE(orange(slot0X, slotY) || orange(slot1X, slotY)) << "the combination is not empty";
  // 火球术 is the second skill of the class: "Iok2" of the skill window.
  const int fromWindowX = kSkillsX + 20 + 62 + 16, fromWindowY = kSkillsY + 56 + 16;
  ASSERT_TRUE(s.WaitFor([&] { return orange(fromWindowX - 16, fromWindowY - 16); })) << "no fire ball in the skill window";
  bool placed = false;
  for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
    ASSERT_TRUE(s.Drag(fromWindowX, fromWindowY, slot0X + 16, slotY + 16));
    placed = s.WaitFor([&] { return orange(slot0X, slotY); }, 5000);
  }
  ASSERT_TRUE(placed) << "the skill window's fire ball is not in combination slot 0\n" << w.client->Stderr();

  // The bar's fifth slot ("Main1_5" at (368, 26) of the bar at (100, 536)) holds the fire ball.
  const int fromBarX = 100 + 368 + 15, fromBarY = 536 + 26 + 15;
  placed = false;
  for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
    ASSERT_TRUE(s.Drag(fromBarX, fromBarY, slot1X + 16, slotY + 16));
    placed = s.WaitFor([&] { return orange(slot1X, slotY); }, 5000);
  }
  ASSERT_TRUE(placed) << "the bar's fire ball is not in combination slot 1\n" << w.client->Stderr();
  EXPECT_TRUE(orange(fromBarX - 15, fromBarY - 15)) << "the bar lost its shortcut";

  s.Click(kStartX, kStartY);
  ASSERT_TRUE(worldrun::ReceivedWithin(
      w.peer, [](const gp::Frame& f) { return f.main == 64 && f.sub == 62 && f.body == std::vector<uint8_t>{0}; }, 15000))
      << "auto-play did not start\n" << Summary(w.peer) << "\n" << w.client->Stderr();
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    gp::CastRequest c;
    return gp::ReadCastRequest(f, &c) && c.skillId == 1002 && c.targetKind == 2;
  }, 60000)) << Summary(w.peer);
  EXPECT_EQ(w.Stop(), 0);
}


// What the server heard of the hero's casts: requests (65/24) and releases
// (65/23), by skill.
struct Casts {
  std::map<int32_t, int> asked, released;
  int Asked() const {
    int n = 0;
    for (auto& e : asked) n += e.second;
    return n;
  }
  int Released() const {
    int n = 0;
    for (auto& e : released) n += e.second;
    return n;
  }
};
Casts CastsIn(const std::vector<gp::Frame>& frames, size_t from = 0) {
  Casts c;
  for (size_t i = from; i < frames.size(); ++i) {
    gp::CastRequest r;
    gp::CastRelease l;
    if (gp::ReadCastRequest(frames[i], &r)) ++c.asked[r.skillId];
    if (gp::ReadCastRelease(frames[i], &l)) ++c.released[l.skillId];
  }
  return c;
}

// Every scarecrow hit three times (it falls at the third), from the frame
// index on.
bool AllThreeFell(const std::vector<gp::Frame>& got, size_t from) {
  std::map<uint32_t, int> n;
  for (uint32_t id : Hits(std::vector<gp::Frame>(got.begin() + static_cast<long>(from), got.end()))) ++n[id];
  return n.size() == 3 && std::all_of(n.begin(), n.end(), [](auto& e) { return e.second >= 3; });
}

// The combination as a player fills it: 重击 (its swing plays one of the
// skill clips "AttackS1".."H_AttackS4") dragged from the skill window into
// its first slot, 火球术 from the shortcut bar into the second. Auto-play
// casts both, every cast is released as its animation strikes, and the
// scarecrows fall to those blows; "退出", new scarecrows and "开始" again:
// it casts again. The fight at the client's pace (nine blows, the walks
// between the scarecrows) and the drags take some forty seconds.
TEST(AutoPlay, BothCombinationSkillsAreReleasedFellTheScarecrowsAndCastAgainAfterExitAndStart) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(EnterWithSettings(w, &why, false)) << why;
  worldrun::Screen& s = *w.screen;
  // The hero learns 重击 beside the fire ball, as its class's first skill (number 1; the
  // fire ball is number 2).
  gp::LearnedSkillEntry slash;
  slash.number = 1, slash.skillId = 1001;
  ASSERT_TRUE(w.peer.Send(77, 1, gp::LearnedSkillBody(slash)));
  ASSERT_TRUE(w.Settle());
  ASSERT_TRUE(CallScarecrows(w)) << "the chat word did not arrive";

  using sampledata::kSkillsX;
  using sampledata::kSkillsY;
  const worldrun::Rgb closed = s.Mean(kSkillsX + 10, kSkillsY + 10, 40, 10);
  ASSERT_TRUE(s.Hold("s", [&] { return s.Mean(kSkillsX + 10, kSkillsY + 10, 40, 10) != closed; })) << "no skill window";
  const worldrun::Rgb before = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, before)) << "the window did not open";

  // The skill icons' faces: 重击 red (190, 40, 40), 火球术 orange (230, 120, 30).
  auto face = [&](int x0, int y0, worldrun::Rgb c) {
    int n = 0;
    for (int y = y0; y < y0 + 32; ++y)
      for (int x = x0; x < x0 + 32; ++x) {
        const worldrun::Rgb p = s.At(x, y);
        n += std::abs(p.r - c.r) < 20 && std::abs(p.g - c.g) < 20 && std::abs(p.b - c.b) < 20;
      }
    return n > 200;
  };
  const worldrun::Rgb red{190, 40, 40}, orange{230, 120, 30};
  const int slot0X = sampledata::kAutoX + 16, slot1X = sampledata::kAutoX + 64, slotY = sampledata::kAutoY + 56;
  // 重击 is "Iok1" of the skill window.
  const int fromWindowX = kSkillsX + 20 + 16, fromWindowY = kSkillsY + 56 + 16;
  ASSERT_TRUE(s.WaitFor([&] { return face(fromWindowX - 16, fromWindowY - 16, red); })) << "no 重击 in the skill window";
  bool placed = false;
  for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
    ASSERT_TRUE(s.Drag(fromWindowX, fromWindowY, slot0X + 16, slotY + 16));
    placed = s.WaitFor([&] { return face(slot0X, slotY, red); }, 5000);
  }
  ASSERT_TRUE(placed) << "重击 is not in combination slot 1\n" << w.client->Stderr();
  const int fromBarX = 100 + 368 + 15, fromBarY = 536 + 26 + 15;
  placed = false;
  for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
    ASSERT_TRUE(s.Drag(fromBarX, fromBarY, slot1X + 16, slotY + 16));
    placed = s.WaitFor([&] { return face(slot1X, slotY, orange); }, 5000);
  }
  ASSERT_TRUE(placed) << "the fire ball is not in combination slot 2\n" << w.client->Stderr();

  s.Click(kStartX, kStartY);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 64 && f.sub == 62; }, 15000))
      << "auto-play did not start\n" << Summary(w.peer);
  // Nine blows at the client's pace, the walks between the scarecrows.
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return AllThreeFell(got, 0); }, 90000))
      << Summary(w.peer) << "\n" << w.client->Stderr();
  Casts first = CastsIn(w.peer.Received());
  EXPECT_GE(first.released[1001], 1) << "重击 was never released";
  EXPECT_GE(first.released[1002], 1) << "the fire ball was never released";

  // "退出" stops it (64/63); fresh scarecrows, the window again and "开始".
  const size_t stops = gp::CountFrames(w.peer.Received(), 64, 63);
  s.Click(kExitX, kExitY);
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 64, 63) > stops; }, 15000))
      << "退出 did not stop auto-play";
  const size_t since = w.peer.Received().size();
  ASSERT_TRUE(CallScarecrows(w)) << "the chat word did not arrive";
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb shut = s.Mean(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20);
  s.Click(kAutoButtonX, kAutoButtonY);
  ASSERT_TRUE(s.WaitForChange(sampledata::kAutoX + 40, sampledata::kAutoY + 330, 200, 20, shut)) << "the window did not open again";
  s.Click(kStartX, kStartY);
  ASSERT_TRUE(worldrun::ReceivedSince(w.peer, since, [](const gp::Frame& f) { return f.main == 64 && f.sub == 62; }, 15000))
      << "auto-play did not start again";
  // The second fight opens with 重击 again, released on a scarecrow.
  EXPECT_TRUE(worldrun::ReceivedSince(w.peer, since, [](const gp::Frame& f) {
    gp::CastRelease r;
    return gp::ReadCastRelease(f, &r) && r.skillId == 1001 && r.targetKind == 2;
  }, 30000)) << "no 重击 after the second start\n" << Summary(w.peer);

  // Every request the server heard was released: none hangs unanswered
  // (one may still be on its way when the last scarecrow fell).
  EXPECT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
    const Casts c = CastsIn(got);
    return c.Asked() == c.Released();
  }, 10000)) << CastsIn(w.peer.Received()).Asked() << " casts asked, " << CastsIn(w.peer.Received()).Released() << " released";
  EXPECT_EQ(w.Stop(), 0);
}

}  // namespace
