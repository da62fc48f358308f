/*
 * Packs and unpacks the chat frames and plays the server's side of a conversation. ChatEcho turns
 * a request into a line from the hero, works out the addressee for channels 3 and 10, and sends it
 * back; a whisper then brings the player's scripted answer and perhaps an invitation. SetHero and
 * AddPlayer supply the names and ids it uses, and one mutex guards them together with the list of
 * players who have already invited.
 */
#include "tools/gamepeer/ChatMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/gamepeer/BodyWriter.h"

namespace gamepeer {
namespace {

// Appends a field of exactly `size` bytes, cutting the text so that a zero always remains: a
// 16-byte field holds at most 15 bytes of name. `size` must be at least 1, or size - 1 wraps.
void ChatField(std::vector<uint8_t>* b, const std::string& text, size_t size) {
  size_t at = b->size();
  b->resize(at + size, 0);
  std::memcpy(b->data() + at, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

void ChatText(std::vector<uint8_t>* b, const std::string& text) {
  b->insert(b->end(), text.begin(), text.end());
  b->push_back(0);
}

// Lenient about the end: a text without a zero runs to the end of the body, and a start past the
// body gives an empty string.
std::string ChatTextAt(const Frame& f, size_t at) {
  if (at >= f.body.size()) return std::string();
  size_t n = 0;
  while (at + n < f.body.size() && f.body[at + n]) ++n;
  return std::string(reinterpret_cast<const char*>(f.body.data() + at), n);
}

}  // namespace

// The fixed part takes 46 bytes (1 + 1 + 4 + 4 + 4 + 16 + 16), so the text starts at 46.
std::vector<uint8_t> ChatLineBody(const ChatLine& line) {
  std::vector<uint8_t> b;
  body::U8(&b, line.channel);
  body::U8(&b, line.country);
  body::U32(&b, line.senderId);
  body::U32(&b, line.addresseeId);
  body::I32(&b, line.badge);
  ChatField(&b, line.senderName, 16);
  ChatField(&b, line.addresseeName, 16);
  ChatText(&b, line.text);
  return b;
}

bool ReadChatRequest(const Frame& f, ChatRequest* out) {
  if (f.main != 68 || f.sub != 1 || f.body.empty()) return false;
  out->channel = f.body[0];
  out->text = ChatTextAt(f, 1);
  return true;
}

std::vector<uint8_t> InvitationBody(const Invitation& invite) {
  std::vector<uint8_t> b;
  body::U8(&b, invite.kind);
  body::U32(&b, invite.inviterId);
  body::U32(&b, invite.secondId);
  ChatText(&b, invite.text);
  return b;
}

bool ReadInvitationRequest(const Frame& f, Invitation* out) {
  if (f.main != 68 || f.sub != 5 || f.body.size() < 9) return false;
  out->kind = f.body[0];
  out->inviterId = 0;
  // Bytes 1 to 4 are skipped, which is why inviterId is set to 0 above. The target lands in
  // secondId.
  out->secondId = GetU32(f.body.data() + 5);
  out->text = ChatTextAt(f, 9);
  return true;
}

bool ReadInvitationAnswer(const Frame& f, InvitationAnswer* out) {
  if (f.main != 68 || f.sub != 6 || f.body.size() < 10) return false;
  out->kind = f.body[0];
  out->answer = f.body[1];
  // The id is at 6; the four bytes after the answer are not read.
  out->inviterId = GetU32(f.body.data() + 6);
  return true;
}

std::vector<uint8_t> InvitationResultBody(uint8_t kind, uint8_t result) { return {kind, result}; }

std::vector<uint8_t> PresetNoticeBody(uint8_t kind, uint8_t presetId) {
  std::vector<uint8_t> b;
  body::U8(&b, kind);
  body::U32(&b, 0);
  body::U8(&b, presetId);
  return b;
}

void ChatEcho::SetHero(uint32_t id, const std::string& name) {
  std::lock_guard<std::mutex> g(lock_);
  heroId_ = id;
  heroName_ = name;
}

void ChatEcho::AddPlayer(const Player& p) {
  std::lock_guard<std::mutex> g(lock_);
  players_.push_back(p);
}

bool ChatEcho::Handle(const Frame& f) {
  ChatRequest request;
  if (!ReadChatRequest(f, &request)) return false;
  // Held until the end, sends included, because `to` points into players_ and an AddPlayer in
  // between could move the elements. The mutex is not recursive, so nothing called below may call
  // back into this object.
  std::lock_guard<std::mutex> g(lock_);
  ChatLine echo;
  echo.channel = request.channel;
  echo.senderId = heroId_;
  echo.senderName = heroName_;
  echo.text = request.text;
  const Player* to = nullptr;
  if (request.channel == 3) {
    // "Name text": the server splits the addressee off.
    size_t space = request.text.find(' ');
    // "Ann hello there" gives the name "Ann" and the text "hello there". Without a space the whole
    // line is the name and the echoed text is empty.
    std::string name = request.text.substr(0, space);
    // The loop doesn't stop at a match, so of two players with the same name the one added last is
    // used.
    for (const Player& p : players_)
      if (p.name == name) to = &p;
    if (!to) return true;  // nobody of that name: nothing comes back
    echo.addresseeId = to->id;
    echo.addresseeName = to->name;
    echo.text = space == std::string::npos ? std::string() : request.text.substr(space + 1);
  } else if (request.channel == 10) {
    // "group text": the group's id goes back as the addressee.
    size_t space = request.text.find(' ');
    // "12 hi" goes to addressee 12 with the text "hi"; a line that doesn't start with a number
    // gives 0.
    echo.addresseeId = static_cast<uint32_t>(std::strtoul(request.text.c_str(), nullptr, 10));
    echo.text = space == std::string::npos ? std::string() : request.text.substr(space + 1);
  }
  peer_->Send(68, 2, ChatLineBody(echo));
  std::printf("chat %d: %s\n", request.channel, request.text.c_str());
  if (to) {
    // Sender and addressee swap places, so the answer reads as a whisper from the player to the
    // hero.
    ChatLine answer;
    answer.channel = 3;
    answer.senderId = to->id;
    answer.senderName = to->name;
    answer.addresseeId = heroId_;
    answer.addresseeName = heroName_;
    answer.text = to->answer;
    peer_->Send(68, 2, ChatLineBody(answer));
    std::printf("%s answers the whisper\n", to->name.c_str());
    bool invited = false;
    // The list outlives the call, so a player id invites once in this object's life, however many
    // whispers follow.
    for (uint32_t id : invited_) invited = invited || id == to->id;
    if (to->invites && !invited) {
      invited_.push_back(to->id);
      Invitation invite;
      invite.kind = 1;
      invite.inviterId = to->id;
      invite.secondId = to->id;
      invite.text = to->name + " invites you to a team.";
      peer_->Send(68, 5, InvitationBody(invite));
      std::printf("%s invites the hero to a team\n", to->name.c_str());
    }
  }
  std::fflush(stdout);
  return true;
}

}  // namespace gamepeer
