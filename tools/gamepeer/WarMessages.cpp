#include "tools/gamepeer/WarMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SettingsMessages.h"
#include "platform/sys/clock.h"

namespace gamepeer {

using body::I32;
using body::U16;
using body::U32;
using body::U8;

namespace {
void WarFixed(std::vector<uint8_t>* b, const std::string& text, size_t size) {
  const size_t at = b->size();
  b->resize(at + size, 0);
  std::memcpy(b->data() + at, text.data(), std::min(text.size(), size - 1));
}
void WarTerminated(std::vector<uint8_t>* b, const std::string& text) {
  b->insert(b->end(), text.begin(), text.end());
  b->push_back(0);
}
uint32_t WarNowMs() { return plat::TimeGetTime(); }
constexpr uint32_t kComradeA = 9101, kComradeB = 9102, kRival = 9103;
constexpr uint32_t kWarFlagSerial = 47711, kWarFlagTemplate = 47704;  // 破军旗
const char* const kForceNames[3] = {"赤焰", "金甲", "苍龙"};
}  // namespace

std::vector<uint8_t> BattleChatBody(const std::string& sender, const std::string& text) {
  std::vector<uint8_t> b;
  WarFixed(&b, sender, 40);
  WarTerminated(&b, text);
  return b;
}

std::vector<uint8_t> WarLogBody(const std::string& text) {
  std::vector<uint8_t> b;
  WarTerminated(&b, text);
  return b;
}

std::vector<uint8_t> BattleBannerBody(uint8_t code) { return {code}; }

std::vector<uint8_t> BattleCountdownBody(uint16_t battlefield, uint8_t kind, uint32_t seconds) {
  std::vector<uint8_t> b;
  U16(&b, battlefield);
  U8(&b, kind);
  U32(&b, seconds);
  return b;
}

std::vector<uint8_t> ParticipantsBody(const std::vector<Participant>& players) {
  std::vector<uint8_t> b;
  U32(&b, static_cast<uint32_t>(players.size()));
  for (const Participant& p : players) {
    U32(&b, p.id);
    WarFixed(&b, p.name, 64);
    U8(&b, p.level);
    U8(&b, p.force);
  }
  return b;
}

std::vector<uint8_t> ParticipantLeftBody(uint32_t id) {
  std::vector<uint8_t> b;
  U32(&b, id);
  return b;
}

std::vector<uint8_t> ResourceCountsBody(const int32_t counts[5]) {
  std::vector<uint8_t> b;
  for (int i = 0; i < 5; ++i) I32(&b, counts[i]);
  return b;
}

std::vector<uint8_t> ComradePositionsBody(const std::vector<ComradePosition>& positions) {
  std::vector<uint8_t> b;
  U32(&b, static_cast<uint32_t>(positions.size()));
  for (const ComradePosition& p : positions) {
    U32(&b, p.id);
    I32(&b, p.x);
    I32(&b, p.y);
  }
  return b;
}

std::vector<uint8_t> BattleInvitationBody(uint16_t sequence, uint16_t battlefield, uint8_t side) {
  std::vector<uint8_t> b;
  U16(&b, sequence);
  U16(&b, battlefield);
  U8(&b, side);
  return b;
}

std::vector<uint8_t> BattlePlayerValueBody(uint32_t playerId, const std::string& row) {
  std::vector<uint8_t> b;
  U32(&b, 1);  // the world's map
  WarFixed(&b, "warplayer", 32);
  WarTerminated(&b, std::to_string(playerId) + "|" + row);
  return b;
}

bool ReadSignUp(const Frame& f, SignUp* out) {
  if (f.main != 108 || f.sub != 6 || f.body.size() < 9) return false;
  out->characterId = GetU32(f.body.data());
  out->sequence = GetU16(f.body.data() + 4);
  out->battlefield = GetU16(f.body.data() + 6);
  out->side = f.body[8];
  return true;
}

bool WarScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  heroId_ = heroId;
  if (ChatRequest chat; ReadChatRequest(f, &chat) && chat.text.find("演示 战场") != std::string::npos) {
    // The open instance of 龙城之战 (the running one while a battle runs);
    // the list waits for the player to pick a force.
    // The service starts anew: the dialog's end (74/2) frees a list the
    // client still holds (a list only grows while its window lives), so
    // asking twice lists the instance once.
    peer->Send(74, 2, {});
    BattlefieldEntry entry;
    entry.sequence = sequence_, entry.battlefieldId = 2, entry.creator = "系统";
    peer->Send(108, 7, BattlefieldListBody({entry}));
    demo_ = true;
    std::printf("war demo: sign-up list of instance %u sent\n", sequence_);
    return true;
  }
  SignUp s;
  if (!ReadSignUp(f, &s)) return false;
  std::printf("war sign-up: battlefield %u, sequence %u, side %u\n", s.battlefield, s.sequence, s.side);
  if (step_ == 1) {
    // The hero fights in the running battle already.
    std::printf("war sign-up: the hero is in the running battle\n");
    return true;
  }
  side_ = s.side >= 7 && s.side <= 9 ? s.side : 7;
  const uint8_t force = static_cast<uint8_t>(side_ - 7);
  // The hero joins its side on the map; the battle opens with its preparation.
  PlayerRecord hero;
  hero.id = heroId_, hero.x = 1200, hero.y = 900, hero.direction = 4, hero.camp = side_;
  hero.looks[1] = 1, hero.looks[4] = 1;
  peer->Send(65, 0, PlayerRecordBody(hero));
  peer->Send(108, 5, BattleCountdownBody(2, 1, 20));
  std::vector<Participant> players = {{heroId_, "勇者", 12, force},
                                      {kComradeA, "铁壁", 15, force},
                                      {kComradeB, "长风", 14, force},
                                      {kRival, "敌将", 16, static_cast<uint8_t>((force + 1) % 3)}};
  peer->Send(108, 9, ParticipantsBody(players));
  peer->Send(108, 18, ComradePositionsBody({{heroId_, 1200, 900}, {kComradeA, 1500, 700}, {kComradeB, 900, 1100}}));
  const int32_t counts[5] = {12, 3, 0, 0, 0};
  peer->Send(108, 11, ResourceCountsBody(counts));
  peer->Send(108, 2, WarLogBody("龙城之战即将开始，请做好准备。"));
  peer->Send(108, 1, BattleChatBody("指挥官", "各就各位，守住粮草！"));
  peer->Send(108, 3, BattleBannerBody(0));
  // The banner shows with the next player the map creates.
  PlayerRecord comrade;
  comrade.id = kComradeA, comrade.x = 1300, comrade.y = 880, comrade.direction = 2, comrade.camp = side_;
  peer->Send(65, 0, PlayerRecordBody(comrade));
  if (demo_) {
    // The battle bag takes the place of the bag, with a war flag in it.
    peer->Send(73, 45, {1});
    std::vector<WireItem> flag(1);
    flag[0].serial = kWarFlagSerial, flag[0].templateId = kWarFlagTemplate, flag[0].cell = 0;
    peer->Send(73, 1, ItemRecords(flag));
    // The battle's player table, one row a player, filled by the map's script.
    SendPlayerTable(peer, "进行中", "进行中");
    std::printf("war demo: battle bag and player table sent\n");
  }
  step_ = 1;
  startedMs_ = WarNowMs();
  return true;
}

void WarScene::SendPlayerTable(GamePeer* peer, const std::string& ours, const std::string& theirs) {
  const uint8_t force = static_cast<uint8_t>(side_ - 7);
  const std::string side = kForceNames[force], rival = kForceNames[(force + 1) % 3];
  peer->Send(64, 93, BattlePlayerValueBody(heroId_, "勇者_天瑞_12_刀客_3_0_120_" + side + "_" + ours));
  peer->Send(64, 93, BattlePlayerValueBody(kComradeA, "铁壁_天瑞_15_枪客_5_1_180_" + side + "_" + ours));
  peer->Send(64, 93, BattlePlayerValueBody(kComradeB, "长风_天瑞_14_弓手_2_2_90_" + side + "_" + ours));
  peer->Send(64, 93, BattlePlayerValueBody(kRival, "敌将_万梁_16_刀客_4_3_150_" + rival + "_" + theirs));
}

void WarScene::Tick(GamePeer* peer) {
  if (step_ != 1 || static_cast<uint32_t>(WarNowMs() - startedMs_) < 20000) return;
  step_ = 0;
  ++sequence_;  // the next instance opens for sign-up
  peer->Send(108, 3, BattleBannerBody(2));
  peer->Send(108, 2, WarLogBody("我方占领龙城，战斗胜利！"));
  // The score: key "score" of the map's value message (target: map 1).
  std::vector<uint8_t> score;
  U32(&score, 1);
  WarFixed(&score, "score", 32);
  WarTerminated(&score, "500");
  peer->Send(64, 93, score);
  peer->Send(108, 8, {});
  if (demo_) {
    peer->Send(73, 45, {0});  // back to the ordinary bag
    // The player table keeps its rows: each takes the battle's result.
    SendPlayerTable(peer, "胜利", "失败");
    // The next instance invites the hero to the side he fought for; the
    // box's OK signs up for it as the list does, Cancel for nothing.
    peer->Send(108, 19, BattleInvitationBody(sequence_, 2, side_));
    std::printf("war demo: invitation to instance %u sent\n", sequence_);
  }
  std::printf("war demo: battle won and ended\n");
}

}  // namespace gamepeer
