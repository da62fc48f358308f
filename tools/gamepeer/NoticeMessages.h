// The announcements and the bounty board as the server speaks them: the
// upper banner (68/10), the lower banner and system line (68/7), a timed
// system message such as a shout (68/8), a play-time notice (64/35), the
// bounty board's entries and notices (84/1, 84/5, 84/6) and what the
// client sends back (68/11 shouts, 84/2..4 bounty requests). NoticeScene
// plays them once a few seconds after the hero enters the world.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 68/10: a text for the upper banner.
std::vector<uint8_t> BannerBody(const std::string& text);
// 68/7: a system line; mode 1 also scrolls it on the lower banner `repeat` times.
std::vector<uint8_t> AnnouncementBody(int32_t mode, uint8_t repeat, const std::string& text);
// 68/8: a system message of a kind (6 a shout) with a server time (seconds) and a badge.
std::vector<uint8_t> TimedMessageBody(uint8_t kind, uint32_t time, uint8_t badge, const std::string& text);
// 68/8 of kind 5 (an error line in the screen's middle) at the server's
// time: how the world refuses a request whose window has no answer of its
// own for it.
void SendRefusal(GamePeer* peer, const std::string& text);
// The shout text the server relays: "effect#senderId[name]: message".
std::string ShoutText(uint32_t effect, uint32_t senderId, const std::string& name, const std::string& message);
// 64/35: a play-time notice (kind 0 with the hours online, 1 tired, 2 unhealthy).
std::vector<uint8_t> PlayTimeNoticeBody(uint8_t kind, uint8_t hours);

// 84/1: one bounty.
struct WantedEntry {
  uint32_t targetId = 0;
  uint32_t bounty = 0;
  uint32_t elapsed = 0;  // 40-ms units since posting
  uint8_t online = 0;
  std::string name;
};
std::vector<uint8_t> WantedEntryBody(const WantedEntry& e);
// The sample board's open bounties.
std::vector<WantedEntry> SampleWantedBoard();
// 84/6: a notice box's text.
std::vector<uint8_t> WantedNoticeBody(const std::string& text);

// 68/11 from the client: a shout bought with an item.
struct ShoutRequest {
  uint16_t effect = 0;
  uint32_t itemSerial = 0;
  uint8_t zero = 0xFF;
  std::string text;
  uint16_t declaredLength = 0;  // the frame's body length
};
bool ReadShoutRequest(const Frame& f, ShoutRequest* out);

// 84/2, 84/3, 84/4 from the client.
struct WantedRequest {
  uint8_t sub = 0;
  uint32_t targetId = 0;  // 84/3, 84/4
  uint32_t amount = 0;    // 84/2, 84/4
  std::string name;       // 84/2
  size_t bodySize = 0;
};
bool ReadWantedRequest(const Frame& f, WantedRequest* out);

// The demo's announcements: a few seconds after Enter, a banner, a
// broadcast repeated twice, a horn shout, a TV broadcast, a play-time
// notice and the bounty board with its entries. A shout spends one of the
// hero's horns and is relayed back as a kind-6 message; a posted or raised
// bounty leaves the hero's money and the board's entry shows it.
class NoticeScene {
 public:
  void Enter(uint32_t heroId, const std::string& heroName, uint32_t now);
  void Tick(GamePeer* peer, uint32_t now);
  bool Handle(GamePeer* peer, const Frame& f);

 private:
  uint32_t heroId_ = 0;
  std::string heroName_;
  uint32_t enteredAt_ = 0;
  int step_ = -1;
  std::vector<WantedEntry> board_ = SampleWantedBoard();  // the open bounties
  uint32_t nextTargetId_ = 5100;    // for a name the board does not hold yet
};

}  // namespace gamepeer
