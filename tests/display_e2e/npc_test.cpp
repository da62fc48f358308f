// The NPC dialog and the quests in the real client under Xvfb, against the
// sample world's server: a masked NPC dialog is shown unmasked, its second
// option (after a place link) answers 74/1 {3} and the server closes it
// (74/2); a quest offer's "jieshou" accepts quest 25 (64/89), the server's
// 64/75 puts its title on the tracking panel, its wolves fall and the
// quest-complete banner shows over everything, and the quest list's "exit"
// with OK abandons it (64/87). Clicks go to the sample forms' places.
// The quest button blinks while a main quest waits for the hero and stops
// once the list opens on it; the current tab wears its rim; the place link
// of the description is refused ("当前不可自动寻路", no walk) while the
// server leads the hero (64/144) and walks him once it no longer does.
#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/NpcMessages.h"
#include "tools/sampledata/NpcForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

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
bool White(Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; }
bool Warm(Rgb p) { return p.r > 200 && p.g > 60 && p.b < 90; }  // the orange and yellow titles
int CountIn(const worldrun::Screen& s, const Place& p, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = p.y; y < p.y + p.h; ++y)
    for (int x = p.x; x < p.x + p.w; ++x) n += test(s.At(x, y));
  return n;
}

// The rows of bright text in the box's first width pixels, top and bottom
// (rows less than 3 pixels apart are one: a line's accents).
std::vector<std::pair<int, int>> InkRows(const worldrun::Screen& s, const Place& box, int width) {
  std::vector<std::pair<int, int>> rows;
  for (int y = box.y, start = -1; y <= box.y + box.h; ++y) {
    bool ink = false;
    for (int x = box.x; x < box.x + width && !ink && y < box.y + box.h; ++x) {
      Rgb p = s.At(x, y);
      ink = std::max({p.r, p.g, p.b}) > 150;
    }
    if (ink && start < 0) start = y;
    if (!ink && start >= 0) {
      if (!rows.empty() && start - rows.back().second < 3)
        rows.back().second = y;
      else
        rows.push_back({start, y});
      start = -1;
    }
  }
  return rows;
}

TEST(NpcDialog, OptionsQuestsAndThePanelByMouse) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The greeting, the place link, two options.
  Place box = At("dialog", "dialogbox");
  Place firstLine{box.x, box.y, box.w, 14};
  // The first line's white text over the map (which goes on moving under it).
  worldrun::TwoStates<int> greeting(s, [&] { return CountIn(s, firstLine, White); });
  ASSERT_TRUE(s.Shot());
  greeting.TakeBare();
  ASSERT_TRUE(w.peer.Send(74, 0, gp::NpcDialogBody(0x5A, 0, "Elder", "HELLO THERE/*12_Gate<1_1200_900>*//*2_Yes*//*2_No*/")));
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, firstLine, White) > greeting.bare() + 30; })) << "no unmasked text";

  // The lines' rows as drawn (their pitch follows the sample font), once two
  // shots agree on them (on a loaded machine a shot may catch the box half
  // drawn, the map still under its lower part): the fourth is the second
  // option.
  std::vector<std::pair<int, int>> rows, seen;
  ASSERT_TRUE(s.WaitFor([&] {
    seen = rows;
    rows = InkRows(s, box, box.w);
    return rows.size() >= 4 && rows == seen;
  })) << "the dialog's lines: " << rows.size();
  greeting.TakeCovered();  // the whole greeting shown
  // (Clicked again while nothing was heard: a loaded machine may lose a click.)
  gp::Frame answer;
  bool answered = false;
  for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
    s.Click(box.x + 30, (rows[3].first + rows[3].second) / 2);
    answered = w.peer.WaitForFrame(74, 1, 5000, &answer);
  }
  ASSERT_TRUE(answered) << "no answer to a click at " << box.x + 30 << ", " << (rows[3].first + rows[3].second) / 2 << "\n"
                        << w.client->Stderr();
  EXPECT_EQ(answer.body, std::vector<uint8_t>{3});
  // The sample server answers the goodbye option with 74/2: the dialog goes.
  ASSERT_TRUE(greeting.WaitForBare()) << "the dialog stayed";

  // The quest offer: "jieshou" accepts it for the character.
  ASSERT_TRUE(w.peer.Send(64, 82, gp::QuestOfferBody(25, 0)));
  Place accept = At("taskchose", "jieshou");
  Place quyu = At("taskchose", "quyu");
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, {quyu.x, quyu.y, quyu.w, 40}, White) > 30; })) << "no quest dialog";
  Place panel = At("questtrack", "db");
  Place title{panel.x + 10, panel.y + 10, 150, 16};
  const int untracked = CountIn(s, title, Warm);
  gp::QuestAccept accepted;
  bool sent = false;
  for (int attempt = 0; attempt < 3 && !sent; ++attempt) {
    s.Click(accept.x + accept.w / 2, accept.y + accept.h / 2);
    sent = worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadQuestAccept(f, &accepted); }, 8000);
  }
  ASSERT_TRUE(sent) << w.client->Stderr();
  EXPECT_EQ(accepted.characterId, 7u);
  EXPECT_EQ(accepted.quest, 25);
  EXPECT_EQ(accepted.ring, 0u);

  // The server's 64/75 tracks the quest: its title on the panel.
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, title, Warm) > untracked + 20; })) << "no title on the panel";

  // The server counts the quest's three wolves a second apart; the third
  // completes it and the quest-complete banner lies over the screen, above
  // the windows, shown 150 pixels above the middle (its hot spot lifts it
  // above the lines over the hero).
  Place banner{400 - 120, 300 - 150 - 70, 240, 56};
  auto gold = [](Rgb p) { return p.r > 230 && p.g > 160 && p.g < 215 && p.b < 60; };
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, banner, gold) > 240 * 56 / 2; }, 20000))
      << "no quest-complete banner\n" << w.client->Stderr();

  // The panel's "quest" button opens the list (on the available main quest
  // at first), its second tab shows the accepted quest; "exit" and OK abandon it.
  Place quest = At("questtrack", "quest");
  Place exit = At("mission2", "exit");
  Place otherTab = At("mission2", "btn2");  // the accepted side quests
  Place ok{250 + 110, 230 + 100, 80, 18};  // the message box's "queding"
  bool abandoned = false;
  gp::Frame abandon;
  for (int attempt = 0; attempt < 3 && !abandoned; ++attempt) {
    // Each click is read before the next: two frames drawn after it.
    s.Click(quest.x + quest.w / 2, quest.y + quest.h / 2);
    s.WaitForFrames(2);
    s.Click(otherTab.x + otherTab.w / 2, otherTab.y + otherTab.h / 2);
    s.WaitForFrames(2);
    s.Click(exit.x + exit.w / 2, exit.y + exit.h / 2);
    s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 5000);  // the question
    s.Click(ok.x + 20, ok.y + 8);
    abandoned = worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
      if (f.main != 64 || f.sub != 87) return false;
      abandon = f;
      return true;
    }, 8000);
  }
  ASSERT_TRUE(abandoned) << w.client->Stderr();
  ASSERT_EQ(abandon.body.size(), 10u);
  EXPECT_EQ(GetU32(abandon.body.data()), 7u);
  EXPECT_EQ(GetU16(abandon.body.data() + 4), 25);
  EXPECT_EQ(GetU32(abandon.body.data() + 6), 0u);
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}


// The main bar's quest button "mission" (Main1 at (100, 536), the button at
// (652, -220), 46 x 14).
constexpr int kQuestButtonX = 100 + 652, kQuestButtonY = 536 - 220, kQuestButtonW = 46, kQuestButtonH = 14;
bool PureRed(Rgb p) { return p.r > 200 && p.g < 60 && p.b < 60; }
// The red centre line over the main bar (the HUD's "sysmsg" log).
int RedLine(const worldrun::Screen& s) { return CountIn(s, {200, 386, 400, 40}, PureRed); }
// The rim of the current tab (255, 230, 120) on a tab button.
bool Rim(Rgb p) { return p.r > 235 && p.g > 210 && p.g < 250 && p.b > 90 && p.b < 150; }
// The brightest and darkest mean of the quest button over a second and a half.
int ButtonSwing(worldrun::Screen& s) {
  int lo = 1 << 30, hi = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1600);
  while (std::chrono::steady_clock::now() < end && s.Shot()) {
    Rgb m = s.Mean(kQuestButtonX + 4, kQuestButtonY + 3, kQuestButtonW - 8, kQuestButtonH - 6);
    int v = m.r + m.g + m.b;
    lo = std::min(lo, v), hi = std::max(hi, v);
  }
  return hi - lo;
}

TEST(QuestBook, TheButtonTellsOfAMainQuestAndLinksWaitWhileTheServerLeads) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // A main quest waits ("送信"): the quest button blinks.
  ASSERT_TRUE(s.WaitFor([&] { return ButtonSwing(s) > 60; }, 20000)) << "the quest button does not blink";

  // The button opens the list on the available quests, the hint goes.
  Place tab1 = At("mission2", "btn1"), tab3 = At("mission2", "btn3");
  Place box = At("mission2", "dialogbox");
  s.Click(kQuestButtonX + kQuestButtonW / 2, kQuestButtonY + kQuestButtonH / 2);
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, tab3, Rim) > 60; })) << "no list on the available quests";
  EXPECT_EQ(CountIn(s, tab1, Rim), 0) << "the rim on a tab not shown";
  s.MoveTo(400, 580);
  ASSERT_TRUE(s.WaitForFrames(3));
  EXPECT_LT(ButtonSwing(s), 20) << "the button still blinks";

  // The description's first line after its title is the gate link.
  std::vector<std::pair<int, int>> rows;
  ASSERT_TRUE(s.WaitFor([&] {
    rows = InkRows(s, box, 60);
    return rows.size() >= 2;
  })) << "no description";
  const int linkX = box.x + 12, linkY = (rows[1].first + rows[1].second) / 2;

  // The server leads the hero (he walks its path, "Data\pathconfig.txt"):
  // the link is refused in red and sends him nowhere near the gate.
  auto toGate = [](const gp::Frame& f) {
    gp::MoveLeg leg;
    return gp::ReadMoveLeg(f, &leg) && std::abs(leg.toX - 1300) <= 40 && std::abs(leg.toY - 950) <= 40;
  };
  ASSERT_TRUE(w.peer.Send(64, 144, {1}));
  ASSERT_TRUE(s.WaitForFrames(3));
  const int red = RedLine(s);
  s.Click(linkX, linkY);
  EXPECT_TRUE(s.WaitFor([&] { return RedLine(s) > red + 20; }, 10000)) << "no refusal";
  EXPECT_FALSE(worldrun::ReceivedWithin(w.peer, toGate, 2000)) << "the hero walked to the gate while led";

  // Led no more, the same link walks him to the gate.
  ASSERT_TRUE(w.peer.Send(64, 144, {0}));
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(linkX, linkY);
  EXPECT_TRUE(worldrun::ReceivedWithin(w.peer, toGate, 10000)) << "no walk to the gate\n" << w.client->Stderr();
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
