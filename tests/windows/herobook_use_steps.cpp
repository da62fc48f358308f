// The book check's item use steps: the hero's potions used as the client
// uses them (a double click in the bag, the shortcut bar's key, the
// automatic rules of the main bar's potion box and of auto-play), a use the
// world refuses, a pet's potion; and the sample's shortcut bar at the entry.
#include <algorithm>
#include <string>

#include "client/src/map/mapPlayer.h"
#include "client/src/net/TCPClient.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/GuideMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PetMessages.h"

namespace herobook {

namespace gp = gamepeer;

// Its own namespace: the groups' files are compiled together, and these
// helpers' names hide any of theirs.
namespace usesteps {
constexpr uint32_t kPotionBox = 1007;     // 回春丹: restores 50 HP
constexpr uint32_t kWoundPotion = 32001;  // 金创药 of auto-play: restores 1000 HP
constexpr uint32_t kPetPotion = 32701;    // 宠物金创药
constexpr uint32_t kHeroId = 7;

// What a restoring use makes of the HP: raised, never above the maximum.
std::string Raised(const Held& before, const Held& after, int by) {
  const int expected = std::min(before.hp + by, before.maxHp);
  return Expect(after.hp == expected && after.maxHp == before.maxHp,
                "HP " + std::to_string(after.hp) + "/" + std::to_string(after.maxHp) + ", not " +
                    std::to_string(expected) + "/" + std::to_string(before.maxHp));
}

// Lets the client send what the player's action makes it send, then waits
// until the world has answered all of it and the client has taken the answers.
bool ClientSends(WorldStage& w, const std::function<void()>& act) {
  const size_t before = w.peer().Received().size();
  act();
  g_tcpClient->flush();
  return w.Until([&] {
    const size_t got = w.peer().Received().size();
    return got > before && w.world_.handled() >= got;
  }, 8000);
}

// The world wounds the hero down to that HP (as a blow does, 64/13).
bool Wound(WorldStage& w, int32_t hp) {
  return w.peer().Send(64, 13, gp::IdValue(kHeroId, hp)) && w.Until([&] { return g_character->vitals[1] == hp; });
}

// A double click on the item's cell of the open bag.
bool DoubleClickInBag(WorldStage& w, uint32_t serial) {
  Item* item = g_character->bag ? g_character->bag->FindBySerial(serial) : nullptr;
  BagMenu::OpenMain();
  Form* bag = w.ui_->GetForm("bag");
  Component* cell = item && bag ? bag->GetComponent(std::to_string(item->m_slot + 1).c_str()) : nullptr;
  if (!cell) return false;
  bag->alpha = 255;
  const int x = bag->x + cell->x + 12, y = bag->y + cell->y + 12;
  // The last double click's time is over: the first click starts a new one.
  w.clock_.Advance(BagMenu::kDoubleClickMs + 1);
  return ClientSends(w, [&] {
    for (int click = 0; click < 2; ++click) {
      w.desk_.Click(x, y);
      w.Until([] { return true; }, 10);
    }
    w.Until([] { return true; }, 10);
  });
}

// The 73/2 the client has sent so far.
size_t Uses(WorldStage& w) { return gp::CountFrames(w.peer().Received(), 73, 2); }

// Half a second on the fake clock and a frame, in which the automatic
// rules run; a use they sent answered (the world lets the next one go with
// 73/97 after its answer) and taken by the client.
bool HalfSecond(WorldStage& w) {
  w.clock_.Advance(501);
  w.Until([] { return true; }, 10);
  g_tcpClient->flush();
  return w.Until([] { return !g_character->itemUseLock; }, 8000);
}

// The HP potion of the main bar's box and of the basic auto-play window
// (one setting): the character's automatic rule uses it, every half second
// while the HP is below the box's percentage. The uses asked for in five
// seconds go into *asked; the setting is cleared afterwards.
bool RunHpRule(WorldStage& w, uint32_t templateId, uint32_t serial, int percent, size_t* asked) {
  AutoFightMenu* menu = g_mainMenu ? g_mainMenu->autoFightMenu : nullptr;
  if (!menu) return false;
  SystemConfig::Instance()->autoRedPos = static_cast<uint8_t>(percent);
  menu->hpPotionTemplate = static_cast<int>(templateId), menu->hpPotionSerial = static_cast<int>(serial);
  const size_t before = Uses(w);
  bool ok = true;
  for (int step = 0; step < 10 && ok; ++step) ok = HalfSecond(w);
  menu->hpPotionTemplate = menu->hpPotionSerial = -1;
  ok = ok && w.Until([] { return true; });
  *asked = Uses(w) - before;
  return ok;
}

bool Printed(const char* text) {
  for (const SystemLine& l : ChatSystem::SystemLines())
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

std::vector<Step> Steps() {
  std::vector<Step> steps;
  // The hero is free again: the last group's service ends (the close of
  // the NPC's windows, 65/12 {0}) and its guided walk too (the world ends
  // it at the route's end, 64/144 {0}), so that he may use his things.
  steps.push_back({"the hero leaves the last service and the guided walk",
                   [](WorldStage& w) {
                     return w.Request(65, 12, {0}) && w.peer().Send(64, 144, gp::GuidedMoveBody(false)) &&
                            w.Until([] { return g_character->hero->m_state == 0 && !g_character->guidedMove; });
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(Describe(before) == Describe(after), "leaving changed the hero");
                   }});
  steps.push_back({"a blow leaves the hero 10 HP", [](WorldStage& w) { return Wound(w, 10); },
                   [](const Held&, const Held& after) { return Expect(after.hp == 10, "HP not 10"); }});
  // The bag's double click: one 回春丹 is taken and heals 50.
  steps.push_back({"a potion used from the bag",
                   [](WorldStage& w) { return DoubleClickInBag(w, gp::kWorldPotionSerial); },
                   [](const Held& before, const Held& after) {
                     return Raised(before, after, 50) +
                            Expect(BagCount(after, kPotionBox) + 1 == BagCount(before, kPotionBox), " no potion taken");
                   }});
  // The bar's first slot (its key): the heal stops at the maximum.
  steps.push_back({"a potion used from the shortcut bar",
                   [](WorldStage& w) { return ClientSends(w, [] { ShortCutMenu::UseSlot(0, 1, 0); }); },
                   [](const Held& before, const Held& after) {
                     return Expect(before.hp + 50 > before.maxHp, "the step needs a hero less than 50 below full") +
                            Raised(before, after, 50) +
                            Expect(BagCount(after, kPotionBox) + 1 == BagCount(before, kPotionBox), " no potion taken");
                   }});
  // An item the hero no longer carries (gone before the client heard of
  // it): refused with "包裹中无此物品", nothing changes, the next use may go.
  steps.push_back({"a use of an item the hero does not carry is refused",
                   [](WorldStage& w) {
                     std::vector<uint8_t> b(5, 0);
                     PutU32(b.data(), 9999);
                     return w.Request(73, 2, b) && Printed("包裹中无此物品") && !g_character->itemUseLock;
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(Describe(before) == Describe(after), "the refusal changed the hero");
                   }});
  // The main bar's HP box: its rule asks every half second while the HP is
  // below the box's percentage; answered, the hero rises over it and the
  // asking stops.
  steps.push_back({"the main bar's potion box heals the hero over its percentage, then rests",
                   [](WorldStage& w) {
                     size_t asked = 0;
                     if (!Wound(w, 10) || !RunHpRule(w, kPotionBox, gp::kWorldPotionSerial, 80, &asked)) return false;
                     EXPECT_EQ(asked, 2u) << "10 HP, 60, then 100: two uses and no more";
                     return asked == 2;
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(after.hp == after.maxHp, "the hero is not whole") +
                            Expect(BagCount(after, kPotionBox) + 2 == BagCount(before, kPotionBox), " not two potions taken");
                   }});
  // The stack of 回春丹 left, one after another: the last goes (73/3).
  steps.push_back({"the last potion of a stack",
                   [](WorldStage& w) {
                     const uint32_t serial = w.book().FindItem(kPotionBox);
                     gp::HeroBook::Item stack;
                     if (!w.book().InBag(serial, &stack)) return false;
                     for (int i = 0; i < stack.count; ++i)
                       if (!Wound(w, 1) || !DoubleClickInBag(w, serial)) return false;
                     return !w.book().HasItem(serial) && !g_character->activeList->FindBySerial(serial);
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(BagCount(before, kPotionBox) > 0 && BagCount(after, kPotionBox) == 0,
                                   "the potions were not all taken");
                   }});
  // Auto-play: its scarecrow's first blow leaves the hero 300 of 1000 HP;
  // its HP potion (金创药) is used by the same rule and one is taken.
  steps.push_back({"auto-play's demonstration gives its potions",
                   [](WorldStage& w) {
                     return w.Say("演示 挂机") && w.book().InBag(gp::AutoplayScene::kHpPotionSerial);
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(BagCount(after, kWoundPotion) == BagCount(before, kWoundPotion) + 20, "no 金创药 given");
                   }});
  steps.push_back({"a scarecrow wounds the hero",
                   [](WorldStage& w) {
                     std::vector<uint8_t> b(4);
                     PutU32(b.data(), gp::AutoplayScene::kFirstMonster);
                     return w.Request(65, 15, b) &&
                            w.Until([] { return g_character->vitals[1] == gp::AutoplayScene::kWoundedHp; });
                   },
                   [](const Held&, const Held& after) {
                     return Expect(after.hp == gp::AutoplayScene::kWoundedHp, "the hero is not wounded");
                   }});
  steps.push_back({"auto-play's potion",
                   [](WorldStage& w) {
                     size_t asked = 0;
                     return RunHpRule(w, kWoundPotion, gp::AutoplayScene::kHpPotionSerial, 50, &asked) && asked == 1;
                   },
                   [](const Held& before, const Held& after) {
                     return Raised(before, after, 1000) +
                            Expect(BagCount(after, kWoundPotion) + 1 == BagCount(before, kWoundPotion), " no 金创药 taken");
                   }});
  // A pet's potion heals the pet in battle and one is taken.
  steps.push_back({"a pet's potion",
                   [](WorldStage& w) {
                     const uint32_t pet = gp::PetScene::SamplePets(kHeroId)[0].id;
                     if (!w.Say("演示 宠物") || !w.book().pets().count(pet)) return false;
                     std::vector<uint8_t> b(4);
                     PutU32(b.data(), pet);
                     return w.Request(78, 14, b) && ClientSends(w, [] {
                              g_character->UseItem(gp::AutoplayScene::kPetHpPotionSerial, 1);
                            });
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(BagCount(after, kPetPotion) + 1 == BagCount(before, kPetPotion), "no pet potion taken");
                   }});
  return steps;
}

class SampleShortcutBar : public WorldStage {};

// The bar's first slot shows what the bag cell of the first potion box
// shows: its count and, in its tooltip, its stock. A slot by template shows
// the bag's total of the template and the template's own tooltip (no
// stock); one by serial that item's count and tooltip.
TEST_F(SampleShortcutBar, ThePotionOnTheBarShowsWhatItsBagCellShows) {
  StartWorld();
  ASSERT_TRUE(Enter(7));
  ShortCutMenu* bar = ShortCutMenu::Current();
  ASSERT_NE(bar, nullptr);
  const ShortcutEntry* slot = bar->GetEntry(0, 0);
  ASSERT_NE(slot, nullptr);
  const Item* cell = g_character->activeList->FindBySerial(gp::kWorldPotionSerial);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->m_templateId, kPotionBox);
  auto stock = [](const Item* i) { return i->m_maxDura * 10000 + i->m_dura; };
  int shownCount = -1, shownStock = -1;
  if (slot->kind == kShortcutTemplate && slot->id == kPotionBox) {
    shownCount = g_character->activeList->CountByTemplate(kPotionBox, true);
    shownStock = 0;  // the template's tooltip: no instance, no stock
  } else if (slot->kind == kShortcutSerial) {
    const Item* item = g_character->activeList->FindBySerial(slot->id);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->m_templateId, kPotionBox);
    shownCount = item->m_count, shownStock = stock(item);
  }
  EXPECT_EQ(shownCount, cell->m_count) << "the bar's count";
  EXPECT_EQ(shownStock, stock(cell)) << "the bar's stock";
}

}  // namespace usesteps

std::vector<Step> UseSteps() { return usesteps::Steps(); }

}  // namespace herobook
