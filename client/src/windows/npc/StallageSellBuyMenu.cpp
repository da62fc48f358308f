/*
 * Lets the player browse another player's stall and buy from it. Frames of main type 99 reach
 * Take, which fills items, goodsSlots and pets; the form callbacks draw from those lists and turn
 * slot clicks into a selection. Update then carries the selection through the quantity box and the
 * confirmation box to a purchase request. Sending that request removes nothing here: stock shrinks
 * when a later frame reports the sale. Selecting goods clears the selected pet and the other way
 * round, and page decides which of the two a slot number means. Once closed is set, Update returns
 * false.
 */
#include "client/src/windows/npc/StallageSellBuyMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/helpers.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/windows/npc/StallageMenu.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/player/ItemTip.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/PayloadCursor.h"
#include "client/src/windows/npc/TradeRecords.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "platform/sys/clock.h"

namespace {
constexpr uint8_t kStallGoodsMain = 99;
constexpr uint32_t kStallGoodsDoubleClickMs = 500;

std::string StallThousands(int value) {
  char out[32];
  FormatThousands(value, out);
  return out;
}
void StallageSellBuyDrawOutlined(int x, int y, int wrap, const char* text, int r, int g, int b) {
  UiTextStyle style;
  style.colour = MakeColor(r, g, b);
  style.outline = true;
  style.outlineColour = MakeColor(51, 51, 51);
  UiDrawText(x, y, wrap, text, style, kUiFontDefault);
}
// The name comes from a temporary tip built with the item's own durability, and the template's
// plain name is used when no tip can be made. The tip belongs to this function and is deleted
// here. An item without a template gives an empty name.
std::string TipName(const Item* item) {
  if (!item || !item->m_template) return "";
  ItemTipData data;
  data.dura = item->m_dura, data.maxDura = item->m_maxDura, data.item = item;
  ItemTip* tip = CreateItemTip(item->m_template, data);
  std::string name = tip ? tip->GetName() : std::string(item->m_template->Name ? item->m_template->Name : "");
  delete tip;
  return name;
}
// Reads the number out of a component name: "s12" with first 's' gives 12. A missing component,
// another first letter or a name without digits gives 0, which no real slot uses because slots
// count from 1.
int SlotNumber(const Component* c, char first) {
  return c && c->name && c->name[0] == first ? std::atoi(c->name + 1) : 0;
}
}  // namespace

// The pet data proper starts at byte 1 of the record, so its offsets are written as 1 plus the
// place inside that data; the id fills bytes 5 to 8.
uint32_t StallPetRecord::PetId() const { return GetU32(bytes + 1 + 4); }
std::string StallPetRecord::Name() const {
  // The name field need not end in a zero, so the scan stops after 20 bytes at the latest and the
  // string is built with an explicit length.
  const uint8_t* p = bytes + 1 + 24;
  size_t n = 0;
  while (n < 20 && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}
int32_t StallPetRecord::HeadIcon() const { return static_cast<int32_t>(GetU32(bytes + 377)); }
// Bytes 382 to 385 are the last four of the 386-byte record, so the record size cannot shrink
// without moving this field.
int32_t StallPetRecord::Price() const { return static_cast<int32_t>(GetU32(bytes + 382)); }

StallageSellBuyMenu* StallageSellBuyMenu::Create() {
  auto* m = new StallageSellBuyMenu();
  m->bag = BagMenu::Create("kanbaitan", OnBagClose);
  // The bag hands this value back to OnBagClose, which casts it to the menu again and leaves the
  // stall.
  m->bag->owner = reinterpret_cast<uintptr_t>(m);
  m->goodsSlots = ItemSlots::Create(kGoodsSlots, true);
  // The form is borrowed from the bag, not created here. Whoever destroys the bag must be finished
  // with the form first.
  Form* f = m->form = m->bag->form;
  if (f) {
    for (int n = 1; n <= kSlots; ++n) {
      if (Component* c = hud::FindComponentF(f, "s%d", n)) {
        c->SetEventCallback(OnSlot, m);
        c->SetDrawCallback(DrawSlot, m);
        c->SetTipCallback(SlotTip, m);
      }
      if (Component* c = hud::FindComponentF(f, "N%d", n)) c->SetDrawCallback(DrawName, m);
    }
    if (Component* c = f->GetComponent("msg")) c->SetDrawCallback(DrawStatus, m);
    for (int n = 1; n <= 4; ++n) {
      if (Component* c = hud::FindComponentF(f, "page%da", n)) c->SetVisible(false);
      if (Component* c = hud::FindComponentF(f, "page%db", n)) {
        c->SetEventCallback(OnPageButton, m);
        c->SetVisible(true);
      }
    }
    // The hooks are all in place before the form opens, so no slot is drawn or clicked without its
    // callback.
    f->Open(false);
  }
  m->SetPage(0);
  m->ReportHero(11);
  return m;
}

StallageSellBuyMenu::~StallageSellBuyMenu() {
  ItemTimers* timers = g_character ? g_character->itemTimers : nullptr;
  for (Item* item : items) {
    // The timers were given these item pointers when the goods arrived, so their entries are
    // dropped before the item is freed.
    if (timers) {
      timers->DropLimit1(item);
      timers->DropLimit2(item);
    }
    Item::Free(item);
  }
  for (StallPetRecord* pet : pets) delete pet;
  ItemSlots::Free(goodsSlots);
  InputDialog::Destroy(quantityDialog);
  MsgBox::Destroy(confirmBox);
  // The callbacks hold a raw pointer to this object. They are released, and the form closed,
  // before the bag that supplied the form is destroyed.
  ReleaseFormHooks(form, this);
  if (form) form->Close(true);
  BagMenu::Destroy(bag);
  hud::LockInterface(false);
  ReportHero(0);
}

// Sends an action for the player's own hero in the direction he already faces. The menu reports 11
// while browsing and 0 when it ends; without a hero nothing is sent.
void StallageSellBuyMenu::ReportHero(int action) {
  if (g_character && g_character->hero) g_character->SendHeroAction(action, g_character->hero->m_dir, 0);
}

void StallageSellBuyMenu::OnBagClose(uintptr_t owner) {
  if (auto* m = reinterpret_cast<StallageSellBuyMenu*>(owner)) m->Leave();
}

// The player's own way out: it tells the server which stall is being left and then closes locally.
// A stall ended by sub-message 15 goes straight to CloseBrowsing and sends no such request.
void StallageSellBuyMenu::Leave() {
  uint8_t body[4];
  PutU32(body, ownerId);
  SendCharacterRequest(kStallGoodsMain, 13, body, sizeof body);
  CloseBrowsing();
}

void StallageSellBuyMenu::CloseBrowsing() {
  if (form) form->Close(true);
  // This only marks the menu as finished. The object stays alive until its holder sees Update
  // return false, so it is not deleted inside its own callback.
  closed = true;
  hud::LockInterface(false);
  ReportHero(0);
}

void StallageSellBuyMenu::SetPage(int p) { page = ShowStallPage(form, page, p, goodsSlots->GetCount(), kSlots); }

Item* StallageSellBuyMenu::FindItem(uint32_t serial) {
  for (Item* item : items)
    if (item->m_serial == serial) return item;
  return nullptr;
}

Item* StallageSellBuyMenu::ItemAtSlot(int slot) const {
  // Goods pages are 0 to 2 with 12 slots each, so slot 5 on page 1 is index 1 * 12 + 5 - 1 = 16.
  // The pet page and slot 0 give null, which callers treat as an empty slot.
  return page < 3 && slot >= 1 ? goodsSlots->GetAt(page * kSlots + slot - 1) : nullptr;
}

// Each place that holds the pointer lets go of it before the item is freed: the slots, the owning
// list, the selection and the timers. A new holder of item pointers has to be cleared here too.
void StallageSellBuyMenu::RemoveItem(Item* item) {
  goodsSlots->Remove(item);
  items.erase(std::remove(items.begin(), items.end(), item), items.end());
  if (selectedItem == item) selectedItem = nullptr;
  if (ItemTimers* timers = g_character ? g_character->itemTimers : nullptr) {
    timers->DropLimit1(item);
    timers->DropLimit2(item);
  }
  Item::Free(item);
}

bool StallageSellBuyMenu::Take(const uint8_t* frame, size_t size) {
  // False means the frame belongs to someone else. Any frame with main type 99 counts as taken,
  // even when its sub-type is unknown or its body is too short.
  if (FrameMain(frame) != kStallGoodsMain) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  PayloadCursor in(p.bytes, p.size);
  switch (FrameSub(frame)) {
    case 9: {
      int n = in.U8();
      ItemTimers* timers = g_character ? g_character->itemTimers : nullptr;
      // The count ends where the message ends; the goods slots end the stall.
      for (int i = 0; i < n; ++i) {
        const uint8_t* r = in.Take(kPartnerItemSize);
        if (!r || static_cast<int>(items.size()) >= kGoodsSlots) break;
        // The record has already been consumed by the cursor, so skipping a known serial or an
        // unknown template still leaves the next record correctly aligned.
        if (FindItem(GetU32(r)) || !FindItemTemplate(static_cast<uint16_t>(GetU32(r + 5)))) continue;
        Item* item = ItemFromPartnerRecord(r, true);
        if (timers) {
          timers->SetLimit1(item, static_cast<int32_t>(GetU32(r + 23)), true);
          timers->SetLimit2(item, static_cast<int32_t>(GetU32(r + 27)));
        }
        items.push_back(item);
        // items owns the object while goodsSlots gives it a position for paging; both must receive
        // it.
        goodsSlots->Add(item);
      }
      // Setting the same page again passes the new goods count to ShowStallPage.
      SetPage(page);
      break;
    }
    case 10: {
      // The id is kept even if the owner is not found on the map, because the purchase and leave
      // requests send it back.
      ownerId = in.U32();
      Map* map = g_character ? g_character->map : nullptr;
      auto* owner = map ? static_cast<MapObj_Player*>(map->FindObject(1, ownerId)) : nullptr;
      if (owner) {
        if (Component* c = form ? form->GetComponent("titletxt1") : nullptr)
          c->SetCaptionF(1, "%s的摊位", owner->m_name ? owner->m_name : "");
        ReportHero(11);
      }
      if (Component* c = form ? form->GetComponent("page4b") : nullptr) c->SetEnable(true);
      break;
    }
    case 11: {
      uint32_t serial = in.U32();
      int32_t sold = in.I32();
      // shortRead is tested after both reads, so a message cut off in the sold count changes
      // nothing.
      Item* item = in.shortRead ? nullptr : FindItem(serial);
      if (!item) break;
      bool stackable = item->m_template && item->m_template->CanDup;
      // Goods that do not stack go as a whole, as does a stack sold out. Otherwise 5 sold from a
      // stack of 20 leaves 15, and a sold count above the stack is ignored.
      if (!stackable || item->m_count == sold) {
        RemoveItem(item);
      } else if (item->m_count > sold) {
        for (Item* same : items)
          if (same->m_serial == serial) same->m_count -= sold;
      }
      break;
    }
    case 14: {
      Item* item = FindItem(in.U32());
      in.Skip(1);
      const uint8_t* r = in.Take(45);
      // The block is consumed first and applied only if the item is known and all 45 bytes were
      // there. Sub-messages 18, 20 and 27 follow the same pattern with their own lengths.
      if (item && r) item->SetAttributes(2, r, 45);
      break;
    }
    case 15:
      // The check keeps a stall the player has already left from being closed, and the hero action
      // from being reported, a second time.
      if (!closed) CloseBrowsing();
      break;
    case 18: {
      Item* item = FindItem(in.U32());
      in.Skip(1);
      const uint8_t* r = in.Take(69);
      if (item && r) item->SetRecord69(r);
      break;
    }
    case 19: {
      Item* item = FindItem(in.U32());
      in.Skip(1);
      uint32_t n = in.U32();
      // A length past the message is refused, not read.
      const uint8_t* r = n <= in.Left() ? in.Take(n) : nullptr;
      if (item && r) item->SetSockets(r, n);
      break;
    }
    case 20: {
      Item* item = FindItem(in.U32());
      in.Skip(1);
      const uint8_t* r = in.Take(33);
      if (item && r) item->SetRecord40(r);
      break;
    }
    case 25: {
      int n = in.U8();
      for (int i = 0; i < n; ++i) {
        // The pet page's slots end the stall's pets.
        const uint8_t* r = in.Take(kStallPetRecordSize);
        if (!r || static_cast<int>(pets.size()) >= kSlots) break;
        auto* pet = new StallPetRecord();
        std::memcpy(pet->bytes, r, kStallPetRecordSize);
        // The bytes are copied before the test so that PetId can read them. A pet already listed
        // keeps its old record, and the new copy is deleted.
        bool known = std::any_of(pets.begin(), pets.end(), [&](StallPetRecord* q) { return q->PetId() == pet->PetId(); });
        if (known)
          delete pet;
        else
          pets.push_back(pet);
      }
      // Receiving pets switches the view to the pet page, even when the list brings nothing new.
      SetPage(3);
      break;
    }
    case 26: {
      uint32_t id = in.U32();
      for (size_t i = 0; !in.shortRead && i < pets.size(); ++i)
        if (pets[i]->PetId() == id) {
          // The selection is cleared before the pet is deleted. A confirmation box that is still
          // open then finds neither goods nor pet and sends no request.
          if (selectedPet == pets[i]) selectedPet = nullptr;
          delete pets[i];
          pets.erase(pets.begin() + static_cast<long>(i));
          break;
        }
      break;
    }
    case 27: {
      Item* item = FindItem(in.U32());
      in.Skip(1);
      const uint8_t* r = in.Take(44);
      if (item && r) item->SetRecord44(r);
      break;
    }
    default:
      break;
  }
  return true;
}

void StallageSellBuyMenu::Confirm(const char* text) {
  hud::LockInterface(false);
  // One confirmation box exists at a time; a new question replaces the old one.
  MsgBox::Destroy(confirmBox);
  confirmBox = MsgBox::Create("商店提示", text, 2, 0);
}

// Runs the purchase as a small state machine: the quantity box leads to the confirmation box,
// whose answer sends the request. False tells the holder that the menu is finished.
bool StallageSellBuyMenu::Update() {
  if (closed) return false;
  bag->lockIcon.Refresh();
  if (quantityDialog) {
    if (!selectedItem || !selectedItem->m_template) return false;
    std::string name = TipName(selectedItem);
    const char* typed = InputDialog::GetText(quantityDialog);
    long long n = typed ? std::strtoll(typed, nullptr, 10) : 0;
    // An amount above the stack is cut back and written into the box, so the player sees what will
    // be bought: 999 typed for a stack of 20 becomes 20.
    if (n > selectedItem->m_count) {
      n = selectedItem->m_count;
      char text[16];
      std::snprintf(text, sizeof text, "%d", selectedItem->m_count);
      quantityDialog->SetText(text);
    }
    quantity = static_cast<int32_t>(std::max<long long>(n, 0));
    int r = quantityDialog->GetResult();
    // A negative result means the box is still waiting. Here 1 accepts, whereas the confirmation
    // box below accepts with 0.
    if (r >= 0) {
      InputDialog::Destroy(quantityDialog);
      quantityDialog = nullptr;
      if (r == 1) {
        char text[256];
        std::snprintf(text, sizeof text, "需要花费 %d 购买 %s",
                      static_cast<int>(static_cast<int64_t>(StallUnitPrice(selectedItem)) * quantity), name.c_str());
        Confirm(text);
      }
    }
  }
  if (confirmBox) {
    int r = confirmBox->GetResult();
    if (r == 0) {
      uint8_t body[12];
      // Both requests share one layout: the goods serial or pet id at 0, the quantity at 4 and the
      // stall owner at 8. Only the sub-type tells them apart, 8 for goods and 24 for pets.
      PutU32(body + 4, static_cast<uint32_t>(quantity));
      PutU32(body + 8, ownerId);
      if (selectedItem) {
        PutU32(body, selectedItem->m_serial);
        SendCharacterRequest(kStallGoodsMain, 8, body, sizeof body);
      } else if (selectedPet) {
        PutU32(body, selectedPet->PetId());
        SendCharacterRequest(kStallGoodsMain, 24, body, sizeof body);
      }
      // Cleared after either branch so that the same selection cannot be sent twice.
      selectedItem = nullptr;
      selectedPet = nullptr;
    }
    if (r >= 0) {
      MsgBox::Destroy(confirmBox);
      confirmBox = nullptr;
      if (form) form->Open(false);
    }
    // Returning here skips UpdateStatus, so the status text and affordable stay as they were while
    // the question is open.
    return true;
  }
  UpdateStatus();
  return true;
}

void StallageSellBuyMenu::UpdateStatus() {
  if (!form) return;
  for (int n = 1; n <= kSlots; ++n) {
    Component* c = hud::FindComponentF(form, "s%d", n);
    if (!c || !c->hovered) continue;
    Item* item = ItemAtSlot(n);
    // An empty slot, or any slot on the pet page, ends the search and leaves the previous text and
    // affordable untouched.
    if (!item || !item->m_template) return;
    const char* name = item->m_template->Name ? item->m_template->Name : "";
    int32_t price = StallUnitPrice(item);
    ItemList* list = g_character ? g_character->activeList : nullptr;
    int32_t money = list ? list->m_money : 0;
    char text[256];
    if (money >= price) {
      // Money is compared with the price of one unit, so this is the stack size and not the number
      // the money would buy. OnSlot only asks whether affordable is above zero.
      affordable = item->m_template->CanDup ? item->m_count : 1;
    } else {
      affordable = 0;
      std::snprintf(text, sizeof text, "%s的售价为:%s\n您没有足够金钱购买", name, StallThousands(price).c_str());
      status = text;
      return;
    }
    ItemList* bagList = BagMenu::List();
    // Free places are counted in slots: 250 used of 252 leaves 2, which caps a stack of 20 at 2. A
    // full bag gives 0 and blocks the purchase in OnSlot.
    int room = kGoodsSlots - (bagList && bagList->m_slots ? bagList->m_slots->GetCount() : 0);
    affordable = std::min(affordable, room);
    if (affordable > 0)
      std::snprintf(text, sizeof text, "%s的的售价为:\n%s", name, StallThousands(price).c_str());
    else
      std::snprintf(text, sizeof text, "超出负载不能购买%s。", name);
    status = text;
    return;
  }
}

void StallageSellBuyMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* m = static_cast<StallageSellBuyMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  int slot = SlotNumber(e->component, 's');
  if (!slot) return;
  uint32_t now = plat::TimeGetTime();
  bool twice = hud::Before(m->clickDeadline, now);
  char text[256];
  if (m->page == 3) {
    size_t i = static_cast<size_t>(slot - 1);
    if (twice && i < m->pets.size()) {
      m->clickDeadline = 0;
      m->selectedPet = m->pets[i];
      m->selectedIndex = static_cast<int>(i);
      // Update looks at selectedItem first, so it must be null for the pet request to be sent.
      m->selectedItem = nullptr;
      m->quantity = 1;
      std::snprintf(text, sizeof text, "需要花费 %d 购买 %s", m->selectedPet->Price(), m->selectedPet->Name().c_str());
      m->Confirm(text);
    } else {
      m->clickDeadline = now + kStallGoodsDoubleClickMs;
    }
    return;
  }
  Item* item = m->ItemAtSlot(slot);
  if (twice && item && m->affordable > 0) {
    // Zeroing the deadline uses up the pair of clicks, while a click that starts no purchase sets
    // it 500 ms ahead.
    m->clickDeadline = 0;
    m->selectedItem = item;
    m->selectedPet = nullptr;
    m->selectedIndex = slot - 1;
    // Only a stack needs the quantity box; a single piece goes straight to the confirmation with
    // quantity 1.
    if (item->m_count > 1) {
      hud::LockInterface(false);
      InputDialog::Destroy(m->quantityDialog);
      m->quantityDialog = InputDialog::Create("请设置购买数量", "1", 5);
    } else {
      m->quantity = 1;
      std::snprintf(text, sizeof text, "需要花费 %d 购买 %s", StallUnitPrice(item), TipName(item).c_str());
      m->Confirm(text);
    }
  } else {
    m->clickDeadline = now + kStallGoodsDoubleClickMs;
  }
}

void StallageSellBuyMenu::DrawSlot(Component* c, int formX, int formY, int alpha, void* user) {
  auto* m = static_cast<StallageSellBuyMenu*>(user);
  int slot = SlotNumber(c, 's');
  int x = formX + c->x, y = formY + c->y;
  if (m->page == 3) {
    // Slot 0 would become the largest size_t here and fail the bounds check, so a badly named
    // component draws nothing.
    size_t i = static_cast<size_t>(slot - 1);
    if (i < m->pets.size() && m->pets[i]->PetId())
      DrawSlaveFrame(m->petIcons, "bt_human_f_mon.spr", m->pets[i]->HeadIcon(), x, y, alpha);
    return;
  }
  if (const Item* item = m->ItemAtSlot(slot)) {
    item->DrawIcon(x, y, 256, c->width, c->height, item->m_expired != 0);
    DrawCellTexts(item, x, y, item->m_count);
  }
}

bool StallageSellBuyMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<StallageSellBuyMenu*>(user);
  int slot = SlotNumber(c, 's');
  if (m->page == 3) {
    size_t i = static_cast<size_t>(slot - 1);
    if (i >= m->pets.size()) return false;
    char text[1024];
    // The tooltip builder takes the pet data without the record's leading byte, the same base
    // PetId and Name count from.
    BuildSlaveTooltip(m->pets[i]->bytes + 1, text, sizeof text);
    ShowItemTip(rightX, topY - 200, text, 0, true);
    return true;
  }
  const Item* item = m->ItemAtSlot(slot);
  if (!item || !item->m_template) return false;
  item->DrawTip(rightX, topY, 2);
  return true;
}

void StallageSellBuyMenu::DrawName(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<StallageSellBuyMenu*>(user);
  int slot = SlotNumber(c, 'N');
  char text[256];
  if (m->page == 3) {
    size_t i = static_cast<size_t>(slot - 1);
    if (i >= m->pets.size()) return;
    std::snprintf(text, sizeof text, "%s\n单价:%s", m->pets[i]->Name().c_str(), StallThousands(m->pets[i]->Price()).c_str());
  } else {
    const Item* item = m->ItemAtSlot(slot);
    if (!item || !item->m_template) return;
    // Both formats take the same two strings, name and price, so one argument list serves expired
    // and valid goods.
    std::snprintf(text, sizeof text, item->m_expired ? "%s(已过期)\n单价:%s" : "%s\n单价:%s", TipName(item).c_str(),
                  StallThousands(StallUnitPrice(item)).c_str());
  }
  StallageSellBuyDrawOutlined(formX + c->x + 2, formY + c->y + 2, 0, text, 255, 255, 255);
}

void StallageSellBuyMenu::DrawStatus(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<StallageSellBuyMenu*>(user);
  if (!m->status.empty()) StallageSellBuyDrawOutlined(formX + c->x, formY + c->y, c->width, m->status.c_str(), 255, 255, 255);
}

void StallageSellBuyMenu::OnPageButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<StallageSellBuyMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN || !e->component || !e->component->name) return;
  // The digits follow "page" and atoi stops at the closing letter: "page2b" gives 2 and opens page
  // 1, since pages count from 0.
  int n = std::atoi(e->component->name + 4);
  if (n >= 1 && n <= 4) m->SetPage(n - 1);
}
