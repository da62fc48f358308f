/*
 * Builds and reads the messages for friends, chat groups, partners, notes and mail, and plays a
 * small social world around the hero with them. Enter stores the hero and sends the opening
 * friends, group, nearby player and carrier pigeon. Handle then tries a client frame against one
 * test after another, and the first match decides the reply. Mail is where state matters: the
 * gift's item and money are tracked by two flags, and sending a mail takes items and money out of
 * the peer's HeroBook. Handle runs under lock_, which Enter holds just while storing the hero's id
 * and name.
 */
#include "tools/gamepeer/SocialMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"

namespace gamepeer {
namespace {

// Appends exactly size bytes: the text cut to size - 1, then zeros, so a terminator is present.
// size must be at least 1, because size - 1 is unsigned and would wrap at 0.
void SocialField(std::vector<uint8_t>* b, const std::string& text, size_t size) {
  size_t at = b->size();
  b->resize(at + size, 0);
  std::memcpy(b->data() + at, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

// Stops at the first zero, the field's end or the body's end, whichever comes first. A field
// filled to its last byte needs no terminator and comes back whole.
std::string FieldAt(const Frame& f, size_t at, size_t size) {
  std::string s;
  for (size_t i = at; i < at + size && i < f.body.size() && f.body[i]; ++i) s.push_back(static_cast<char>(f.body[i]));
  return s;
}

}  // namespace

// 45 bytes: 4 for the id, 20 for the name, 9 for the fields up to extra and 12 for the offline
// time. The fill and add messages share this layout.
std::vector<uint8_t> RelationEntryBytes(const RelationEntry& r) {
  std::vector<uint8_t> b;
  body::U32(&b, r.id);
  SocialField(&b, r.name, 20);
  body::U8(&b, r.online);
  body::U8(&b, r.job);
  body::U32(&b, r.mapId);
  body::U8(&b, r.level);
  body::U8(&b, r.kind);
  body::U8(&b, r.extra);
  SocialField(&b, r.lastOffline, 12);
  return b;
}

std::vector<uint8_t> RelationFillBody(const std::vector<RelationEntry>& list) {
  std::vector<uint8_t> b;
  // One byte of count, so at most 255 relations fit. Three make 1 + 3 * 45 = 136 bytes.
  body::U8(&b, static_cast<uint8_t>(list.size()));
  for (const RelationEntry& r : list) {
    std::vector<uint8_t> e = RelationEntryBytes(r);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

std::vector<uint8_t> RelationAddBody(const RelationEntry& r) { return RelationEntryBytes(r); }

std::vector<uint8_t> RelationRemoveBody(uint32_t id, uint8_t kind) {
  std::vector<uint8_t> b;
  body::U32(&b, id);
  // The name field is kept for its place: it puts kind at offset 24, as in the 25-byte delete
  // request that ReadDeleteRelation takes.
  SocialField(&b, "", 20);
  body::U8(&b, kind);
  return b;
}

std::vector<uint8_t> OnlineNoticeBody(uint32_t id, bool online, uint8_t kind, uint8_t extra) {
  std::vector<uint8_t> b;
  body::U32(&b, id);
  body::U8(&b, online ? 1 : 0);
  body::U8(&b, kind);
  body::U8(&b, extra);
  return b;
}

// The width of the payload depends on field: 2 sends value as 16 bits, 3 sends a zero and the name
// and ignores value, and other numbers send value as one byte. Bits beyond the width are dropped,
// so 300 in a one-byte field arrives as 44.
std::vector<uint8_t> AllyFieldBody(uint32_t id, uint8_t field, uint32_t value, const std::string& name) {
  std::vector<uint8_t> b;
  body::U32(&b, id);
  body::U8(&b, field);
  if (field == 2) {
    body::U16(&b, static_cast<uint16_t>(value));
  } else if (field == 3) {
    body::U16(&b, 0);
    SocialField(&b, name, 20);
  } else {
    body::U8(&b, static_cast<uint8_t>(value));
  }
  return b;
}

bool ReadAddRelation(const Frame& f, RelationChange* out) {
  // 25 is 4 for the id, 20 for the name and 1 for the kind. The exact size makes the read at
  // offset 24 valid.
  if (f.main != 64 || f.sub != 36 || f.body.size() != 25) return false;
  out->id = GetU32(f.body.data());
  out->name = FieldAt(f, 4, 20);
  out->kind = f.body[24];
  return true;
}

bool ReadDeleteRelation(const Frame& f, RelationChange* out) {
  if (f.main != 64 || f.sub != 37 || f.body.size() != 25) return false;
  out->id = GetU32(f.body.data());
  out->name = FieldAt(f, 4, 20);
  out->kind = f.body[24];
  return true;
}

bool ReadTraceRequest(const Frame& f, TraceRequest* out) {
  // The body must have its full 57 bytes, though just the two ids at the front are used.
  if (f.main != 64 || f.sub != 123 || f.body.size() != 57) return false;
  out->ownId = GetU32(f.body.data());
  out->targetId = GetU32(f.body.data() + 4);
  return true;
}

// Fixed 440 bytes in parallel arrays of 20 slots: ids from 4, names of 16 bytes from 84, the
// group's own name at 404 and online flags from 420. The member at index 2 has its id at 12, its
// name at 116 and its flag at 422. Members past the twentieth are left out, which keeps the writes
// inside the buffer.
std::vector<uint8_t> ChatGroupBody(const ChatGroupInfo& g) {
  std::vector<uint8_t> b(440, 0);
  PutU32(b.data(), g.id);
  for (size_t i = 0; i < g.members.size() && i < 20; ++i) {
    PutU32(b.data() + 4 + 4 * i, g.members[i].id);
    std::memcpy(b.data() + 84 + 16 * i, g.members[i].name.data(), std::min<size_t>(15, g.members[i].name.size()));
    b[420 + i] = g.members[i].online;
  }
  // Copying at most 15 of the 16 bytes leaves a zero at the end, as the buffer starts zeroed.
  std::memcpy(b.data() + 404, g.name.data(), std::min<size_t>(15, g.name.size()));
  return b;
}

std::vector<uint8_t> GroupCreatedBody(uint32_t id, const std::string& name) {
  std::vector<uint8_t> b;
  body::U32(&b, id);
  SocialField(&b, name, 16);
  return b;
}

std::vector<uint8_t> GroupMemberAddedBody(uint32_t group, const ChatGroupInfo::Member& m) {
  std::vector<uint8_t> b;
  body::U32(&b, group);
  body::U32(&b, m.id);
  SocialField(&b, m.name, 16);
  body::U8(&b, m.online);
  return b;
}

std::vector<uint8_t> GroupMemberBody(uint32_t group, uint32_t member) {
  std::vector<uint8_t> b;
  body::U32(&b, group);
  body::U32(&b, member);
  return b;
}

std::vector<uint8_t> GroupGoneBody(uint32_t group) {
  std::vector<uint8_t> b;
  body::U32(&b, group);
  return b;
}

bool ReadCreateGroup(const Frame& f, CreateGroupRequest* out) {
  if (f.main != 153 || f.sub != 9 || f.body.size() != 20) return false;
  out->ownId = GetU32(f.body.data());
  out->name = FieldAt(f, 4, 16);
  return true;
}

std::vector<uint8_t> PartnerListBody(const std::vector<PartnerCandidate>& list) {
  std::vector<uint8_t> b;
  // The count is 32 bits wide here, unlike the one-byte count of the relation list. Each candidate
  // adds 23 bytes.
  body::U32(&b, static_cast<uint32_t>(list.size()));
  for (const PartnerCandidate& c : list) {
    body::U8(&b, c.level);
    body::U8(&b, c.job);
    body::U8(&b, c.sex);
    SocialField(&b, c.name, 20);
  }
  return b;
}

std::vector<uint8_t> NoteBody(const Note& n) {
  std::vector<uint8_t> b;
  body::U32(&b, n.id);
  body::U32(&b, n.templateId);
  body::U32(&b, n.value);
  body::U8(&b, n.flag);
  body::U32(&b, n.time);
  size_t at = b.size();
  // The text block starts at 17 and is always 512 bytes, giving 529 in total. Text of 512 bytes or
  // more fills it with no closing zero, unlike SocialField.
  b.resize(at + 512, 0);
  std::memcpy(b.data() + at, n.text.data(), std::min<size_t>(512, n.text.size()));
  return b;
}

bool ReadNoteAnswer(const Frame& f, uint32_t* id, uint8_t* answer) {
  if (f.main != 64 || f.sub != 95 || f.body.size() != 5) return false;
  *id = GetU32(f.body.data());
  *answer = f.body[4];
  return true;
}

namespace {
// The 13 bytes that open the mail bodies built below, in the order ReadMailKeyRequest reads them
// back.
void Key(std::vector<uint8_t>* b, const MailKey& k) {
  body::U32(b, k.recipientId);
  body::U32(b, k.senderId);
  body::U32(b, k.mailId);
  body::U8(b, k.kind);
}
std::string SocialTextFrom(const Frame& f, size_t* at) {
  std::string s;
  while (*at < f.body.size() && f.body[*at]) s.push_back(static_cast<char>(f.body[(*at)++]));
  // Steps over the terminator so the next call starts on the next string. If the body ended
  // without one, the position passes the end and further calls return empty strings.
  ++*at;
  return s;
}
}  // namespace

std::vector<uint8_t> MailHeaderBody(const MailHeader& h) {
  std::vector<uint8_t> b;
  Key(&b, h.key);
  body::U32(&b, h.sendTime);
  body::I32(&b, h.remainingSeconds);
  body::U8(&b, h.read);
  // Both texts have no length, just a closing zero, so a zero byte inside the name would make its
  // remainder read as the title.
  b.insert(b.end(), h.senderName.begin(), h.senderName.end());
  b.push_back(0);
  b.insert(b.end(), h.title.begin(), h.title.end());
  b.push_back(0);
  return b;
}

std::vector<uint8_t> MailContentBody(const MailContent& c) {
  std::vector<uint8_t> b;
  Key(&b, c.key);
  body::U32(&b, c.money);
  body::U32(&b, c.itemCount);
  body::I32(&b, c.remainingSeconds);
  body::U8(&b, c.paid);
  b.insert(b.end(), c.body.begin(), c.body.end());
  b.push_back(0);
  return b;
}

// Handle answers with code 0 when the request was carried out and with another number when it was
// refused.
std::vector<uint8_t> MailResultBody(const MailKey& key, uint8_t code) {
  std::vector<uint8_t> b;
  Key(&b, key);
  body::U8(&b, code);
  return b;
}

std::vector<uint8_t> MailAttachmentBody(const MailKey& key, uint32_t serial, uint16_t templateId, uint32_t count) {
  std::vector<uint8_t> b;
  Key(&b, key);
  body::U32(&b, serial);
  // A 43-byte item record follows the key and the serial, for 60 bytes in all. The serial is
  // written twice, once before the record and once at its start.
  std::vector<uint8_t> item(43, 0);
  PutU32(item.data(), serial);
  item[4] = 0;
  PutU32(item.data() + 5, templateId);
  PutU16(item.data() + 9, 100);
  PutU16(item.data() + 11, 100);
  PutU32(item.data() + 13, count);
  b.insert(b.end(), item.begin(), item.end());
  return b;
}

bool ReadSentMail(const Frame& f, SentMail* out) {
  // 59 fixed bytes plus one terminator for each of the four texts make 63, the size of a mail
  // whose texts are all empty.
  if (f.main != 106 || f.sub != 0 || f.body.size() < 63) return false;
  const uint8_t* d = f.body.data();
  out->mailId = GetU32(d), out->senderId = GetU32(d + 4), out->recipientId = GetU32(d + 8);
  out->money = GetU32(d + 12), out->itemCount = GetU32(d + 16);
  // The six attachment serials fill 20 to 43. In Handle a serial of 0 counts as an empty slot.
  for (int i = 0; i < 6; ++i) out->slots[i] = GetU32(d + 20 + 4 * i);
  out->carrier = GetU32(d + 52);
  out->paid = d[58];
  size_t at = 59;
  // The order of these four calls is the order of the texts in the body, since each one moves the
  // position on.
  out->recipientName = SocialTextFrom(f, &at);
  out->senderName = SocialTextFrom(f, &at);
  out->title = SocialTextFrom(f, &at);
  out->body = SocialTextFrom(f, &at);
  return true;
}

// Accepts bodies longer than 13 bytes and ignores the excess. On a mismatch out is untouched, so
// Handle can try one key against several sub numbers in turn.
bool ReadMailKeyRequest(const Frame& f, uint8_t sub, MailKey* out) {
  if (f.main != 106 || f.sub != sub || f.body.size() < 13) return false;
  out->recipientId = GetU32(f.body.data());
  out->senderId = GetU32(f.body.data() + 4);
  out->mailId = GetU32(f.body.data() + 8);
  out->kind = f.body[12];
  return true;
}

// Builds the list afresh from fixed values, so reading or deleting a mail doesn't change what the
// next request shows.
std::vector<MailHeader> SocialPeer::Mails(uint32_t heroId) {
  std::vector<MailHeader> out;
  const char* titles[7] = {"Welcome", "Market news", "A gift", "Team call", "Notice", "Reminder", "Thanks"};
  for (uint32_t i = 0; i < 7; ++i) {
    MailHeader h;
    h.key = {heroId, kChatPlayerId, 900 + i, 0};
    h.sendTime = 1765700000 + i * 3600;
    // Five seconds short of whole days: the first mail has 604795 left and the seventh 86395. The
    // cast keeps the arithmetic signed.
    h.remainingSeconds = 86400 * (7 - static_cast<int32_t>(i)) - 5;
    // The last two mails, 905 and 906, count as read.
    h.read = i >= 5;
    h.senderName = "Ann";
    h.title = titles[i];
    out.push_back(h);
  }
  return out;
}

void SocialPeer::Enter(uint32_t heroId, const std::string& heroName) {
  {
    // Guards the two members against a Handle on another thread. The lock is released before
    // anything is sent.
    std::lock_guard<std::mutex> g(lock_);
    heroId_ = heroId;
    heroName_ = heroName;
  }
  std::vector<RelationEntry> friends(3);
  friends[0] = {kChatPlayerId, "Ann", 1, 2, 1, 18, 0, 0, ""};
  // The offline text has 11 characters, the most that its 12-byte field can carry.
  friends[1] = {5002, "Bo", 0, 3, 1, 22, 0, 0, "12-14 20:10"};
  friends[2] = {5003, "Cyd", 1, 5, 2, 30, 0, 0, ""};
  peer_->Send(64, 41, RelationFillBody(friends));
  ChatGroupInfo group;
  group.id = kChatPlayerId;
  group.name = "Travellers";
  group.members = {{kChatPlayerId, "Ann", 1}, {heroId, heroName, 1}, {5003, "Cyd", 1}};
  peer_->Send(153, 0, ChatGroupBody(group));
  std::printf("friends and a chat group sent\n");
  // Nearby: Ann stands beside the hero (a friend: her row has no add
  // button); a carrier pigeon in the bag writes a mail to attach items to.
  PlayerRecord ann;
  // Same id as Ann's friend entry above and her place in the group, so these messages speak of one
  // player.
  ann.id = kChatPlayerId, ann.x = 1260, ann.y = 930, ann.sex = 0, ann.relation = 2;
  ann.looks[0] = 2;
  peer_->Send(65, 0, PlayerRecordBody(ann));
  PlayerDetails annDetails;
  annDetails.id = kChatPlayerId, annDetails.level = 18, annDetails.name = "Ann";
  peer_->Send(65, 3, PlayerDetailsBody(annDetails));
  WireItem pigeon;
  pigeon.serial = 9120, pigeon.templateId = 1120, pigeon.cell = 40;
  peer_->Send(73, 1, ItemRecords({pigeon}));
  std::printf("Ann nearby and a carrier pigeon sent\n");
}

void SocialPeer::SendNoteAndPartners() {
  Note note;
  note.id = 1, note.templateId = 1001, note.text = "Ann asks: may I borrow your sword?";
  peer_->Send(64, 94, NoteBody(note));
  peer_->Send(65, 86, PartnerListBody({{25, 2, 0, "Iris"}, {31, 3, 1, "Jon"}, {28, 5, 0, "Kay"}}));
  std::printf("a note and partners sent\n");
}

// Returns false for a frame that no branch knows, leaving it to others. Some branches just log and
// still return true, which marks the frame as handled.
bool SocialPeer::Handle(const Frame& f) {
  std::lock_guard<std::mutex> g(lock_);
  RelationChange add;
  CreateGroupRequest create;
  TraceRequest trace;
  uint32_t noteId = 0;
  uint8_t answer = 0;
  if (ReadAddRelation(f, &add)) {
    // Everyone agrees: the player comes back as an online relation.
    static uint32_t nextId = 5100;
    RelationEntry r;
    // A request with id 0 gets a made-up one: 5100 first, then 5101. The counter is static, so it
    // runs on across SocialPeer objects.
    r.id = add.id ? add.id : nextId++;
    r.name = add.name, r.online = 1, r.job = 1, r.level = 20, r.kind = add.kind, r.mapId = 1;
    peer_->Send(64, 38, RelationAddBody(r));
    std::printf("relation %s added as kind %d\n", add.name.c_str(), add.kind);
  } else if (ReadDeleteRelation(f, &add)) {
    peer_->Send(64, 37, RelationRemoveBody(add.id, add.kind));
    std::printf("relation %u removed\n", add.id);
  } else if (ReadTraceRequest(f, &trace)) {
    std::printf("trace %u\n", trace.targetId);
  } else if (ReadCreateGroup(f, &create)) {
    peer_->Send(153, 3, GroupCreatedBody(create.ownId, create.name));
    std::printf("group %s created\n", create.name.c_str());
  } else if (f.main == 153 && f.sub >= 10 && f.sub <= 12) {
    std::printf("group request %d\n", f.sub);
  } else if (f.main == 106 && f.sub == 9) {
    for (const MailHeader& h : Mails(heroId_)) peer_->Send(106, 8, MailHeaderBody(h));
    std::printf("mail list sent\n");
  } else if (MailKey key; ReadMailKeyRequest(f, 2, &key)) {
    // Every mail shows the same text. Money and item appear just for the gift mail, each until it
    // has been taken.
    MailContent c;
    c.key = key;
    c.body = "See you at the market square at noon.";
    const bool gift = key.mailId == kGiftMailId;
    c.money = gift && !giftMoneyTaken_ ? kGiftMoney : 0;
    c.itemCount = gift && !giftItemTaken_ ? 1 : 0;
    c.remainingSeconds = 86400;
    peer_->Send(106, 3, MailContentBody(c));
    // Sent after the content, and only when that announced an item. It carries the same serial
    // that the bag receives when the item is taken.
    if (c.itemCount) peer_->Send(106, 21, MailAttachmentBody(key, kGiftSerial, kGiftTemplate, 1));
    std::printf("mail %u read\n", key.mailId);
  } else if (ReadMailKeyRequest(f, 4, &key)) {
    peer_->Send(106, 5, MailResultBody(key, 0));
    std::printf("mail %u deleted\n", key.mailId);
  } else if (ReadMailKeyRequest(f, 15, &key)) {
    // The gift's sword comes into the bag, once.
    const bool give = key.mailId == kGiftMailId && !giftItemTaken_ && !peer_->book().HasItem(kGiftSerial);
    // The flag stops a second taking, and HasItem also refuses while an item with that serial is
    // already there.
    if (give) {
      giftItemTaken_ = true;
      HeroBook::GiveTemplate(peer_, kGiftTemplate, 1, kGiftSerial);
    }
    peer_->Send(106, 19, MailResultBody(key, give ? 0 : 1));
    std::printf("mail %u items %s\n", key.mailId, give ? "taken" : "refused");
  } else if (ReadMailKeyRequest(f, 16, &key)) {
    // Money has its own flag, so the gift's item and money can be taken in either order.
    const bool give = key.mailId == kGiftMailId && !giftMoneyTaken_;
    if (give) {
      giftMoneyTaken_ = true;
      HeroBook::AddMoney(peer_, kGiftMoney);
    }
    peer_->Send(106, 20, MailResultBody(key, give ? 0 : 1));
    std::printf("mail %u money %s\n", key.mailId, give ? "taken" : "refused");
  } else if (SentMail sent; ReadSentMail(f, &sent)) {
    // The pigeon carries the mail away with its attachments and money: it
    // must be in the bag, every attachment too, and the money at hand.
    const HeroBook& book = peer_->book();
    // The first failed check sets the code: 5 for a carrier missing from the bag, 3 for an
    // attachment that is missing or is the carrier itself, 1 for too little money. Later checks
    // are skipped once it is set.
    uint8_t code = 0;
    if (!sent.carrier || !book.InBag(sent.carrier)) code = 5;
    for (uint32_t serial : sent.slots)
      if (!code && serial && (serial == sent.carrier || !book.InBag(serial))) code = 3;
    // Compared in 64 bits, because an unsigned amount above 2147483647 would turn negative as a
    // 32-bit int and pass. A balance below zero counts as zero.
    if (!code && static_cast<int64_t>(sent.money) > std::max(book.money(), 0)) code = 1;
    // Nothing is taken until every check has passed, so a refused mail leaves the bag and money as
    // they were.
    if (code == 0) {
      HeroBook::TakeItem(peer_, sent.carrier, 1);
      for (uint32_t serial : sent.slots)
        if (serial) HeroBook::TakeItem(peer_, serial);
      // Widened before the minus sign; negating the unsigned value would give a large positive sum
      // instead of a deduction.
      if (sent.money) HeroBook::AddMoney(peer_, -static_cast<int64_t>(sent.money));
    }
    peer_->Send(106, 1, MailResultBody(MailKey{}, code));
    std::printf("mail to %s: %s (code %u)\n", sent.recipientName.c_str(), sent.title.c_str(), code);
  } else if (ReadNoteAnswer(f, &noteId, &answer)) {
    std::printf("note %u answered %d\n", noteId, answer);
  } else {
    return false;
  }
  // Pushes the log lines out at once even when stdout is a pipe or a file and would otherwise hold
  // them back.
  std::fflush(stdout);
  return true;
}

}  // namespace gamepeer
