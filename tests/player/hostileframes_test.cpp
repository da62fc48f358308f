// Frames whose values would overflow the client's arithmetic, sent by the
// scripted server into the running game stage: each value is clamped where
// it is stored (or the frame changes nothing), and the client keeps
// answering. The sanitizer build turns any overflow left into a failure.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/player/ItemList.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/LotteryMenus.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/social/MasterMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/SkillMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes U32s(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

class HostileFrames : public testsupport::GameHarness {};

JiangliMenu* Wheel() { return static_cast<JiangliMenu*>(g_character->npcMenus[NpcMenuHolder::kJiangliSlot]); }
XingyunMenu* Dice() { return static_cast<XingyunMenu*>(g_character->npcMenus[NpcMenuHolder::kXingyunSlot]); }
Form* LotteryForm(const char* name) { return InterfaceManager::Instance()->GetForm(name); }
Bytes Opening(size_t size, uint8_t kind) {
  Bytes b(size, 0);
  b[0] = kind;
  return b;
}
// The wheel has stopped where it was and can be closed; the holder then
// closes its windows, so that the next row can open another.
void WheelStoppedAtOnce() {
  ASSERT_NE(Wheel(), nullptr);
  EXPECT_EQ(Wheel()->state, 2);
  EXPECT_TRUE(LotteryForm("jiangli")->open);
  EXPECT_TRUE(LotteryForm("jiangli")->GetComponent("close")->visible);
  NpcMenuHolder::CloseAll(g_character->npcMenus);
}
// The dice run has ended at once and its window is closed.
void DiceEndedAtOnce() {
  ASSERT_NE(Dice(), nullptr);
  EXPECT_TRUE(Dice()->done);
  EXPECT_FALSE(LotteryForm("xingyun")->open);
  EXPECT_FALSE(InterfaceManager::Instance()->locked);
  NpcMenuHolder::CloseAll(g_character->npcMenus);
}
void Opened(bool dice) {
  ASSERT_NE(dice ? static_cast<void*>(Dice()) : static_cast<void*>(Wheel()), nullptr);
}

TEST_F(HostileFrames, ValuesFromTheWireAreClampedWhereTheyAreStored) {
  EnterMapOne();
  const uint32_t pet = (1u << 28) | kHeroId;
  ASSERT_TRUE(Deliver(78, 0, gamepeer::PetUpdateBody(pet, 1300, 900, 2, 3, 80)));
  auto* mob = static_cast<MapObj_Mob*>(GameStage::CurrentMap()->FindObject(3, pet));
  ASSERT_NE(mob, nullptr);
  gamepeer::PetDetails bigger;
  bigger.id = pet, bigger.maxHp = 100, bigger.hp = 4000;
  Bytes cooldown65 = {2};
  for (uint8_t b : U32s({0x7FFFFFFFu})) cooldown65.push_back(b);
  MasterMenu::Toggle();
  MasterMenu* master = g_mainMenu ? g_mainMenu->masterMenu : nullptr;

  struct Case {
    const char* what;
    uint8_t main, sub;
    Bytes body;
    std::function<void()> check;
  } cases[] = {
      {"a forced move to the far end of the value range", 64, 44, U32s({0x7FFFFFFFu, 0xFFFFFFFBu}),
       [] {}},  // the move order's pixels are kept inside 65,535 tiles
      {"cooldown tenths at both ends of the range", 64, 69, U32s({0x80000000u, 0x7FFFFFFFu}),
       [] {
         EXPECT_EQ(g_character->cooldowns[0].duration, 0u);
         EXPECT_EQ(g_character->cooldowns[1].duration, static_cast<uint32_t>(INT32_MAX));
       }},
      {"a hero cooldown at the top of the range", 65, 35, cooldown65,
       [] { EXPECT_EQ(g_character->cooldowns[2].duration, static_cast<uint32_t>(INT32_MAX)); }},
      {"money at the bottom of the range", 73, 5, U32s({0x80000001u}),
       [] { EXPECT_EQ(g_character->bag->m_money, -INT32_MAX); }},
      {"money gained from the bottom to the top", 73, 5, U32s({0x7FFFFFFFu}),
       [] { EXPECT_EQ(g_character->bag->m_money, INT32_MAX); }},
      {"a bag capacity of 2^31-1 rows", 73, 50, U32s({0x7FFFFFFFu}),
       [] { EXPECT_EQ(g_character->bag->m_capacity, ItemList::kMaxCells); }},
      {"a warehouse capacity of 2^31-1 rows", 73, 51, U32s({0x7FFFFFFFu}),
       [] { EXPECT_EQ(g_character->warehouse->m_capacity, ItemList::kMaxCells); }},
      {"a negative capacity", 73, 50, U32s({0xFFFFFFFFu}), [] { EXPECT_EQ(g_character->bag->m_capacity, 0); }},
      {"master points exchanged for 2^31-1 ingots", 123, 25, U32s({0, 0x7FFFFFFFu}),
       [master] {
         if (master) EXPECT_EQ(master->points, INT32_MIN);
       }},
      {"pet HP forty times its maximum", 78, 2, gamepeer::PetDetailsBody(bigger),
       [mob] { EXPECT_EQ(mob->m_hpPercent, 100); }},
      {"the lucky wheel opened", 126, 4, Opening(304, 0), [] { Opened(false); }},
      {"the wheel stopping on cell 2^31-1", 126, 5, U32s({0x7FFFFFFFu}), WheelStoppedAtOnce},
      {"the lucky wheel opened again", 126, 4, Opening(304, 0), [] { Opened(false); }},
      {"the wheel stopping on cell -2^31", 126, 5, U32s({0x80000000u}), WheelStoppedAtOnce},
      {"the dice opened for runner A", 126, 0, Opening(148, 1), [] { Opened(true); }},
      {"runner A sent to place 2^31-1", 126, 1, U32s({0x7FFFFFFFu}), DiceEndedAtOnce},
      {"the dice opened for a runner B cell", 126, 0, Opening(148, 6), [] { Opened(true); }},
      {"runner B sent to cell 2^31-20", 126, 1, U32s({0x7FFFFFECu}), DiceEndedAtOnce},
      {"the dice opened for runner B", 126, 0, Opening(148, 2), [] { Opened(true); }},
      {"runner B sent to place -2^31", 126, 1, U32s({0x80000000u}), DiceEndedAtOnce},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Deliver(c.main, c.sub, c.body)) << "the client stopped answering";
    c.check();
  }
  EXPECT_TRUE(Settle());
}

}  // namespace
