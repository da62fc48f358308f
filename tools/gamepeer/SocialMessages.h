// The friends' messages as the server speaks them: relations (main 64: 37
// remove, 38 add, 39 online notice, 40 an ally's field, 41 fill, 107 clear),
// chat groups (main 153), partner candidates (65/86) and notes (64/94), the
// client's requests read back (64/36 add, 64/37 delete, 64/123 trace, 153/9
// to 153/12), and the world's social peer that answers them.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// One relation as 64/38 and 64/41 carry it (45 bytes).
struct RelationEntry {
  uint32_t id = 0;
  std::string name;  // 20-byte field
  uint8_t online = 0;
  uint8_t job = 0;
  uint32_t mapId = 0;
  uint8_t level = 0;
  uint8_t kind = 0;  // 0 friends, 1, 2 traced, 3 blocked, 4 allies
  uint8_t extra = 0;
  std::string lastOffline;  // 12-byte field
};
std::vector<uint8_t> RelationEntryBytes(const RelationEntry& r);
std::vector<uint8_t> RelationFillBody(const std::vector<RelationEntry>& list);  // 64/41
std::vector<uint8_t> RelationAddBody(const RelationEntry& r);                   // 64/38
std::vector<uint8_t> RelationRemoveBody(uint32_t id, uint8_t kind);        // 64/37
std::vector<uint8_t> OnlineNoticeBody(uint32_t id, bool online, uint8_t kind, uint8_t extra);  // 64/39
// 64/40: field 0 job, 1 level (byte), 2 map (u16), 3 name.
std::vector<uint8_t> AllyFieldBody(uint32_t id, uint8_t field, uint32_t value, const std::string& name = "");

// 64/36 and 64/37 from the client.
struct RelationChange {
  uint32_t id = 0;
  std::string name;
  uint8_t kind = 0;
};
bool ReadAddRelation(const Frame& f, RelationChange* out);
bool ReadDeleteRelation(const Frame& f, RelationChange* out);
// 64/123 from the client: who traces whom.
struct TraceRequest {
  uint32_t ownId = 0, targetId = 0;
};
bool ReadTraceRequest(const Frame& f, TraceRequest* out);

// A chat group as 153/0 carries it.
struct ChatGroupInfo {
  uint32_t id = 0;
  std::string name;  // 16-byte field
  struct Member {
    uint32_t id = 0;
    std::string name;
    uint8_t online = 1;
  };
  std::vector<Member> members;  // at most 20
};
std::vector<uint8_t> ChatGroupBody(const ChatGroupInfo& g);                          // 153/0, 153/6
std::vector<uint8_t> GroupCreatedBody(uint32_t id, const std::string& name);         // 153/3
std::vector<uint8_t> GroupMemberAddedBody(uint32_t group, const ChatGroupInfo::Member& m);  // 153/1
std::vector<uint8_t> GroupMemberBody(uint32_t group, uint32_t member);  // 153/2 removed, 7 online, 8 offline
std::vector<uint8_t> GroupGoneBody(uint32_t group);                     // 153/4
// 153/9 from the client: the creator and the name as typed.
struct CreateGroupRequest {
  uint32_t ownId = 0;
  std::string name;
};
bool ReadCreateGroup(const Frame& f, CreateGroupRequest* out);

// 65/86: the partner candidates.
struct PartnerCandidate {
  uint8_t level = 0, job = 0, sex = 0;
  std::string name;  // 20-byte field
};
std::vector<uint8_t> PartnerListBody(const std::vector<PartnerCandidate>& list);

// 64/94: a note naming an item.
struct Note {
  uint32_t id = 0, templateId = 0, value = 0;
  uint8_t flag = 0;
  uint32_t time = 0;
  std::string text;  // up to 512 bytes on the wire
};
std::vector<uint8_t> NoteBody(const Note& n);
// 64/95 from the client: the note and the answer.
bool ReadNoteAnswer(const Frame& f, uint32_t* id, uint8_t* answer);

// Mail (main 106). The 13-byte key: recipient, sender, mail id, kind.
struct MailKey {
  uint32_t recipientId = 0, senderId = 0, mailId = 0;
  uint8_t kind = 0;
};
struct MailHeader {
  MailKey key;
  uint32_t sendTime = 0;
  int32_t remainingSeconds = 0;
  uint8_t read = 0;
  std::string senderName, title;
};
std::vector<uint8_t> MailHeaderBody(const MailHeader& h);  // 106/8
struct MailContent {
  MailKey key;
  uint32_t money = 0, itemCount = 0;
  int32_t remainingSeconds = 0;
  uint8_t paid = 0;
  std::string body;
};
std::vector<uint8_t> MailContentBody(const MailContent& c);  // 106/3
// 106/1, 5, 17, 19, 20: a result code after the key (106/1 carries no key).
std::vector<uint8_t> MailResultBody(const MailKey& key, uint8_t code);
// 106/21: an attachment's wire item record (43 bytes) after the key and serial.
std::vector<uint8_t> MailAttachmentBody(const MailKey& key, uint32_t serial, uint16_t templateId, uint32_t count);
// 106/0 from the client.
struct SentMail {
  uint32_t mailId = 0, senderId = 0, recipientId = 0, money = 0, itemCount = 0;
  uint32_t slots[6] = {};
  uint32_t carrier = 0;
  uint8_t paid = 0;
  std::string recipientName, senderName, title, body;
};
bool ReadSentMail(const Frame& f, SentMail* out);
// 106/2, 4, 13, 15, 16 from the client: the key.
bool ReadMailKeyRequest(const Frame& f, uint8_t sub, MailKey* out);

// The world's friends: a friend list on entering, a friend request answered
// with the new friend, a group created on request, the group's lines echoed.
class SocialPeer {
 public:
  explicit SocialPeer(GamePeer* peer) : peer_(peer) {}
  // What the hero finds on entering: friends, one group, a partner list, a note.
  void Enter(uint32_t heroId, const std::string& heroName);
  // The note from Ann and the partner list: both open their windows.
  void SendNoteAndPartners();
  // Answers 64/36, 64/37, 64/123, 153/9..12 and 64/95; true when it was one.
  bool Handle(const Frame& f);
  // The seven mails of the hero's box.
  static std::vector<MailHeader> Mails(uint32_t heroId);

 private:
  // The gift mail of the box: a sword and money to take, each once.
  static constexpr uint32_t kGiftMailId = 902, kGiftSerial = 7001, kGiftTemplate = 1001;
  static constexpr int32_t kGiftMoney = 500;
  bool giftItemTaken_ = false, giftMoneyTaken_ = false;
  GamePeer* peer_;
  std::mutex lock_;
  uint32_t heroId_ = 0;
  std::string heroName_;
};

}  // namespace gamepeer
