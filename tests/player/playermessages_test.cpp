// The players on the map as the server drives them (main 65): the scripted
// game server sends the player family over loopback through the game
// stage's chain, and the client's requests are read back on its side.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "client/src/core/FileSystem.h"
#include "client/src/data/Cloth.h"
#include "client/src/map/TitleTable.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/windows/activities/WarMenu.h"
#include "client/src/windows/chat/ViewEquipMenu.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace {

namespace gp = gamepeer;

// Runs the client's handling of the player messages against a scripted server on loopback. SetUp
// gives the hero its identity and then a map, so a test body starts on a live map and can deliver
// main 65 bodies at once. The effect is then read in one of two places: on the map objects that
// Player looks up, or in the frames the client sent, through Sent and AwaitFrame. Sent frames
// travel asynchronously, so tests settle or wait before they count them. Tables, banner and team
// list are globals that outlive a test and have to be put back.
class PlayerMessages : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    AddSearchPath("Data\\", false);
    // The tables are in place before the first message goes out, so whatever the messages create
    // finds them loaded.
    g_clothTables = ClothTables::Load();
    g_titleTable = new TitleTable();
    g_titleTable->Load("Data\\TitleConfig.txt");
    gp::BaseRecord r;
    r.characterId = kHeroId;
    r.name = "勇者";
    ASSERT_TRUE(Deliver(64, 6, gp::BaseRecordBody(r)));
    gp::MapChange m;
    m.mapIndex = 1, m.x = 1200, m.y = 900;
    ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(m)));
    // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use Map()
    // without checking it again.
    ASSERT_NE(Map(), nullptr);
  }
  // The harness goes down first, while the title and cloth tables still exist. The pointers are
  // cleared after freeing, and the banner is put back to -1 because one test sets it and the value
  // would carry over into the next.
  void TearDown() override {
    GameHarness::TearDown();
    delete g_titleTable;
    g_titleTable = nullptr;
    ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
    WarMenu::pendingBanner = -1;
  }
  ::Map* Map() { return GameStage::CurrentMap(); }
  // The cast is unchecked: it relies on the lookup with 1 giving nothing but MapObj_Player
  // objects.
  MapObj_Player* Player(uint32_t id) { return static_cast<MapObj_Player*>(Map()->FindObject(1, id)); }
  // The mount travels as the sixth look. The ASSERT leaves only this helper when it fails; the
  // calling test goes on, so callers that depend on the player look it up afterwards.
  void Appear(uint32_t id, uint16_t x, uint16_t y, uint8_t mount = 0) {
    gp::PlayerRecord r;
    r.id = id, r.x = x, r.y = y, r.rate = 25;
    r.looks[5] = mount;
    ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(r)));
  }
  int CountSent(uint8_t sub, uint32_t id) {
    int n = 0;
    // The id is the first four bytes of the body; the size is tested first so that a shorter body
    // is passed over and not read past its end.
    for (const gp::Frame& f : Sent(65, sub))
      if (f.body.size() >= 4 && GetU32(f.body.data()) == id) ++n;
    return n;
  }
  void Advance(int ms) {
    for (int t = 0; t < ms; t += 40) {
      clock_.Advance(40);
      Frame();
    }
  }
};

TEST_F(PlayerMessages, APlayerAppearsOnceAsksItsRideOnceAndItsDetailsOnce) {
  // With 0 a banner is waiting; creating the players has to leave the value at -1.
  WarMenu::pendingBanner = 0;
  Appear(50, 1250, 900);
  Appear(50, 1260, 900);  // the same player again: updated only
  Appear(51, 1300, 900);
  ASSERT_TRUE(Settle());
  ASSERT_NE(Player(50), nullptr);
  EXPECT_EQ(Player(50)->m_posX, 1260);
  // Both players' requests reach the server; a settled round trip after
  // that would show a second copy of any of them.
  EXPECT_TRUE(FrameUntil([&] {
    // This waits for at least one of each request. The exact counts are compared only after one
    // more round trip, since a count taken here could miss a late duplicate.
    return CountSent(98, 50) && CountSent(98, 51) && CountSent(2, 50) && CountSent(2, 51);
  }, 20000));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(CountSent(98, 50), 1);
  EXPECT_EQ(CountSent(98, 51), 1);
  EXPECT_EQ(CountSent(2, 50), 1);
  EXPECT_EQ(CountSent(2, 51), 1);
  EXPECT_EQ(WarMenu::pendingBanner, -1) << "the banner shows for the first created player only";
}

TEST_F(PlayerMessages, DetailsNameTitlesAndFamilyLine) {
  Appear(50, 1250, 900);
  ASSERT_TRUE(Settle());
  gp::PlayerDetails d;
  // The title text is put together from the prefix and the table's name for the id: "a" and 51001
  // give "a剑客". Rank 0 gives the family line its 族长.
  d.id = 50, d.name = "甲", d.titleId = 51001, d.titlePrefix = "a", d.familyName = "A", d.hall = "B";
  d.familyRank = 0;
  ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  MapObj_Player* p = Player(50);
  ASSERT_NE(p->m_name, nullptr);
  EXPECT_STREQ(p->m_name, "甲");
  EXPECT_STREQ(p->m_titleText, "a剑客");
  EXPECT_STREQ(p->m_familyTitle, "<A 族长 B 堂>");
  // The prefix in d is still "a", yet the text for 51000 comes out without it.
  d.titleId = 51000;
  ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  EXPECT_STREQ(p->m_titleText, "江湖侠客");
  d.titleId = 4242;  // unknown: the title stays
  ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  EXPECT_STREQ(p->m_titleText, "江湖侠客");
}

// The count follows the answers received, not the players found: 777 is not on the map and 2 still
// becomes 1. A second answer at 0 leaves it at 0, so the count does not go negative.
TEST_F(PlayerMessages, DetailsForAnAbsentPlayerStillLowerTheRequestCount) {
  Map()->m_playerDetailRequests = 2;
  gp::PlayerDetails d;
  d.id = 777;
  ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  EXPECT_EQ(Map()->m_playerDetailRequests, 1);
  Map()->m_playerDetailRequests = 0;
  ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  EXPECT_EQ(Map()->m_playerDetailRequests, 0);
}

TEST_F(PlayerMessages, PositionCorrectionsMoveBeyond300PxAndNeverTheHero) {
  Appear(50, 1000, 900);
  Appear(kHeroId, 1200, 900);
  // The distance is taken from where the player stands now, 1000. A gap of 300 is left alone and
  // 301 is corrected, so the limit itself still counts as close enough.
  ASSERT_TRUE(Deliver(65, 8, gp::PlayerPositionBody(50, 1300, 900)));  // exactly 300 px
  EXPECT_EQ(Player(50)->m_posX, 1000);
  ASSERT_TRUE(Deliver(65, 8, gp::PlayerPositionBody(50, 1301, 900)));
  EXPECT_EQ(Player(50)->m_posX, 1301);
  // The hero is 400 px off, well past the limit that moved player 50, and keeps its place.
  ASSERT_TRUE(Deliver(65, 8, gp::PlayerPositionBody(kHeroId, 1600, 900)));
  EXPECT_EQ(Player(kHeroId)->m_posX, 1200);
}

TEST_F(PlayerMessages, ActionsRatesSexAndUnknownSubs) {
  Appear(50, 1000, 900);
  MapObj_Player* p = Player(50);
  gp::PlayerAction a;
  a.id = 50, a.actionState = 12;
  ASSERT_TRUE(Deliver(65, 11, gp::PlayerActionBody(a)));
  EXPECT_EQ(p->m_state, 3);
  ASSERT_TRUE(Deliver(65, 53, {50, 0, 0, 0, 7, 33}));
  EXPECT_EQ(p->m_rate, 33) << "the rate is byte 5";
  const uint8_t sex = p->m_sex;
  // The layout is four id bytes, eight looks in bytes 4 to 11 and the sex in byte 12. The 9 in
  // byte 7 would land in m_looks[3], so a look that is still 0 shows that both messages were
  // dropped whole, one for an unknown sex and one for an unchanged sex.
  ASSERT_TRUE(Deliver(65, 106, {50, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 2}));  // sex 2
  ASSERT_TRUE(Deliver(65, 106, {50, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, sex}));  // the same sex
  EXPECT_EQ(p->m_sex, sex);
  EXPECT_EQ(p->m_looks[3], 0) << "looks unchanged";
  ASSERT_TRUE(Deliver(65, 51, gp::PlayerByteBody(50, 9)));
  EXPECT_EQ(p->m_nameColour, 9) << "65/51 stores the index as received";
  uint8_t rgb[3];
  p->NameColour(rgb);
  // Only the colour read after the two countries match is checked; the earlier result is
  // overwritten. The stored index stays 9 and is limited on reading.
  g_character->country = p->m_country;
  p->NameColour(rgb);
  EXPECT_EQ(rgb[0], 180) << "an index above 4 shows as 3";
  uint8_t frame[12] = {};
  // The frame is built by hand and given straight to the map, because the return value of OnPacket
  // is what is tested.
  WriteFrameHeader(frame, 4, 65, 2);
  EXPECT_FALSE(Map()->OnPacket(frame, sizeof frame)) << "65/2 is the client's own request";
}

// The hero's new figure reaches the party window's own entry, which the
// team list otherwise keeps as it was first made.
TEST_F(PlayerMessages, TheHerosNewSexAndLooksReachItsOwnTeamEntry) {
  Appear(kHeroId, 1200, 900);
  MapObj_Player* hero = Player(kHeroId);
  // The sex has to differ from the current one, since a message with the same sex is ignored
  // together with its looks.
  const uint8_t oldSex = hero->m_sex, newSex = oldSex ? 0 : 1;
  TeamMenu::Members().clear();
  ASSERT_NE(TeamMenu::AddMember(kHeroId, oldSex), nullptr);
  // The four leading zeros are room for the id, written in below. The looks run from 3 to 10, so
  // entry i must end up as 3 + i.
  std::vector<uint8_t> body = {0, 0, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10, newSex};
  PutU32(body.data(), kHeroId);
  ASSERT_TRUE(Deliver(65, 106, body));
  EXPECT_EQ(hero->m_sex, newSex);
  const TeamMember& own = TeamMenu::Members().front();
  EXPECT_EQ(own.sex, newSex);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(own.extra[i], 3 + i) << i;
  TeamMenu::Members().clear();
}

TEST_F(PlayerMessages, AHeroPlacedByTheServerSendsTheSameFrameBack) {
  Appear(kHeroId, 1200, 900);
  // The same body serves as message and as expected answer, so the reply is compared byte for
  // byte.
  const gp::PlayerBody body = gp::PlayerPushBody(kHeroId, 1250, 950, 0);
  ASSERT_TRUE(Deliver(65, 29, body));
  EXPECT_EQ(Player(kHeroId)->m_posX, 1250);
  gp::Frame back;
  ASSERT_TRUE(AwaitFrame(65, 29, 3000, &back));
  EXPECT_EQ(back.body, body);
}

TEST_F(PlayerMessages, TheHeroReportsItsPositionUnderTheTokenOfThe64_109Before) {
  Appear(kHeroId, 1200, 900);
  // Each 64/109 stores its token and reports under the one stored before. The first has no
  // predecessor and sends nothing; the second brings 0x22, but the report carries 0x11.
  ASSERT_TRUE(Deliver(64, 109, {0x11, 0, 0, 0}));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(65, 6).empty()) << "no token yet";
  ASSERT_TRUE(Deliver(64, 109, {0x22, 0, 0, 0}));
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(65, 6, 3000, &f));
  gp::PositionReport r;
  ASSERT_TRUE(gp::ReadPositionReport(f, &r));
  EXPECT_EQ(r.id, kHeroId);
  EXPECT_EQ(r.x, 1200);
  EXPECT_EQ(r.y, 900);
  EXPECT_EQ(r.token, 0x11);
}

TEST_F(PlayerMessages, TheWalkingHeroReportsEvery300PxAndOnArrival) {
  Appear(kHeroId, 1000, 900);
  ASSERT_TRUE(Deliver(64, 109, {0x11, 0, 0, 0}));
  ASSERT_TRUE(Deliver(64, 109, {0x11, 0, 0, 0}));  // the first report: the walk's start
  gp::PlayerMove m;
  m.id = kHeroId, m.actionState = 2, m.x = 1000, m.y = 900, m.targetX = 1700, m.targetY = 900;
  ASSERT_TRUE(Deliver(65, 5, gp::PlayerMoveBody(m)));
  // The condition itself moves the clock 40 ms per check, which carries the hero along its 700 px.
  ASSERT_TRUE(FrameUntil([&] {
    clock_.Advance(40);
    return Player(kHeroId)->m_posX == 1700;
  }, 30000));
  ASSERT_TRUE(Settle());
  // The reports travel on the socket's own threads: wait for the arrival's.
  FrameUntil([&] {
    std::vector<gp::Frame> sent = Sent(65, 6);
    return !sent.empty() && sent.back().body.size() >= 6 && GetU16(sent.back().body.data() + 4) == 1700;
  }, 20000);
  std::vector<int> xs;
  for (const gp::Frame& f : Sent(65, 6)) xs.push_back(GetU16(f.body.data() + 4));
  // Four reports is the least a 700 px walk gives: the start at 1000, one past 1300, one past 1600
  // and the arrival at 1700.
  ASSERT_GE(xs.size(), 4u);
  EXPECT_EQ(xs.front(), 1000);
  EXPECT_GE(xs[1] - 1000, 300);
  // A report goes out on the first frame at or beyond 300 px, so it may overshoot by part of a
  // step; 60 px is the room allowed for that.
  EXPECT_LT(xs[1] - 1000, 360);
  EXPECT_GE(xs[2] - xs[1], 300);
  EXPECT_EQ(xs.back(), 1700);
}

TEST_F(PlayerMessages, SharedRidesAndBoundedPassengerLists) {
  Appear(60, 1100, 900, 1);
  Appear(61, 1100, 900);
  // 65/96 gives a host its list of passengers and 65/97 gives a passenger its host. Both are sent
  // because each side of the ride is checked on its own object.
  ASSERT_TRUE(Deliver(65, 96, gp::RideHostBody(60, {61})));
  ASSERT_TRUE(Deliver(65, 97, gp::RidePassengerBody(61, 60)));
  EXPECT_EQ(Player(60)->FirstPassenger(), Player(61));
  EXPECT_EQ(Player(61)->GetRideHostId(), 60u);
  // A count beyond the payload reads only the ids present.
  ASSERT_TRUE(Deliver(65, 96, {60, 0, 0, 0, 200, 61, 0, 0, 0}));
  EXPECT_EQ(Player(60)->FirstPassenger(), Player(61));
  ASSERT_TRUE(Deliver(65, 95, {60, 0, 0, 0}));
  EXPECT_EQ(Player(60)->FirstPassenger(), nullptr);
}

TEST_F(PlayerMessages, ThePrivateMessageLogIsReadableByItsOwnerOnly) {
  ASSERT_TRUE(Deliver(65, 75, {}));
  ASSERT_TRUE(g_privateMessageLogOn);
  int logs = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test.
    if (e.path().filename().string().rfind("PrivateMessage_", 0) != 0) continue;
    ++logs;
    const auto perms = std::filesystem::status(e.path()).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
  }
  // Without this count the permission check would also pass if no log had been written at all.
  EXPECT_EQ(logs, 1);
}

}  // namespace
