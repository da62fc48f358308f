/*
 * Runs the trade window between two players. The player moves bag items, pets and money into an
 * offer, Lock sends it as one message, and Confirm agrees once the lock is accepted. Take decodes
 * the server's messages: lock results, the partner's offer, and the cancel or completion that ends
 * the trade. locked and partnerLocked together decide when the trade button works. Update feeds
 * bag picks into the offer and returns false once cancelled or completed is set; the destructor
 * then settles who keeps what.
 */
#include "client/src/windows/npc/tradeMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/core/PtrArray.h"
#include "client/src/data/MonBase.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/PayloadCursor.h"
#include "client/src/windows/npc/TradeRecords.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "platform/sys/clock.h"

namespace {
constexpr uint32_t kTradeDoubleClickMs = 500;
constexpr uint8_t kMain = 69;
// Shared by the twelve offer slots and by the pet list, for every trade.
uint32_t g_slotDeadline = 0;
uint32_t g_tradePetDeadline = 0;

void TradeSendBare(uint8_t sub) {
  if (g_tcpClient) g_tcpClient->sendCommand(kMain, sub, true, true);
}
int32_t PlayerMoney() {
  ItemList* list = g_character ? g_character->activeList : nullptr;
  return list && list->m_money > 0 ? list->m_money : 0;
}
SlaveRecord* TradePetAt(int index) {
  PtrArray* pets = g_character ? g_character->pets : nullptr;
  if (!pets || index < 0 || index >= pets->count) return nullptr;
  return static_cast<SlaveRecord*>((*pets)[index]);
}
SlaveRecord* PetById(uint32_t id) {
  PtrArray* pets = g_character ? g_character->pets : nullptr;
  for (int i = 0; pets && i < pets->count; ++i)
    if (auto* r = static_cast<SlaveRecord*>((*pets)[i]); r && r->Id() == id) return r;
  return nullptr;
}
// Reads the digits after a component name's prefix: type3b gives 3 and name12 gives 12. A name
// without the prefix gives 0, which the pet row callbacks turn into index -1 and so into no pet.
int TradeNumberAfter(const char* name, const char* prefix) {
  size_t n = std::strlen(prefix);
  return name && !std::strncmp(name, prefix, n) ? std::atoi(name + n) : 0;
}
}  // namespace

// The player's slots are named from t1 and the partner's from t21. The partner's slots get drawing
// and tips but no click handler, since only the player's own side can be edited.
TradeMenu* TradeMenu::Create() {
  auto* m = new TradeMenu();
  m->icons[0] = SpriteHandle("itemlist.spr", true);
  m->icons[1] = SpriteHandle("ITEMLIST2.spr", true);
  m->icons[2] = SpriteHandle("ITEMLIST3.spr", true);
  m->bag = BagMenu::Create("Trade", nullptr);
  m->bag->owner = reinterpret_cast<uintptr_t>(m);
  Form* f = m->form = m->bag->form;
  char name[32];
  auto find = [f](const char* n) { return f ? f->GetComponent(n) : nullptr; };
  for (int n = 1; n <= kSlots; ++n) {
    std::snprintf(name, sizeof name, "t%d", n);
    if (Component* c = m->mySlots[n - 1] = find(name)) {
      c->SetEventCallback(OnMySlot, m);
      c->SetDrawCallback(DrawSlot, m);
      c->SetTipCallback(SlotTip, m);
    }
    std::snprintf(name, sizeof name, "t%d", n + 20);
    if (Component* c = m->partnerSlots[n - 1] = find(name)) {
      c->SetDrawCallback(DrawSlot, m);
      c->SetTipCallback(SlotTip, m);
    }
  }
  if ((m->fig1 = find("fig1"))) {
    m->fig1->SetCaption("0", 2);
    m->fig1->SetEventCallback(OnMoneyEvent, m);
    m->fig1->SetDrawCallback(DrawMoney, m);
    m->fig1->SetEnable(true);
    m->fig1->numeric = 1;
  }
  if ((m->fig2 = find("fig2"))) {
    m->fig2->SetCaption("0", 2);
    m->fig2->numeric = 1;
  }
  if ((m->mask2 = find("mask2"))) m->mask2->SetVisible(false);
  if ((m->mask1 = find("mask1"))) m->mask1->SetVisible(false);
  for (const char* b : {"sc", "close", "type1b", "type2b", "type3b", "type4b"})
    if (Component* c = find(b)) c->SetEventCallback(OnButton, m);
  if ((m->lockButton = find("cancel"))) {
    m->lockButton->SetEventCallback(OnButton, m);
    m->lockButton->SetEnable(true);
  }
  if ((m->tradeButton = find("btrade"))) {
    m->tradeButton->SetEventCallback(OnButton, m);
    // Stays off until both sides are locked; OnLockResult and OnPartnerLocked switch it on.
    m->tradeButton->SetEnable(false);
  }
  if (f) f->Open(false);
  for (int i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "type%db", i + 1);
    m->tabButtons[i] = find(name);
    std::snprintf(name, sizeof name, "type%da", i + 1);
    m->tabImages[i] = find(name);
    std::snprintf(name, sizeof name, "shu%d", i + 1);
    if ((m->counts[i] = find(name))) m->counts[i]->SetCaption("0", 1);
  }
  for (int n = 1; n <= kPetRows; ++n) {
    std::snprintf(name, sizeof name, "name%d", n);
    if (Component* c = m->petRows[n - 1] = find(name)) {
      c->SetEventCallback(OnPetRow, m);
      c->SetDrawCallback(DrawPetRow, m);
      c->SetTipCallback(PetRowTip, m);
    }
  }
  // Both sides start on their item tab: its button hidden, the other shown.
  m->myTab = m->partnerTab = 0;
  // SetTab ignores a tab that is already current, so the 0 set above is what lets these first
  // calls hide and show the buttons.
  m->SetMyTab(1);
  m->SetPartnerTab(1);
  // The locked interface keeps its active form: the trade window takes the input.
  if (InterfaceManager* ui = InterfaceManager::Instance()) {
    ui->Unlock();
    if (f && f->open) ui->SetActiveForm(f);
    ui->Lock();
  }
  return m;
}

// Settles the trade by the completed flag. On success the given pets leave the character's list;
// otherwise the offered items return to the bag slots and the pets lose their mark. Sub 4 is sent
// in both cases. The partner's items and pets are records built for this window, so they are freed
// either way.
TradeMenu::~TradeMenu() {
  TradeSendBare(4);
  hud::LockInterface(false);
  for (Item* item : partnerItems) Item::Free(item);
  partnerItems.clear();
  ItemList* list = BagMenu::List();
  if (completed) {
    ChatSystem::ShowSystemMessage("%s", 4, 0, "交易成功");
    for (SlaveRecord* pet : myPets) {
      ChatSystem::ShowSystemMessage("失去%s", 1, 0, pet->Name().c_str());
      // The record is freed only if the character's list still held it, and its name is printed
      // first because the memory is gone afterwards.
      if (g_character && g_character->pets && PtrArray::Remove(g_character->pets, pet) >= 0) std::free(pet);
    }
    for (SlaveRecord* pet : partnerPets) ChatSystem::ShowSystemMessage("得到%s", 1, 0, pet->Name().c_str());
  } else {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "交易取消");
    for (Item* item : myItems)
      if (list && list->m_slots) list->m_slots->Add(item);
    for (SlaveRecord* pet : myPets) pet->SetU32(363, 0);
  }
  for (SlaveRecord* pet : partnerPets) std::free(pet);
  // The hooks carry this window as their user pointer, so they go before the form closes. form is
  // the bag's own form and is not used after the bag is destroyed.
  ReleaseFormHooks(form, this);
  if (form) form->Close(true);
  BagMenu::Destroy(bag);
}

Item* TradeMenu::PartnerItem(uint32_t serial) {
  for (Item* item : partnerItems)
    if (item->m_serial == serial) return item;
  return nullptr;
}

// which is 1 for the player's items, 2 for the player's pets, 3 for the partner's items and 4 for
// the partner's pets.
void TradeMenu::SetCount(int which, size_t n) {
  if (which >= 1 && which <= 4 && counts[which - 1]) counts[which - 1]->SetCaptionF(1, "%d", static_cast<int>(n));
}

// The chosen tab's button is hidden and the other of its pair shown. Buttons 0 and 1 are the
// player's side, 2 and 3 the partner's: side 1 with tab 2 hides button 3 and shows button 2.
void TradeMenu::SetTab(int side, int tab) {
  int& current = side == 0 ? myTab : partnerTab;
  if (tab == current || tab < 1 || tab > 2) return;
  Component* shown = tabButtons[side * 2 + tab - 1];
  Component* other = tabButtons[side * 2 + (2 - tab)];
  if (shown) shown->SetVisible(false);
  if (other) other->SetVisible(true);
  current = tab;
}
void TradeMenu::SetMyTab(int tab) { SetTab(0, tab); }
void TradeMenu::SetPartnerTab(int tab) { SetTab(1, tab); }

// Moves an item from the bag slots into the offer. The checks come before Remove, so a refused
// item stays in the bag. Once moved, the item is put back by OnMySlot or by the destructor after a
// cancelled trade.
bool TradeMenu::AddMyItem(Item* item) {
  if (!item || item->m_place != 245 || item->m_templateId == kNotTradable || !item->m_template) return false;
  if (item->GetFlag(4)) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "该物品不可交易");
    return false;
  }
  if (item->m_template->RMB != 0 && g_character && g_character->level < 30) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "您未到30级,不能交易金元宝物品");
    return false;
  }
  if (myItems.size() >= kMaxItems) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "交易列表已满");
    return false;
  }
  if (std::find(myItems.begin(), myItems.end(), item) != myItems.end()) return false;
  ItemList* list = BagMenu::List();
  if (list && list->m_slots) list->m_slots->Remove(item);
  myItems.push_back(item);
  SetCount(1, myItems.size());
  SetMyTab(1);
  return true;
}

// Unlike an item, an offered pet stays in the character's list and is only marked: field 363 is 1
// while it is offered and returns to 0 when it is withdrawn or the trade is cancelled.
bool TradeMenu::AddMyPet(SlaveRecord* pet) {
  if (!pet || pet->BusyMark() || myPets.size() >= kMaxPets) return false;
  pet->SetU32(363, 1);
  myPets.push_back(pet);
  SetCount(2, myPets.size());
  SetMyTab(2);
  return true;
}

// Lays out the lock request: money at byte 0, item serials from byte 8 and pet ids from byte 56, 4
// bytes each. The third item sits at 16 and the second pet at 60. The memset leaves unused places
// at zero.
void TradeMenu::BuildLock(uint8_t out[kLockSize]) const {
  std::memset(out, 0, kLockSize);
  PutU32(out, static_cast<uint32_t>(myMoney));
  for (size_t i = 0; i < myItems.size() && i < kMaxItems; ++i) PutU32(out + 8 + 4 * i, myItems[i]->m_serial);
  for (size_t i = 0; i < myPets.size() && i < kMaxPets; ++i) PutU32(out + 56 + 4 * i, myPets[i]->Id());
}

// Only asks for the lock. The buttons and the money field are disabled while the answer is
// awaited; locked turns true when OnLockResult reads code 0.
void TradeMenu::Lock() {
  if (locked) return;
  if (tradeButton) tradeButton->SetEnable(false);
  if (lockButton) lockButton->SetEnable(false);
  if (fig1) fig1->SetEnable(false);
  uint8_t body[kLockSize];
  BuildLock(body);
  SendCharacterRequest(kMain, 20, body, sizeof body);
}

// Needs the player's own lock. The button goes off at once so that a second click does not send
// sub 23 again, and the trade completes when sub 5 arrives.
void TradeMenu::Confirm() {
  if (!locked) return;
  PlayUiSound(3);
  TradeSendBare(23);
  if (tradeButton) tradeButton->SetEnable(false);
}

// Code 0 accepts the lock, and codes 1 to 6 undo it with a reason. Code 7 reports the partner's
// money limit and leaves locked as it is; higher codes are ignored.
void TradeMenu::OnLockResult(const uint8_t* payload, size_t size) {
  PayloadCursor in(payload, size);
  uint8_t code = in.U8();
  uint8_t id = in.U8();
  if (code == 0) {
    locked = true;
    if (mask2) mask2->SetVisible(true);
    // Either side may lock first: whichever message comes second finds the other flag set and
    // enables the trade button.
    if (tradeButton) tradeButton->SetEnable(partnerLocked);
    if (lockButton) lockButton->SetEnable(false);
    return;
  }
  if (code > 7) return;
  if (code <= 6) {
    locked = false;
    if (mask2) mask2->SetVisible(false);
  }
  SlaveRecord* pet = PetById(id);
  switch (code) {
    case 1: {
      ItemList* list = BagMenu::List();
      Item* item = list ? list->FindBySerial(id) : nullptr;
      if (item && item->m_template)
        ChatSystem::ShowSystemMessage("%s不能交易", 5, 0, item->m_template->Name ? item->m_template->Name : "");
      break;
    }
    case 2:
      ChatSystem::ShowSystemMessage("%s", 5, 0, "出现错误，不存在的宠物");
      break;
    case 3:
      if (pet) ChatSystem::ShowSystemMessage("%s参战中，不能交易", 5, 0, pet->Name().c_str());
      break;
    case 4:
      ChatSystem::ShowSystemMessage("%s", 5, 0, "交易失败。对方等级低于该宠物的携带等级");
      break;
    case 5:
      if (pet) ChatSystem::ShowSystemMessage("%s处在卦阵中，不能交易", 5, 0, pet->Name().c_str());
      break;
    case 6:
      if (pet) ChatSystem::ShowSystemMessage("%s已经绑定，不能交易", 5, 0, pet->Name().c_str());
      break;
    case 7:
      ChatSystem::ShowSystemMessage("%s", 5, 0, "对方金钱数额将达上限，不能交易");
      break;
  }
  if (tradeButton) tradeButton->SetEnable(false);
  if (lockButton) lockButton->SetEnable(true);
}

// Reads the partner's offer in one forward pass, so the blocks must be taken in this order. Items
// come first because the later item blocks find their target by serial. A record with an unknown
// serial is still consumed, which keeps the cursor on record boundaries.
void TradeMenu::OnPartnerLocked(const uint8_t* payload, size_t size) {
  partnerLocked = true;
  if (mask1) mask1->SetVisible(true);
  if (tradeButton) tradeButton->SetEnable(locked);
  PayloadCursor in(payload, size);
  TradeOfferHead head = ReadTradeOfferHead(in);
  SetCount(3, head.items);
  SetCount(4, head.pets);
  ItemTimers* timers = g_character ? g_character->itemTimers : nullptr;
  // Each block ends where the payload ends: a count that claims more
  // records than the message holds reads only the whole records present.
  for (int i = 0; i < head.items; ++i) {
    const uint8_t* r = in.Take(kPartnerItemSize);
    if (!r) break;
    Item* item = ItemFromPartnerRecord(r, false);
    if (timers) {
      timers->SetLimit1(item, static_cast<int32_t>(GetU32(r + 23)), true);
      timers->SetLimit2(item, static_cast<int32_t>(GetU32(r + 27)));
    }
    partnerItems.push_back(item);
  }
  for (int i = 0; i < head.attributes; ++i) {
    const uint8_t* r = in.Take(50);
    if (!r) break;
    if (Item* item = PartnerItem(GetU32(r))) item->SetAttributes(2, r + 5, kItemAttributeSize);
  }
  for (int i = 0; i < head.pets; ++i) {
    const uint8_t* r = in.Take(kSlaveRecordSize);
    if (!r) break;
    // A record that FromWire turns down is skipped. The pets kept here belong to the window until
    // its destructor frees them.
    if (SlaveRecord* pet = SlaveRecord::FromWire(r, 0)) partnerPets.push_back(pet);
  }
  for (int i = 0; i < head.spirits; ++i) {
    const uint8_t* r = in.Take(11);
    if (!r) break;
    if (Item* item = PartnerItem(GetU32(r))) item->SetSpiritLevel(r[5], GetU32(r + 6), false);
  }
  // The socket block: records of {place, serial, n, n bytes, 1 byte}.
  PayloadCursor sockets = in.Sub(head.socketBytes);
  // Nine bytes cover the fixed start: 1 for the place, 4 for the serial and 4 for n. With n = 5
  // the whole record takes 9 + 5 + 1 = 15 bytes.
  while (sockets.Has(9)) {
    sockets.U8();
    uint32_t serial = sockets.U32();
    uint32_t n = sockets.U32();
    // n is compared with the bytes left before it is used. This cursor covers the socket block
    // alone, so stopping early does not shift the blocks read after it.
    const uint8_t* data = n <= sockets.Left() ? sockets.Take(n) : nullptr;
    if (!data) break;  // a length past its block ends the block
    if (Item* item = PartnerItem(serial)) item->SetSockets(data, n);
    sockets.Skip(1);
  }
  for (int i = 0; i < head.records69; ++i) {
    const uint8_t* r = in.Take(74);
    if (!r) break;
    if (Item* item = PartnerItem(GetU32(r))) item->SetRecord69(r + 5);
  }
  for (int i = 0; i < head.treasures; ++i) {
    const uint8_t* r = in.Take(38);
    if (!r) break;
    // The serial starts at byte 1 here, as in the socket block, not at byte 0 as in the records
    // just before and after.
    if (Item* item = PartnerItem(GetU32(r + 1))) item->SetRecord40(r + 5);
  }
  for (int i = 0; i < head.records44; ++i) {
    const uint8_t* r = in.Take(49);
    if (!r) break;
    if (Item* item = PartnerItem(GetU32(r))) item->SetRecord44(r + 5);
  }
  if (fig2) fig2->SetCaptionF(2, "%d", head.money);
}

// The end messages only set flags, so the window outlives this call and the next Update reports
// the end.
bool TradeMenu::Take(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != kMain) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 4:
      cancelled = true;
      return true;
    case 5:
      completed = true;
      return true;
    case 6:
      return true;
    case 10:
      // An amount under the player's own id is ignored, since fig2 shows the partner's money.
      if (g_character && p.U32(0) != g_character->id && fig2) fig2->SetCaptionF(2, "%d", p.I32(4));
      return true;
    case 11:
      if (p.size >= kPartnerItemSize) partnerItems.push_back(ItemFromPartnerRecord(p.bytes, false));
      return true;
    case 12: {
      uint32_t serial = p.U32(0);
      if (p.size < 4) return true;
      for (size_t i = 0; i < partnerItems.size(); ++i)
        if (partnerItems[i]->m_serial == serial) {
          Item::Free(partnerItems[i]);
          partnerItems.erase(partnerItems.begin() + static_cast<long>(i));
          break;
        }
      return true;
    }
    case 13: {
      bool mine = g_character && p.U32(0) == g_character->id;
      uint8_t which = p.U8(4);
      const char* text = mine ? (which == 0 ? "你的背包超重" : "你的宠物栏不足")
                              : (which == 0 ? "对方的背包超重" : "对方的宠物栏不足");
      ChatSystem::ShowSystemMessage("%s", 5, 0, text);
      return true;
    }
    case 14: {
      // The name is held to the message: no terminator needed.
      PayloadCursor in(p.bytes, p.size);
      std::string partner = in.Text(p.size);
      if (Component* c = form ? form->GetComponent("pname") : nullptr) c->SetCaption(g_character ? g_character->name : "", 1);
      if (Component* c = form ? form->GetComponent("pname2") : nullptr) c->SetCaption(partner.c_str(), 1);
      return true;
    }
    case 16:
      if (p.size >= 5 + kItemAttributeSize)
        if (Item* item = PartnerItem(p.U32(0))) item->SetAttributes(2, p.bytes + 5, kItemAttributeSize);
      return true;
    case 21:
      OnLockResult(p.bytes, p.size);
      return true;
    case 22:
      OnPartnerLocked(p.bytes, p.size);
      return true;
    default:
      return false;
  }
}

// A bag pick arrives as pendingSerial. It is cleared whether or not the item was accepted, or
// AddMyItem would repeat its refusal message on each update. Once locked, picks are discarded.
bool TradeMenu::Update() {
  if (cancelled || completed) return false;
  bag->lockIcon.Refresh();
  if (bag->pendingSerial != BagMenu::kNone) {
    if (!locked) {
      ItemList* list = g_character ? g_character->activeList : nullptr;
      AddMyItem(list ? list->FindBySerial(bag->pendingSerial) : nullptr);
    }
    bag->pendingSerial = BagMenu::kNone;
    bag->pickSerial = BagMenu::kNone;
  }
  return true;
}

// The 64-bit input keeps a long number from wrapping before it is limited: with 500 money,
// 9000000000 becomes 500 and -5 becomes 0.
void TradeMenu::ClampMoney(int64_t typed) {
  int64_t most = PlayerMoney();
  myMoney = static_cast<int32_t>(std::max<int64_t>(0, std::min(typed, most)));
}

void TradeMenu::OnMoneyEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<TradeMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_ENTER || !m->fig1) return;
  m->ClampMoney(std::strtoll(m->fig1->Caption(), nullptr, 10));
  m->fig1->SetCaptionF(2, "%d", m->myMoney);
}

// Runs at each draw, so myMoney follows the text as it is typed and Lock does not depend on Enter.
// After the clamp a difference remains only if the sum was out of range: 900 with 500 money sets
// myMoney to 500, and the focused field is rewritten to match.
void TradeMenu::DrawMoney(Component* c, int, int, int, void* user) {
  auto* m = static_cast<TradeMenu*>(user);
  const char* shown = c->editBuffer && c->editBuffer[0] ? c->editBuffer : c->Caption();
  int64_t typed = std::strtoll(shown, nullptr, 10);
  if (typed != m->myMoney) m->ClampMoney(typed);
  InterfaceManager* ui = InterfaceManager::Instance();
  if (ui && ui->focusedEdit == c && typed != m->myMoney) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", m->myMoney);
    c->ReplaceEditText(text);
  }
}

void TradeMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<TradeMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (!std::strcmp(n, "cancel")) {
    m->Lock();
  } else if (!std::strcmp(n, "btrade")) {
    m->Confirm();
  } else if (!std::strcmp(n, "close")) {
    m->cancelled = true;
  } else if (!std::strcmp(n, "sc")) {
    // The interface lock is lifted while the pet menu opens and restored right after.
    hud::LockInterface(false);
    if (SlaveMenu* pets = SlaveMenu::Main()) pets->Open(1, 0, 0);
    hud::LockInterface(true);
  } else if (int t = TradeNumberAfter(n, "type")) {
    // Numbers 3 and 4 are the partner's tabs 1 and 2, hence the t - 2.
    if (t == 1 || t == 2)
      m->SetMyTab(t);
    else if (t == 3 || t == 4)
      m->SetPartnerTab(t - 2);
  }
}

// Takes an offered entry back. It leaves only when both g_slotDeadline and removeDeadline pass
// their tests; if only the first does, removeDeadline is set for a later click. A locked offer
// ignores clicks.
void TradeMenu::OnMySlot(ComponentEvent* e, void* user) {
  auto* m = static_cast<TradeMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || m->locked) return;
  int n = 0;
  for (int i = 0; i < kSlots; ++i)
    if (m->mySlots[i] == e->component) n = i + 1;
  if (!n) return;
  uint32_t now = plat::TimeGetTime();
  if (hud::Before(g_slotDeadline, now)) {
    g_slotDeadline = 0;
    size_t i = static_cast<size_t>(n - 1);
    bool items = m->myTab == 1;
    if (items ? i < m->myItems.size() : i < m->myPets.size()) {
      if (hud::Before(m->removeDeadline, now)) {
        // The item returns to the bag slots before its pointer is dropped. erase moves the later
        // entries down by one, so the offer has no gaps.
        if (items) {
          ItemList* list = BagMenu::List();
          if (list && list->m_slots) list->m_slots->Add(m->myItems[i]);
          m->myItems.erase(m->myItems.begin() + static_cast<long>(i));
          m->SetCount(1, m->myItems.size());
        } else {
          m->myPets[i]->SetU32(363, 0);
          m->myPets.erase(m->myPets.begin() + static_cast<long>(i));
          m->SetCount(2, m->myPets.size());
        }
      } else {
        m->removeDeadline = now + kTradeDoubleClickMs;
      }
    }
  }
  g_slotDeadline = now + kTradeDoubleClickMs;
}

void TradeMenu::DrawSlot(Component* c, int formX, int formY, int alpha, void* user) {
  auto* m = static_cast<TradeMenu*>(user);
  int n = 0;
  bool mine = true;
  for (int i = 0; i < kSlots; ++i) {
    if (m->mySlots[i] == c) n = i + 1;
    if (m->partnerSlots[i] == c) n = i + 1, mine = false;
  }
  if (!n) return;
  size_t i = static_cast<size_t>(n - 1);
  int x = formX + c->x, y = formY + c->y;
  int tab = mine ? m->myTab : m->partnerTab;
  if (tab == 1) {
    const std::vector<Item*>& items = mine ? m->myItems : m->partnerItems;
    if (i >= items.size()) return;
    const Item* item = items[i];
    const ItemTemplate* t = item->m_template;
    if (!t) return;
    int icon = t->ItemIcon;
    // Icons are numbered across three sheets, with breaks at 500 and 1000: icon 730 is frame 230
    // of the second sheet.
    SpriteHandle& sheet = m->icons[icon < 500 ? 0 : icon < 1000 ? 1 : 2];
    DrawSlaveFrame(sheet, icon < 500 ? "itemlist.spr" : icon < 1000 ? "ITEMLIST2.spr" : "ITEMLIST3.spr",
                   icon < 500 ? icon : icon < 1000 ? icon - 500 : icon - 1000, x + 1, y + 1, alpha);
    if (item->m_expired) DrawSelectFrame(x - 1, y - 1, 1, 255);
    DrawCellTexts(item, x, y, item->m_count);
    return;
  }
  if (mine) {
    if (i < m->myPets.size())
      DrawSlaveFrame(m->petIcons, "bt_human_f_mon.spr", static_cast<int>(m->myPets[i]->appearance), x, y, alpha);
  } else if (i < m->partnerPets.size()) {
    // A partner's pet takes its picture from the template of its type, an own pet from its record.
    // A type without a template draws nothing.
    const MonTemplate* mon = g_monBase ? g_monBase->Find(m->partnerPets[i]->TypeId()) : nullptr;
    if (mon) DrawSlaveFrame(m->petIcons, "bt_human_f_mon.spr", mon->skin, x, y, alpha);
  }
}

// Uses the same tab and slot lookup as DrawSlot, so the tip matches the picture. Pet tips open 200
// above the slot.
bool TradeMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<TradeMenu*>(user);
  for (int i = 0; i < kSlots; ++i) {
    bool mine = m->mySlots[i] == c;
    if (!mine && m->partnerSlots[i] != c) continue;
    size_t k = static_cast<size_t>(i);
    if ((mine ? m->myTab : m->partnerTab) == 1) {
      const std::vector<Item*>& items = mine ? m->myItems : m->partnerItems;
      if (k >= items.size() || !items[k]->m_template) return false;
      items[k]->DrawTip(rightX, topY, 0);
      return true;
    }
    const SlaveRecord* pet = mine ? (k < m->myPets.size() ? m->myPets[k] : nullptr)
                                  : (k < m->partnerPets.size() ? m->partnerPets[k] : nullptr);
    if (!pet) return false;
    char text[1024];
    BuildSlaveTooltip(pet, text, sizeof text);
    ShowItemTip(c->form ? c->form->x + c->x : rightX, (c->form ? c->form->y + c->y : topY) - 200, text, 0, true);
    return true;
  }
  return false;
}

// A pet in battle or bound is refused with a message of its own. Whatever AddMyPet turns down, an
// empty row included, gets the shared failure message.
void TradeMenu::OnPetRow(ComponentEvent* e, void* user) {
  auto* m = static_cast<TradeMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || m->locked || !e->component) return;
  SlaveRecord* pet = TradePetAt(TradeNumberAfter(e->component->name, "name") - 1);
  uint32_t now = plat::TimeGetTime();
  if (hud::Before(g_tradePetDeadline, now)) {
    g_tradePetDeadline = 0;
    if (pet && pet->InBattle()) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "请先确保宠物不在战斗状态!");
      return;
    }
    if (pet && pet->BindKind()) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "请先确保宠物没有绑定!");
      return;
    }
    if (m->AddMyPet(pet))
      ChatSystem::ShowSystemMessage("%s", 4, 0, "添加成功!");
    else
      ChatSystem::ShowSystemMessage("%s", 5, 0, "添加失败，一次最多只能交易四个宠物!");
  }
  g_tradePetDeadline = now + kTradeDoubleClickMs;
}

void TradeMenu::DrawPetRow(Component* c, int formX, int formY, int alpha, void* user) {
  auto* m = static_cast<TradeMenu*>(user);
  SlaveRecord* pet = TradePetAt(TradeNumberAfter(c->name, "name") - 1);
  if (!pet) return;
  DrawSlaveFrame(m->petIcons, "bt_human_f_mon.spr", static_cast<int>(pet->appearance), formX + c->x, formY + c->y,
                 c->enabled ? alpha : alpha / 2);
  // Set after the drawing, so the half alpha above follows the state found at the previous draw.
  // Testing at each draw also brings the row back once the pet is free again.
  c->SetEnable(!pet->InBattle() && !pet->InFormation() && !pet->BusyMark());
}

bool TradeMenu::PetRowTip(Component* c, int, int, int, void*) {
  SlaveRecord* pet = TradePetAt(TradeNumberAfter(c->name, "name") - 1);
  if (!pet) return false;
  char text[1024];
  BuildSlaveTooltip(pet, text, sizeof text);
  ShowItemTip(c->form ? c->form->x + c->x : c->x, (c->form ? c->form->y + c->y : c->y) - 200, text, 0, true);
  return true;
}
