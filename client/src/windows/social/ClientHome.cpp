/*
 * Keeps the client's copy of the player's family: its figures, members, allies and enemies.
 * OnPacket passes each frame of main 113 to Dispatch and then to DispatchHalls, which store the
 * values and set entries in changed for the displays to pick up. The Request methods only send;
 * local state changes when the server's packets come back. Update answers a pending alliance
 * question. ClientHome owns the member objects, while leader and ownMember merely point into that
 * list and must be cleared before a member is deleted.
 */
#include "client/src/windows/social/ClientHome.h"

#include <algorithm>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {

// Right bits by rank, from 0 for the leader to 3 for a plain member, who has none. Bit 0x10 is
// missing from the leader's mask but present for ranks 1 and 2.
const uint32_t kRights[4] = {0x7EF, 0x77, 0x13, 0};
// Both cap tables are indexed by family level 0 to 10; level 5 allows 25 members and 3 halls. The
// accessors return 0 outside that range.
const int kMemberCaps[11] = {0, 20, 20, 20, 25, 25, 25, 30, 30, 30, 36};
const int kHallCaps[11] = {0, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6};

uint32_t OwnId() { return g_character ? g_character->id : 0; }

// Copies a fixed text field of the payload with a terminator, at most
// size - 1 bytes, stopping at the payload's end.
void CopyText(const CharacterPayload& p, size_t at, char* out, size_t size) {
  std::string t = p.Text(at, size - 1);
  std::memcpy(out, t.c_str(), t.size() + 1);
}

// An entry starts with a 4-byte id followed by the name; in lists the entries lie 52 bytes apart.
FamilyEntry EntryAt(const CharacterPayload& p, size_t at) {
  FamilyEntry e;
  e.id = p.U32(at);
  CopyText(p, at + 4, e.name, sizeof e.name);
  return e;
}

// The result points into the list itself, so it is valid only until the list changes.
const char* EntryName(const std::vector<FamilyEntry>& list, uint32_t id) {
  for (const FamilyEntry& e : list)
    if (e.id == id) return e.name;
  return nullptr;
}

void RemoveEntry(std::vector<FamilyEntry>& list, uint32_t id) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].id == id) {
      // Erasing shifts the later entries, so the loop ends here; only the first match is removed.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// 113/48 and 113/77: a clear byte, four unused bytes, a count and the
// entries; the count is held to the entries present.
void TakeEntryList(std::vector<FamilyEntry>& list, const CharacterPayload& p) {
  // With a clear byte of 0 the entries are added to the existing list, which lets a list arrive
  // over several packets.
  if (p.U8(0)) list.clear();
  uint32_t count = p.U32(5);
  // Whole entries only: 110 bytes left after offset 9 make 110 / 52 = 2, so a count of 5 is cut to
  // 2.
  uint32_t present = static_cast<uint32_t>(p.Left(9) / 52);
  if (count > present) count = present;
  for (uint32_t i = 0; i < count; ++i) list.push_back(EntryAt(p, 9 + 52 * i));
}

void Send113(uint8_t sub, const void* body, size_t length) { hud::Send(113, sub, body, static_cast<uint16_t>(length)); }

}  // namespace

const char* FamilyRankName(int rank) {
  static const char* const kNames[4] = {"族长", "副族长", "元老", "族员"};
  return rank >= 0 && rank < 4 ? kNames[rank] : "";
}
uint32_t FamilyRights(int rank) { return rank >= 0 && rank < 4 ? kRights[rank] : 0; }
int FamilyMemberCap(int level) { return level >= 0 && level <= 10 ? kMemberCaps[level] : 0; }
int FamilyHallCap(int level) { return level >= 0 && level <= 10 ? kHallCaps[level] : 0; }

ClientHome* ClientHome::Create() { return new ClientHome(); }

ClientHome::~ClientHome() {
  for (FamilyMember* m : members) delete m;
  members.clear();
}

// Ids are unique in members because sub 11 refuses one that is already present, so the direction
// of the search does not affect the result. Null means no such member.
FamilyMember* ClientHome::FindMember(uint32_t id) {
  for (size_t i = members.size(); i-- > 0;)
    if (members[i]->id == id) return members[i];
  return nullptr;
}

// Caches the player's own entry after the first successful search. A miss is not cached, so the
// lookup works once the entry arrives; sub 12 resets the pointer when that member is removed.
FamilyMember* ClientHome::OwnMember() {
  if (!ownMember) ownMember = FindMember(OwnId());
  return ownMember;
}

int32_t ClientHome::GetMemberContribution(uint32_t id) {
  FamilyMember* m = FindMember(id);
  return m ? m->contribution : 0;
}

uint8_t ClientHome::GetOwnRank() {
  FamilyMember* m = OwnMember();
  // Until the own entry is known the player counts as a plain member, the rank without rights.
  return m ? m->rank : 3;
}

bool ClientHome::HasRight(uint32_t bit) {
  FamilyMember* own = OwnMember();
  if (!own) return false;
  if (!(FamilyRights(own->rank) & bit)) return false;
  // Self-nomination needs more than the rank's bit: no nomination may be under way, and the leader
  // must be known and offline.
  if (bit != kSelfNominate) return true;
  return nomination == 0 && leader && !leader->online;
}

// Only the pointers are reordered, so leader and ownMember stay valid. Members with equal keys may
// change places, as std::sort is not stable.
void ClientHome::SortMembers(int column, bool descending) {
  auto key = [column](const FamilyMember* a, const FamilyMember* b) -> int {
    switch (column) {
      case 0: return std::strcmp(a->name, b->name);
      case 1: return a->level - b->level;
      case 2: return a->job - b->job;
      // Contributions are compared, not subtracted, because the difference of two 32-bit values
      // can overflow; level, job, rank and online are filled from single bytes.
      case 3: return a->contribution < b->contribution ? -1 : a->contribution > b->contribution;
      case 4: return a->rank - b->rank;
      case 5: return b->online - a->online;  // online first when ascending
      case 6: return std::strcmp(a->hallName, b->hallName);
      default: return 0;
    }
  };
  std::sort(members.begin(), members.end(), [&](const FamilyMember* a, const FamilyMember* b) {
    int k = key(a, b);
    // Descending order tests k > 0 and does not negate the ascending test: equal members must
    // compare false both ways, or std::sort's ordering rule is broken.
    return descending ? k > 0 : k < 0;
  });
}

bool ClientHome::OnPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 113) return false;
  // Both dispatchers see the frame because sub 9 concerns both. The result is true for any sub of
  // main 113, including those neither one handles.
  Dispatch(frame, size);
  DispatchHalls(frame, size);
  return true;
}

bool ClientHome::Dispatch(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 113) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 1: ChatSystem::ShowSystemMessage("%s", 0, 0, p.Text(0, p.size).c_str()); break;
    case 2: ChatSystem::ShowPresetMessage(p.U8(0), 0); break;
    case 3:
      familyId = p.U16(0);
      CopyText(p, 2, name, sizeof name);
      memberCount = p.U32(42);
      memberCap = p.U32(46);
      level = p.U8(50);
      nomination = p.U8(51);
      // The announcement has no length field: it is whatever follows offset 52, and a packet
      // ending there means there is none.
      hasAnnouncement = p.Left(52) > 0;
      announcement = p.Text(52, p.size);
      changed[kFlagAnnouncement] = changed[kFlagName] = changed[kFlagLevel] = changed[kFlagNomination] = 1;
      break;
    case 4:
      money = p.I32(0), prosperity = p.I32(4), reserve = p.I32(8), vigour = p.I32(12);
      changed[kFlagMoney] = changed[kFlagProsperity] = changed[kFlagVigour] = 1;
      break;
    case 5: resources = p.I32(0), changed[kFlagResources] = 1; break;
    case 6: strength = p.U8(0), changed[kFlagStrength] = 1; break;
    case 8:
      announcement = p.Text(0, p.size), hasAnnouncement = true;
      changed[kFlagAnnouncement] = 1;
      break;
    case 9:
      level = p.U8(0), memberCap = p.U32(1);
      changed[kFlagLevel] = changed[kFlagHalls] = 1;
      break;
    case 10: nomination = p.U8(0), changed[kFlagNomination] = 1; break;
    case 11: {
      uint32_t id = p.U32(0);
      // 44 bytes cover the fields up to the hall name, which may be absent. A member already
      // listed is left as it is, so ids stay unique.
      if (p.size < 44 || FindMember(id)) break;
      auto* m = new FamilyMember();
      m->id = id;
      CopyText(p, 4, m->name, sizeof m->name);
      m->rank = p.U8(20), m->level = p.U8(21), m->job = p.U8(22), m->online = p.U8(23);
      m->contribution = p.I32(24), m->contributionFigure = p.I32(28);
      CopyText(p, 32, m->lastOnline, sizeof m->lastOnline);
      CopyText(p, 44, m->hallName, sizeof m->hallName);
      m->owner = this;
      members.push_back(m);
      if (m->rank == 0) leader = m;
      break;
    }
    case 12: {
      uint32_t id = p.U32(4);
      // Walks backwards so that erasing an element does not make the loop skip one.
      for (size_t i = members.size(); i-- > 0;) {
        if (members[i]->id != id) continue;
        // Both borrowed pointers are compared and cleared before the delete, since either may
        // refer to this member.
        if (members[i] == leader) leader = nullptr;
        if (members[i] == ownMember) ownMember = nullptr;
        delete members[i];
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
      }
      break;
    }
    case 13:
      if (FamilyMember* m = FindMember(p.U32(0))) {
        m->rank = p.U8(4);
        // Rank 0 marks the leader, so this member becomes the one whose online state HasRight
        // checks.
        if (m->rank == 0) leader = m;
      }
      break;
    case 14:
      if (FamilyMember* m = FindMember(p.U32(0))) m->job = p.U8(4);
      break;
    case 15:
      if (FamilyMember* m = FindMember(p.U32(0))) m->level = p.U8(4);
      break;
    case 16:
      if (FamilyMember* m = FindMember(p.U32(0))) m->online = p.U8(4);
      break;
    case 17:
      if (FamilyMember* m = FindMember(p.U32(0))) {
        int32_t now = p.I32(4);
        // The message needs the old value, so it comes before the assignment below. Going from 100
        // to 130 reports a gain of 30; an unchanged value or another member's change is silent.
        if (m->id == OwnId() && now > m->contribution)
          ChatSystem::ShowSystemMessage("你获得了%d点家族贡献值。", 1, 0, now - m->contribution);
        else if (m->id == OwnId() && now < m->contribution)
          ChatSystem::ShowSystemMessage("你失去了%d点家族贡献值。", 1, 0, m->contribution - now);
        m->contribution = now;
        m->contributionFigure = p.I32(8);
      }
      break;
    case 29: ChatSystem::ShowPresetMessage(p.U8(8), 0); break;
    case 36:
      if (FamilyMember* m = FindMember(p.U32(0))) CopyText(p, 4, m->lastOnline, sizeof m->lastOnline);
      break;
    case 43: {
      static const char* const kTexts[5] = {"增加家族技能成功", "升级家族技能成功", "家族资金不足", "家族繁荣度不足",
                                            "家族荣誉不足"};
      uint8_t code = p.U8(0);
      // The bound matches the five texts; a higher code shows nothing.
      if (code < 5) ChatSystem::ShowSystemMessage("%s", 5, 0, kTexts[code]);
      break;
    }
    case 44:
      // Only one question is open at a time. A second request is dropped here, because overwriting
      // allianceRequester would make Update send the answer to the wrong family.
      if (allianceQuestion) break;
      CopyText(p, 5, allianceRequester, sizeof allianceRequester);
      {
        char text[128];
        std::snprintf(text, sizeof text, "%s家族申请与您的家族结盟，是否同意?", allianceRequester);
        allianceQuestion = MsgBox::Create("提示", text, 2, 0);
      }
      break;
    case 46: {
      static const char* const kTexts[7] = {"您没有家族，或是您并非家族族长", "对方家族不存在", "对方族长不存在或不在线",
                                            nullptr, "申请成功，等待对方回复", "操作成功", "对方或己方已经有同盟了"};
      uint8_t code = p.U8(0);
      // Code 3 has no text and stays silent, as do codes above 6.
      if (code < 7 && kTexts[code]) ChatSystem::ShowSystemMessage("%s", code < 3 ? 5 : 4, 0, kTexts[code]);
      break;
    }
    case 47: {
      // The family name fills the first 48 bytes and the outcome is the byte after it.
      bool ok = p.U8(48) != 0;
      ChatSystem::ShowSystemMessage("%s家族和您的家族%s", ok ? 4 : 5, 0, p.Text(0, 48).c_str(), ok ? "成功结盟" : "结盟失败");
      break;
    }
    case 48: TakeEntryList(alliances, p), FamilyListRefresh(); break;
    case 49: {
      FamilyEntry e = EntryAt(p, 4);
      alliances.push_back(e);
      FamilyListRefresh();
      ChatSystem::ShowSystemMessage("%s家族添加到同盟列表中", 4, 0, e.name);
      break;
    }
    case 50: {
      uint32_t id = p.U32(4);
      if (const char* n = EntryName(alliances, id)) {
        // n points into the entry about to be removed, so the message has to be shown first. Sub
        // 79 keeps the same order for enemies.
        ChatSystem::ShowSystemMessage("%s家族从同盟列表中删除", 4, 0, n);
        RemoveEntry(alliances, id);
      }
      FamilyListRefresh();
      break;
    }
    case 77: TakeEntryList(enemies, p), FamilyListRefresh(); break;
    case 78:
      // Subs 78 and 79 begin with a result byte, and the enemy list changes only when it is 1.
      if (p.U8(0) == 1) {
        FamilyEntry e = EntryAt(p, 5);
        enemies.push_back(e);
        FamilyListRefresh();
        ChatSystem::ShowSystemMessage("%s家族添加到敌对列表中", 4, 0, e.name);
      }
      break;
    case 79:
      if (p.U8(0) == 1) {
        uint32_t id = p.U32(5);
        if (const char* n = EntryName(enemies, id)) {
          ChatSystem::ShowSystemMessage("%s家族从敌对列表中删除", 4, 0, n);
          RemoveEntry(enemies, id);
        }
        FamilyListRefresh();
      }
      break;
    default: break;
  }
  return true;
}

bool ClientHome::DispatchHalls(const uint8_t* frame, size_t size) {
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    // Dispatch has already stored the new level from this same packet; here only the hall display
    // is marked for refresh.
    case 9: changed[kFlagHalls] = 1; break;
    case 73: hallCount = p.I32(0), changed[kFlagHalls] = 1; break;
    case 74:
      life = p.I32(0), magic = p.I32(4), defence = p.I32(8), attack = p.I32(12);
      changed[kFlagAttributes] = 1;
      break;
    default: break;
  }
  return true;
}

void ClientHome::Update() {
  if (!allianceQuestion) return;
  int r = allianceQuestion->GetResult();
  // Any result other than 0 or 1 means the box is still waiting for an answer.
  if (r != 0 && r != 1) return;
  uint8_t body[53] = {};
  PutU32(body, familyId);
  std::memcpy(body + 4, allianceRequester, sizeof allianceRequester);
  // The box gives 0 for yes and 1 for no, while the packet carries 1 for yes and 0 for no. The
  // answer sits after the 4-byte family id and the 48-byte requester field, at 4 + 48 = 52.
  body[52] = r == 0 ? 1 : 0;
  Send113(45, body, sizeof body);
  MsgBox::Destroy(allianceQuestion);
  // Clearing the pointer lets sub 44 open the next question.
  allianceQuestion = nullptr;
}

// Refuses a name that contains spaces or that the name filter would alter, and tells the player
// which rule it broke. Without a loaded filter only the space rule applies.
bool ClientHome::CheckFamilyName(const char* text) {
  if (!text) return false;
  char* stripped = StripSpaces(text);
  // A shorter stripped copy shows that spaces were present: "ab c" has 4 bytes and "abc" 3. The
  // comparison is done before the copy is freed.
  bool spaces = stripped && std::strlen(stripped) != std::strlen(text);
  MemFree(stripped);
  if (spaces) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "家族名称不可以含有空格符号!");
    return false;
  }
  if (g_forbidName) {
    char* masked = ForbidBase::Mask(g_forbidName, text);
    bool dirty = masked && std::strcmp(masked, text) != 0;
    MemFree(masked);
    if (dirty) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "家族名称不可为脏话或官方用语!");
      return false;
    }
  }
  return true;
}

void ClientHome::RequestCreate(const char* text) {
  // The limit counts bytes, not characters, so a name in multi-byte characters reaches it sooner.
  if (!text || std::strlen(text) > 20 || !CheckFamilyName(text)) return;
  uint8_t body[64] = {};
  PutU32(body, OwnId());
  size_t n = std::strlen(text);
  std::memcpy(body + 32, text, n);
  // The length covers 32 bytes before the name, the name and a terminator taken from the zeroed
  // buffer: a 5-byte name sends 38 bytes.
  Send113(18, body, n + 33);
}

// Invites either by id or by name. Without a text the id goes to offset 4 and the ninth byte is an
// empty name; with a text the id field stays 0 and targetId is ignored.
void ClientHome::RequestInvite(uint32_t targetId, const char* text) {
  uint8_t body[128] = {};
  PutU32(body, familyId);
  if (!text) {
    PutU32(body + 4, targetId);
    Send113(21, body, 9);
    return;
  }
  size_t n = std::strlen(text);
  // The longest accepted name needs 8 + 100 + 1 = 109 bytes, which fits the buffer.
  if (n > 100) return;
  std::memcpy(body + 8, text, n);
  Send113(21, body, n + 9);
}

void ClientHome::RequestLeave() {
  uint8_t body[4];
  PutU32(body, familyId);
  Send113(22, body, 4);
}

void ClientHome::RequestExpel(uint32_t memberId) {
  uint8_t body[8];
  PutU32(body, familyId), PutU32(body + 4, memberId);
  Send113(23, body, 8);
}

void ClientHome::RequestSetRank(uint32_t memberId, uint8_t rank) {
  uint8_t body[10] = {};
  PutU32(body, familyId), PutU32(body + 4, memberId);
  // The rank goes into the last byte; the byte at offset 8 before it stays 0.
  body[9] = rank;
  Send113(24, body, 10);
}

void ClientHome::RequestAnnouncement(const char* text) {
  if (!text || std::strlen(text) > 1000) return;
  char* masked = g_forbidText ? ForbidBase::Mask(g_forbidText, text) : nullptr;
  const char* out = masked ? masked : text;
  uint8_t body[1008] = {};
  PutU32(body, familyId);
  // The masked text is measured afresh and held to 1000 bytes, so the packet needs at most 4 +
  // 1000 + 1 = 1005 of the 1008 bytes whatever the filter returned.
  size_t n = std::min(std::strlen(out), static_cast<size_t>(1000));
  std::memcpy(body + 4, out, n);
  // out may point to the masked copy, so it is freed only after the bytes are in the body.
  MemFree(masked);
  Send113(25, body, n + 5);
}

void ClientHome::RequestSelfNomination() {
  uint8_t body[8] = {};
  PutU32(body, familyId);
  Send113(26, body, 8);
}

void ClientHome::RequestUpgrade(uint8_t kind) {
  uint8_t body[9] = {};
  PutU32(body, familyId);
  // kind follows the family id and four bytes that stay 0.
  body[8] = kind;
  Send113(28, body, 9);
}

void ClientHome::RequestCreateHall(const char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  // At the limit the packet is 36 + 200 + 1 = 237 bytes, terminator included, within the 256-byte
  // buffer.
  if (n > 200) return;
  uint8_t body[256] = {};
  PutU32(body, familyId);
  std::memcpy(body + 36, text, n);
  Send113(62, body, n + 37);
}

void ClientHome::RequestDissolveHall(uint32_t memberId) {
  uint8_t body[8];
  PutU32(body, familyId), PutU32(body + 4, memberId);
  Send113(76, body, 8);
}

void ClientHome::RequestRaiseAttribute(uint32_t attribute) {
  // Attributes 0 to 4 are accepted; a larger number sends nothing and gives the player no message.
  if (attribute > 4) return;
  uint8_t body[8];
  PutU32(body, familyId), PutU32(body + 4, attribute);
  Send113(72, body, 8);
}
