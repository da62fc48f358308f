// Team loot rolls and rules, the team's voice messages, and the master and
// apprentice window in the running game stage: the server's messages over
// the real connection (and datagrams from the peer's UDP port), the
// player's clicks on the sample forms, the requests read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/media/WaveSound.h"
#include "client/src/net/UDPClient.h"
#include "client/src/player/ItemList.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/windows/chat/TeamLoot.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/social/MasterMenu.h"
#include "platform/audio/audio.h"
#include "tests/windows/SocialStage.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/TeamMessages.h"

namespace {

// The item table is a global that lives outside the stage object, so each test that needs item
// names loads it with Items() and TearDown() gives it back. Tests that never call Items() run
// without loading a table.
class GroupStage : public testsupport::SocialStage {
 protected:
  void TearDown() override {
    ItemTemplateTable::Free(g_itemTemplates);
    // Clearing the pointer keeps the base teardown and the next test from reaching a freed table.
    g_itemTemplates = nullptr;
    SocialStage::TearDown();
  }
  void Items() { g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt"); }
  LootRollMenu* Loot() { return LootRollMenu::Instance(); }
};

TEST_F(GroupStage, ARollAnsweredSendsOnceAndItsRowGoesWhileAFourthWaitsUnseen) {
  Items();
  // All four requests name the same item, so only the request id tells the rows apart in the
  // checks below.
  for (uint32_t r = 1; r <= 4; ++r) ASSERT_TRUE(Deliver(71, 24, gamepeer::LootRequestBody(r, 1050)));
  ASSERT_EQ(Loot()->requests.size(), 4u);
  Frame();
  EXPECT_TRUE(Shown("assign", "db3"));
  EXPECT_EQ(std::string(C("assign", "name1")->Caption()), "龙鳞甲");
  EXPECT_FALSE(Shown("assign", "masterassign1"));  // a roll offers need, greed and give up

  // Row 1 shows request 1. Once it is answered, requests 2, 3 and 4 remain and move up one row.
  ClickOn("assign", "need1");
  ASSERT_TRUE(AwaitFrame(71, 26, 5000));
  Frame();
  ASSERT_EQ(Loot()->requests.size(), 3u);
  EXPECT_EQ(Loot()->requests[0].requestId, 2u);
  EXPECT_EQ(Loot()->requests[2].requestId, 4u);  // the fourth moves up into view
  // Controls are named by row, not by request, so this click answers request 2. The give-up click
  // that follows lands before the next Frame(), while row 1 still stands for request 2, and must
  // send nothing. After the Frame() the same button belongs to request 3.
  ClickOn("assign", "want1");
  ClickOn("assign", "giveup1");  // the answered row takes no second answer
  Frame();
  ClickOn("assign", "giveup1");
  ASSERT_TRUE(FrameUntil([&] { return Sent(71, 26).size() >= 3; }, 5000));
  // Waiting for three answers would also pass with four, so the traffic is settled before the
  // exact count is taken.
  ASSERT_TRUE(Settle());
  std::vector<gamepeer::Frame> answers = Sent(71, 26);
  ASSERT_EQ(answers.size(), 3u);
  std::vector<std::pair<uint32_t, int32_t>> got;
  for (const auto& f : answers) {
    gamepeer::LootAnswer a;
    ASSERT_TRUE(gamepeer::ReadLootAnswer(f, &a));
    got.push_back({a.requestId, a.value});
  }
  // Need is sent as 1, want as 0 and give up as -1, which is why the value is read as signed.
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int32_t>>{{1, 1}, {2, 0}, {3, -1}}));

  // Left alone, the last request goes after two minutes without a word.
  clock_.Advance(LootRollMenu::kTimeLimitMs);
  // The clock has moved by exactly the limit, and it is the next frame that removes request 4. The
  // answer count stays at three, so running out of time is not reported as giving up.
  Frame();
  EXPECT_TRUE(Loot()->requests.empty());
  EXPECT_FALSE(Shown("assign", "db1"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(71, 26).size(), 3u);
}

TEST_F(GroupStage, RollResultsReadNeedGreedOrGaveUpAndUnknownItemsSayNothing) {
  Items();
  // The roll value alone picks the wording: 150 reads as need, 100 as greed, and -1 as giving up,
  // with no number shown. Item 4242 yields no line at all, so four messages leave three texts, in
  // the order of arrival.
  ASSERT_TRUE(Deliver(71, 27, gamepeer::LootRollResultBody(1050, 150, "甲")));
  ASSERT_TRUE(Deliver(71, 27, gamepeer::LootRollResultBody(1050, 100, "乙")));
  ASSERT_TRUE(Deliver(71, 27, gamepeer::LootRollResultBody(1050, -1, "丙")));
  ASSERT_TRUE(Deliver(71, 27, gamepeer::LootRollResultBody(4242, 50, "丁")));
  std::vector<std::string> t = SystemTexts();
  EXPECT_EQ(t, (std::vector<std::string>{"甲选择了龙鳞甲(需求)，骰子数为150。", "乙选择了龙鳞甲(贪婪)，骰子数为100。",
                                         "丙放弃了龙鳞甲。"}));
}

TEST_F(GroupStage, TheLeadersAssignListHoldsSixNearbyMembersAndSendsTheChoice) {
  Items();
  EnterMapOne();
  gamepeer::PlayerRecord hero;
  hero.id = kHeroId, hero.x = 1200, hero.y = 900;
  ASSERT_TRUE(Deliver(65, 0, gamepeer::PlayerRecordBody(hero)));
  // A player record carrying the hero's own id is what creates the hero here; the candidates'
  // nearness is measured against that position.
  ASSERT_NE(g_character->hero, nullptr);
  std::vector<uint32_t> candidates;
  // The eight candidates stand 20 apart, from x 1200 to 1340, all close to the hero.
  for (uint32_t i = 0; i < 8; ++i) {
    gamepeer::PlayerRecord r;
    r.id = 200 + i, r.x = static_cast<uint16_t>(1200 + 20 * i), r.y = 900;
    ASSERT_TRUE(Deliver(65, 0, gamepeer::PlayerRecordBody(r)));
    candidates.push_back(r.id);
  }
  gamepeer::PlayerRecord far;
  far.id = 300, far.x = 2100, far.y = 900;
  ASSERT_TRUE(Deliver(65, 0, gamepeer::PlayerRecordBody(far)));
  // The far player, 900 away, is put first on purpose: a list that merely took the first six ids
  // would contain 300. The expected result skips it, keeps the server's order from 200 to 205 and
  // cuts off 206 and 207.
  candidates.insert(candidates.begin(), far.id);
  ASSERT_TRUE(Deliver(71, 23, gamepeer::LootAssignBody(9, 1050, candidates)));
  Frame();
  ClickOn("assign", "masterassign1");
  EXPECT_EQ(Loot()->assignIds, (std::vector<uint32_t>{200, 201, 202, 203, 204, 205}));
  EXPECT_TRUE(Shown("assignlistbox", "list6"));
  ClickOn("assignlistbox", "list2");
  ASSERT_TRUE(AwaitFrame(71, 25, 5000));
  gamepeer::LootAnswer a;
  ASSERT_TRUE(gamepeer::ReadLootAnswer(Sent(71, 25)[0], &a));
  EXPECT_EQ(a.requestId, 9u);
  // For an assignment the value field carries the chosen player's id, here the second in the list,
  // instead of a roll choice.
  EXPECT_EQ(a.value, 201);
  EXPECT_FALSE(Shown("assignlistbox", "list1"));
}

TEST_F(GroupStage, OnlyTheLeaderChangesTheLootRulesAndServerValuesMoveTheTick) {
  gamepeer::TeamMemberInfo own, other;
  own.id = kHeroId, own.name = "勇者";
  other.id = 101, other.name = "甲";
  ASSERT_TRUE(Deliver(71, 4, gamepeer::TeamMemberBody(own)));
  ASSERT_TRUE(Deliver(71, 4, gamepeer::TeamMemberBody(other)));
  auto openRules = [&] {
    RightClickOn("team", "headico2");
    ClickOn("pop2", "assign");
  };
  openRules();
  LootSettingPanel* panel = LootSettingPanel::Instance();
  ASSERT_TRUE(LootSettingPanel::IsVisible(panel));
  ClickOn("pop2", "above");
  EXPECT_TRUE(Shown("pop2", "freedom"));
  ClickOn("pop2", "freedom");  // not the leader: nothing
  // An absent request proves something only after pending traffic has had time to arrive.
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(71, 17).empty());
  EXPECT_EQ(panel->pickup, 1);

  ASSERT_TRUE(Deliver(71, 21, {0}));  // the server's value moves the tick, nothing is sent
  EXPECT_EQ(panel->pickup, 0);
  EXPECT_TRUE(Told("当前队伍的普通物品拾取方式为: 自由拾取"));

  // Naming the hero's id here makes the player the leader, so the same panel now accepts clicks.
  ASSERT_TRUE(Deliver(71, 6, gamepeer::TeamMemberIdBody(kHeroId)));
  openRules();
  ClickOn("pop2", "line");
  ClickOn("pop2", "under");  // opening another closes the quality drop-down
  EXPECT_FALSE(Shown("pop2", "color1"));
  ClickOn("pop2", "appoint");
  ASSERT_TRUE(AwaitFrame(71, 18, 5000));
  EXPECT_EQ(Sent(71, 18)[0].body, (std::vector<uint8_t>{1}));
  EXPECT_EQ(panel->assign, 1);
}

// A G.729 clip of a 300 Hz tone as the voice format carries it.
std::vector<uint8_t> VoiceClip(int samples) {
  std::vector<uint8_t> pcm(kVoiceHeaderSize + 2 * static_cast<size_t>(samples));
  PutU32(&pcm[16], 44);
  // From offset 20 the fields follow the usual WAVE order: format, one channel, 8000 samples a
  // second, 16000 bytes a second, 2 bytes per sample frame, 16 bits. The data length sits at
  // offset 40; for 2400 samples it is 4800. Bytes not written stay zero.
  PutU16(&pcm[20], kVoicePcm);
  PutU16(&pcm[22], 1);
  PutU32(&pcm[24], 8000);
  PutU32(&pcm[28], 16000);
  PutU16(&pcm[32], 2);
  PutU16(&pcm[34], 16);
  PutU32(&pcm[40], static_cast<uint32_t>(2 * samples));
  for (int i = 0; i < samples; ++i) {
    auto v = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 300 * i / 8000));
    PutU16(&pcm[kVoiceHeaderSize + 2 * static_cast<size_t>(i)], static_cast<uint16_t>(v));
  }
  uint8_t* blob = EncodeVoice(pcm.data(), pcm.size());
  // The encoded block tells its own size, and it must be copied out before it is freed.
  std::vector<uint8_t> out(blob, blob + VoiceBlockSize(blob));
  MemFree(blob);
  return out;
}

class VoiceStage : public GroupStage {
 protected:
  void SetUp() override {
    // Offline output is chosen before the sound system starts, so that Loud() can pull the mixed
    // samples itself. TearDown() runs in the reverse order: the stage goes first, then the sound
    // system.
    plat::SetOfflineAudio(true);
    ASSERT_TRUE(InitWaveSound());
    GroupStage::SetUp();
    // Port 0 lets the system pick a free port, so the tests ask LocalPort() where to send.
    ASSERT_TRUE(g_udpClient->open(0, false));
  }
  void TearDown() override {
    GroupStage::TearDown();
    ShutdownWaveSound();
  }
  static bool Loud() {
    // Two values per frame, left and right interleaved, for 4000 frames.
    std::vector<int16_t> out(2 * 4000);
    plat::RenderAudio(out.data(), 4000);
    return std::any_of(out.begin(), out.end(), [](int16_t s) { return std::abs(s) > 200; });
  }
  // The client's own datagram port, where the peer sends to.
  static uint16_t LocalPort() { return static_cast<UDPClient*>(g_udpClient)->localPort(); }
};

TEST_F(VoiceStage, AMembersVoiceFromItsAddressPlaysOnceAndTheOwnIdNever) {
  gamepeer::TeamMemberInfo own, other;
  own.id = kHeroId, own.name = "勇者";
  other.id = 101, other.name = "甲";
  ASSERT_TRUE(Deliver(71, 4, gamepeer::TeamMemberBody(own)));
  ASSERT_TRUE(Deliver(71, 4, gamepeer::TeamMemberBody(other)));
  // Both ids get the same working address, so when the hero's voice stays silent or no chunk goes
  // to the hero, the id is the reason and not a missing address.
  ASSERT_TRUE(Deliver(4, 1, gamepeer::VoiceAddressBody(101, "127.0.0.1", peer_.udpPort())));
  ASSERT_TRUE(Deliver(4, 1, gamepeer::VoiceAddressBody(kHeroId, "127.0.0.1", peer_.udpPort())));
  ASSERT_EQ(TeamMenu::FindMember(101)->voicePort, peer_.udpPort());
  std::vector<uint8_t> clip = VoiceClip(2400);

  // Silence beforehand shows that the later sound comes from the clip.
  EXPECT_FALSE(Loud());
  // The own id's voice never plays.
  ASSERT_TRUE(peer_.SendDatagram("127.0.0.1", LocalPort(), 4, 2, gamepeer::VoiceMessageBody(kHeroId, clip)));
  // The condition never holds, so this simply runs frames for the whole time, giving a wrong
  // result the chance to appear.
  FrameUntil([] { return false; }, 300);
  EXPECT_FALSE(TeamMenu::FindMember(kHeroId)->voiceSound);
  // A member's voice from its recorded address plays.
  ASSERT_TRUE(peer_.SendDatagram("127.0.0.1", LocalPort(), 4, 2, gamepeer::VoiceMessageBody(101, clip)));
  ASSERT_TRUE(FrameUntil([] { return TeamMenu::FindMember(101)->voiceSound != nullptr; }, 5000));
  EXPECT_TRUE(Loud());

  // Sending: a recorded chunk goes to each member with an address (not to
  // the own entry); a chunk too long for one datagram goes nowhere.
  auto datagrams = [&] {
    size_t n = 0;
    for (const gamepeer::Frame& f : peer_.ReceivedDatagrams()) n += f.main == 4 && f.sub == 2;
    return n;
  };
  VoiceRecorder* recorder = TeamMenu::Instance()->recorder;
  ASSERT_NE(recorder, nullptr);
  std::vector<uint8_t> longChunk(2 * 16000, 1);
  VoiceRecorder::AddChunk(recorder, longChunk.data(), static_cast<uint32_t>(longChunk.size()));
  std::vector<uint8_t> shortChunk(2 * 800, 1);
  VoiceRecorder::AddChunk(recorder, shortChunk.data(), static_cast<uint32_t>(shortChunk.size()));
  ASSERT_TRUE(FrameUntil([&] { return datagrams() >= 1; }, 5000));
  FrameUntil([] { return false; }, 300);
  // One datagram settles two rules: the 32000-byte chunk, added first, was not sent, and the short
  // one did not also go to the hero, whose address is the same peer.
  EXPECT_EQ(datagrams(), 1u);
  for (const gamepeer::Frame& f : peer_.ReceivedDatagrams())
    if (f.main == 4 && f.sub == 2) {
      ASSERT_GE(f.body.size(), 8 + kVoiceHeaderSize);
      EXPECT_EQ(GetU32(f.body.data()), kHeroId);
      // The voice block starts 8 bytes into the body, after the sender's id and four more bytes,
      // and its data length is at offset 40 of the block. A data length of 100 would need a body
      // of 156 bytes.
      EXPECT_EQ(f.body.size(), GetU32(f.body.data() + 8 + 40) + 56);
    }

  // The same over the game connection (no datagram address) is dropped.
  TeamMenu::FindMember(101)->voiceSound.reset();
  // The pointer was emptied just before, so a sound found afterwards could only come from this
  // message.
  ASSERT_TRUE(Deliver(4, 2, gamepeer::VoiceMessageBody(101, clip)));
  EXPECT_FALSE(TeamMenu::FindMember(101)->voiceSound);
}

}  // namespace

namespace {

class MasterStage : public GroupStage {
 protected:
  MasterMenu* Master() { return g_mainMenu->masterMenu; }
  bool Apprentice(uint32_t id, uint8_t level, uint8_t online, uint8_t graduated) {
    gamepeer::ApprenticeCard a;
    // The name is built from the id, so 601 becomes 徒601, the name the offline notice is checked
    // for.
    a.id = id, a.name = "徒" + std::to_string(id), a.level = level, a.online = online, a.graduated = graduated;
    return Deliver(123, 2, gamepeer::ApprenticeBody(a));
  }
  // A control that does not exist counts as not enabled.
  bool Enabled(const char* name) { return C("master", name) && C("master", name)->enabled; }
};

TEST_F(MasterStage, LeavingTheMasterAsksAndNeedsHalfAMillion) {
  gamepeer::MasterCard m;
  m.id = 500, m.name = "师父", m.guild = "青龙", m.level = 60;
  ASSERT_TRUE(Deliver(123, 3, gamepeer::MasterBody(m)));
  MasterMenu::Toggle();
  ASSERT_TRUE(ui_->GetForm("master")->open);
  EXPECT_TRUE(Enabled("defection"));
  // The two amounts sit on either side of the price. The question appears for both, so money is
  // checked only after the player confirms: 499999 sends nothing, 500000 sends one request.
  for (int32_t money : {499999, 500000}) {
    g_character->bag->m_money = money;
    ClickOn("master", "defection");
    ASSERT_NE(Master()->box, nullptr);
    EXPECT_STREQ(Master()->box->text(), "叛离将扣除50万金钱，确定要叛离吗？");
    ClickBox("queding");
    // The box must be gone before the next round, which expects its click to open a new one.
    ASSERT_TRUE(FrameUntil([&] { return Master()->box == nullptr; }));
    if (money >= 500000) { ASSERT_TRUE(AwaitFrame(123, 5, 5000)); }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Sent(123, 5).size(), money < 500000 ? 0u : 1u) << money;
    EXPECT_EQ(Told("你的钱不够!"), true);
  }
}

TEST_F(MasterStage, GraduationNeedsLevelFortyOnlineAndNotGraduated) {
  ASSERT_TRUE(Apprentice(601, 39, 1, 0));
  ASSERT_TRUE(Apprentice(602, 40, 1, 0));
  ASSERT_TRUE(Apprentice(603, 40, 0, 0));
  ASSERT_TRUE(Apprentice(604, 45, 1, 1));
  MasterMenu::Toggle();
  // Each refused row fails just one condition: 601 is one level short, 603 is offline and 604 has
  // already graduated. Leaving has no such conditions and stays enabled for all four.
  const std::vector<std::pair<const char*, bool>> rows = {{"p1", false}, {"p2", true}, {"p3", false}, {"p4", false}};
  for (const auto& r : rows) {
    ClickOn("master", r.first);
    EXPECT_EQ(Enabled("out"), r.second) << r.first;
    EXPECT_TRUE(Enabled("leave"));
  }
  ClickOn("master", "p2");
  ClickOn("master", "out");
  ASSERT_TRUE(AwaitFrame(123, 4, 5000));
  EXPECT_EQ(GetU32(Sent(123, 4)[0].body.data()), 602u);
  // The same record again replaces it; the online notice names the apprentice.
  ASSERT_TRUE(Deliver(123, 22, gamepeer::ApprenticeOnlineBody(601, 0)));
  // The message carries only an id and a flag, so the name comes from the card received earlier.
  EXPECT_TRUE(Told("你的徒弟徒601下线了"));
  EXPECT_EQ(Master()->apprentices.size(), 4u);
  // The first header click sorts descending.
  ClickOn("master", "lvl2");
  // The cards arrived with 604, the highest level, last. Finding it first shows that the stored
  // list itself is reordered, not just the display.
  EXPECT_EQ(Master()->apprentices[0].id, 604u);
}

TEST_F(MasterStage, PrizeNeedsAHundredPointsAndTwelveApprenticesScrollByOne) {
  MasterMenu::Toggle();
  ASSERT_TRUE(Deliver(123, 28, gamepeer::ApprenticePointsBody(99)));
  ClickOn("master", "prize");
  ASSERT_TRUE(Settle());
  // With 99 points the click is dropped on the client, without asking the server.
  EXPECT_TRUE(Sent(123, 24).empty());
  ASSERT_TRUE(Deliver(123, 28, gamepeer::ApprenticePointsBody(100)));
  ClickOn("master", "prize");
  ASSERT_TRUE(AwaitFrame(123, 24, 5000));
  ASSERT_TRUE(Deliver(123, 25, gamepeer::ApprenticePointsBody(1)));
  // The server's answer of 1 takes the 100 points down to 0 and is the amount named in the notice.
  EXPECT_EQ(Master()->points, 0);
  EXPECT_TRUE(Told("你兑换了1金元宝"));

  for (uint32_t i = 0; i < 12; ++i) ASSERT_TRUE(Apprentice(700 + i, 30, 1, 0));
  // Twelve entries with a single scroll step mean eleven rows are in view. The bar's own maximum
  // must agree with the computed one.
  EXPECT_EQ(Master()->ScrollMax(), 1);
  EXPECT_EQ(Master()->scroll->maximum, 1);
}

}  // namespace
