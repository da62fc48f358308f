#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/LoginMessages.h"
#include "tools/gamepeer/PlayerViewMessages.h"

#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/CharacterWindowMessages.h"
#include "tools/gamepeer/DemoRequests.h"
#include "tools/gamepeer/ExitWindowMessages.h"
#include "tools/gamepeer/LineMessages.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ForgeMessages.h"
#include "tools/gamepeer/ForgeRequests.h"
#include "tools/gamepeer/ForgeTwoMessages.h"
#include "tools/gamepeer/HudMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/SettingsMessages.h"
#include "tools/gamepeer/TeamMessages.h"
#include "tools/gamepeer/TitleMessages.h"

namespace gamepeer {
namespace {
// The village elder (NPC 40 of the creature scene) keeps the warehouse.
constexpr uint16_t kWarehouseKeeperId = 40;
// How many pets a character carries and keeps in the pet bank before a
// demonstration tells it otherwise.
constexpr uint8_t kPetCapacity = 6, kPetBankCapacity = 6;
using body::U32;
uint32_t LoginNowMs() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
std::string LoginText(const std::vector<uint8_t>& body, size_t at, size_t size) {
  size_t n = 0;
  while (n < size && at + n < body.size() && body[at + n]) ++n;
  return std::string(body.begin() + static_cast<long>(at), body.begin() + static_cast<long>(at + n));
}
}  // namespace

std::vector<uint8_t> Greeting(uint16_t key, uint32_t constant) {
  std::vector<uint8_t> b(2);
  PutU16(b.data(), key);
  U32(&b, constant);
  return b;
}

std::vector<uint8_t> LoginResult(uint8_t code, int32_t value) {
  std::vector<uint8_t> b{code};
  U32(&b, static_cast<uint32_t>(value));
  return b;
}

std::vector<uint8_t> CountryFlags(uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4) { return {c1, c2, c3, c4}; }

std::vector<uint8_t> CharacterList(uint32_t accountId, const std::vector<CharacterRecord>& characters, int claimed) {
  std::vector<uint8_t> b;
  U32(&b, accountId);
  U32(&b, claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(characters.size()));
  for (const CharacterRecord& c : characters) {
    size_t at = b.size();
    b.resize(at + 57, 0);
    uint8_t* r = b.data() + at;
    PutU32(r, c.id);
    std::memcpy(r + 4, c.name.data(), c.name.size() < 15 ? c.name.size() : 15);
    r[20] = c.sex, r[21] = c.charByte, r[22] = c.level, r[23] = c.country, r[24] = c.job;
    PutU32(r + 29, c.expMax);
    PutU32(r + 53, c.transferPending);
  }
  return b;
}

std::vector<uint8_t> QueuePlace(uint32_t place, bool enter) {
  std::vector<uint8_t> b;
  U32(&b, place);
  b.push_back(enter ? 1 : 0);
  return b;
}

bool ReadLoginRequest(const Frame& f, LoginRequest* out) {
  if (f.main != 1 || f.sub != 1 || f.body.size() != 95) return false;
  out->account = LoginText(f.body, 0, 50);
  out->password = LoginText(f.body, 50, 20);
  out->constant = GetU32(f.body.data() + 70);
  out->zeroGap = true;
  for (size_t i = 74; i < 86; ++i) out->zeroGap = out->zeroGap && f.body[i] == 0;
  out->allOnes = GetU32(f.body.data() + 86);
  out->clientCount = GetU32(f.body.data() + 90);
  out->countLimit = f.body[94];
  return true;
}

bool ReadReloginRequest(const Frame& f, ReloginRequest* out) {
  if (f.main != 1 || f.sub != 1 || f.body.size() != 95) return false;
  out->account = LoginText(f.body, 0, 50);
  out->password = LoginText(f.body, 50, 20);
  out->constant = GetU32(f.body.data() + 70);
  out->zero = GetU32(f.body.data() + 86);
  out->allOnes = GetU32(f.body.data() + 90);
  out->settingsByte = f.body[94];
  return true;
}

bool ReadEnterRequest(const Frame& f, EnterRequest* out) {
  if (f.main != 64 || f.sub != 0 || f.body.size() != 9) return false;
  out->accountId = GetU32(f.body.data());
  out->characterId = GetU32(f.body.data() + 4);
  out->mark = f.body[8];
  return true;
}

WorldPeer::WorldPeer(GamePeer* peer) : peer_(peer), players_(peer), chat_(peer) {
  // The player the hero whispers with: she answers, then invites the hero.
  chat_.AddPlayer({kChatPlayerId, "Ann", "hello, traveller", true});
  // A line takes no unscrambled frame: the password and the card answers never travel plain.
  peer_->SetRefusePlain(true);
}

void WorldPeer::EnterWorld(const Account& account, uint32_t characterId) {
  for (const CharacterRecord& c : account.characters) {
    if (c.id != characterId) continue;
    // The book is this character's from here on. Its pets and their
    // capacity are its own (the client keeps the last character's over the
    // character list); a character that comes back, on this line or from
    // another, finds what it left with.
    HeroBook::Sheet left;
    const bool again = peer_->book().Enter(c.id, &left, peer_);
    BaseRecord r;
    r.characterId = c.id;
    r.name = c.name;
    r.level = c.level, r.country = c.country, r.sex = c.sex, r.appearanceByte = c.charByte;
    r.classId = c.job;
    r.experienceNeeded = c.expMax;
    peer_->Send(64, 6, BaseRecordBody(r));
    MapChange m;
    m.mapIndex = 1, m.x = 1200, m.y = 900, m.region = 1;
    peer_->Send(64, 18, MapChangeBody(m));
    peer_->Send(78, 49, {});
    std::printf("base record and map 1 at (1200, 900) sent\n");
    heroId_ = c.id;
    heroName_ = c.name;
    // Service windows open with the hero at the NPC (65/11 state 9 or 11)
    // and end with it standing again.
    peer_->KeepNpcStance(c.id, true);
    players_.Enter(c.id, c.name, c.sex);
    chat_.SetHero(c.id, c.name);
    heroLevel_ = c.level;
    craftAuction_.SetHeroName(c.name);
    trades_.SetHeroName(c.name);
    if (announce_) social_.Enter(c.id, c.name);
    moves_.Enter(1);
    casts_.Enter(peer_, c.id);
    creatures_.Enter(peer_);
    if (again) {
      HeroBook::Resend(peer_, left);
    } else {
      // The hero's bars as a whole (the items' message then lowers the HP).
      peer_->Send(64, 12, Vitals(c.id, 100, 100, 100, 100));
      SendWorldItems(peer_, c.id);
      SendForgeItems(peer_);
      peer_->Send(78, 48, {0, kPetCapacity});
      peer_->Send(78, 48, {1, kPetBankCapacity});
    }
    fight_.Enter(c.id);
    // The hero's details carry its bars as the book holds them, maxima too.
    players_.heroDetails = [this](PlayerDetails& d) {
      d.level = heroLevel_;
      const HeroBook::Vitals v = peer_->book().vitals();
      d.hp = static_cast<uint32_t>(v.hp);
      if (v.maxHp > 0) d.maxHp = static_cast<uint32_t>(v.maxHp);
      if (v.maxMp > 0) d.mp = static_cast<uint32_t>(v.mp), d.maxMp = static_cast<uint32_t>(v.maxMp);
    };
    peer_->Send(64, 118, RemainingTimeBody(kWorldRemainingTime));
    std::printf("advanced auto-play time sent\n");
    // The shortcut bar: the first potion box by its serial (the bar then
    // shows that bag cell's count and stock, not the count of both boxes
    // under a template's empty stock), stones by template, the worn sword
    // by serial.
    peer_->Send(64, 21, ShortcutListBody({{kWorldPotionSerial, 3}, {1002, 1}, {9002, 3}, {1008, 1},
                                          {CastWorld::kFireball, 2}}));
    std::printf("shortcuts sent\n");
    finder_.Enter(peer_);
    npcs_.Enter();
    if (announce_) {
      // What a server sends at login: the bar's notices, the skills and
      // attributes, titles and friends. The windows that open by themselves
      // wait for the player to ask (DemoRequests.h). The screen tests go without.
      SendMainBarNotices(peer_);
      SendCharacterWindows(peer_, c.level);
      SendAttributeExtras(peer_, c.id);
      SendTitles(peer_, c.id);
    }
    // The skills it learned, after every list of the entry.
    if (again) HeroBook::ResendSkills(peer_, left);
  }
}

void WorldPeer::PlayDemo(Demo demo) {
  std::printf("demonstration %d\n", static_cast<int>(demo));
  switch (demo) {
    case Demo::kList: SendDemoList(peer_); break;
    case Demo::kTeam: SendTeamWorld(peer_, heroId_, heroName_, &players_); break;
    case Demo::kSocial: social_.SendNoteAndPartners(); break;
    case Demo::kNotices: notices_.Enter(heroId_, heroName_, LoginNowMs()); break;
    case Demo::kInspection: SendInspectionScene(peer_); break;
    case Demo::kLevelCap:
      // Other demonstrations raise the hero (to 20 or 30): it comes back to
      // the level it entered with (a lower level passes without a word),
      // so it stands at the cap the notice is about.
      peer_->Send(64, 17, LevelUp(heroId_, heroLevel_, 0, 1000, 0));
      SendLevelCap(peer_, heroLevel_);
      break;
    case Demo::kReconnect: peer_->CloseConnection(); break;
  }
}

bool WorldPeer::AnswerRevive(const Frame& f) {
  int32_t hp = 0;
  bool moved = false;
  if (!revive_.Handle(peer_, f, heroId_, &hp, &moved)) return false;
  if (moved) fight_.PlaceHero(ReviveScene::kRevivePointX, ReviveScene::kRevivePointY);
  return true;
}

void WorldPeer::Run(const volatile bool* stop) {
  uint16_t nextKey = 0x3A51, key = 0;
  Account* account = nullptr;
  while (!*stop) {
    // Every new connection is greeted, even one that replaced the last
    // before this loop saw it close.
    if (!peer_->connected() || peer_->connectionCount() != greeted_) {
      if (!peer_->WaitConnected(200)) continue;
      greeted_ = peer_->connectionCount();
      account = nullptr;
      arriving_ = 0;
      key = nextKey++;
      peer_->SetKey(key);
      peer_->SendUnderKey(1, 0, Greeting(key, kProtocolConstant), kInitialKey);
      std::printf("greeted\n");
      std::fflush(stdout);
    }
    std::vector<Frame> got = peer_->Received();
    if (got.size() < seen_) seen_ = 0;
    for (; seen_ < got.size(); ++seen_) {
      // A choice in the "演示" NPC's dialog comes back as the chat line that
      // asks for that demonstration, and goes through the same answers.
      std::vector<Frame> todo = {got[seen_]};
      for (size_t q = 0; q < todo.size(); ++q) {
        const Frame& f = todo[q];
        // What the client did with its items itself, whatever answers it.
        peer_->book().ObserveRequest(peer_, f.main, f.sub, f.body);
        LoginRequest login;
        EnterRequest enter;
        if (guide_.Handle(peer_, f, heroId_)) {
        } else if (ReadLoginRequest(f, &login)) {
          account = nullptr;
          for (Account& a : accounts_)
            if (a.name == login.account && a.password == login.password) account = &a;
          if (account) peer_->Send(1, 8, CountryFlags(1, 1, 1, 1));
          cardPending_ = account && account->matrixCard ? account : nullptr;
          peer_->Send(1, 2, LoginResult(account ? (account->matrixCard ? 18 : 9) : 1, 0));
          std::printf("login %s: %s\n", login.account.c_str(),
                      account ? (account->matrixCard ? "matrix card asked" : "accepted") : "refused");
          if (cardPending_) account = nullptr;
        } else if (HandleAccountFrame(f, account, key)) {
        } else if (casts_.OnFrame(peer_, f)) {
        } else if (moves_.OnFrame(peer_, f)) {
        } else if (players_.Handle(f)) {
        } else if (f.main == 64 && f.sub == 4 && account) {
          peer_->Send(64, 33, CharacterList(account->id, account->characters));
          std::printf("characters listed\n");
        } else if (ReadEnterRequest(f, &enter) && account) {
          if (queuePlace_) peer_->Send(64, 43, QueuePlace(queuePlace_, false));
          peer_->Send(64, 43, QueuePlace(0, true));
          std::printf("entered %u\n", enter.characterId);
          EnterWorld(*account, enter.characterId);
        } else if (MoveLineRequest move; ReadMoveLineRequest(f, &move)) {
          peer_->Send(64, 46, MoveLineAccepted());
          std::printf("move to line %u accepted\n", move.lineId);
        } else if (LineEnterRequest arrive; ReadLineEnterRequest(f, &arrive)) {
          // The old line agreed to the transfer: the character comes in through the queue.
          if (queuePlace_) peer_->Send(64, 43, QueuePlace(queuePlace_, false));
          peer_->Send(64, 43, QueuePlace(0, true));
          std::printf("arriving %u from line %u\n", arrive.characterId, arrive.leftLineId);
          for (Account& a : accounts_)
            for (const CharacterRecord& c : a.characters)
              if (c.id == arrive.characterId) account = &a, arriving_ = c.id;
        } else if (IsLeftOldLine(f)) {
          std::printf("left for another line\n");
        } else if (IsArrivedOnNewLine(f)) {
          // The character is in: its record and its map, as at an entry.
          std::printf("arrived from another line\n");
          if (account && arriving_) EnterWorld(*account, arriving_);
          arriving_ = 0;
        } else if (creatures_.OnFrame(peer_, f)) {
        } else if (IsBackToCharacters(f)) {
          std::printf("back to the character list\n");
          if (account) peer_->Send(64, 33, CharacterList(account->id, account->characters));
        } else if (OpenWarehouseOnTalk(peer_, f, kWarehouseKeeperId)) {
        } else if (AnswerItemExpired(peer_, f)) {
        } else if (DescribeItemRequest(f)) {
          // A use is answered, then the client may use the next item.
          if (UseItemRequest use; ReadUseItem(f, &use)) {
            if (AnswerItemUse(peer_, use) == ItemUse::kPetPotion) pets_.OnItemUse(peer_, use.serial);
            peer_->Send(73, 97, UseDone());
          }
        } else if (AnswerBagRequest(peer_, f)) {
        } else if (CharmRequest charm; ReadCharmRequest(f, &charm) && AnswerForgeTwoService(peer_, f)) {
        } else if (DescribeForgeRequest(f)) {
          AnswerForgeOpenRequest(peer_, f);
        } else if (DescribeTeamRequest(f)) {
        } else if (AnswerRevive(f)) {
        } else if (AnswerSkillRequest(peer_, f)) {
        } else if (DescribeCharacterWindowRequest(f)) {
        } else if (DescribeSettingsRequest(f)) {
        } else if (DescribeExitRequest(f)) {
        } else if (AnswerTitleRequest(peer_, f, heroId_)) {
        } else if (AnswerEquipmentView(peer_, f)) {
        } else if (petImprove_.Handle(peer_, f, heroId_)) {
        } else if (pets_.Handle(peer_, f, heroId_)) {
        } else if (rankings_.Handle(peer_, f, heroId_)) {
        } else if (rewards_.Handle(peer_, f, heroId_)) {
        } else if (shops_.Handle(peer_, f, heroId_)) {
        } else if (war_.Handle(peer_, f, heroId_)) {
        } else if (npcs_.Handle(peer_, f, heroId_)) {
        } else if (autoplay_.Handle(peer_, f, heroId_)) {
        } else if (activities_.Handle(peer_, f, heroId_)) {
        } else if (AnswerForgeService(peer_, f)) {
        } else if (AnswerForgeTwoService(peer_, f)) {
        } else if (PlayForgeDemo(peer_, f, heroId_)) {
        } else if (craftAuction_.Handle(peer_, f, heroId_)) {
          if (const uint8_t level = craftAuction_.TakeHeroLevel()) heroLevel_ = level;
        } else if (finder_.Handle(peer_, f)) {
        } else if (trades_.Handle(peer_, f, heroId_)) {
        } else if (fight_.Handle(peer_, f, &creatures_)) {
        } else if (hudShow_.Handle(peer_, f)) {
        } else if (Demo demo; announce_ && ReadDemoRequest(f, &demo)) {
          PlayDemo(demo);
        } else if (chat_.Handle(f)) {
        } else if (announce_ && notices_.Handle(peer_, f)) {
        } else if (social_.Handle(f)) {
        } else if (InvitationAnswer a; ReadInvitationAnswer(f, &a)) {
          std::printf("invitation %d answered %d\n", a.kind, a.answer);
        }
        std::fflush(stdout);
        if (std::string word = npcs_.TakeChatWord(); !word.empty()) todo.push_back(ChatRequestFrame(word));
      }
      handled_ = seen_ + 1;
    }
    creatures_.Tick(peer_);
    fight_.Tick(peer_, &creatures_);
    autoplay_.Tick(peer_);
    if (autoplay_.TakeHeroKilled()) {
      casts_.Cancel(peer_);
      revive_.HeroDied();
    }
    casts_.Tick(peer_);
    if (autoplay_.TakeVillageCleared()) {
      revive_.GivePills(peer_);
      for (uint32_t id : CreatureScene::kMonsters) {
        uint16_t x = 0, y = 0;
        creatures_.Where(id, &x, &y);
        creatures_.SetDown(id, true);
        peer_->Send(67, 4, MonsterStateMove(id, 5, 4, x, y));
      }
    }
    war_.Tick(peer_);
    npcs_.Tick(peer_, heroId_);
    if (announce_) notices_.Tick(peer_, LoginNowMs());
    rewards_.Tick(peer_, LoginNowMs());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<WorldPeer::Account> SampleAccounts() {
  WorldPeer::Account demo;
  demo.name = "demo";
  demo.password = "demo1234";
  demo.id = 1001;
  // "勇者", "药师" and "驯兽师" in GBK.
  demo.characters.push_back({7, "\xD3\xC2\xD5\xDF", 1, 0, 12, 1, 1, 4000, 0});
  demo.characters.push_back({8, "\xD2\xA9\xCA\xA6", 0, 0, 25, 2, 4, 9000, 0});
  // A tamer of level 50 (the pet improvement pages open from level 50).
  demo.characters.push_back({10, "\xD1\xB1\xCA\xDE\xCA\xA6", 1, 0, 50, 1, 1, 20000, 0});
  WorldPeer::Account card;
  card.name = "card";
  card.password = "card1234";
  card.id = 1002;
  card.matrixCard = true;
  // "新人" at level 20: an account of one character may make another once
  // that one has reached level 20.
  card.characters.push_back({9, "\xD0\xC2\xC8\xCB", 1, 0, 20, 0, 2, 1000, 0});
  return {demo, card};
}

}  // namespace gamepeer
