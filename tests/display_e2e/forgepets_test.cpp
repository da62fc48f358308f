// Forging and pet details in the real client under Xvfb against the sample
// world's server. In one client start: closing the star window by its bag
// panel's "Close" tells the server (107/4); a sword put into the identify,
// recast and random exchange windows and dragged out of their slot onto an
// empty bag cell lands in that cell (the client reports the cell, 73/46);
// the pet window's "petshow" draws the shown pet standing and breathing
// (its pixels change between frames). Then the demo's book transform and
// random exchange from their chat words to the server's answer. Last, a
// pet summoned by "参战" gets its potion below the threshold summoning set.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ForgeMessages.h"
#include "tools/gamepeer/ForgeTwoMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PetMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ForgeForms.h"
#include "tools/sampledata/ForgeTwoForms.h"
#include "tools/sampledata/PetForms.h"

namespace {

namespace gp = gamepeer;

// The forging forms open at (kForgeFormX, kForgeFormY); cell c of their bag panel (0-based,
// page 1) is panel cell c + 1.
constexpr int kFx = sampledata::kForgeFormX, kFy = sampledata::kForgeFormY;
static_assert(sampledata::kForgeTwoX == kFx && sampledata::kForgeTwoY == kFy, "one place for both sets");
int CellX(int cell) { return kFx + sampledata::BagCellX(sampledata::kForgeBagX, cell + 1) + 16; }
int CellY(int cell) { return kFy + sampledata::BagCellY(sampledata::kBagCellsY, cell + 1) + 16; }
// The bag panel's "Close".
constexpr int kCloseX = kFx + sampledata::kForgeBagX + 220 + 8, kCloseY = kFy + sampledata::kBagCellsY - 44 + 8;

constexpr uint16_t kSwordCell = 14, kDropCell = 20;
constexpr uint32_t kSword = gp::kWorldIdentifySwordSerial;

worldrun::Rgb Cell(const worldrun::Screen& s, int cell) { return s.Mean(CellX(cell) - 16, CellY(cell) - 16, 32, 32); }
bool Same(worldrun::Rgb a, worldrun::Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 6;
}

// Whether the client reported the sword in a cell, at least n times, within ms.
bool MovedTo(gp::GamePeer& peer, uint16_t cell, size_t n, int ms) {
  return peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
    size_t seen = 0;
    for (const gp::Frame& f : got) {
      gp::ItemMoveReport m;
      seen += gp::ReadItemMove(f, &m) && m.serial == kSword && m.toCell == cell;
    }
    return seen >= n;
  }, ms);
}

TEST(ForgePets, CloseMessagesSlotDragOutsAndThePetModel) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The sword to identify, with nine stars so that the recast window takes it too.
  gp::WireItem sword;
  sword.serial = kSword, sword.templateId = 9831, sword.place = 245, sword.cell = kSwordCell, sword.count = 1;
  sword.durability = sword.maxDurability = 3000;
  ASSERT_TRUE(w.peer.Send(73, 1, gp::ItemRecords({sword})));
  ASSERT_TRUE(w.peer.Send(73, 19, gp::ItemUpgradeRecord(kSword, 245, 9)));
  ASSERT_TRUE(w.peer.Send(73, 5, gp::Money(5000000)));
  auto rest = [&] { s.MoveTo(kFx + 150, kFy + 70); };

  // ---- The star window: its bag panel's "Close", and the server hears 107/4.
  ASSERT_TRUE(w.peer.Send(107, 0, {}));
  rest();
  ASSERT_TRUE(s.WaitForFrames(10));
  s.Click(kCloseX, kCloseY);
  ASSERT_TRUE(w.peer.WaitForFrame(107, 4, 15000)) << w.client->Stderr();

  // ---- Each window: the sword double-clicked into the slot, dragged out
  // onto an empty cell, found there; then the window closed.
  struct Window {
    const char* name;
    uint8_t main;
    int slotX, slotY;  // the slot's centre within the form
    uint8_t closedSub;
  } windows[] = {{"identify", 138, 154 + 16, 104 + 16, 1},
                 {"recast", 114, 104 + 16, 104 + 16, 4},
                 {"exchange", 121, 104 + 16, 104 + 16, 4}};
  uint16_t from = kSwordCell;
  size_t drops[2] = {};  // onto kDropCell, onto kSwordCell
  for (const Window& win : windows) {
    SCOPED_TRACE(win.name);
    const uint16_t to = from == kSwordCell ? kDropCell : kSwordCell;
    rest();
    ASSERT_TRUE(s.Shot());
    const worldrun::Rgb emptyCell = Cell(s, to);
    ASSERT_TRUE(w.peer.Send(win.main, 0, {}));
    ASSERT_TRUE(s.WaitForFrames(10));
    ASSERT_TRUE(s.Shot());
    const worldrun::Rgb swordCell = Cell(s, from);
    ASSERT_TRUE(s.DoubleClickUntil(CellX(from), CellY(from), [&] {
      rest();
      return s.WaitFor([&] { return !Same(Cell(s, from), swordCell); }, 4000);
    })) << "the sword stayed in its cell\n" << w.client->Stderr();
    // Out of the slot onto the empty cell: the sword is drawn there and the server hears its cell.
    ASSERT_TRUE(s.Drag(kFx + win.slotX, kFy + win.slotY, CellX(to), CellY(to)));
    const size_t dropped = ++drops[to == kDropCell ? 0 : 1];
    ASSERT_TRUE(MovedTo(w.peer, to, dropped, 10000)) << "no cell reported\n" << w.client->Stderr();
    rest();
    EXPECT_TRUE(s.WaitFor([&] { return Same(Cell(s, to), swordCell) && !Same(Cell(s, to), emptyCell); }, 10000))
        << "the sword is not in the cell it was dropped on";
    s.Click(kCloseX, kCloseY);
    ASSERT_TRUE(w.peer.WaitForFrame(win.main, win.closedSub, 15000)) << w.client->Stderr();
    from = to;
  }
  // ---- The pet window: the second pet (a ghoul with its own standing
  // clip) is shown; its model on "petshow" moves between two pictures.
  gp::PetScene scene;
  scene.Give(&w.peer, 7);
  const std::vector<gp::PetRecord> pets = gp::PetScene::SamplePets(7);
  const int x0 = sampledata::kSuicongX, y0 = sampledata::kSuicongY;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
    return f.main == 78 && f.sub == 50 && f.body.size() == 4 && GetU32(f.body.data()) == pets[0].id;
  }, 10000)) << w.client->Stderr();
  s.Click(x0 + sampledata::SuicongEntryX(2) + 16, y0 + sampledata::SuicongEntryY(2) + 16);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
    return f.main == 78 && f.sub == 50 && f.body.size() == 4 && GetU32(f.body.data()) == pets[1].id;
  }, 10000)) << "the second pet is not shown";
  s.MoveTo(x0 + 150, y0 + 330);
  const int px = x0 + 190, py = y0 + 100, pw = 90, ph = 80;
  // The area pixel by pixel: the pet bobs within it, so its mean stays.
  auto picture = [&] {
    std::vector<int> v;
    for (int y = py; y < py + ph; ++y)
      for (int x = px; x < px + pw; ++x) {
        const worldrun::Rgb c = s.At(x, y);
        v.push_back(c.r << 16 | c.g << 8 | c.b);
      }
    return v;
  };
  // The ghoul's body colour (120, 60, 140) is drawn there once the client
  // has drawn the pet it was asked to show.
  auto bodyPixels = [&] {
    int n = 0;
    for (int y = py; y < py + ph; ++y)
      for (int x = px; x < px + pw; ++x) {
        const worldrun::Rgb c = s.At(x, y);
        n += std::abs(c.r - 120) < 12 && std::abs(c.g - 60) < 12 && std::abs(c.b - 140) < 12;
      }
    return n;
  };
  ASSERT_TRUE(s.WaitFor([&] { return bodyPixels() > 100; }, 10000)) << "no pet model drawn";
  const std::vector<int> first = picture();
  EXPECT_TRUE(s.WaitFor([&] { return picture() != first; }, 5000)) << "the model does not move";
}

}  // namespace

namespace {

// Bag cell c shown on its page (42 cells a page) of a forging form's bag
// panel, and the panel's page buttons.
int PageX(int cell) { return kFx + sampledata::BagCellX(sampledata::kForgeBagX, cell % 42 + 1) + 16; }
int PageY(int cell) { return kFy + sampledata::BagCellY(sampledata::kBagCellsY, cell % 42 + 1) + 16; }
worldrun::Rgb PageCell(const worldrun::Screen& s, int cell) { return s.Mean(PageX(cell) - 16, PageY(cell) - 16, 32, 32); }
// The item's picture alone, inside the light frame that marks the chosen
// (last double-clicked) cell.
worldrun::Rgb PageIcon(const worldrun::Screen& s, int cell) { return s.Mean(PageX(cell) - 12, PageY(cell) - 12, 24, 24); }
void ShowPage(worldrun::Screen& s, int page) {
  s.Click(kFx + sampledata::kForgeBagX + 38 * (page - 1) + 18, kFy + sampledata::kBagCellsY - 22 + 9);
}

// Waits until the server has a request the reader reads and the test
// passes.
template <typename Request>
bool Asked(gp::GamePeer& peer, bool (*read)(const gp::Frame&, Request*), const std::function<bool(const Request&)>& test,
           int ms = 15000) {
  return peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) {
    for (const gp::Frame& f : got)
      if (Request r; read(f, &r) && test(r)) return true;
    return false;
  }, ms);
}

// The second forging set's cells ("演示 魔化" gives them from cell 66 on):
// the moonlight box, the three secret books, the sword to identify.
constexpr int kBoxCell = 77, kFirstPageCell = 78, kExchangeSwordCell = 68;
// On page 3: the nine-star blade to recast.
constexpr int kRecastCell = 100;
// On page 2: the demonize sword, which takes the blade's stars.
constexpr int kDemonSwordCell = 66;
// The HUD's "法宝" (the bar "Main1" at (100, 536), its button at (604, -156), 46 x 14).
constexpr int kFabaoX = 100 + 604 + 23, kFabaoY = 536 - 156 + 7;
// The treasure windows open right of the forging forms.
constexpr int kTx = sampledata::kTreasureX, kTy = sampledata::kTreasureY;

// The demo path of the book transform, the engraving, the random exchange,
// the recast and the attribute transfer:
// the chat words open them, the items the demo gave go in by double clicks,
// the bar runs out, the server hears the request and answers; the client
// shows the answer (a new book in the first book's cell; the engraved sword
// asks for the second charm; the exchange window
// closes; the recast blade is back in its cell; the transfer gives the
// sword that took the stars back). Then the ring upgrade of
// the treasure window's third tab spends the demo's ring blank, and its
// first tab's "凝炼" restores the worn treasure's spirit.
TEST(ForgePets, TheDemosTreasureServicesTakeTheirItemsAndHearTheAnswer) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  auto rest = [&] { s.MoveTo(kFx + 150, kFy + 70); };

  // "演示 魔化" gives the items and opens the demonize window; its panel's "Close".
  ASSERT_TRUE(worldrun::Say(s, "演示 魔化")) << "the chat input";
  rest();
  ASSERT_TRUE(s.WaitForFrames(20));
  s.Click(kCloseX, kCloseY);
  ASSERT_TRUE(w.peer.WaitForFrame(127, 4, 15000)) << w.client->Stderr();

  // A chat word opens a service window; its bag panel shows the page of the
  // demo's items.
  auto open = [&](const char* word, int page) {
    if (!worldrun::Say(s, word)) return false;
    rest();
    if (!s.WaitForFrames(20)) return false;
    ShowPage(s, page);
    rest();
    return s.WaitForFrames(10) && s.Shot();
  };
  // A double click moves a cell's item into the window: the cell changes.
  auto putIn = [&](int cell) {
    if (!s.Shot()) return false;
    const worldrun::Rgb full = PageCell(s, cell);
    return s.DoubleClickUntil(PageX(cell), PageY(cell), [&] {
      rest();
      return s.WaitFor([&] { return !Same(PageCell(s, cell), full); }, 4000);
    });
  };

  // ---- The book transform: the box and the three books double-clicked in.
  ASSERT_TRUE(open("演示 秘笈", 2)) << "the chat input";
  const worldrun::Rgb bookCell = PageCell(s, kFirstPageCell);
  for (int cell = kBoxCell; cell <= kFirstPageCell + 2; ++cell) {
    SCOPED_TRACE(cell);
    ASSERT_TRUE(putIn(cell)) << "the item stayed in its cell\n" << w.client->Stderr();
  }
  const worldrun::Rgb emptyCell = PageCell(s, kFirstPageCell);
  s.Click(kFx + 20 + 30, kFy + 310 + 10);  // "开始"
  ASSERT_TRUE(Asked<gp::PageTransformRequest>(w.peer, gp::ReadPageTransformRequest, [](const gp::PageTransformRequest& r) {
    return r.pages[0] == gp::kWorldFirstPageSerial && r.pages[1] == gp::kWorldFirstPageSerial + 1 &&
           r.pages[2] == gp::kWorldFirstPageSerial + 2;
  })) << "no transform asked for\n" << w.client->Stderr();
  rest();
  EXPECT_TRUE(s.WaitFor([&] { return Same(PageCell(s, kFirstPageCell), bookCell) && !Same(PageCell(s, kFirstPageCell), emptyCell); },
                        10000))
      << "the new book is not in the first book's cell";
  s.Click(kCloseX, kCloseY);
  ASSERT_TRUE(w.peer.WaitForFrame(122, 4, 15000)) << w.client->Stderr();

  // ---- The engraving: the sword to identify, which the chat word has the
  // server soul-bind, goes into the engrave slot and needs the 刻铭符;
  // "开始" and OK: after the bar the server engraves it (73/100) and the
  // sword, back in its cell, needs the 高级刻铭符 ("item1" names it).
  ASSERT_TRUE(open("演示 刻铭", 2)) << "the chat input";
  auto charmName = [&] { return s.Mean(kFx + 20, kFy + 150, 100, 14); };
  const worldrun::Rgb noCharm = charmName();
  ASSERT_TRUE(putIn(kExchangeSwordCell)) << "the sword stayed in its cell\n" << w.client->Stderr();
  ASSERT_TRUE(s.WaitFor([&] { return !Same(charmName(), noCharm); }, 10000)) << "no charm named";
  ASSERT_TRUE(s.WaitForFrames(5));
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb firstCharm = charmName();
  bool engraved = false;
  for (int attempt = 0; attempt < 3 && !engraved; ++attempt) {
    s.Click(kFx + 20 + 30, kFy + 310 + 10);  // "开始"
    s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 5000);
    s.Click(250 + 51 + 40, 230 + 100 + 9);
    engraved = Asked<gp::CharmRequest>(w.peer, gp::ReadCharmRequest, [](const gp::CharmRequest& r) {
      return r.sub == 99 && r.equipment == gp::kWorldIdentifySwordSerial;
    }, 10000);
  }
  ASSERT_TRUE(engraved) << "no engraving asked for\n" << w.client->Stderr();
  rest();
  ASSERT_TRUE(s.WaitForFrames(10));
  ASSERT_TRUE(putIn(kExchangeSwordCell)) << "the sword is not back in its cell\n" << w.client->Stderr();
  EXPECT_TRUE(s.WaitFor([&] { return !Same(charmName(), firstCharm) && !Same(charmName(), noCharm); }, 10000))
      << "the engraved sword still names the first charm";
  // The sword dragged back onto its cell (a closed window keeps what its
  // slot holds); then the window is closed.
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb swordOut = PageCell(s, kExchangeSwordCell);
  ASSERT_TRUE(s.Drag(kFx + 104 + 16, kFy + 104 + 16, PageX(kExchangeSwordCell), PageY(kExchangeSwordCell)));
  rest();
  ASSERT_TRUE(s.WaitFor([&] { return !Same(PageCell(s, kExchangeSwordCell), swordOut); }, 10000))
      << "the sword is not back in its cell";
  s.Click(kCloseX, kCloseY);
  ASSERT_TRUE(w.peer.WaitForFrame(152, 1, 15000)) << w.client->Stderr();

  // ---- The random exchange: the sword to identify goes in; "确定"; the
  // server's success closes the window (121/4).
  auto equipmentAsked = [&](uint8_t main, uint32_t serial) {
    return Asked<gp::EquipmentRequest>(w.peer, gp::ReadEquipmentRequest, [&](const gp::EquipmentRequest& r) {
      return r.main == main && r.equipment == serial;
    });
  };
  ASSERT_TRUE(open("演示 潘多拉", 2)) << "the chat input";
  ASSERT_TRUE(putIn(kExchangeSwordCell)) << "the sword stayed in its cell\n" << w.client->Stderr();
  s.Click(kFx + 20 + 30, kFy + 310 + 10);  // "确定"
  ASSERT_TRUE(equipmentAsked(121, gp::kWorldIdentifySwordSerial)) << "no exchange asked for\n" << w.client->Stderr();
  EXPECT_TRUE(w.peer.WaitForFrame(121, 4, 15000)) << "the exchange window did not close on success";

  // ---- The recast: the nine-star blade in, "开始": the server recasts it
  // and sends it back into its cell.
  ASSERT_TRUE(open("演示 重铸", 3)) << "the chat input";
  const worldrun::Rgb bladeCell = PageIcon(s, kRecastCell);
  ASSERT_TRUE(putIn(kRecastCell)) << "the blade stayed in its cell\n" << w.client->Stderr();
  s.Click(kFx + 20 + 30, kFy + 310 + 10);  // "开始"
  ASSERT_TRUE(equipmentAsked(114, gp::kWorldRecastSwordSerial)) << "no recast asked for\n" << w.client->Stderr();
  rest();
  EXPECT_TRUE(s.WaitFor([&] { return Same(PageIcon(s, kRecastCell), bladeCell); }, 10000))
      << "the recast blade is not back in its cell";
  s.Click(kCloseX, kCloseY);
  ASSERT_TRUE(w.peer.WaitForFrame(114, 4, 15000)) << w.client->Stderr();

  // ---- The attribute transfer: the blade (page 3) gives, 魔纹剑 (page 2)
  // takes; "开始": the server moves the stars and sends both back.
  ASSERT_TRUE(open("演示 转移", 3)) << "the chat input";
  ASSERT_TRUE(putIn(kRecastCell)) << "the blade stayed in its cell\n" << w.client->Stderr();
  ShowPage(s, 2);
  rest();
  ASSERT_TRUE(s.WaitForFrames(10));
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb demonCell = PageIcon(s, kDemonSwordCell);
  ASSERT_TRUE(putIn(kDemonSwordCell)) << "the sword stayed in its cell\n" << w.client->Stderr();
  s.Click(kFx + 90 + 30, kFy + 310 + 10);  // "开始"
  ASSERT_TRUE(Asked<gp::AttributeTransferRequest>(w.peer, gp::ReadAttributeTransferRequest,
                                                  [](const gp::AttributeTransferRequest& r) {
    return r.source == gp::kWorldRecastSwordSerial && r.target == gp::kWorldDemonSwordSerial;
  })) << "no transfer asked for\n" << w.client->Stderr();
  rest();
  EXPECT_TRUE(s.WaitFor([&] { return Same(PageIcon(s, kDemonSwordCell), demonCell); }, 10000))
      << "the sword is not back in its cell";
  s.Click(kCloseX, kCloseY);
  ASSERT_TRUE(w.peer.WaitForFrame(115, 4, 15000)) << w.client->Stderr();

  // ---- The ring: the HUD's "法宝", its third tab lists the ring blank;
  // the row selected, "升级" asks the server (65/114), whose answer takes
  // the blank, and the button goes with it.
  s.Click(kFabaoX, kFabaoY);
  // The pointer rests low in the window, off the treasure's picture and rows (a tip would cover the bars).
  auto restTreasure = [&] { s.MoveTo(kTx + 150, kTy + 290); };
  ASSERT_TRUE(s.WaitForFrames(10));
  s.Click(kTx + 10 + 70 * 2 + 33, kTy + 26 + 9);
  ASSERT_TRUE(s.WaitForFrames(10));
  s.Click(kTx + 10 + 16, kTy + 50 + 16);
  restTreasure();
  ASSERT_TRUE(s.WaitForFrames(10));
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb upgrade = s.Mean(kTx + 320, kTy + 236, 60, 20);
  s.Click(kTx + 320 + 30, kTy + 236 + 10);
  ASSERT_TRUE(w.peer.WaitUntilReceived([](const std::vector<gp::Frame>& got) {
    return std::any_of(got.begin(), got.end(), gp::IsRingUpgradeRequest);
  }, 15000)) << "no ring upgrade asked for\n" << w.client->Stderr();
  restTreasure();
  EXPECT_TRUE(s.WaitFor([&] { return !Same(s.Mean(kTx + 320, kTy + 236, 60, 20), upgrade); }, 10000))
      << "the upgrade button stayed without a ring blank";

  // ---- A treasure service: the first tab, "凝炼" and OK in its question:
  // the server restores the worn treasure's spirit (73/89), whose bar fills.
  s.Click(kTx + 10 + 33, kTy + 26 + 9);
  restTreasure();
  ASSERT_TRUE(s.WaitForFrames(10));
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb spiritEnd = s.Mean(kTx + 10 + 132, kTy + 150, 26, 8);
  bool asked = false;
  for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
    s.Click(kTx + 10 + 52 + 24, kTy + 230 + 10);
    s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 5000);  // the question
    s.Click(250 + 51 + 40, 230 + 100 + 9);
    asked = Asked<gp::TreasureServiceRequest>(w.peer, gp::ReadTreasureServiceRequest,
                                              [](const gp::TreasureServiceRequest& r) {
      return r.sub == 89 && r.treasure == gp::kWorldTreasureSerial;
    }, 5000);
  }
  ASSERT_TRUE(asked) << "no spirit restore asked for\n" << w.client->Stderr();
  restTreasure();
  EXPECT_TRUE(s.WaitFor([&] { return !Same(s.Mean(kTx + 10 + 132, kTy + 150, 26, 8), spiritEnd); }, 10000))
      << "the spirit bar did not fill";
}

}  // namespace

namespace {

// Summoning sets the pet's recovery thresholds from the pet page's HP
// slider (PetRedPos 80) and the pet window's maximum HP (300): 240. The
// character's settings put the pet potion (宠物金创药) in the advanced
// window's "hp21"; once the pet fights, that window hands the potion to the
// item rules as the pet's fixed HP item, which the second pet HP rule uses
// below its own threshold. That threshold is written by summoning alone
// (the advanced window's per-frame sync writes the first pet rule only),
// so the pet, which comes into battle at 200 of its 300 HP, gets its
// potion only because summoning set 240 (the rule starts at 100).
TEST(ForgePets, SummoningSetsThePetThresholdThatSpendsItsPotion) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.Start(&why)) << why;
  std::filesystem::create_directories(w.folder() + "/config/NEW");
  std::ofstream(w.folder() + "/config/CFG_7.ini") << "[OPRAT]\nPetRedPos = 80\nPetBluePos = 80\n";
  std::ofstream(w.folder() + "/config/NEW/CFG_7.ini")
      << "[CURE]\r\nAutoSlaveHPID = 32701\r\nAutoSlaveHPType = 1\r\nAutoSlaveHPPos = 50\r\n";
  ASSERT_TRUE(w.LogIn(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  const uint32_t potion = gp::AutoplayScene::kPetHpPotionSerial;
  auto potionUsed = [&](const std::vector<gp::Frame>& got) {
    for (const gp::Frame& f : got)
      if (gp::UseItemRequest u; gp::ReadUseItem(f, &u) && u.serial == potion) return true;
    return false;
  };
  // The potions ("演示 挂机"), then the pets, whose window opens on the first.
  ASSERT_TRUE(worldrun::Say(s, "演示 挂机")) << "the chat input";
  ASSERT_TRUE(worldrun::Say(s, "演示 宠物")) << "the chat input";
  const std::vector<gp::PetRecord> pets = gp::PetScene::SamplePets(7);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
    return f.main == 78 && f.sub == 50 && f.body.size() == 4 && GetU32(f.body.data()) == pets[0].id;
  }, 15000)) << w.client->Stderr();
  ASSERT_FALSE(potionUsed(w.peer.Received()));

  // "参战": the pet comes into battle at 200 of its 300 HP, listed in the
  // own pet panel; its potion goes.
  s.Click(sampledata::kSuicongX + 10 + 20, sampledata::kSuicongY + 246 + 9);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
    return f.main == 78 && f.sub == 14 && f.body.size() == 4 && GetU32(f.body.data()) == pets[0].id;
  }, 10000)) << w.client->Stderr();
  EXPECT_TRUE(w.peer.WaitUntilReceived(potionUsed, 15000))
      << "the pet's potion was not used below the threshold summoning set\n" << w.client->Stderr();
}

}  // namespace
