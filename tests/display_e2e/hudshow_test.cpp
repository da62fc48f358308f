// The HUD's notices and sheets in the real client under Xvfb against the
// sample world's server: the timed notice of 64/160 shows and its "前往"
// sends 64/161 with the notice's map; with two team members, a family and "演示 面板" the
// team draws two members' portraits (the offline one dimmed), the pet panel
// the wounded pet's face and, once a mode is chosen, its mode picture, and
// the attribute sheet its captions beside their labels, and the place in
// the chat, clicked, sends the hero there. One client start per test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/HudShowMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/TeamMessages.h"
#include "tools/sampledata/CharacterForms.h"
#include "tools/sampledata/ChatForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

int Differing(const worldrun::Screen& s, const std::vector<Rgb>& before, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0, i = 0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x, ++i) n += s.At(x, y) != before[static_cast<size_t>(i)];
  return n;
}
std::vector<Rgb> Area(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  std::vector<Rgb> v;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) v.push_back(s.At(x, y));
  return v;
}

TEST(HudShow, TimedNotice) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The notice box "messagebox2" at (250, 120), 300 x 130; its "前往" at (60, 100).
  ASSERT_TRUE(s.Shot());
  const std::vector<Rgb> before = Area(s, 250, 120, 300, 130);
  ASSERT_TRUE(worldrun::Say(s, "演示 提醒"));
  ASSERT_TRUE(s.WaitFor([&] { return Differing(s, before, 250, 120, 300, 130) > 3000; }))
      << "no notice\n" << w.client->Stderr();
  s.Click(250 + 60 + 40, 120 + 100 + 12);
  int32_t map = -1;
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadTimedNoticeAnswer(f, &map); },
                                       15000)) << w.client->Stderr();
  EXPECT_EQ(map, 2);
}

bool Lit(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }                              // caption text
bool Gold(Rgb p) { return p.r > 180 && p.g > 160 && p.b > 100 && p.b < 180 && p.r > p.b + 40; }  // label text
int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}
bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 24 && std::abs(p.g - g) < 24 && std::abs(p.b - b) < 24; }

TEST(HudShow, TeamPetPanelAndAttributeSheet) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  // Two members as "演示 组队" brings them, and the hero's family.
  gp::TeamMemberInfo a, b;
  a.id = 5101, a.name = "青衣", a.job = 2, a.level = 20, a.sex = 0;
  b.id = 5102, b.name = "铁拳", b.job = 1, b.level = 22, b.sex = 1;
  w.peer.Send(71, 4, gp::TeamMemberBody(a));
  w.peer.Send(71, 4, gp::TeamMemberBody(b));
  gp::FamilyInfo fam;
  fam.id = 12, fam.name = "青龙会", fam.memberCount = 3, fam.memberCap = 20, fam.level = 3;
  w.peer.Send(113, 3, gp::FamilyBody(fam));
  // Slot 3 (铁拳, online): the portrait's face at full strength.
  EXPECT_TRUE(s.WaitFor([&] { return Near(s.At(18, 86 + 19), 240, 200, 160); }, 5000)) << "no portrait";
  EXPECT_TRUE(Near(s.At(18, 48 + 19), 240, 200, 160)) << "slot 2 before it went offline";
  ASSERT_TRUE(worldrun::Say(s, "演示 面板"));
  // Slot 2 (青衣) offline: the same face under black at half strength.
  EXPECT_TRUE(s.WaitFor([&] { return Near(s.At(18, 48 + 19), 120, 100, 80); }, 5000)) << "not dimmed\n"
                                                                               << w.client->Stderr();
  EXPECT_TRUE(Near(s.At(18, 86 + 19), 240, 200, 160));
  // The own pet at 40 of 100 HP: its face (frame 1, orange) greyed over the top 60%.
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(289, 14), 250, 140, 40); })) << "no pet face";
  EXPECT_TRUE(Near(s.At(289, 6), 128, 128, 128)) << "no HP drain";
  // "反" (passive counter-attack): the server hears the mode and the mode button shows its picture.
  s.Click(280 + 9, 48 + 8);
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    return f.main == 78 && f.sub == 22 && f.body.size() >= 2 && f.body[1] == 1;
  }, 15000)) << w.client->Stderr();
  EXPECT_TRUE(s.WaitFor([&] { return Near(s.At(380 + 9, 2 + 8), 60, 140, 230); })) << "no mode picture";

  // The attribute sheet opened by 64/28 (its name row lit): the five captions beside their labels.
  const int ix = sampledata::kInformationX, iy = sampledata::kInformationY;
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, ix + 130, iy + 24, 100, 16, Lit) > 5; })) << "no sheet\n"
                                                                                       << w.client->Stderr();
  s.Click(ix + 100, iy + 8);  // it opens under the chat panes: a click brings it over them
  struct Place {
    const char* what;
    int labelX, textX, y, width;
  } places[] = {{"wuxing", 240, 274, 296, 30}, {"po", 244, 278, 316, 80}, {"jy", 128, 162, 336, 80},
                {"bp", 244, 278, 336, 80},   {"chenghao", 12, 46, 376, 80}};
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, ix + 162, iy + 338, 80, 14, Lit) > 5; })) << "no noble rank";
  for (const Place& p : places) {
    EXPECT_GT(CountIn(s, ix + p.textX, iy + p.y + 2, p.width, 14, Lit), 5) << p.what;
    EXPECT_GT(CountIn(s, ix + p.labelX, iy + p.y + 2, 30, 14, Gold), 5) << p.what << "'s label";
  }

  // The sheet closed, the place 铁拳 named in the team channel is the main
  // pane's last line, in the team's colour (173, 170, 255):
  // a left press on it walks the hero toward the pixels of its hidden data
  // (1472, 704), not the tiles it shows.
  s.Click(ix + 340 + 8, iy + 4 + 9);
  constexpr int kPaneX = sampledata::kChatFormX + 19,
                kPaneY = sampledata::kChatFormY + sampledata::kChatOneRowShift + sampledata::kChatUpY - 3;
  auto team = [](Rgb p) { return p.b > 220 && p.r > 140 && p.r < 210 && p.g > 140 && p.g < 210; };
  int linkX = -1, linkY = -1;
  ASSERT_TRUE(s.WaitFor([&] {
    for (int y = kPaneY + 93; y > kPaneY; --y)
      for (int x = kPaneX + 365; x > kPaneX + 60; --x)  // the line's header comes before the place
        if (team(s.At(x, y))) {
          linkX = x - 6, linkY = y - 3;
          return true;
        }
    return false;
  })) << "no place in the chat";
  // The pointer rests on the link for two frames, so the pane has hit-tested it, then the press.
  s.MoveTo(linkX, linkY);
  ASSERT_TRUE(s.WaitForFrames(2));
  s.Run("xdotool click 1");
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    gp::MoveLeg leg;
    return gp::ReadMoveLeg(f, &leg) && std::abs(leg.toX - 1472) <= 48 && std::abs(leg.toY - 704) <= 48;
  }, 20000)) << "the hero did not set out for the place\n" << w.client->Stderr();
}

// "演示 等级" after another demonstration raised the hero (as "演示 排行"
// does, to 20): the hero comes back to the cap and the notice opens with
// it ("12" in "lvl"); Esc closes it.
TEST(HudShow, LevelCapOpensAfterTheHeroWasRaised) {
  worldrun::WorldRun w;
  w.announcements = true;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  w.peer.Send(64, 17, gp::LevelUp(7, 20, 0, 1000, 0));
  ASSERT_TRUE(worldrun::Say(s, "演示 等级"));
  const int x = sampledata::kLevelCapX, y = sampledata::kLevelCapY;
  auto panel = [](Rgb p) { return Near(p, 24, 32, 49); };
  auto shown = [&] {
    return CountIn(s, x + 150, y + 36, 60, 8, +panel) > 400 && CountIn(s, x + 72, y + 12, 36, 16, Lit) > 5;
  };
  ASSERT_TRUE(s.WaitFor(shown, 10000)) << "no level-cap notice\n" << w.client->Stderr();
  ASSERT_TRUE(s.Tap("Escape"));
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, x + 150, y + 36, 60, 8, +panel) < 100; }, 5000)) << "Esc left it open";
}

// The reward countdown the server sends at login runs in green on the bar's
// notes button (as "领取奖励" does once a note waits): the whole text on the
// screen, none of it cut by the right edge.
TEST(HudShow, NotesButtonTextStaysOnTheScreen) {
  worldrun::WorldRun w;
  w.announcements = true;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  auto green = [](Rgb p) { return Near(p, 0, 255, 60); };
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, 680, 380, 120, 50, +green) > 40; }, 10000))
      << "no countdown\n" << w.client->Stderr();
  EXPECT_EQ(CountIn(s, 792, 380, 8, 50, +green), 0) << "the text runs off the screen";
}

}  // namespace
