// The target frame and the player menu in the running game stage: players
// placed by the scripted server, selected, right-clicked and their menu
// items clicked; the requests read back on the server's side.
#include <gtest/gtest.h>

#include "client/src/render/Font.h"

#include "client/src/data/MonBase.h"

#include <cstring>

#include "tools/gamepeer/PetMessages.h"

#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/data/Cloth.h"
#include "client/src/data/DataServices.h"
#include "client/src/data/StateList.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/EffectTable.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/render/PixelOps.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/social/ContextMenu.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/HudMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"
#include "tools/gamepeer/TeamMessages.h"
#include "client/src/player/Character.h"
#include "client/src/windows/social/ClientHome.h"

namespace {

namespace gp = gamepeer;

// States 1..9 are buffs (type 2), 11..19 debuffs (type 1), 8500 a hidden one.
const StateClientEntry* FakeState(uint16_t id) {
  // The entries are static because the caller gets a pointer to one, which has to stay valid after
  // the return.
  static StateClientEntry entries[32];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 32; ++i) entries[i] = StateClientEntry{};
    made = true;
  }
  // Ids up to 30 use the element of their own number and 8500 uses the last, 31; an id outside
  // these has no record and gives null.
  int slot = id == 8500 ? 31 : id < 31 ? id : -1;
  if (slot < 0) return nullptr;
  entries[slot].id = id;
  // Everything from 10 upwards becomes a debuff, 8500 included. Nothing in the record marks that
  // state as hidden, so it has to be told by its id.
  entries[slot].stateType = id < 10 ? 2 : 1;
  return &entries[slot];
}

// Puts the hero on a map and offers the steps the tests share: let a player appear, select it,
// click the frame or the menu. The hero's level 50 and country 1 come first, as other players are
// judged against them. The hero then appears through the same two messages as everybody else, and
// the character finds it by its id. The target frame is a single instance reached through
// ObjInfoMenu::Instance.
class TargetFrame : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    AddSearchPath("Data\\", false);
    g_clothTables = ClothTables::Load();
    gp::BaseRecord r;
    r.characterId = kHeroId;
    r.name = "勇者";
    r.level = 50;
    r.country = 1;
    ASSERT_TRUE(Deliver(64, 6, gp::BaseRecordBody(r)));
    gp::MapChange m;
    m.mapIndex = 1, m.x = 1200, m.y = 900;
    ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(m)));
    ASSERT_NE(GameStage::CurrentMap(), nullptr);
    Appear(kHeroId, 1200, 900, 2);
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    frame_ = ObjInfoMenu::Instance();
    ASSERT_NE(frame_->form, nullptr);
    pop_ = ui_->GetForm("pop");
    ASSERT_NE(pop_, nullptr);
    // One test replaces this lookup with FakeState. Without the saved pointer put back in
    // TearDown, a later test in the same process would still read the made-up states.
    savedFind_ = GetDataServices().findStateRecord;
  }
  void TearDown() override {
    GetDataServices().findStateRecord = savedFind_;
    // The member list is reached without any object and so outlives a test; entries left here
    // would count towards the next test's team.
    TeamMenu::Members().clear();
    GameHarness::TearDown();
    ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
  }
  MapObj_Player* Player(uint32_t id) {
    // Kind 1 stands for players, which is what makes the cast right; the pet further down is
    // looked up under kind 3.
    return static_cast<MapObj_Player*>(GameStage::CurrentMap()->FindObject(1, id));
  }
  // A player arrives in two messages: 65/0 puts it on the map with its place and relation, then
  // 65/3 adds level, country and name. The details refer to the player by id alone, so the record
  // goes first.
  void Appear(uint32_t id, uint16_t x, uint16_t y, uint8_t relation, uint16_t level = 50, uint8_t country = 1,
              const std::string& name = "路人") {
    gp::PlayerRecord r;
    r.id = id, r.x = x, r.y = y, r.rate = 25, r.relation = relation;
    ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(r)));
    gp::PlayerDetails d;
    d.id = id, d.level = level, d.country = country, d.name = name;
    ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  }
  // Button 1 is the left one and 3 the right. Each step has a frame of its own, and the point lies
  // 3 pixels inside the component.
  void ClickOn(Form* f, const char* name, int button = 1) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    int x = f->x + c->x + 3, y = f->y + c->y + 3;
    desk_.Move(x, y);
    desk_.Frame();
    desk_.Button(x, y, true, button);
    desk_.Frame();
    desk_.Button(x, y, false, button);
    desk_.Frame();
  }
  // Selects a player and opens its menu with a right click on the portrait.
  void OpenMenuOn(uint32_t id) {
    MapObj_Player* p = Player(id);
    ASSERT_NE(p, nullptr);
    ObjInfoMenu::Select(p);
    // The click on the portrait acts on whatever is selected, so the selection is checked before
    // the menu is opened.
    ASSERT_EQ(frame_->target, p);
    ClickOn(frame_->form, "head", 3);
    ASSERT_TRUE(pop_->open);
  }
  uint16_t LevelColour() { return frame_->levelText->captionColor; }

  ObjInfoMenu* frame_ = nullptr;
  Form* pop_ = nullptr;
  const StateClientEntry* (*savedFind_)(uint16_t) = nullptr;
};

TEST_F(TargetFrame, TheRingFollowsTheRelationAndTheLevelColourTheStrength) {
  // The ring depends on the relation alone, the level's colour on level and country. The first and
  // the last row show it: both have relation 1 and ring 0, but only the player of the other
  // country is red, though the last one is 49 levels above the hero.
  struct Case {
    uint32_t id;
    uint8_t relation;
    uint16_t level;
    uint8_t country;
    int ring;
    int rgb[3];
  } cases[] = {
      {51, 1, 75, 2, 0, {255, 0, 0}},        // hostile, 25 above: red
      {52, 2, 25, 2, 1, {118, 211, 111}},    // friendly, 25 below
      {53, 0, 70, 2, 2, {219, 201, 141}},    // not yet known, 20 above
      {54, 1, 99, 1, 0, {219, 201, 141}},    // the own country whatever the level
  };
  int x = 1300;
  for (const Case& c : cases) {
    // Each player stands 40 further right than the one before, the first at 1340, so that no two
    // share a place.
    Appear(c.id, static_cast<uint16_t>(x += 40), 900, c.relation, c.level, c.country);
    MapObj_Player* p = Player(c.id);
    ASSERT_NE(p, nullptr);
    ObjInfoMenu::Select(p);
    EXPECT_EQ(frame_->ring.colour, c.ring) << c.id;
    EXPECT_EQ(frame_->ring.active, 1);
    EXPECT_EQ(LevelColour(), MakeColor(c.rgb[0], c.rgb[1], c.rgb[2])) << c.id;
    EXPECT_STREQ(frame_->levelText->Caption(), std::to_string(c.level).c_str());
  }
  EXPECT_TRUE(frame_->form->open);
  ObjInfoMenu::Select(nullptr);
  EXPECT_FALSE(frame_->form->open);
  EXPECT_EQ(frame_->ring.active, 0);
}

TEST_F(TargetFrame, StateIconsFillSixPerGroupStopAtTheFirstOverflowAndSkipHiddenStates) {
  GetDataServices().findStateRecord = &FakeState;
  Appear(60, 1300, 900, 2);
  MapObj_Player* p = Player(60);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->m_states, nullptr);
  // Turns the twelve icons into a string, with 1 for a visible one. The first six characters are
  // the buffs, the last six the debuffs.
  auto shown = [&] {
    std::string s;
    for (int i = 1; i <= 12; ++i) s += frame_->form->GetComponent(std::to_string(i).c_str())->visible ? '1' : '0';
    return s;
  };
  p->m_states->Add(8500, 0, false, 0);
  for (uint16_t id = 1; id <= 7; ++id) p->m_states->Add(id, 0, false, 0);
  p->m_states->Add(11, 0, false, 0);
  p->m_states->Add(12, 0, false, 0);
  // The states are taken in the order they were added. The hidden one came first and as a debuff
  // would have lit the seventh icon, which stays dark.
  ObjInfoMenu::Select(p);
  EXPECT_EQ(shown(), "111111000000") << "the seventh buff stops the filling: no debuff shows";

  p->m_states->Clear();
  p->m_states->Add(11, 0, false, 0);
  p->m_states->Add(12, 0, false, 0);
  for (uint16_t id = 1; id <= 7; ++id) p->m_states->Add(id, 0, false, 0);
  // The debuffs now stand before the buffs and take icons 7 and 8 before the seventh buff ends the
  // filling. The player is already selected, so the refresh is called directly.
  frame_->RefreshStateIcons();
  EXPECT_EQ(shown(), "111111110000");
}

TEST_F(TargetFrame, TheOwnPortraitOpensNoMenuAnotherPlayersDoes) {
  ObjInfoMenu::Select(g_character->hero);
  ClickOn(frame_->form, "head", 3);
  EXPECT_FALSE(pop_->open);
  Appear(61, 1300, 900, 2, 50, 1, "张三");
  OpenMenuOn(61);
  ContextMenu* menu = frame_->contextMenu;
  EXPECT_EQ(menu->targetId, 61u);
  EXPECT_STREQ(menu->targetName, "张三");
}

TEST_F(TargetFrame, TradeTeamAndWhisperGoThroughTheChat) {
  Appear(62, 1200, 900, 2);  // exactly where the hero stands
  Appear(64, 1300, 900, 2, 50, 1, "李四");
  OpenMenuOn(62);
  // The menu closes here although no request goes out for a player on the hero's own spot. This
  // shows only further down, where the single trade request names player 64.
  ClickOn(pop_, "Trade");
  EXPECT_FALSE(pop_->open);
  OpenMenuOn(64);
  ClickOn(pop_, "Trade");

  // A full team of six (the hero's own entry counts).
  for (uint32_t i = 0; TeamMenu::EntryCount() < 6; ++i) TeamMenu::Members().push_back({"队员", 100 + i, 1, 0, 0});
  // With six entries the click is refused. One entry less makes five, and the same item in the
  // menu that is still open then goes through.
  OpenMenuOn(62);
  ClickOn(pop_, "Team");
  ASSERT_TRUE(Settle());
  ASSERT_FALSE(SystemTexts().empty());
  EXPECT_EQ(SystemTexts().back(), "队伍人数不允许增加了!");
  EXPECT_TRUE(pop_->open) << "the refusal leaves the menu open";
  TeamMenu::Members().pop_back();
  ClickOn(pop_, "Team");
  EXPECT_FALSE(pop_->open);

  // Only the trade with the player one step away and the team invitation go out.
  ASSERT_TRUE(FrameUntil([&] { return Sent(68, 5).size() == 2; }));
  // The wait above ends as soon as the second frame is there. Settling afterwards gives a surplus
  // third one the time to arrive, so that the exact count means something.
  ASSERT_TRUE(Settle());
  std::vector<gp::Frame> sent = Sent(68, 5);
  ASSERT_EQ(sent.size(), 2u);
  gp::Invitation trade, team;
  ASSERT_TRUE(gp::ReadInvitationRequest(sent[0], &trade));
  ASSERT_TRUE(gp::ReadInvitationRequest(sent[1], &team));
  // Both requests are the same message and differ in their kind, 0 for the trade and 1 for the
  // team; secondId is the player invited.
  EXPECT_EQ(trade.kind, 0);
  EXPECT_EQ(trade.secondId, 64u);
  EXPECT_EQ(team.kind, 1);
  EXPECT_EQ(team.secondId, 62u);

  OpenMenuOn(64);
  ClickOn(pop_, "Private");
  ASSERT_TRUE(FrameUntil([&] { return !Sent(68, 0).empty(); }));
  // Only this one bit is tested, since other channels may be switched on in the same mask.
  EXPECT_EQ(Sent(68, 0).back().body.at(0) & 8, 8) << "the private channel joins the mask";
  ASSERT_NE(ChatSystem::InputBox(), nullptr);
  // The input line is begun with a slash, the name and a space, so that the player can type the
  // message straight on.
  EXPECT_STREQ(ChatSystem::InputBox()->Caption(), "/李四 ");
  ASSERT_FALSE(g_chatSystem->whisperTargets.empty());
  EXPECT_EQ(g_chatSystem->whisperTargets.front()->id, 64);
}

TEST_F(TargetFrame, TheFriendRequestCarriesANineteenByteNameWholeAndCutsLonger) {
  Appear(63, 1300, 900, 2);
  OpenMenuOn(63);
  // Nineteen bytes is the longest name the request carries. The second name has 26 letters, so
  // both requests must end up with the same text, a to s.
  const std::string nineteen = "abcdefghijklmnopqrs", longer = nineteen + "tuvwxyz";
  for (const std::string& name : {nineteen, longer}) {
    // The name is written straight into the menu, so its length does not depend on what a player
    // record would let through.
    ContextMenu::SetTarget(frame_->contextMenu, name.c_str(), 63);
    ContextMenu::ShowButtons(frame_->contextMenu, true);
    ClickOn(pop_, "frider");
  }
  ASSERT_TRUE(FrameUntil([&] { return Sent(64, 36).size() == 2; }));
  std::vector<gp::Frame> sent = Sent(64, 36);
  for (const gp::Frame& f : sent) {
    gp::RelationRequest r;
    ASSERT_TRUE(gp::ReadRelationRequest(f, &r));
    EXPECT_EQ(r.name, nineteen);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(r.kind, 0);
  }
}

// A pet of another player selected: "chakan" asks the server for its record
// once and hides.
TEST_F(TargetFrame, TheViewButtonAsksForAnotherPlayersPetAndHides) {
  // Bit 28 is set on top of the number 99, which gives 268435456 + 99 = 268435555. The request has
  // to carry this whole value back.
  const uint32_t pet = (1u << 28) | 99;
  ASSERT_TRUE(Deliver(78, 0, gp::PetUpdateBody(pet, 1300, 900, 2, 3, 80)));
  MapObj* mob = GameStage::CurrentMap()->FindObject(3, pet);
  ASSERT_NE(mob, nullptr);
  Component* view = frame_->form->GetComponent("chakan");
  ASSERT_NE(view, nullptr);
  // With nothing selected the button is hidden, so its showing up afterwards is due to the pet.
  ObjInfoMenu::Select(nullptr);
  EXPECT_FALSE(view->visible);
  ObjInfoMenu::Select(mob);
  ASSERT_TRUE(view->visible);
  ClickOn(frame_->form, "chakan");
  gp::Frame asked;
  ASSERT_TRUE(AwaitFrame(64, 133, 3000, &asked));
  ASSERT_EQ(asked.body.size(), 4u);
  EXPECT_EQ(GetU32(asked.body.data()), pet);
  EXPECT_FALSE(view->visible);
  // A hidden button takes no more clicks: one request only.
  ClickOn(frame_->form, "chakan");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(64, 133).size(), 1u);
  // The record that answers: the portrait's tooltip is the pet's whole
  // description (its name and the lines the pet windows write), above the point.
  gp::PetRecord record;
  record.id = pet, record.typeId = 3100, record.level = 80, record.name = "Rex";
  // The fixture does not load the monster table, so the test does it before the record is taken
  // in. It is freed only after the tooltip has been drawn, and the global is set to null so that
  // nothing later uses the freed table.
  g_monBase = MonBase::Load("Monster\\Mon.clt");
  ASSERT_NE(g_monBase, nullptr);
  const std::vector<uint8_t> bytes = gp::PetRecordBytes(record);
  // The record is handed to the frame directly, without a message around it.
  ObjInfoMenu::TakePetRecord(bytes.data(), bytes.size());
  ASSERT_NE(frame_->petRecord, nullptr);
  ASSERT_NE(ObjInfoMenu::describePet, nullptr);
  char text[1024] = {};
  ObjInfoMenu::describePet(frame_->petRecord, text, sizeof text);
  EXPECT_NE(std::strstr(text, "Rex"), nullptr) << text;
  EXPECT_GT(std::strlen(text), 40u) << "more than the name: " << text;
  // The screen is cleared first, so that every pixel counted below comes from the tooltip.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) screen_.bitmap()->rows[y][x] = 0;
  // The corners are inclusive: 799 and 599 open the whole 800 by 600 area that was cleared.
  SetClipRect(0, 0, 799, 599);
  ASSERT_NE(ui_, nullptr);
  ui_->itemTipShown = 0;
  // The tooltip needs fonts to write its text, so they are loaded just for this drawing and given
  // back at the end of the test.
  SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
  EXPECT_FALSE(ObjInfoMenu::DrawPetTip(frame_->form->GetComponent("head"), 400, 500, 256, frame_));
  MonBase::Free(g_monBase);
  g_monBase = nullptr;
  int drawn = 0;
  // Only the rows above 320 are counted, while the point lies at 500: a box drawn at or below the
  // point would not add to the number.
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 800; ++x) drawn += screen_.At(x, y) != 0;

  EXPECT_GT(drawn, 500) << "the tooltip above the point";
  // The fonts are freed through the globals, and these are set to null only afterwards; the other
  // way round the pointers would be lost before they could be freed.
  for (Font* f : {g_smallFont, g_middleFont, g_middleExFont, g_bigFont}) FreeFont(f);
  SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
}

// The ride-together item on a hero whose double mount has a free seat: the
// checks in their order, each refusing with its text while every later one
// would refuse too, then 64/120 {own id, target id}.
class RideInvitation : public TargetFrame {
 protected:
  void SetUp() override {
    TargetFrame::SetUp();
    if (HasFatalFailure()) return;
    // States of the four groups carry an effect, as their table says.
    g_effectTable = LoadEffectTable("Effect\\effect.txt");
    // The four ids are those the test hands out below as escort, marathon, red and transport. They
    // share effect 101, since the checks ask only whether a state is there.
    dir_.Write("RideStates.txt", "[a]\nID=7175\nClientEffectID=101\n[b]\nID=7200\nClientEffectID=101\n"
                                 "[c]\nID=969\nClientEffectID=101\n[d]\nID=7141\nClientEffectID=101\n");
    g_stateClientTable = new StateClientTable();
    ASSERT_TRUE(g_stateClientTable->Load("RideStates.txt"));
    // Makes the hero the host of a mount with an empty list of passengers. Without a free seat the
    // item would be disabled and none of the checks could be reached.
    ASSERT_TRUE(Deliver(65, 96, gp::RideHostBody(kHeroId, {})));
  }
  void TearDown() override {
    StateClientTable::Free(g_stateClientTable);
    g_stateClientTable = nullptr;
    FreeEffectTable(g_effectTable);
    g_effectTable = nullptr;
    TargetFrame::TearDown();
  }
  // Clicks "tongcheng" on the player; the texts shown by it.
  std::vector<std::string> Invite(uint32_t id) {
    // The text history runs on through the whole test, so its length before the click marks where
    // the new lines begin. The minimum below keeps that start inside the list should it have
    // become shorter.
    size_t before = SystemTexts().size();
    OpenMenuOn(id);
    ClickOn(pop_, "tongcheng");
    EXPECT_FALSE(pop_->open) << "the list closes in every case";
    EXPECT_TRUE(Settle());
    std::vector<std::string> texts = SystemTexts();
    return std::vector<std::string>(texts.begin() + static_cast<long>(std::min(before, texts.size())), texts.end());
  }
};

TEST_F(RideInvitation, TheChecksRefuseInOrderThenTheInvitationGoesOut) {
  // One bit for each condition, so that a case can put several on the same player. The escort row
  // is 8 + 16 + 32 + 64 + 128 = 248, and its text has to win over the four that follow.
  enum Fault { kMounted = 1, kRiding = 2, kCountry = 4, kEscort = 8, kMarathon = 16, kRed = 32, kTransport = 64, kGrey = 128 };
  // Everything checked after the mount, 252 as a number. Being mounted and riding along share one
  // text, so each is tried separately with this rest; together they could hide that one of them is
  // not noticed.
  const int kAfterRide = kCountry | kEscort | kMarathon | kRed | kTransport | kGrey;
  struct Case {
    int faults;
    const char* text;  // none: 64/120 goes out
  } cases[] = {
      {kMounted | kAfterRide, "对方已在坐骑上，不可邀请对方！"},
      {kRiding | kAfterRide, "对方已在坐骑上，不可邀请对方！"},
      {kAfterRide, "您与对方属于不同国家，不可邀请对方！"},
      {kEscort | kMarathon | kRed | kTransport | kGrey, "对方处于运镖状态，不可邀请对方！"},
      {kMarathon | kRed | kTransport | kGrey, "对方处于马拉松状态，不可邀请对方！"},
      {kRed | kTransport | kGrey, "对方处于红名状态，不可邀请对方！"},
      {kTransport | kGrey, "对方处于国运状态，不可邀请对方！"},
      {kGrey, "对方处于灰名状态，不可邀请对方！"},
      {0, nullptr},
  };
  uint32_t id = 80;
  for (const Case& c : cases) {
    // Every case gets a new player, 81 to 89, so that states or looks from one case cannot reach
    // the next.
    ++id;
    gp::PlayerRecord r;
    r.id = id, r.x = static_cast<uint16_t>(1200 + 20 * (id - 80)), r.y = 950, r.rate = 25, r.relation = 2;
    // A mount of one's own shows in the looks of the player record, whereas riding along is told
    // by a message of its own, 65/97.
    if (c.faults & kMounted) r.looks[5] = 1;
    ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(r)));
    gp::PlayerDetails d;
    d.id = id, d.level = 50, d.country = (c.faults & kCountry) ? 2 : 1, d.name = "骑友";
    ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
    // The host 4242 is never placed on the map, so the message alone has to be enough for the
    // refusal.
    if (c.faults & kRiding) ASSERT_TRUE(Deliver(65, 97, gp::RidePassengerBody(id, 4242)));
    // These four faults are states and arrive as 101/0. Country, mount and grey name come by other
    // ways and are therefore handled outside the table.
    const std::pair<int, uint16_t> states[] = {{kEscort, 7175}, {kMarathon, 7200}, {kRed, 969}, {kTransport, 7141}};
    for (const auto& [fault, state] : states) {
      if (!(c.faults & fault)) continue;
      gp::StateAdd a;
      a.stateId = state, a.objectId = id, a.kind = 1;
      ASSERT_TRUE(Deliver(101, 0, gp::StateAddBody(a)));
    }
    if (c.faults & kGrey) ASSERT_TRUE(Deliver(65, 51, gp::PlayerByteBody(id, 3)));
    std::vector<std::string> shown = Invite(id);
    if (c.text) {
      // The whole list is compared, so a click that went on to a second refusal would fail as
      // well.
      EXPECT_EQ(shown, std::vector<std::string>{c.text}) << id;
      EXPECT_TRUE(Sent(64, 120).empty()) << id;
    } else {
      EXPECT_TRUE(shown.empty());
      ASSERT_TRUE(AwaitFrame(64, 120, 3000));
      std::vector<gp::Frame> sent = Sent(64, 120);
      // No earlier case may have sent anything, so the one frame found here belongs to this
      // player.
      ASSERT_EQ(sent.size(), 1u);
      ASSERT_EQ(sent[0].body.size(), 8u);
      EXPECT_EQ(GetU32(sent[0].body.data()), kHeroId);
      EXPECT_EQ(GetU32(sent[0].body.data() + 4), id);
    }
  }
  // With the seat taken the item is disabled: no text, nothing sent.
  ASSERT_TRUE(Deliver(65, 96, gp::RideHostBody(kHeroId, {id})));
  // The id is still 89, the player without any fault whose invitation has just gone out. An
  // enabled item would therefore show itself by a text or by a second 64/120.
  size_t texts = SystemTexts().size();
  OpenMenuOn(id);
  ClickOn(pop_, "tongcheng");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SystemTexts().size(), texts);
  EXPECT_EQ(Sent(64, 120).size(), 1u);
}

}  // namespace

// The family item: the leader invites the target (113/21 {family, target})
// until the family is full, when the refusal leaves the menu open.
TEST_F(TargetFrame, TheLeaderInvitesTheTargetUntilTheFamilyIsFull) {
  Appear(61, 1300, 900, 2, 50, 1, "张三");
  gp::FamilyInfo fam;
  fam.id = 12, fam.name = "青龙会", fam.memberCount = 2, fam.memberCap = 20, fam.level = 3;
  ASSERT_TRUE(Deliver(113, 3, gp::FamilyBody(fam)));
  gp::FamilyMemberInfo self, other;
  // Rank 0 gives the hero the right 0x01, which is checked before the menu is used. The family
  // itself is delivered before its members.
  self.id = kHeroId, self.name = "英雄", self.rank = 0;
  other.id = 5101, other.name = "青衣", other.rank = 3;
  ASSERT_TRUE(Deliver(113, 11, gp::FamilyMemberBody(self)));
  ASSERT_TRUE(Deliver(113, 11, gp::FamilyMemberBody(other)));
  ASSERT_NE(g_character->family, nullptr);
  EXPECT_TRUE(g_character->family->HasRight(0x01));
  OpenMenuOn(61);
  ClickOn(pop_, "family");
  ASSERT_TRUE(FrameUntil([&] { return !Sent(113, 21).empty(); }));
  const gp::Frame invite = Sent(113, 21).front();
  // Only the first eight bytes are read, the family's id and then the target's, so a longer body
  // is accepted too.
  ASSERT_GE(invite.body.size(), 8u);
  EXPECT_EQ(GetU32(invite.body.data()), 12u);
  EXPECT_EQ(GetU32(invite.body.data() + 4), 61u);

  // Lowering the cap to the present number of members makes the family full without delivering
  // eighteen more of them.
  g_character->family->memberCap = static_cast<uint32_t>(g_character->family->members.size());
  OpenMenuOn(61);
  ClickOn(pop_, "family");
  ASSERT_TRUE(Settle());
  ASSERT_FALSE(SystemTexts().empty());
  EXPECT_EQ(SystemTexts().back(), "提示:家族已到人数上线!");
  EXPECT_TRUE(pop_->open);
  // The one request is that of the first click; the refused one has added none.
  EXPECT_EQ(Sent(113, 21).size(), 1u);
}
