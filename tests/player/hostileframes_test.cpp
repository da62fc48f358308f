// Frames whose values would overflow the client's arithmetic, sent by the
// scripted server into the running game stage: each value is clamped where
// it is stored (or the frame changes nothing), and the client keeps
// answering. The sanitizer build turns any overflow left into a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/src/app/GameNet.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/StateList.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/hud/InformationMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/LotteryMenus.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/StallageSellBuyMenu.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/social/MasterMenu.h"
#include "platform/fs/host.h"
#include "platform/fs/path.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/HudShowMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PetMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"
#include "tools/gamepeer/TradeMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The test thread's processor time in milliseconds: what a frame costs,
// however loaded the machine is (<chrono> does not build with the game
// text's code page).
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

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
         if (master) { EXPECT_EQ(master->points, INT32_MIN); }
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

namespace gp = gamepeer;

// A burst in one write is taken a share a frame: the fake clock stands
// still within a frame, so each frame takes the full count. Marks (64/106,
// the HUD value) tell where each frame stopped; whispers from one partner
// among them, filed in the history as they are taken, tell the order.
TEST_F(HostileFrames, ABurstInOneWriteIsTakenOverSeveralFramesInTheOrderReceived) {
  EnterMapOne();
  ASSERT_TRUE(Settle());
  const int share = kDispatchMessagesPerFrame;
  const int total = share * 5 + share / 2;
  std::vector<int32_t> markAt(total);  // the HUD value once the message at this place is taken
  Bytes burst;
  int32_t mark = 0;
  int whispers = 0;
  for (int i = 0; i < total; ++i) {
    std::vector<uint8_t> frame;
    if (i % 50 == 25) {
      gamepeer::ChatLine l;
      l.channel = 3, l.senderId = 5001, l.senderName = "Ann", l.addresseeId = kHeroId, l.addresseeName = "勇者";
      l.text = "w" + std::to_string(whispers++);
      frame = gamepeer::BuildFrame(68, 2, gamepeer::ChatLineBody(l), kKey);
    } else {
      mark = 0x5C000000 + i;
      frame = gamepeer::BuildFrame(64, 106, U32s({static_cast<uint32_t>(mark)}), kKey);
    }
    markAt[i] = mark;
    burst.insert(burst.end(), frame.begin(), frame.end());
  }
  ASSERT_TRUE(peer_.SendRaw(burst));
  // The whole burst waits in the client before the first frame takes any.
  // (No frame runs while waiting: the step does nothing.)
  ASSERT_TRUE(FrameUntil([&] { return g_tcpClient->getPacketCount() >= total; }, 5000, [] {}));
  ASSERT_EQ(g_tcpClient->getPacketCount(), total);

  int frames = 0;
  while (g_character->hudValue != markAt.back() && frames < 20) {
    Frame();
    ++frames;
    const int taken = std::min(frames * share, total);
    EXPECT_EQ(g_character->hudValue, markAt[taken - 1]) << "frame " << frames;
    EXPECT_EQ(g_tcpClient->getPacketCount(), total - taken) << "frame " << frames;
  }
  EXPECT_EQ(frames, (total + share - 1) / share);

  // Every whisper filed, in the order sent.
  FILE* f = plat::fs::OpenFile(".\\Chat\\Private_5001", "rb");
  ASSERT_NE(f, nullptr);
  std::string text;
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  std::fclose(f);
  size_t at = 0;
  for (int i = 0; i < whispers; ++i) {
    const size_t next = text.find("Msg = w" + std::to_string(i) + "\r\n", at);
    ASSERT_NE(next, std::string::npos) << "whisper " << i;
    at = next;
  }
  EXPECT_EQ(text.find("Msg = w" + std::to_string(whispers) + "\r\n"), std::string::npos);
}


// The windows of trade, pets and the attribute sheet, with the tables they read.
class HostileWindows : public HostileFrames {
 protected:
  void SetUp() override {
    HostileFrames::SetUp();
    if (HasFatalFailure()) return;
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    g_monBase = MonBase::Load("data\\monster\\Mon.clt");
    g_stateClientTable = new StateClientTable();
    ASSERT_TRUE(g_stateClientTable->Load("data\\Effect\\StateClient.txt"));
    EnterMapOne();
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1), nullptr);
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
  }
  void TearDown() override {
    HostileFrames::TearDown();
    StateClientTable::Free(g_stateClientTable);
    g_stateClientTable = nullptr;
    if (g_monBase) MonBase::Free(g_monBase), g_monBase = nullptr;
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  static std::string CaptionOf(Form* f, const char* name) {
    Component* c = f ? f->GetComponent(name) : nullptr;
    return c && c->Caption() ? c->Caption() : "(missing)";
  }
  // Sends the frames in batches, each batch followed by a mark, and steps
  // frames until the client has handled the mark; returns the slowest
  // frame in milliseconds, or -1 when the client stopped answering.
  double SlowestFrameMs(uint8_t main, uint8_t sub, const std::vector<Bytes>& bodies, size_t batch) {
    double slowest = 0;
    for (size_t at = 0; at < bodies.size(); at += batch) {
      for (size_t i = at; i < bodies.size() && i < at + batch; ++i)
        if (!peer_.Send(main, sub, bodies[i])) return -1;
      const int32_t mark = static_cast<int32_t>(0x5B000000 + ++marks_);
      Bytes probe(4);
      PutU32(probe.data(), static_cast<uint32_t>(mark));
      if (!peer_.Send(64, 106, probe)) return -1;
      const bool handled = FrameUntil([&] { return g_character->hudValue == mark; }, 10000, [&] {
        const double start = NowMs();
        Frame();
        slowest = std::max(slowest, NowMs() - start);
      });
      if (!handled) return -1;
    }
    return slowest;
  }
  // The slowest of n frames with nothing new arriving.
  double SlowestQuietFrameMs(int n) {
    double slowest = 0;
    for (int i = 0; i < n; ++i) {
      const double start = NowMs();
      Frame();
      slowest = std::max(slowest, NowMs() - start);
    }
    return slowest;
  }
};

constexpr int32_t kMapEnd = 65535 * 64;  // the far edge of the largest map, in pixels

TEST_F(HostileWindows, TheirExtremeValuesAreReadWithoutOverflow) {
  MapObj_Player* hero = g_character->hero;
  ASSERT_NE(hero, nullptr);
  MapObj_Player* other = Map::CreatePlayer(GameStage::CurrentMap(), 9001, 1);
  ASSERT_NE(other, nullptr);
  other->PlaceAt(1300, 900);
  other->m_state = 2;  // walking
  ASSERT_TRUE(Deliver(64, 28, {1}));  // the attribute sheet opens
  InformationMenu* info = g_mainMenu->informationMenu;
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(Deliver(78, 48, gp::PetCapacityBody(0, 6)));

  gp::StateAdd longest;
  longest.stateId = 9710, longest.objectId = kHeroId, longest.kind = hero->m_kind, longest.duration = INT64_MAX;
  gp::StateAdd most_negative = longest;
  most_negative.duration = INT64_MIN;
  constexpr int64_t kLongestMs = INT64_MAX / 40 * 40;
  auto remaining = [hero] {
    StateIcon* icon = hero->m_states ? hero->m_states->Find(9710) : nullptr;
    return icon ? icon->m_remaining : 0;
  };
  Bytes sheet = gp::FullAttributeSheet();
  PutU32(sheet.data() + 52, 0x80000000u);  // yin-yang attack and defence at the bottom of the range
  PutU32(sheet.data() + 56, 0x80000000u);
  gp::PetRecord pet;
  pet.id = (2u << 28) | 77, pet.typeId = 3100, pet.name = "灵狐";
  pet.yinYangAttack = INT32_MIN, pet.yinYangDefence = INT32_MIN;

  struct Case {
    const char* what;
    uint8_t main, sub;
    Bytes body;
    std::function<void()> check;
  } cases[] = {
      {"a state lasting 2^63-1 steps", 101, 0, gp::StateAddBody(longest),
       [&] { EXPECT_EQ(remaining(), kLongestMs); }},
      {"a state lasting -2^63 steps", 101, 0, gp::StateAddBody(most_negative),
       [&] { EXPECT_EQ(remaining(), -kLongestMs); }},
      {"a state's time set to 2^63-1 steps", 101, 2, gp::StateDurationBody(9710, kHeroId, hero->m_kind, INT64_MAX, 0),
       [&] { EXPECT_EQ(remaining(), kLongestMs); }},
      {"the hero pushed to the far end of the value range", 65, 29, gp::PlayerPushBody(kHeroId, INT32_MAX, INT32_MAX, 1),
       [hero] {
         EXPECT_EQ(hero->m_targetX, kMapEnd);
         EXPECT_EQ(hero->m_targetY, kMapEnd);
       }},
      {"the hero placed at both ends of the value range", 65, 29, gp::PlayerPushBody(kHeroId, INT32_MIN, INT32_MAX, 0),
       [hero] {
         EXPECT_EQ(hero->m_posX, 0);
         EXPECT_EQ(hero->m_posY, kMapEnd);
       }},
      {"another player pushed across the whole map", 65, 29, gp::PlayerPushBody(9001, INT32_MAX, INT32_MAX, 1),
       [this] {
         for (int i = 0; i < 20; ++i) Frame();  // it walks toward the far corner (or leaves the view)
         if (const MapObj* o = GameStage::CurrentMap()->FindObject(1, 9001)) { EXPECT_LE(o->m_x, kMapEnd); }
       }},
      {"the hero's yin-yang values at the bottom of the range", 64, 19, sheet,
       [info] {
         info->RefreshTexts();
         EXPECT_EQ(CaptionOf(info->form, "yyatk"), "2147483647");
         EXPECT_EQ(CaptionOf(info->form, "yydef"), "2147483647");
       }},
      {"a pet's yin-yang values at the bottom of the range", 78, 23, gp::PetArrivalBody(0, pet, 2, 1),
       [this] {
         SlaveMenu* menu = SlaveMenu::Main();
         ASSERT_NE(menu, nullptr);
         ASSERT_TRUE(FrameUntil([menu] { return menu->form() && menu->form()->open; }));
         EXPECT_EQ(CaptionOf(menu->form(), "yyatk"), "阴2147483647");
         EXPECT_EQ(CaptionOf(menu->form(), "yydef"), "阴2147483647");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Deliver(c.main, c.sub, c.body)) << "the client stopped answering";
    c.check();
  }
  EXPECT_TRUE(Settle());
}

// Floods that stalled a frame for seconds: every frame, while the flood
// arrives and after it, stays short. A frame over 20,000 objects costs time
// in proportion to them, which the sanitizers' checks of every memory access
// multiply by two to four: their build gets twice the bound, and four times
// that for a frame in which a batch arrives (each message read, checked and
// written several times slower; the plain build takes 3-6 ms for those). The
// stalls it catches took seconds.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kFrameMs = 100;
constexpr double kArrivalMs = kFrameMs * 4;
#else
constexpr double kFrameMs = 50;
constexpr double kArrivalMs = kFrameMs;
#endif

TEST_F(HostileWindows, AFloodOfGroundItemsBesideAPlotKeepsTheFramesShort) {
  gp::PlotRecord plot;
  plot.id = 7, plot.x = 1250, plot.y = 950, plot.stage = 2, plot.durability = 80;
  ASSERT_TRUE(Deliver(91, 0, gp::PlotBody(plot)));
  std::vector<Bytes> items;
  for (uint32_t i = 0; i < 20000; ++i)
    items.push_back(gp::GroundItem(100000 + i, 9702, static_cast<uint16_t>(900 + i % 600), static_cast<uint16_t>(600 + i / 600 * 18)));
  const double arriving = SlowestFrameMs(73, 11, items, 500);
  ASSERT_GE(arriving, 0) << "the client stopped answering";
  EXPECT_LT(arriving, kArrivalMs) << "500 items arrive in one frame";
  EXPECT_LT(SlowestQuietFrameMs(10), kFrameMs);
  // The draw order: no two neighbours out of order, the plot among them.
  const PtrArray* list = GameStage::CurrentMap()->m_drawList;
  ASSERT_GT(list->count, 1000);
  int plots = 0, outOfOrder = 0;
  for (int i = 0; i < list->count; ++i) {
    const auto* o = static_cast<const MapObj*>(list->items[i]);
    plots += o->m_kind == 4;
    if (i > 0) outOfOrder += o->CompareDrawOrder(static_cast<const MapObj*>(list->items[i - 1])) < 0;
  }
  EXPECT_EQ(plots, 1);
  EXPECT_EQ(outOfOrder, 0);
}

TEST_F(HostileWindows, AFloodOfMonstersKeepsTheFramesShort) {
  std::vector<Bytes> monsters;
  for (uint32_t i = 0; i < 20000; ++i) {
    gp::MonsterRecord m;
    m.id = 200000 + i, m.typeId = 3, m.x = static_cast<uint16_t>(900 + i % 600), m.y = static_cast<uint16_t>(600 + i / 600 * 18);
    monsters.push_back(gp::MonsterBody(m));
  }
  const double arriving = SlowestFrameMs(67, 0, monsters, 500);
  ASSERT_GE(arriving, 0) << "the client stopped answering";
  EXPECT_LT(arriving, kArrivalMs) << "500 monsters arrive in one frame";
  EXPECT_LT(SlowestQuietFrameMs(10), kFrameMs);
}

TEST_F(HostileWindows, AWhisperFloodAppendsAndTheHistoryStaysBounded) {
  std::vector<Bytes> whispers;
  for (int i = 0; i < 10000; ++i) {
    gp::ChatLine l;
    l.channel = 3, l.senderId = 5001, l.senderName = "Ann", l.addresseeId = kHeroId, l.addresseeName = "勇者";
    l.text = "line " + std::to_string(i);
    whispers.push_back(gp::ChatLineBody(l));
  }
  // Ten whispers arrive in a frame, each written to the history file.
  const double slowest = SlowestFrameMs(68, 2, whispers, 10);
  ASSERT_GE(slowest, 0) << "the client stopped answering";
  EXPECT_LT(slowest, kArrivalMs);
  // The file keeps the newest entries, numbered from 1, its count equal to the last number.
  FILE* f = plat::fs::OpenFile(".\\Chat\\Private_5001", "rb");
  ASSERT_NE(f, nullptr);
  std::string text;
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  std::fclose(f);
  const size_t count = text.find("Count=");
  ASSERT_EQ(count, 8u);
  const int n = std::atoi(text.c_str() + count + 6);
  EXPECT_LE(n, ChatTraffic::kHistoryLimit);
  EXPECT_GE(n, ChatTraffic::kHistoryKept);
  EXPECT_NE(text.find("\r\n[" + std::to_string(n) + "]\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\r\n[" + std::to_string(n + 1) + "]\r\n"), std::string::npos);
  EXPECT_NE(text.find("Msg = line 9999\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Msg = line 0\r\n"), std::string::npos);
}

TEST_F(HostileWindows, WhispersFromTenThousandSendersKeepTheFramesShortAndTheChatFolderBounded) {
  std::vector<Bytes> whispers;
  for (int i = 0; i < 10000; ++i) {
    gp::ChatLine l;
    l.channel = 3, l.senderId = 100000 + i, l.senderName = "P" + std::to_string(i);
    l.addresseeId = kHeroId, l.addresseeName = "勇者";
    l.text = "hi";
    whispers.push_back(gp::ChatLineBody(l));
  }
  // Ten whispers arrive in a frame, each from a new sender with a new file.
  const double slowest = SlowestFrameMs(68, 2, whispers, 10);
  ASSERT_GE(slowest, 0) << "the client stopped answering";
  EXPECT_LT(slowest, kArrivalMs);
  EXPECT_LT(SlowestQuietFrameMs(10), kFrameMs);
  // The folder keeps the files written to last, no more than its limit.
  std::vector<std::string> names;
  ASSERT_TRUE(plat::fs::ListHostFolder(plat::fs::ResolvePath(".\\Chat"), &names));
  EXPECT_EQ(static_cast<int>(names.size()), ChatTraffic::kHistoryFiles);
  EXPECT_TRUE(plat::fs::FileExists(".\\Chat\\Private_109999"));
  EXPECT_TRUE(plat::fs::FileExists(".\\Chat\\Private_" + std::to_string(110000 - ChatTraffic::kHistoryFiles)));
  EXPECT_FALSE(plat::fs::FileExists(".\\Chat\\Private_" + std::to_string(109999 - ChatTraffic::kHistoryFiles)));
  EXPECT_FALSE(plat::fs::FileExists(".\\Chat\\Private_100000"));
  // An older conversation written to again is kept over newer quiet ones.
  gp::ChatLine again;
  again.channel = 3, again.senderId = 110000 - ChatTraffic::kHistoryFiles, again.senderName = "P";
  again.addresseeId = kHeroId, again.addresseeName = "勇者", again.text = "again";
  ASSERT_TRUE(Deliver(68, 2, gp::ChatLineBody(again)));
  gp::ChatLine fresh = again;
  fresh.senderId = 200000;
  ASSERT_TRUE(Deliver(68, 2, gp::ChatLineBody(fresh)));
  EXPECT_TRUE(plat::fs::FileExists(".\\Chat\\Private_" + std::to_string(110000 - ChatTraffic::kHistoryFiles)));
  EXPECT_FALSE(plat::fs::FileExists(".\\Chat\\Private_" + std::to_string(110001 - ChatTraffic::kHistoryFiles)));
  EXPECT_TRUE(plat::fs::FileExists(".\\Chat\\Private_200000"));
}

TEST_F(HostileWindows, AFloodOfStallGoodsAndBagItemsStopsAtTheirSlots) {
  ASSERT_TRUE(Deliver(99, 10, gp::StallOwnerBody(gp::kStallKeeperId)));
  auto* browse = static_cast<StallageSellBuyMenu*>(g_character->npcMenus[NpcMenuHolder::kStallSlot]);
  ASSERT_NE(browse, nullptr);
  std::vector<Bytes> goods;
  for (uint32_t at = 0; at < 10000; at += 100) {
    std::vector<gp::PartnerItem> page(100);
    for (uint32_t i = 0; i < page.size(); ++i) page[i].serial = 300000 + at + i, page[i].templateId = 9702, page[i].unitPrice = 1;
    goods.push_back(gp::StallItemsBody(page));
  }
  const double stall = SlowestFrameMs(99, 9, goods, 10);
  ASSERT_GE(stall, 0) << "the client stopped answering";
  EXPECT_LT(stall, kFrameMs);
  EXPECT_EQ(static_cast<int>(browse->items.size()), StallageSellBuyMenu::kGoodsSlots);

  std::vector<Bytes> records;
  for (uint32_t at = 0; at < 20000; at += 100) {
    std::vector<gp::WireItem> page(100);
    for (uint32_t i = 0; i < page.size(); ++i) page[i].serial = 400000 + at + i, page[i].templateId = 9702;
    records.push_back(gp::ItemRecords(page));
  }
  const double bag = SlowestFrameMs(73, 1, records, 10);
  ASSERT_GE(bag, 0) << "the client stopped answering";
  EXPECT_LT(bag, kFrameMs);
  ItemList* list = g_character->activeList;
  EXPECT_LE(list->Count(), list->MaxHeld());
  EXPECT_EQ(list->m_slots->GetCount(), list->m_slots->m_capacity);
  // A serial is found at once among them, and the last of the flood was refused.
  EXPECT_NE(list->FindBySerial(400000), nullptr);
  EXPECT_EQ(list->FindBySerial(400000 + 19999), nullptr);
}

}  // namespace
