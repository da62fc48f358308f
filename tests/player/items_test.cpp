// Items without a server: the item record, the containers, sockets, time
// limits, the automatic-use rules and the tooltip texts, over a small item
// table written for each test.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/player/ItemTip.h"
#include "platform/sys/clock.h"
#include "tests/support/TempDir.h"
#include "tools/gamepeer/ItemMessages.h"

namespace {

namespace gp = gamepeer;

class Items : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFileSystem();
    dir_.Write("ItemClient.txt",
               "[a]\nName=剑\nID=10\nType=2\nSlot=1\nBindType=2\nNeedLvl=100\nItemColor=3\nFlag=1101\n"
               "AddAttrib=0|0|0|7|0|0|0|0|25\nJob=111111\nSex=2\nMaxDura=1000\n"
               "[b]\nName=迷剑\nID=11\nType=2\nSlot=1\nItemColor=4\nFlag=0000000000000000001\nJob=111111\nSex=2\n"
               "[c]\nName=药\nID=12\nType=28\nCanDup=1\nDupNum=20\nJob=111111\nSex=2\nDelayType=3\n"
               "[d]\nName=扩展包\nID=13\nType=0\nRMB=5\nJob=111111\nSex=2\n"
               "[e]\nName=六级石\nID=14\nType=31\nGroupID=6\nAddAttrib=0|0|0|3\nJob=111111\nSex=2\n"
               "[f]\nName=七级石\nID=15\nType=31\nGroupID=7\nAddBaseAttrib=0|2\nJob=111111\nSex=2\n"
               "[g]\nName=药二\nID=16\nType=28\nJob=111111\nSex=2\n"
               "[h]\nName=杂\nID=17\nType=0\nJob=111111\nSex=2\n"
               "[i]\nName=魂剑\nID=18\nType=2\nSlot=1\nBindType=3\nJob=111111\nSex=2\nAddAttrib=0|0|0|9\n");
    dir_.Write("OtherItemFlagConfig.txt", "[BindFlag]\n0=0\n1=0\n2=0010000000\n3=0010000000\n4=0\n[UnjudgeFlag]\n0=0000001\n");
    g_itemTemplates = ItemTemplateTable::Load("ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    g_itemTemplates->LoadFlags("OtherItemFlagConfig.txt");
    Character::Create();
  }
  void TearDown() override {
    Character::Destroy();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
    ShutdownFileSystem();
  }
  static gp::WireItem Wire(uint32_t serial, uint32_t templateId, uint16_t cell = 0, uint8_t place = 245) {
    gp::WireItem w;
    w.serial = serial, w.templateId = templateId, w.cell = cell, w.place = place;
    return w;
  }
  Item* Add(ItemList* list, const gp::WireItem& w) {
    std::vector<uint8_t> r = gp::WireItemBytes(w);
    return list->AddFromRecord(r.data(), r.size(), false);
  }
  std::string Tip(const Item* item, int mode = 0) {
    ItemTipData d;
    d.dura = item->m_dura, d.maxDura = item->m_maxDura, d.mode = mode, d.item = item;
    ItemTip* tip = CreateItemTip(item->m_template, d);
    std::string text = ItemTip::Unescape(tip->BuildText(false));
    delete tip;
    return text;
  }

  plat::ScopedFakeClock clock_{500000};
  testsupport::TempDir dir_;
};

TEST_F(Items, WireRecordFlagsAndChecks) {
  ItemList* bag = g_character->bag;
  gp::WireItem w = Wire(77, 10, 3);
  w.durability = 900, w.maxDurability = 1000, w.count = 4, w.demonLevel = 12, w.key1 = 5, w.key2 = 6;
  w.limit1 = 0;
  Item* item = Add(bag, w);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_serial, 77u);
  EXPECT_EQ(item->m_place, 245);
  EXPECT_EQ(item->m_dura, 900);
  EXPECT_EQ(item->m_count, 4);
  EXPECT_EQ(item->m_slot, 3);
  EXPECT_EQ(item->m_demonLevel, 12);
  EXPECT_EQ(bag->FindByValuePair(5, 6), item);
  EXPECT_NE(item->m_limit1, nullptr);  // a limit of 0 still counts
  EXPECT_EQ(item->m_limit2, nullptr);  // -1: none
  // Refused: the same serial, an unknown template, a place that is neither
  // an equipment place, the bag nor the warehouse, a short record.
  EXPECT_EQ(Add(bag, Wire(77, 10)), nullptr);
  EXPECT_EQ(Add(bag, Wire(78, 999)), nullptr);
  EXPECT_EQ(Add(bag, Wire(79, 10, 0, 16)), nullptr);
  std::vector<uint8_t> shortRecord = gp::WireItemBytes(Wire(80, 10));
  EXPECT_EQ(bag->AddFromRecord(shortRecord.data(), 42, false), nullptr);
  EXPECT_EQ(bag->Count(), 1);

  // Unidentified: flag 18 reads 1, the others come from the unjudged row.
  Item* foggy = Add(bag, Wire(81, 11, 4));
  EXPECT_EQ(foggy->GetFlag(18), 1);
  EXPECT_EQ(foggy->GetFlag(6), 1);
  EXPECT_EQ(foggy->GetFlag(0), 0);
  uint8_t block[69] = {};
  foggy->SetRecord69(block);
  EXPECT_EQ(foggy->GetFlag(6), 0);

  // Bound with kind 2: flags 0, 1, 8..10, 15..21, 24 stay the template's.
  const uint8_t bind[6] = {2, 0, 0, 0, 0, 0};
  EXPECT_EQ(item->GetFlag(3), 1);
  item->SetBind(bind, true);
  EXPECT_EQ(item->GetFlag(0), 1);  // kept
  EXPECT_EQ(item->GetFlag(1), 1);  // kept
  EXPECT_EQ(item->GetFlag(2), 1);  // from the bind row
  EXPECT_EQ(item->GetFlag(3), 0);  // from the bind row
  const char* why = nullptr;
  EXPECT_TRUE(item->CanSoulBind(&why));
  const uint8_t soul[6] = {3, 0, 0, 0, 0, 0};
  item->SetBind(soul, true);
  EXPECT_FALSE(item->CanSoulBind(&why));
  EXPECT_STREQ(why, "该物品已绑定");
  EXPECT_FALSE(bag->FindBySerial(81)->CanSoulBind(&why));
  EXPECT_STREQ(why, "该物品不能进行灵魂绑定");
}

TEST_F(Items, CellsWrapStacksAndTheRmbRule) {
  // A taken cell: the next free one, wrapping past the last cell.
  ItemSlots* cells = ItemSlots::Create(3, true);
  Item* a = Add(g_character->warehouse, Wire(1, 17, 2, 255));
  Item* b = Add(g_character->warehouse, Wire(2, 17, 2, 255));
  g_character->warehouse->m_slots->Clear();
  a->m_slot = 2, b->m_slot = 2;
  EXPECT_EQ(cells->Add(a), 2);
  EXPECT_EQ(cells->Add(b), 0);
  EXPECT_EQ(b->m_slot, 0);
  EXPECT_EQ(cells->GetAtSlot(0), b);
  EXPECT_EQ(cells->GetAtSlot(252), nullptr);
  ItemSlots::Free(cells);

  ItemList* bag = g_character->bag;
  bag->SetCapacity(3);
  Item* potion = Add(bag, Wire(10, 12, 0));
  potion->m_count = 20;  // a full stack
  Add(bag, Wire(11, 17, 1));
  Item* last = Add(bag, Wire(12, 17, 2));
  EXPECT_TRUE(bag->CanTake(12, false));  // beside a full stack of the same binding
  EXPECT_FALSE(bag->CanTake(17, false));
  EXPECT_EQ(bag->RoomFor(12, false), 0);
  // The RMB item widens the bag by one cell; taking it away gives the item
  // of the last usable cell a free cell.
  Item* rmb = Add(bag, Wire(13, 13, 3));
  EXPECT_EQ(bag->m_usable, 4);
  EXPECT_EQ(rmb->m_slot, 3);
  // The RMB item in cell 2 and another item in the last usable cell, 3.
  bag->m_slots->Remove(rmb);
  bag->m_slots->Remove(last);
  rmb->m_slot = 2, last->m_slot = 3;
  bag->m_slots->Add(rmb);
  bag->m_slots->Add(last);
  bag->Detach(rmb, true);
  EXPECT_EQ(bag->m_usable, 3);
  EXPECT_EQ(last->m_slot, 2);  // the first free cell
  EXPECT_EQ(bag->m_slots->GetAtSlot(3), nullptr);
  EXPECT_EQ(bag->CountByTemplate(12, false), 20);
  // Sorting: Type, then id, then serial, all descending.
  bag->SortSlots();
  EXPECT_EQ(bag->m_slots->GetAtSlot(0), bag->FindBySerial(10));  // Type 28 first
  EXPECT_EQ(bag->m_slots->GetAtSlot(1), last);
}

TEST_F(Items, SocketsOpenFillAndShift) {
  // Length 8: opened, empty.
  std::vector<uint8_t> head = {0, 0, 0, 0, 3, 0, 0, 0};
  GemSockets s;
  EXPECT_TRUE(s.Create(head.data(), head.size()));
  EXPECT_EQ(s.slots.m_opened, 3);
  EXPECT_EQ(s.slots.m_filled, 0);
  // Socket 5 of 3 opened stays empty; an opened count of 9 is held at 8.
  std::vector<uint8_t> rec = head;
  rec.insert(rec.end(), {5, 14, 0, 0, 0, 0, 14, 0, 0, 0});
  s.Create(rec.data(), rec.size());
  EXPECT_EQ(s.slots.GetGem(5), 0u);
  EXPECT_EQ(s.slots.m_gems[0], 14u);
  EXPECT_EQ(s.addAttrib[3], 3);
  rec[4] = 9;
  s.Create(rec.data(), rec.size());
  EXPECT_EQ(s.slots.m_opened, 8);
  EXPECT_FALSE(s.slots.Burrow());
  EXPECT_FALSE(s.slots.SetGem(8, 14));
  // Five filled: removing socket 0 moves 1 and 2 down and empties 2.
  EnchaseSlots e;
  e.m_opened = 5;
  for (int i = 0; i < 5; ++i) e.SetGem(i, 100 + i);
  EXPECT_EQ(e.RemoveGem(0), 100u);
  EXPECT_EQ(e.m_gems[0], 101u);
  EXPECT_EQ(e.m_gems[1], 102u);
  EXPECT_EQ(e.m_gems[2], 0u);
  EXPECT_EQ(e.m_gems[3], 103u);
  EXPECT_EQ(e.m_gems[4], 104u);
  EXPECT_EQ(e.m_filled, 4);
  // Written back: the filled sockets only.
  uint8_t out[64];
  size_t length = 0;
  e.Write(out, &length);
  EXPECT_EQ(length, 8u + 4 * 5);
}

TEST_F(Items, TimeLimits) {
  ItemTimers* timers = g_character->itemTimers;
  Item* item = Add(g_character->bag, Wire(5, 17));
  timers->SetLimit1(item, 200, false);
  clock_.Advance(100000);
  timers->SetLimit1(item, 150, false);  // counted from the first start
  EXPECT_EQ(item->Limit1Left(), 50);
  timers->SetLimit2(item, 30);
  timers->SetLimit2(item, 90);  // an existing second limit keeps its value
  EXPECT_EQ(item->m_limit2->m_limit, 30);
  timers->SetLimit2(item, 0);
  EXPECT_EQ(item->m_limit2, nullptr);
  // Place 247: marked when it runs out, never reported, then dropped.
  item->m_place = 247;
  timers->SetLimit1(item, -1, false);
  timers->SetLimit1(item, 0, false);
  for (int i = 0; i < 25; ++i) timers->Tick();
  EXPECT_EQ(item->m_expired, 1);
  EXPECT_EQ(item->m_limit1, nullptr);
  EXPECT_EQ(timers->Count(), 0);
  // A freed item's timer goes at the next check without touching it.
  timers->SetLimit1(item, 10, false);
  g_character->bag->Detach(item, false);
  Item::Free(item);
  for (int i = 0; i < 25; ++i) timers->Tick();
  EXPECT_EQ(timers->Count(), 0);
}

TEST_F(Items, AutoUseRules) {
  MapObj_Player hero;
  g_character->hero = &hero;
  g_character->vitals[1] = 50, g_character->vitals[2] = 100;
  ItemList* bag = g_character->bag;
  AutoUseRule* rule = bag->m_rules[2];
  rule->AddTemplate(16);
  rule->AddTemplate(12);
  EXPECT_EQ(rule->Try(50, bag), 1);  // neither potion held
  Add(bag, Wire(30, 12));            // only the second listed
  EXPECT_EQ(rule->Try(100, bag), 2);  // equal to the threshold: nothing
  EXPECT_EQ(g_character->itemUseLock, 0);
  EXPECT_EQ(rule->Try(50, bag), 0);
  EXPECT_EQ(g_character->itemUseLock, 1);
  g_character->itemUseLock = 0;
  clock_.Advance(5000);
  EXPECT_EQ(rule->Try(50, bag), 2);  // not more than 5 s yet
  clock_.Advance(1);
  // Its cooldown group runs: refused, and still a new interval begins.
  g_character->SetCooldown(2, 10000);  // DelayType 3 is group 2
  EXPECT_EQ(rule->Try(50, bag), 2);
  EXPECT_EQ(rule->m_lastUse, plat::TimeGetTime());
  EXPECT_EQ(g_character->itemUseLock, 0);
  // A fixed item of another template is never used.
  AutoUseSettingsRecord().serial[1] = 30;
  AutoUseSettingsRecord().templateId[1] = 16;
  clock_.Advance(20000);
  g_character->ExpireCooldowns();
  hero.m_hp = 10;
  bag->RunAutoUse(3);
  EXPECT_EQ(g_character->itemUseLock, 0);
  AutoUseSettingsRecord().templateId[1] = 12;
  bag->RunAutoUse(3);
  EXPECT_EQ(g_character->itemUseLock, 1);
  AutoUseSettingsRecord() = AutoUseSettings();
  g_character->hero = nullptr;
}

TEST_F(Items, TooltipTexts) {
  ItemList* bag = g_character->bag;
  // An unidentified item's name is white whatever its quality.
  Item* foggy = Add(bag, Wire(1, 11));
  EXPECT_EQ(Tip(foggy).rfind("\x01(255,255,255)迷剑", 0), 0u);
  EXPECT_NE(Tip(foggy).find("未鉴定"), std::string::npos);

  // Time left, second limit: 3600 s red minutes, 3601 yellow, 86400 hours.
  struct {
    int seconds;
    const char* text;
  } limits[] = {{3600, "\x01(255,0,0)还有60分钟解除灵魂绑定"},
                {3601, "\x01(255,255,0)还有1小时1秒解除灵魂绑定"},
                {86400, "\x01(255,255,0)还有24小时解除灵魂绑定"},
                {90061, "\x01(0,255,255)还有1天1小时1分钟1秒解除灵魂绑定"}};
  Item* plain = Add(bag, Wire(2, 17, 1));
  for (const auto& l : limits) {
    g_character->itemTimers->DropLimit2(plain);
    g_character->itemTimers->SetLimit2(plain, l.seconds);
    EXPECT_NE(Tip(plain).find(l.text), std::string::npos) << l.seconds;
  }

  // Soul binding: not yet bound, then bound with 150 minutes to go.
  Item* soul = Add(bag, Wire(3, 18, 2));
  EXPECT_NE(Tip(soul).find("灵魂绑定(未绑定)"), std::string::npos);
  const uint8_t bind[6] = {3, 0, 150, 0, 0, 0};
  soul->SetBind(bind, true);
  EXPECT_NE(Tip(soul).find("灵魂绑定(已绑定)\n解绑需要2小时"), std::string::npos);

  // A potion's stock; a weapon's durability in hundreds.
  gp::WireItem pw = Wire(4, 12, 3);
  pw.durability = 250, pw.maxDurability = 3;
  EXPECT_NE(Tip(Add(bag, pw)).find("\x01(255,255,255)储量: 30250"), std::string::npos);
  gp::WireItem sw = Wire(5, 10, 4);
  sw.durability = 0, sw.maxDurability = 1000, sw.demonLevel = 12;
  Item* sword = Add(bag, sw);
  std::string swordTip = Tip(sword);
  EXPECT_NE(swordTip.find("\x01(255,0,0)耐久: 0/10"), std::string::npos);
  sword->m_dura = 120;
  EXPECT_NE(Tip(sword).find("\x01(255,255,255)耐久: 2/10"), std::string::npos);
  // Demonize 12 on this weapon: 1.2^2 x 11 x 3 x 1.625.
  EXPECT_EQ(EquipItemTip::DemonizeValue(sword->m_template, 12), 77);
  EXPECT_NE(swordTip.find("伤害穿透: +77"), std::string::npos);

  // Gems of grades 6 and 7: 3 + 9 = 12 percent on the weapon's values.
  std::vector<uint8_t> rec = {0, 0, 0, 0, 3, 0, 0, 0, 0, 14, 0, 0, 0, 1, 15, 0, 0, 0};
  sword->SetSockets(rec.data(), rec.size());
  EXPECT_EQ(EquipItemTip::GemSetBonus(sword->m_sockets.get()), 12);
  std::string gems = Tip(sword);
  EXPECT_NE(gems.find("六级石 "), std::string::npos);
  EXPECT_NE(gems.find("<未镶嵌>"), std::string::npos);
  EXPECT_NE(gems.find("+12%"), std::string::npos);

  // An engraved text shows as it was sent, format characters and all.
  uint8_t engraving[44] = {};
  engraving[0] = 2, engraving[12] = 55;
  std::memcpy(engraving + 24, "%s%n%%", 6);
  sword->SetRecord44(engraving);
  std::string engraved = Tip(sword);
  EXPECT_NE(engraved.find("已刻铭【%s%n%%】"), std::string::npos);
  EXPECT_NE(engraved.find("抵抗晕眩5.5%"), std::string::npos);

  // Long texts grow instead of stopping at a buffer's size.
  std::string longName(3000, 'x');
  ItemTipData d;
  d.item = sword;
  ItemTip* tip = CreateItemTip(sword->m_template, d);
  tip->m_name = longName;
  EXPECT_NE(tip->BuildText(false).find(longName), std::string::npos);
  delete tip;
}

TEST_F(Items, AuraLevelsFromTheExperienceTable) {
  std::vector<uint8_t> file;
  auto block = [&](uint16_t id, std::vector<std::pair<uint8_t, uint32_t>> levels) {
    file.push_back(static_cast<uint8_t>(id));
    file.push_back(static_cast<uint8_t>(id >> 8));
    file.push_back(static_cast<uint8_t>(levels.size()));
    for (auto& l : levels) {
      std::vector<uint8_t> r(80, 0);
      r[0] = l.first;
      r[4] = static_cast<uint8_t>(l.second);
      r[8] = l.first;  // the block's first byte
      file.insert(file.end(), r.begin(), r.end());
    }
  };
  block(10, {{0, 0}, {1, 50}, {2, 90}});
  block(11, {{0, 0}, {1, 7}});  // cut short below: dropped
  file.resize(file.size() - 10);
  dir_.Write("aura.dat", std::string(file.begin(), file.end()));
  ItemExpExtendConfig::Free();
  ItemExpExtendConfig* table = ItemExpExtendConfig::Instance();
  ASSERT_TRUE(table->Load("aura.dat"));
  EXPECT_EQ(table->TemplateCount(), 1u);
  Item* item = Add(g_character->bag, Wire(1, 10));
  item->SetSpiritLevel(1, 20, false);
  EXPECT_EQ(item->m_aura->m_nextNeed, 90u);
  EXPECT_EQ(item->m_aura->m_block[0], 1);
  item->SetSpiritLevel(2, 95, true);
  EXPECT_EQ(item->m_aura->m_nextNeed, 0u);  // the highest level
  EXPECT_EQ(item->m_aura->m_value, 95u);
  ItemExpExtendConfig::Free();
}

}  // namespace

// A hovered item's text is built once and kept while nothing it is built
// from changes; any change of the item, the character, the worn pieces or a
// time left builds it again, and the kept text is always the fresh one.
TEST_F(Items, TooltipTextKeptUntilItsInputsChange) {
  ItemList* bag = g_character->bag;
  gp::WireItem sw = Wire(40, 10, 0);
  sw.durability = 500, sw.maxDurability = 1000;
  Item* sword = Add(bag, sw);
  Item* other = Add(bag, Wire(41, 18, 1));
  g_character->level = 90;
  auto shown = [&](const Item* item, bool comparison) {
    ItemTipData d;
    d.dura = item->m_dura, d.maxDura = item->m_maxDura, d.item = item;
    ItemTip* tip = CreateItemTip(item->m_template, d);
    std::string text = tip->ShownText(comparison);
    std::string fresh = ItemTip::Unescape(tip->BuildText(comparison));
    delete tip;
    EXPECT_EQ(text, fresh);
    return text;
  };
  shown(sword, false);
  uint64_t built = ItemTipTextsBuilt();
  for (int frame = 0; frame < 5; ++frame) shown(sword, false);
  EXPECT_EQ(ItemTipTextsBuilt(), built) << "an unchanged hover builds nothing";

  const uint8_t sockets[] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 14, 0, 0, 0};
  uint8_t engraving[44] = {};
  engraving[0] = 3, engraving[12] = 20;
  const uint8_t bind[6] = {2, 0, 0, 0, 0, 0};
  uint8_t stars[45] = {};
  stars[0] = 3;
  uint8_t block[69] = {};
  block[12 + 6] = 5;
  ItemList* worn = g_character->activeList;
  Item* piece = Item::Create();
  piece->m_templateId = 18;
  piece->m_template = FindItemTemplate(18);
  struct {
    const char* change;
    std::function<void()> apply;
    bool comparison;
  } changes[] = {
      {"durability", [&] { sword->m_dura = 480; }, false},
      {"sockets", [&] { sword->SetSockets(sockets, sizeof sockets); }, false},
      {"a gem put in", [&] { sword->SetSocketGem(1, 15); }, false},
      {"engraving", [&] { sword->SetRecord44(engraving); }, false},
      {"binding", [&] { sword->SetBind(bind, true); }, false},
      {"stars", [&] { sword->SetAttributes(2, stars); }, false},
      {"identification", [&] { sword->SetRecord69(block); }, false},
      {"demon level", [&] { sword->m_demonLevel = 3; }, false},
      {"time limit set", [&] { g_character->itemTimers->SetLimit2(sword, 7200); }, false},
      {"a second of it gone", [&] { clock_.Advance(1000); for (int i = 0; i < 25; ++i) g_character->itemTimers->Tick(); }, false},
      {"character level", [&] { g_character->level = 100; }, false},
      {"character job", [&] { g_character->job = 2; }, false},
      {"character sex", [&] { g_character->sex = 1; }, false},
      {"comparison mark", [] {}, true},
      {"a worn piece", [&] { worn->m_equip[1] = piece; }, true},
  };
  for (const auto& c : changes) {
    c.apply();
    built = ItemTipTextsBuilt();
    shown(sword, c.comparison);
    EXPECT_EQ(ItemTipTextsBuilt(), built + 1) << c.change;
    shown(sword, c.comparison);
    EXPECT_EQ(ItemTipTextsBuilt(), built + 1) << c.change << ", shown again";
  }
  worn->m_equip[1] = nullptr;
  Item::Free(piece);

  // Moving between two items keeps both texts; a reloaded table keeps none.
  shown(other, false);
  built = ItemTipTextsBuilt();
  shown(sword, false), shown(other, false), shown(sword, false);
  EXPECT_EQ(ItemTipTextsBuilt(), built);
  g_itemTemplates->suits.Load("SuitClient.txt");
  shown(sword, false);
  EXPECT_EQ(ItemTipTextsBuilt(), built + 1);
}
