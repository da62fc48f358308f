// The pets against the scripted server: the pet records of main 78 and
// their list, the tooltip text, the pet window's buttons, boxes and point
// allocation with its local preview, the equipment window, the chooser and
// the pet skill bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/src/core/DateTime.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/skillList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTip.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/pets/CwskillMenu.h"
#include "client/src/windows/pets/CwzhuangbeiMenu.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveSlots.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PetMessages.h"

namespace {

namespace gp = gamepeer;

class PetStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    if (!g_monBase) g_monBase = MonBase::Load("data\\monster\\Mon.clt"), ownMonBase_ = true;
    if (!g_itemTemplates) g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt"), ownItems_ = true;
    if (!g_skillTable) g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt"), ownSkills_ = true;
    menu_ = SlaveMenu::Main();
    ASSERT_NE(menu_, nullptr);
    bar_ = CwskillMenu::Instance();
    ASSERT_NE(bar_, nullptr);
    pets_ = gp::PetScene::SamplePets(kHeroId);
  }
  void TearDown() override {
    GameHarness::TearDown();
    if (ownMonBase_) MonBase::Free(g_monBase), g_monBase = nullptr;
    if (ownSkills_) FreeSkillTable(g_skillTable), g_skillTable = nullptr;
    if (ownItems_) ItemTemplateTable::Free(g_itemTemplates), g_itemTemplates = nullptr;
  }
  // Offers one 78 message to the pet window as the HUD's chain does; true when it took it.
  bool Offer(uint8_t sub, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> frame(kFrameHeaderSize + body.size() + 2, 0);
    WriteFrameHeader(frame.data(), static_cast<uint16_t>(body.size()), 78, sub);
    if (!body.empty()) std::memcpy(frame.data() + kFrameHeaderSize, body.data(), body.size());
    return menu_->OnPacket(frame.data());
  }
  void Give(const gp::PetRecord& r, uint32_t appearance = 2, uint8_t destination = 0) {
    ASSERT_TRUE(Deliver(78, 23, gp::PetArrivalBody(destination, r, appearance, 0)));
  }
  void GiveAll() {
    ASSERT_TRUE(Deliver(78, 48, gp::PetCapacityBody(0, 6)));
    for (size_t i = 0; i < pets_.size(); ++i) Give(pets_[i], gp::PetScene::SampleAppearance(i));
  }
  static std::vector<uint8_t> Id(uint32_t id) {
    std::vector<uint8_t> b(4);
    PutU32(b.data(), id);
    return b;
  }
  SlaveRecord* Pet(uint32_t id) { return static_cast<SlaveRecord*>(g_character->FindPet(static_cast<int32_t>(id))); }
  int PetCount() { return g_character->pets ? g_character->pets->count : 0; }
  std::vector<gp::PetRequest> Requests(uint8_t sub) {
    std::vector<gp::PetRequest> out;
    for (const gp::Frame& f : Sent(78, sub)) {
      gp::PetRequest r;
      if (gp::ReadPetRequest(f, &r)) out.push_back(r);
    }
    return out;
  }
  // Steps frames until the server has n requests of that sub.
  bool AwaitRequests(uint8_t sub, size_t n) {
    return FrameUntil([&] { return Requests(sub).size() >= n; });
  }
  void ClickOn(Form* f, const char* name) {
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    ASSERT_TRUE(c->visible) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    Frame();
  }
  std::string Tooltip(const SlaveRecord* r) {
    char text[1024] = {};
    BuildSlaveTooltip(r, text, sizeof text);
    return text;
  }

  SlaveMenu* menu_ = nullptr;
  CwskillMenu* bar_ = nullptr;
  std::vector<gp::PetRecord> pets_;
  bool ownMonBase_ = false, ownSkills_ = false, ownItems_ = false;
};

TEST_F(PetStage, RecordsArriveChangeAndLeave) {
  // A pet bound for the bank leaves the list alone and goes on down the chain.
  EXPECT_FALSE(Offer(23, gp::PetArrivalBody(1, pets_[0], 2, 0)));
  EXPECT_EQ(PetCount(), 0);

  // The first arrival is chosen and shown at once (78/50 for it); later ones are not.
  EXPECT_TRUE(Offer(23, gp::PetArrivalBody(0, pets_[0], 2, 0)));
  EXPECT_TRUE(Offer(23, gp::PetArrivalBody(0, pets_[1], 3, 0)));
  ASSERT_EQ(PetCount(), 2);
  EXPECT_EQ(menu_->shownId(), pets_[0].id);
  EXPECT_EQ(Pet(pets_[0].id)->selected, 1u);
  EXPECT_EQ(Pet(pets_[1].id)->selected, 0u);
  ASSERT_TRUE(AwaitRequests(50, 1));
  EXPECT_EQ(Requests(50)[0].petId, pets_[0].id);

  // An update keeps the client's own fields: a dead pet stays dead although HP came back.
  SlaveRecord* second = Pet(pets_[1].id);
  second->dead = 1;
  gp::PetRecord changed = pets_[1];
  changed.level = 77;
  changed.hp = 500;
  EXPECT_TRUE(Offer(23, gp::PetArrivalBody(0, changed, 4, 0)));
  EXPECT_EQ(Pet(pets_[1].id), second);
  EXPECT_EQ(second->Level(), 77);
  EXPECT_EQ(second->dead, 1u);
  EXPECT_EQ(second->appearance, 3u);

  // An unbinding under way: each arrival stores the end as now plus the seconds sent.
  gp::PetRecord unbinding = pets_[2];
  for (int arrival = 0; arrival < 2; ++arrival) {
    TimeStamp before{};
    before.Now();
    EXPECT_TRUE(Offer(23, gp::PetArrivalBody(0, unbinding, 4, 0)));
    TimeStamp after{};
    after.Now();
    const uint32_t end = Pet(unbinding.id)->UnbindEnd();
    EXPECT_GE(end, unbinding.unbindEnd + static_cast<uint32_t>(before.GetSeconds())) << arrival;
    EXPECT_LE(end, unbinding.unbindEnd + static_cast<uint32_t>(after.GetSeconds())) << arrival;
  }

  // 78/58: the combat values in the message's own order.
  std::vector<uint8_t> values = Id(pets_[0].id);
  for (uint32_t v = 1; v <= 8; ++v) values.push_back(static_cast<uint8_t>(v)), values.resize(values.size() + 3, 0);
  EXPECT_TRUE(Offer(58, values));
  const SlaveRecord* first = Pet(pets_[0].id);
  const int32_t expected[10] = {pets_[0].combat[0], pets_[0].combat[1], 1, 6, 2, 7, 5, 3, 8, 4};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(first->Combat(i), expected[i]) << i;
  EXPECT_FALSE(Offer(58, Id(0x70000007)));  // an unknown pet: not taken

  // A rename longer than the record holds is cut to 19 bytes.
  std::vector<uint8_t> rename = Id(pets_[0].id);
  for (int i = 0; i < 24; ++i) rename.push_back('n');
  EXPECT_FALSE(Offer(31, rename));
  EXPECT_EQ(first->Name(), std::string(19, 'n'));

  // Release: the record goes with a notice and the list's first pet is shown.
  EXPECT_FALSE(Offer(25, Id(pets_[0].id)));
  EXPECT_EQ(Pet(pets_[0].id), nullptr);
  EXPECT_EQ(menu_->shownId(), pets_[1].id);
  EXPECT_EQ(SystemTexts().back(), "您的宠物'" + std::string(19, 'n') + "'消失了");
  // 78/49 empties the list.
  EXPECT_FALSE(Offer(49, {}));
  EXPECT_EQ(PetCount(), 0);
  EXPECT_EQ(menu_->shownId(), 0u);
}

TEST_F(PetStage, ValuesOfAnUnknownPetStillReachItsMapObject) {
  EnterMapOne();
  const uint32_t petId = 0x70000000 | kHeroId;
  // The map's pet appears (78/0), the pet list does not know it.
  std::vector<uint8_t> appear(66, 0);
  PutU32(appear.data(), petId);
  PutU16(appear.data() + 4, 1210), PutU16(appear.data() + 6, 905);
  PutU16(appear.data() + 9, 3100);
  PutU32(appear.data() + 14, 80);
  ASSERT_TRUE(Deliver(78, 0, appear));
  auto* object = static_cast<MapObj_Mob*>(GameStage::CurrentMap()->FindObject(3, petId));
  ASSERT_NE(object, nullptr);
  struct Case {
    int32_t hp, maxHp, percent;
  } cases[] = {{150, 600, 25}, {10, 0, 0}};  // a maximum of 0 gives 0, never a division by 0
  for (const Case& c : cases) {
    std::vector<uint8_t> b = Id(petId);
    b.resize(20, 0);
    PutU32(b.data() + 4, static_cast<uint32_t>(c.hp));
    PutU32(b.data() + 8, static_cast<uint32_t>(c.maxHp));
    PutU32(b.data() + 12, 40), PutU32(b.data() + 16, 90);
    EXPECT_TRUE(Offer(57, b));
    EXPECT_EQ(object->m_hp, c.hp);
    EXPECT_EQ(object->m_maxHp, c.maxHp);
    EXPECT_EQ(object->m_maxMp, 90);
    EXPECT_EQ(object->m_hpPercent, c.percent);
  }
  EXPECT_EQ(PetCount(), 0);
}

TEST_F(PetStage, TooltipTexts) {
  EXPECT_EQ(Tooltip(nullptr), "\x01(255,0,0)无法显示宠物属性\n");
  gp::PetRecord r = pets_[1];  // second generation, phase 1
  r.name = "小凤";
  r.level = 40;
  r.phase = 2;
  r.growth = 101;
  r.lifespan = -3;
  r.exp = 12, r.nextExp = 300;
  r.aptitudes[0] = 1450;
  r.bloodline = 4;
  r.skills.clear();
  r.strengthen[0] = 6, r.strengthen[5] = 1;
  std::vector<uint8_t> bytes = gp::PetRecordBytes(r);
  const SlaveRecord* pet = reinterpret_cast<const SlaveRecord*>(bytes.data());
  const std::string text = Tooltip(pet);
  // The level cap of phase 2, no growth line for 101: the lifespan follows the phase line.
  EXPECT_NE(text.find("\x01(255,170,0)名字:小凤\n进化:二代 \n血脉:青龙 \n类型:火凤\n等级:40/85 \t进阶:2\n寿命:-3\n"
                      "经验值:12/300\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("成长:"), std::string::npos);
  EXPECT_NE(text.find("强化:1★+1  \n"), std::string::npos);
  EXPECT_NE(text.find("\x01(0,255,0)生命资质:1250 \t精神资质:900 \n"), std::string::npos);  // without the phase bonus
  EXPECT_NE(text.find("\x01(0,255,255)技能数:0 \n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - std::strlen("技能数:0 \n")), "技能数:0 \n");

  struct Case {
    uint8_t phase;
    uint16_t growth;
    const char* line;
  } cases[] = {{5, 40, "等级:40/120 \t进阶:5\n成长:低劣(40) \t"},
               {0, 60, "等级:40/75 \t进阶:0\n成长:普通(60) \t"},
               {3, 100, "等级:40/90 \t进阶:3\n成长:绝世(100) \t"}};
  for (const Case& c : cases) {
    r.phase = c.phase, r.growth = c.growth;
    bytes = gp::PetRecordBytes(r);
    EXPECT_NE(Tooltip(reinterpret_cast<const SlaveRecord*>(bytes.data())).find(c.line), std::string::npos) << c.line;
  }
  // Skills two to a line; bound for ever with its restriction.
  r.skills = {5001, 5002, 5003};
  r.bindKind = 1, r.unbindSeconds = -1, r.restriction = 1;
  bytes = gp::PetRecordBytes(r);
  EXPECT_NE(Tooltip(reinterpret_cast<const SlaveRecord*>(bytes.data()))
                .find("技能数:3 \n撕咬 \n烈焰 \t守护 \n\x01(255, 0, 0)已永久绑定 \n\x01(255, 0, 0)<不可交易> \n"),
            std::string::npos);
  // The builder appends and never runs past its buffer.
  char small[40] = "前:";
  BuildSlaveTooltip(reinterpret_cast<const SlaveRecord*>(bytes.data()), small, sizeof small);
  EXPECT_EQ(std::string(small).rfind("前:\x01(255,170,0)", 0), 0u);
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
  // A skill count beyond the record's nine places reads as nine.
  bytes[242] = 200;
  EXPECT_NE(Tooltip(reinterpret_cast<const SlaveRecord*>(bytes.data())).find("技能数:9 \n"), std::string::npos);
}

TEST(PetPreview, GoldenValues) {
  gp::PetRecord r;
  r.level = 60, r.phase = 2, r.growth = 70;
  const uint16_t aptitudes[8] = {1450, 1300, 1400, 1350, 1250, 1200, 1100, 1150};
  std::memcpy(r.aptitudes, aptitudes, sizeof aptitudes);
  const uint16_t attributes[6] = {50, 40, 30, 35, 45, 20};
  std::memcpy(r.attributes, attributes, sizeof attributes);
  const uint16_t added[5] = {5, 0, 0, 3, 2};
  struct Case {
    const char* what;
    uint8_t inBattle, grade, strengthen;
    int32_t values[10];
  } cases[] = {
      {"out of battle", 0, 2, 0, {5902, 878, 358, 304, 1960, 1774, 747, 1272, 984, 3300}},
      {"in battle, grade 0", 1, 0, 0, {3691, 790, 322, 273, 1763, 1596, 672, 1144, 885, 2969}},
      {"in battle, grade 1", 1, 1, 0, {3896, 834, 340, 288, 1861, 1685, 709, 1208, 934, 3134}},
      {"in battle, grade 2", 1, 2, 0, {5902, 878, 358, 304, 1960, 1774, 747, 1272, 984, 3300}},
      {"in battle, grade 3", 1, 3, 0, {8087, 921, 375, 319, 2057, 1862, 784, 1335, 1033, 3464}},
      {"in battle, grade 4", 1, 4, 0, {10452, 965, 393, 334, 2156, 1951, 821, 1399, 1082, 3630}},
      {"strengthen 3", 0, 2, 3, {6787, 1009, 411, 349, 2254, 2040, 747, 1272, 984, 3300}},
  };
  for (const Case& c : cases) {
    r.inBattle = c.inBattle, r.loyaltyGrade = c.grade;
    for (uint8_t& s : r.strengthen) s = c.strengthen;
    std::vector<uint8_t> bytes = gp::PetRecordBytes(r);
    int32_t out[10];
    PreviewSlaveStats(*reinterpret_cast<const SlaveRecord*>(bytes.data()), added, 1, out);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], c.values[i]) << c.what << " value " << i;
  }
  // A state of +10 percent on code 3 raises maximum HP by a tenth of the base.
  const int32_t base[10] = {5902, 878, 358, 304, 1960, 1774, 747, 1272, 984, 3300};
  int32_t out[10];
  std::memcpy(out, base, sizeof out);
  const SlaveStateEffect effects[3] = {{3, 10, true}, {13, 99, false}, {0, 0, false}};
  ApplySlaveStateEffects(base, effects, 3, out);
  EXPECT_EQ(out[0], 6492);
  EXPECT_EQ(out[1], 878);
  // Nothing added: the record's own values.
  const uint16_t none[5] = {};
  std::vector<uint8_t> bytes = gp::PetRecordBytes(r);
  PreviewSlaveStats(*reinterpret_cast<const SlaveRecord*>(bytes.data()), none, 1, out);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], r.combat[i]);
}

TEST_F(PetStage, WindowButtonsBoxesAndPoints) {
  g_character->level = 60;
  pets_[2].restriction = 1;  // bound, but may be released
  GiveAll();
  // The first-generation pet shown: its five points go once, unasked, on its bloodline's attribute.
  ASSERT_TRUE(AwaitRequests(44, 1));
  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_EQ(Requests(44).size(), 1u);
  EXPECT_EQ(Requests(44)[0].petId, pets_[0].id);
  EXPECT_EQ(Requests(44)[0].bodySize, 14u);
  EXPECT_EQ(Requests(44)[0].points[0], 5);  // 白虎: strength
  // The server places them; the window opening shows the pet again and asks nothing more.
  pets_[0].attributes[0] += 5, pets_[0].attributes[5] = 0;
  Give(pets_[0], 2);
  SlaveTabs::ShowPage(0);
  Form* f = menu_->form();
  ASSERT_TRUE(FrameUntil([&] { return f->open; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Requests(44).size(), 1u);

  // The second pet: points by hand, then "pointyes".
  ClickOn(f, "name2");
  EXPECT_EQ(menu_->shownId(), pets_[1].id);
  ClickOn(f, "shuxing");
  ClickOn(f, "add2");
  ClickOn(f, "add2");
  ClickOn(f, "add4");
  EXPECT_EQ(menu_->AddedPoints(), 3);
  EXPECT_TRUE(f->GetComponent("sub2")->enabled);
  EXPECT_FALSE(f->GetComponent("sub1")->enabled);
  EXPECT_STREQ(f->GetComponent("point")->Caption(), "5");
  ClickOn(f, "pointyes");
  ASSERT_TRUE(AwaitRequests(44, 2));
  const gp::PetRequest points = Requests(44)[1];
  EXPECT_EQ(points.petId, pets_[1].id);
  EXPECT_EQ(points.bodySize, 14u);
  EXPECT_EQ(points.points[1], 2);
  EXPECT_EQ(points.points[3], 1);

  // "canzhan" summons the shown pet.
  ClickOn(f, "canzhan");
  ASSERT_TRUE(AwaitRequests(14, 1));
  EXPECT_EQ(Requests(14)[0].petId, pets_[1].id);
  EXPECT_EQ(Requests(14)[0].bodySize, 4u);

  // Rename: the same name sends nothing; the checks in their order.
  struct Rename {
    const char* typed;
    const char* notice;  // null: nothing shown
  } renames[] = {{"小凤", nullptr},
                 {"abc", "宠物名请控制在4到16个字符之间!"},
                 {"a b c d e f g h i", "宠物名请控制在4到16个字符之间!"},  // 17 bytes with spaces: length first
                 {"ab cd", "宠物名不可以含有空格符号!"}};
  for (const Rename& c : renames) {
    const size_t lines = SystemTexts().size();
    menu_->AskRename();
    ASSERT_NE(menu_->renameBox(), nullptr);
    menu_->renameBox()->SetText(c.typed);
    menu_->renameBox()->SetResult(1);
    Frame();
    EXPECT_EQ(menu_->renameBox(), nullptr);
    if (c.notice) {
      ASSERT_EQ(SystemTexts().size(), lines + 1) << c.typed;
      EXPECT_EQ(SystemTexts().back(), c.notice);
    } else {
      EXPECT_EQ(SystemTexts().size(), lines) << c.typed;
    }
  }
  menu_->AskRename();
  menu_->renameBox()->SetText("火凤凰");
  menu_->renameBox()->SetResult(1);
  Frame();
  ASSERT_TRUE(AwaitRequests(31, 1));
  EXPECT_EQ(Requests(31).size(), 1u);
  EXPECT_EQ(Requests(31)[0].bodySize, 24u);
  EXPECT_EQ(Requests(31)[0].name, "火凤凰");

  // Release acts on the pet shown when the box opened, though another was chosen since.
  ClickOn(f, "name3");
  EXPECT_EQ(menu_->shownId(), pets_[2].id);
  ClickOn(f, "fangsheng");
  ASSERT_NE(menu_->releaseBox(), nullptr);
  menu_->SelectPet(1);
  menu_->releaseBox()->SetResult(0);  // OK
  ASSERT_TRUE(AwaitRequests(25, 1));
  EXPECT_EQ(Requests(25)[0].petId, pets_[2].id);
}

TEST_F(PetStage, EquipmentNeedsLevelEightyFive) {
  pets_[2].bindKind = 0;
  GiveAll();
  // A pet item and a star stone in the bag.
  std::vector<gp::WireItem> items(2);
  items[0].serial = 9001, items[0].templateId = 55301, items[0].cell = 0, items[0].count = 1;
  items[1].serial = 9002, items[1].templateId = 55205, items[1].cell = 1, items[1].count = 5;
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords(items)));
  ASSERT_NE(g_character->activeList->FindBySerial(9001), nullptr);
  SlaveTabs::ShowPage(0);
  CwzhuangbeiMenu* equip = menu_->equipment();
  ASSERT_NE(equip, nullptr);

  menu_->SelectPet(2);  // level 50
  pets_[1].level = 84;
  Give(pets_[1], 3);
  equip->TryEquip(9001, 0);
  EXPECT_STREQ(MainMenu::SystemTip(), "宠物等级需要85级!");
  EXPECT_EQ(equip->box(), nullptr);

  menu_->SelectPet(3);  // level 85
  equip->TryEquip(9001, 1);  // the wrong slot: nothing at all
  EXPECT_EQ(equip->box(), nullptr);
  equip->TryEquip(9001, 0);
  ASSERT_NE(equip->box(), nullptr);
  equip->box()->SetResult(0);  // OK
  Frame();
  ASSERT_TRUE(AwaitRequests(73, 1));
  EXPECT_EQ(Requests(73)[0].petId, pets_[2].id);
  EXPECT_EQ(Requests(73)[0].serial, 9001u);
  EXPECT_EQ(Requests(73)[0].bodySize, 8u);

  // A star-up step goes after a second with the selected slot and a stone.
  equip->OpenForm();
  equip->SelectSlot(0);
  equip->ToggleStarUp();
  Frame();
  EXPECT_TRUE(Requests(74).empty());
  clock_.Advance(1100);
  ASSERT_TRUE(AwaitRequests(74, 1));
  EXPECT_EQ(Requests(74)[0].slot, 0);
  EXPECT_EQ(Requests(74)[0].serial, 9002u);
  EXPECT_FALSE(equip->running());
  // A reply for a fifth slot changes nothing.
  std::vector<uint8_t> stars = Id(pets_[2].id);
  stars.push_back(4), stars.push_back(7);
  EXPECT_FALSE(Offer(75, stars));
  for (int s = 0; s < 4; ++s) EXPECT_EQ(Pet(pets_[2].id)->EquipStars(s), 0);
}

bool RejectAll(const SlaveRecord*) { return false; }
bool OnlyBabies(const SlaveRecord* r) { return r->Baby() != 0; }

TEST_F(PetStage, ChooserKeepsTheCurrentPetAndHandsItOver) {
  GiveAll();
  CwlistMenu* chooser = CwlistMenu::Instance();
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(chooser->created());
  struct Picked {
    uint32_t id = 0;
    int calls = 0;
  } picked;
  auto onPicked = [](const SlaveRecord* r, void* user) {
    auto* p = static_cast<Picked*>(user);
    p->id = r->Id(), ++p->calls;
  };
  // The slot holds the second pet, which the filter rejects: it stays chosen, unlisted.
  SlavePickSlot slot(nullptr, onPicked, &picked, OnlyBabies, pets_[1].id, false);
  chooser->Open(&slot, OnlyBabies, pets_[1].id);
  EXPECT_EQ(chooser->listed(), std::vector<uint32_t>{pets_[0].id});
  EXPECT_EQ(chooser->chosen(), pets_[1].id);
  EXPECT_FALSE(slot.Check());
  chooser->Confirm();
  EXPECT_EQ(picked.calls, 1);
  EXPECT_EQ(picked.id, pets_[1].id);
  EXPECT_FALSE(ui_->locked);

  // Nothing acceptable: nothing listed, nothing chosen, "yes" calls nothing.
  SlavePickSlot empty(nullptr, onPicked, &picked, RejectAll, 0, false);
  chooser->Open(&empty, RejectAll, 0);
  EXPECT_TRUE(chooser->listed().empty());
  EXPECT_EQ(chooser->chosen(), 0u);
  EXPECT_TRUE(ui_->locked);
  chooser->Confirm();
  EXPECT_EQ(picked.calls, 1);
  EXPECT_FALSE(ui_->locked);
}

TEST_F(PetStage, SkillBar) {
  GiveAll();
  const SlaveRecord* a = Pet(pets_[0].id);
  const SlaveRecord* b = Pet(pets_[1].id);
  const SlaveRecord* c = Pet(pets_[2].id);
  bar_->AddPet(a);
  bar_->AddPet(b);
  bar_->AddPet(c);  // a third pet is ignored
  EXPECT_EQ(bar_->PetCount(), 2);
  EXPECT_EQ(bar_->PetId(1), pets_[1].id);
  // 3021 stays in the entries but is not counted by index.
  ASSERT_NE(bar_->FindSkillEntry(pets_[1].id, -1), nullptr);
  EXPECT_EQ(bar_->FindSkillEntry(pets_[1].id, -1)->skillId, 3021);
  EXPECT_EQ(bar_->FindSkillEntry(pets_[1].id, 2), nullptr);

  // A 90-second cooldown (78/43, tenths of a second) shows minutes until 60 s remain.
  std::vector<uint8_t> cooldown = Id(pets_[1].id);
  cooldown.push_back(41), cooldown.resize(9, 0);
  PutU32(cooldown.data() + 5, 900);
  EXPECT_FALSE(Offer(43, cooldown));
  struct Step {
    uint32_t advance;
    const char* text;
  } steps[] = {{0, "1m"}, {30000, "1m"}, {1, "59"}, {58999, "1"}, {1000, "0"}};
  for (const Step& s : steps) {
    clock_.Advance(s.advance);
    EXPECT_EQ(bar_->CooldownText(pets_[1].id, 41), s.text) << s.advance;
  }
  // Pet B's cooldowns move up with it when pet A leaves.
  clock_.Advance(1000);
  EXPECT_FALSE(Offer(43, cooldown));
  bar_->RemovePet(pets_[0].id);
  EXPECT_EQ(bar_->PetId(0), pets_[1].id);
  EXPECT_TRUE(bar_->IsCooling(pets_[1].id, 41));
  EXPECT_EQ(bar_->CooldownText(pets_[1].id, 41), "1m");
  EXPECT_EQ(bar_->CooldownText(pets_[0].id, 41), "0");  // not in the bar

  // 78/41 for a pet outside the bar changes neither the bar nor the record.
  std::vector<uint8_t> autoCast = Id(pets_[0].id);
  autoCast.push_back(0x89), autoCast.push_back(0x13), autoCast.push_back(1);  // 5001, on
  EXPECT_FALSE(Offer(41, autoCast));
  EXPECT_EQ(a->AutoSkillCount(), 1);
  // For a pet in the bar both follow.
  std::vector<uint8_t> on = Id(pets_[1].id);
  on.push_back(0x8B), on.push_back(0x13), on.push_back(1);  // 5003
  EXPECT_FALSE(Offer(41, on));
  EXPECT_EQ(b->AutoSkillCount(), 1);
  EXPECT_EQ(b->AutoSkill(0), 5003);
  EXPECT_EQ(bar_->FindSkillEntry(pets_[1].id, 1)->autoCast, 1);

  // The team form's icons act on the fighting pet: a click switches auto-cast, a right press casts.
  PetRow row = TeamPanel::NewPetRow(pets_[1].id, 0);
  ASSERT_TRUE(TeamPanel::AddPetRow(row));
  Form* team = ui_->GetForm("team");
  ASSERT_NE(team, nullptr);
  team->Open(true);
  Frame();
  Component* icon = team->GetComponent("CWJN1");
  ASSERT_NE(icon, nullptr);
  desk_.Click(team->x + icon->x + 3, team->y + icon->y + 3);
  Frame();
  ASSERT_TRUE(AwaitRequests(40, 1));
  const gp::PetRequest toggle = Requests(40)[0];
  EXPECT_EQ(toggle.bodySize, 7u);
  EXPECT_EQ(toggle.petId, pets_[1].id);
  EXPECT_EQ(toggle.skillId, 5003);
  EXPECT_EQ(toggle.on, 0);  // it was on
  desk_.Button(team->x + icon->x + 3, team->y + icon->y + 3, true, SDL_BUTTON_RIGHT);
  Frame();
  desk_.Button(team->x + icon->x + 3, team->y + icon->y + 3, false, SDL_BUTTON_RIGHT);
  Frame();
  ASSERT_TRUE(AwaitRequests(42, 1));
  EXPECT_EQ(Requests(42)[0].bodySize, 6u);
  EXPECT_EQ(Requests(42)[0].skillId, 5003);

  // Release and 78/49 free the bar's rows.
  EXPECT_FALSE(Offer(25, Id(pets_[1].id)));
  EXPECT_EQ(bar_->PetCount(), 0);
}

TEST_F(PetStage, SummoningSetsThePetRecoveryThresholdsAndTheShownPetBringsItsModel) {
  // The monster types the program loads at its start.
  const bool ownTypes = !g_monsterTypes;
  if (ownTypes) g_monsterTypes = LoadCreatureList("data\\monster\\monlist.lst");
  ASSERT_NE(g_monsterTypes, nullptr);
  struct FreeTypes {
    bool own;
    ~FreeTypes() {
      if (own) FreeCreatureList(g_monsterTypes), g_monsterTypes = nullptr;
    }
  } freeTypes{ownTypes};
  GiveAll();
  SlaveTabs::ShowPage(0);
  menu_->SelectPet(2);  // the ghoul-shaped pet: a type with its own actions
  const SlaveRecord* shown = Pet(pets_[1].id);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(menu_->modelType(), static_cast<int32_t>(shown->appearance));
  EXPECT_NE(menu_->model(), nullptr);
  // An appearance that is no object type keeps the model it had.
  menu_->LoadModel(77);
  EXPECT_EQ(menu_->modelType(), static_cast<int32_t>(shown->appearance));

  ItemList* list = g_character->activeList;
  ASSERT_NE(list, nullptr);
  for (int rule = 4; rule < 8; ++rule) ASSERT_NE(list->m_rules[rule], nullptr) << rule;
  AutoFightMenu* autoplay = AutoFightMenu::Instance();
  const uint32_t hpPercent = autoplay ? static_cast<uint32_t>(autoplay->PetHpSlider()) : 75u;
  const uint32_t mpPercent = autoplay ? static_cast<uint32_t>(autoplay->PetMpSlider()) : 75u;
  menu_->SendIntoBattle();
  ASSERT_TRUE(AwaitRequests(14, 1));
  const uint32_t hp = hpPercent * static_cast<uint32_t>(shown->MaxHp()) / 100u;
  const uint32_t mp = mpPercent * static_cast<uint32_t>(shown->MaxMp()) / 100u;
  ASSERT_GT(hp, 0u);
  EXPECT_EQ(list->m_rules[4]->m_threshold, hp);
  EXPECT_EQ(list->m_rules[5]->m_threshold, hp);
  EXPECT_EQ(list->m_rules[6]->m_threshold, mp);
  EXPECT_EQ(list->m_rules[7]->m_threshold, mp);
}

TEST_F(PetStage, EquipmentTooltipTakesTheItemTooltipsNameTypeAndLevelRequirement) {
  const ItemTemplate* collar = FindItemTemplate(55301);
  ASSERT_NE(collar, nullptr);
  std::unique_ptr<ItemTip> tip(CreateItemTip(collar, ItemTipData()));
  ASSERT_NE(tip, nullptr);
  tip->m_expired = 1;
  tip->m_needLvl = 85;
  int r = 0, g = 0, b = 0;
  tip->NameColour(&r, &g, &b);
  char name[96];
  std::snprintf(name, sizeof name, "\x01(%d,%d,%d)%s", r, g, b, collar->Name);
  const std::string label = "\x01(255,255,255)" + tip->TypeLabel() + "\n";
  const std::string tail = "\x01(255,255,153)属性效果————————\n\x01(0,255,0)攻击能力    +9%\n";
  struct Case {
    int level;
    const char* need;
  } cases[] = {{84, "\x01(255,0,0)等级: 85   \n"}, {85, "\x01(255,255,255)等级: 85   \n"}};
  for (const Case& c : cases) {
    g_character->level = c.level;
    EXPECT_EQ(CwzhuangbeiMenu::EquipTipText(*tip, 2, 0, 9),
              std::string(name) + "(已过期)  " + label + "\x01(255,204,0)\x04!\x04!\n" + c.need + tail)
        << c.level;
  }
  // Not expired, no stars, no requirement: the lines are left out but the star line.
  tip->m_expired = 0;
  tip->m_needLvl = 0;
  EXPECT_EQ(CwzhuangbeiMenu::EquipTipText(*tip, 0, 1, 4),
            std::string(name) + "  " + label + "\x01(255,204,0)\n\x01(255,255,153)属性效果————————\n"
            "\x01(0,255,0)生命上限    +4%\n");
}

}  // namespace
