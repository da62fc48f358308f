// The battlefield windows against the scripted server: the sign-up list and
// invitation (108/7, 108/19, 108/6, 108/8), the battle's state and
// countdown (108/5, 108/8, 108/11, 108/3), the participant lists (108/9,
// 108/10, 108/18), the chat and rules texts (108/1), the score window
// (64/93) and the battle bag (73/45, 73/36, 73/10).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/data/BaseColor.h"
#include "client/src/data/SmallTables.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/map/DragItem.h"
#include "client/src/map/ScreenEffect.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/windows/activities/JoinWarMenu.h"
#include "client/src/windows/activities/WarChatMenu.h"
#include "client/src/windows/activities/WarListMenu.h"
#include "client/src/windows/activities/WarMenu.h"
#include "client/src/windows/activities/WarbagMenu.h"
#include "client/src/windows/activities/WarphMenu.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "platform/window/window.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SettingsMessages.h"
#include "tools/gamepeer/WarMessages.h"

namespace {

// The checks below give its forces the indices 0 to 2 and the side numbers 7 to 9, so a side is
// its force index plus 7.
constexpr uint16_t kDragonCity = 2;  // the sample's three-force battlefield

// Adds the battle and award tables to the item stage and collects message boxes instead of showing
// them. Tests push server messages with Deliver, step the client with Frame, then read captions,
// menu state and the frames the client sent.
class Battlefield : public testsupport::ItemStageHarness {
 protected:
  void SetUp() override {
    ItemStageHarness::SetUp();
    // An ASSERT in the base SetUp only returns from that function, so the failure has to be tested
    // here before anything uses the stage.
    if (HasFatalFailure()) return;
    // Answers OK at once and stores each box as "caption: text", the form the missing-battlefield
    // test compares. The lambda holds this, so TearDown has to remove it before the fixture goes.
    plat::SetMessageBoxPolicy([this](const std::string& text, const std::string& caption, plat::MsgBoxButtons) {
      boxes_.push_back(caption + ": " + text);
      return plat::kIdOk;
    });
    // The tables the start-up loader reads.
    g_battleInfo = BattleInfo::Load("data\\Battle\\BattleInfoList.txt");
    ASSERT_NE(g_battleInfo->Find(kDragonCity), nullptr);
    WarAwardConfig::Instance()->Load("data\\WarAwardConfig.ini");
    war_ = WarMenu::Current();
    ASSERT_NE(war_, nullptr);
  }
  // Undoes SetUp in reverse. The table pointer and the award entries are globals that outlive the
  // fixture, so they are emptied here, and the base class goes last because it set up the stage
  // first.
  void TearDown() override {
    BattleInfo::Free(g_battleInfo);
    g_battleInfo = nullptr;
    WarAwardConfig::Instance()->entries.clear();
    plat::SetMessageBoxPolicy(nullptr);
    ItemStageHarness::TearDown();
  }
  Form* F(const char* name) { return ui_->GetForm(name); }
  // Looks the form up without a check, so the form name must exist. Only the component may come
  // back null.
  Component* C(const char* form, const char* name) { return F(form)->GetComponent(name); }
  std::string Caption(const char* form, const char* name) { return C(form, name)->Caption(); }
  // Component positions are relative to their form, so the two are added to get screen
  // coordinates. The point lies 3 pixels inside the top left corner, and the Frame afterwards lets
  // the client handle the click.
  void Click(const char* form, const char* name) {
    Form* f = F(form);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    Frame();
  }
  // Frames until a form has faded in, then one drawing.
  void Show() {
    for (int i = 0; i < 10; ++i) Frame();
    GameStage::Draw();
  }
  // Seconds go over the wire while the menu formats milliseconds. The ASSERT leaves only this
  // helper, so a failed delivery does not stop the calling test by itself.
  void Start(uint16_t battlefield, uint8_t kind, uint32_t seconds) {
    ASSERT_TRUE(Deliver(108, 5, gamepeer::BattleCountdownBody(battlefield, kind, seconds)));
  }
  // Joins the text of all elements in order. An element with no text counts as empty, which keeps
  // line ends out of the result.
  static std::string Text(const ChatTextBox& box) {
    std::string out;
    for (int i = 0; i < box.ElementCount(); ++i) out += box.Element(i).text ? box.Element(i).text : "";
    return out;
  }
  // Decodes the sign-up frames sent so far. A frame that does not parse is left out, so a size
  // check on the result counts well-formed requests only.
  std::vector<gamepeer::SignUp> SignUps() {
    std::vector<gamepeer::SignUp> out;
    for (const gamepeer::Frame& f : Sent(108, 6)) {
      gamepeer::SignUp s;
      if (gamepeer::ReadSignUp(f, &s)) out.push_back(s);
    }
    return out;
  }
  std::vector<std::string> boxes_;
  WarMenu* war_ = nullptr;
};

// ---------------------------------------------------------------- countdown

TEST_F(Battlefield, TheCountdownWritesHoursMinutesAndSeconds) {
  // 3725000 ms is 3725 s, or 3600 + 2 * 60 + 5, hence 01:02:05. Hours are not wrapped at a day and
  // may take three digits, and a part of a second is dropped, so 999 ms reads as zero.
  const struct {
    int32_t ms;
    const char* text;
  } cases[] = {{3725000, "01:02:05"}, {360000000, "100:00:00"}, {90000, "00:01:30"}, {999, "00:00:00"}};
  for (const auto& c : cases) {
    char text[32];
    WarTimeMenu::FormatTime(c.ms, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.ms;
  }
}

TEST_F(Battlefield, ThePreparationCountdownShowsItsTitleKeepsItForKindThreeAndClosesAtZero) {
  Start(kDragonCity, 1, 90);
  EXPECT_TRUE(war_->inBattle);
  ASSERT_TRUE(F("wartime")->open);
  Show();
  EXPECT_EQ(Caption("wartime", "title"), "战斗准备时间");
  EXPECT_EQ(Caption("wartime", "time"), "00:01:30");
  // A second countdown for the running battle replaces the time but leaves the title that kind 1
  // wrote.
  Start(kDragonCity, 3, 60);
  Show();
  EXPECT_EQ(Caption("wartime", "title"), "战斗准备时间") << "kind 3 names no title";
  EXPECT_EQ(Caption("wartime", "time"), "00:01:00");
  // Of the 60 seconds at most one is left after this step, so the form must still be open. The
  // next 1.5 seconds carry the countdown past its end.
  clock_.Advance(59000);
  Frame();
  EXPECT_TRUE(F("wartime")->open);
  clock_.Advance(1500);
  Frame();
  EXPECT_FALSE(F("wartime")->open) << "closed at zero";
}

TEST_F(Battlefield, ResourceRowsFillFromTheFirstAndCountsGoToRowsNotNames) {
  Start(kDragonCity, 0, 600);
  // This battlefield names two resources, so rows 1 and 2 are shown. In rows 3 to 5 the title, the
  // number and the background must all be hidden together.
  const struct {
    int row;
    bool shown;
    const char* title;
  } rows[] = {{1, true, "粮草"}, {2, true, "军旗"}, {3, false, ""}, {4, false, ""}, {5, false, ""}};
  for (const auto& r : rows) {
    const std::string n = std::to_string(r.row);
    EXPECT_EQ(C("wartime", ("zytitle" + n).c_str())->visible != 0, r.shown) << r.row;
    EXPECT_EQ(C("wartime", ("zynum" + n).c_str())->visible != 0, r.shown) << r.row;
    EXPECT_EQ(C("wartime", ("ziyuandb" + n).c_str())->visible != 0, r.shown) << r.row;
    if (r.shown) { EXPECT_EQ(Caption("wartime", ("zytitle" + n).c_str()), r.title); }
  }
  // The third count is 9 although the battlefield has no third resource. It must not bring row 3
  // into view.
  const int32_t counts[5] = {4, 7, 9, 0, 0};
  ASSERT_TRUE(Deliver(108, 11, gamepeer::ResourceCountsBody(counts)));
  EXPECT_EQ(Caption("wartime", "zynum1"), "4");
  EXPECT_EQ(Caption("wartime", "zynum2"), "7");
  EXPECT_FALSE(C("wartime", "zynum3")->visible);
}

// The countdown's resource rows lie over the map frame's buttons (人气 under
// 粮草). Whatever came forward last, or whatever held the interface when the
// countdown opened, the countdown is drawn over the frame and takes the
// mouse there.
TEST_F(Battlefield, TheCountdownStaysOverTheMapFramesButtonsWhateverCameForwardLast) {
  Form* time = F("wartime");
  Form* map = F("map");
  ASSERT_TRUE(map->open);
  // Returns the form's index in the interface's form list, or -1 if it is not there. A lower index
  // is nearer the front, so "a is drawn over b" is written as place(a) < place(b).
  auto place = [&](const Form* f) {
    for (int i = 0; i < ui_->FormCount(); ++i)
      if (ui_->FormAt(i) == f) return i;
    return -1;
  };
  auto centre = [](const Form* f, const Component* c, int* x, int* y) {
    *x = f->x + c->x + c->width / 2, *y = f->y + c->y + c->height / 2;
  };
  // Tests a screen point against a component's rectangle, with the left and top edges inside and
  // the right and bottom edges outside. A hidden component covers nothing.
  auto covers = [](const Form* f, const Component* c, int x, int y) {
    const int left = f->x + c->x, top = f->y + c->y;
    return c->visible && x >= left && x < left + c->width && y >= top && y < top + c->height;
  };
  // Each case opens the countdown by a different route and leaves it open. The checks after the
  // call are the same for both.
  const struct {
    const char* name;
    std::function<void()> play;
  } cases[] = {
      {"the map frame hovered after the countdown opened",
       [&] {
         Start(kDragonCity, 1, 90);
         // A click on the bare map drops the front window; the frame then
         // comes forward under the mouse.
         desk_.Click(460, 240);
         Frame();
         // The message is evaluated only when the check fails, and then activeForm is not null, so
         // reading its name is valid.
         ASSERT_EQ(ui_->activeForm, nullptr) << "the click fell on " << ui_->activeForm->name;
         int x, y;
         centre(map, map->GetComponent("view"), &x, &y);
         desk_.Move(x, y);
         Frame();
         Frame();
         // Confirms that the map frame really came forward. Without this the order check after the
         // case would prove nothing.
         ASSERT_EQ(ui_->activeForm, map);
       }},
      {"the countdown opened while the sign-up list held the interface",
       [&] {
         ASSERT_TRUE(Deliver(108, 7, gamepeer::BattlefieldListBody({{1, kDragonCity, "系统"}})));
         ASSERT_TRUE(ui_->locked);
         Start(kDragonCity, 1, 90);
         EXPECT_LT(place(F("war")), place(time)) << "the list that holds the interface stays in front";
         // The list holds the interface lock, which would keep the mouse from the countdown.
         // Closing it has to release the lock before the shared checks hover over the count.
         Click("war", "close");
         ASSERT_FALSE(ui_->locked);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.play();
    // An ASSERT inside play returns only from the lambda, so the test has to stop here itself.
    if (HasFatalFailure()) return;
    const int32_t counts[5] = {12, 3, 0, 0, 0};
    ASSERT_TRUE(Deliver(108, 11, gamepeer::ResourceCountsBody(counts)));
    ASSERT_TRUE(time->open);
    EXPECT_LT(place(time), place(map)) << "the map frame is drawn over the countdown";
    // The first resource row's count, and the map frame's button under it.
    int x, y;
    centre(time, time->GetComponent("zynum1"), &x, &y);
    // Makes sure some visible part of the map frame really shares this point. If the layouts did
    // not overlap, the hover check would pass without testing anything.
    bool under = false;
    for (int i = 0; i < map->ComponentCount(); ++i) under = under || covers(map, map->ComponentAt(i), x, y);
    ASSERT_TRUE(under) << "no button of the map frame lies under the count";
    desk_.Move(x, y);
    Frame();
    EXPECT_EQ(ui_->formUnderMouse, time) << "the mouse over the count reaches "
                                         << (ui_->formUnderMouse ? ui_->formUnderMouse->name : "nothing");
    ASSERT_TRUE(Deliver(108, 8, {}));  // the battle ends, the countdown closes
    // A click on the bare map drops the front window, so the next case does not begin with one
    // left over from this case.
    desk_.Click(460, 240);
    Frame();
  }
}

TEST_F(Battlefield, TheSameBattlefieldAgainKeepsListsAndRulesAndTheEndClearsAllWithoutABox) {
  Start(kDragonCity, 0, 600);
  ASSERT_TRUE(Deliver(108, 9, gamepeer::ParticipantsBody({{kHeroId, "勇者", 12, 0}, {8001, "铁壁", 15, 0}})));
  WarListMenu* list = war_->listMenu;
  list->tab = 0;
  // Scrolling to position 1 leaves a mark. A second countdown that set the lists up again would
  // lose it along with the two participants.
  list->RefreshNames(1);
  Start(kDragonCity, 1, 90);
  EXPECT_EQ(list->lists[0].size(), 2u);
  EXPECT_EQ(list->position, 1) << "the lists are not set up again";
  EXPECT_NE(Text(g_warExplainTexts[0]).find("三方争夺龙城。"), std::string::npos);

  // The empty 108/8 message ends the battle. The battlefield number goes back to 0 and the lists,
  // the force count and all rules texts are cleared with it.
  ASSERT_TRUE(Deliver(108, 8, {}));
  EXPECT_FALSE(war_->inBattle);
  EXPECT_EQ(war_->battlefield, 0);
  EXPECT_FALSE(F("wartime")->open);
  EXPECT_TRUE(list->lists[0].empty());
  EXPECT_EQ(list->forceCount, 0);
  for (const WarChatLog& t : g_warExplainTexts) EXPECT_EQ(t.ElementCount(), 0);
  // A table lookup for number 0 would raise the same box as an unknown battlefield does, so an
  // empty list shows that the lookup was skipped.
  EXPECT_TRUE(boxes_.empty()) << "battlefield 0 asks for no table entry";
}

TEST_F(Battlefield, ABattlefieldMissingFromTheTableIsReportedAndLeavesTheListsAlone) {
  Start(kDragonCity, 0, 600);
  ASSERT_TRUE(Deliver(108, 9, gamepeer::ParticipantsBody({{8001, "铁壁", 15, 1}})));
  // Number 77 has no record in the table. The error is reported and the resource rows are hidden,
  // but the force count and the participants of the battle before it are kept.
  Start(77, 0, 600);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_[0], "waring: BattleInfo 读取资料时出现错误!");
  EXPECT_EQ(war_->listMenu->forceCount, 3) << "the lists keep the last battlefield's forces";
  EXPECT_EQ(war_->listMenu->lists[1].size(), 1u);
  for (int d = 1; d <= 5; ++d) EXPECT_FALSE(C("wartime", ("zytitle" + std::to_string(d)).c_str())->visible) << d;
}

TEST_F(Battlefield, TheOverBannerComesWithTheNextCreatedPlayerOnlyAndResultsAtTheCentre) {
  Map* map = GameStage::CurrentMap();
  // Counts the map's back-layer effects whose name matches exactly, so a banner added twice shows
  // up as 2.
  auto count = [&](const char* name) {
    int n = 0;
    for (int i = 0; i < map->m_screenEffectsBack->count; ++i)
      if (std::strcmp(static_cast<ScreenEffect*>(map->m_screenEffectsBack->items[i])->m_name, name) == 0) ++n;
    return n;
  };
  // Banner 1 adds no effect on arrival. It waits for the next player record, and the first of the
  // two players delivered below uses it up, so the count ends at 1 and not 2.
  ASSERT_TRUE(Deliver(108, 3, gamepeer::BattleBannerBody(1)));
  EXPECT_EQ(count("battle_OVER"), 0);
  for (uint32_t id : {8101u, 8102u}) {
    gamepeer::PlayerRecord r;
    r.id = id, r.x = 1250, r.y = 900;
    ASSERT_TRUE(Deliver(65, 0, gamepeer::PlayerRecordBody(r)));
  }
  EXPECT_EQ(count("battle_OVER"), 1);
  ASSERT_TRUE(Deliver(108, 3, gamepeer::BattleBannerBody(3)));
  // Kind 9 adds no effect. The lines below rely on that when they take the last entry of the list
  // as the one kind 3 added.
  ASSERT_TRUE(Deliver(108, 3, gamepeer::BattleBannerBody(9)));
  EXPECT_EQ(count("battle_BAI"), 1);
  auto* defeat = static_cast<ScreenEffect*>(map->m_screenEffectsBack->items[map->m_screenEffectsBack->count - 1]);
  EXPECT_EQ(defeat->m_x, 400);
  EXPECT_EQ(defeat->m_y, 300);
}

// ---------------------------------------------------------------- sign-up

TEST_F(Battlefield, TheListShowsFourRowsAPageWithTheForcesOfEachBattlefield) {
  std::vector<gamepeer::BattlefieldEntry> five(5);
  // The sequences run from 11 to 15. With four rows a page, that fills page one with 11 to 14 and
  // leaves 15 alone on page two.
  for (int i = 0; i < 5; ++i) five[i].sequence = 11 + i, five[i].battlefieldId = kDragonCity, five[i].creator = "系统";
  ASSERT_TRUE(Deliver(108, 7, gamepeer::BattlefieldListBody(five)));
  ASSERT_TRUE(F("war")->open);
  Show();
  EXPECT_EQ(Caption("war", "page"), "1/2");
  EXPECT_EQ(Caption("war", "warinfo1"), "战场名称: 龙城之战 (11)\n 创建者 : 系统");
  // Each force has two buttons in the same place: the one ending in -2 is shown when the
  // battlefield has the force, the one ending in -1 when it does not. With three forces the switch
  // comes between 3 and 4.
  for (int f = 1; f <= 5; ++f) {
    const bool exists = f <= 3;
    EXPECT_EQ(C("war", ("btjoin1-" + std::to_string(f) + "-2").c_str())->visible != 0, exists) << f;
    EXPECT_EQ(C("war", ("btjoin1-" + std::to_string(f) + "-1").c_str())->visible != 0, !exists) << f;
  }
  Click("war", "right");
  Show();
  EXPECT_EQ(Caption("war", "page"), "2/2");
  EXPECT_EQ(Caption("war", "warinfo1"), "战场名称: 龙城之战 (15)\n 创建者 : 系统");
  EXPECT_EQ(Caption("war", "warinfo2"), "");
  // A row without a battlefield shows neither button, unlike a row whose battlefield merely lacks
  // the force.
  EXPECT_FALSE(C("war", "btjoin2-1-2")->visible);
  EXPECT_FALSE(C("war", "btjoin2-1-1")->visible);
  Click("war", "left");
  Click("war", "btjoin1-5-1");
  EXPECT_TRUE(F("war")->open) << "a force the battlefield lacks signs up for nothing";

  // Row 1, force 2 on the first page. The request must carry sequence 11 from that row and side 8,
  // which is force index 1 plus 7.
  Click("war", "btjoin1-2-2");
  EXPECT_FALSE(F("war")->open);
  EXPECT_FALSE(ui_->locked);
  ASSERT_TRUE(AwaitFrame(108, 8, 5000));
  std::vector<gamepeer::SignUp> s = SignUps();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].characterId, kHeroId);
  EXPECT_EQ(s[0].sequence, 11);
  EXPECT_EQ(s[0].battlefield, kDragonCity);
  EXPECT_EQ(s[0].side, 8);
  // The raw length is checked apart from the decoded fields, so extra bytes at the end of the
  // request would be noticed.
  EXPECT_EQ(Sent(108, 6)[0].body.size(), 9u);
}

TEST_F(Battlefield, ALongCreatorIsCutAtTwentyBytes) {
  // Twenty bytes pass unchanged and the 21st triggers the cut, which keeps 20 bytes and adds three
  // dots. The limit counts bytes and not characters.
  const struct {
    std::string creator;
    std::string shown;
  } cases[] = {{std::string(20, 'a'), std::string(20, 'a')},
               {std::string(21, 'b'), std::string(20, 'b') + "..."}};
  for (const auto& c : cases) {
    JoinWarMenu::Entry e;
    e.sequence = 3, e.battlefieldId = kDragonCity;
    std::strcpy(e.creator, c.creator.c_str());
    char caption[256];
    JoinWarMenu::RowCaption(e, caption, sizeof caption);
    EXPECT_EQ(std::string(caption), "战场名称: 龙城之战 (3)\n 创建者 : " + c.shown);
  }
}

TEST_F(Battlefield, CountsAndTextsFromTheServerStopAtThePayload) {
  // No entry: one empty page. A count of 1000 over one record: that record.
  ASSERT_TRUE(Deliver(108, 7, gamepeer::BattlefieldListBody({})));
  Show();
  EXPECT_EQ(Caption("war", "page"), "1/1");
  std::vector<uint8_t> list = gamepeer::BattlefieldListBody({{9, kDragonCity, "系统"}});
  // The count is the first four bytes of the body. Raising it to 1000 while one record follows
  // makes the reader depend on the payload's end, and the page count must follow the records
  // actually read.
  PutU32(list.data(), 1000);
  ASSERT_TRUE(Deliver(108, 7, list));
  Show();
  EXPECT_EQ(Caption("war", "page"), "1/1");
  EXPECT_EQ(Caption("war", "warinfo1"), "战场名称: 龙城之战 (9)\n 创建者 : 系统");
  EXPECT_EQ(Caption("war", "warinfo2"), "");

  Start(kDragonCity, 0, 600);
  // Side 7 is force 0, the list that holds participant 8001. Positions are taken for the hero's
  // own side only, so without this line the coordinates would not be stored.
  hero_->m_camp = 7;
  ASSERT_TRUE(Deliver(108, 9, gamepeer::ParticipantsBody({{8001, "wall", 15, 0}})));
  std::vector<uint8_t> positions = gamepeer::ComradePositionsBody({{8001, 640, 320}});
  PutU32(positions.data(), 1000);
  ASSERT_TRUE(Deliver(108, 18, positions));
  EXPECT_EQ(war_->listMenu->lists[0][0].x, 640);
  EXPECT_EQ(war_->listMenu->lists[0][0].y, 320);

  // Texts without their terminator end with the payload.
  std::vector<uint8_t> chat = gamepeer::BattleChatBody("sender", "go");
  // Confirms that the last byte is the terminator, so that the next line removes the terminator
  // and not a letter of the text.
  ASSERT_EQ(chat.back(), 0);
  chat.pop_back();
  // The chat log is global and may hold earlier lines. Only elements added from this index on are
  // compared.
  const int before = g_warChatLog.ElementCount();
  ASSERT_TRUE(Deliver(108, 1, chat));
  std::string added;
  for (int i = before; i < g_warChatLog.ElementCount(); ++i) added += g_warChatLog.Element(i).text;
  EXPECT_EQ(added, "[sender]:go");
  // The value's text starts at offset 36, after a four-byte number and the zero-padded name. The
  // digits 500 are appended with no terminator, so the end of the payload has to end the number.
  std::vector<uint8_t> score(36, 0);
  PutU32(score.data(), 1);
  std::memcpy(score.data() + 4, "score", 5);
  score.push_back('5'), score.push_back('0'), score.push_back('0');
  ASSERT_TRUE(Deliver(64, 93, score));
  EXPECT_EQ(WarjiangliMenu::Instance()->score, 500);
}

TEST_F(Battlefield, ClosingTheHolderReleasesTheLockTheListTook) {
  ASSERT_TRUE(Deliver(108, 7, gamepeer::BattlefieldListBody({{1, kDragonCity, "系统"}})));
  ASSERT_TRUE(ui_->locked);
  // This closes the list from outside and not by its own button or a sign-up. The lock has to be
  // released on this path too, or the other forms would stay without the mouse.
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  EXPECT_FALSE(ui_->locked) << "forms take the mouse again";
  EXPECT_FALSE(F("war")->open);
}

TEST_F(Battlefield, AnInvitationInRangeAsksAndTheNewestReplacesTheOldOnes) {
  // Refused silently: an unknown battlefield, a side below 7, a force the
  // battlefield lacks, a level outside the force's range (force 3: 10..20).
  const struct {
    // Each case breaks one condition. The first three use level 12, which is inside the range, so
    // the level cannot be what refuses them. The last two ask for force 3 with levels 25 and 9,
    // above and below its range.
    uint16_t battlefield;
    uint8_t side;
    int level;
  } refused[] = {{77, 7, 12}, {kDragonCity, 6, 12}, {kDragonCity, 10, 12}, {kDragonCity, 9, 25}, {kDragonCity, 9, 9}};
  for (const auto& r : refused) {
    g_character->level = r.level;
    ASSERT_TRUE(Deliver(108, 19, gamepeer::BattleInvitationBody(5, r.battlefield, r.side)));
    EXPECT_EQ(JoinWarMenu::InvitationBox(), nullptr) << r.battlefield << "/" << int(r.side);
  }
  g_character->level = 12;
  ASSERT_TRUE(Deliver(108, 19, gamepeer::BattleInvitationBody(5, kDragonCity, 9)));
  MsgBox* first = JoinWarMenu::InvitationBox();
  ASSERT_NE(first, nullptr);
  // The text shows the force index and not the side, so side 9 appears as 2, and side 7 in the
  // second invitation appears as 0.
  EXPECT_STREQ(first->text(), "龙城之战即将开始,是否报名参加?\n(战场序列:5 势力序列:2)");
  // A second invitation arrives while the first is unanswered. The box now speaks of sequence 6,
  // and confirming it must send that one sign-up and nothing for sequence 5.
  ASSERT_TRUE(Deliver(108, 19, gamepeer::BattleInvitationBody(6, kDragonCity, 7)));
  ASSERT_EQ(MsgBox::Current(), JoinWarMenu::InvitationBox());
  EXPECT_STREQ(MsgBox::Current()->text(), "龙城之战即将开始,是否报名参加?\n(战场序列:6 势力序列:0)");
  Show();
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(108, 6, 5000));
  std::vector<gamepeer::SignUp> s = SignUps();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].sequence, 6);
  EXPECT_EQ(s[0].side, 7);
  EXPECT_EQ(JoinWarMenu::Pending(), nullptr);
}

// ---------------------------------------------------------------- lists

TEST_F(Battlefield, TwentyPlayersScrollAndADoubledIdLeavesOnce) {
  Start(kDragonCity, 0, 600);
  std::vector<gamepeer::Participant> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back({static_cast<uint32_t>(8000 + i), "p" + std::to_string(i), 10, 0});
  ASSERT_TRUE(Deliver(108, 9, gamepeer::ParticipantsBody(twenty)));
  EXPECT_EQ(Caption("warlist", "name1"), "p1  10级");
  EXPECT_EQ(Caption("warlist", "name18"), "p18  10级");
  // There are 18 name rows for 20 players, so position 2 is the last useful one and shows p3 to
  // p20.
  war_->listMenu->bar->SetPos(2);
  EXPECT_EQ(Caption("warlist", "name1"), "p3  10级");
  EXPECT_EQ(Caption("warlist", "name18"), "p20  10级");

  // A count beyond the records carried reads those carried; a force the
  // battlefield lacks is dropped.
  std::vector<uint8_t> claimed = gamepeer::ParticipantsBody({{9001, "x", 1, 1}, {9002, "y", 1, 4}});
  PutU32(claimed.data(), 1000);
  ASSERT_TRUE(Deliver(108, 9, claimed));
  // The same id under another force is stored as a second entry and does not move the first. A
  // leave message then removes just one entry, the one in the lower force.
  ASSERT_TRUE(Deliver(108, 9, gamepeer::ParticipantsBody({{9001, "twin", 3, 2}})));
  EXPECT_EQ(war_->listMenu->lists[1].size(), 1u);
  EXPECT_EQ(war_->listMenu->lists[2].size(), 1u);
  ASSERT_TRUE(Deliver(108, 10, gamepeer::ParticipantLeftBody(9001)));
  EXPECT_TRUE(war_->listMenu->lists[1].empty()) << "the first copy goes";
  EXPECT_EQ(war_->listMenu->lists[2].size(), 1u) << "the second stays";
}

TEST_F(Battlefield, TheOwnSidesPositionsMakeComradesButNeverTheHero) {
  Start(kDragonCity, 0, 600);
  // Side 8 selects list 1, which holds the hero and 8001. Participant 8002 is in list 0, so the
  // position sent for it is ignored.
  hero_->m_camp = 8;
  ASSERT_TRUE(Deliver(108, 9, gamepeer::ParticipantsBody({{kHeroId, "勇者", 12, 1}, {8001, "铁壁", 15, 1},
                                                          {8002, "敌将", 15, 0}})));
  ASSERT_TRUE(Deliver(108, 18, gamepeer::ComradePositionsBody({{8001, 1500, 700}, {8002, 10, 10}, {kHeroId, 1, 1}})));
  const auto& own = war_->listMenu->lists[1];
  EXPECT_EQ(own[1].x, 1500);
  EXPECT_EQ(own[1].y, 700);
  EXPECT_EQ(war_->listMenu->lists[0][0].x, 0) << "only the own side takes positions";
  EXPECT_TRUE(WarListMenu::IsActive());
  EXPECT_TRUE(WarListMenu::IsComrade(8001));
  EXPECT_FALSE(WarListMenu::IsComrade(8002));
  // The hero stands in the own side's list and was sent a position as well, yet must not count as
  // a comrade.
  EXPECT_FALSE(WarListMenu::IsComrade(kHeroId));
  // Side 12 would be force index 5, beyond the three forces, so there is no own list to search.
  hero_->m_camp = 12;
  EXPECT_FALSE(WarListMenu::IsComrade(8001)) << "a side outside the forces has no comrades";
}

// ---------------------------------------------------------------- chat and rules

TEST_F(Battlefield, ChatTextsShowLinksWithoutTheirHiddenBlocksAndStopAtTheirEnd) {
  const std::string hidden10(10, 'z');
  // Byte 2 is followed by a length and the shown text, byte 3 by a two-byte length and a hidden
  // block. In the second case the ten z bytes are dropped and B is shown again. The strings carry
  // explicit sizes because they contain zero bytes, and the last literal is split so that F is not
  // read as part of the hex escape.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "plain"},
      {std::string("A\x02\x05HELLO\x03\x14\x00", 11) + hidden10 + "B", "AHELLOB"},
      {std::string("C\x02\x05HI", 5), "CHI"},                            // shown length past the end
      {std::string("D\x02\x02OK\x03\x50\x00", 8) + "xy", "DOK"},  // hidden block past the end
      {std::string("E\x04\x02" "F", 4), std::string("E\x04\x02" "F", 4)},  // an icon's code is no link
  };
  for (const auto& c : cases) {
    WarChatLog log;
    AddWarChatText(log, c.text.data(), c.text.size());
    EXPECT_EQ(Text(log), c.shown) << c.shown;
    // Adding a text also closes its line, so the last element has kind 1 even when a length inside
    // the text ran past its end.
    EXPECT_EQ(log.Element(log.ElementCount() - 1).kind, 1) << "the line ends";
  }
}

TEST_F(Battlefield, AChatLineOpensTheChatOnItsSender) {
  // The log is shared between tests, so only what this message adds is compared. The line itself
  // is built as the sender in brackets, a colon and the text.
  const int before = g_warChatLog.ElementCount();
  ASSERT_TRUE(Deliver(108, 1, gamepeer::BattleChatBody("指挥官", "守住粮草")));
  EXPECT_TRUE(F("warchat")->open);
  std::string added;
  for (int i = before; i < g_warChatLog.ElementCount(); ++i) added += g_warChatLog.Element(i).text;
  EXPECT_EQ(added, "[指挥官]:守住粮草");
}

TEST_F(Battlefield, RulesKeepBothHeadingsWithAnEmptyVictoryText) {
  auto* record = const_cast<BattleRecord*>(g_battleInfo->Find(kDragonCity));
  // The record belongs to the global table. Its own text pointer is saved and put back before the
  // checks, so the table does not keep pointing at this local array when TearDown frees it.
  char* win = record->winText;
  char empty[] = "";
  record->winText = empty;
  war_->explainMenu->SetBattle(kDragonCity);
  record->winText = win;
  // With no victory text the first heading is followed directly by the second, so an empty text
  // must not take its heading away.
  EXPECT_EQ(Text(g_warExplainTexts[1]), "胜利条件:失败条件:全军覆没。");
  EXPECT_EQ(Text(g_warExplainTexts[2]), "勇往直前！");
}

// ---------------------------------------------------------------- score

TEST_F(Battlefield, TheScoreFindsTheRewardReachedAndTheNext) {
  // Each row gives the reward already reached, the next one and the score it needs. At 50 nothing
  // is reached and the next needs 100. At 500 the next needs 1000. At 2000 the last reward is
  // reached, so next and threshold are both 0.
  const struct {
    int score;
    int reward, next, threshold;
  } cases[] = {{50, 0, 47701, 100}, {500, 47702, 47703, 1000}, {2000, 47703, 0, 0}};
  WarjiangliMenu* w = WarjiangliMenu::Instance();
  ASSERT_NE(w, nullptr);
  for (const auto& c : cases) {
    // The body is a four-byte number, a 32-byte name field and the value as decimal text. The
    // vector starts zeroed, which also terminates the name.
    std::vector<uint8_t> b(36);
    PutU32(b.data(), 1);
    std::memcpy(b.data() + 4, "score", 5);
    const std::string value = std::to_string(c.score);
    b.insert(b.end(), value.begin(), value.end());
    b.push_back(0);
    ASSERT_TRUE(Deliver(64, 93, b));
    EXPECT_TRUE(w->hasScore);
    EXPECT_EQ(w->score, c.score);
    EXPECT_EQ(w->rewardItem, c.reward) << c.score;
    EXPECT_EQ(w->nextRewardItem, c.next) << c.score;
    EXPECT_EQ(w->nextThreshold, c.threshold) << c.score;
  }
  w->Open();
  EXPECT_TRUE(F("warjiangli")->open);
  Show();
  Click("warjiangli", "close");
  EXPECT_FALSE(F("warjiangli")->open) << "its close button";
  w->Open();
  // A score of -1 means there is none: it clears hasScore and closes the open window.
  WarjiangliMenu::SetScore(-1);
  EXPECT_FALSE(F("warjiangli")->open);
  EXPECT_FALSE(w->hasScore);
}

TEST_F(Battlefield, WithoutAScoreSaturdayEveningOnMapSixtyEightAsksForPatience) {
  WarjiangliMenu* w = WarjiangliMenu::Instance();
  clock_.SetLocal(2026, 12, 19, 20, 30, 0);  // a Saturday
  Map* map = GameStage::CurrentMap();
  const int32_t id = map->m_id;
  // The map number is changed for this one call only. The second Open then runs at the same time
  // of day with the real number, so the map alone decides between the patience text and the
  // notice.
  map->m_id = 68;
  w->Open();
  map->m_id = id;
  const std::vector<std::string> texts = SystemTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "你不在PK区域或积分界面重置中，请耐心等候"), texts.end());
  EXPECT_FALSE(F("wargaoshi")->open);
  w->Open();
  EXPECT_TRUE(F("wargaoshi")->open) << "elsewhere the notice opens";
}

TEST_F(Battlefield, ScriptsFillTheRankingRowByIdAndDropPartsPastTheColumns) {
  WarphMenu* w = WarphMenu::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->InsertPlayer(5, "甲_天瑞_30", 255, 0, 0), 0);
  // The text is split at underscores, one part per column. Id 5 already has row 0, so that row is
  // rewritten and 0 is returned again, while the third column keeps its 30 because only two parts
  // came.
  EXPECT_EQ(w->InsertPlayer(5, "乙_万梁", 0, 255, 0), 0);
  EXPECT_STREQ(w->list->GetCell(0, 0), "乙");
  EXPECT_STREQ(w->list->GetCell(0, 1), "万梁");
  EXPECT_STREQ(w->list->GetCell(0, 2), "30") << "a cell the text does not reach stays";
  // A new id gets the next row. The text has eleven parts, and column 8 must hold the ninth, i,
  // not anything from the parts after it.
  EXPECT_EQ(w->InsertPlayer(6, "a_b_c_d_e_f_g_h_i_j_k", 1, 2, 3), 1);
  EXPECT_STREQ(w->list->GetCell(1, 8), "i");
  // An empty text returns -1 and adds no row.
  EXPECT_EQ(w->InsertPlayer(7, "", 1, 2, 3), -1);
  // Deleting an unknown id returns 0 and changes nothing. The id -1 stands for every row and
  // empties the list.
  EXPECT_EQ(w->DeletePlayer(42), 0);
  EXPECT_EQ(w->DeletePlayer(-1), 1);
  EXPECT_EQ(w->list->RowCount(), 0);
}

// ---------------------------------------------------------------- battle bag

class BattleBag : public Battlefield {
 protected:
  void SetUp() override {
    Battlefield::SetUp();
    if (HasFatalFailure()) return;
    // The bag mode has to be switched before the items are delivered, so that they are received as
    // battle-bag items.
    ASSERT_TRUE(Deliver(73, 45, {1}));
    ASSERT_EQ(g_character->bagMode, 1);
    std::vector<gamepeer::WireItem> items(3);
    // Slots are numbered one above cells, so cells 2, 3 and 4 appear as slots 3, 4 and 5. Items
    // 7001 and 7002 share a template and can be stacked; 7003 is a different one.
    items[0].serial = 7001, items[0].templateId = 1007, items[0].cell = 2, items[0].count = 5;
    items[1].serial = 7002, items[1].templateId = 1007, items[1].cell = 3, items[1].count = 10;
    items[2].serial = 7003, items[2].templateId = 1002, items[2].cell = 4, items[2].count = 1;
    ASSERT_TRUE(Deliver(73, 1, gamepeer::ItemRecords(items)));
    bag_ = WarbagMenu::Instance();
    ASSERT_NE(bag_, nullptr);
    ASSERT_NE(WarbagMenu::ItemOfSlot(3), nullptr);
    WarbagMenu::Toggle();
    ASSERT_TRUE(F("warbag")->open);
  }
  // Casts away const so a test can set the stacking or discard rules of a loaded template itself
  // and not depend on the data table.
  ItemTemplate* Template(int id) { return const_cast<ItemTemplate*>(g_itemTemplates->Find(static_cast<uint16_t>(id))); }
  WarbagMenu* bag_ = nullptr;
};

TEST_F(BattleBag, ADoubleClickOnOneSlotUsesItsItemAndTwoSlotsOnlySelect) {
  // The first click falls on slot 4 and the second on slot 5, so the pair is no double click
  // although only 100 ms lie between them. The second click then counts as the first of a new
  // pair, which the third completes.
  bag_->OnSlotEvent(4, COMPONENT_EVENT_TYPE_CLICK);
  clock_.Advance(100);
  bag_->OnSlotEvent(5, COMPONENT_EVENT_TYPE_CLICK);
  EXPECT_EQ(bag_->selected, 5);
  EXPECT_EQ(bag_->pendingSerial, -1) << "another slot only selects";
  clock_.Advance(100);
  bag_->OnSlotEvent(5, COMPONENT_EVENT_TYPE_CLICK);
  EXPECT_EQ(bag_->pendingSerial, 7003);
  // The double click only stores the serial. The next frame sends the request and sets
  // pendingSerial back to -1.
  Frame();
  ASSERT_TRUE(AwaitFrame(73, 2, 5000));
  gamepeer::UseItemRequest use;
  ASSERT_TRUE(gamepeer::ReadUseItem(Sent(73, 2).back(), &use));
  EXPECT_EQ(use.serial, 7003u);
  EXPECT_EQ(bag_->pendingSerial, -1);
}

TEST_F(BattleBag, AShiftClickLinksTheItemAndStartsNoTimer) {
  desk_.Key(SDLK_LSHIFT, true);
  // A frame has to pass with the key down so that the client sees shift as held when the slot
  // event comes.
  Frame();
  bag_->OnSlotEvent(3, COMPONENT_EVENT_TYPE_CLICK);
  desk_.Key(SDLK_LSHIFT, false);
  Frame();
  EXPECT_EQ(bag_->deadline, 0u);
  // With the deadline still 0 this plain click is the first of a pair. Had the shift click started
  // the timer, this one would use the item.
  bag_->OnSlotEvent(3, COMPONENT_EVENT_TYPE_CLICK);
  EXPECT_EQ(bag_->pendingSerial, -1) << "the shift click was no first click";
}

TEST_F(BattleBag, AStackDroppedOnAStackMergesWhenItFitsElseTheyTradePlaces) {
  // The stacks hold 5 and 10, together 15. That fits a limit of 20, so they merge, but not a limit
  // of 10, so they swap.
  const struct {
    int stackSize;
    bool merged;
  } cases[] = {{20, true}, {10, false}};
  for (const auto& c : cases) {
    Template(1007)->CanDup = 1;
    Template(1007)->DupNum = c.stackSize;
    // The frames sent stay recorded over both cases, so the count is taken before each drag and
    // compared with afterwards.
    const size_t merges = Sent(73, 36).size();
    // The stack of 5 (slot 3) onto the stack of 10 (slot 4).
    const int from = WarbagMenu::ItemOfSlot(3)->m_serial == 7001 ? 3 : 4;
    const int to = from == 3 ? 4 : 3;
    // Pressing the button on the source slot starts the drag and releasing it over the target
    // drops the item. Either outcome must end the drag.
    bag_->OnSlotEvent(from, COMPONENT_EVENT_TYPE_LEFT_DOWN);
    ASSERT_TRUE(g_dragItem.dragging);
    bag_->OnSlotEvent(to, COMPONENT_EVENT_TYPE_LEFT_UP);
    EXPECT_FALSE(g_dragItem.dragging);
    if (c.merged) {
      ASSERT_TRUE(FrameUntil([&] { return Sent(73, 36).size() == merges + 1; }));
      const std::vector<uint8_t> body = Sent(73, 36).back().body;
      // The merge request names the dragged stack first and the stack that receives it second.
      EXPECT_EQ(GetU32(body.data()), 7001u);
      EXPECT_EQ(GetU32(body.data() + 4), 7002u);
    } else {
      // Pending output is flushed first, so an unchanged count proves that no merge was sent and
      // not merely that it was still on its way.
      ASSERT_TRUE(FlushSent());
      EXPECT_EQ(Sent(73, 36).size(), merges);
      EXPECT_EQ(WarbagMenu::ItemOfSlot(to)->m_serial, 7001u) << "moved locally";
      EXPECT_EQ(WarbagMenu::ItemOfSlot(from)->m_serial, 7002u);
    }
  }
}

TEST_F(BattleBag, ADoubleRightClickAsksFirstAndOnlyAnItemNotInUseCanGo) {
  // Both flags are set here so that the outcome does not depend on what the loaded template says.
  Template(1002)->Flag[2] = 1;
  Template(1002)->Flag[25] = 0;
  bag_->OnSlotEvent(5, COMPONENT_EVENT_TYPE_RIGHT_UP);
  clock_.Advance(100);
  bag_->OnSlotEvent(5, COMPONENT_EVENT_TYPE_RIGHT_UP);
  // The second right click alone does not show the box; it is there after the next frame. Nothing
  // is sent until the box is confirmed.
  Frame();
  ASSERT_NE(bag_->discardBox, nullptr);
  EXPECT_STREQ(bag_->discardBox->title(), "确认销毁");
  Show();
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(73, 10, 5000));
  EXPECT_EQ(GetU32(Sent(73, 10).back().body.data()), 7003u);
  EXPECT_EQ(bag_->discardBox, nullptr);

  WarbagMenu::ItemOfSlot(3)->m_inUse = 1;
  // A long pause keeps the next right click from pairing with the earlier ones.
  clock_.Advance(1000);
  bag_->OnSlotEvent(3, COMPONENT_EVENT_TYPE_RIGHT_UP);
  clock_.Advance(100);
  bag_->OnSlotEvent(3, COMPONENT_EVENT_TYPE_RIGHT_UP);
  Frame();
  ASSERT_NE(bag_->discardBox, nullptr);
  EXPECT_STREQ(bag_->discardBox->title(), "确认销毁");
  // The box still opens with the same title for an item in use, but its confirm button is
  // disabled, so it can only be dismissed.
  EXPECT_FALSE(bag_->discardBox->form()->GetComponent("queding")->enabled) << "an item in use cannot go";
}

}  // namespace
