// The pet improvement windows against the scripted server: the slavesystem
// tables, the pet bank, follower revive, blood fusion and its rules,
// compose, the formation, strengthening, advancement and rebirth, binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/data/MonBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/pets/CwbangdingMenu.h"
#include "client/src/windows/pets/CwbankMenu.h"
#include "client/src/windows/pets/CwguaMenu.h"
#include "client/src/windows/pets/CwrongxueMenu.h"
#include "client/src/windows/pets/SlaveCompose.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveConfigs.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlaveExtendMenu.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlavePhaseUpMenu.h"
#include "client/src/windows/pets/SlaveSlots.h"
#include "client/src/windows/pets/slaveReviveMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/AccountMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PetMessages.h"

namespace {

namespace gp = gamepeer;

// Pet ids, monster templates of the sample (3100 first, 3101 second, 3102 third generation).
constexpr uint32_t kFox = 0x10000001, kFox2 = 0x10000002, kPhoenix = 0x10000003, kTurtle = 0x10000004;

class PetImprove : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    if (!g_monBase) g_monBase = MonBase::Load("data\\monster\\Mon.clt"), ownMonBase_ = true;
    if (!g_itemTemplates) g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt"), ownItems_ = true;
    AddSearchPath("Data\\", false);  // as the program adds it: the tables name "slavesystem\..."
    LoadSlaveTables();
    ASSERT_TRUE(Deliver(78, 48, gp::PetCapacityBody(0, 8)));
    ASSERT_TRUE(Deliver(78, 48, gp::PetCapacityBody(1, 4)));
  }
  void TearDown() override {
    GameHarness::TearDown();
    if (ownMonBase_) MonBase::Free(g_monBase), g_monBase = nullptr;
    if (ownItems_) ItemTemplateTable::Free(g_itemTemplates), g_itemTemplates = nullptr;
  }
  static gp::PetRecord Pet(uint32_t id, uint16_t type, uint16_t level) {
    gp::PetRecord r;
    r.id = id, r.typeId = type, r.level = level, r.name = "pet";
    r.attributes[5] = 0;
    return r;
  }
  void Give(const gp::PetRecord& r, uint8_t destination = 0, uint32_t appearance = 2) {
    ASSERT_TRUE(Deliver(78, 23, gp::PetArrivalBody(destination, r, appearance, 0)));
  }
  void GiveItems(const std::vector<gp::WireItem>& items, int32_t money) {
    ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords(items)));
    ASSERT_TRUE(Deliver(73, 5, gp::Money(money)));
  }
  static gp::WireItem Item(uint32_t serial, uint32_t templateId, uint16_t count = 1, uint16_t cell = 0) {
    gp::WireItem i;
    i.serial = serial, i.templateId = templateId, i.count = count, i.cell = cell;
    return i;
  }
  SlaveRecord* Record(uint32_t id) { return FindSlave(id); }
  bool HasText(const std::string& t) {
    const auto texts = SystemTexts();
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }
  std::string LastText() {
    const auto texts = SystemTexts();
    return texts.empty() ? std::string() : texts.back();
  }
  void ClickOn(Form* f, const char* name) {
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    ASSERT_TRUE(c->visible) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    Frame();
  }
  static uint32_t U32(const gp::Frame& f, size_t at) {
    return at + 4 <= f.body.size() ? GetU32(f.body.data() + at) : 0xFFFFFFFFu;
  }
  bool ownMonBase_ = false, ownItems_ = false;
};

// ---- tables ----

TEST_F(PetImprove, TablesKeepTheirRules) {
  {
    std::ofstream("edge_div.ini") << "[Common]\nSlaveDivinatoryArrayPointsPerTime1=7\n"
                                     "[Job6]\nDivinatory1=9\n[Job-1]\nDivinatory1=9\n[JobX]\nDivinatory1=2.5\n"
                                     "[Level]\nDivinatoryModulus=1.5\n[Level3-9]\nDivinatoryModulus=2\n"
                                     "[SlaveDivinatoryArrayInfo1]\nDown=2\nName=skip\n"
                                     "[SlaveDivinatoryArrayInfo2]\nUp=3\nDown=4\nName=cell\nText=a\\nb\\nc\n"
                                     "StateCount1=7\nState1_1=1\nState1_2=2\nState1_3=3\nState1_4=4\nState1_5=5\nState1_6=6\n";
    std::ofstream("edge_evo.ini") << "[Stone]\nStoneId1=0\nStoneId2=77\n[BloodPulse2]\nCharge=5\n"
                                     "[BloodPulse2]\nCharge=9\n[SlaveEvolution3100]\nMainSlaveLevel=300\n";
  }
  SlaveDivinatoryArrayConfig div;
  ASSERT_TRUE(div.Load("edge_div.ini"));
  EXPECT_EQ(div.pointsPerTime[0], 7);
  EXPECT_EQ(div.pointsPerTime[1], 2);  // not in the file: the default stays
  EXPECT_FLOAT_EQ(div.jobs[0].factor[0], 2.5f);  // JobX fills row 0; Job6 and Job-1 are skipped
  for (int j = 1; j < 6; ++j) EXPECT_FLOAT_EQ(div.jobs[j].factor[0], 0.0f);
  ASSERT_EQ(div.bands.size(), 2u);
  EXPECT_EQ(div.bands[0].from, 255);
  EXPECT_EQ(div.bands[0].to, 255);
  EXPECT_EQ(div.bands[1].from, 3);
  EXPECT_EQ(div.bands[1].to, 9);
  EXPECT_TRUE(div.Cell(0, 1)->name.empty());  // no "Up": skipped
  const DivinatoryCell* c = div.Cell(2, 3);
  EXPECT_EQ(c->name, "cell");
  EXPECT_EQ(c->text, "a\nb\nc");
  EXPECT_EQ(c->stateCount[0], 5);
  EXPECT_EQ(c->states[0][4], 5);
  EXPECT_EQ(div.Cell(8, 0), nullptr);

  SlaveEvolutionConfig evo;
  ASSERT_TRUE(evo.Load("edge_evo.ini"));
  EXPECT_TRUE(evo.stones.empty());
  ASSERT_NE(evo.FindBloodPulse(2), nullptr);
  EXPECT_EQ(evo.FindBloodPulse(2)->charge, 5u);  // the first section of a number wins
  EXPECT_EQ(evo.Find(3100)->mainSlaveLevel, 300 & 0xFF);
  EXPECT_EQ(evo.Find(3100)->charge, 100000000u);
  EXPECT_FALSE(evo.Load("missing.ini"));

  // The sample tables, read at start-up.
  EXPECT_EQ(SlaveEvolutionConfig::Instance()->mainAttrib, 500);
  EXPECT_EQ(SlaveSyncretizeConfig::Instance(2)->Rule(1).charge, 40000u);
  const uint16_t bonus[6] = {0, 2, 6, 12, 20, 30};
  for (int p = 0; p < 6; ++p) EXPECT_EQ(SlaveSyncretizeConfig::Instance(0)->PhaseBonus(p), bonus[p]);
  EXPECT_EQ(SlaveSyncretizeConfig::Instance(0)->PhaseBonus(6), 0);
  ASSERT_NE(Slave3rdEvolutionConfig::Instance(), nullptr);
  EXPECT_EQ(Slave3rdEvolutionConfig::Instance()->Find(3101)->itemId, 35201u);
}

// ---- the bank ----

TEST_F(PetImprove, BankMovesPetsOnlyWhenTheServerAnswers) {
  Give(Pet(kFox, 3100, 20));
  Give(Pet(kFox2, 3100, 20), 1);
  Give(Pet(kPhoenix, 3101, 30), 1);
  CwbankMenu* bank = CwbankMenu::Instance();
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->Count(), 2);
  ASSERT_TRUE(Deliver(78, 46, {}));
  EXPECT_TRUE(bank->IsOpen());
  ASSERT_EQ(SlaveMenu::Main()->bankMode, 1);

  // The bank's "cw" opens the pet window in bank mode: a double click on a carried pet asks to deposit it.
  ClickOn(bank->form, "cw");
  Form* f = SlaveMenu::Main()->form();
  ASSERT_TRUE(f && f->open);
  ClickOn(f, "name1");
  ClickOn(f, "name1");
  ASSERT_TRUE(AwaitFrame(78, 45, 2000));
  gp::Frame sent = Sent(78, 45)[0];
  ASSERT_EQ(sent.body.size(), 10u);
  EXPECT_EQ(U32(sent, 0), kFox);
  EXPECT_EQ(sent.body[4], 0);
  EXPECT_EQ(sent.body[5], 1);
  EXPECT_NE(Record(kFox), nullptr);  // still carried until the server says so
  std::vector<uint8_t> move(10);
  PutU32(move.data(), kFox);
  move[4] = 0, move[5] = 1;
  PutU32(move.data() + 6, kFox);
  ASSERT_TRUE(Deliver(78, 45, move));
  EXPECT_EQ(Record(kFox), nullptr);
  EXPECT_EQ(bank->Count(), 3);

  // Two clicks on different entries within 500 ms withdraw the second.
  bank->ClickEntry(1);
  clock_.Advance(200);
  bank->ClickEntry(2);
  ASSERT_TRUE(FrameUntil([&] { return Sent(78, 45).size() == 2; }));
  sent = Sent(78, 45)[1];
  EXPECT_EQ(U32(sent, 0), kPhoenix);
  EXPECT_EQ(sent.body[4], 1);
  EXPECT_EQ(sent.body[5], 0);
  // A lone click after the deadline only arms it again.
  clock_.Advance(600);
  bank->ClickEntry(1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(78, 45).size(), 2u);
}

// The server's answer moving the shown pet into the bank takes it out of the
// pet window too: the next pet is shown, or nothing once the list is empty.
TEST_F(PetImprove, ADepositedPetLeavesThePetWindow) {
  gp::PetRecord fox = Pet(kFox, 3100, 20), phoenix = Pet(kPhoenix, 3101, 30);
  fox.name = "阿狐", phoenix.name = "火凤";
  Give(fox);
  Give(phoenix);
  ASSERT_TRUE(Deliver(78, 46, {}));
  CwbankMenu* bank = CwbankMenu::Instance();
  ClickOn(bank->form, "cw");
  SlaveMenu* w = SlaveMenu::Main();
  Form* f = w->form();
  ASSERT_TRUE(f && f->open);
  ASSERT_EQ(w->shownId(), kFox);
  auto caption = [&](const char* name) {
    Component* c = f->GetComponent(name);
    return std::string(c && c->caption ? c->caption : "");
  };
  struct Step {
    uint32_t deposited, newId;
    uint32_t shown;  // 0: none left
    const char *name, *level;
  } steps[] = {{kFox, 0x10000011, kPhoenix, "火凤", "30/75"}, {kPhoenix, 0x10000013, 0, "", ""}};
  for (const Step& s : steps) {
    // A double click on the shown pet asks; the server's answer moves it.
    ClickOn(f, "name1");
    ClickOn(f, "name1");
    ASSERT_TRUE(FrameUntil([&] { return !Sent(78, 45).empty() && U32(Sent(78, 45).back(), 0) == s.deposited; }));
    std::vector<uint8_t> move(10);
    PutU32(move.data(), s.deposited);
    move[4] = 0, move[5] = 1;
    PutU32(move.data() + 6, s.newId);
    ASSERT_TRUE(Deliver(78, 45, move));
    Frame();
    ui_->Draw();  // the name is drawn by the window
    ASSERT_GT(bank->Count(), 0);
    EXPECT_EQ(bank->At(bank->Count() - 1)->Id(), s.newId);
    EXPECT_EQ(w->shownId(), s.shown) << s.deposited;
    EXPECT_EQ(w->selectedPosition(), s.shown ? 1 : 0) << s.deposited;
    EXPECT_EQ(caption("name"), s.name) << s.deposited;
    EXPECT_EQ(caption("lvl"), s.level) << s.deposited;
    if (s.shown) EXPECT_EQ(Sent(78, 50).back().body.size(), 4u);
  }
  EXPECT_EQ(SlaveCount(), 0);
}

// The formation closes the pet window by itself; the buttons that close the
// pet page or open it again then act on what the player sees.
TEST_F(PetImprove, PetButtonsFollowThePetWindowThatTheFormationClosed) {
  Give(Pet(kFox, 3100, 20));
  Form* bar = ui_->GetForm("Main1");
  Form* pets = SlaveMenu::Main()->form();
  CwguaMenu* gua = CwguaMenu::Instance();
  ASSERT_TRUE(bar && pets && gua->built);

  // The HUD's 宠物: the window moved, 卦象 closes it, one click brings it back at its place.
  ClickOn(bar, "cw");
  ASSERT_TRUE(pets->open);
  pets->SetPosition(150, 120);
  ClickOn(pets, "gua");
  ASSERT_TRUE(gua->IsOpen());
  ASSERT_FALSE(pets->open);
  ClickOn(bar, "cw");
  EXPECT_TRUE(pets->open) << "one click opens the closed pet window";
  EXPECT_EQ(pets->x, 150);
  EXPECT_EQ(pets->y, 120);
  ClickOn(bar, "cw");
  EXPECT_FALSE(pets->open);
  ClickOn(gua->form, "close");
  ASSERT_FALSE(gua->IsOpen());

  // The bank's 宠物, after 卦象 closed the pet window it opened (which brings the bank back).
  ASSERT_TRUE(Deliver(78, 46, {}));
  CwbankMenu* bank = CwbankMenu::Instance();
  ASSERT_TRUE(bank->IsOpen());
  ClickOn(bank->form, "cw");
  ASSERT_TRUE(pets->open);
  ClickOn(pets, "gua");
  ASSERT_FALSE(pets->open);
  ASSERT_TRUE(bank->IsOpen());
  ClickOn(bank->form, "cw");
  EXPECT_TRUE(pets->open) << "the bank's button opens the pet window";
}

// ---- follower revive ----

TEST_F(PetImprove, ReviveListsDeadFollowersAndAsksForTheChosenOne) {
  gp::WireItem dead = Item(7001, 1070, 1, 0);
  dead.durability = 0, dead.maxDurability = 100;
  gp::WireItem alive = Item(7002, 1070, 1, 1);
  alive.durability = 50, alive.maxDurability = 100;
  GiveItems({dead, alive, Item(7003, 1002, 1, 2)}, 100000);
  ASSERT_TRUE(Deliver(79, 0, {2}));
  auto* w = static_cast<SlaveReviveMenu*>(g_character->npcMenus[5]);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->listed.size(), 1u);
  EXPECT_EQ(w->listed[0], 7001u);
  EXPECT_EQ(std::string(w->form->GetComponent("page")->caption), "1/1");
  EXPECT_FALSE(w->form->GetComponent("left")->visible);
  ClickOn(w->form, "1");
  EXPECT_EQ(std::string(w->form->GetComponent("money")->caption), "5000");  // 100 x 5000 / 100 at rate 100
  ClickOn(w->form, "fuhuo");
  ASSERT_TRUE(FrameUntil([&] { return MsgBox::Current() != nullptr; }));
  ClickBox("queding");
  // Without a hero on a map the character's step does not poll the holder: the test does.
  ASSERT_TRUE(FrameUntil([&] {
    NpcMenuHolder::Update(g_character->npcMenus);
    return !Sent(79, 1).empty();
  }));
  const gp::Frame sent = Sent(79, 1)[0];
  ASSERT_EQ(sent.body.size(), 4u);
  EXPECT_EQ(U32(sent, 0), 7001u);
}

// ---- blood fusion ----

class Fusion : public PetImprove {
 protected:
  CwrongxueMenu* W() { return CwrongxueMenu::Instance(); }
  void OpenMode(int mode) {
    SlaveTabs::ShowPage(1);
    ASSERT_TRUE(W()->IsOpen());
    W()->SelectMode(mode);
  }
};

TEST_F(Fusion, MainAttributeFusionPreviewsAndSends) {
  gp::PetRecord a = Pet(kFox, 3100, 20), b = Pet(kFox2, 3100, 20);
  a.aptitudes[2] = 1000, b.aptitudes[2] = 1400;  // bloodline 0: physical attack; cap 1600
  b.phase = 1, b.aptitudes[2] = 1500;             // effective 1400, bonus 2 percent
  Give(a);
  Give(b);
  OpenMode(2);
  EXPECT_EQ(W()->step, 0);
  W()->PutMainPet(kFox);
  ASSERT_EQ(W()->step, 1);
  W()->PutSecondPet(kFox);
  EXPECT_EQ(LastText(), "与主宠物相同");
  W()->PutSecondPet(kFox2);
  ASSERT_EQ(W()->step, 2);
  // low = 1000 + trunc(400 x 0.3 x 102 / 100) = 1122; high = 1000 + trunc(400 x 0.6 x 1.02) = 1244.
  EXPECT_EQ(W()->preview, "物攻:1000->1122(1244)\n");
  EXPECT_EQ(std::string(W()->form->GetComponent("jilv")->caption), "50");
  GiveItems({}, 1000000);
  ClickOn(W()->form, "start");
  ASSERT_TRUE(FrameUntil([&] { return MsgBox::Current() != nullptr; }));
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(135, 3, 2000));
  const gp::Frame sent = Sent(135, 3)[0];
  ASSERT_EQ(sent.body.size(), 12u);
  EXPECT_EQ(U32(sent, 0), kFox);
  EXPECT_EQ(U32(sent, 4), kFox2);
  EXPECT_EQ(U32(sent, 8), 0u);
  // Leaving the page tells the server.
  SlaveTabs::ShowPage(0);
  ASSERT_TRUE(AwaitFrame(135, 1, 2000));
}

TEST_F(Fusion, StepsFollowThePetsAndTheItem) {
  gp::PetRecord a = Pet(kFox, 3100, 20), b = Pet(kFox2, 3100, 20);
  b.aptitudes[2] = 1400;
  Give(a);
  Give(b);
  GiveItems({Item(8001, 35201, 1, 0)}, 1000000);
  OpenMode(2);
  W()->PutMainPet(kFox);
  W()->PutSecondPet(kFox2);
  ASSERT_EQ(W()->step, 2);
  W()->PutItem(8001);
  ASSERT_EQ(W()->step, 3);
  EXPECT_EQ(std::string(W()->form->GetComponent("jilv")->caption), "100");
  // The item leaves the bag: back to step 2, the labels stay.
  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(8001)));
  Frame();
  EXPECT_EQ(W()->step, 2);
  EXPECT_EQ(std::string(W()->form->GetComponent("jilv")->caption), "100");
  // The second pet goes into battle: dropped on the next frame.
  b.inBattle = 1;
  Give(b);
  Frame();
  EXPECT_EQ(W()->step, 1);
  EXPECT_EQ(W()->SecondPetId(), 0u);
}

TEST_F(Fusion, TrigramPreviewIsHeldToFifty) {
  gp::PetRecord a = Pet(kFox, 3100, 20), b = Pet(kFox2, 3100, 20);
  a.trigramValue = 49, b.trigramValue = 60;
  Give(a);
  Give(b);
  OpenMode(4);
  W()->PutMainPet(kFox);
  W()->PutSecondPet(kFox2);
  ASSERT_EQ(W()->step, 2);
  EXPECT_EQ(W()->preview, "卦值: 49 -> 50(50)\n");
}

TEST_F(Fusion, RefusalsComeInTheirOrder) {
  gp::PetRecord busy = Pet(kFox, 3100, 20);
  busy.inBattle = 1, busy.inFormation = 1;
  Give(busy);
  gp::PetRecord second = Pet(kPhoenix, 3101, 20);
  Give(second);
  gp::PetRecord main = Pet(kFox2, 3100, 20);
  main.aptitudes[2] = 400;  // bloodline 0's main aptitude
  Give(main);
  OpenMode(0);
  W()->PutMainPet(kFox);
  EXPECT_EQ(LastText(), "参战中的宠物无法进行宠物融血");  // battle before formation
  W()->PutMainPet(kPhoenix);
  EXPECT_EQ(LastText(), "非一代宠物无法进行宠物融血");
  W()->PutMainPet(kFox2);
  EXPECT_EQ(LastText(), "宠物的主资质没有达到500");
  EXPECT_EQ(W()->step, 0);
  // Mode 1 keeps the second slot shut and starts at step 4.
  W()->SelectMode(1);
  EXPECT_EQ(W()->step, 4);
  EXPECT_FALSE(W()->secondSlot->pickEnabled);
  W()->PutMainPet(kPhoenix);
  EXPECT_EQ(LastText(), "宠物强化未到5星");
  // A pet whose type has no monster template is refused without a message.
  const size_t before = SystemTexts().size();
  Give(Pet(kTurtle, 999, 20));
  W()->SelectMode(2);
  W()->PutMainPet(kTurtle);
  EXPECT_EQ(SystemTexts().size(), before);
  EXPECT_EQ(W()->step, 0);
}

// ---- compose ----

TEST_F(PetImprove, ComposeJudgesPairsAndReturnsPets) {
  SlaveCompose* w = SlaveCompose::Instance();
  ASSERT_NE(w, nullptr);
  Give(Pet(kFox, 3100, 5), 0, 2);
  Give(Pet(kFox2, 3100, 4), 0, 2);
  Give(Pet(kPhoenix, 3101, 1), 0, 2);
  GiveItems({}, 2000);
  w->Show();
  w->PickIndex(0);  // kFox
  EXPECT_EQ(w->verdict, "请放入需要合成的宠物。");
  w->PickIndex(0);  // kFox2
  EXPECT_EQ(SlaveCount(), 1);
  EXPECT_EQ(w->verdict, "将合成该形象1级的宠物\n花费金钱2000");
  EXPECT_TRUE(w->Evaluate());  // money equal to the cost
  // A third pick replaces the slot filled first; that pet goes to the end of the list.
  w->PickIndex(0);  // kPhoenix, level 1
  EXPECT_EQ(w->slots[0]->Id(), kPhoenix);
  EXPECT_EQ(SlaveAt(SlaveCount() - 1)->Id(), kFox);
  EXPECT_EQ(w->verdict, "无法合成");
  // "esc" gives both back and tells the server.
  w->ClickEsc();
  EXPECT_EQ(SlaveCount(), 3);
  ASSERT_TRUE(AwaitFrame(78, 38, 2000));
  // Pets still in the slots come back when the window goes.
  w->PickIndex(0);
  SlaveCompose::Destroy(w);
  g_mainMenu->slaveCompose = SlaveCompose::Create();
  EXPECT_EQ(SlaveCount(), 3);
}

TEST_F(PetImprove, ARecordForAPetInAComposeSlotUpdatesItAndLeavesOneRecord) {
  SlaveCompose* w = SlaveCompose::Instance();
  ASSERT_NE(w, nullptr);
  Give(Pet(kFox, 3100, 5), 0, 2);
  Give(Pet(kFox2, 3100, 4), 0, 2);
  GiveItems({}, 100000);
  w->Show();
  w->PickIndex(0);  // kFox leaves the list for the first slot
  ASSERT_NE(w->slots[0], nullptr);
  ASSERT_EQ(SlaveCount(), 1);
  // The server sends the pet's record again (a level gained meanwhile).
  Give(Pet(kFox, 3100, 6), 0, 2);
  EXPECT_EQ(SlaveCount(), 1) << "the slotted pet is not listed a second time";
  EXPECT_EQ(w->slots[0]->Id(), kFox);
  EXPECT_EQ(w->slots[0]->Level(), 6);
  w->PickIndex(0);
  EXPECT_EQ(w->verdict, "将合成该形象1级的宠物\n花费金钱2400");
  w->ClickClose();
  ASSERT_EQ(SlaveCount(), 2);
  int foxes = 0;
  for (int i = 0; i < SlaveCount(); ++i) foxes += SlaveAt(i)->Id() == kFox;
  EXPECT_EQ(foxes, 1);
  EXPECT_EQ(static_cast<SlaveRecord*>(g_character->FindPet(static_cast<int32_t>(kFox)))->Level(), 6);
}

// The compose window's pet list shows the pet lock on "dasuo" and follows it
// each frame, open or not.
TEST_F(PetImprove, TheComposeListsLockIconFollowsThePetLock) {
  SlaveCompose* w = SlaveCompose::Instance();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->form, nullptr);
  Component* icon = w->form->GetComponent("dasuo");
  ASSERT_NE(icon, nullptr);
  w->Show();
  Frame();
  EXPECT_FALSE(icon->visible);
  ASSERT_TRUE(Deliver(145, 2, gp::SafeLockState(0, 0, 1, 0)));
  Frame();
  EXPECT_TRUE(icon->visible);
  ASSERT_TRUE(Deliver(145, 2, gp::SafeLockState(1, 1, 0, 1)));
  Frame();
  EXPECT_FALSE(icon->visible) << "only the pet lock shows here";
}

// ---- the formation ----

TEST_F(PetImprove, FormationOpensAndCountsPoints) {
  CwguaMenu* w = CwguaMenu::Instance();
  ASSERT_TRUE(w->built);
  gp::PetRecord a = Pet(kFox, 3100, 20), b = Pet(kFox2, 3100, 20);
  a.trigram = 0, b.trigram = 1;
  Give(a);
  Give(b);
  CwguaMenu::Toggle();
  ASSERT_TRUE(w->IsOpen());
  w->PutPet(0, kFox);
  w->PutPet(1, kFox);
  ClickOn(w->form, "kai");
  EXPECT_EQ(LastText(), "宠物卦阵中存在重复的宠物");
  w->PutPet(1, kFox2);
  EXPECT_EQ(std::string(w->form->GetComponent("title")->caption), "乾坤阵");
  // Before the first 136/0 the point test passes.
  ClickOn(w->form, "kai");
  ASSERT_TRUE(AwaitFrame(136, 1, 2000));
  const gp::Frame sent = Sent(136, 1)[0];
  EXPECT_EQ(U32(sent, 0), kFox);
  EXPECT_EQ(U32(sent, 4), kFox2);
  std::vector<uint8_t> points(4);
  PutU32(points.data(), 100);
  ASSERT_TRUE(Deliver(136, 0, points));
  PutU32(points.data(), 130);
  ASSERT_TRUE(Deliver(136, 0, points));
  EXPECT_TRUE(HasText("增加了30点宠物卦阵点数"));
  EXPECT_EQ(std::string(w->form->GetComponent("point")->caption), "130");
  ASSERT_TRUE(Deliver(136, 1, {}));
  EXPECT_TRUE(w->formationOpen);
  EXPECT_FALSE(w->form->GetComponent("kai")->visible);
}

// ---- strengthening ----

TEST_F(PetImprove, StrengtheningCostsRatesAndResults) {
  SlaveExtendMenu* w = SlaveExtendMenu::Instance();
  ASSERT_NE(w, nullptr);
  gp::PetRecord a = Pet(kFox, 3100, 20);
  Give(a);
  std::vector<gp::WireItem> items;
  for (int skin = 1; skin <= 4; ++skin) items.push_back(Item(8100 + skin, 35110 + skin, 2, static_cast<uint16_t>(skin)));
  GiveItems(items, 1000000);
  SlaveTabs::ShowPage(2);
  ASSERT_TRUE(w->IsOpen());
  w->pet->slot.SetPet(kFox);
  for (int skin = 1; skin <= 4; ++skin) w->PutMaterial(8100 + skin);
  EXPECT_EQ(slaveimprove::BagItem(8101)->m_heldCount, 1);
  w->ChooseAttribute(2);
  ASSERT_TRUE(w->Evaluate());
  EXPECT_EQ(std::string(w->form->GetComponent("cost")->caption), "30000");
  EXPECT_EQ(std::string(w->form->GetComponent("per")->caption), "100%");
  ClickOn(w->form, "start");
  ASSERT_TRUE(w->running);
  clock_.Advance(2990);
  Frame();
  EXPECT_TRUE(Sent(78, 53).empty());
  clock_.Advance(20);
  ASSERT_TRUE(AwaitFrame(78, 53, 2000));
  const gp::Frame sent = Sent(78, 53)[0];
  ASSERT_EQ(sent.body.size(), 21u);
  EXPECT_EQ(U32(sent, 0), kFox);
  EXPECT_EQ(U32(sent, 4), 8101u);
  EXPECT_EQ(sent.body[20], 2);
  ASSERT_TRUE(Deliver(78, 55, {2}));
  EXPECT_EQ(LastText(), "强化失败。\n该宠物的物攻属性强化等级降低一级");
  EXPECT_EQ(w->attribute, -1);
  EXPECT_EQ(slaveimprove::BagItem(8101)->m_heldCount, 0);

  // Level 8 costs nine times 30000 at the material's rate; level 9 is full.
  a.strengthen[0] = 8, a.strengthen[1] = 9;
  Give(a);
  for (int skin = 1; skin <= 4; ++skin) w->PutMaterial(8100 + skin);
  w->ChooseAttribute(0);
  ASSERT_TRUE(w->Evaluate());
  EXPECT_EQ(std::string(w->form->GetComponent("cost")->caption), "270000");
  EXPECT_EQ(std::string(w->form->GetComponent("per")->caption), "50%");
  w->ChooseAttribute(1);
  EXPECT_FALSE(w->Evaluate());
  EXPECT_EQ(LastText(), "该属性强化已经满级");
  // Materials of GroupID 5 work below level 5 only.
  for (int skin = 1; skin <= 4; ++skin)
    const_cast<ItemTemplate*>(FindItemTemplate(static_cast<uint16_t>(35110 + skin)))->GroupID = 5;
  a.strengthen[2] = 5;
  Give(a);
  w->ChooseAttribute(2);
  EXPECT_FALSE(w->Evaluate());
  EXPECT_EQ(LastText(), "强化材料等级过低");
}

// ---- advancement and rebirth ----

TEST_F(PetImprove, AdvancementRatesAndLevels) {
  EXPECT_FLOAT_EQ(SlaveAdvanceRate(0, 0), 100.0f);
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", SlaveAdvanceRate(1, 0));
  EXPECT_STREQ(text, "45.0");
  std::snprintf(text, sizeof text, "%.1f", SlaveAdvanceRate(4, 2));
  EXPECT_STREQ(text, "3.6");
  SlavePhaseUpMenu* w = SlavePhaseUpMenu::Instance();
  gp::PetRecord a = Pet(kFox, 3100, 39);
  a.phase = 2;
  Give(a);
  SlaveTabs::ShowPage(3);
  ASSERT_TRUE(w->IsOpen());
  w->slot->slot.SetPet(kFox);
  EXPECT_FALSE(w->Evaluate());
  EXPECT_EQ(w->note, "宠物等级不够\n该宠物进行第3次进阶需要等级达到\n40级");
}

TEST_F(PetImprove, RebirthNeedsTwoMedicinesForASecondGenerationPetAndHearsItsAnswer) {
  SlaveNewRevive* w = SlaveNewRevive::Instance();
  gp::PetRecord a = Pet(kPhoenix, 3101, 30);
  a.lifespan = 0;
  Give(a);
  GiveItems({Item(8201, 35026, 1, 0)}, 1000);
  SlaveTabs::ShowPage(4);
  ASSERT_TRUE(w->IsOpen());
  w->slot->slot.SetPet(kPhoenix);
  EXPECT_FALSE(w->Evaluate());
  EXPECT_EQ(w->note, "所需重生药品不够");
  EXPECT_EQ(std::string(w->form->GetComponent("danyao")->caption), "2");
  ASSERT_TRUE(Deliver(73, 26, gp::StackCount(8201, 2)));
  ClickOn(w->form, "cschoose");
  ASSERT_TRUE(w->running);
  clock_.Advance(3000);
  ASSERT_TRUE(AwaitFrame(78, 60, 2000));
  EXPECT_EQ(U32(Sent(78, 60)[0], 0), kPhoenix);
  // The answer reaches the page that asked, past the advancement page.
  ASSERT_TRUE(Deliver(78, 56, {0}));
  EXPECT_TRUE(HasText("重生成功！"));
  EXPECT_EQ(w->slot->slot.petId, 0u);
}

// ---- binding ----

TEST_F(PetImprove, BindingCountsRopesAndSendsAfterFiveSeconds) {
  EnterMapOne();  // the map's handler of main 78 opens the binding windows
  CwbangdingMenu* bind = CwbangdingMenu::Instance();
  ASSERT_NE(bind, nullptr);
  Give(Pet(kFox, 3100, 20));
  GiveItems({Item(8301, 35048, 5, 0), Item(8302, 35245, 3, 1)}, 1000);
  ASSERT_TRUE(Deliver(78, 63, {}));
  ASSERT_TRUE(bind->IsOpen());
  Frame();
  EXPECT_EQ(bind->Duration(), 3);
  EXPECT_EQ(std::string(bind->form->GetComponent("xuyao")->caption), "8");
  EXPECT_EQ(std::string(bind->form->GetComponent("yongyou")->caption), "8");
  bind->slot->slot.SetPet(kFox);
  ClickOn(bind->form, "start");
  ASSERT_TRUE(bind->running);
  clock_.Advance(5000);
  ASSERT_TRUE(AwaitFrame(78, 63, 2000));
  const gp::Frame sent = Sent(78, 63)[0];
  ASSERT_EQ(sent.body.size(), 8u);
  EXPECT_EQ(U32(sent, 0), kFox);
  EXPECT_EQ(U32(sent, 4), 3u);

  // A permanent bind cannot be undone.
  gp::PetRecord bound = Pet(kFox2, 3100, 20);
  bound.bindKind = 1, bound.unbindSeconds = -1;
  Give(bound);
  CwjiebangMenu* unbind = CwjiebangMenu::Instance();
  ASSERT_TRUE(Deliver(78, 64, {}));
  unbind->slot->slot.SetPet(kFox2);
  unbind->Start();
  EXPECT_EQ(LastText(), "宠物永久绑定，无法解绑");
  EXPECT_FALSE(unbind->running);
}

}  // namespace

namespace {

// The tabs "page%db" switch the five pet pages in place, from any of them.
TEST_F(PetImprove, PageTabsSwitchThePages) {
  g_character->level = 60;
  Give(Pet(kFox, 3100, 20));
  ASSERT_TRUE(Deliver(135, 0, {}));  // the server opens the fusion page
  Form* fusion = FindSlaveForm("cwrongxue");
  ASSERT_TRUE(fusion && fusion->open);
  Frame();
  ClickOn(fusion, "page3b");
  EXPECT_TRUE(SlaveExtendMenu::Instance()->IsOpen());
  EXPECT_FALSE(fusion->open);
  EXPECT_TRUE(AwaitFrame(135, 1, 2000)) << "the fusion page reports its closing";
  Form* strengthen = FindSlaveForm("cwqh");
  ASSERT_NE(strengthen, nullptr);
  ClickOn(strengthen, "page5b");
  EXPECT_FALSE(SlaveExtendMenu::Instance()->IsOpen());
  EXPECT_TRUE(SlaveNewRevive::Instance()->IsOpen());
  EXPECT_EQ(FindSlaveForm("cwchongsheng")->x, strengthen->x) << "at the same place";
}

}  // namespace
