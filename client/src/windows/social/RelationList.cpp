/*
 * Keeps one kind's relation records in step with the server's messages and with the rows of the
 * friend window. OnPacket compares the message's kind with kind_ and returns false for another
 * list's message, so that list can still take it. A record decoded by ReadEntry belongs to
 * records_ once pushed, and Find is asked first so that no id enters twice. The window is handed
 * the same record pointers, so Remove and Clear take the row out before deleting the record.
 */
#include "client/src/windows/social/RelationList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/social/FriendForm.h"

namespace {

FriendForm* RelationWindow() { return g_mainMenu ? g_mainMenu->friendForm : nullptr; }

// A fixed text field of the wire, cut at its width and always terminated.
void CopyField(char* out, size_t size, const CharacterPayload& p, size_t at, size_t width) {
  // A field as wide as its buffer gives up one byte for the terminator: the 20-byte name yields at
  // most 19 bytes of text, the 12-byte lastOffline at most 11.
  std::string s = p.Text(at, width < size ? width : size - 1);
  if (s.size() >= size) s.resize(size - 1);
  std::memcpy(out, s.c_str(), s.size() + 1);
}

// One 45-byte entry at `at`; null when the payload does not hold it whole.
RelationRecord* ReadEntry(const CharacterPayload& p, size_t at) {
  if (p.Left(at) < kRelationEntrySize) return nullptr;
  auto* r = new RelationRecord();
  r->id = p.U32(at);
  CopyField(r->name, sizeof r->name, p, at + 4, 20);
  r->online = p.U8(at + 24);
  r->job = p.U8(at + 25);
  r->mapId = p.U32(at + 26);
  r->level = p.U8(at + 30);
  // Byte 31, skipped here, is the list kind, which OnPacket tests itself.
  r->extra = p.U8(at + 32);
  CopyField(r->lastOffline, sizeof r->lastOffline, p, at + 33, 12);
  return r;
}

}  // namespace

// Unlike Clear, this frees the records without touching the window's rows.
RelationList::~RelationList() {
  for (RelationRecord* r : records_) delete r;
}

RelationRecord* RelationList::Find(int32_t id) const {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if ((*it)->id == static_cast<uint32_t>(id)) return *it;
  return nullptr;
}

bool RelationList::Contains(const char* text) const {
  if (!text) return false;
  for (const RelationRecord* r : records_) {
    char id[16];
    std::snprintf(id, sizeof id, "%u", r->id);
    if (std::strcmp(r->name, text) == 0 || std::strcmp(id, text) == 0) return true;
  }
  return false;
}

int RelationList::CountOnline(uint8_t value) const {
  int n = 0;
  for (const RelationRecord* r : records_) n += r->online && r->extra == value;
  return n;
}

void RelationList::Add(int32_t id) {
  if (Find(id)) return;
  auto* r = new RelationRecord();
  r->id = static_cast<uint32_t>(id);
  records_.push_back(r);
}

void RelationList::Clear() {
  for (RelationRecord* r : records_) {
    FriendForm::RemoveRelationRow(RelationWindow(), kind_, r);
    delete r;
  }
  records_.clear();
}

void RelationList::Sort() {
  // Descending by the raw online byte; being stable, it keeps records with equal values in their
  // earlier relative order.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const RelationRecord* a, const RelationRecord* b) { return a->online > b->online; });
}

void RelationList::Remove(RelationRecord* r) {
  FriendForm::RemoveRelationRow(RelationWindow(), kind_, r);
  records_.erase(std::remove(records_.begin(), records_.end(), r), records_.end());
  delete r;
}

void RelationList::FormatNotice(int kind, const char* name, bool online, char* out, size_t size) {
  // Built in two steps: kind 0 and "Ann" give "你的好友[Ann]", then the online format adds "上线了.". A
  // kind other than 0 and 4 gets the bare "[Ann]".
  const char* prefix = kind == 0 ? "你的好友[%s]" : kind == 4 ? "你的盟友[%s]" : "[%s]";
  char who[64];
  std::snprintf(who, sizeof who, prefix, name ? name : "");
  std::snprintf(out, size, online ? "%s上线了." : "%s下线了.", who);
}

bool RelationList::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 64) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 37:  // remove
      // Once the kind matches, the message counts as taken even if the id is not in the list.
      if (p.U8(24) != kind_) return false;
      if (RelationRecord* r = Find(p.I32(0))) Remove(r);
      return true;
    case 38: {  // add one
      if (p.U8(31) != kind_) return false;
      RelationRecord* r = ReadEntry(p, 0);
      if (!r) return true;
      // For an id already held, the new copy is freed and the existing record stays as it was.
      if (Find(static_cast<int32_t>(r->id))) {
        delete r;
        return true;
      }
      records_.push_back(r);
      FriendForm::AddRelationRow(RelationWindow(), kind_, r);
      Sort();
      return true;
    }
    case 39: {  // online notice
      if (p.U8(5) != kind_) return false;
      RelationRecord* r = Find(p.I32(0));
      if (!r) return true;
      r->online = p.U8(4);
      r->extra = p.U8(6);
      Sort();
      FriendForm::RemoveRelationRow(RelationWindow(), kind_, r);
      FriendForm::AddRelationRow(RelationWindow(), kind_, r);
      char text[96];
      FormatNotice(kind_, r->name, r->online != 0, text, sizeof text);
      ChatSystem::ShowSystemMessage("%s", 1, 0, text);
      return true;
    }
    case 40: {  // an ally's field
      // This message is matched by kind_ alone, with no kind byte read. Byte 4 selects the field;
      // the map id is 16 bits wide here, against 32 in a full entry, and the name starts at 7
      // rather than 5.
      if (kind_ != 4) return false;
      RelationRecord* r = Find(p.I32(0));
      if (!r) return true;
      switch (p.U8(4)) {
        case 0: r->job = p.U8(5); break;
        case 1: r->level = p.U8(5); break;
        case 2: r->mapId = p.U16(5); break;
        case 3: CopyField(r->name, sizeof r->name, p, 7, 20); break;
        default: break;
      }
      return true;
    }
    case 41: {  // fill
      size_t count = p.U8(0);
      if (count == 0) return false;
      // The entries start after the count byte, and the first one's kind byte decides for the
      // whole message.
      if (p.U8(1 + 31) != kind_) return false;
      // Only the entries the payload holds whole are read.
      size_t present = p.Left(1) / kRelationEntrySize;
      // A payload of 91 bytes announcing 5 entries has 90 left after the count, so 90 / 45 = 2 are
      // read.
      if (count > present) count = present;
      for (size_t i = 0; i < count; ++i) {
        RelationRecord* r = ReadEntry(p, 1 + i * kRelationEntrySize);
        if (!r) break;
        // A known id ends the fill: later entries are not read, and those already added stay.
        if (Find(static_cast<int32_t>(r->id))) {
          delete r;
          break;
        }
        records_.push_back(r);
        FriendForm::AddRelationRow(RelationWindow(), kind_, r);
      }
      Sort();
      return true;
    }
    case 107:  // clear friends and allies; the message goes on
      if (kind_ == 0 || kind_ == 4) Clear();
      return false;
    default:
      return false;
  }
}
