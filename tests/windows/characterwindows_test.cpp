// The character windows in the running game stage on the sample interface:
// the skill tree and the cultivation window fed by the scripted server,
// answered through real clicks, their requests read back by the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/src/data/SmallTables.h"
#include "client/src/data/skillList.h"
#include "client/src/map/DragItem.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/windows/hud/DengjifengdingMenu.h"
#include "client/src/windows/hud/InformationMenu.h"
#include "client/src/windows/hud/ReviveMenu.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/hud/XiulianMenu.h"
#include "client/src/windows/social/SafeLock.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/CharacterWindowMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace {

// Each test talks to the running client from both sides. Deliver pushes a server message named by
// its two numbers, clicks go through the desk at screen positions, and peer_ holds the frames the
// client sent back. The skill and item tables are globals, so the fixture loads them for each test
// and frees them afterwards.
class CharacterWindows : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // checked here before anything builds on the harness.
    if (HasFatalFailure()) return;
    // The start-up loader's skill tables.
    g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt");
    g_classSkillTables = ClassSkillTables::Load("skilllist.txt", "arrowlist.txt", "skillneedpoint.txt");
    ASSERT_NE(g_skillTable, nullptr);
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    EnterMapOne();  // a class-1 hero at level 12
    skills_ = g_mainMenu->skillsMenu;
    ASSERT_NE(skills_, nullptr);
    ASSERT_NE(skills_->form, nullptr);
  }
  // The harness goes down first, while the tables still exist, and only then are they freed.
  // Setting the globals to null keeps a freed pointer from reaching the next test.
  void TearDown() override {
    GameHarness::TearDown();
    FreeSkillTable(g_skillTable);
    g_skillTable = nullptr;
    FreeClassSkillTables();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  // The cultivation tests pass a skill's level as the proficiency, so 120 there means level 120.
  static gamepeer::LearnedSkillEntry Learned(uint8_t number, uint16_t id, uint32_t proficiency = 0) {
    gamepeer::LearnedSkillEntry e;
    e.number = number, e.skillId = id, e.proficiency = proficiency;
    return e;
  }
  // The ASSERT leaves only this helper. A failed delivery marks the test as failed, but the
  // calling test runs on.
  void Points(uint16_t n) { ASSERT_TRUE(Deliver(64, 73, gamepeer::SkillPointsBody(n))); }
  // One frame of the windows and one drawing of the forms (drawing lays out
  // the slots and their add buttons).
  void Draw() {
    Frame();
    ui_->Draw();
  }
  // Component positions are relative to their form, so both are added, and 2 more pixels put the
  // click just inside the corner. The position is read at the moment of the click, so a moved form
  // is still hit. With an unknown name nothing is clicked.
  void ClickOn(Form* f, const char* name) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 2, f->y + c->y + 2);
  }
  // Slots count from 0 while the component names count from 1: slot 4 is the button "add5".
  bool AddShown(int slot) { return skills_->addButtons[slot]->visible != 0; }
  // The whole line must match, but it may stand anywhere among the system texts, so an earlier
  // identical message would satisfy it too.
  bool Said(const std::string& text) {
    std::vector<std::string> t = SystemTexts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // Picks the skill requests out of everything the server received, in order of arrival. Other
  // frames are passed over.
  std::vector<gamepeer::SkillRequest> SkillRequests() {
    std::vector<gamepeer::SkillRequest> out;
    for (const gamepeer::Frame& f : peer_.Received()) {
      gamepeer::SkillRequest r;
      if (gamepeer::ReadSkillRequest(f, &r)) out.push_back(r);
    }
    return out;
  }
  SkillsMenu* skills_ = nullptr;
};

TEST_F(CharacterWindows, TheSkillTreeActivatesAndUpgradesForPoints) {
  // The class tree: 重击 1001, 火球术 1002, 治疗术 1003, the rage skill 1060,
  // then 破军 1061 (behind 重击, row 1) and 采集 1063.
  ASSERT_TRUE(Deliver(77, 0, gamepeer::LearnedSkillsBody({Learned(1, 1001)})));
  Points(5);
  SkillsMenu::Toggle();
  Draw();
  ASSERT_TRUE(skills_->form->open);
  // The learned skill came with number 1 and fills slot 0. It counts as one spent point, while the
  // 5 free points stay as the server set them.
  EXPECT_TRUE(skills_->learned[0]);
  EXPECT_EQ(skills_->spent, 1u);
  EXPECT_STREQ(skills_->points->Caption(), "5");
  // Row 1 needs 2 spent points: greyed, no add button.
  EXPECT_FALSE(skills_->learnable[4]);
  EXPECT_FALSE(AddShown(4));

  // The second learned skill brings the spent points from 1 to 2, which is what row 1 asks for, so
  // the tier rises to 1 and slot 4 gets its button.
  ASSERT_TRUE(Deliver(77, 1, gamepeer::LearnedSkillBody(Learned(2, 1002))));
  Draw();
  Draw();
  EXPECT_EQ(skills_->tier, 1);
  ASSERT_TRUE(AddShown(4));

  // Activation of the unlearned 破军: the question, then 65/76.
  ClickOn(skills_->form, "add5");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "激活需要技能点2\n确定要激活吗？");
  ClickBox("queding");
  gamepeer::Frame sent;
  ASSERT_TRUE(AwaitFrame(65, 76, 5000, &sent));
  // The body is the skill id alone, low byte first: 0x0425 is 1061.
  EXPECT_EQ(sent.body, (std::vector<uint8_t>{0x25, 0x04}));  // 1061

  // Learned, its upgrade asks for the next level's points and sends 65/72.
  ASSERT_TRUE(Deliver(77, 1, gamepeer::LearnedSkillBody(Learned(5, 1061))));
  Draw();
  ASSERT_TRUE(AddShown(4));
  ClickOn(skills_->form, "add5");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "升级需要技能点3\n确定要升级吗？");
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(65, 72, 5000, &sent));
  // The body is the same as for the activation; only the second message number, 72 instead of 76,
  // tells the server that this is an upgrade.
  EXPECT_EQ(sent.body, (std::vector<uint8_t>{0x25, 0x04}));

  // With fewer points than the next level needs the click is refused.
  Points(2);
  // The upgrade asks for 3 points and 2 are left. The button stays on show, so the refusal has to
  // come from the click itself.
  Draw();
  ASSERT_TRUE(AddShown(4));
  // Remembering the current box, whether there is one or not, lets the later comparisons prove
  // that no new question was opened.
  MsgBox* before = MsgBox::Current();
  ClickOn(skills_->form, "add5");
  EXPECT_TRUE(Said("技能点数不足"));
  EXPECT_EQ(MsgBox::Current(), before);

  // The rage skill never asks.
  Draw();
  ASSERT_TRUE(AddShown(3));
  ClickOn(skills_->form, "add4");
  EXPECT_TRUE(Said("怒气技能不能升级"));
  EXPECT_EQ(MsgBox::Current(), before);
  // Counting over the whole test shows that the two refused clicks sent nothing: one activation
  // and one upgrade, in that order.
  const std::vector<gamepeer::SkillRequest> requests = SkillRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].kind, gamepeer::SkillRequestKind::kActivate);
  EXPECT_EQ(requests[1].kind, gamepeer::SkillRequestKind::kUpgrade);
}

// Number 6 carries the gathering skill 1063 and number 1 the ordinary 1001, shown in "Iok6" and
// "Iok1". The same press is tried on both, so only the kind of skill can make the difference.
TEST_F(CharacterWindows, LearnedSkillsDragExceptGatheringOnes) {
  ASSERT_TRUE(Deliver(77, 0, gamepeer::LearnedSkillsBody({Learned(1, 1001), Learned(6, 1063)})));
  SkillsMenu::Toggle();
  Draw();
  Form* f = skills_->form;
  Component* gather = f->GetComponent("Iok6");
  // The mouse is moved and a frame run before the press, so the windows have seen the pointer over
  // the icon when the button goes down.
  desk_.Move(f->x + gather->x + 4, f->y + gather->y + 4);
  desk_.Frame();
  desk_.Button(f->x + gather->x + 4, f->y + gather->y + 4, true);
  desk_.Frame();
  EXPECT_FALSE(g_dragItem.dragging);
  // The button is let go before the second icon is tried; otherwise the next press would not be a
  // new one.
  desk_.Button(f->x + gather->x + 4, f->y + gather->y + 4, false);
  desk_.Frame();
  Component* slash = f->GetComponent("Iok1");
  desk_.Move(f->x + slash->x + 4, f->y + slash->y + 4);
  desk_.Frame();
  desk_.Button(f->x + slash->x + 4, f->y + slash->y + 4, true);
  desk_.Frame();
  EXPECT_TRUE(g_dragItem.dragging);
  EXPECT_EQ(g_dragItem.sourceId, 1001);
  // The dragged item is a global, so it is emptied here rather than carried into whatever runs
  // next.
  DragItem::Clear();
}

TEST_F(CharacterWindows, TheFourthTabPutsTheCultivationWindowInThePlace) {
  SkillsMenu::Toggle();
  Draw();
  Form* cultivation = skills_->xiulian->form;
  ASSERT_NE(cultivation, nullptr);
  // A position set by the test shows that the cultivation window takes over the place of the skill
  // window and does not merely open at a place of its own.
  skills_->form->SetPosition(200, 40);
  ClickOn(skills_->form, "btn4");
  EXPECT_TRUE(cultivation->open);
  EXPECT_FALSE(skills_->form->open);
  EXPECT_EQ(cultivation->x, 200);
  EXPECT_EQ(cultivation->y, 40);
  // Its own "btn1" brings the skill window back where it stands.
  cultivation->SetPosition(150, 30);
  // The cultivation window was moved to 150 after it opened, so finding the skill window there
  // proves that the place is handed back as well.
  ClickOn(cultivation, "btn1");
  EXPECT_FALSE(cultivation->open);
  EXPECT_TRUE(skills_->form->open);
  EXPECT_EQ(skills_->form->x, 150);
  // And its "btn4" closes it, leaving the skill window closed.
  ClickOn(skills_->form, "btn4");
  ASSERT_TRUE(cultivation->open);
  ClickOn(cultivation, "btn4");
  EXPECT_FALSE(cultivation->open);
  EXPECT_FALSE(skills_->form->open);
}

// The rows at 1 and 100 fit 10 and 80 times the cube of the level, less its square: at level 1
// that is 10 - 1 = 9 gold and 80 - 1 = 79 experience. From 101 on the curve no longer holds; it
// would give 10,292,809 gold there, not 12,000,000. Level 111 costs exactly twice level 101.
TEST(Cultivation, CostsByLevel) {
  struct Case {
    int level;
    int64_t gold, experience, contribution;
  } cases[] = {
      {1, 9, 79, 0},
      {100, 10 * 1000000 - 10000, 80 * 1000000 - 10000, 160},
      {101, 12000000, 83989500, 163},
      {111, 24000000, 167979000, 326},
      {120, 2 * 15657278, 2 * 130180719, 380},
  };
  for (const Case& c : cases) {
    XiulianMenu::Cost cost = XiulianMenu::CostOf(c.level);
    // The level is added to the message because all rows share these lines; without it a failure
    // would not tell which row broke.
    EXPECT_EQ(cost.gold, c.gold) << c.level;
    EXPECT_EQ(cost.experience, c.experience) << c.level;
    EXPECT_EQ(cost.contribution, c.contribution) << c.level;
  }
  EXPECT_EQ(IntPow(3, 4), 81);
  // A negative exponent gives the whole part of the fraction: one half becomes 0, while 1 stays 1
  // whatever the exponent.
  EXPECT_EQ(IntPow(2, -1), 0);
  EXPECT_EQ(IntPow(1, -3), 1);
}

TEST(Cultivation, RealmsAndStars) {
  // Each array holds the levels of the six skills. The mixed set totals 379, less than the 390 of
  // six skills at 65, and still earns a star that those do not. Stars therefore do not follow the
  // total: one skill far ahead of the rest is enough.
  const int sixty[6] = {60, 60, 60, 60, 60, 60}, sixtyFive[6] = {65, 65, 65, 65, 65, 65};
  const int mixed[6] = {60, 60, 60, 60, 60, 79}, top[6] = {120, 120, 120, 120, 120, 120};
  for (const int* levels : {sixty, sixtyFive}) {
    XiulianMenu::Realm r = XiulianMenu::RealmOf(levels);
    EXPECT_EQ(r.realm, 6);
    EXPECT_EQ(r.stars, 0);
  }
  EXPECT_STREQ(XiulianMenu::RealmName(6), "登峰造极");
  EXPECT_EQ(XiulianMenu::RealmOf(mixed).stars, 1);
  XiulianMenu::Realm r = XiulianMenu::RealmOf(top);
  EXPECT_EQ(r.realm, 12);
  EXPECT_EQ(r.stars, 7);
  // A tip without stars shows six hollow ones, and the tip for seven stars still holds a run of
  // six filled ones. The line break in the searched text pins the life bonus to the start of a
  // line.
  const std::string tip = XiulianMenu::RealmTip(6, 0);
  EXPECT_NE(tip.find("☆☆☆☆☆☆"), std::string::npos);
  EXPECT_NE(tip.find("\n生命上限 + 2040"), std::string::npos);
  EXPECT_NE(XiulianMenu::RealmTip(12, 7).find("★★★★★★"), std::string::npos);
}

TEST_F(CharacterWindows, TheCultivationWindowShowsCostsAndStopsAtTheTop) {
  // Skill 8001 is at 120 and 8003 at 100, with nothing learned between them. That gives the window
  // a finished, an unlearned and a half-way skill to select.
  ASSERT_TRUE(Deliver(77, 0, gamepeer::LearnedSkillsBody({Learned(20, 8001, 120), Learned(21, 8003, 100)})));
  SkillsMenu::ShowPage(3, 0);
  XiulianMenu* w = skills_->xiulian;
  ASSERT_TRUE(w->form->open);
  // An unlearned skill costs its first level.
  ClickOn(w->form, "skill12");
  Draw();
  // The selection counts from 0, so "skill12", the second button, is 1.
  EXPECT_EQ(w->selected, 1);
  EXPECT_STREQ(w->form->GetComponent("gold")->Caption(), "9");
  EXPECT_STREQ(w->form->GetComponent("exp")->Caption(), "79");
  EXPECT_STREQ(w->form->GetComponent("gongxian")->Caption(), "0");
  // 100 -> 101 from the table, thousands grouped in gold.
  ClickOn(w->form, "skill13");
  Draw();
  // Only the gold is grouped by thousands; the experience of the same step is shown as plain
  // digits.
  EXPECT_STREQ(w->form->GetComponent("gold")->Caption(), "12,000,000");
  EXPECT_STREQ(w->form->GetComponent("exp")->Caption(), "83989500");
  EXPECT_STREQ(w->form->GetComponent("gongxian")->Caption(), "163");
  // No money or experience has been delivered yet in this test, and the button is disabled.
  EXPECT_FALSE(w->form->GetComponent("lvlup")->enabled);
  // At 120: the top, and no question, however rich the hero is.
  ASSERT_TRUE(Deliver(73, 5, gamepeer::Money(20000000)));
  ASSERT_TRUE(Deliver(64, 16, gamepeer::Experience(150000000)));
  ClickOn(w->form, "skill11");
  Draw();
  // The button must be enabled before it is clicked. Otherwise the missing question could come
  // from a dead button and not from the top level.
  ASSERT_TRUE(w->form->GetComponent("lvlup")->enabled);
  ClickOn(w->form, "lvlup");
  EXPECT_TRUE(Said("修炼已达顶级"));
  EXPECT_EQ(w->box, nullptr);
}

}  // namespace

namespace {

// Builds on the skill fixture for its tables, hero and click helpers, and adds the messages that
// set the hero's level and free points. The tests set the level before the points, because level
// 50 decides whether points are spread automatically or by hand.
class AttributeWindow : public CharacterWindows {
 protected:
  void SetUp() override {
    CharacterWindows::SetUp();
    if (HasFatalFailure()) return;
    info_ = g_mainMenu->informationMenu;
    ASSERT_NE(info_, nullptr);
    ASSERT_NE(info_->form, nullptr);
  }
  // The attribute record (64/19) with free points.
  void FreePoints(uint16_t points) {
    // The points go at the very start of the 96-byte record; everything else in it is zero.
    std::vector<uint8_t> sheet(96, 0);
    PutU16(sheet.data(), points);
    ASSERT_TRUE(Deliver(64, 19, sheet));
  }
  void Level(uint8_t level) {
    ASSERT_TRUE(Deliver(64, 17, gamepeer::LevelUp(kHeroId, level, 0, 1000, 0)));
  }
  InformationMenu* info_ = nullptr;
};

TEST_F(AttributeWindow, BelowFiftyThePointsGoByTheClassRule) {
  Level(49);
  FreePoints(10);
  // Waits for both messages, since checking their order makes sense only once each has reached the
  // server.
  ASSERT_TRUE(FrameUntil([&] { return !Sent(65, 84).empty() && !Sent(65, 41).empty(); }, 10000));
  const std::vector<gamepeer::Frame> frames = peer_.Received();
  // Finds the first frame of each kind, with -1 for not found. The distribution has to stand
  // before the confirmation in the received order.
  int distribution = -1, confirmation = -1;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].main == 65 && frames[i].sub == 84 && distribution < 0) distribution = static_cast<int>(i);
    if (frames[i].main == 65 && frames[i].sub == 41 && confirmation < 0) confirmation = static_cast<int>(i);
  }
  ASSERT_GE(distribution, 0);
  ASSERT_GT(confirmation, distribution);
  // Five 16-bit values, low byte first: 6 and 4 use up the 10 free points and the other three get
  // nothing.
  EXPECT_EQ(frames[static_cast<size_t>(distribution)].body, (std::vector<uint8_t>{6, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Sent(65, 84).size(), 1u) << "once: the points are spent";
  InformationMenu::Toggle();
  Draw();
  EXPECT_STREQ(info_->form->GetComponent("point")->Caption(), "0");
}

TEST_F(AttributeWindow, AutoAddAndCancel) {
  Level(50);
  FreePoints(3);
  InformationMenu::Toggle();
  // Opening the window sends 64/30 to the server.
  ASSERT_TRUE(AwaitFrame(64, 30, 5000));
  Draw();
  ClickOn(info_->form, "auto");
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(65, 84, 5000, &f));
  // At level 50 the body is ten zero bytes, unlike the worked-out 6 and 4 that go out by
  // themselves below 50.
  EXPECT_EQ(f.body, std::vector<uint8_t>(10, 0));
  EXPECT_TRUE(info_->yes->visible);

  // Holding "add1": the click on release, and repeats after the first second.
  Component* add = info_->form->GetComponent("add1");
  const int x = info_->form->x + add->x + 3, y = info_->form->y + add->y + 3;
  desk_.Move(x, y);
  Draw();
  desk_.Button(x, y, true);
  Draw();
  // Twenty steps of 100 ms hold the button for two seconds, long enough to pass the first second
  // and start the repeats. It is done in small steps because the window acts only when a frame
  // runs.
  for (int t = 0; t < 20; ++t) {
    clock_.Advance(100);
    Draw();
  }
  desk_.Button(x, y, false);
  Draw();
  // The requests reach the server on its own thread; a settled round trip
  // after the third would show a fourth.
  EXPECT_TRUE(FrameUntil([&] { return Sent(65, 17).size() >= 3; }, 20000));
  ASSERT_TRUE(Settle());
  const std::vector<gamepeer::Frame> adds = Sent(65, 17);
  // Three requests for the three free points delivered: holding on longer does not ask for more
  // than there is.
  ASSERT_EQ(adds.size(), 3u);
  for (const gamepeer::Frame& a : adds) EXPECT_EQ(a.body, std::vector<uint8_t>{0});

  // Closing with points pending cancels them.
  ClickOn(info_->form, "close");
  ASSERT_TRUE(AwaitFrame(65, 42, 5000));
  EXPECT_FALSE(info_->form->open);
}

// The first half times the two clicks on the weapon slot; the second finds the exact amount of
// experience at which the bead's request goes out.
TEST_F(AttributeWindow, ADoubleClickTakesOffAndABeadNeedsExperience) {
  Level(50);
  gamepeer::WireItem sword;
  sword.serial = 501, sword.place = 5, sword.templateId = 1001, sword.durability = 90, sword.maxDurability = 100;
  ASSERT_TRUE(Deliver(73, 1, gamepeer::ItemRecords({sword})));
  InformationMenu::Toggle();
  Draw();
  ClickOn(info_->form, "weapon");
  clock_.Advance(600);
  ClickOn(info_->form, "weapon");  // too late: a new first click
  // Settling first gives a wrongly sent frame time to arrive, so the empty list means something.
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(73, 6).empty());
  clock_.Advance(200);
  // This click comes 200 ms after the late one, which counted as a new first click, and so
  // completes the pair.
  ClickOn(info_->form, "weapon");
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(73, 6, 5000, &f));
  // The item's serial comes first in four bytes, 0x01F5 being 501, and then the place 5 it was
  // worn at.
  EXPECT_EQ(f.body, (std::vector<uint8_t>{0xF5, 0x01, 0, 0, 5, 245}));

  // One point short of the 500,000,000 needed: the click gives only the tip. With exactly that
  // amount the request goes out, so the limit itself is enough.
  ASSERT_TRUE(Deliver(64, 16, gamepeer::Experience(499999999)));
  ClickOn(info_->form, "dengjizhu1");
  EXPECT_STREQ(MainMenu::SystemTip(), "需要消耗 500,000,000 经验");
  ClickBox("queding");
  ASSERT_TRUE(Deliver(64, 16, gamepeer::Experience(500000000)));
  ClickOn(info_->form, "dengjizhu1");
  EXPECT_TRUE(AwaitFrame(64, 155, 5000));
}

TEST_F(CharacterWindows, ReviveByItemOrForIngots) {
  // Reads the received frames afresh at each call and keeps the revive requests in order, so one
  // comparison covers both buttons.
  auto requests = [&] {
    std::vector<gamepeer::ReviveRequest> out;
    for (const gamepeer::Frame& f : peer_.Received())
      if (gamepeer::ReadReviveRequest(f) != gamepeer::ReviveRequest::kNone) out.push_back(gamepeer::ReadReviveRequest(f));
    return out;
  };
  g_mainMenu->OpenRevive();
  ReviveMenu* w = g_mainMenu->reviveMenu;
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->form, nullptr);
  w->form->Open(true);
  // This test writes no ReviveSet.txt, and the price is 45.
  EXPECT_EQ(w->Price(), 45);

  // Not enough ingots: no question.
  ASSERT_TRUE(Deliver(64, 31, gamepeer::Ingots(44, 0, 0, 0, 0)));
  ClickOn(w->form, "bt2");
  EXPECT_TRUE(Said("缺少金元宝"));
  EXPECT_EQ(w->priceBox, nullptr);
  // Exactly the price: the question, and OK revives for ingots.
  ASSERT_TRUE(Deliver(64, 31, gamepeer::Ingots(45, 0, 0, 0, 0)));
  ClickOn(w->form, "bt2");
  ASSERT_NE(w->priceBox, nullptr);
  EXPECT_STREQ(w->priceBox->text(), "九转还魂丹已用完,是否消耗 45 金元宝复活?");
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(64, 126, 5000));
  EXPECT_EQ(w->priceBox, nullptr);
  // "bt1" goes back to the revive point.
  ClickOn(w->form, "bt1");
  ASSERT_TRUE(AwaitFrame(64, 20, 5000));
  EXPECT_EQ(requests(), (std::vector<gamepeer::ReviveRequest>{gamepeer::ReviveRequest::kForIngots,
                                                              gamepeer::ReviveRequest::kAtRevivePoint}));

  // The bar empties a second at a time and the window stays at zero.
  const uint32_t before = w->barValue;
  // One millisecond over a second, so that a full second has surely passed when the frame runs.
  clock_.Advance(1001);
  Frame();
  EXPECT_EQ(w->barValue, before - 1);
  // With one second left, two more are let pass. The second one must leave the unsigned value at 0
  // and not wrap it round to a huge number.
  w->SetRemaining(1);
  clock_.Advance(1001);
  Frame();
  clock_.Advance(1001);
  Frame();
  EXPECT_EQ(w->barValue, 0u);
  EXPECT_EQ(g_mainMenu->reviveMenu, w);
  g_mainMenu->CloseRevive();
  EXPECT_EQ(g_mainMenu->reviveMenu, nullptr);
}

// The settings file is written before the window opens, so the price is already 30 when it is
// asked for. With the pill delivered, "bt2" sends 64/42 straight away, without a price question.
TEST_F(CharacterWindows, AReviveItemGoesAtOnceAndTheFileSetsThePrice) {
  dir_.Write("ReviveSet.txt", "[Revive]\nRMB=30\n");
  gamepeer::WireItem pill;
  pill.serial = 601, pill.place = 245, pill.templateId = 1060, pill.cell = 3;
  ASSERT_TRUE(Deliver(73, 1, gamepeer::ItemRecords({pill})));
  g_mainMenu->OpenRevive();
  ReviveMenu* w = g_mainMenu->reviveMenu;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Price(), 30);
  w->form->Open(true);
  ClickOn(w->form, "bt2");
  ASSERT_TRUE(AwaitFrame(64, 42, 5000));
  EXPECT_EQ(w->priceBox, nullptr);
  g_mainMenu->CloseRevive();
}

// The hero stands at level 12, so caps of 12 and 11 try both sides of the rule. The window opens
// only when the cap equals the level and the release time is not 0.
TEST_F(CharacterWindows, TheLevelCapOpensOnlyAtTheCapWithAReleaseTime) {
  DengjifengdingMenu* w = g_mainMenu->dengjifengdingMenu;
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->form, nullptr);
  ASSERT_TRUE(Deliver(64, 124, gamepeer::LevelCapBody(12, 0)));
  EXPECT_FALSE(w->form->open) << "no release time: never";
  ASSERT_TRUE(Deliver(64, 124, gamepeer::LevelCapBody(11, 1900000000)));
  EXPECT_FALSE(w->form->open) << "above the cap: never";
  ASSERT_TRUE(Deliver(64, 124, gamepeer::LevelCapBody(12, 1900000000)));
  EXPECT_TRUE(w->form->open);
  EXPECT_STREQ(w->levelText->Caption(), "12");
  // 1900000000 seconds after the start of 1970 falls in March 2030, far enough from New Year that
  // the time zone cannot change the year shown.
  EXPECT_STREQ(w->timeTexts[0]->Caption(), "2030");
  ASSERT_TRUE(Deliver(64, 124, gamepeer::LevelCapBody(0, 1900000000)));
  EXPECT_FALSE(w->form->open) << "cap 0 closes";
}

}  // namespace

namespace {

TEST_F(CharacterWindows, TheSafeLockWindowSendsOnlyChangesAndWordsTheAnswers) {
  // The warehouse locks by itself; the bag is locked now.
  SafeLock& lock = g_character->safeLock;
  // The place in each four-byte list names the setting: 0 is the bag, 1 the warehouse and 2 the
  // pets. 145/3 carries what is wanted, 145/2 what is locked now.
  ASSERT_TRUE(Deliver(145, 3, {0, 1, 0, 0}));
  ASSERT_TRUE(Deliver(145, 2, {1, 0, 0, 0}));
  // The bag's "安全" button opens the window.
  Form* bag = ui_->GetForm("bag");
  ASSERT_NE(bag, nullptr);
  BagMenu::OpenMain();
  bag->alpha = 255;
  Draw();
  ClickOn(bag, "anquansuo");
  Form* window = ui_->GetForm("anquansuo");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->open);
  EXPECT_STREQ(window->GetComponent("slock1")->Caption(), "已锁定，需解锁");
  EXPECT_STREQ(window->GetComponent("slock4")->Caption(), "未锁定");
  // The locked bag cannot change; pets flipped twice are back, but still go out.
  ClickOn(window, "lock1");
  ClickOn(window, "lock5");
  ClickOn(window, "lock5");
  EXPECT_FALSE(lock.IsWanted(0));
  EXPECT_FALSE(lock.IsWanted(2));
  ClickOn(window, "lock");
  EXPECT_FALSE(window->open);
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(145, 4, 5000, &f));
  // The first byte is 2 for the pets, and the wanted state after it is 0 because two flips cancel
  // out. The bag's refused click and the untouched warehouse send nothing, hence the single frame.
  EXPECT_EQ(f.body, (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0}));  // length 8
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(145, 4).size(), 1u);

  // The server's answers to an unlock, each in the box "提示".
  auto unlock = [&](uint32_t code, uint32_t tries, uint32_t seconds) {
    std::vector<uint8_t> b(12);
    PutU32(b.data(), code), PutU32(b.data() + 4, tries), PutU32(b.data() + 8, seconds);
    EXPECT_TRUE(Deliver(145, 5, b));
    return MsgBox::Current() ? std::string(MsgBox::Current()->text()) : std::string();
  };
  EXPECT_EQ(unlock(1, 1, 0), "密码输入错误，还剩1次尝试机会，如果失败，安全锁将在3小时内拒绝密码输入");
  // 90061 is 86400 + 3600 + 60 + 1, one of each unit. Exactly 3600 seconds still reads as 60
  // minutes, not as one hour.
  EXPECT_NE(unlock(0, 0, 90061).find("，1天1小时1分钟1秒后可恢复使用！"), std::string::npos);
  EXPECT_NE(unlock(0, 0, 3600).find("，60分钟后可恢复使用！"), std::string::npos);
  EXPECT_EQ(unlock(2, 0, 0), "安全锁解锁成功");
  // Four answers came in, yet closing one box leaves none, so the boxes do not pile up.
  ClickBox("queding");
  EXPECT_EQ(MsgBox::Current(), nullptr);

  // The warehouse's automatic lock is switched off and confirmed (145/7).
  Draw();
  ClickOn(bag, "anquansuo");
  ASSERT_TRUE(window->open);
  // The earlier 145/3 message switched the automatic lock on, so a single click on "lock4" turns
  // it off and 1 goes out with state 0.
  EXPECT_TRUE(lock.IsWanted(1));
  ClickOn(window, "lock4");
  ClickOn(window, "lock");
  ASSERT_TRUE(AwaitFrame(145, 4, 5000, &f));
  EXPECT_EQ(f.body, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<uint8_t> answer(6);
  PutU32(answer.data(), 1), answer[4] = 0, answer[5] = 1;
  ASSERT_TRUE(Deliver(145, 7, answer));
  EXPECT_STREQ(MsgBox::Current()->text(), "仓库自动锁设置成功");
  EXPECT_EQ(lock.GetSetting(1), 0);
  // Only the kind changes, to 9. The box keeps its old text, which shows that the answer was
  // ignored.
  PutU32(answer.data(), 9);
  ASSERT_TRUE(Deliver(145, 7, answer));
  EXPECT_STREQ(MsgBox::Current()->text(), "仓库自动锁设置成功") << "a kind above 3 changes nothing";
}

}  // namespace
