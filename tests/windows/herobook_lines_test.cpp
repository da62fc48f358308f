// Both lines of the sample world keep one book of the hero: a line change
// takes his money, items with their cells, pets, bars and skills along, and
// what the second line changes comes back with him to the first.
#include <gtest/gtest.h>

#include "client/src/net/ServerList.h"
#include "client/src/net/TCPClient.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/net/login/LineChangeMenu.h"
#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/ForgeMessages.h"
#include "tools/gamepeer/LineMessages.h"

namespace herobook {

namespace gp = gamepeer;

void WorldStage::StartSecondLine() {
  line2_.ShareBook(&peer_.book());
  ASSERT_TRUE(line2_.Start());
  world2_ = std::make_unique<gp::WorldPeer>(&line2_);
  for (const gp::WorldPeer::Account& a : gp::SampleAccounts()) world2_->AddAccount(a);
  world2_->PlayAnnouncements();
  server2_ = std::thread([this] { world2_->Run(&stop_); });
  // The client's line list names both lines.
  dir_.Write("Servers.cfg", "[Parent]\nCount=1\nParent0=one\n[AreaOne]\nLineCount=2\nArea=1\nParent=0\n"
                            "gametitle=one\nName0=一线\nIP0=127.0.0.1\nPort0=" + std::to_string(peer_.port()) +
                                "\nName1=二线\nIP1=127.0.0.1\nPort1=" + std::to_string(line2_.port()) + "\n");
  ServerList::Free(g_serverList);
  g_serverList = ServerList::Load("Servers.cfg", "AreaOne");
  ASSERT_NE(g_serverList, nullptr);
  g_serverList->SelectLineByIndex(0);
}

bool WorldStage::ChangeLine(int index) {
  gp::GamePeer& to = index ? line2_ : peer_;
  gp::WorldPeer& world = index ? *world2_ : world_;
  auto arrivals = [&] {
    size_t n = 0;
    for (const gp::Frame& f : to.Received()) n += gp::IsArrivedOnNewLine(f);
    return n;
  };
  const size_t before = arrivals();
  if (!g_lineChangeMenu) return false;
  g_lineChangeMenu->BeginChange(index, false, 0);
  const bool arrived = FrameUntil([&] {
    return arrivals() > before && world.handled() >= to.Received().size() && !g_lineChangeMenu->swapped();
  }, 15000);
  if (!arrived) return false;
  line_ = index;
  return Settle();
}

namespace {

class HeroBookLines : public WorldStage {};

bool MoveFirstItem(WorldStage& w) {
  ItemSlots* s = g_character->bag->m_slots;
  // The first item to the first free cell.
  int from = -1, to = -1;
  for (int c = 0; c < s->m_capacity; ++c) {
    if (s->GetAtSlot(c) && from < 0) from = c;
    if (!s->GetAtSlot(c) && to < 0) to = c;
  }
  if (from < 0 || to < 0) return false;
  const size_t before = w.linePeer().Received().size();
  g_character->MoveItem(static_cast<uint8_t>(245), from, static_cast<uint8_t>(245), to);
  return g_tcpClient->flush() && w.Until([&] {
    const size_t got = w.linePeer().Received().size();
    return got > before && w.lineWorld().handled() >= got;
  });
}

TEST_F(HeroBookLines, TheHeroTakesHisSheetToTheOtherLineAndBack) {
  StartWorld();
  ASSERT_NO_FATAL_FAILURE(StartSecondLine());
  ASSERT_TRUE(Enter(7));
  // On 一线: the forging demonstration's money and goods, two ropes bound
  // into the blade, an item moved, a skill, pets, auto-play's bars.
  std::vector<uint8_t> bind(5, 0);
  PutU32(bind.data(), gp::kWorldForgeBladeSerial);
  bind[4] = 1;
  std::vector<uint8_t> hit(4);
  PutU32(hit.data(), gp::AutoplayScene::kFirstMonster);
  ASSERT_TRUE(Say("演示 锻造") && Request(gp::kBindMain, 1, bind) && MoveFirstItem(*this) && Say("演示 战斗") &&
              Say("演示 宠物") && Say("演示 挂机") && Request(65, 15, hit) &&
              Until([&] { return book().vitals().maxHp == gp::AutoplayScene::kHeroMaxHp; }));
  ASSERT_EQ(Difference(ClientHeld(), BookHeld()), "") << "on 一线";
  const Held first = ClientHeld();

  ASSERT_TRUE(ChangeLine(1)) << "not arrived on 二线";
  EXPECT_EQ(Difference(ClientHeld(), BookHeld()), "") << "on 二线";
  EXPECT_EQ(Difference(ClientHeld(), first), "") << "二线 shows another hero than 一线 did";

  // On 二线: two more ropes, another move, and the warehouse's ore (the
  // first entry put it there on 一线: 30 铁矿) fetched into the bag.
  constexpr uint32_t kStoredOre = 9013, kOreTemplate = 1008;
  std::vector<uint8_t> ore(4);
  PutU32(ore.data(), kStoredOre);
  ASSERT_NE(g_character->warehouse->FindBySerial(kStoredOre), nullptr) << "二线 shows the warehouse without its ore";
  ASSERT_TRUE(Request(gp::kBindMain, 1, bind) && MoveFirstItem(*this) && Request(76, 1, ore));
  EXPECT_EQ(g_character->warehouse->FindBySerial(kStoredOre), nullptr) << "二线 did not hand out the warehouse's ore";
  EXPECT_EQ(BagCount(ClientHeld(), kOreTemplate) - BagCount(first, kOreTemplate), 30);
  ASSERT_EQ(Difference(ClientHeld(), BookHeld()), "") << "on 二线 after its changes";
  const Held second = ClientHeld();
  EXPECT_NE(DescribeAll(second), DescribeAll(first)) << "二线 changed nothing";

  ASSERT_TRUE(ChangeLine(0)) << "not back on 一线";
  EXPECT_EQ(Difference(ClientHeld(), BookHeld()), "") << "back on 一线";
  EXPECT_EQ(Difference(ClientHeld(), second), "") << "一线 shows another hero than 二线 did";
}

}  // namespace
}  // namespace herobook
