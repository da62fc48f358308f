// The sample world's battlefield demonstration in process: asked twice
// before a sign-up, its sign-up list holds the open instance once (a list
// only grows while its window lives, so the world ends the last service
// before it lists again).
#include <gtest/gtest.h>

#include "client/src/windows/activities/JoinWarMenu.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "tests/windows/HeroBookRun.h"

namespace {

class WorldWar : public herobook::WorldStage {};

JoinWarMenu* SignUpList() {
  return g_character ? static_cast<JoinWarMenu*>(g_character->npcMenus[NpcMenuHolder::kJoinWarSlot]) : nullptr;
}

TEST_F(WorldWar, AskedTwiceTheSignUpListHoldsTheInstanceOnce) {
  StartWorld();
  ASSERT_TRUE(Enter(7));
  for (int ask = 1; ask <= 2; ++ask) {
    ASSERT_TRUE(Say("演示 战场"));
    ASSERT_NE(SignUpList(), nullptr) << "ask " << ask;
    EXPECT_EQ(SignUpList()->entries.size(), 1u) << "ask " << ask;
  }
}

}  // namespace
