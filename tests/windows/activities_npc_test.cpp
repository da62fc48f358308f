// The NPC-service activity windows against the scripted server: the arena
// and its betting window (main 86) and the dice table (main 81), opened by
// the server's messages through the NPC-service holder and driven by clicks.
#include <gtest/gtest.h>

#include "client/src/ui/ListBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "client/src/player/ItemList.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/windows/activities/ArenaMenu.h"
#include "client/src/windows/activities/Gamblememu.h"
#include "client/src/windows/activities/CropMenu.h"
#include "client/src/windows/activities/CountryDecreeMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/ActivityMessages.h"

namespace {

// Fixture for the tests that open a window by a delivered server message and then act on it as a
// player would. Clicks land at screen positions worked out from the form and its component, so a
// test exercises the window's own hit testing and not a direct call. The helpers find forms and
// components by name, and the window object behind a form is reached through the character's NPC
// slots.
class NpcActivities : public testsupport::ItemStageHarness {
 protected:
  void SetUp() override {
    ItemStageHarness::SetUp();
    if (HasFatalFailure()) return;
  }
  Form* F(const char* name) { return ui_->GetForm(name); }
  // Dereferences the form unchecked, so the name must belong to a loaded form. Click repeats the
  // two lookups with assertions and reports a missing name instead.
  Component* C(const char* form, const char* name) { return F(form)->GetComponent(name); }
  std::string Caption(const char* form, const char* name) { return C(form, name)->Caption(); }
  bool Visible(const char* form, const char* name) { return C(form, name)->visible != 0; }
  // Presses 3 pixels inside the component's top-left corner, then runs a frame so that the click
  // has been handled when the helper returns. A fatal assertion in here leaves only this helper,
  // not the test that called it.
  void Click(const char* form, const char* name) {
    Form* f = F(form);
    ASSERT_NE(f, nullptr) << form;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    Frame();
  }
  // Clicks the middle of a component (item pictures are clear at their corners).
  void ClickMiddle(const char* form, const std::string& name) {
    Form* f = F(form);
    Component* c = f->GetComponent(name.c_str());
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
    Frame();
  }
  // Frames until a form has faded in.
  void Show() {
    for (int i = 0; i < 10; ++i) Frame();
  }
  void Type(const char* form, const char* name, const char* text) { C(form, name)->SetCaption(text, 1); }
  // Types into an input box (unless text is null) and presses its OK ("yes") or cancel ("no").
  void AnswerInput(InputDialog* d, const char* text, const char* button = "yes") {
    // Runs no frame after the click: the owner of the dialog reads the answer on its next update,
    // so callers call Frame() themselves before checking the outcome.
    ASSERT_NE(d, nullptr);
    if (text) d->SetText(text);
    Form* f = d->form();
    Component* c = f ? f->GetComponent(button) : nullptr;
    ASSERT_NE(c, nullptr) << button;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    clock_.Advance(1000);  // the next click is not taken for the second of a double click
  }
  template <typename T>
  T* Slot(int slot) {
    // The cast is unchecked, so the slot constant and the type must match. An empty slot gives
    // null, which tests use to tell that a window is gone.
    return static_cast<T*>(g_character->npcMenus[slot]);
  }
  // Sends the announced count (86/1) and the entries (86/2) separately, so the two can differ:
  // paging can be tested with a count of 20 and no entry at all. Entry i is numbered i and named
  // "player" plus i.
  void OpenArena(uint8_t count, int entries) {
    ASSERT_TRUE(Deliver(86, 1, gamepeer::ArenaCountBody(count)));
    for (int i = 0; i < entries; ++i) {
      gamepeer::ArenaEntryMessage e;
      e.first = 1, e.second = 2, e.number = static_cast<uint8_t>(i), e.name = "player" + std::to_string(i);
      ASSERT_TRUE(Deliver(86, 2, gamepeer::ArenaEntryBody(e)));
    }
  }
};

// ---------------------------------------------------------------- arena

TEST_F(NpcActivities, ArenaPagesFollowTheAnnouncedCount) {
  // Nine rows to a page fit the table: 9 entries stay on page 0, the tenth opens page 1, and 20
  // split into 9, 9 and 2, which makes page 2 the last. A count of 0 still has page 0.
  const struct {
    uint8_t count;
    int last;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {20, 2}};
  for (const auto& c : cases) {
    OpenArena(c.count, 0);
    // Fetched again on each pass, because a new count message arrives while the arena from the
    // previous pass is still open.
    auto* arena = Slot<ArenaMenu>(NpcMenuHolder::kArenaSlot);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->LastPage(), c.last) << int(c.count);
    // A count leaves the arena on page 0, so there is nothing to the left; the right button
    // depends on whether a later page exists.
    EXPECT_FALSE(Visible("tournament", "left"));
    EXPECT_EQ(Visible("tournament", "right"), c.last > 0) << int(c.count);
  }
  EXPECT_EQ(Caption("tournament", "title"), "擂台");
}

TEST_F(NpcActivities, ArenaEntriesSignUpBetAndClose) {
  OpenArena(10, 10);
  auto* arena = Slot<ArenaMenu>(NpcMenuHolder::kArenaSlot);
  ASSERT_EQ(arena->entries.size(), 10u);
  // Entries are kept in the order they arrived, so the tenth message is the one at index 9.
  EXPECT_EQ(arena->entries[9].name, "player9");
  Click("tournament", "right");
  // Ten entries make page 1 the last one, so the step right must show the left button and hide the
  // right one.
  EXPECT_EQ(arena->page, 1);
  EXPECT_TRUE(Visible("tournament", "left"));
  EXPECT_FALSE(Visible("tournament", "right"));
  GameStage::Draw();  // the rows draw the second page (one entry)

  Click("tournament", "sign");
  EXPECT_TRUE(AwaitFrame(86, 3, 3000));
  Click("tournament", "yazhu");
  EXPECT_TRUE(AwaitFrame(86, 7, 3000));

  gamepeer::ArenaMatch m;
  // The negative total checks that the figure is carried and printed as a signed number. Fields
  // not set here keep the message's defaults.
  m.name0 = "李飞", m.name1 = "王芳", m.level0 = 30, m.level1 = 28, m.points0 = 120, m.total1 = -5;
  ASSERT_TRUE(Deliver(86, 8, gamepeer::ArenaMatchBody(m)));
  ASSERT_TRUE(F("leitai")->open);
  EXPECT_EQ(Caption("leitai", "showname"), "李飞");
  EXPECT_EQ(Caption("leitai", "showname1"), "王芳");
  EXPECT_EQ(Caption("leitai", "showlevel1"), "28");
  EXPECT_EQ(Caption("leitai", "showjifen"), "120");
  EXPECT_EQ(Caption("leitai", "showtotal1"), "-5");

  // An empty amount focuses the box and sends nothing; 5000 while carrying 3000 bets 3000.
  Click("leitai", "hv");
  EXPECT_EQ(ui_->focusedEdit, C("leitai", "showmoney"));
  // The arena caps a bet by the money of activeList, while the dice table below is tested against
  // the money in bag.
  g_character->activeList->m_money = 3000;
  Type("leitai", "showmoney", "5000");
  Click("leitai", "hv");
  gamepeer::Frame sent;
  ASSERT_TRUE(AwaitFrame(86, 9, 3000, &sent));
  gamepeer::ArenaBet bet;
  // The body is 5 bytes, which leaves one byte for the side beside a 32-bit amount. The amount is
  // the capped 3000 and not the typed 5000, and the box is rewritten to match what was sent.
  ASSERT_TRUE(gamepeer::ReadArenaBet(sent, &bet));
  EXPECT_EQ(sent.body.size(), 5u);
  EXPECT_EQ(bet.side, 0);
  EXPECT_EQ(bet.amount, 3000u);
  EXPECT_EQ(Caption("leitai", "showmoney"), "3000");
  // Counted after the real bet has arrived, so a frame caused by the earlier click on the empty
  // amount would make this two.
  EXPECT_EQ(Sent(86, 9).size(), 1u);

  // Closing empties the slot, so the arena pointer taken at the top must not be used from here on.
  Click("tournament", "close");
  EXPECT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kArenaSlot], nullptr);
  EXPECT_FALSE(F("tournament")->open);
}

TEST_F(NpcActivities, ArenaTextsAndShortMessages) {
  OpenArena(1, 0);
  ASSERT_TRUE(Deliver(86, 4, {}));
  ASSERT_TRUE(Deliver(86, 10, {}));
  // Both refusals come with empty bodies, so the texts are the client's own. They are searched for
  // in the list, which lets other system lines stand around them.
  std::vector<std::string> texts = SystemTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "等级或金钱不够，报名失败。"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "金钱不够，请重新押注。"), texts.end());
  // A name without its terminator ends at the payload; a short entry adds nothing.
  ASSERT_TRUE(Deliver(86, 2, {1, 0, 0, 0, 2, 0, 0, 0, 5, 'a', 'b'}));
  // The entry before this one had two 32-bit numbers and a byte, 9 bytes in all, and then the name
  // "ab". Three bytes do not even fill the first number, so this message is dropped whole and the
  // count below stays at 1.
  ASSERT_TRUE(Deliver(86, 2, {1, 0, 0}));
  auto* arena = Slot<ArenaMenu>(NpcMenuHolder::kArenaSlot);
  ASSERT_EQ(arena->entries.size(), 1u);
  EXPECT_EQ(arena->entries[0].name, "ab");
  // A short match leaves the missing fields zero.
  ASSERT_TRUE(Deliver(86, 8, {'x', 0}));
  // The body was one letter and its terminator, so the first name is complete and the fields after
  // it have no bytes to read.
  EXPECT_EQ(Caption("leitai", "showname"), "x");
  EXPECT_EQ(Caption("leitai", "showtotal1"), "0");
}

// ---------------------------------------------------------------- dice

TEST_F(NpcActivities, DiceStakesAreCheckedAndBetsSent) {
  // 5000 is the upper limit for the stakes below: 6000 is over it, while 1000 is both affordable
  // and exactly the minimum.
  g_character->bag->m_money = 5000;
  // 81/1 seats the hero as an ordinary player, who has no start button. The banker's seat is 81/0,
  // tested further down.
  ASSERT_TRUE(Deliver(81, 1, {}));
  ASSERT_NE(Slot<Gamblememu>(NpcMenuHolder::kGambleSlot), nullptr);
  ASSERT_TRUE(F("gamble")->open);
  EXPECT_FALSE(Visible("gamble", "start"));

  const struct {
    // The -5 row expects the message about too little money although -5 is also below the minimum
    // of 1000, so the order or form of the two checks in the window matters here.
    const char* typed;
    const char* box;  // empty: sent
  } cases[] = {{"1000", ""}, {"999", "您的赌金或者加注必须在1000以上"}, {"-5", "您的金钱不够"}, {"6000", "您的金钱不够"}};
  size_t sent = 0;
  for (const auto& c : cases) {
    Type("gamble", "gold", c.typed);
    Click("gamble", "bonbig");
    if (*c.box) {
      ASSERT_NE(MsgBox::Current(), nullptr) << c.typed;
      EXPECT_EQ(std::string(MsgBox::Current()->text()), c.box);
      EXPECT_EQ(std::string(MsgBox::Current()->title()), "赌金不足");
      // A refused stake stays in the field for correction, whereas an accepted one is cleared. The
      // box has to be dismissed before the next round, which clicks on the table again.
      EXPECT_EQ(Caption("gamble", "gold"), c.typed);
      ClickBox("queding");
      Frame();
    } else {
      ++sent;
      ASSERT_TRUE(FlushSent());
      EXPECT_EQ(Caption("gamble", "gold"), "");
    }
  }
  ASSERT_TRUE(FlushSent());
  std::vector<gamepeer::Frame> bets = Sent(81, 9);
  // Compared after a flush, so the three refused stakes are shown to have sent nothing: just the
  // 1000 went out.
  ASSERT_EQ(bets.size(), sent);
  gamepeer::GambleBet bet;
  ASSERT_TRUE(gamepeer::ReadGambleBet(bets[0], &bet));
  EXPECT_EQ(bet.amount, 1000);
  EXPECT_EQ(bet.side, 1);

  // 3 and 4 is small, 4 and 4 big; the faces follow the dice.
  ASSERT_TRUE(Deliver(81, 8, gamepeer::GambleDiceBody(3, 4)));
  // The total decides: 3 + 4 = 7 lights "isxiao" and 4 + 4 = 8 lights "isda", so the border lies
  // between 7 and 8.
  EXPECT_TRUE(Visible("gamble", "isxiao"));
  EXPECT_FALSE(Visible("gamble", "isda"));
  // The two dice have separate sets of pictures whose names differ by one letter: "shaizi" plus
  // the value for the first die, "saizi" plus the value for the second. With 3 and 4, shaizi3 and
  // saizi4 show, and shaizi4 must stay hidden.
  EXPECT_TRUE(Visible("gamble", "shaizi3"));
  EXPECT_FALSE(Visible("gamble", "shaizi4"));
  EXPECT_TRUE(Visible("gamble", "saizi4"));
  ASSERT_TRUE(Deliver(81, 8, gamepeer::GambleDiceBody(4, 4)));
  EXPECT_TRUE(Visible("gamble", "isda"));
  EXPECT_FALSE(Visible("gamble", "isxiao"));

  // 81/5 runs both ways: from the server it carries the banker's stake to display, and in the
  // banker test the client sends its own stake under the same number.
  ASSERT_TRUE(Deliver(81, 5, gamepeer::GambleValueBody(20000)));
  EXPECT_EQ(Caption("gamble", "maxgold"), "荘家注金:20000");
  ASSERT_TRUE(Deliver(81, 16, {'a', 'b'}));  // a name without its terminator
  EXPECT_EQ(Caption("gamble", "showmsg"), "玩家ab来了");
  ASSERT_TRUE(Deliver(81, 11, gamepeer::GambleValueBody(1000)));
  EXPECT_EQ(Caption("gamble", "showmsg"), "恭喜您赢了1000金钱");

  // Leaving takes two frames, 81/2 for the dice game itself and 74/1 for ending the NPC service,
  // and the slot is then empty.
  Click("gamble", "close");
  EXPECT_TRUE(AwaitFrame(81, 2, 3000));
  EXPECT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kGambleSlot], nullptr);
  EXPECT_FALSE(F("gamble")->open);
}

TEST_F(NpcActivities, DiceBankerAndMessagesBeforeASeat) {
  // A stake before any seat makes a window without a form.
  ASSERT_TRUE(Deliver(81, 5, gamepeer::GambleValueBody(7)));
  // The early stake message fills the slot but opens nothing on screen. Code that finds a table
  // here must therefore still allow for a null form until a seat message comes.
  auto* table = Slot<Gamblememu>(NpcMenuHolder::kGambleSlot);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->form, nullptr);
  EXPECT_FALSE(F("gamble")->open);
  g_character->bag->m_money = 5000;
  // 81/0 seats the hero as banker in place of a player: the start button appears and betting is
  // disabled, the reverse of the 81/1 case.
  ASSERT_TRUE(Deliver(81, 0, {}));
  ASSERT_TRUE(F("gamble")->open);
  EXPECT_TRUE(Visible("gamble", "start"));
  EXPECT_FALSE(C("gamble", "bonbig")->enabled);
  Type("gamble", "gold", "2000");
  Click("gamble", "start");
  gamepeer::Frame stake;
  ASSERT_TRUE(AwaitFrame(81, 5, 3000, &stake));
  // The banker's stake is a bare 32-bit amount with no side, unlike a player's bet.
  ASSERT_EQ(stake.body.size(), 4u);
  EXPECT_EQ(GetU32(stake.body.data()), 2000u);
  // The client answers the server's 81/3 with a frame of the same number, without any click.
  ASSERT_TRUE(Deliver(81, 3, {}));
  EXPECT_TRUE(AwaitFrame(81, 3, 3000));
  // The game's end: the holder answers and frees the table.
  ASSERT_TRUE(Deliver(81, 4, {}));
  EXPECT_TRUE(AwaitFrame(81, 2, 3000));
  EXPECT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kGambleSlot], nullptr);
}

// ---------------------------------------------------------------- farm and fishing

std::vector<int32_t> Keys(int32_t first) {
  // Gives eight consecutive keys, so Keys(101) is 101 to 108. The first two are the marked ones in
  // a game message; the other six are fillers.
  std::vector<int32_t> k;
  for (int32_t i = 0; i < 8; ++i) k.push_back(first + i);
  return k;
}

TEST_F(NpcActivities, FishingHooksCountdownAndClose) {
  // The first argument picks the game: 1 opens the fishing form "diaoyu" and 2 the farm form
  // "zhongzhi". The second is the time allowed in milliseconds.
  ASSERT_TRUE(Deliver(147, 0, gamepeer::CropGameBody(1, 4500, Keys(101))));
  auto* crop = Slot<CropMenu>(NpcMenuHolder::kCropSlot);
  ASSERT_NE(crop, nullptr);
  ASSERT_TRUE(F("diaoyu")->open);
  // The interface stays locked while the game runs, and the end of the game must release it, as
  // checked after the deadline.
  EXPECT_TRUE(ui_->locked);
  // Two hooks on the marked fish (101 odd, 102 even), four decoys.
  ASSERT_EQ(crop->hooks.size(), 6u);
  int odd = -1, even = -1;
  for (const CropMenu::Hook& h : crop->hooks) EXPECT_NE(h.sprite, nullptr) << h.file;
  ASSERT_EQ(std::sscanf(crop->hooks[0].file.c_str(), "Fish\\GOU%d.spr", &odd), 1);
  ASSERT_EQ(std::sscanf(crop->hooks[1].file.c_str(), "Fish\\GOU%d.spr", &even), 1);
  // The hooks were laid in position order: find which marked key came first.
  int32_t firstMarked = 0;
  // Walks the keys in their shuffled order. If 102 stands before 101, hook 0 belongs to 102 and
  // its even number was read into odd, so the two values are swapped before their parity is
  // checked.
  for (int32_t k : crop->keys)
    if (k == 101 || k == 102) {
      firstMarked = k;
      break;
    }
  if (firstMarked == 102) std::swap(odd, even);
  EXPECT_EQ(odd % 2, 1);
  EXPECT_EQ(even % 2, 0);
  // The water plays and the scene draws with its hooks over it.
  for (int i = 1; i <= 8; ++i) EXPECT_NE(F("diaoyu")->GetComponent(("Plant" + std::to_string(i)).c_str()), nullptr) << i;
  for (ActionSprite* a : crop->water) EXPECT_NE(a, nullptr);
  Show();
  GameStage::Draw();
  // Whole seconds left, rounded down: 4500 ms shows 4, and four steps of 1000 later 500 ms shows
  // 0. The fifth step makes 5000, past the limit, so the next draw ends the game.
  const char* shown[] = {"4", "3", "2", "1", "0"};
  for (const char* text : shown) {
    // The countdown is brought up to date by drawing, so a draw must come before each caption
    // check; no Frame() runs in this loop.
    GameStage::Draw();
    EXPECT_EQ(Caption("diaoyu", "time"), text);
    clock_.Advance(1000);
  }
  GameStage::Draw();  // past the deadline: the game ends
  EXPECT_FALSE(F("diaoyu")->open);
  EXPECT_FALSE(ui_->locked);
  EXPECT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kCropSlot], nullptr);
  // Running out of time closes the window and ends the service, but must not be reported as a
  // pick.
  EXPECT_TRUE(Sent(147, 1).empty());
}

TEST_F(NpcActivities, APickIsSentOnceAndUnplacedMarksGiveDecoys) {
  // Neither marked key has an item: six decoys.
  std::vector<int32_t> keys = {901, 902, 103, 104, 105, 106, 107, 108};
  // 901 and 902 take the marked places at the front of the list. Having no item they cannot be
  // placed, and the hooks that would have gone to them become decoys, which keeps the total at
  // six.
  ASSERT_TRUE(Deliver(147, 0, gamepeer::CropGameBody(1, 60000, keys)));
  auto* crop = Slot<CropMenu>(NpcMenuHolder::kCropSlot);
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->hooks.size(), 6u);
  int placed = 0;
  // Adds 1 for each position that has a component, as the comparison binds tighter than the
  // addition. Eight positions less the two without an item leave 6.
  for (int p = 1; p <= 8; ++p) placed += F("diaoyu")->GetComponent(("Plant" + std::to_string(p)).c_str()) != nullptr;
  EXPECT_EQ(placed, 6);
  ASSERT_TRUE(Deliver(147, 5, {}));  // another sub is taken and ignored
  EXPECT_TRUE(F("diaoyu")->open);
  // The shuffle decides which two positions stay empty, so the test looks for the first one that
  // really holds a fish.
  int p = 1;
  while (!F("diaoyu")->GetComponent(("Plant" + std::to_string(p)).c_str())) ++p;
  Show();
  ClickMiddle("diaoyu", "Plant" + std::to_string(p));
  ClickMiddle("diaoyu", "back");  // the game is over: nothing more is sent
  gamepeer::Frame pick;
  ASSERT_TRUE(AwaitFrame(147, 1, 3000, &pick));
  int32_t sentKey = 0;
  ASSERT_TRUE(gamepeer::ReadCropPick(pick, &sentKey));
  // Fish may overlap: the one on top takes the click; it is one of the placed.
  EXPECT_GE(sentKey, 103);
  EXPECT_LE(sentKey, 108);
  EXPECT_TRUE(AwaitFrame(74, 1, 3000));
  // Flushing first gives a wrongly sent second pick time to arrive before the frames are counted.
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(147, 1).size(), 1u);
}

TEST_F(NpcActivities, FishingWithoutABackgroundScattersOnTheFirstPixel) {
  // No background picture: no room to scatter in (a modulo by zero before).
  Form* scene = F("diaoyu");
  // The form belongs to the interface, so its picture and name are set aside here and put back at
  // the end of the test.
  Sprite* picture = scene->sprite;
  char* pictureName = scene->sprName;
  scene->sprite = nullptr, scene->sprName = nullptr;
  ASSERT_TRUE(Deliver(147, 0, gamepeer::CropGameBody(1, 60000, Keys(101))));
  auto* crop = Slot<CropMenu>(NpcMenuHolder::kCropSlot);
  ASSERT_NE(crop, nullptr);
  // With a room of 1 by 1 any offset taken modulo the size is 0, so the fish and hooks all land on
  // the same starting pixel.
  EXPECT_EQ(crop->scatterWidth, 1);
  EXPECT_EQ(crop->scatterHeight, 1);
  ASSERT_EQ(crop->hooks.size(), 6u);
  for (const CropMenu::Hook& h : crop->hooks) {
    // Hooks hold screen positions and so include the form's own x and y. Components are placed
    // relative to the form, which is why the fish below is expected at plain 115 and 95.
    EXPECT_EQ(h.x, scene->x + 115);
    EXPECT_EQ(h.y, scene->y + 95);
  }
  Component* fish = scene->GetComponent("Plant1");
  ASSERT_NE(fish, nullptr);
  EXPECT_EQ(fish->x, 115);
  EXPECT_EQ(fish->y, 95);
  scene->sprite = picture, scene->sprName = pictureName;
}

TEST_F(NpcActivities, FarmPlotsShowTheirItemsInPlaceAndTheOrderChanges) {
  ASSERT_TRUE(Deliver(147, 0, gamepeer::CropGameBody(2, 60000, Keys(201))));
  auto* crop = Slot<CropMenu>(NpcMenuHolder::kCropSlot);
  ASSERT_NE(crop, nullptr);
  ASSERT_TRUE(F("zhongzhi")->open);
  // The farm has no hooks. Its eight plots are components at fixed places, and a game gives them
  // pictures instead of scattering new ones.
  EXPECT_TRUE(crop->hooks.empty());
  for (int p = 1; p <= 8; ++p) EXPECT_NE(C("zhongzhi", ("Plant" + std::to_string(p)).c_str())->sprite, nullptr) << p;
  // The same keys again: another order in the same window (eight keys in 8! orders).
  std::vector<std::vector<int32_t>> orders;
  // A single repeat of an order is possible by chance, so three games are compared and the test
  // fails only if all three agree. With evenly spread orders that is 1 in 40320 times 40320.
  for (int game = 0; game < 3; ++game) {
    ASSERT_TRUE(Deliver(147, 0, gamepeer::CropGameBody(2, 60000, Keys(201))));
    // A new game message while the window is open must reuse the same object, so the crop pointer
    // stays valid through the loop.
    ASSERT_EQ(Slot<CropMenu>(NpcMenuHolder::kCropSlot), crop);
    // Copies the eight keys, because the next message overwrites them in place.
    orders.emplace_back(crop->keys, crop->keys + 8);
  }
  EXPECT_TRUE(orders[0] != orders[1] || orders[1] != orders[2]);
  Show();
  ClickMiddle("zhongzhi", "Plant3");
  EXPECT_TRUE(AwaitFrame(147, 1, 3000));
  EXPECT_FALSE(F("zhongzhi")->open);
  // The plots outlive the game as part of the form, so closing has to take the item pictures off
  // them.
  EXPECT_EQ(C("zhongzhi", "Plant3")->sprite, nullptr);
}

// ---------------------------------------------------------------- country

class CountryWindow : public NpcActivities {
 protected:
  // The order counts: the badge and country are set first, 125/23 then creates the window, and
  // 125/2 fills it. Office 1 is the king and 0 holds no office. The state makes the hero king and
  // 李飞 the holder of office index 1, and leaves the other offices vacant.
  void Open(uint8_t office) {
    ASSERT_TRUE(Deliver(65, 99, gamepeer::OfficeBadgeBody(kHeroId, office)));
    g_character->country = 1;
    ASSERT_TRUE(Deliver(125, 23, {}));
    country_ = Slot<CountryDecreeMenu>(NpcMenuHolder::kCountrySlot);
    ASSERT_NE(country_, nullptr);
    ASSERT_TRUE(F("guowang")->open);
    gamepeer::CountryState s;
    s.ids[0] = kHeroId, s.names[0] = "勇者", s.ids[1] = 9, s.names[1] = "李飞";
    s.strength = 800, s.panelCount = 3, s.treasury = 120000, s.accession = 1767268800;  // 2026-01-01 12:00 UTC
    ASSERT_TRUE(Deliver(125, 2, gamepeer::CountryStateBody(s)));
    Show();
  }
  bool Told(const std::string& text) {
    // Looks for the exact text anywhere in the system lines, so it also finds one left by an
    // earlier step of the same test.
    std::vector<std::string> t = SystemTexts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  std::vector<uint8_t> Rest(uint8_t sub) {
    uint8_t country = 0;
    std::vector<uint8_t> rest;
    std::vector<gamepeer::Frame> sent = Sent(125, sub);
    // Gives the payload after the country byte of the latest request with this number. If nothing
    // was sent or it cannot be read, one byte 0xFF comes back, so a test expecting an empty
    // payload still fails. Callers flush first so that the latest request has arrived.
    if (sent.empty() || !gamepeer::ReadCountryRequest(sent.back(), &country, &rest)) return {0xFF};
    EXPECT_EQ(country, 1);
    return rest;
  }
  CountryDecreeMenu* country_ = nullptr;
};

TEST_F(CountryWindow, StateDateTaxAndDonation) {
  Open(1);
  EXPECT_EQ(Caption("guowang", "gold"), "120000");
  EXPECT_EQ(Caption("guowang", "guoli"), "800");
  // The stamp is noon UTC, so a conversion in local time gives the same day for zones less than 12
  // hours away.
  EXPECT_EQ(Caption("guowang", "time"), "公元2026年01月01日");
  // The state also reaches the appointments panel, which exists already although it has not been
  // opened.
  EXPECT_STREQ(country_->baiguan->names[1], "李飞");
  // Tax: sent at once; a result of 0 and 0 shows no box, a gain does.
  Click("guowang", "zhengshui");
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Rest(14).size(), 0u);
  ASSERT_TRUE(Deliver(125, 15, gamepeer::TaxResultBody(0, 0)));
  EXPECT_EQ(country_->taxBox, nullptr);
  ASSERT_TRUE(Deliver(125, 15, gamepeer::TaxResultBody(0, -7)));
  ASSERT_NE(country_->taxBox, nullptr);
  // The loss arrives as -7 and is worded as a drop of 7, without the minus sign.
  EXPECT_EQ(std::string(country_->taxBox->text()), "征税失败，民怨沸腾！\n国力下降7点");
  ClickBox("queding");
  Frame();
  Frame();
  EXPECT_EQ(country_->taxBox, nullptr);
  // A donation above the money carried is cut to it.
  g_character->bag->m_money = 4321;
  Click("guowang", "chongzi");
  ASSERT_NE(country_->donation, nullptr);
  country_->donation->SetText("99999");
  // The cut happens in the window's update while the dialog is still open: 99999 becomes 4321
  // before OK is pressed, so the player sees the amount that will go out.
  Frame();
  EXPECT_STREQ(country_->donation->GetText(), "4321");
  // Null text leaves the reduced amount in the box and just presses OK.
  AnswerInput(country_->donation, nullptr);
  Frame();
  ASSERT_TRUE(FlushSent());
  std::vector<uint8_t> rest = Rest(11);
  ASSERT_EQ(rest.size(), 4u);
  EXPECT_EQ(GetU32(rest.data()), 4321u);
  // Cancelled, a donation sends nothing.
  Click("guowang", "chongzi");
  AnswerInput(country_->donation, "100", "no");
  Frame();
  EXPECT_EQ(country_->donation, nullptr);
  ASSERT_TRUE(FlushSent());
  // Still the one frame from the accepted donation. The money sent was 4 bytes, and the cancelled
  // 100 adds nothing.
  EXPECT_EQ(Sent(125, 11).size(), 1u);
  // Closing sends 125/22 and the holder frees the window without 74/1.
  Click("guowang", "close");
  EXPECT_TRUE(AwaitFrame(125, 22, 3000));
  EXPECT_TRUE(FrameUntil([&] { return g_character->npcMenus[NpcMenuHolder::kCountrySlot] == nullptr; }));
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(74, 1).empty());
}

TEST_F(CountryWindow, LineageRowsAndTheTextAppendUntilNoKing) {
  Open(1);
  const std::vector<std::pair<uint32_t, std::string>> kings = {{1, "开国者"}, {2, "守成者"}};
  ASSERT_TRUE(Deliver(125, 20, gamepeer::LineageBody(1, kings)));
  ASSERT_TRUE(Deliver(125, 20, gamepeer::LineageBody(9, kings)));  // unknown country index
  ListBox* list = country_->lineage;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->RowCount(), 4);
  // Rows build up across messages: two from the first and two from the second, so row 3 is the
  // second king of the second message.
  EXPECT_STREQ(list->GetCell(3, 0), "第2世国王 守成者");
  EXPECT_EQ(country_->lineageText, "    自我第1世国王 开国者 开创未知，已传世2位");
  // A row count beyond the rows present reads only those present.
  std::vector<uint8_t> lying = gamepeer::LineageBody(1, kings);
  // Byte 1 of the body is the row count. It claims 50 while two rows follow, so the list grows
  // from 4 to 6 and no further.
  lying[1] = 50;
  ASSERT_TRUE(Deliver(125, 20, lying));
  EXPECT_EQ(list->RowCount(), 6);
  // Past the eight rows the list scrolls: "down" shows the second king first.
  ASSERT_TRUE(Deliver(125, 20, gamepeer::LineageBody(1, {{3, "三世"}, {4, "四世"}, {5, "五世"}})));
  // Now 6 + 3 = 9 rows stand against eight visible ones, which leaves exactly one step to scroll.
  EXPECT_EQ(list->RowAt(0), 0);
  Click("guowang", "down");
  EXPECT_TRUE(FrameUntil([&] { return list->RowAt(0) == 1; })) << "the bar scrolls the list";
  // 125/21 reports that there is no king: the rows are cleared and a fixed sentence replaces the
  // text.
  ASSERT_TRUE(Deliver(125, 21, {}));
  EXPECT_EQ(list->RowCount(), 0);
  EXPECT_EQ(country_->lineageText, "本国暂无国王");
  ASSERT_TRUE(Deliver(125, 16, gamepeer::NewKingBody(2, 5, "新王", 4, 1767268800)));
  // The 4 in the message serves twice, as the new king's number and as the count of reigns. The
  // list was emptied just before, so he becomes its one row.
  EXPECT_EQ(country_->lineageText, "    自我第4世国王 新王 开创万梁，已传世4位");
  EXPECT_STREQ(country_->names[0], "新王");
  EXPECT_EQ(list->RowCount(), 1);
  GameStage::Draw();
}

TEST_F(CountryWindow, AppointmentsAndDismissals) {
  Open(1);
  Click("guowang", "renming");
  ASSERT_TRUE(F("baiguan")->open);
  BaiguanMenu* panel = country_->baiguan;
  Show();
  // A vacant office (general) with an empty name: nothing.
  Click("baiguan", "jiangjun");
  ASSERT_NE(panel->box, nullptr);
  panel->box->SetText("");
  panel->box->SetResult(1);  // OK
  Frame();
  EXPECT_EQ(panel->box, nullptr);
  // With no holder and no name there is nothing to dismiss, so neither a question nor a request
  // follows.
  EXPECT_EQ(panel->confirm, nullptr);
  // The held left chancellor with an empty name asks first; OK dismisses.
  Click("baiguan", "chengxiang1");
  panel->box->SetText("");
  panel->box->SetResult(1);  // OK
  Frame();
  ASSERT_NE(panel->confirm, nullptr);
  EXPECT_EQ(std::string(panel->confirm->text()), "确实要对该职位进行罢黜吗？");
  // The two dialogs count differently: OK is 1 for the input box above but 0 for this message box.
  // Mixing them up would test the wrong answer.
  panel->confirm->SetResult(0);
  Frame();
  ASSERT_TRUE(FlushSent());
  std::vector<uint8_t> rest = Rest(13);
  // A 32-bit office number and a 20-byte name field. Office 2 is the left chancellor and 3 the
  // right; a name field starting with zero means dismissal.
  ASSERT_EQ(rest.size(), 24u);
  EXPECT_EQ(GetU32(rest.data()), 2u);
  EXPECT_EQ(rest[4], 0);
  // The king's own name is refused; another name is sent in its field.
  Click("baiguan", "chengxiang2");
  // 勇者 is the name at index 0 of the delivered state, the king's own, which is what the refusal
  // compares with.
  panel->box->SetText("勇者");
  panel->box->SetResult(1);  // OK
  Frame();
  EXPECT_TRUE(Told("国王不可再任其他官职"));
  Click("baiguan", "chengxiang2");
  panel->box->SetText("王芳");
  panel->box->SetResult(1);  // OK
  Frame();
  ASSERT_TRUE(FlushSent());
  // Read anew, since Rest copies the latest request and the earlier copy still holds the
  // dismissal.
  rest = Rest(13);
  ASSERT_EQ(rest.size(), 24u);
  EXPECT_EQ(GetU32(rest.data()), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest.data() + 4)), "王芳");
  GameStage::Draw();  // the offices draw held and vacant
}

TEST_F(NpcActivities, HusbandryTakesMeatWithinTheStock) {
  const uint8_t stats[5] = {10, 11, 12, 13, 14};
  // Built directly rather than by a server message, so the test owns the window and must destroy
  // it.
  CultivationMenu* w = CultivationMenu::Create(30, stats);
  ASSERT_NE(w->form, nullptr);
  // The captions do not follow the order of the array one for one: t1 shows stats[1], which is 11,
  // and t3 shows stats[4], which is 14.
  EXPECT_EQ(Caption("skillquanyang", "t1"), "11");
  EXPECT_EQ(Caption("skillquanyang", "t3"), "14");
  EXPECT_EQ(Caption("skillquanyang", "meat"), "30");
  w->Toggle();
  ASSERT_TRUE(F("skillquanyang")->open);
  Show();
  Click("skillquanyang", "meat");
  ASSERT_NE(w->box, nullptr);
  w->box->SetText("31");
  w->box->SetResult(1);
  // The window is updated by hand here. 31 exceeds the stock of 30, so the box is kept with its
  // refusal text, and 12 is then accepted in the same box.
  w->Update();
  EXPECT_NE(w->box, nullptr);  // kept for another amount
  std::vector<std::string> t = SystemTexts();
  EXPECT_NE(std::find(t.begin(), t.end(), "请检查提取数量!"), t.end());
  w->box->SetText("12");
  w->box->SetResult(1);
  w->Update();
  EXPECT_EQ(w->box, nullptr);
  // The client takes the 12 off its own stock at once, 30 - 12 = 18, without waiting for an
  // answer.
  EXPECT_EQ(w->meat, 18);
  EXPECT_EQ(Caption("skillquanyang", "meat"), "18");
  gamepeer::Frame sent;
  ASSERT_TRUE(AwaitFrame(73, 33, 3000, &sent));
  // The parts checked end exactly at the body's 12 bytes: a 16-bit amount at offset 5, one byte at
  // 7, and the hero's 32-bit id at 8.
  ASSERT_EQ(sent.body.size(), 12u);
  EXPECT_EQ(GetU16(sent.body.data() + 5), 12u);
  EXPECT_EQ(sent.body[7], 2);
  EXPECT_EQ(GetU32(sent.body.data() + 8), kHeroId);
  GameStage::Draw();
  Click("skillquanyang", "close");  // toggles the form shut
  EXPECT_FALSE(F("skillquanyang")->open);
  CultivationMenu::Destroy(w);
  EXPECT_FALSE(F("skillquanyang")->open);
}

TEST(CountryNames, AreCutTo19BytesOnACharacterBoundary) {
  const struct {
    const char* in;
    size_t available;
    const char* out;
  } cases[] = {{"一二三四五六七八九十", 20, "一二三四五六七八九"},  // 18 bytes: the tenth would split
               {"a一二三四五六七八九十", 21, "a一二三四五六七八九"},  // exactly 19
               {"abcdefghijklmnopqrstuvwxyz", 26, "abcdefghijklmnopqrs"},
               {"王芳", 3, "王"},  // the field ends inside the second character
               {"", 0, ""}};
  for (const auto& c : cases) {
    char out[20];
    // Filled with a non-zero letter first, so a terminator that CopyOfficeName fails to write
    // shows up in the checks. The last of the 20 bytes must be zero even after a short name.
    std::memset(out, 'x', sizeof out);
    CopyOfficeName(out, c.in, c.available);
    EXPECT_STREQ(out, c.out) << c.in;
    EXPECT_EQ(out[19], 0);
  }
}

TEST_F(CountryWindow, OnlyTheKingRulesAndTheDecreeIsScreened) {
  Open(0);
  const struct {
    const char* button;
    const char* told;
  } refusals[] = {{"banbu", "只有国王才可以编辑王旨"}, {"renming", "只有国王才可以任命官职"},
                  {"zhengshui", "只有国王才可以进行征税"}, {"chongzi", "只有国王，左右丞，将军才可以进行充资入库"}};
  for (const auto& r : refusals) {
    Click("guowang", r.button);
    EXPECT_TRUE(Told(r.told)) << r.button;
  }
  // The refusals are local: after a flush no tax request has gone out, and the decree editor has
  // not opened.
  ASSERT_TRUE(FlushSent());
  EXPECT_TRUE(Sent(125, 14).empty());
  EXPECT_FALSE(F("wangzhi")->open);

  // A new badge takes effect while the country window is open, so the king's rights are looked up
  // at the click and not fixed at opening.
  ASSERT_TRUE(Deliver(65, 99, gamepeer::OfficeBadgeBody(kHeroId, 1)));
  Click("guowang", "banbu");
  ASSERT_TRUE(F("wangzhi")->open);
  EXPECT_TRUE(Visible("wangzhi", "yes"));
  EXPECT_EQ(Caption("wangzhi", "msg"), "请在此填写王旨内容");
  Show();
  // The list of forbidden words may be absent or empty, in which case the screening part is
  // skipped and the rest of the test still runs.
  const char* word = g_forbidText && g_forbidText->count ? static_cast<const char*>(g_forbidText->items[0]) : nullptr;
  if (word) {
    Type("wangzhi", "msg", (std::string("大家") + word).c_str());
    Click("wangzhi", "yes");
    EXPECT_TRUE(Told("王旨中不能为脏话或官方用语"));
    EXPECT_TRUE(F("wangzhi")->open);
  }
  Type("wangzhi", "msg", "大家好");
  Click("wangzhi", "yes");
  ASSERT_TRUE(FlushSent());
  std::vector<uint8_t> rest = Rest(12);
  // Three characters of two bytes each give the 6, and the decree is sent with its terminator, 7
  // bytes in all.
  EXPECT_EQ(std::string(rest.begin(), rest.end()), std::string("大家好", 6) + '\0');
  EXPECT_FALSE(F("wangzhi")->open);
  // Enter ending the input submits as "yes" does.
  Click("guowang", "banbu");
  ASSERT_TRUE(F("wangzhi")->open);
  desk_.Type("\xe5\xa4\xa9\xe4\xb8\x8b");  // 天下, typed
  Frame();
  desk_.Key(SDLK_RETURN, true);
  Frame();
  desk_.Key(SDLK_RETURN, false);
  EXPECT_TRUE(FrameUntil([&] { return !F("wangzhi")->open; })) << "Enter sends the decree";
  ASSERT_TRUE(FlushSent());
  rest = Rest(12);
  // The text was typed as UTF-8, three bytes to a character, but is sent in the client's two-byte
  // encoding, so these four bytes are 天下 after conversion.
  EXPECT_NE(std::string(rest.begin(), rest.end()).find("\xCC\xEC\xCF\xC2"), std::string::npos) << "the typed decree";
  // The HUD's decree button shows the kept decree read-only.
  std::snprintf(g_character->decreeText, sizeof g_character->decreeText, "%s", "勤政爱民");
  // Passing true shows the character's stored decree for reading: the submit button is hidden and
  // the text box disabled, unlike the editor opened from the country window.
  WangzhiMenu::Current()->Show(true);
  EXPECT_FALSE(Visible("wangzhi", "yes"));
  EXPECT_EQ(Caption("wangzhi", "msg"), "勤政爱民");
  EXPECT_FALSE(C("wangzhi", "msg")->enabled);
}

}  // namespace
