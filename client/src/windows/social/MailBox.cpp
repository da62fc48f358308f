/*
 * Keeps the received mails and one outgoing draft, and exchanges them with the server through
 * messages of main 106. The nested map mails_ owns each received mail, while list holds plain
 * pointers to those on display, so a mail must leave both before it is deleted. Requests identify
 * a mail by a 13-byte key, and OnPacket uses the key at the start of a reply to find the mail it
 * changes. Received notes are kept apart in NoteList, where a note stays until it is answered or
 * removed.
 */
#include "client/src/windows/social/MailBox.h"

#include <algorithm>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/social/MailMenu.h"
#include "platform/sys/clock.h"

namespace {

MailBox* g_mailBox = nullptr;
NoteList* g_noteList = nullptr;

constexpr int kNewMailSound = 40;
constexpr int kNoteSound = 59;
constexpr size_t kMailTextMax = 1024;

// Chooses the outer key of mails_. Sub 8 in OnPacket makes the same choice before it has a Mail,
// and the two must agree or a mail sent twice would not be recognised.
uint32_t OuterKeyOf(const Mail* m) { return m->kind ? m->recipientId : m->senderId; }

// Writes three 32-bit ids and the kind byte, 13 bytes in all. OnPacket relies on this length when
// it reads the result code at offset 13.
void PutKey(uint8_t* out, const Mail* m) {
  PutU32(out, m->recipientId);
  PutU32(out + 4, m->senderId);
  PutU32(out + 8, m->mailId);
  out[12] = m->kind;
}

}  // namespace

MailBox* MailBox::Instance() { return g_mailBox; }

// The first call creates the box and sends 106/9. Every call empties the draft and sets its sender
// again, so calling it while a mail is being written loses that draft.
MailBox* MailBox::Instance(uint32_t ownId, const char* ownName) {
  if (!g_mailBox) {
    g_mailBox = new MailBox();
    hud::Send(106, 9, nullptr, 0);
  }
  g_mailBox->ResetOutgoing();
  g_mailBox->SetOutgoingSender(ownId, ownName);
  return g_mailBox;
}

void MailBox::Free() {
  delete g_mailBox;
  g_mailBox = nullptr;
}

MailBox::~MailBox() {
  FreeSlots(&outgoing);
  for (auto& outer : mails_)
    for (auto& inner : outer.second) {
      FreeSlots(inner.second);
      delete inner.second;
    }
}

// Frees the items and resets the slots, serials included, but leaves itemCount alone; a caller
// that keeps the mail has to set it.
void MailBox::FreeSlots(Mail* m) {
  for (MailSlot& s : m->slots) {
    if (s.item) Item::Free(s.item);
    s = MailSlot{};
  }
}

Mail* MailBox::FindMail(uint32_t outer, uint32_t id) const {
  auto o = mails_.find(outer);
  if (o == mails_.end()) return nullptr;
  auto i = o->second.find(id);
  return i == o->second.end() ? nullptr : i->second;
}

Mail* MailBox::FindByKey(const uint8_t* key, size_t size) const {
  if (!key || size < kMailKeySize) return nullptr;
  return FindMail(GetU32(key + 4), GetU32(key + 8));
}

void MailBox::Unlist(Mail* m) { list.erase(std::remove(list.begin(), list.end(), m), list.end()); }

void MailBox::Relist(Mail* m) {
  if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
}

// The outer key is read from the mail, so the map entry is removed before the mail is deleted. An
// outer map left empty is removed too. A mail not yet read is taken off the unread count first.
void MailBox::RemoveMail(Mail* m) {
  if (!m) return;
  if (!m->read) --unread;
  Unlist(m);
  auto o = mails_.find(OuterKeyOf(m));
  if (o != mails_.end()) {
    o->second.erase(m->mailId);
    if (o->second.empty()) mails_.erase(o);
  }
  FreeSlots(m);
  delete m;
}

// The count drops only on the change from unread to read, so repeated calls do no harm to it.
void MailBox::MarkRead(Mail* m) {
  if (m && !m->read) {
    m->read = 1;
    --unread;
  }
}

void MailBox::Tick() {
  uint32_t now = plat::TimeGetTime();
  // The first call just sets the starting time; otherwise the time since the clock began would be
  // taken off the mails.
  if (!ticked_) {
    ticked_ = true;
    lastTick_ = now;
    return;
  }
  uint32_t seconds = (now - lastTick_) / 1000;
  if (!seconds) return;
  // Moves on by whole seconds so the rest is not lost: after 2700 ms two seconds are counted and
  // 700 ms remain for the next call. The unsigned subtraction above also gives the right span when
  // the millisecond clock wraps.
  lastTick_ += seconds * 1000;
  for (Mail* m : list)
    m->remainingSeconds = m->remainingSeconds > static_cast<int32_t>(seconds) ? m->remainingSeconds - static_cast<int32_t>(seconds) : 0;
}

// The slots are freed before the draft is overwritten, since that would lose the item pointers.
// The sender is saved and put back, everything else returns to its defaults.
void MailBox::ResetOutgoing() {
  FreeSlots(&outgoing);
  uint32_t sender = outgoing.senderId;
  std::string name = outgoing.senderName;
  outgoing = Mail{};
  outgoing.senderId = sender;
  outgoing.senderName = name;
}

void MailBox::SetOutgoingSender(uint32_t id, const char* name) {
  outgoing.senderId = id;
  outgoing.senderName = name ? name : "";
}

// A negative slot asks for the first empty one: with slots 0 and 1 taken it becomes 2, and with
// all six taken it stays negative and the call fails. Serial 0 marks an empty slot, so replacing a
// serial leaves itemCount as it is.
bool MailBox::Attach(uint32_t serial, int slot) {
  if (slot < 0)
    for (int i = 0; i < 6 && slot < 0; ++i)
      if (!outgoing.slots[i].serial) slot = i;
  if (slot < 0 || slot >= 6) return false;
  if (!outgoing.slots[slot].serial) ++outgoing.itemCount;
  outgoing.slots[slot].serial = serial;
  return true;
}

void MailBox::Detach(int slot) {
  if (slot < 0 || slot >= 6 || !outgoing.slots[slot].serial) return;
  outgoing.slots[slot].serial = 0;
  --outgoing.itemCount;
}

// Counts only while a mail is being written, and treats the carrier item as attached although it
// is in none of the slots.
bool MailBox::IsItemAttached(uint32_t serial) {
  if (!g_mailBox || !serial || !MailMenu::IsWriting()) return false;
  if (serial == MailMenu::CarrierSerial()) return true;
  for (const MailSlot& s : g_mailBox->outgoing.slots)
    if (s.serial == serial) return true;
  return false;
}

// The request is 59 fixed bytes followed by four zero-terminated texts. Texts of 2, 2, 2 and 5
// bytes give 59 + 3 + 3 + 3 + 6 = 74. An empty recipient name is not refused here, unlike an empty
// sender, title or body.
bool MailBox::SendOutgoing(uint32_t carrier) {
  const Mail& m = outgoing;
  if (m.senderName.empty() || m.title.empty() || m.body.empty()) return false;
  const std::string* texts[4] = {&m.recipientName, &m.senderName, &m.title, &m.body};
  size_t length = 59;
  for (const std::string* t : texts) length += t->size() + 1;
  // The request and its header must fit the buffer it is built in.
  if (length + kFrameOverhead > kMailBuffer) return false;
  std::vector<uint8_t> b(length, 0);
  PutU32(b.data(), m.mailId);
  PutU32(b.data() + 4, m.senderId);
  PutU32(b.data() + 8, m.recipientId);
  PutU32(b.data() + 12, m.money);
  uint32_t count = 0;
  for (int i = 0; i < 6; ++i) {
    PutU32(b.data() + 20 + 4 * i, m.slots[i].serial);
    // The number sent is counted from the serials themselves and not taken from itemCount.
    count += m.slots[i].serial != 0;
  }
  PutU32(b.data() + 16, count);
  PutU32(b.data() + 44, m.sendTime);
  PutU32(b.data() + 48, static_cast<uint32_t>(m.remainingSeconds));
  PutU32(b.data() + 52, carrier);
  b[56] = m.read;
  b[57] = m.kind;
  b[58] = m.paid;
  size_t at = 59;
  for (const std::string* t : texts) {
    std::memcpy(b.data() + at, t->data(), t->size());
    // The extra byte skipped is the terminator, already zero because the vector was filled with
    // zeros.
    at += t->size() + 1;
  }
  hud::Send(106, 0, b.data(), static_cast<uint16_t>(b.size()));
  return true;
}

// Sends the 13-byte key, plus four more bytes only when a value is given.
void MailBox::SendKeyed(uint8_t sub, const Mail* m, const uint32_t* value) {
  if (!m) return;
  uint8_t b[kMailKeySize + 4] = {};
  PutKey(b, m);
  if (value) PutU32(b + kMailKeySize, *value);
  hud::Send(106, sub, b, static_cast<uint16_t>(value ? sizeof b : kMailKeySize));
}

void MailBox::RequestContent(const Mail* m) { SendKeyed(2, m); }
void MailBox::RequestTakeItems(const Mail* m) { SendKeyed(15, m); }
void MailBox::RequestTakeMoney(const Mail* m) { SendKeyed(16, m); }
void MailBox::RequestTakeItem(const Mail* m, uint32_t value) { SendKeyed(14, m, &value); }

// The mail leaves the list at once but stays in mails_, so the reply can still find it: success
// removes it, and failure lists it again, at the end. RequestReturn works the same way.
void MailBox::RequestDelete(Mail* m) {
  SendKeyed(4, m);
  if (m) Unlist(m);
}

void MailBox::RequestReturn(Mail* m) {
  SendKeyed(13, m);
  if (m) Unlist(m);
}

bool MailBox::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 106) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  uint8_t sub = FrameSub(frame);
  // Looked up for each sub before the switch, so m is null when the payload does not begin with
  // the key of a known mail; the cases that use it check for that.
  Mail* m = FindByKey(p.At(0), p.Left(0));
  uint8_t code = p.U8(13);
  switch (sub) {
    case 1:
      if (code == 0) {
        MailMenu::CloseWriteWindow();
        ChatSystem::ShowSystemMessage("邮件发送成功!", 4, 0);
      } else if (code == 2) {
        ChatSystem::ShowSystemMessage("用户名不存在，邮件发送失败！", 5, 0);
      } else if (code == 3) {
        ChatSystem::ShowSystemMessage("物品不能邮寄！", 5, 0);
      } else if (code == 5) {
        ChatSystem::ShowSystemMessage("你的鸽子不在包裹里！", 5, 0);
      } else if (code == 1 || code == 4) {
        ChatSystem::ShowSystemMessage("邮件系统正忙，请稍后再发！", 5, 0);
      }
      return true;
    case 3:
      if (m) {
        m->money = p.U32(13);
        m->itemCount = p.U32(17);
        m->remainingSeconds = p.I32(21);
        m->paid = p.U8(25);
        // The body comes only with this reply; sub 8 brings just the header data, so hasBody and
        // loaded are set here.
        m->body = p.Text(26, kMailTextMax);
        m->hasBody = true;
        m->loaded = 1;
        MarkRead(m);
        MailMenu::Show(1, m, 0);
      }
      return true;
    case 5:
    case 17:
      if (!m) return true;
      if (code == 0) {
        if (sub == 5) MailMenu::CloseWriteWindow();
        MarkRead(m);
        RemoveMail(m);
      } else {
        Relist(m);
        ChatSystem::ShowSystemMessage(sub == 5 ? "删除邮件失败！" : "退回邮件失败!", 5, 0);
      }
      MailMenu::RefreshList();
      return true;
    case 6:
      if (MailMenu::HasMapIcon()) hud::PlaySound(kNewMailSound);
      return true;
    case 8: {
      uint32_t recipient = p.U32(0), sender = p.U32(4), id = p.U32(8);
      uint8_t kind = p.U8(12);
      // A mail already held is ignored, which keeps the list and the unread count free of
      // duplicates.
      if (FindMail(kind ? recipient : sender, id)) return true;
      auto* n = new Mail();
      n->recipientId = recipient, n->senderId = sender, n->mailId = id, n->kind = kind;
      n->sendTime = p.U32(13);
      n->remainingSeconds = p.I32(17);
      n->read = p.U8(21);
      n->senderName = p.Text(22, kMailTextMax);
      // The title starts after the sender's name and its terminator: a name of 3 bytes puts it at
      // 22 + 3 + 1 = 26.
      n->title = p.Text(22 + n->senderName.size() + 1, kMailTextMax);
      mails_[OuterKeyOf(n)][id] = n;
      list.push_back(n);
      if (!n->read) ++unread;
      MailMenu::RefreshList();
      return true;
    }
    case 12:
      MailMenu::OpenList();
      return true;
    case 18:
      return true;
    case 19:
      if (!m) return true;
      if (code == 0) {
        FreeSlots(m);
        m->itemCount = 0;
      } else {
        if (code == 9) ChatSystem::ShowSystemMessage("包裹不能再装更多物品了!", 5, 0);
        ChatSystem::ShowSystemMessage("取出物品失败!", 5, 0);
      }
      return true;
    case 20:
      if (!m) return true;
      if (code == 0) {
        m->money = 0;
        m->paid = 0;
      } else {
        if (code == 10) ChatSystem::ShowSystemMessage("包裹不能再装更多金钱了!", 5, 0);
        ChatSystem::ShowSystemMessage("取出金钱失败!", 5, 0);
      }
      return true;
    case 21: {
      if (!m) return true;
      uint32_t serial = p.U32(13);
      MailSlot* slot = nullptr;
      // Prefers the slot that already has this serial; otherwise the first empty slot takes it and
      // itemCount grows. With neither, the item is dropped.
      for (MailSlot& s : m->slots)
        if (!slot && s.serial == serial) slot = &s;
      for (MailSlot& s : m->slots)
        if (!slot && !s.serial) {
          slot = &s;
          s.serial = serial;
          ++m->itemCount;
        }
      if (!slot) return true;
      // The item record starts at 17 and has its template id at offset 5, hence 22. The template
      // is checked before an item is created.
      uint16_t templateId = static_cast<uint16_t>(p.U32(22));
      if (!g_itemTemplates || !g_itemTemplates->Find(templateId)) return true;
      Item* item = Item::Create();
      if (!item->ReadWire(p.At(17), p.Left(17))) {
        Item::Free(item);
        return true;
      }
      // The old item is freed only after the new record has been read, so a failed read leaves the
      // slot's item in place.
      if (slot->item) Item::Free(slot->item);
      slot->item = item;
      return true;
    }
    // These subs add details to an item that sub 21 has already put in a slot. If the serial
    // matches none, or its item has not arrived, the message is taken without effect; so is a
    // record too short for its kind.
    case 22: case 23: case 24: case 25: case 28: case 29: {
      Item* item = nullptr;
      if (m)
        for (MailSlot& s : m->slots)
          if (s.serial && s.serial == p.U32(13)) item = s.item;
      if (!item) return true;
      const uint8_t* record = p.At(17);
      if (sub == 22 && p.Left(17) >= kItemAttributeSize) {
        item->SetAttributes(2, record);
      } else if (sub == 23 && record) {
        // Attribute set 2, the one sub 22 fills, is overwritten with zeros before the bind record
        // is applied.
        uint8_t zero[kItemAttributeSize] = {};
        item->SetAttributes(2, zero);
        item->SetBind(record, true);
      } else if (sub == 24 && p.Left(17) >= 69) {
        item->SetRecord69(record);
      } else if (sub == 25 && p.At(21)) {
        size_t count = p.U32(17);
        // The count from the message is limited to the bytes that follow it.
        item->SetSockets(p.At(21), std::min(count, p.Left(21)));
      } else if (sub == 28 && p.Left(17) >= 33) {
        item->SetRecord40(record);
      } else if (sub == 29 && p.Left(17) >= 44) {
        item->SetRecord44(record);
      }
      return true;
    }
    default:
      return false;
  }
}

// ---- received notes

bool NoteList::rewardIdle = true;

// Destroys an earlier list first, so its notes are lost and pointers from Instance must be fetched
// again.
NoteList* NoteList::Create() {
  Destroy();
  g_noteList = new NoteList();
  return g_noteList;
}

NoteList* NoteList::Instance() { return g_noteList; }

void NoteList::Destroy() {
  delete g_noteList;
  g_noteList = nullptr;
}

void NoteList::TakeNote(const uint8_t* payload, size_t size) {
  CharacterPayload p;
  p.bytes = payload;
  p.size = size;
  Note n;
  n.id = p.U32(0);
  n.templateId = p.U32(4);
  n.value = p.U32(8);
  n.flag = p.U8(12);
  n.time = p.U32(13);
  // One byte less than the array is asked for, so the copy below fits together with its
  // terminator.
  std::string text = p.Text(17, sizeof n.text - 1);
  std::memcpy(n.text, text.c_str(), text.size() + 1);
  notes.push_back(n);
  hud::PlaySound(kNoteSound);
  FlashGameWindow();
}

void NoteList::Remove(uint32_t id) {
  for (size_t i = 0; i < notes.size(); ++i)
    if (notes[i].id == id) {
      // Erasing moves the later notes down, so the loop ends here; only the first note with this
      // id goes.
      notes.erase(notes.begin() + static_cast<long>(i));
      return;
    }
}

// Sends the id and one answer byte, then drops the note without waiting for a reply, so it cannot
// be answered twice from the list.
void NoteList::Answer(uint32_t id, uint8_t answer) {
  uint8_t b[5] = {};
  PutU32(b, id);
  b[4] = answer;
  hud::Send(64, 95, b, sizeof b);
  Remove(id);
}
