// The ranking windows in the real client under Xvfb against the sample
// world's server: the map frame's "order" asks for the level list, whose
// twenty records (the hero third) fill the rows and the own rank line; a
// country tab and a query button send their requests; "renqi" opens the
// popularity board, whose rows follow the list within two seconds;
// "meili" the contest lists (a page, the search, the own text saved, a
// vote that needs its flower, the web page through the URL opener);
// "zhuangbei" the equipment ranking, which asks for its first page's items
// once and shows an item's tooltip over its icon; its "denglu" takes the
// piece selected in the bag: a 30-day piece is refused, a lasting one sent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/RankingMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/MapForms.h"
#include "tools/sampledata/RankingForms.h"

namespace {

using worldrun::Rgb;

// The map frame's buttons "order" (second of the first row) and "renqi"
// (first of the fourth row).
constexpr int kOrderX = sampledata::kMiniMapX + 42 + 10, kOrderY = 186 + 8;
constexpr int kRenqiX = sampledata::kMiniMapX + 4 + 10, kRenqiY = 186 + 54 + 8;
// "meili" and "zhuangbei" in the row under the map frame.
constexpr int kMeiliButtonX = sampledata::kMiniMapX + 42 + 18, kZhuangbeiButtonX = sampledata::kMiniMapX + 80 + 18;
constexpr int kRankRowY = 276 + 8;

bool Bright(Rgb m) { return m.r > 150 && m.g > 120; }
// A form's panel: its gold top edge.
bool PanelEdge(const worldrun::Screen& s, int x, int y) {
  Rgb m = s.Mean(x + 10, y, 60, 2);
  return m.r > 170 && m.g > 130 && m.b < 120;
}
bool Purple(Rgb m) { return m.r > 150 && m.g < 60 && m.b > 120; }  // the first popularity row (196, 0, 166)

int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}

// The last ranking request the server got: {list, category}, or {-1, -1}.
std::pair<int, int> LastRequest(gamepeer::GamePeer& peer) {
  std::pair<int, int> out{-1, -1};
  for (const gamepeer::Frame& f : peer.Received())
    if (gamepeer::RankRequest r; gamepeer::ReadRankRequest(f, &r) && r.ownId == 7) out = {r.list, r.category};
  return out;
}

TEST(Rankings, OrderAsksForTheLevelListAndShowsTheHeroThird) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  // The desktop's URL opener is a script that notes its argument.
  char tmpl[] = "/tmp/tessaly-opener-XXXXXX";
  const std::string stub = mkdtemp(tmpl);
  std::ofstream(stub + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << stub << "/opened.txt'\n";
  chmod((stub + "/xdg-open").c_str(), 0755);
  const char* path = std::getenv("PATH");
  w.env.push_back("PATH=" + stub + ":" + (path ? path : "/usr/bin:/bin"));
  auto opened = [&] {
    std::ifstream in(stub + "/opened.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  WORLDRUN_ENTER(w);
  worldrun::Screen& s = *w.screen;
  w.peer.Send(64, 17, gamepeer::LevelUp(7, 20, 0, 1000, 0));

  // The list rows and the own rank line get text once the records are in.
  const int rowsX = sampledata::kRankX + 128, rowsY = sampledata::kRankY + 72;
  const int showX = sampledata::kRankX + 128, showY = sampledata::kRankY + 392;
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(kOrderX, kOrderY);
    return worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) { return f.main == 82 && f.sub == 2; }, 1500);
  }, 20000)) << w.client->Stderr();
  EXPECT_EQ(LastRequest(w.peer), std::make_pair(0, 0));
  ASSERT_TRUE(s.WaitFor([&] {
    return CountIn(s, rowsX, rowsY + 2 * 24, 340, 22, Bright) > 20 && CountIn(s, showX, showY, 400, 16, Bright) > 20;
  })) << "no rows or rank line";

  // A country tab asks for that category.
  s.Click(sampledata::kRankX + 128 + 64 + 20, sampledata::kRankY + 28 + 8);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
    gamepeer::RankRequest r;
    return gamepeer::ReadRankRequest(f, &r) && r.category == 1;
  }, 10000));
  EXPECT_EQ(LastRequest(w.peer), std::make_pair(0, 1));

  // The first record is online: its query button asks for the player.
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, rowsX, rowsY, 340, 22, Bright) > 20; }));
  s.Click(sampledata::kRankX + 480 + 10, sampledata::kRankY + 74 + 8);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
    return f.main == 64 && f.sub == 130 && f.body.size() == 8 && GetU32(f.body.data()) == 7 &&
           GetU32(f.body.data() + 4) == 5000u;
  }, 10000));

  // The popularity board: list 19 of category 1; its first row in purple.
  // The ranking window goes first (it covers the map frame's left edge).
  // A press a loaded client missed is made again, once the last one has
  // had time to show.
  auto rankShown = [&] { return PanelEdge(s, sampledata::kRankX, sampledata::kRankY); };
  ASSERT_TRUE(s.Shot() && rankShown()) << "no ranking window";
  for (int i = 0; i < 3 && rankShown(); ++i) {
    s.Click(sampledata::kRankX + 534 + 6, sampledata::kRankY + 4 + 6);
    s.WaitFor([&] { return !rankShown(); }, 5000);
  }
  ASSERT_FALSE(rankShown()) << "the ranking window stays";
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(kRenqiX, kRenqiY);
    return worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
      gamepeer::RankRequest r;
      return gamepeer::ReadRankRequest(f, &r) && r.list == 19 && r.category == 1;
    }, 5000);
  }, 20000)) << "no popularity board asked for";
  const int boardX = sampledata::kRenqiX + 14, boardY = sampledata::kRenqiY + 48;
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, boardX, boardY, 302, 18, Purple) > 10; }, 8000)) << "no first row";
  // The own popularity (1234) is written beside "我的人气".
  EXPECT_GT(CountIn(s, sampledata::kRenqiX + 110, sampledata::kRenqiY + 300, 90, 16, Bright), 10);

  // The contest lists ("meili" in the row the map-entry script shows under
  // the map frame): page 1 of the heroes, then page 3 (ranks 25 to 36).
  auto contestPage = [&](uint8_t first) {
    const std::vector<uint8_t> body = {7, 0, 0, 0, 15, 0, 0, first, 12};
    return worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
      return f.main == 82 && f.sub == 4 && f.body == body;
    }, 10000);
  };
  s.Click(sampledata::kRenqiX + 334 + 8, sampledata::kRenqiY + 4 + 9);  // the board goes first
  s.Click(kMeiliButtonX, kRankRowY);
  ASSERT_TRUE(contestPage(1)) << "no first contest page asked for";
  s.Click(sampledata::kOrder2X + 12 + 34 * 2 + 15, sampledata::kOrder2Y + 366 + 9);
  EXPECT_TRUE(contestPage(25)) << "page 3";

  // "查找" in the search box: the hero's own number is stored (page 1), its
  // view offers "保存", which sends the text.
  const int boxX = sampledata::kEnterbox2X, boxY = sampledata::kEnterbox2Y;
  const int viewX = sampledata::kShow2X, viewY = sampledata::kShow2Y;
  auto boxShown = [&] { return PanelEdge(s, boxX, boxY); };
  auto viewName = [&] { return s.Mean(viewX + 60, viewY + 48, 200, 16); };
  auto search = [&](const std::string& text) {
    s.Click(sampledata::kOrder2X + 420 + 30, sampledata::kOrder2Y + 366 + 9);
    EXPECT_TRUE(s.WaitFor(boxShown)) << "no search box";
    s.Click(boxX + 20 + 60, boxY + 32 + 9);
    s.Type(text);
    s.Click(boxX + 30 + 30, boxY + 62 + 9);
  };
  search("7");
  ASSERT_TRUE(s.WaitFor([&] { return PanelEdge(s, viewX, viewY) && !boxShown(); })) << "no own entry";
  s.Click(viewX + 80 + 30, viewY + 244 + 9);  // "bianji"
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
    return f.main == 65 && f.sub == 81 && f.body.size() > 5 && GetU32(f.body.data()) == 7;
  }, 10000)) << "the own text is not saved";
  for (const gamepeer::Frame& f : w.peer.Received()) EXPECT_FALSE(f.main == 82 && f.sub == 5) << "a stored entry asked for";

  // A number not stored is asked for: {own id, "12345", 0, 0}; the reply opens the view.
  search("12345");
  const std::vector<uint8_t> lookUp = {7, 0, 0, 0, '1', '2', '3', '4', '5', 0, 0};
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return f.main == 82 && f.sub == 5 && f.body == lookUp;
  }, 10000)) << "no look-up";
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, viewX + 60, viewY + 48, 200, 16, Bright) > 10; })) << "no view";
  // "主页": the entry's http address reaches the opener.
  s.Click(viewX + 148 + 30, viewY + 244 + 9);
  EXPECT_TRUE(s.WaitFor([&] { return opened() == "http://example.com/contest/found\n"; })) << opened();
  // "投票" without the flower: nothing goes out; with it, 65/80 {12345, flag 0}.
  auto vote = [&](int ms) {
    return worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
      return f.main == 65 && f.sub == 80 && f.body == std::vector<uint8_t>{0x39, 0x30, 0, 0, 0};
    }, ms);
  };
  s.Click(viewX + 12 + 30, viewY + 244 + 9);  // "toupiao"
  ASSERT_TRUE(s.WaitFor(boxShown)) << "no vote box";
  s.Click(boxX + 30 + 30, boxY + 62 + 9);  // "yes"
  EXPECT_FALSE(vote(2000)) << "a vote without the flower";
  std::vector<gamepeer::WireItem> flower(1);
  flower[0].serial = 47720, flower[0].templateId = 37221, flower[0].cell = 20, flower[0].count = 3;
  ASSERT_TRUE(w.peer.Send(73, 1, gamepeer::ItemRecords(flower)));
  EXPECT_TRUE(s.WaitFor([&] {
    s.Click(boxX + 30 + 30, boxY + 62 + 9);
    return vote(1500);
  })) << "no vote";

  // An entry whose address is a local file: "主页" opens nothing.
  gamepeer::ContestRecord local;
  local.id = 6100, local.rank = 100, local.listFlag = 1, local.name = "local", local.web = "file:///etc/passwd";
  ASSERT_TRUE(w.peer.Send(82, 3, gamepeer::ContestEntryBody(local)));
  ASSERT_TRUE(s.WaitFor([&] { return !boxShown(); })) << "the vote box stays";
  const Rgb found = viewName();
  search("6100");
  ASSERT_TRUE(s.WaitFor([&] { return !boxShown() && viewName() != found; })) << "the stored entry is not shown";
  s.Click(viewX + 148 + 30, viewY + 244 + 9);
  EXPECT_FALSE(s.WaitFor([&] { return opened() != "http://example.com/contest/found\n"; }, 3000)) << opened();
  s.Click(viewX + 274 + 8, viewY + 4 + 9);

  // A new map shows the ranking row again (the contest button hid it).
  gamepeer::MapChange two;
  two.mapIndex = 2, two.x = 640, two.y = 480;
  ASSERT_TRUE(w.peer.Send(64, 18, gamepeer::MapChangeBody(two)));

  // The equipment ranking (the map-entry script shows its button): weapons
  // of the whole server; of the 23 entries the first page's ten are asked
  // for in one 144/15 {10, ten ids, four zero bytes}.
  auto details = [](const gamepeer::Frame& f) { return f.main == 144 && f.sub == 15; };
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(kZhuangbeiButtonX, kRankRowY);
    return worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
      gamepeer::RankRequest r;
      return gamepeer::ReadRankRequest(f, &r) && r.list == 17;
    }, 1500);
  }, 20000)) << "no equipment list asked for";
  EXPECT_EQ(LastRequest(w.peer), std::make_pair(17, 0));
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, details, 10000)) << "no item details asked for";
  EXPECT_FALSE(w.peer.WaitUntilReceived([&](const std::vector<gamepeer::Frame>&) {
    int n = 0;
    for (const gamepeer::Frame& f : w.peer.Received()) n += details(f);
    return n > 1;
  }, 2000)) << "the details asked for twice";
  for (const gamepeer::Frame& f : w.peer.Received())
    if (details(f)) {
      EXPECT_EQ(f.body.size(), 45u);
      ASSERT_FALSE(f.body.empty());
      EXPECT_EQ(f.body[0], 10);
    }
  // The server's 144/14 gives the first icon its item: hovering it shows the tooltip.
  const int iconX = sampledata::kZhuangbeiX + 62, iconY = sampledata::kZhuangbeiY + 71;
  // The tip (wrapped at 170 px) stands left of the icon's right edge, from
  // the top of the screen when it is taller than the room above.
  ASSERT_TRUE(s.Shot());
  const Rgb beside = s.Mean(iconX - 130, 20, 120, 60);
  s.Run("xdotool mousemove " + std::to_string(s.wx + iconX + 16) + " " + std::to_string(s.wy + iconY + 16));
  EXPECT_TRUE(s.WaitForChange(iconX - 130, 20, 120, 60, beside)) << "no item tooltip";

  // "denglu": the piece selected in the bag goes into the slot; a 30-day
  // piece is refused without a message to the server, a lasting one is
  // registered with 73/96 {serial}.
  std::vector<gamepeer::WireItem> pieces(2);
  pieces[0].serial = 47730, pieces[0].templateId = 1090, pieces[0].cell = 21;
  pieces[0].durability = pieces[0].maxDurability = 3000;
  pieces[1].serial = 47731, pieces[1].templateId = 1301, pieces[1].cell = 22;
  pieces[1].durability = pieces[1].maxDurability = 1000;
  ASSERT_TRUE(w.peer.Send(73, 1, gamepeer::ItemRecords(pieces)));
  s.Run("xdotool mousemove " + std::to_string(s.wx + 20) + " " + std::to_string(s.wy + 590));
  const int bagX = sampledata::kBagX, bagY = sampledata::kBagY;
  ASSERT_TRUE(s.Hold("b", [&] { return PanelEdge(s, bagX, bagY); })) << "no bag";
  auto cell = [&](int n, int* x, int* y) {
    *x = bagX + sampledata::BagCellX(sampledata::kBagCellsX, n) + 16;
    *y = bagY + sampledata::BagCellY(sampledata::kBagCellsY, n) + 16;
  };
  auto registered = [&](int ms) {
    return worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) { return f.main == 73 && f.sub == 96; }, ms);
  };
  const int regX = sampledata::kZbdengluX, regY = sampledata::kZbdengluY;
  auto registerCell = [&](int n) {
    int x = 0, y = 0;
    cell(n, &x, &y);
    s.Click(x, y);
    s.Click(sampledata::kZhuangbeiX + 400 + 30, sampledata::kZhuangbeiY + 434 + 9);  // "denglu"
    ASSERT_TRUE(s.WaitFor([&] { return PanelEdge(s, regX, regY); })) << "no registration";
    s.Click(regX + 80 + 16, regY + 34 + 16);  // the slot
    // The piece's icon over the dark panel (34, 26, 30).
    ASSERT_TRUE(s.WaitFor([&] {
      const Rgb m = s.Mean(regX + 80, regY + 34, 32, 32);
      return std::abs(m.r - 34) + std::abs(m.g - 26) + std::abs(m.b - 30) > 60;
    })) << "the slot takes no piece";
    s.Click(regX + 66 + 30, regY + 80 + 9);  // "start"
    EXPECT_TRUE(s.WaitFor([&] { return !PanelEdge(s, regX, regY); })) << "the registration stays";
  };
  registerCell(22);
  EXPECT_FALSE(registered(2000)) << "a 30-day piece registered";
  registerCell(23);
  ASSERT_TRUE(registered(10000)) << "the lasting piece is not registered";
  for (const gamepeer::Frame& f : w.peer.Received()) {
    if (f.main == 73 && f.sub == 96) {
      EXPECT_EQ(f.body, (std::vector<uint8_t>{0x73, 0xBA, 0, 0}));  // 47731
    }
  }
}

}  // namespace
namespace {

// The ranking window opened by the map frame's button lies over the frame's
// buttons and the mini-map: it is drawn over them, and a click on its close
// box (over the mini-map) closes it and does nothing else (no walk to a
// mini-map point).
TEST(Rankings, TheOpenWindowTakesTheDrawAndTheClickBeforeTheMapFrame) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  w.peer.Send(64, 17, gamepeer::LevelUp(7, 20, 0, 1000, 0));
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(kOrderX, kOrderY);
    return worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) { return f.main == 82 && f.sub == 2; }, 1500);
  }, 20000)) << w.client->Stderr();
  auto rankShown = [&] { return PanelEdge(s, sampledata::kRankX, sampledata::kRankY); };
  ASSERT_TRUE(s.WaitFor(rankShown)) << "no ranking window";
  // The close box over the mini-map is drawn, not the mini-map's grass.
  const int closeX = sampledata::kRankX + 534 + 6, closeY = sampledata::kRankY + 4 + 6;
  ASSERT_GE(closeX - 6, sampledata::kMiniMapX) << "the close box lies over the mini-map";
  ASSERT_TRUE(s.WaitFor([&] {
    const Rgb m = s.Mean(closeX - 4, closeY - 4, 8, 8);  // the box's slate blue, not the mini-map's grass
    return m.b > m.g + 20 && m.b > 140;
  }))
      << "the mini-map covers the ranking window's close box";

  const size_t before = w.peer.Received().size();
  s.Click(closeX, closeY);
  ASSERT_TRUE(s.WaitFor([&] { return !rankShown(); }, 10000)) << "one click on the close box did not close it";
  s.WaitForFrames(20);
  const std::vector<gamepeer::Frame> got = w.peer.Received();
  for (size_t i = before; i < got.size(); ++i) {
    gamepeer::MoveLeg leg;
    EXPECT_FALSE(gamepeer::ReadMoveLeg(got[i], &leg)) << "the click walked the hero to (" << leg.toX << ", " << leg.toY
                                                      << ")";
  }
}

}  // namespace
namespace {

// Each ranking window closes by Esc and by its "x", and a later Esc opens
// the game menu (no window of them is left holding it). The row under the
// map frame hides itself when one of its buttons opens a window; a new map
// shows it again. About forty seconds: eight openings and closings, two of
// them after a map change.
TEST(Rankings, EachRankingWindowClosesByEscAndByItsXAndEscThenOpensTheGameMenu) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  w.peer.Send(64, 17, gamepeer::LevelUp(7, 20, 0, 1000, 0));
  const struct {
    const char* name;
    int buttonX, buttonY;
    int formX, formY;
    int closeX;  // the "x" inside the form, its top at 4
    bool underRow;
  } windows[] = {
      {"排行", kOrderX, kOrderY, sampledata::kRankX, sampledata::kRankY, 534, false},
      {"人气", kRenqiX, kRenqiY, sampledata::kRenqiX, sampledata::kRenqiY, 334, false},
      {"魅力", kMeiliButtonX, kRankRowY, sampledata::kOrder2X, sampledata::kOrder2Y, 654, true},
      {"装备", kZhuangbeiButtonX, kRankRowY, sampledata::kZhuangbeiX, sampledata::kZhuangbeiY, 494, true},
  };
  int map = 1;
  for (const auto& win : windows) {
    auto shown = [&] { return PanelEdge(s, win.formX, win.formY); };
    const struct {
      const char* way;
      std::function<void()> close;
    } ways[] = {
        {"Esc", [&] { s.Tap("Escape"); }},
        {"x", [&] { s.Click(win.formX + win.closeX + 8, win.formY + 4 + 9); }},
    };
    for (const auto& way : ways) {
      if (win.underRow) {
        gamepeer::MapChange change;
        change.mapIndex = map = 3 - map, change.x = 640, change.y = 480;
        ASSERT_TRUE(w.peer.Send(64, 18, gamepeer::MapChangeBody(change)));
      }
      ASSERT_TRUE(s.WaitFor([&] {
        if (!shown()) s.Click(win.buttonX, win.buttonY);
        return s.WaitFor(shown, 1500);
      }, 20000)) << win.name << ": no window before " << way.way << "\n" << w.client->Stderr();
      way.close();
      EXPECT_TRUE(s.WaitFor([&] { return !shown(); }, 8000)) << win.name << " stays after " << way.way;
      EXPECT_EQ(w.client->Stderr().find("game menu opened"), std::string::npos)
          << win.name << ": " << way.way << " opened the game menu";
    }
  }
  bool menu = false;
  for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
    s.Tap("Escape");
    menu = w.client->WaitForText("", "game menu opened", 5000);
  }
  EXPECT_TRUE(menu) << "Esc opens no game menu";
}

}  // namespace
