// Monsters on the game stage against the scripted server: the client's
// detail and missing-monster requests and the leave-the-instance box.
#include <gtest/gtest.h>

#include "client/src/core/FileSystem.h"
#include "client/src/data/MonBase.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjtype.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/CreatureMessages.h"

namespace {

namespace gp = gamepeer;

// Loads the creature list and the monster table before the test and frees them after it. The test
// then delivers monsters, lets frames run and counts what the client asked the server for.
class CreatureStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    // The search path comes before the loads, which use relative names.
    AddSearchPath("Data\\", false);
    g_monsterTypes = LoadCreatureList("monster\\monlist.lst");
    g_monBase = MonBase::Load("Monster\\Mon.clt");
    ASSERT_GT(g_monBase->Count(), 0);
    ASSERT_NE(g_monsterTypes, nullptr);
  }
  void TearDown() override {
    // The stage is taken down first, while the tables its monsters refer to still exist.
    GameHarness::TearDown();
    FreeCreatureList(g_monsterTypes);
    g_monsterTypes = nullptr;
    MonBase::Free(g_monBase);
    g_monBase = nullptr;
  }
  void Enter() { EnterMapOne(); }
  // Counts by id, since requests for different monsters share one message number.
  int Requests(uint8_t main, uint8_t sub, uint32_t id) {
    int n = 0;
    for (const gp::Frame& f : Sent(main, sub)) {
      uint32_t got = 0;
      if (gp::ReadIdRequest(f, main, sub, &got) && got == id) ++n;
    }
    return n;
  }
};

TEST_F(CreatureStage, DetailsAreAskedOnceMissingMonstersAndTheLeaveBoxAnswer) {
  Enter();
  for (uint32_t id : {501u, 502u}) {
    gp::MonsterRecord m;
    // The ids 501 and 502 give x 1101 and 1102, so the two do not stand on one spot.
    m.id = id, m.typeId = 3, m.x = static_cast<uint16_t>(1100 + id - 500), m.y = 900;
    ASSERT_TRUE(Deliver(67, 0, gp::MonsterBody(m)));
  }
  ASSERT_TRUE(FrameUntil([&] { return Requests(67, 1, 501) == 1 && Requests(67, 1, 502) == 1; }, 20000));
  gp::MonsterDetails d;
  d.id = 501, d.templateId = 3001, d.hp = 50;
  ASSERT_TRUE(Deliver(67, 2, gp::MonsterDetailsBody(d)));
  auto* m = static_cast<MapObj_Mob*>(GameStage::CurrentMap()->FindObject(2, 501));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->m_name, "食尸鬼");
  EXPECT_EQ(m->m_hpPercent, 50);
  // Twenty more frames give the client the chance to ask again. Monster 502 is still without
  // details then, and even so its count stays at 1.
  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Requests(67, 1, 501), 1) << "asked once per monster";
  EXPECT_EQ(Requests(67, 1, 502), 1);

  // An unknown monster that walks is asked for.
  ASSERT_TRUE(Deliver(67, 3, gp::MonsterWalk(999, 1000, 1000)));
  ASSERT_TRUE(AwaitFrame(67, 7, 20000));
  EXPECT_EQ(Requests(67, 7, 999), 1);

  // The leave box: confirmed, it sends the three values.
  ASSERT_TRUE(Deliver(67, 16, gp::LeaveInstance(4, 5, 6)));
  ASSERT_NE(GameStage::CurrentMap()->m_leaveBox, nullptr);
  ClickBox("queding");
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(67, 17, 20000, &f));
  int32_t values[3];
  ASSERT_TRUE(gp::ReadLeaveConfirmed(f, values));
  // The values come back in the order in which the server sent them.
  EXPECT_EQ(values[0], 4);
  EXPECT_EQ(values[1], 5);
  EXPECT_EQ(values[2], 6);
  EXPECT_EQ(GameStage::CurrentMap()->m_leaveBox, nullptr);
}

}  // namespace
