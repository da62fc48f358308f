// The sample world's NPC "演示" in the real client under Xvfb, by clicks and
// keys: it stands beside the hero's entry point; a click on it opens its
// dialog, which closes by its "离开", by its "x" and by Esc (each sends the
// closing answer, the server ends the service), and the hero then strikes
// and walks. Entered a second time from the character list, the NPC stands
// there again, and a dropped connection brings the client back into the
// world by itself, the NPC with it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/NpcMessages.h"
#include "tools/sampledata/ExitForms.h"
#include "tools/sampledata/NpcForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

// The hero enters at map (1200, 900), drawn in the middle of the 800 x 600
// picture; the NPC stands at map (1280, 1050), the bandit at (1260, 780).
constexpr int kHeroX = 1200, kHeroY = 900;
constexpr int kNpcX = 1280, kNpcY = 1050;
constexpr uint32_t kBandit = 503;
constexpr int kBanditX = 1260, kBanditY = 780;
int ScreenX(int mapX) { return mapX - (kHeroX - 400); }
int ScreenY(int mapY) { return mapY - (kHeroY - 300); }

struct Place {
  int x = 0, y = 0, w = 0, h = 0;
};
// A component's rectangle on the game picture.
Place At(const char* form, const char* component) {
  Place p;
  for (const sampledata::FormLayout& l : sampledata::NpcFormLayouts())
    if (l.name == form && sampledata::NpcComponentRect(form, component, &p.x, &p.y, &p.w, &p.h)) p.x += l.x, p.y += l.y;
  return p;
}

bool Bright(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// The bright ink of the dialog's first text line (the NPC's greeting).
int GreetingInk(const worldrun::Screen& s) {
  const Place box = At("dialog", "dialogbox");
  int n = 0;
  for (int y = box.y; y < box.y + 16; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) n += Bright(s.At(x, y));
  return n;
}
bool DialogShown(const worldrun::Screen& s) { return GreetingInk(s) > 40; }

bool TalkTo(const gp::Frame& f, uint16_t npc) {
  return f.main == 65 && f.sub == 13 && f.body.size() >= 2 && GetU16(f.body.data()) == npc;
}
bool Answered(const gp::Frame& f, uint8_t option) {
  uint8_t got = 0;
  return gp::ReadDialogAnswer(f, &got) && got == option;
}
// Clicks the NPC's figure (a little above its feet: a first click selects
// it, the next talks) until the client asks to talk to it and its dialog
// shows; false when it never does (no NPC on the map).
bool OpenNpcDialog(worldrun::WorldRun& w) {
  worldrun::Screen& s = *w.screen;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const size_t from = w.peer.Received().size();
    s.Click(ScreenX(kNpcX), ScreenY(kNpcY) - 30);
    if (worldrun::ReceivedSince(w.peer, from, [](const gp::Frame& f) { return TalkTo(f, gp::NpcScene::kNpcId); }, 3000))
      return s.WaitFor([&] { return DialogShown(s); });
  }
  return false;
}

// The dialog opened three times on one client, closed each time another
// way; then a strike and a walk. About half a minute: three openings and
// closings, each waiting for the client's frames.
TEST(NpcDemo, TheDialogClosesByLeaveByXAndByEscAndTheHeroThenStrikesAndWalks) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  const Place leave = At("dialog", "exit"), x = At("dialog", "close");
  const struct {
    const char* way;
    std::function<void()> close;
  } ways[] = {
      {"离开", [&] { s.Click(leave.x + leave.w / 2, leave.y + leave.h / 2); }},
      {"x", [&] { s.Click(x.x + x.w / 2, x.y + x.h / 2); }},
      {"Esc", [&] { s.Tap("Escape"); }},
  };
  for (const auto& way : ways) {
    ASSERT_TRUE(OpenNpcDialog(w)) << "no dialog before " << way.way << "\n" << w.client->Stderr();
    const size_t from = w.peer.Received().size();
    way.close();
    ASSERT_TRUE(worldrun::ReceivedSince(w.peer, from, [](const gp::Frame& f) { return Answered(f, 254); }, 10000))
        << way.way << " sent no closing answer";
    EXPECT_TRUE(s.WaitFor([&] { return !DialogShown(s); }, 10000)) << "the dialog stayed after " << way.way;
  }

  // A click on the bandit selects it, a second one strikes.
  const size_t beforeStrikes = w.peer.Received().size();
  bool struck = false;
  for (int attempt = 0; attempt < 3 && !struck; ++attempt) {
    s.Click(ScreenX(kBanditX), ScreenY(kBanditY) - 25);
    ASSERT_TRUE(s.WaitForFrames(3));
    s.Click(ScreenX(kBanditX), ScreenY(kBanditY) - 25);
    struck = worldrun::ReceivedSince(w.peer, beforeStrikes, [](const gp::Frame& f) {
      return f.main == 65 && f.sub == 15 && f.body.size() >= 4 && GetU32(f.body.data()) == kBandit;
    }, 15000);
  }
  ASSERT_TRUE(struck) << "the hero does not strike after the dialog\n" << w.client->Stderr();

  // Then a click on open ground beside the entry point walks a leg (the
  // camera follows the hero: the click goes where he stands now).
  int heroX = kHeroX, heroY = kHeroY;
  for (const gp::Frame& f : w.peer.Received()) {
    gp::ActionRequest a;
    gp::PositionReport r;
    if (gp::ReadActionRequest(f, &a)) heroX = a.x, heroY = a.y;
    if (gp::ReadPositionReport(f, &r)) heroX = r.x, heroY = r.y;
  }
  bool walked = false;
  for (int attempt = 0; attempt < 3 && !walked; ++attempt) {
    const size_t from = w.peer.Received().size();
    s.Click(400 + kHeroX - heroX, 300 + kHeroY - 10 - heroY);
    walked = worldrun::ReceivedSince(w.peer, from, [](const gp::Frame& f) {
      gp::MoveLeg leg;
      return gp::ReadMoveLeg(f, &leg);
    }, 8000);
  }
  EXPECT_TRUE(walked) << "the hero does not walk after the dialog\n" << w.client->Stderr();
}

// Back to the character list and in again: the NPC stands there again; the
// server drops the connection (the NPC's dialog open) and the client logs
// in and enters by itself, the dialog gone with the old connection, and
// finds the NPC once more. About a minute: two entries and a reconnection,
// each with its map's splash and reveal.
TEST(NpcDemo, EnteredAgainFromTheListTheClientComesBackFromADropAndTheNpcStandsEachTime) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  std::string why;
  ASSERT_TRUE(w.BackToTheListAndEnterAgain(&why)) << why;
  EXPECT_TRUE(OpenNpcDialog(w)) << "no NPC after entering again\n" << w.client->Stderr();

  const size_t from = w.peer.Received().size();
  const int connections = w.peer.connectionCount();
  w.peer.CloseConnection();
  ASSERT_TRUE(s.WaitFor([&] { return w.peer.connectionCount() > connections; }, 20000)) << "no reconnection";
  // The re-login carries the account and password of the first login, and
  // the remembered character enters.
  gp::ReloginRequest relogin;
  ASSERT_TRUE(worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) { return gp::ReadReloginRequest(f, &relogin); }, 20000))
      << "no re-login";
  EXPECT_EQ(relogin.account, "demo");
  EXPECT_EQ(relogin.password, "demo1234");
  gp::EnterRequest enter;
  ASSERT_TRUE(worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) { return gp::ReadEnterRequest(f, &enter); }, 30000))
      << "not entered again by itself\n" << w.client->Stderr();
  EXPECT_EQ(enter.characterId, 7u);
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)) && !DialogShown(s); }))
      << "no map after the reconnection, or the old dialog still on it";
  ASSERT_TRUE(OpenNpcDialog(w)) << "no NPC after the reconnection\n" << w.client->Stderr();
}

}  // namespace
