// The login family as the server speaks it: named messages with named
// fields, built into frame bodies and read from the client's frames.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/NpcMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/SocialMessages.h"
#include "tools/gamepeer/DemoRequests.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/HudShowMessages.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/NoticeMessages.h"
#include "tools/gamepeer/PetImproveMessages.h"
#include "tools/gamepeer/PetMessages.h"
#include "tools/gamepeer/RewardMessages.h"
#include "tools/gamepeer/ShopMessages.h"
#include "tools/gamepeer/TradeMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"
#include "tools/gamepeer/RankingMessages.h"
#include "tools/gamepeer/ReviveMessages.h"
#include "tools/gamepeer/WarMessages.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/ActivityMessages.h"
#include "tools/gamepeer/CraftAuctionMessages.h"
#include "tools/gamepeer/FinderMessages.h"
#include "tools/gamepeer/FightMessages.h"
#include "tools/gamepeer/GuideMessages.h"

namespace gamepeer {

// 1/0 greeting: the connection key and the protocol constant.
std::vector<uint8_t> Greeting(uint16_t key, uint32_t constant);
// 1/2 login result: the code (9 accepted) and its value.
std::vector<uint8_t> LoginResult(uint8_t code, int32_t value = 0);
// 1/8 country flags, one per country 1..4.
std::vector<uint8_t> CountryFlags(uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4);

struct CharacterRecord {
  uint32_t id = 0;
  std::string name;  // GBK bytes, at most 15
  uint8_t sex = 1, charByte = 0, level = 1, country = 1, job = 1;
  uint32_t expMax = 0;
  uint32_t transferPending = 0;
};
// 64/33 character list; "count" may claim more records than follow.
std::vector<uint8_t> CharacterList(uint32_t accountId, const std::vector<CharacterRecord>& characters,
                                   int claimedCount = -1);
// 64/43 queue place; enter: the character may enter now.
std::vector<uint8_t> QueuePlace(uint32_t place, bool enter);

// 1/1 login request as the client sends it.
struct LoginRequest {
  std::string account, password;
  uint32_t constant = 0;
  uint32_t allOnes = 0;
  uint32_t clientCount = 0;
  uint8_t countLimit = 0;
  bool zeroGap = false;  // the 12 reserved bytes are zero
};
bool ReadLoginRequest(const Frame& f, LoginRequest* out);
// 1/1 re-login of the reconnector (its own layout).
struct ReloginRequest {
  std::string account, password;
  uint32_t constant = 0, zero = 1, allOnes = 0;
  uint8_t settingsByte = 0;
};
bool ReadReloginRequest(const Frame& f, ReloginRequest* out);
// 64/0 enter request.
struct EnterRequest {
  uint32_t accountId = 0, characterId = 0;
  uint8_t mark = 0;
};
bool ReadEnterRequest(const Frame& f, EnterRequest* out);

// A server of one line for the sample client: greets each connection,
// accepts the sample account, lists the sample characters, lets the chosen
// one in at once and keeps the connection. A second instance serves another line.
class WorldPeer {
 public:
  struct Account {
    std::string name, password;
    uint32_t id = 0;
    std::vector<CharacterRecord> characters;
    bool matrixCard = false;  // the login asks for the sample matrix card
    std::string warehousePassword = "580917";
  };
  explicit WorldPeer(GamePeer* peer);
  void AddAccount(const Account& a) { accounts_.push_back(a); }
  void SetQueue(uint32_t place) { queuePlace_ = place; }
  // The demo's scenes after entering: announcements and the bounty board
  // (NoticeScene), the bar's notices, the team, the family, the character
  // windows and the friends.
  void PlayAnnouncements() { announce_ = true; }
  // Serves until *stop is set; prints what it does to standard output.
  void Run(const volatile bool* stop);
  // Takes the peer's current connection as greeted under the peer's key
  // (an in-process client that set the key itself); call before Run.
  void AdoptConnection() { greeted_ = peer_->connectionCount(); }
  // How many of the client's frames have been answered so far.
  size_t handled() const { return handled_.load(); }

 private:
  // The character's base record (64/6), then map 1 at (1200, 900) (64/18).
  void EnterWorld(const Account& account, uint32_t characterId);
  // Creation, the country choice, the matrix card and the safe lock; true
  // when the frame was one of theirs.
  bool HandleAccountFrame(const Frame& f, Account*& account, uint16_t key);
  // The death box's requests while the hero lies dead (ReviveScene); true
  // when the frame was one of them.
  bool AnswerRevive(const Frame& f);
  // Plays the demonstration the hero asked for in the chat.
  void PlayDemo(Demo demo);
  GamePeer* peer_;
  std::vector<Account> accounts_;
  uint32_t nextCharacterId_ = 100;
  Account* cardPending_ = nullptr;  // logged in, the matrix card not answered yet
  uint8_t locks_[4] = {};
  uint32_t queuePlace_ = 0;
  size_t seen_ = 0;
  std::atomic<size_t> handled_{0};
  CreatureScene creatures_;
  int greeted_ = -1;  // the connection number greeted last
  PlayerWorld players_;
  ChatEcho chat_;
  SocialPeer social_{peer_};
  MoveWorld moves_;
  CastWorld casts_;
  NoticeScene notices_;
  PetImproveScene petImprove_;
  PetScene pets_;
  RewardScene rewards_;
  ShopScene shops_;
  bool announce_ = false;
  uint32_t heroId_ = 0;  // the character in the world
  uint32_t arriving_ = 0;  // the character coming from another line (111/1), until 111/4
  std::string heroName_;
  uint8_t heroLevel_ = 0;
  RankingScene rankings_;
  WarScene war_;
  NpcScene npcs_;
  AutoplayScene autoplay_;
  ReviveScene revive_;
  ActivityScene activities_;
  CraftAuctionScene craftAuction_;
  FinderScene finder_;
  TradeScene trades_;
  FightScene fight_;
  GuideScene guide_;
  HudShowScene hudShow_;
};

// The sample world's accounts: "demo" / "demo1234" with 勇者, 药师 and the
// level-50 tamer 驯兽师, and "card" / "card1234" behind the sample matrix
// card, whose one character (level 20, so it may make a second one) has no
// country yet.
std::vector<WorldPeer::Account> SampleAccounts();

}  // namespace gamepeer
