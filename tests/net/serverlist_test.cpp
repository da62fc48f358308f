// The server list: the file, the load texts, ping cycles and web loads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ServerList.h"
#include "platform/sys/clock.h"
#include "tests/net/FakeUdpClient.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/TempDir.h"

namespace {

const char* kServers =
    "[Main]\n"
    "OfficalURL=http://example.test/\n"
    "PingURL=about:blank\n"
    "[Parent]\n"
    "Count=3\n"
    "Parent0=电信\nParent1=网通\nParent2=双线\n"
    "[AreaOne]\n"
    "LineCount=3\nWarLineCount=2\nArea=12\nParent=1\ngametitle=一区\n"
    "Name0=一线\nIP0=127.0.0.1\nPort0=7000\n"
    "Name1=二线\nIP1=127.0.0.2\nPort1=7002\n"
    "Name2=三线\nIP2=127.0.0.3\nPort2=7004\nID2=40\n"
    "Name3=战场一\nIP3=127.0.0.4\nPort3=7006\nID3=90\n"
    "Name4=战场二\nIP4=127.0.0.5\nPort4=7008\nID4=91\n"
    "[AreaTwo]\n"
    "LineCount=1\nParent=7\nArea=13\n"
    "Name0=x\nIP0=127.0.0.9\nPort0=7100\n";

class Servers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("Servers.cfg", kServers);
    dir.Write("webping.ini", "[web_ping]\n12=1=5&2=0\n");
    list = ServerList::Load("Servers.cfg", "AreaOne");
    ASSERT_NE(list->currentArea(), nullptr);
    g_udpClient = &udp;
  }
  void TearDown() override {
    ServerList::Free(list);
    g_udpClient = nullptr;
  }
  // Answers every probe of the lines whose position is in `answering`.
  void Answer(std::vector<int> answering, int32_t cycleShift = 0) {
    udp.onSend = [this, answering, cycleShift](const PeerInfo& peer, const std::vector<uint8_t>& probe) {
      ServerLine* line = nullptr;
      for (ServerLine* l : list->currentArea()->lines)
        if (std::strcmp(l->ip, peer.ip) == 0) line = l;
      if (!line || std::find(answering.begin(), answering.end(), line->position) == answering.end()) return;
      std::vector<uint8_t> reply = probe;
      reply[8 + 4] = static_cast<uint8_t>(line->position + 1);  // the line's load
      PutU32(reply.data() + 8 + 9, GetU32(probe.data() + 8 + 9) + cycleShift);
      udp.Queue(peer, reply);
    };
  }
  testsupport::TempDir dir;
  FakeUdpClient udp;
  ServerList* list = nullptr;
};

TEST_F(Servers, TheFileGivesAreasLinesAndGroups) {
  ServerArea* area = list->currentArea();
  EXPECT_EQ(area->lines.size(), 5u);
  EXPECT_EQ(area->lineCount, 3);
  EXPECT_NE(area->GetLine(2), nullptr);
  EXPECT_EQ(area->GetLine(3), nullptr);  // war lines only by id
  ASSERT_NE(area->FindLineById(91), nullptr);
  EXPECT_STREQ(area->FindLineById(91)->name, "战场二");
  EXPECT_EQ(area->GetLine(1)->id, 1);  // no ID key: its position
  EXPECT_EQ(area->GetLine(2)->id, 40);
  EXPECT_STREQ(area->groupName, "网通");
  EXPECT_STREQ(area->gameTitle, "一区");
  EXPECT_EQ(area->GetAreaNumber(), 12);
  EXPECT_STREQ(list->officialUrl(), "http://example.test/");
  EXPECT_STREQ(list->accountManageUrl(), "about:blank");
  EXPECT_STREQ(list->areas()[1]->groupName, "");  // group 7 of 3
  // "1=5&2=0" from the file: line id 0 has load 5, line id 1 load 0.
  EXPECT_EQ(area->GetLine(0)->webLoad.load(), 5);
  EXPECT_EQ(area->GetLine(1)->webLoad.load(), 0);
  EXPECT_EQ(area->GetLine(2)->webLoad.load(), -1);
  EXPECT_EQ(list->SelectLineById(91), 4);
  EXPECT_EQ(list->selectedLine()->id, 91);
  EXPECT_EQ(list->SelectLineById(5), 5);
  EXPECT_EQ(list->selectedLine(), nullptr);
  EXPECT_EQ(list->FindLineByIp("127.0.0.2"), area->GetLine(1));
  EXPECT_EQ(list->FindLineByIp("127.0.0.4"), nullptr);  // war lines are not searched
}

TEST_F(Servers, LoadTextsFollowTheThresholds) {
  struct Case {
    int load;
    const char* text;
  } cases[] = {{-1, "\x01(100,100,100)(未开放)"}, {0, "\x01(60,255,0)(空闲)"},  {1, "\x01(255,216,0)(正常)"},
               {2, "\x01(255,168,0)(拥挤)"},      {5, "\x01(255,168,0)(拥挤)"}, {6, "\x01(255,0,0)(爆满)"},
               {9, "\x01(255,0,0)(爆满)"},        {10, "\x01(130,0,0)(超负荷)"}, {250, "\x01(130,0,0)(超负荷)"}};
  ServerLine line;
  for (const Case& c : cases) {
    line.pingLoad = c.load;
    char text[50];
    line.GetLoadText(text);
    EXPECT_STREQ(text, c.text) << c.load;
  }
  line.pingLoad = -1;
  line.webLoad = 3;  // the web's load counts while the ping reported none
  EXPECT_EQ(line.GetLoad(), 3);
}

TEST_F(Servers, APingCycleRecordsAnswersAndASilentLineShowsNotOpen) {
  plat::ScopedFakeClock clock(1000);
  Answer({0, 2});
  uint32_t cycle = ServerList::cycle();
  list->PingLines();
  EXPECT_EQ(ServerList::cycle(), cycle + 1);
  ServerArea* area = list->currentArea();
  EXPECT_EQ(area->GetLine(0)->pingLoad.load(), 1);
  EXPECT_EQ(area->GetLine(2)->pingLoad.load(), 3);
  EXPECT_GE(area->GetLine(0)->roundTrip.load(), 0);
  EXPECT_EQ(area->GetLine(1)->roundTrip.load(), -1);
  area->GetLine(1)->webLoad = -1;
  char text[50];
  area->GetLine(1)->GetLoadText(text);
  EXPECT_STREQ(text, "\x01(100,100,100)(未开放)");
  // The silent line keeps the cycle polling: 999 polls in all, two of them
  // found a reply, the others slept 10 ms each.
  EXPECT_EQ(clock.Milliseconds() - 1000, 9970u);
}

TEST_F(Servers, ACycleWhereEveryLineAnswersEndsAtTheLastReply) {
  plat::ScopedFakeClock clock(1000);
  Answer({0, 1, 2});
  list->PingLines();
  EXPECT_EQ(clock.Milliseconds(), 1000u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->currentArea()->GetLine(i)->roundTrip.load(), 0);
}

TEST_F(Servers, RepliesOfAnOldCycleOrFromAnotherAddressAreIgnored) {
  plat::ScopedFakeClock clock(1000);
  Answer({0, 1, 2}, -1);
  list->PingLines();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->currentArea()->GetLine(i)->pingLoad.load(), -1);
  // A reply naming line 0 that comes from line 1's address.
  udp.onSend = [this](const PeerInfo& peer, const std::vector<uint8_t>& probe) {
    if (std::strcmp(peer.ip, "127.0.0.2") != 0) return;
    std::vector<uint8_t> reply = probe;
    PutU32(reply.data() + 8 + 5, 0);
    reply[8 + 4] = 7;
    udp.Queue(peer, reply);
  };
  list->PingLines();
  EXPECT_EQ(list->currentArea()->GetLine(0)->pingLoad.load(), -1);
}

TEST_F(Servers, WebLoadsComeFromTheLoadQuery) {
  testsupport::HttpPeer peer(dir.path());
  ASSERT_TRUE(peer.ok());
  dir.Write("loads", "1=9&3=2&41=10");
  ServerArea* area = list->currentArea();
  std::snprintf(area->pingUrl, sizeof area->pingUrl, "%s", peer.Url("/file/loads").c_str());
  int calls = 0;
  area->SetCallback([](void* user, int number) { *static_cast<int*>(user) += number; }, &calls, 1);
  list->WebPing();
  EXPECT_EQ(dir.Read("loads.query"), "area=12");
  EXPECT_EQ(area->GetLine(0)->webLoad.load(), 9);
  EXPECT_EQ(area->GetLine(2)->webLoad.load(), 10);  // id 40
  EXPECT_EQ(calls, 1);
  // A failed query leaves the list of web loads empty.
  std::snprintf(area->pingUrl, sizeof area->pingUrl, "%s", peer.Url("/status/404").c_str());
  list->WebPing();
  EXPECT_TRUE(area->webLoads.empty());
}

TEST_F(Servers, WorkersRunCyclesWhenAsked) {
  Answer({0, 1, 2});
  uint32_t cycle = ServerList::cycle();
  list->StartWorkers();
  list->RequestPing(true);
  for (int i = 0; i < 2000 && ServerList::cycle() == cycle; ++i) usleep(1000);
  EXPECT_EQ(ServerList::cycle(), cycle + 1);
}

TEST(ServersMissing, AMissingFileGivesAnEmptyListThatIsSafeToUse) {
  testsupport::TempDir dir;
  ServerList* list = ServerList::Load("Servers.cfg", "AreaOne");
  EXPECT_EQ(list->currentArea(), nullptr);
  list->StartWorkers();
  list->RequestPing(true);
  list->PingLines();
  list->SuspendWorkers();
  EXPECT_EQ(list->FindLineById(1), nullptr);
  ServerList::Free(list);
}

}  // namespace

namespace {
// Freeing the list while the ping worker waits for lines that never answer
// (up to ten seconds of polls) ends the worker at once: quitting from the
// login screen must not wait for it.
TEST_F(Servers, FreeingTheListStopsAWaitingPingWorkerAtOnce) {
  // The worker's probes, counted as they go out; the test wakes on the third.
  // Shared with the callback, which the worker may still run after a failed check.
  struct Probes {
    std::mutex lock;
    std::condition_variable sent;
    int count = 0;
  };
  auto probes = std::make_shared<Probes>();
  udp.onSend = [probes](const PeerInfo&, const std::vector<uint8_t>&) {
    std::lock_guard<std::mutex> hold(probes->lock);
    ++probes->count;
    probes->sent.notify_all();
  };
  list->StartWorkers();
  list->RequestPing(true);
  {
    std::unique_lock<std::mutex> hold(probes->lock);
    ASSERT_TRUE(probes->sent.wait_for(hold, std::chrono::seconds(5), [&] { return probes->count >= 3; }))
        << probes->count << " probes";
    ASSERT_EQ(probes->count, 3);
  }
  uint32_t start = plat::TimeGetTime();
  ServerList::Free(list);
  list = nullptr;
  EXPECT_LT(plat::TimeGetTime() - start, 1000u);
}
}  // namespace
