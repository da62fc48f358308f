/*
 * Builds the announcement and bounty bodies, reads the client's shouts and bounty requests, and
 * drives both from NoticeScene. Enter arms a timed sequence, and Tick then sends at most one step
 * of it per call. Handle answers requests as they come, checking the bag or the money before it
 * changes anything. Both work on board_, so a bounty posted before the last step already shows
 * when Tick sends the whole board.
 */
#include "tools/gamepeer/NoticeMessages.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/HeroBook.h"

namespace gamepeer {
namespace {
using body::I32;
using body::U32;
using body::U8;

// The zero ends the text for the reader, so text itself must not contain one.
void NoticeText(std::vector<uint8_t>* b, const std::string& text) {
  b->insert(b->end(), text.begin(), text.end());
  b->push_back(0);
}
// Stops at the zero or at the end of the body, so an unterminated text is read in full and a start
// past the end gives an empty string.
std::string NoticeTextAt(const std::vector<uint8_t>& body, size_t at) {
  std::string out;
  for (size_t i = at; i < body.size() && body[i]; ++i) out.push_back(static_cast<char>(body[i]));
  return out;
}
}  // namespace

std::vector<uint8_t> BannerBody(const std::string& text) {
  std::vector<uint8_t> b;
  NoticeText(&b, text);
  return b;
}

std::vector<uint8_t> AnnouncementBody(int32_t mode, uint8_t repeat, const std::string& text) {
  std::vector<uint8_t> b;
  I32(&b, mode);
  U8(&b, repeat);
  U8(&b, 0);
  NoticeText(&b, text);
  return b;
}

std::vector<uint8_t> TimedMessageBody(uint8_t kind, uint32_t time, uint8_t badge, const std::string& text) {
  std::vector<uint8_t> b;
  U8(&b, kind);
  U8(&b, 0);
  U32(&b, time);
  U8(&b, badge);
  NoticeText(&b, text);
  return b;
}

void SendRefusal(GamePeer* peer, const std::string& text) {
  peer->Send(68, 8, TimedMessageBody(5, static_cast<uint32_t>(std::time(nullptr)), 0, text));
}

// Effect 1040 from sender 5001 named Ann with the message "hi" gives "1040#5001[Ann]: hi".
std::string ShoutText(uint32_t effect, uint32_t senderId, const std::string& name, const std::string& message) {
  return std::to_string(effect) + "#" + std::to_string(senderId) + "[" + name + "]: " + message;
}

std::vector<uint8_t> PlayTimeNoticeBody(uint8_t kind, uint8_t hours) { return {kind, hours}; }

std::vector<uint8_t> WantedEntryBody(const WantedEntry& e) {
  std::vector<uint8_t> b;
  U32(&b, e.targetId);
  U32(&b, e.bounty);
  U32(&b, e.elapsed);
  U8(&b, e.online);
  NoticeText(&b, e.name);
  return b;
}

// With elapsed in 40-ms units, 90000 is 3600 s or one hour, 2160000 is one day and 10 is 0.4 s.
std::vector<WantedEntry> SampleWantedBoard() {
  std::vector<WantedEntry> board(3);
  board[0].targetId = 5001, board[0].bounty = 50000, board[0].elapsed = 90000, board[0].online = 1, board[0].name = "Ann";
  board[1].targetId = 5002, board[1].bounty = 120000, board[1].elapsed = 2160000, board[1].name = "山贼王";
  board[2].targetId = 5003, board[2].bounty = 20000, board[2].elapsed = 10, board[2].online = 1, board[2].name = "小偷";
  return board;
}

std::vector<uint8_t> WantedNoticeBody(const std::string& text) { return BannerBody(text); }

bool ReadShoutRequest(const Frame& f, ShoutRequest* out) {
  // The fixed part takes 7 bytes (effect 2, item serial 4, one byte), so 8 leaves room for at
  // least the text's terminator.
  if (f.main != 68 || f.sub != 11 || f.body.size() < 8) return false;
  out->effect = GetU16(f.body.data());
  out->itemSerial = GetU32(f.body.data() + 2);
  out->zero = f.body[6];
  out->text = NoticeTextAt(f.body, 7);
  out->declaredLength = static_cast<uint16_t>(f.body.size());
  return true;
}

bool ReadWantedRequest(const Frame& f, WantedRequest* out) {
  if (f.main != 84 || f.sub < 2 || f.sub > 4 || f.body.size() < 4) return false;
  out->sub = f.sub;
  out->bodySize = f.body.size();
  if (f.sub == 2) {
    out->amount = GetU32(f.body.data());
    out->name = NoticeTextAt(f.body, 4);
  } else {
    out->targetId = GetU32(f.body.data());
    // The amount is optional here: a 4-byte 84/4 leaves it at the caller's value, which is 0 in
    // NoticeScene::Handle and is refused there.
    if (f.sub == 4 && f.body.size() >= 8) out->amount = GetU32(f.body.data() + 4);
  }
  return true;
}

void NoticeScene::Enter(uint32_t heroId, const std::string& heroName, uint32_t now) {
  heroId_ = heroId;
  heroName_ = heroName;
  enteredAt_ = now;
  // Step 0 starts the sequence, and -1 keeps Tick silent until the first Enter. Entering again
  // replays the announcements and drops the bounties added to the board since.
  step_ = 0;
  board_ = SampleWantedBoard();
}

void NoticeScene::Tick(GamePeer* peer, uint32_t now) {
  if (step_ < 0) return;
  // One announcement every few seconds from 4 s after entering.
  static const uint32_t kAt[] = {4000, 6000, 9000, 12000, 26000, 30000};
  // The bounds test must come first, or step 6 would read past kAt. The unsigned difference stays
  // right when the millisecond clock wraps. After a long pause the overdue steps go out one per
  // call, not all at once.
  if (step_ >= static_cast<int>(sizeof kAt / sizeof kAt[0]) || now - enteredAt_ < kAt[step_]) return;
  // Wall-clock seconds for the message bodies, unlike now, which counts milliseconds and only
  // paces the steps.
  uint32_t time = static_cast<uint32_t>(std::time(nullptr));
  switch (step_) {
    case 0:
      peer->Send(68, 10, BannerBody("【公告】欢迎来到天下英雄的世界,祝您游戏愉快!"));
      break;
    case 1:
      peer->Send(68, 7, AnnouncementBody(1, 2, "【系统】今晚八点国战开启,请各位英雄做好准备。"));
      break;
    case 2:
      peer->Send(68, 8, TimedMessageBody(6, time, 0, ShoutText(1040, 5001, "Ann", "有人一起去打狼吗?")));
      break;
    case 3:
      peer->Send(68, 8, TimedMessageBody(6, time, 0, ShoutText(99999, 0, "系统", "新服开启,登录即送好礼!")));
      break;
    case 4:
      peer->Send(64, 35, PlayTimeNoticeBody(0, 1));
      break;
    case 5: {
      peer->Send(84, 0, {});
      for (const WantedEntry& e : board_) peer->Send(84, 1, WantedEntryBody(e));
      break;
    }
    default:
      break;
  }
  std::printf("announcement %d sent\n", step_);
  ++step_;
}

namespace {
// The least bounty the board takes.
constexpr uint32_t kLeastBounty = 10000;
}  // namespace

bool NoticeScene::Handle(GamePeer* peer, const Frame& f) {
  ShoutRequest shout;
  if (ReadShoutRequest(f, &shout)) {
    // The shout spends one of the items that buy it; without one it is not heard.
    HeroBook::Item item;
    if (!peer->book().InBag(shout.itemSerial, &item) || item.count == 0) {
      std::printf("shout with item %u refused: the hero does not carry it\n", shout.itemSerial);
      return true;
    }
    // Taken only after the bag check above, so a refused shout costs nothing.
    HeroBook::TakeItem(peer, shout.itemSerial, 1);
    // Relayed to every player as a kind-6 message.
    peer->Send(68, 8, TimedMessageBody(6, static_cast<uint32_t>(std::time(nullptr)), 0, shout.text));
    std::printf("shout %u with item %u: %s\n", shout.effect, shout.itemSerial, shout.text.c_str());
    return true;
  }
  WantedRequest wanted;
  if (ReadWantedRequest(f, &wanted)) {
    if (wanted.sub == 3) {
      std::printf("bounty hunt on %u accepted\n", wanted.targetId);
      return true;
    }
    // A bounty, or a raise of one, is paid from the hero's money and adds
    // to the target's entry (a new name gets an entry of its own).
    WantedEntry* entry = nullptr;
    // 84/2 finds its target by name and 84/4 by id. A name already on the board therefore adds to
    // that entry instead of making a second one.
    for (WantedEntry& e : board_)
      if (wanted.sub == 2 ? e.name == wanted.name : e.targetId == wanted.targetId) entry = &e;
    // The least bounty holds for 84/2 even when the name is already listed, while a raise by 84/4
    // may be any amount above 0 but needs an existing entry.
    const bool valid = wanted.sub == 2 ? wanted.amount >= kLeastBounty && !wanted.name.empty()
                                       : wanted.amount > 0 && entry != nullptr;
    // A negative balance is raised to 0 before the cast, since as unsigned it would look like a
    // fortune and let every bounty through.
    if (!valid || wanted.amount > static_cast<uint32_t>(std::max(peer->money(), 0))) {
      std::printf("bounty of %u refused\n", wanted.amount);
      return true;
    }
    if (!entry) {
      WantedEntry e;
      e.targetId = nextTargetId_++, e.name = wanted.name;
      board_.push_back(e);
      // Taken after push_back, which may move the whole vector. The pointer is valid only until
      // the board next grows.
      entry = &board_.back();
    }
    // Widened to 64 bits before the minus sign, because negating the unsigned amount would wrap to
    // a large positive sum. For example, 10000 on Ann takes 10000 from the hero and moves her
    // bounty from 50000 to 60000.
    HeroBook::AddMoney(peer, -static_cast<int64_t>(wanted.amount));
    entry->bounty += wanted.amount;
    peer->Send(84, 1, WantedEntryBody(*entry));
    std::printf("bounty on %s raised by %u to %u\n", entry->name.c_str(), wanted.amount, entry->bounty);
    return true;
  }
  return false;
}

}  // namespace gamepeer
