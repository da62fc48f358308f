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
#include "client/src/windows/hud/MainMenu.h"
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Deliver(c.main, c.sub, c.body)) << "the client stopped answering";
    c.check();
  }
  EXPECT_TRUE(Settle());
}

}  // namespace
