// The chat messages of main 68 as the server speaks them, and the chat echo:
// a line the client sends (68/1) comes back as 68/2 from the hero; a whisper
// to one of the scripted players is echoed, then answered by that player.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// The world's scripted player "Ann", whom the hero can whisper.
inline constexpr uint32_t kChatPlayerId = 5001;

// 68/2: one chat line.
struct ChatLine {
  uint8_t channel = 0;
  uint8_t country = 0;
  uint32_t senderId = 0;
  uint32_t addresseeId = 0;
  int32_t badge = 0;
  std::string senderName;     // 16-byte field
  std::string addresseeName;  // 16-byte field
  std::string text;
};
std::vector<uint8_t> ChatLineBody(const ChatLine& line);

// 68/1 from the client: the channel and the text.
struct ChatRequest {
  uint8_t channel = 0;
  std::string text;
};
bool ReadChatRequest(const Frame& f, ChatRequest* out);

// 68/5: an invitation (kind 1 a team) from a player.
struct Invitation {
  uint8_t kind = 0;
  uint32_t inviterId = 0;
  uint32_t secondId = 0;
  std::string text;
};
std::vector<uint8_t> InvitationBody(const Invitation& invite);
// 68/5 from the client: the kind, the target and the text.
bool ReadInvitationRequest(const Frame& f, Invitation* out);

// 68/6 from the client: the answer (0 yes, 1 no, 2 none) to an invitation.
struct InvitationAnswer {
  uint8_t kind = 0;
  uint8_t answer = 0;
  uint32_t inviterId = 0;
};
bool ReadInvitationAnswer(const Frame& f, InvitationAnswer* out);

// 68/6 to the client: the result of the hero's own invitation.
std::vector<uint8_t> InvitationResultBody(uint8_t kind, uint8_t result);
// 68/9 to the client: a preset notice by number.
std::vector<uint8_t> PresetNoticeBody(uint8_t kind, uint8_t presetId);

class ChatEcho {
 public:
  struct Player {
    uint32_t id = 0;
    std::string name;
    std::string answer;  // what the player whispers back
    bool invites = false;  // and then invites the hero to a team (once)
  };
  explicit ChatEcho(GamePeer* peer) : peer_(peer) {}
  void SetHero(uint32_t id, const std::string& name);
  void AddPlayer(const Player& p);
  // Answers 68/1 (echo and whisper answers); true when the frame was one.
  bool Handle(const Frame& f);

 private:
  GamePeer* peer_;
  std::mutex lock_;
  uint32_t heroId_ = 0;
  std::string heroName_;
  std::vector<Player> players_;
  std::vector<uint32_t> invited_;
};

}  // namespace gamepeer
