// The NPC-service activity windows against the scripted server: the arena
// and its betting window (main 86) and the dice table (main 81), opened by
// the server's messages through the NPC-service holder and driven by clicks.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "client/src/player/ItemList.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/windows/activities/ArenaMenu.h"
#include "client/src/windows/activities/Gamblememu.h"
#include "client/src/windows/activities/CropMenu.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/ActivityMessages.h"

namespace {

class NpcActivities : public testsupport::ItemStageHarness {
 protected:
  void SetUp() override {
    ItemStageHarness::SetUp();
    if (HasFatalFailure()) return;
  }
  Form* F(const char* name) { return ui_->GetForm(name); }
  Component* C(const char* form, const char* name) { return F(form)->GetComponent(name); }
  std::string Caption(const char* form, const char* name) { return C(form, name)->Caption(); }
  bool Visible(const char* form, const char* name) { return C(form, name)->visible != 0; }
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
  template <typename T>
  T* Slot(int slot) {
    return static_cast<T*>(g_character->npcMenus[slot]);
  }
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
  const struct {
    uint8_t count;
    int last;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {20, 2}};
  for (const auto& c : cases) {
    OpenArena(c.count, 0);
    auto* arena = Slot<ArenaMenu>(NpcMenuHolder::kArenaSlot);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->LastPage(), c.last) << int(c.count);
    EXPECT_FALSE(Visible("tournament", "left"));
    EXPECT_EQ(Visible("tournament", "right"), c.last > 0) << int(c.count);
  }
  EXPECT_EQ(Caption("tournament", "title"), "擂台");
}

TEST_F(NpcActivities, ArenaEntriesSignUpBetAndClose) {
  OpenArena(10, 10);
  auto* arena = Slot<ArenaMenu>(NpcMenuHolder::kArenaSlot);
  ASSERT_EQ(arena->entries.size(), 10u);
  EXPECT_EQ(arena->entries[9].name, "player9");
  Click("tournament", "right");
  EXPECT_EQ(arena->page, 1);
  EXPECT_TRUE(Visible("tournament", "left"));
  EXPECT_FALSE(Visible("tournament", "right"));
  GameStage::Draw();  // the rows draw the second page (one entry)

  Click("tournament", "sign");
  EXPECT_TRUE(AwaitFrame(86, 3, 3000));
  Click("tournament", "yazhu");
  EXPECT_TRUE(AwaitFrame(86, 7, 3000));

  gamepeer::ArenaMatch m;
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
  g_character->activeList->m_money = 3000;
  Type("leitai", "showmoney", "5000");
  Click("leitai", "hv");
  gamepeer::Frame sent;
  ASSERT_TRUE(AwaitFrame(86, 9, 3000, &sent));
  gamepeer::ArenaBet bet;
  ASSERT_TRUE(gamepeer::ReadArenaBet(sent, &bet));
  EXPECT_EQ(sent.body.size(), 5u);
  EXPECT_EQ(bet.side, 0);
  EXPECT_EQ(bet.amount, 3000u);
  EXPECT_EQ(Caption("leitai", "showmoney"), "3000");
  EXPECT_EQ(Sent(86, 9).size(), 1u);

  Click("tournament", "close");
  EXPECT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kArenaSlot], nullptr);
  EXPECT_FALSE(F("tournament")->open);
}

TEST_F(NpcActivities, ArenaTextsAndShortMessages) {
  OpenArena(1, 0);
  ASSERT_TRUE(Deliver(86, 4, {}));
  ASSERT_TRUE(Deliver(86, 10, {}));
  std::vector<std::string> texts = SystemTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "等级或金钱不够，报名失败。"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "金钱不够，请重新押注。"), texts.end());
  // A name without its terminator ends at the payload; a short entry adds nothing.
  ASSERT_TRUE(Deliver(86, 2, {1, 0, 0, 0, 2, 0, 0, 0, 5, 'a', 'b'}));
  ASSERT_TRUE(Deliver(86, 2, {1, 0, 0}));
  auto* arena = Slot<ArenaMenu>(NpcMenuHolder::kArenaSlot);
  ASSERT_EQ(arena->entries.size(), 1u);
  EXPECT_EQ(arena->entries[0].name, "ab");
  // A short match leaves the missing fields zero.
  ASSERT_TRUE(Deliver(86, 8, {'x', 0}));
  EXPECT_EQ(Caption("leitai", "showname"), "x");
  EXPECT_EQ(Caption("leitai", "showtotal1"), "0");
}

// ---------------------------------------------------------------- dice

TEST_F(NpcActivities, DiceStakesAreCheckedAndBetsSent) {
  g_character->bag->m_money = 5000;
  ASSERT_TRUE(Deliver(81, 1, {}));
  ASSERT_NE(Slot<Gamblememu>(NpcMenuHolder::kGambleSlot), nullptr);
  ASSERT_TRUE(F("gamble")->open);
  EXPECT_FALSE(Visible("gamble", "start"));

  const struct {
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
  ASSERT_EQ(bets.size(), sent);
  gamepeer::GambleBet bet;
  ASSERT_TRUE(gamepeer::ReadGambleBet(bets[0], &bet));
  EXPECT_EQ(bet.amount, 1000);
  EXPECT_EQ(bet.side, 1);

  // 3 and 4 is small, 4 and 4 big; the faces follow the dice.
  ASSERT_TRUE(Deliver(81, 8, gamepeer::GambleDiceBody(3, 4)));
  EXPECT_TRUE(Visible("gamble", "isxiao"));
  EXPECT_FALSE(Visible("gamble", "isda"));
  EXPECT_TRUE(Visible("gamble", "shaizi3"));
  EXPECT_FALSE(Visible("gamble", "shaizi4"));
  EXPECT_TRUE(Visible("gamble", "saizi4"));
  ASSERT_TRUE(Deliver(81, 8, gamepeer::GambleDiceBody(4, 4)));
  EXPECT_TRUE(Visible("gamble", "isda"));
  EXPECT_FALSE(Visible("gamble", "isxiao"));

  ASSERT_TRUE(Deliver(81, 5, gamepeer::GambleValueBody(20000)));
  EXPECT_EQ(Caption("gamble", "maxgold"), "荘家注金:20000");
  ASSERT_TRUE(Deliver(81, 16, {'a', 'b'}));  // a name without its terminator
  EXPECT_EQ(Caption("gamble", "showmsg"), "玩家ab来了");
  ASSERT_TRUE(Deliver(81, 11, gamepeer::GambleValueBody(1000)));
  EXPECT_EQ(Caption("gamble", "showmsg"), "恭喜您赢了1000金钱");

  Click("gamble", "close");
  EXPECT_TRUE(AwaitFrame(81, 2, 3000));
  EXPECT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kGambleSlot], nullptr);
  EXPECT_FALSE(F("gamble")->open);
}

TEST_F(NpcActivities, DiceBankerAndMessagesBeforeASeat) {
  // A stake before any seat makes a window without a form.
  ASSERT_TRUE(Deliver(81, 5, gamepeer::GambleValueBody(7)));
  auto* table = Slot<Gamblememu>(NpcMenuHolder::kGambleSlot);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->form, nullptr);
  EXPECT_FALSE(F("gamble")->open);
  g_character->bag->m_money = 5000;
  ASSERT_TRUE(Deliver(81, 0, {}));
  ASSERT_TRUE(F("gamble")->open);
  EXPECT_TRUE(Visible("gamble", "start"));
  EXPECT_FALSE(C("gamble", "bonbig")->enabled);
  Type("gamble", "gold", "2000");
  Click("gamble", "start");
  gamepeer::Frame stake;
  ASSERT_TRUE(AwaitFrame(81, 5, 3000, &stake));
  ASSERT_EQ(stake.body.size(), 4u);
  EXPECT_EQ(GetU32(stake.body.data()), 2000u);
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
  std::vector<int32_t> k;
  for (int32_t i = 0; i < 8; ++i) k.push_back(first + i);
  return k;
}

TEST_F(NpcActivities, FishingHooksCountdownAndClose) {
  ASSERT_TRUE(Deliver(147, 0, gamepeer::CropGameBody(1, 4500, Keys(101))));
  auto* crop = Slot<CropMenu>(NpcMenuHolder::kCropSlot);
  ASSERT_NE(crop, nullptr);
  ASSERT_TRUE(F("diaoyu")->open);
  EXPECT_TRUE(ui_->locked);
  // Two hooks on the marked fish (101 odd, 102 even), four decoys.
  ASSERT_EQ(crop->hooks.size(), 6u);
  int odd = -1, even = -1;
  for (const CropMenu::Hook& h : crop->hooks) EXPECT_NE(h.sprite, nullptr) << h.file;
  ASSERT_EQ(std::sscanf(crop->hooks[0].file.c_str(), "Fish\\GOU%d.spr", &odd), 1);
  ASSERT_EQ(std::sscanf(crop->hooks[1].file.c_str(), "Fish\\GOU%d.spr", &even), 1);
  // The hooks were laid in position order: find which marked key came first.
  int32_t firstMarked = 0;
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
  const char* shown[] = {"4", "3", "2", "1", "0"};
  for (const char* text : shown) {
    GameStage::Draw();
    EXPECT_EQ(Caption("diaoyu", "time"), text);
    clock_.Advance(1000);
  }
  GameStage::Draw();  // past the deadline: the game ends
  EXPECT_FALSE(F("diaoyu")->open);
  EXPECT_FALSE(ui_->locked);
  EXPECT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(g_character->npcMenus[NpcMenuHolder::kCropSlot], nullptr);
  EXPECT_TRUE(Sent(147, 1).empty());
}

TEST_F(NpcActivities, APickIsSentOnceAndUnplacedMarksGiveDecoys) {
  // Neither marked key has an item: six decoys.
  std::vector<int32_t> keys = {901, 902, 103, 104, 105, 106, 107, 108};
  ASSERT_TRUE(Deliver(147, 0, gamepeer::CropGameBody(1, 60000, keys)));
  auto* crop = Slot<CropMenu>(NpcMenuHolder::kCropSlot);
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->hooks.size(), 6u);
  int placed = 0;
  for (int p = 1; p <= 8; ++p) placed += F("diaoyu")->GetComponent(("Plant" + std::to_string(p)).c_str()) != nullptr;
  EXPECT_EQ(placed, 6);
  ASSERT_TRUE(Deliver(147, 5, {}));  // another sub is taken and ignored
  EXPECT_TRUE(F("diaoyu")->open);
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
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(147, 1).size(), 1u);
}

TEST_F(NpcActivities, FarmPlotsShowTheirItemsInPlaceAndTheOrderChanges) {
  ASSERT_TRUE(Deliver(147, 0, gamepeer::CropGameBody(2, 60000, Keys(201))));
  auto* crop = Slot<CropMenu>(NpcMenuHolder::kCropSlot);
  ASSERT_NE(crop, nullptr);
  ASSERT_TRUE(F("zhongzhi")->open);
  EXPECT_TRUE(crop->hooks.empty());
  for (int p = 1; p <= 8; ++p) EXPECT_NE(C("zhongzhi", ("Plant" + std::to_string(p)).c_str())->sprite, nullptr) << p;
  // The same keys again: another order in the same window (eight keys in 8! orders).
  std::vector<std::vector<int32_t>> orders;
  for (int game = 0; game < 3; ++game) {
    ASSERT_TRUE(Deliver(147, 0, gamepeer::CropGameBody(2, 60000, Keys(201))));
    ASSERT_EQ(Slot<CropMenu>(NpcMenuHolder::kCropSlot), crop);
    orders.emplace_back(crop->keys, crop->keys + 8);
  }
  EXPECT_TRUE(orders[0] != orders[1] || orders[1] != orders[2]);
  Show();
  ClickMiddle("zhongzhi", "Plant3");
  EXPECT_TRUE(AwaitFrame(147, 1, 3000));
  EXPECT_FALSE(F("zhongzhi")->open);
  EXPECT_EQ(C("zhongzhi", "Plant3")->sprite, nullptr);
}

}  // namespace
