// Basic auto-play in the running game stage against the scripted server:
// its start and its refusals, the server's values, the combination, the
// frame-counted decision step, the settings window's slots and apply, and
// the status window. Times come from the fake clock.
#include <gtest/gtest.h>

#include "client/src/windows/pets/SlaveRecord.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/data/MonBase.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/GameConfig.h"
#include "client/src/data/SmallTables.h"
#include "client/src/data/skillList.h"
#include "client/src/map/DragItem.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/mapMOB.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/app/GameStage.h"
#include "client/src/core/AppState.h"
#include "platform/sys/clock.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/PetMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace {

namespace gp = gamepeer;

constexpr uint32_t kHpPotion = 9101, kMpPotion = 9102, kBigPotion = 9103, kPill = 9104, kBigPill = 9105;
constexpr uint32_t kPetHpPotion = 9106, kPetMpPotion = 9107;
constexpr uint32_t kMonster = 7001;
constexpr int kPillGroup = 6;  // the rest pills' cooldown group ("DelayType=7")

class AutoPlay : public testsupport::ItemStageHarness {
 protected:
  // The sample world's items and auto-play's own: an HP and an MP potion,
  // the default HP potion container and the two rest pills.
  std::vector<gp::WireItem> Items() override {
    std::vector<gp::WireItem> items = gp::WorldItems();
    auto add = [&](uint32_t serial, uint32_t templateId, uint16_t cell) {
      gp::WireItem w;
      w.serial = serial, w.templateId = templateId, w.place = 245, w.cell = cell, w.count = 5;
      items.push_back(w);
    };
    add(kHpPotion, 32001, 20);
    add(kMpPotion, 32051, 21);
    add(kBigPotion, 32602, 22);
    add(kPill, 35101, 23);
    add(kBigPill, 35102, 24);
    add(kPetHpPotion, 32701, 25);
    add(kPetMpPotion, 32751, 26);
    return items;
  }

  void SetUp() override {
    AutoFight::Free();  // a fresh state for every test
    ItemStageHarness::SetUp();
    if (HasFatalFailure()) return;
    AddGameSearchPaths();  // the forms' sprites and the text table, as the game finds them
    // The settings record outlives a test: no combination from an earlier one.
    for (int& id : SystemConfig::Instance()->comboSkills) id = 0;
    ASSERT_TRUE(TextConfig::Instance()->Load("Text\\TextConfig.ini"));
    ASSERT_NE(TextConfig::Instance()->GetText(0), nullptr);
    // The start-up loader's skill tables.
    g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt");
    g_classSkillTables = ClassSkillTables::Load("skilllist.txt", "arrowlist.txt", "skillneedpoint.txt");
    ASSERT_NE(g_skillTable, nullptr);
    fight_ = AutoFight::Instance();
    menu_ = g_mainMenu->autoFightMenu;
    ASSERT_NE(menu_, nullptr);
    auto_ = ui_->GetForm("auto");
    autocw_ = ui_->GetForm("autocw");
    guaji_ = ui_->GetForm("guaji");
    ASSERT_NE(auto_, nullptr);
    ASSERT_NE(autocw_, nullptr);
    ASSERT_NE(guaji_, nullptr);
    // The class's skills: 重击, 火球术, 治疗术 and the rest skill 调息 by their numbers 1..4.
    std::vector<gp::LearnedSkillEntry> learned;
    for (auto [number, id] : {std::pair<uint8_t, uint16_t>{1, 1001}, {2, 1002}, {3, 1003}, {4, 3}}) {
      gp::LearnedSkillEntry e;
      e.number = number, e.skillId = id;
      learned.push_back(e);
    }
    ASSERT_TRUE(Deliver(77, 0, gp::LearnedSkillsBody(learned)));
    // The first map of the entry stopped auto-play once.
    ASSERT_TRUE(FlushSent());
    entryStops_ = Sent(64, 63).size();
  }
  void TearDown() override {
    TeamPanel::ClearPets();
    ItemStageHarness::TearDown();
    FreeSkillTable(g_skillTable);
    g_skillTable = nullptr;
    FreeClassSkillTables();
    AutoFight::Free();
  }

  // Everything the basic start asks for: a combination skill and both potions.
  void Ready() {
    AutoFight::AddSkill(1, 0);
    ASSERT_EQ(fight_->combo.size(), 1u);
    menu_->hpPotionTemplate = 32001;
    menu_->mpPotionTemplate = 32051;
  }
  size_t Count(uint8_t main, uint8_t sub) {
    EXPECT_TRUE(FlushSent());
    return Sent(main, sub).size();
  }
  bool Said(const std::string& text) {
    for (const std::string& t : SystemTexts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  MapObj* PlaceMonster(uint32_t id, uint16_t x, uint16_t y, uint32_t hp = 50) {
    gp::MonsterRecord mr;
    mr.id = id, mr.typeId = 3, mr.x = x, mr.y = y, mr.relation = 1;
    EXPECT_TRUE(Deliver(67, 0, gp::MonsterBody(mr)));
    gp::MonsterDetails d;
    d.id = id, d.templateId = 3001, d.hp = hp, d.maxHp = 100, d.name = "稻草人";
    EXPECT_TRUE(Deliver(67, 2, gp::MonsterDetailsBody(d)));
    return GameStage::CurrentMap()->FindObject(2, id);
  }
  // The running basic mode, its step called by hand (one call, one frame).
  void RunBasic() {
    fight_->running = true;
    fight_->advanced = 0;
    fight_->startMap = g_character->mapIndex;
  }
  void Event(Form* f, const char* name, uint8_t type) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    ASSERT_NE(c->eventCallback, nullptr) << name;
    ComponentEvent e;
    e.type = type, e.form = f, e.component = c;
    c->eventCallback(&e, c->eventUser);
  }
  void DrawComponent(Form* f, const char* name) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    ASSERT_NE(c->drawCallback, nullptr) << name;
    c->drawCallback(c, f->x, f->y, 255, c->drawUser);
  }
  void DragItemFrom(uint32_t serial) {
    g_dragItem.dragging = 1;
    g_dragItem.sourceId = static_cast<int32_t>(serial);
    g_dragItem.kind = 1;
    g_dragItem.source = 1;
  }
  void EventOn(Form* f, Component* c, uint8_t type) {
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->eventCallback, nullptr) << c->name;
    ComponentEvent e;
    e.type = type, e.form = f, e.component = c;
    c->eventCallback(&e, c->eventUser);
  }
  std::vector<int> ComboSlots() {
    std::vector<int> out;
    for (const ComboSkillEntry& e : fight_->combo) out.push_back(e.slot * 10000 + e.skillId);
    return out;
  }

  // The stops (64/63) sent by the time a test begins, the entry's among them.
  size_t Stops() { return Count(64, 63) - entryStops_; }
  size_t entryStops_ = 0;
  AutoFight* fight_ = nullptr;
  AutoFightMenu* menu_ = nullptr;
  Form* auto_ = nullptr;
  Form* autocw_ = nullptr;
  Form* guaji_ = nullptr;
};

TEST_F(AutoPlay, ABasicStartSendsItsRequestShowsTheStatusWindowAndMakesEverySkillReady) {
  Ready();
  fight_->skillDelay[0] = 30;
  AutoFight::Start(0);
  EXPECT_TRUE(fight_->running);
  std::vector<gp::Frame> sent;
  ASSERT_TRUE(FlushSent());
  sent = Sent(64, 62);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::vector<uint8_t>{0}) << "the advance box reads 0";
  EXPECT_TRUE(guaji_->open);
  EXPECT_FALSE(auto_->GetComponent("skill0")->enabled) << "the combination is locked while running";
  EXPECT_FALSE(auto_->GetComponent("start")->visible);
  EXPECT_TRUE(auto_->GetComponent("cancel")->visible);
  EXPECT_TRUE(fight_->TryComboSkill(0)) << "a 30 s delay does not hold the first cast";
  // The status window's exit ends it.
  int x = guaji_->x + guaji_->GetComponent("exit")->x + 3, y = guaji_->y + guaji_->GetComponent("exit")->y + 3;
  desk_.Click(x, y);
  Frame();
  EXPECT_FALSE(fight_->running);
  EXPECT_EQ(Stops(), 1u);
  EXPECT_FALSE(guaji_->open);
  EXPECT_TRUE(auto_->GetComponent("start")->visible);
}

TEST_F(AutoPlay, RefusedStartsSayWhyAndSendNothing) {
  struct Case {
    const char* name;
    int mode;
    std::function<void()> setup;
    std::string said;
    bool opensWindow;
  } cases[] = {
      {"empty combination", 0, [this] { menu_->hpPotionTemplate = 32001; }, "请设置自动技能组合！", true},
      {"no HP item", 0, [this] { Ready(), menu_->hpPotionTemplate = -1; },
       "为了你的安全,请设置自动恢复血蓝！", true},
      {"HP slider at 0", 0, [this] { Ready(), menu_->hpBar->SetPos(0); },
       "为了你的安全,请设置自动恢复血蓝！", true},
      {"map forbids it", 0, [this] { Ready(), g_character->mapAutoFlag = 1; },
       TextConfig::Instance()->GetText(0) ? TextConfig::Instance()->GetText(0) : "?", true},
      {"following (basic)", 0, [this] { Ready(), g_character->followTarget = g_character->hero; },
       "跟随中不可使用挂机！", false},
      {"following (advanced)", 1, [] { g_character->followTarget = g_character->hero; },
       "跟随中不可使用挂机！", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fight_->combo.clear();
    menu_->hpPotionTemplate = menu_->mpPotionTemplate = -1;
    menu_->hpBar->SetPos(75);
    g_character->mapAutoFlag = 0;
    g_character->followTarget = nullptr;
    menu_->Close();
    ChatSystem::ClearSystemLines();
    c.setup();
    AutoFight::Start(c.mode);
    EXPECT_TRUE(Said(c.said));
    EXPECT_FALSE(fight_->running);
    EXPECT_EQ(auto_->open != 0, c.opensWindow);
    EXPECT_EQ(Count(64, 62), 0u);
  }
  g_character->followTarget = nullptr;
}

TEST_F(AutoPlay, ARefusedStartDoesNotOpenTheWindowAgain) {
  AutoFight::Start(0);
  EXPECT_TRUE(auto_->open) << "opened on its first page";
  menu_->Open(2);  // the player turns to the pet page
  ASSERT_TRUE(autocw_->open);
  AutoFight::Start(0);
  EXPECT_TRUE(autocw_->open) << "an open window is left as it is";
  EXPECT_FALSE(auto_->open);
}

TEST_F(AutoPlay, TheServersValuesSendOneStopAndShortMessagesChangeNothing) {
  ASSERT_TRUE(Deliver(64, 61, gp::AutoplayValue(1)));
  ASSERT_TRUE(Deliver(64, 60, gp::AutoplayValue(5)));
  ASSERT_TRUE(Deliver(64, 60, gp::AutoplayValue(5)));
  EXPECT_EQ(Stops(), 1u);
  EXPECT_EQ(fight_->serverState, 5);
  // Short messages: the limit, the state and the flag keep their values.
  ASSERT_TRUE(Deliver(64, 59, gp::AutoplayValue(2)));
  EXPECT_EQ(fight_->comboLimit, 2);
  for (uint8_t sub : {59, 60, 61}) ASSERT_TRUE(Deliver(64, sub, {1, 0}));
  EXPECT_EQ(fight_->comboLimit, 2);
  EXPECT_EQ(fight_->serverState, 5);
  EXPECT_EQ(fight_->serverFlag, 1);
  ASSERT_TRUE(Deliver(64, 60, gp::AutoplayValue(0)));
  EXPECT_EQ(fight_->serverState, 0);
}

TEST_F(AutoPlay, TheCombinationStaysSortedBySlotAndIsKeptInTheSettings) {
  AutoFight::AddSkill(1, 0);
  AutoFight::AddSkill(2, 4);
  AutoFight::AddSkill(3, 2);
  AutoFight::AddSkill(99, 1);  // a number the skill window does not hold
  EXPECT_EQ(ComboSlots(), (std::vector<int>{1001, 21003, 41002}));
  EXPECT_EQ(SystemConfig::Instance()->comboSkills[2], 1003);
  std::ifstream in("config/CFG_" + std::to_string(kHeroId) + ".ini");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("ComboSkill4 = 1002"), std::string::npos) << text.str();
  // Rebuilt from the settings after a new skill list.
  fight_->combo.clear();
  AutoFight::RebuildSkills();
  EXPECT_EQ(ComboSlots(), (std::vector<int>{1001, 21003, 41002}));
  AutoFight::RemoveSkill(2);
  EXPECT_EQ(ComboSlots(), (std::vector<int>{1001, 41002}));
  EXPECT_EQ(SystemConfig::Instance()->comboSkills[2], 0);
}

TEST_F(AutoPlay, AHeroHangingOnItsTargetIsNudgedAfter250Frames) {
  MapObj* monster = PlaceMonster(kMonster, 1300, 900);
  ASSERT_NE(monster, nullptr);
  RunBasic();
  g_character->selectedObject = monster;
  monster->AttachInfoPanel();
  ObjInfoMenu* frame = ObjInfoMenu::Instance();
  ASSERT_EQ(frame->target, monster);
  const int hx = g_character->hero->m_x, hy = g_character->hero->m_y;
  // A move is ordered unless the draw came out at the hero's own point: try a few runs.
  bool moved = false;
  for (int run = 0; run < 5 && !moved; ++run) {
    monster->AttachInfoPanel();
    g_character->lastMoveTarget[0] = g_character->lastMoveTarget[1] = -1;
    g_character->lastMoveTime = 0;
    fight_->stuckTicks = 0;
    for (int i = 0; i < 250; ++i) fight_->Tick();
    EXPECT_EQ(frame->target, monster) << "250 frames: nothing yet";
    EXPECT_EQ(g_character->lastMoveTarget[0], -1);
    g_character->attackStarted = 1;
    fight_->Tick();
    EXPECT_EQ(frame->target, nullptr) << "the target frame is hidden";
    EXPECT_EQ(g_character->attackStarted, 0) << "the attack marker was dropped";
    EXPECT_EQ(fight_->stuckTicks, 0u);
    if (g_character->lastMoveTarget[0] == -1) continue;
    moved = true;
    EXPECT_LE(std::abs(g_character->lastMoveTarget[0] - hx), 4);
    EXPECT_LE(std::abs(g_character->lastMoveTarget[1] - hy), 4);
  }
  EXPECT_TRUE(moved);
}

TEST_F(AutoPlay, RestPillsAreUsedOnlyWhenTheirGroupIsFree) {
  struct Case {
    bool pillHeld, coolingDown;
    int usedSerial;  // 0: none
  } cases[] = {{true, false, kPill}, {true, true, 0}, {false, false, kBigPill}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pillHeld << c.coolingDown);
    if (!c.pillHeld) {
      ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(kPill)));
    }
    g_character->SetCooldown(kPillGroup, c.coolingDown ? 60000 : 0);
    RunBasic();
    fight_->autoTiaoXiDan = 1;
    const size_t before = Count(73, 2);
    g_character->itemUseLock = 0;
    fight_->Tick();
    std::vector<gp::Frame> used = Sent(73, 2);
    ASSERT_TRUE(FlushSent());
    used = Sent(73, 2);
    if (!c.usedSerial) {
      EXPECT_EQ(used.size(), before) << "35101 cooling down: 35102 is not taken instead";
      continue;
    }
    ASSERT_EQ(used.size(), before + 1);
    gp::UseItemRequest use;
    ASSERT_TRUE(gp::ReadUseItem(used.back(), &use));
    EXPECT_EQ(use.serial, static_cast<uint32_t>(c.usedSerial));
    EXPECT_EQ(use.flag, 1);
  }
}

TEST_F(AutoPlay, APetBackAt90PercentReturnsToItsMode) {
  struct Case {
    int32_t hp;
    uint8_t mark;
  } cases[] = {{900, 2}, {899, 3}};  // pet mode 1: mark 2
  for (const Case& c : cases) {
    TeamPanel::ClearPets();
    PetRow row = TeamPanel::NewPetRow(55, 0);
    row.hp = c.hp, row.maxHp = 1000, row.name = "小狼";
    ASSERT_TRUE(TeamPanel::AddPetRow(row));
    TeamPanel::Instance()->modeImage = 3;
    RunBasic();
    fight_->petAttack = 1;
    fight_->petCure = 1;  // the weak pet is not sent to rest here
    fight_->Tick();
    EXPECT_EQ(TeamPanel::Instance()->modeImage, c.mark) << c.hp;
  }
}

TEST_F(AutoPlay, ADeadAutoPetIsRevivedOnceARun) {
  constexpr uint32_t kPet = 55;
  // The pet list's record says the pet is dead and of level 7.
  uint8_t wire[kSlaveRecordSize] = {};
  PutU32(wire + 4, kPet);
  PutU16(wire + 11, 7);
  SlaveRecord* record = SlaveRecord::FromWire(wire, 0);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->dead);
  PtrArray::Add(g_character->pets, record);
  PetRow row = TeamPanel::NewPetRow(kPet, 0);
  row.hp = 0, row.maxHp = 100, row.level = 7, row.name = "小狼";
  ASSERT_TRUE(TeamPanel::AddPetRow(row));
  TeamPanel::Instance()->modeImage = 1;
  RunBasic();
  fight_->autoPet = kPet;
  fight_->petAutoRelive = 1;
  fight_->petCure = 1;
  g_character->activeList->m_money = 699;  // short of 7 x 100
  fight_->Tick();
  EXPECT_EQ(Count(78, 28), 0u);
  g_character->activeList->m_money = 700;
  fight_->Tick();
  std::vector<gp::Frame> sent;
  ASSERT_TRUE(FlushSent());
  sent = Sent(78, 28);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(GetU32(sent[0].body.data()), kPet);
  // It lives, dies again: no second request in the same run.
  record->dead = 0;
  fight_->Tick();
  record->dead = 1;
  fight_->Tick();
  EXPECT_EQ(Count(78, 28), 1u);
}

TEST_F(AutoPlay, RestWithoutARestSkillTurnsRestOffAndSkipsTheFight) {
  ASSERT_TRUE(Deliver(77, 0, gp::LearnedSkillsBody({})));  // the rest skill forgotten
  ASSERT_EQ(AutoFight::FindSkillTab(), 0);
  MapObj* monster = PlaceMonster(kMonster, 1300, 900);
  ASSERT_NE(monster, nullptr);
  RunBasic();
  fight_->renew = 1;
  g_character->selectedObject = monster;
  g_character->vitals[1] = 100;  // of 1000: below 75 %
  g_character->ClearAttackTarget();
  fight_->Tick();
  EXPECT_EQ(fight_->renew, 0);
  EXPECT_EQ(g_character->attackTarget, nullptr) << "no fight in that frame";
  fight_->Tick();
  ASSERT_NE(g_character->attackTarget, nullptr) << "the next frame fights";
  EXPECT_EQ(g_character->attackTarget->id, static_cast<int32_t>(kMonster));
}

TEST_F(AutoPlay, OnlyTheFirstEntriesUpToTheLimitAreCast) {
  // Four entries; the first three wait on their groups, the fourth (the rest skill) is ready.
  for (uint8_t slot = 0; slot < 4; ++slot) AutoFight::AddSkill(slot + 1u, slot);
  for (int group : {1, 2, 3}) g_character->SetCooldown(group, 60000);
  g_character->vitals[3] = 100;
  clock_.Advance(1);  // a skill without delay is ready once any time has passed since its last use
  for (int limit : {3, 4}) {
    fight_->comboLimit = static_cast<uint8_t>(limit);
    MainMenu::SetCurrentSkill(-1);
    EXPECT_EQ(fight_->TryComboSkill(0), limit == 4) << limit;
    EXPECT_EQ(MainMenu::GetCurrentSkill(), limit == 4 ? 4 : -1) << limit;
  }
}

// The basic window's recovery items are the fixed items of the character's
// automatic-use rules; advanced auto-play recovers by its own steps.
TEST_F(AutoPlay, TheBasicWindowsRecoveryItemsAreTheRulesFixedItems) {
  menu_->Open(1);
  DragItemFrom(gp::kWorldPotionSerial);
  Event(auto_, "red", COMPONENT_EVENT_TYPE_LEFT_UP);
  ASSERT_EQ(menu_->hpPotionTemplate, 1007);
  AutoFight::Update();
  const AutoUseSettings& shared = AutoUseSettingsRecord();
  EXPECT_EQ(shared.serial[1], static_cast<int32_t>(gp::kWorldPotionSerial)) << "the HP item";
  EXPECT_EQ(shared.templateId[1], 1007);
  EXPECT_EQ(shared.serial[0], menu_->mpPotionSerial) << "the mana item";
  EXPECT_FALSE(shared.ownRecovery);
  fight_->advanced = 1;
  AutoFight::Update();
  EXPECT_TRUE(AutoUseSettingsRecord().ownRecovery);
  fight_->advanced = 0;
}

TEST_F(AutoPlay, AUsedUpHpContainerGivesWayToTheDefaultPotionOrClearsItself) {
  // The HP slot holds the sample's potion box (回春丹, a container).
  menu_->Open(1);
  menu_->mpPotionTemplate = 32051;
  DragItemFrom(gp::kWorldPotionSerial);
  Event(auto_, "red", COMPONENT_EVENT_TYPE_LEFT_UP);
  ASSERT_EQ(menu_->hpPotionTemplate, 1007);
  DrawComponent(auto_, "red");
  ASSERT_EQ(menu_->shownContainer[0], 1);
  // Both boxes are used up: 32602 in the bag takes the slot.
  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(gp::kWorldPotionSerial)));
  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(9009)));
  DrawComponent(auto_, "red");
  EXPECT_EQ(menu_->hpPotionTemplate, 32602);
  EXPECT_EQ(SystemConfig::Instance()->autoRedId, 32602);
  EXPECT_EQ(menu_->hpPotionSerial, static_cast<int>(kBigPotion));
  EXPECT_EQ(fight_->potionRules[3], std::vector<uint16_t>{32602});
  // That one used up too, and no default left: the slot clears after 10000 draws
  // and a running basic auto-play stops.
  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(kBigPotion)));
  RunBasic();
  for (int i = 0; i < 10000; ++i) DrawComponent(auto_, "red");
  EXPECT_EQ(menu_->hpPotionTemplate, 32602) << "10000 draws: not yet";
  DrawComponent(auto_, "red");
  EXPECT_EQ(menu_->hpPotionTemplate, -1);
  EXPECT_EQ(SystemConfig::Instance()->autoRedId, -1);
  AutoFight::Update();
  EXPECT_FALSE(fight_->running);
  EXPECT_EQ(Stops(), 1u);
}

TEST_F(AutoPlay, ARecoverySlotTakesOnlyPotionsOfItsKind) {
  struct Case {
    const char* slot;
    uint32_t serial;
    int hpTemplate, mpTemplate;
  } cases[] = {
      {"red", kMpPotion, -1, -1},       // an MP potion on the HP slot: refused
      {"blue", kHpPotion, -1, -1},      // and the other way round
      {"red", kHpPotion, 32001, -1},
      {"blue", kMpPotion, 32001, 32051},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    DragItemFrom(c.serial);
    Event(auto_, c.slot, COMPONENT_EVENT_TYPE_LEFT_UP);
    EXPECT_EQ(menu_->hpPotionTemplate, c.hpTemplate);
    EXPECT_EQ(menu_->mpPotionTemplate, c.mpTemplate);
    EXPECT_EQ(g_dragItem.dragging, 0) << "the drag ends either way";
  }
  EXPECT_EQ(g_character->activeList->m_rules[2]->m_templates->count, 1);
  EXPECT_EQ(SystemConfig::Instance()->autoBlueId, 32051);
}

TEST_F(AutoPlay, ASkillDraggedOntoAHeldSlotSwapsWithIt) {
  AutoFight::AddSkill(1, 0);
  AutoFight::AddSkill(2, 1);
  Event(auto_, "skill0", COMPONENT_EVENT_TYPE_LEFT_DOWN);
  ASSERT_EQ(g_dragItem.dragging, 1);
  EXPECT_EQ(ComboSlots(), (std::vector<int>{11002})) << "the dragged skill left its slot";
  Event(auto_, "skill1", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_EQ(ComboSlots(), (std::vector<int>{1002, 11001}));
  EXPECT_EQ(g_dragItem.dragging, 0);
  // A locked slot (at the limit) takes nothing.
  fight_->comboLimit = 2;
  Event(auto_, "skill0", COMPONENT_EVENT_TYPE_LEFT_DOWN);
  Event(auto_, "skill2", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_EQ(ComboSlots(), (std::vector<int>{11001}));
  DragItem::Clear();
}

TEST_F(AutoPlay, ApplyCutsTheReplyOnACharacterBoundaryAndSendsThePickUpFilters) {
  const std::string wide = "挂";  // two bytes in GBK
  ASSERT_EQ(wide.size(), 2u);
  std::string even, odd = "a";
  for (int i = 0; i < 125; ++i) even += wide, odd += wide;
  struct Case {
    std::string text;
    size_t kept;
  } cases[] = {{even, 200}, {odd, 199}, {"short", 5}};
  menu_->Open(1);
  for (const Case& c : cases) {
    menu_->replyEdit->SetCaption(c.text.c_str(), 0);
    const uint8_t filters[5] = {1, 0, 0, 0, 1};  // filters 1 and 5
    std::memcpy(menu_->working + 10, filters, 5);
    menu_->Apply();
    EXPECT_EQ(std::string(fight_->AutoReply()), c.text.substr(0, c.kept));
    EXPECT_EQ(std::string(menu_->replyEdit->Caption()), c.text.substr(0, c.kept));
  }
  std::vector<gp::Frame> sent;
  ASSERT_TRUE(FlushSent());
  sent = Sent(64, 72);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].body, (std::vector<uint8_t>{0x11, 0x00}));
}

TEST_F(AutoPlay, TheStatusWindowClosesOnlyForItsOwnMode) {
  ActivateMenu* status = g_mainMenu->activateMenu;
  g_character->followTarget = g_character->hero;
  status->SetMode(0);
  EXPECT_EQ(g_character->followTarget, nullptr) << "auto-play ends the following";
  ASSERT_TRUE(FrameUntil([&] { return guaji_->open != 0; }));
  status->Close(1);
  EXPECT_TRUE(guaji_->open);
  status->Close(0);
  EXPECT_FALSE(guaji_->open);
}

TEST_F(AutoPlay, TheTitleRunsThroughItsFramesAtMoreThan500MsEach) {
  g_mainMenu->activateMenu->SetMode(0);  // its sprites load as it opens
  ASSERT_TRUE(FrameUntil([&] { return guaji_->open != 0; }));
  Component* title = guaji_->GetComponent("title");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(title->sprite, nullptr);
  ASSERT_EQ(title->sprite->frameCount, 4);
  ActivateMenu::frame = 0;
  ActivateMenu::frameTime = plat::TimeGetTime();
  std::vector<int> frames;
  for (int step = 0; step < 5; ++step) {
    DrawComponent(guaji_, "title");
    frames.push_back(ActivateMenu::frame);
    DrawComponent(guaji_, "title");  // a second draw within the step changes nothing
    EXPECT_EQ(ActivateMenu::frame, frames.back());
    clock_.Advance(501);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 0}));
}

}  // namespace

namespace {

// Entering the world stops auto-play once, whatever ran before.
TEST_F(AutoPlay, TheFirstMapOfAnEntryStopsAutoPlay) {
  EXPECT_EQ(entryStops_, 1u);
  EXPECT_FALSE(fight_->running);
}

// The forms outlive the settings window: once it is freed their slider
// values draw nothing of it, and a new window binds them again.
TEST_F(AutoPlay, TheSliderValueHooksGoWithTheWindow) {
  AutoFightMenu::Destroy(menu_);
  g_mainMenu->autoFightMenu = nullptr;
  for (Form* f : {auto_, autocw_})
    for (const char* name : {"hp", "mp"}) {
      Component* c = f->GetComponent(name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->drawCallback, nullptr) << (f == auto_ ? "auto " : "autocw ") << name;
    }
  auto_->Open(true);
  autocw_->Open(true);
  GameStage::Draw();  // the forms shown without their window
  auto_->Close(true);
  autocw_->Close(true);
  menu_ = g_mainMenu->autoFightMenu = AutoFightMenu::Create();
  EXPECT_NE(auto_->GetComponent("hp")->drawCallback, nullptr);
  EXPECT_NE(autocw_->GetComponent("mp")->drawCallback, nullptr);
}

}  // namespace

namespace {

// The pet page's two item slots: each takes only its own kind of pet potion
// and fills its two rules at once; a left press drags the potion out and
// empties the slot, a right press empties it, and a used-up potion leaves
// it empty. Each shows the template's tooltip.
TEST_F(AutoPlay, ThePetItemSlotsTakeTheirOwnPotionsAndLetThemGo) {
  menu_->Open(2);
  ASSERT_TRUE(autocw_->open);
  auto rule = [&](int n) {
    const PtrArray* t = g_character->activeList->m_rules[n] ? g_character->activeList->m_rules[n]->m_templates : nullptr;
    return t ? t->count : 0;
  };
  // A pet MP potion does not go into the pet HP slot.
  DragItemFrom(kPetMpPotion);
  Event(autocw_, "goods", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_FALSE(g_dragItem.dragging);
  EXPECT_LE(menu_->petHpTemplate, 0);
  DragItemFrom(kPetHpPotion);
  Event(autocw_, "goods", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_EQ(menu_->petHpTemplate, 32701);
  EXPECT_EQ(SystemConfig::Instance()->petRedId, 32701);
  EXPECT_EQ(rule(4), 1);
  EXPECT_EQ(rule(5), 0);
  DragItemFrom(kPetMpPotion);
  Event(autocw_, "goods1", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_EQ(menu_->petMpTemplate, 32751);
  EXPECT_EQ(SystemConfig::Instance()->petBlueId, 32751);
  EXPECT_EQ(rule(6), 1);
  // The combination is untouched by the pet rules.
  AutoFight::AddSkill(1, 0);
  DragItemFrom(kPetHpPotion);
  Event(autocw_, "goods", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_EQ(fight_->combo.size(), 1u);

  DrawComponent(autocw_, "goods");
  EXPECT_EQ(menu_->petHpTemplate, 32701) << "drawn while the potion is in the bag";
  for (const char* name : {"goods", "goods1", "skill"}) {
    Component* c = autocw_->GetComponent(name);
    ASSERT_NE(c->tipCallback, nullptr) << name;
  }
  Component* goods = autocw_->GetComponent("goods");
  EXPECT_TRUE(goods->tipCallback(goods, 400, 300, 255, goods->tipUser));
  for (const char* name : {"red", "blue", "goods", "skill0"}) EXPECT_NE(auto_->GetComponent(name)->tipCallback, nullptr) << name;

  // A left press drags the pet HP potion out; pet care 2 becomes 0.
  menu_->working[15] = 2;
  DragItem::Clear();
  Event(autocw_, "goods", COMPONENT_EVENT_TYPE_LEFT_DOWN);
  EXPECT_TRUE(g_dragItem.dragging);
  EXPECT_EQ(g_dragItem.sourceId, static_cast<int32_t>(kPetHpPotion));
  EXPECT_EQ(menu_->petHpTemplate, -1);
  EXPECT_EQ(SystemConfig::Instance()->petRedId, -1);
  EXPECT_EQ(rule(4), 0);
  EXPECT_EQ(menu_->working[15], 0);
  DragItem::Clear();
  // A right press empties the pet MP slot.
  Event(autocw_, "goods1", COMPONENT_EVENT_TYPE_RIGHT_DOWN);
  EXPECT_EQ(menu_->petMpTemplate, -1);
  EXPECT_EQ(rule(6), 0);
  // The last pet HP potion used up: the slot empties itself on its next draw.
  DragItemFrom(kPetHpPotion);
  Event(autocw_, "goods", COMPONENT_EVENT_TYPE_LEFT_UP);
  ASSERT_EQ(menu_->petHpTemplate, 32701);
  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(kPetHpPotion)));
  DrawComponent(autocw_, "goods");
  EXPECT_EQ(menu_->petHpTemplate, -1);
  EXPECT_EQ(SystemConfig::Instance()->petRedId, -1);
  EXPECT_EQ(rule(4), 0);
}

// The fixed item leaves its slot by a drag; the combination slot shows the
// skill's tooltip.
// The pet recovery rules (4, 5 HP; 6, 7 MP) watch the pet by its own
// maxima: the basic window's apply takes those the pet window shows, the
// advanced window's per-frame upkeep those of the team panel pet's record.
// The team panel's row may say otherwise (here half of each).
TEST_F(AutoPlay, PetThresholdsTakeThePetsOwnMaximaNotTheTeamPanelRow) {
  const bool ownMonsters = !g_monBase;
  if (ownMonsters) g_monBase = MonBase::Load("data\\monster\\Mon.clt");
  ASSERT_NE(g_monBase, nullptr);
  struct FreeMonsters {
    bool own;
    ~FreeMonsters() {
      if (own) MonBase::Free(g_monBase), g_monBase = nullptr;
    }
  } freeMonsters{ownMonsters};
  gp::PetRecord pet;
  pet.id = (1u << 28) | kHeroId, pet.typeId = 3100, pet.name = "小狐";
  pet.hp = 1500, pet.mp = 600, pet.combat[0] = 2000, pet.combat[1] = 800;
  ASSERT_TRUE(Deliver(78, 23, gp::PetArrivalBody(0, pet, 2, 0)));
  gp::PetRowMessage row;
  row.id = pet.id, row.maxHp = 1000, row.hp = 900, row.maxMp = 400, row.mp = 300, row.templateId = 3100;
  ASSERT_TRUE(Deliver(78, 20, gp::PetRowBody(row)));
  ASSERT_NE(SlaveMenu::Main(), nullptr);
  ASSERT_EQ(SlaveMenu::Main()->shownId(), pet.id);
  ASSERT_NE(TeamPanel::FindPetRow(pet.id), nullptr);
  ASSERT_EQ(TeamPanel::FindPetRow(pet.id)->maxHp, 1000);
  ItemList* list = g_character->activeList;
  for (int rule = 4; rule < 8; ++rule) ASSERT_NE(list->m_rules[rule], nullptr) << rule;

  // Apply: 50 % of 2000 and 25 % of 800.
  ASSERT_NE(menu_->petHpBar, nullptr);
  ASSERT_NE(menu_->petMpBar, nullptr);
  menu_->petHpBar->position = 50;
  menu_->petMpBar->position = 25;
  menu_->Apply();
  EXPECT_EQ(list->m_rules[4]->m_threshold, 1000u);
  EXPECT_EQ(list->m_rules[5]->m_threshold, 1000u);
  EXPECT_EQ(list->m_rules[6]->m_threshold, 200u);
  EXPECT_EQ(list->m_rules[7]->m_threshold, 200u);

  // The advanced window's upkeep, a frame later: its own sliders over the record's maxima.
  ActionMode* advanced = g_mainMenu->actionMode;
  ASSERT_NE(advanced, nullptr);
  advanced->sliders[ActionMode::kPetHpPos]->value = 40;
  advanced->sliders[ActionMode::kPetMpPos]->value = 10;
  Frame();
  EXPECT_EQ(list->m_rules[4]->m_threshold, 800u);
  EXPECT_EQ(list->m_rules[6]->m_threshold, 80u);
}

TEST_F(AutoPlay, TheFixedItemIsDraggedOutOnALeftPress) {
  Ready();
  fight_->itemFixIndex = static_cast<int32_t>(kPill);
  DragItem::Clear();
  Event(auto_, "goods", COMPONENT_EVENT_TYPE_LEFT_DOWN);
  EXPECT_TRUE(g_dragItem.dragging);
  EXPECT_EQ(g_dragItem.sourceId, static_cast<int32_t>(kPill));
  EXPECT_EQ(fight_->itemFixIndex, -1);
  DragItem::Clear();
  Component* slot = auto_->GetComponent("skill0");
  EXPECT_TRUE(slot->tipCallback(slot, 400, 300, 255, slot->tipUser));
  Component* empty = auto_->GetComponent("skill1");
  EXPECT_FALSE(empty->tipCallback(empty, 400, 300, 255, empty->tipUser));
}

// The keyboard order of the player's page: building it leaves the focus
// where it was; Tab walks "time0".."time5" and on to "msg" while "msg"
// takes typing, passes over it while it is disabled, and Shift+Tab goes back.
TEST_F(AutoPlay, TabWalksTheDelaysThenTheReplyAndPassesOverADisabledReply) {
  Component* chat = ChatSystem::InputBox();
  ASSERT_NE(chat, nullptr);
  ui_->SetFocus(chat);
  AutoFightMenu::Destroy(menu_);
  menu_ = g_mainMenu->autoFightMenu = AutoFightMenu::Create();
  EXPECT_EQ(ui_->focusedEdit, chat) << "the closed page took the keyboard";
  ui_->SetFocus(nullptr);

  menu_->Open(1);
  ASSERT_TRUE(auto_->open);
  auto click = [&](const char* name) {
    Component* c = auto_->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(auto_->x + c->x + 3, auto_->y + c->y + 3);
  };
  auto tab = [&](bool back) {
    if (back) desk_.Key(SDLK_LSHIFT, true), Frame();
    desk_.Key(SDLK_TAB, true);
    Frame();
    desk_.Key(SDLK_TAB, false);
    Frame();
    if (back) desk_.Key(SDLK_LSHIFT, false), Frame();
  };
  auto focused = [&] { return std::string(ui_->focusedEdit ? ui_->focusedEdit->name : "none"); };
  click("time0");
  ASSERT_EQ(focused(), "time0");
  for (int n = 1; n < 6; ++n) {
    tab(false);
    EXPECT_EQ(focused(), "time" + std::to_string(n));
  }
  tab(false);
  EXPECT_EQ(focused(), "time0") << "the disabled reply is passed over";
  click("msg");
  EXPECT_EQ(focused(), "time0") << "a click on the disabled reply does not focus it";

  click("auto3");  // the automatic reply on: "msg" takes typing
  ASSERT_TRUE(auto_->GetComponent("msg")->enabled);
  click("time5");
  tab(false);
  EXPECT_EQ(focused(), "msg");
  tab(false);
  EXPECT_EQ(focused(), "time0") << "from the last back to the first";
  tab(true);
  EXPECT_EQ(focused(), "msg");
  tab(true);
  EXPECT_EQ(focused(), "time5");
  ui_->SetFocus(nullptr);
}

// A skill is dragged as its id and then its number, from the skill window
// and from the shortcut bar alike: a combination slot takes it by its
// number, and so does the pet skill slot; the start then goes to the
// server. A skill dragged out of a combination slot lands on the bar as
// itself.
TEST_F(AutoPlay, SkillsDraggedFromTheSkillWindowAndTheBarLandInTheCombinationAndThePetSlot) {
  // A pet skill of the skill window's second tab, learned as number 9.
  auto* pet = new SkillRecord();
  pet->id = 1521, pet->level = 1, pet->icon = 1, pet->param32 = 1;
  pet->name = MemStrDup("驭兽");
  PtrArray::Add(g_skillTable, pet);
  std::vector<gp::LearnedSkillEntry> learned;
  for (auto [number, id] : {std::pair<uint8_t, uint16_t>{1, 1001}, {2, 1002}, {3, 1003}, {4, 3}, {9, 1521}}) {
    gp::LearnedSkillEntry e;
    e.number = number, e.skillId = id;
    learned.push_back(e);
  }
  ASSERT_TRUE(Deliver(77, 0, gp::LearnedSkillsBody(learned)));
  SkillsMenu* skills = SkillsMenu::Instance();
  ShortCutMenu* bar = ShortCutMenu::Current();
  Form* main1 = hud::FindForm("main1");
  ASSERT_NE(skills, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(main1, nullptr);
  // The skill window's slot of a skill on a tab.
  auto windowSlot = [&](int tab, uint16_t id) -> Component* {
    skills->Show(tab, 0);
    for (int i = 0; i < SkillsMenu::kSlots && i < static_cast<int>(skills->current->size()); ++i)
      if ((*skills->current)[static_cast<size_t>(i)] && (*skills->current)[static_cast<size_t>(i)]->id == id)
        return skills->slots[i];
    return nullptr;
  };
  bar->UseShortcut(5, 1003, 2, 0);  // 治疗术 on the bar's sixth slot
  bar->UseShortcut(6, 1521, 2, 0);
  struct Case {
    const char* what;
    std::function<void()> pick;
  };
  const Case fromWindow{"the skill window", [&] { EventOn(skills->form, windowSlot(0, 1002), COMPONENT_EVENT_TYPE_LEFT_DOWN); }};
  const Case fromBar{"the bar", [&] { EventOn(main1, main1->GetComponent("6"), COMPONENT_EVENT_TYPE_LEFT_DOWN); }};
  for (const Case& c : {fromWindow, fromBar}) {
    SCOPED_TRACE(c.what);
    DragItem::Clear();
    c.pick();
    ASSERT_TRUE(g_dragItem.dragging);
  }
  DragItem::Clear();

  // Into the combination: 火球术 (number 2) from the window into slot 0,
  // 治疗术 (number 3) from the bar into slot 2.
  fromWindow.pick();
  Event(auto_, "skill0", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_FALSE(g_dragItem.dragging);
  fromBar.pick();
  Event(auto_, "skill2", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_FALSE(g_dragItem.dragging);
  EXPECT_EQ(ComboSlots(), (std::vector<int>{1002, 21003}));
  ASSERT_EQ(fight_->combo.size(), 2u);
  EXPECT_EQ(fight_->combo[0].number, 2u);
  EXPECT_EQ(fight_->combo[1].number, 3u);

  // Into the pet skill slot, for the class that tames: the pet skill from
  // the window's second tab, then from the bar.
  g_character->job = 4;
  EventOn(skills->form, windowSlot(1, 1521), COMPONENT_EVENT_TYPE_LEFT_DOWN);
  ASSERT_TRUE(g_dragItem.dragging);
  Event(autocw_, "skill", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_EQ(fight_->petSkill, 9);
  EXPECT_EQ(fight_->petSkillId, 1521);
  AutoFight::ClearPetSkill();
  EventOn(main1, main1->GetComponent("7"), COMPONENT_EVENT_TYPE_LEFT_DOWN);
  ASSERT_TRUE(g_dragItem.dragging);
  Event(autocw_, "skill", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_EQ(fight_->petSkill, 9);
  EXPECT_EQ(fight_->petSkillId, 1521);
  EXPECT_FALSE(g_dragItem.dragging);
  // Out of the pet skill slot and back in again.
  Event(autocw_, "skill", COMPONENT_EVENT_TYPE_LEFT_DOWN);
  ASSERT_TRUE(g_dragItem.dragging);
  AutoFight::ClearPetSkill();
  Event(autocw_, "skill", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_EQ(fight_->petSkill, 9);

  // Out of combination slot 0 onto the bar's eighth slot: the bar keeps 火球术 by its id.
  Event(auto_, "skill0", COMPONENT_EVENT_TYPE_LEFT_DOWN);
  ASSERT_TRUE(g_dragItem.dragging);
  EventOn(main1, main1->GetComponent("8"), COMPONENT_EVENT_TYPE_LEFT_UP);
  ASSERT_NE(bar->GetEntry(7, 0), nullptr);
  EXPECT_EQ(bar->GetEntry(7, 0)->id, 1002u);
  EXPECT_EQ(bar->GetEntry(7, 0)->kind, 2);
  EXPECT_EQ(bar->GetEntry(6, 0)->id, 1521u) << "the bar's last drag, dropped on the pet slot, swapped nothing now";
  EXPECT_EQ(ComboSlots(), (std::vector<int>{21003}));

  // The start goes with the combination the drags made.
  menu_->hpPotionTemplate = 32001;
  menu_->mpPotionTemplate = 32051;
  AutoFight::Start(0);
  EXPECT_TRUE(fight_->running);
  EXPECT_EQ(Count(64, 62), 1u);
  g_character->job = 1;
}

// Pets stay out of battle under the character's "no pets" restriction (bit
// 7 of the restriction bits) and under it alone.
TEST_F(AutoPlay, TheNoPetsRestrictionAloneKeepsTheAutoPetHome) {
  constexpr uint32_t kPet = 56;
  uint8_t wire[kSlaveRecordSize] = {};
  PutU32(wire + 4, kPet);
  SlaveRecord* record = SlaveRecord::FromWire(wire, 0);
  ASSERT_NE(record, nullptr);
  record->dead = 0;  // alive
  PtrArray::Add(g_character->pets, record);
  SlaveMenu::ShowPet(record, 1);
  ASSERT_EQ(SlaveMenu::SelectedPet(), static_cast<int>(kPet));
  const struct {
    uint8_t restrictions;
    size_t calls;
  } cases[] = {{1 << 7, 0}, {0x07, 1}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.restrictions);
    g_character->restrictions = c.restrictions;
    const size_t before = Count(78, 14);
    AutoFight::SetPetAuto(0, 0);
    EXPECT_EQ(Count(78, 14) - before, c.calls);
    EXPECT_EQ(fight_->autoPet, c.calls ? kPet : 0u);
    fight_->autoPet = 0;
  }
  g_character->restrictions = 0;
}

// What the server and the player gave one character's auto-play, its pet
// skill, combination limit and the server's two values, is gone when the
// world is left for the character list: the next character starts as a new one.
TEST_F(AutoPlay, LeavingTheWorldForgetsThePetSkillTheLimitAndTheServersValues) {
  ASSERT_TRUE(Deliver(64, 59, gp::AutoplayValue(2)));
  ASSERT_TRUE(Deliver(64, 61, gp::AutoplayValue(1)));
  ASSERT_TRUE(Deliver(64, 60, gp::AutoplayValue(5)));
  fight_->petSkill = 2, fight_->petSkillId = 1002;
  ASSERT_EQ(fight_->comboLimit, 2);
  ASSERT_EQ(fight_->serverState, 5);
  // Back to the character list on the same connection, then into the world again.
  const uint8_t fresh = g_freshLogin;
  g_freshLogin = 0;
  GameStage::Exit();
  g_freshLogin = fresh;
  EXPECT_EQ(fight_->petSkill, -1);
  EXPECT_EQ(fight_->petSkillId, 0);
  EXPECT_EQ(fight_->comboLimit, 3);
  EXPECT_EQ(fight_->serverState, 0);
  EXPECT_EQ(fight_->serverFlag, 0);
  ASSERT_TRUE(GameStage::Init(0));
  // The new character's 64/60 sends no stop: no flag of the last one is left.
  const size_t stops = Count(64, 63);
  ASSERT_TRUE(Deliver(64, 60, gp::AutoplayValue(5)));
  EXPECT_EQ(Count(64, 63), stops);
}

// The combination slots and the pet skill slot write the skill's uses left
// over its icon while its charge time lies ahead, as the skill slots do.
TEST_F(AutoPlay, TheCombinationAndPetSkillSlotsShowTheUsesLeftWhileTheChargeRuns) {
  SetGlobalFonts(LoadFont("small.fnt"), nullptr, nullptr, nullptr);
  ASSERT_NE(g_smallFont, nullptr);
  AutoFight::AddSkill(1, 0);  // 重击
  fight_->petSkill = 2, fight_->petSkillId = 1002;  // 火球术
  struct Case {
    Form* form;
    const char* slot;
    uint16_t id;
  } cases[] = {{auto_, "skill0", 1001}, {autocw_, "skill", 1002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    LearnedSkill* learned = FindLearnedSkill(g_character->learnedSkills, c.id);
    ASSERT_NE(learned, nullptr);
    Component* slot = c.form->GetComponent(c.slot);
    ASSERT_NE(slot, nullptr);
    const int x0 = c.form->x + slot->x, y0 = c.form->y + slot->y;
    auto drawn = [&](const char* number) {
      for (int y = y0 - 2; y < y0 + 40; ++y)
        for (int x = x0 - 2; x < x0 + 40; ++x) screen_.bitmap()->rows[y][x] = 0;
      DrawComponent(c.form, c.slot);
      if (number) hud::DrawSlotNumber(x0, y0, number);
      std::vector<uint16_t> px;
      for (int y = y0 - 2; y < y0 + 40; ++y)
        for (int x = x0 - 2; x < x0 + 40; ++x) px.push_back(screen_.At(x, y));
      return px;
    };
    learned->charge = 7;
    learned->chargeTime = plat::TimeGetTime() - 1;  // over
    const std::vector<uint16_t> plain = drawn(nullptr), byHand = drawn("7");
    ASSERT_NE(plain, byHand);
    learned->chargeTime = plat::TimeGetTime() + 60000;
    EXPECT_EQ(drawn(nullptr), byHand) << "no count over the icon";
    learned->charge = 0;
    learned->chargeTime = 0;
  }
  FreeFont(g_smallFont);
  SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
