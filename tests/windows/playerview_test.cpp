// The two inspection windows in the running game stage on the sample
// interface: the equipment view asked for through the player menu and filled
// by the scripted server's 73/28 and detail messages, and the player
// inspection filled by 148/0..3; both read back through their forms and
// answered through real clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/data/Cloth.h"
#include "client/src/data/skillList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/core/PtrArray.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/chat/ViewEquipMenu.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/social/JiaoyichakanMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/PlayerViewMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace {

namespace gp = gamepeer;

constexpr uint32_t kNeighbour = 61;  // stands beside the hero
constexpr uint32_t kStranger = 62;   // on another map

class Inspection : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt");
    g_clothTables = ClothTables::Load();
    EnterMapOne();
    Appear(kHeroId, 1200, 900, "勇者", "");
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    Appear(kNeighbour, 1260, 900, "柳若", "青龙会");
    view_ = g_mainMenu->viewEquipMenu;
    sheet_ = g_mainMenu->jiaoyichakanMenu;
    ASSERT_NE(view_->form, nullptr);
    ASSERT_NE(sheet_->form, nullptr);
  }
  void TearDown() override {
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
    FreeSkillTable(g_skillTable);
    g_skillTable = nullptr;
    ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
  }
  void Appear(uint32_t id, uint16_t x, uint16_t y, const std::string& name, const std::string& family) {
    gp::PlayerRecord r;
    r.id = id, r.x = x, r.y = y;
    ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(r)));
    gp::PlayerDetails d;
    d.id = id, d.level = 30, d.name = name, d.familyName = family, d.familyId = family.empty() ? 0 : 7;
    ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  }
  void Click(Form* f, const char* name, int button = 1) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    const int x = f->x + c->x + 3, y = f->y + c->y + 3;
    desk_.Move(x, y);
    desk_.Frame();
    desk_.Button(x, y, true, button);
    desk_.Frame();
    desk_.Button(x, y, false, button);
    desk_.Frame();
  }
  std::string Caption(Form* f, const char* name) {
    Component* c = f->GetComponent(name);
    return c ? c->Caption() : "<none>";
  }
  // The server's answer: the player's items, then one attribute block.
  void ShowEquipment(uint32_t id, const std::vector<gp::ViewedItem>& items, int claimed = -1) {
    gp::EquipmentView v;
    v.playerId = id, v.job = 2, v.sex = 0, v.name = "柳若", v.items = items, v.claimedCount = claimed;
    ASSERT_TRUE(Deliver(73, 28, gp::EquipmentViewBody(v)));
  }
  void Enhance(uint32_t id, uint8_t place, uint8_t level) {
    ASSERT_TRUE(Deliver(73, 30, gp::ViewedAttributesBody(id, place, level)));
  }

  ViewEquipMenu* view_ = nullptr;
  JiaoyichakanMenu* sheet_ = nullptr;
};

TEST_F(Inspection, ThePlayerMenuAsksAndTheEquipmentViewShowsTheAnswer) {
  // The player menu on the neighbour's portrait: "see" asks for the equipment.
  ObjInfoMenu* target = ObjInfoMenu::Instance();
  MapObj* neighbour = GameStage::CurrentMap()->FindObject(1, kNeighbour);
  ASSERT_NE(neighbour, nullptr);
  ObjInfoMenu::Select(neighbour);
  Click(target->form, "head", 3);
  Form* pop = ui_->GetForm("pop");
  ASSERT_TRUE(pop && pop->open);
  Click(pop, "see");
  gp::Frame asked;
  ASSERT_TRUE(AwaitFrame(73, 31, 5000, &asked));
  EXPECT_EQ(asked.body, (std::vector<uint8_t>{kNeighbour, 0, 0, 0}));

  // Three records claimed as five (held to the three); place 16 and an
  // unknown template are skipped.
  ShowEquipment(kNeighbour, {{5, 1001, 4200, 5000, 1}, {2, 1050, 3000, 3000, 1}, {16, 1001, 1, 1, 1}}, 5);
  ASSERT_TRUE(view_->form->open);
  EXPECT_EQ(Caption(view_->form, "nametext"), "柳若");
  EXPECT_EQ(Caption(view_->form, "idtext"), std::to_string(kNeighbour));
  EXPECT_EQ(Caption(view_->form, "guanjietext"), "平民");
  EXPECT_EQ(Caption(view_->form, "familytext"), "青龙会");
  ASSERT_NE(view_->items[4], nullptr);
  EXPECT_EQ(view_->items[4]->m_templateId, 1001u);
  EXPECT_EQ(view_->items[4]->m_dura, 4200);
  ASSERT_NE(view_->items[1], nullptr);
  int held = 0;
  for (Item* item : view_->items) held += item != nullptr;
  EXPECT_EQ(held, 2);
  EXPECT_EQ(view_->BadgeName(), "mb_static_wx.spr");
  EXPECT_EQ(view_->PortraitName(), "bt_tx_woman_2.spr");
  EXPECT_EQ(ViewEquipMenu::ViewedObject(kNeighbour), neighbour);

  // The glow from an enhancement sum of 80, not 79.
  Enhance(kNeighbour, 5, 40);
  Enhance(kNeighbour, 2, 39);
  EXPECT_EQ(view_->EnhanceSum(), 79);
  EXPECT_FALSE(view_->GlowShown());
  EXPECT_FALSE(view_->Update());
  Enhance(kNeighbour, 2, 40);
  EXPECT_EQ(view_->EnhanceSum(), 80);
  EXPECT_TRUE(view_->GlowShown());
  // A detail for an empty place or a place out of range changes nothing.
  Enhance(kNeighbour, 3, 90);
  Enhance(kNeighbour, 0, 90);
  EXPECT_EQ(view_->EnhanceSum(), 80);
  ui_->Draw();

  // A player off the map: rank and family unknown, the equipment listed;
  // the details still coming for the neighbour are ignored.
  ShowEquipment(kStranger, {{1, 1001, 10, 10, 1}});
  EXPECT_EQ(Caption(view_->form, "guanjietext"), "未知");
  EXPECT_EQ(Caption(view_->form, "familytext"), "未知");
  ASSERT_NE(view_->items[0], nullptr);
  EXPECT_EQ(view_->items[4], nullptr);
  Enhance(kNeighbour, 1, 90);
  EXPECT_EQ(view_->EnhanceSum(), 0);
  Enhance(kStranger, 1, 9);
  EXPECT_EQ(view_->EnhanceSum(), 9);
  EXPECT_EQ(ViewEquipMenu::ViewedObject(kStranger), nullptr);

  // "close" forgets the player.
  Click(view_->form, "close");
  EXPECT_FALSE(view_->form->open);
  EXPECT_EQ(view_->playerId, 0u);
  EXPECT_EQ(view_->items[0], nullptr);
}

TEST_F(Inspection, TheEquipmentViewBoundsNameAndCountToTheMessage) {
  // A name filling its 32 bytes without a terminator, a count of 255 over
  // one record, and a detail message cut short.
  gp::EquipmentView v;
  v.playerId = kNeighbour, v.name = std::string(32, 'A'), v.rawName = true, v.claimedCount = 255;
  v.items = {{7, 1001, 1, 1, 1}};
  ASSERT_TRUE(Deliver(73, 28, gp::EquipmentViewBody(v)));
  EXPECT_EQ(Caption(view_->form, "nametext"), std::string(32, 'A'));
  ASSERT_NE(view_->items[6], nullptr);
  ASSERT_TRUE(Deliver(73, 113, {kNeighbour, 0, 0, 0}));
  ASSERT_TRUE(Deliver(73, 113, gp::ViewedGrowthBody(kNeighbour, 7, 5)));
  ASSERT_NE(view_->items[6]->m_pullulate, nullptr);
  EXPECT_EQ(view_->items[6]->m_pullulate->score, 5);
}

gp::InspectionPage Page(const std::string& name, uint32_t id) {
  gp::InspectionPage p;
  p.name = name, p.id = id, p.job = 3, p.country = 2, p.level = 45, p.money = 1234567, p.sex = 1;
  p.unlockedCells = 84, p.unlockedPets = 3, p.str = 40, p.hp = 2400, p.exp = 52000, p.expMax = 90000;
  return p;
}

gp::WireItem BagItem(uint32_t serial, uint16_t cell, uint32_t templateId = 1008) {
  gp::WireItem i;
  i.serial = serial, i.place = 245, i.templateId = templateId, i.cell = cell, i.count = 3;
  return i;
}

TEST_F(Inspection, ThePlayerSheetKeepsWhatFollowsItsPageUntilTheNextInspection) {
  ASSERT_TRUE(Deliver(148, 0, gp::InspectionPageBody(Page("李飞", 1002))));
  Form* f = sheet_->form;
  ASSERT_TRUE(FrameUntil([&] { return f->open; }));
  EXPECT_EQ(Caption(f, "name"), "李飞");
  EXPECT_EQ(Caption(f, "id2"), "1002");
  EXPECT_EQ(Caption(f, "country"), "万梁");
  EXPECT_EQ(Caption(f, "zy"), "道");
  EXPECT_EQ(Caption(f, "money"), "1,234,567");
  EXPECT_EQ(Caption(f, "str"), "40");
  EXPECT_EQ(sheet_->hp, 2400u);
  EXPECT_EQ(sheet_->expMax, 90000u);

  // Items after the page are kept: a sword worn, bag slot 251 kept, slot
  // 252 refused (never wrapped onto slot 0); five claimed, four carried.
  gp::WireItem sword;
  sword.serial = 1, sword.place = 5, sword.templateId = 1001;
  ASSERT_TRUE(Deliver(148, 1, gp::InspectionItemsBody({sword, BagItem(2, 251), BagItem(3, 252), BagItem(4, 3)}, 5)));
  EXPECT_TRUE(f->open);
  ASSERT_NE(sheet_->equipment[4], nullptr);
  ASSERT_NE(sheet_->BagItem(251), nullptr);
  EXPECT_EQ(sheet_->BagItem(251)->m_serial, 2u);
  EXPECT_EQ(sheet_->BagItem(0), nullptr);
  EXPECT_NE(sheet_->BagItem(3), nullptr);
  EXPECT_EQ(sheet_->bag->GetCount(), 2);

  // Page 6, cell 42 shows bag slot 251.
  Click(f, "bpage6a");
  EXPECT_EQ(sheet_->page, 5);
  EXPECT_EQ(sheet_->SlotOfCell(42), 251);
  ui_->Draw();

  // Pets: three claimed, one carried. Skills: 8001 at level 12.
  ASSERT_TRUE(Deliver(148, 2, gp::InspectionPetsBody({{"小狼", 3000}}, 3)));
  EXPECT_EQ(sheet_->pets->count, 1);
  gp::LearnedSkillEntry s;
  s.number = 1, s.skillId = 8001, s.proficiency = 12;
  ASSERT_TRUE(Deliver(148, 3, gp::InspectionSkillsBody({s, s})));
  ASSERT_NE(sheet_->FindSkill(8001), nullptr);
  EXPECT_EQ(sheet_->FindSkill(8001)->progress, 12u);
  EXPECT_EQ(sheet_->skills.size(), 1u);
  ui_->Draw();

  // A later sub goes on down the chain and changes nothing here.
  ASSERT_TRUE(Deliver(148, 7, {1, 2, 3, 4}));
  EXPECT_TRUE(f->open);
  EXPECT_EQ(sheet_->bag->GetCount(), 2);

  // A new inspection clears the old one first.
  ASSERT_TRUE(Deliver(148, 0, gp::InspectionPageBody(Page("张青", 1003))));
  EXPECT_EQ(Caption(f, "name"), "张青");
  EXPECT_EQ(sheet_->equipment[4], nullptr);
  EXPECT_EQ(sheet_->bag->GetCount(), 0);
  EXPECT_EQ(sheet_->pets->count, 0);
  EXPECT_TRUE(sheet_->skills.empty());
  EXPECT_EQ(sheet_->page, 0);
  ASSERT_TRUE(FrameUntil([&] { return f->open; }));

  Click(f, "close");
  EXPECT_FALSE(f->open);
  EXPECT_EQ(sheet_->shown, 0u);
}

}  // namespace
