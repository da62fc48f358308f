/*
 * Runs the two auction pages, from the sale slot and typed prices to the messages sent and the
 * answers drawn. The thing for sale is remembered by serial while the item stays in the
 * character's list, so selling, drawing and dragging look it up again when they need it. Server
 * messages enter through OnPacket and fill the shown auction, which the draw callbacks read back.
 * Update polls the bid box and keeps the sell page's controls in step with the radio groups.
 * Whoever closes the pages must first settle the held item, because closing leaves it as it is.
 */
#include "client/src/windows/activities/PaimaiMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "client/src/core/helpers.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/NpcWindows.h"
#include "platform/sys/clock.h"

namespace {

constexpr uint8_t kMain = 129;
// The place of an item that is only shown: its timers mark it, never report it.
constexpr uint8_t kShownPlace = 247;

// 129/4: fields by offset; the wire item at 77, its optional blocks after.
constexpr size_t kItemAt = 77, kTemplateAt = 82, kPresenceAt = 120;
// The seven presence flags fill 120 to 126 and the blocks follow at fixed places, so an absent
// block still takes up its room. The spirit block, for example, is 5 bytes from 178 to 182, and
// the 69-byte record from 183 ends where the next begins, at 252.
constexpr size_t kAttributesAt = 127, kBindAt = 172, kSpiritAt = 178, kRecord69At = 183, kRecord40At = 252;
constexpr size_t kSocketCountAt = 329, kSocketsAt = 333;

// The text goes in as an argument, not as the format, so a percent sign in it does no harm. Being
// void, it can be returned directly from void methods, which shows the reason and leaves in one
// step.
void Refuse(const char* text) { ChatSystem::ShowSystemMessage("%s", 5, 0, text); }

// Without a character the level is 0, so each level check below refuses.
int HeroLevelForAuction() { return g_character ? g_character->level : 0; }

ItemList* Active() { return g_character ? g_character->activeList : nullptr; }

std::string Thousands(int32_t value) {
  char out[32];
  FormatThousands(value, out);
  return out;
}

// An empty or non-numeric caption reads as 0. The clamp keeps a long entry from wrapping to a
// negative price: "3000000000" becomes 2147483647.
int32_t Typed(Form* f, const char* name) {
  const long long v = std::strtoll(activity::CaptionOf(f, name).c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void Enable(Form* f, const char* name, bool on) {
  if (Component* c = activity::Find(f, name)) c->SetEnable(on);
}

// The sell and bid slots: icon, the value of potions, the stack, the uses left.
void DrawItemSlot(const Item* item, int x, int y) {
  item->DrawIcon(x, y, 256, 32, 32, item->m_expired != 0);
  DrawCellTexts(item, x, y, item->m_count);
}

// The timers must let go of the item before it is freed, or they would keep a dangling pointer.
// The caller's pointer is nulled, so a second call does nothing.
void FreeItem(Item*& item) {
  if (!item) return;
  if (g_character && g_character->itemTimers) {
    g_character->itemTimers->DropLimit1(item);
    g_character->itemTimers->DropLimit2(item);
  }
  Item::Free(item);
  item = nullptr;
}

}  // namespace

PaimaiMenu* PaimaiMenu::Create() {
  auto* w = new PaimaiMenu();
  w->tick = LoadSprite("BT3_GOUXUAN1B.spr", false);
  w->sellForm = activity::FindForm("paimai");
  w->bidForm = activity::FindForm("jingpai");
  w->bag = BagMenu::Create("paimai", OnBagClose);
  // OnBagClose gets this number back and casts it to the window, so it must be the PaimaiMenu
  // pointer itself.
  w->bag->owner = reinterpret_cast<uintptr_t>(w);
  if (Form* f = w->sellForm) {
    if (Component* c = activity::Find(f, "goods")) {
      c->SetDrawCallback(DrawSlot, w);
      c->SetTipCallback(TipSlot, w);
      c->SetEventCallback(OnSlot, w);
    }
    for (const char* name : {"yes", "page2b", "no", "close"}) activity::Hook(f, name, OnButton, w);
    if (Component* c = activity::Find(f, "msg2")) c->SetDrawCallback(DrawFee, w);
    // The order in these arrays gives the meaning of the selected index, which SellsItem and
    // PricedInCoins test against 1: radio1 and mode0 stand second, so the page starts with an item
    // sale priced in coins.
    Component* kinds[2] = {activity::Find(f, "radio0"), activity::Find(f, "radio1")};
    w->saleKind = new RadioGroup(2, kinds);
    w->saleKind->selected = 1;
    Component* moneys[2] = {activity::Find(f, "mode1"), activity::Find(f, "mode0")};
    w->priceMoney = new RadioGroup(2, moneys);
    w->priceMoney->selected = 1;
    if (Component* c = activity::Find(f, "msg1")) {
      c->SetCaption("0", c->alignment);
      c->EditType = 2;
      if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetFocus(c);
    }
    if (Component* c = activity::Find(f, "msg3")) c->EditType = 2;
  }
  if (Form* f = w->bidForm) {
    if (Component* c = activity::Find(f, "goods")) {
      c->SetDrawCallback(DrawSlot, w);
      c->SetTipCallback(TipSlot, w);
    }
    for (const char* name : {"yes", "once", "page1b", "no", "close"}) activity::Hook(f, name, OnButton, w);
    // All six texts share one callback, which tells them apart by component name.
    for (int i = 1; i <= 6; ++i)
      if (Component* c = activity::Findf(f, "msg%d", i)) c->SetDrawCallback(DrawBidText, w);
  }
  return w;
}

void PaimaiMenu::Destroy(PaimaiMenu* w) {
  if (!w) return;
  // The held item goes back while the bag panel still exists; it is destroyed further down.
  if (g_character) w->ReturnItem();
  for (Form* f : {w->sellForm, w->bidForm}) {
    if (!f) continue;
    // The forms are not freed here, so no component may keep a callback into this window or its
    // radio groups once they are deleted below.
    for (const char* name : {"radio0", "radio1", "mode0", "mode1"})
      if (Component* c = activity::Find(f, name)) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr);
    activity::Unhook(f, w);
  }
  BagMenu::Destroy(w->bag);
  InputDialog::Destroy(w->bidBox);
  FreeItem(w->shownItem);
  delete w->saleKind;
  delete w->priceMoney;
  FreeSprite(w->tick);
  delete w;
}

// With no radio group, as when the sell form is missing, both questions answer with the starting
// choice: an item, priced in coins.
bool PaimaiMenu::SellsItem() const { return !saleKind || saleKind->selected == 1; }
bool PaimaiMenu::PricedInCoins() const { return !priceMoney || priceMoney->selected == 1; }

// ---------------------------------------------------------------- pages

void PaimaiMenu::ShowPage(int page, bool consign) {
  // The two pages swap places on screen: the one that opens takes the position of the one that
  // closes. For page 0, consign leads to the auction house window instead, and a bid page that is
  // already open is closed.
  if (page == 1) {
    consignment = consign;
    if (sellForm) {
      if (bidForm) sellForm->SetPosition(bidForm->x, bidForm->y);
      sellForm->Open(true);
      activity::Show(sellForm, "page2b", !consignment);
    }
    if (bidForm && bidForm->open) bidForm->Close(true);
    return;
  }
  if (consign) {
    Form* house = activity::FindForm("paimaihang");
    if (!house || !house->open) PaimaihangMenu::Open();
    return;
  }
  if (bidForm && bidForm->open) {
    if (sellForm) sellForm->SetPosition(bidForm->x, bidForm->y);
    bidForm->Close(true);
    return;
  }
  // Tells the server which auction was shown last. The page opens without waiting; its fields
  // change when the next 129/4 arrives.
  uint8_t body[4];
  PutU32(body, shownId);
  activity::Send(kMain, 0, body, sizeof body);
  if (bidForm) {
    if (sellForm) bidForm->SetPosition(sellForm->x, sellForm->y);
    bidForm->Open(true);
  }
  if (sellForm && sellForm->open) sellForm->Close(true);
}

// Tells the server, closes both pages and empties the prices, but leaves heldSerial alone.
// OnButton returns the item to the bag before calling this, and ShowResult has already forgotten
// it.
void PaimaiMenu::CloseAll() {
  activity::Send(kMain, 1, nullptr, 0);
  if (sellForm) sellForm->Close(true);
  if (bidForm) bidForm->Close(true);
  activity::Caption(sellForm, "msg1", "");
  activity::Caption(sellForm, "msg3", "");
  consignment = false;
}

void PaimaiMenu::OnBagClose(uintptr_t owner) {
  if (auto* w = reinterpret_cast<PaimaiMenu*>(owner)) w->CloseAll();
}

// ---------------------------------------------------------------- the sell slot

void PaimaiMenu::PlaceItem(Item* item) {
  // The earlier item goes back first, so the slot holds one at a time. The new one leaves just the
  // bag's slots, not the character's list, which is why FindBySerial can still find it. Keeping
  // the serial instead of the pointer means an item that has since vanished is looked up as null.
  if (!item) return;
  ReturnItem();
  if (ItemList* list = BagMenu::List()) list->m_slots->Remove(item);
  heldSerial = static_cast<int32_t>(item->m_serial);
}

// The result tells whether something was held, not whether it reached the bag: an item no longer
// in the list is simply forgotten.
bool PaimaiMenu::ReturnItem() {
  if (heldSerial == -1) return false;
  ItemList* list = Active();
  if (Item* item = list ? list->FindBySerial(static_cast<uint32_t>(heldSerial)) : nullptr)
    if (ItemList* bagList = BagMenu::List()) bagList->m_slots->Add(item);
  heldSerial = -1;
  return true;
}

// ---------------------------------------------------------------- selling and bidding

void PaimaiMenu::Sell() {
  // The checks run from cheapest to most specific and the first failure ends the sale. Nothing
  // changes locally on sending: the item stays in the slot until ShowResult reports success, so
  // after a refusal the player can correct the prices and try again.
  Form* f = sellForm;
  const bool item = SellsItem();
  const bool coins = PricedInCoins();
  const int32_t amount = Typed(f, "num");
  // An empty slot or an empty ingot amount ends quietly, without a message.
  if (item ? heldSerial == -1 : amount == 0) return;
  if (coins && HeroLevelForAuction() < 20) return Refuse("您未到20级,不能拍卖");
  if (item) {
    ItemList* list = Active();
    Item* held = list ? list->FindBySerial(static_cast<uint32_t>(heldSerial)) : nullptr;
    if (!held) return;
    const ItemTemplate* t = held->m_template;
    // Level 30 is needed once ingots are involved, either as the price or through a template with
    // a nonzero RMB; a plain item for coins needs 20.
    if ((!coins || (t && t->RMB != 0)) && HeroLevelForAuction() < 30) return Refuse("您未到30级,不能拍卖金元宝物品");
  } else {
    if (amount <= 0) return;
    if (HeroLevelForAuction() < 30) return Refuse("您未到30级,不能拍卖金元宝");
  }
  const int32_t startPrice = Typed(f, "msg1");
  const int32_t buyoutPrice = Typed(f, "msg3");
  // A twentieth of the start price, rounded down: 10000 gives 500 and 12345 gives 617.
  const int32_t fee = startPrice / 20;
  if (coins && startPrice < 10000) return Refuse("起拍价不能低于10000金币");
  if (!coins && startPrice < 10) return Refuse("起拍价不能低于10金元宝");
  if (fee > activity::CarriedMoney()) return Refuse("手续费不够");
  if (buyoutPrice < startPrice) return Refuse("一口价不可低于起始价");
  if (consignment && item) {
    ItemList* list = Active();
    Item* held = list ? list->FindBySerial(static_cast<uint32_t>(heldSerial)) : nullptr;
    // Items whose template has a nonzero HoldDays can be auctioned but not consigned.
    if (held && held->m_template && held->m_template->HoldDays != 0) return Refuse("期限物品不可寄售");
  }
  // Layout: the item serial or ingot amount at 0, the kind of sale at 4, the start price at 5 and
  // the buy-out price at 9, 13 bytes in all. The kind is 9 for consignment, 1 for an item priced
  // in coins, 0 for an item priced in ingots and 2 for an ingot amount.
  uint8_t body[13] = {};
  PutU32(body, item ? static_cast<uint32_t>(heldSerial) : static_cast<uint32_t>(amount));
  body[4] = consignment ? 9 : item ? (coins ? 1 : 0) : 2;
  PutU32(body + 5, static_cast<uint32_t>(startPrice));
  PutU32(body + 9, static_cast<uint32_t>(buyoutPrice));
  activity::Send(73, 79, body, sizeof body);
}

int32_t PaimaiMenu::SuggestedBid() const {
  // The first bid may equal the start price; later ones add a tenth of it, rounded up. With start
  // 10005 and bid 12000 the step is 1001 and the suggestion 13001, but a buy-out price of 13000
  // would cap it there. The sum is made in 64 bits so that large prices cannot overflow.
  int64_t price = bidder.empty() ? start : static_cast<int64_t>(bid) + (static_cast<int64_t>(start) + 9) / 10;
  if (buyout > 0 && buyout < price) price = buyout;
  return static_cast<int32_t>(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX));
}

void PaimaiMenu::Bid(bool buy) {
  // A template id of 0 means no auction is shown, the state ClearShown leaves.
  if (templateId == 0) return;
  if (g_character && ownerId == g_character->id) return Refuse("物主本人不可参加竞拍");
  // A money value of 0 stands for ingots and any other for coins.
  if (money == 0 && HeroLevelForAuction() < 30) return Refuse("您未到30级,不能拍卖金元宝物品");
  if (money != 0 && HeroLevelForAuction() < 20) return Refuse("您未到20级,不能拍卖");
  // Buying out is a bid at the buy-out price, sent at once without the input box. DrawBidText
  // keeps the "once" button disabled while there is no such price.
  if (buy) {
    uint8_t body[12];
    PutU32(body, ownerId);
    PutU32(body + 4, itemSerial);
    PutU32(body + 8, static_cast<uint32_t>(buyout));
    activity::Send(kMain, 3, body, sizeof body);
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d", SuggestedBid());
  // A box left from an earlier click is destroyed first, because its pointer is about to be
  // overwritten. Update collects the answer later.
  InputDialog::Destroy(bidBox);
  bidBox = InputDialog::Create(money ? "请输入拍卖价格(金币):" : "请输入拍卖价格(元宝):", text, 2);
}

// ---------------------------------------------------------------- messages

void PaimaiMenu::ClearShown() {
  // The item is released through FreeItem so that its timers go with it. shownId is not reset
  // here.
  FreeItem(shownItem);
  money = 0;
  templateId = itemSerial = 0;
  bidder.clear();
  owner.clear();
  ownerId = 0;
  start = bid = buyout = remainingMs = 0;
  receivedAt = 0;
}

void PaimaiMenu::ReadShown(const uint8_t* bytes, size_t length) {
  CharacterPayload p{bytes, length};
  FreeItem(shownItem);
  // A record too short for its item, or of an unknown template, shows nothing new.
  if (length < kPresenceAt || !FindItemTemplate(p.U16(kTemplateAt))) return;
  bid = p.I32(4);
  remainingMs = p.I32(8);
  buyout = p.I32(12);
  bidder = p.Text(16, 20);
  shownId = p.U32(36);
  ownerId = p.U32(40);
  owner = p.Text(44, 20);
  money = p.U8(64);
  start = p.I32(65);
  templateId = p.U16(kTemplateAt);
  itemSerial = p.U16(kItemAt);
  // The remaining time counts from this moment; DrawBidText subtracts the time passed since, so
  // the server need not send every second.
  receivedAt = plat::TimeGetTime();
  Item* item = Item::Create();
  item->ReadWire(bytes + kItemAt, length - kItemAt);
  item->m_template = FindItemTemplate(templateId);
  item->m_place = kShownPlace;
  if (g_character && g_character->itemTimers) {
    g_character->itemTimers->SetLimit1(item, p.I32(kItemAt + 23), true);
    g_character->itemTimers->SetLimit2(item, p.I32(kItemAt + 27));
  }
  // The optional blocks, each only when present and held whole by the message.
  if (p.U8(kPresenceAt) && p.Left(kAttributesAt) >= kItemAttributeSize) item->SetAttributes(2, p.At(kAttributesAt));
  if (p.U8(kPresenceAt + 1) && p.Left(kBindAt) >= kItemBindSize) item->SetBind(p.At(kBindAt), true);
  if (p.U8(kPresenceAt + 2) && p.Left(kSpiritAt) >= 5) item->SetSpiritLevel(p.U8(kSpiritAt), p.U32(kSpiritAt + 1), false);
  if (p.U8(kPresenceAt + 6) && p.Left(kRecord69At) >= 69) item->SetRecord69(p.At(kRecord69At));
  if (p.U8(kPresenceAt + 5) && p.Left(kRecord40At) >= 33) item->SetRecord40(p.At(kRecord40At));
  if (p.U8(kPresenceAt + 4) && p.At(kSocketsAt)) {
    // The count comes from the message, so it is capped by the bytes that really follow: a count
    // of 200 with 12 bytes left passes 12.
    const size_t count = p.U32(kSocketCountAt);
    item->SetSockets(p.At(kSocketsAt), std::min(count, p.Left(kSocketsAt)));
  }
  shownItem = item;
}

// Kind 0 answers a sale and kind 2 a bid. OnPacket passes 255 for a byte that did not arrive,
// which falls outside both tests and is ignored.
void PaimaiMenu::ShowResult(uint8_t kind, uint8_t code) {
  static const char* const kSell[13] = {"此物品成功加入拍卖",
                                        "金钱不足",
                                        "元宝不足",
                                        "当前拍卖列表已满",
                                        "此物品不存在",
                                        "拍卖价格设置过低",
                                        "您未到20级,不能拍卖",
                                        "您当前还有其他物品正在拍卖",
                                        "您未到30级,不能拍卖金元宝物品",
                                        "该物品不可拍卖",
                                        "拍卖元宝过多,数量不可大于9999",
                                        "一口价必须大于起拍价",
                                        "您当前的元宝处于安全锁状态，不可使用!"};
  static const char* const kBid[13] = {"成功加入竞拍", "金钱不足", "元宝不足", "", "此物品不存在", "竞拍出价过低", "",
                                       "", "", "", "", "", "您当前的元宝处于安全锁状态，不可使用!"};
  if (code > 12 || (kind != 0 && kind != 2)) return;
  const char* text = kind == 0 ? kSell[code] : kBid[code];
  // Codes with an empty text have no meaning for bids and show nothing.
  if (!*text) return;
  ChatSystem::ShowSystemMessage("%s", code == 0 ? 4 : 5, 0, text);
  if (kind == 0 && code == 0) {
    // The item is sold off: the slot empties without going back to the bag.
    heldSerial = -1;
    CloseAll();
  }
}

// Returning false leaves the message to the next handler; the subs handled below count as taken
// even when their content is rejected.
bool PaimaiMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != kMain) return false;
  const uint8_t* body = FrameBody(frame);
  const size_t length = activity::PayloadLength(frame, size);
  switch (FrameSub(frame)) {
    case 4: ReadShown(body, length); return true;
    case 5: ShowResult(length > 0 ? body[0] : 255, length > 1 ? body[1] : 255); return true;
    case 6: ClearShown(); return true;
    case 7: ShowPage(1, false); return true;
    case 8: serverFlag = length > 0 ? body[0] : 0; return true;
    default: return false;
  }
}

void PaimaiMenu::Update() {
  if (bag) bag->lockIcon.Refresh();
  // The box is polled: -1 means still open, 1 means confirmed, and any other result just closes
  // it. The level and owner checks were made in Bid when the box opened.
  if (bidBox) {
    const int result = bidBox->GetResult();
    if (result == 1) {
      const char* typed = InputDialog::GetText(bidBox);
      const long long v = typed ? std::strtoll(typed, nullptr, 10) : 0;
      uint8_t body[12];
      PutU32(body, ownerId);
      PutU32(body + 4, itemSerial);
      PutU32(body + 8, static_cast<uint32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)));
      activity::Send(kMain, 3, body, sizeof body);
    }
    if (result != -1) {
      InputDialog::Destroy(bidBox);
      bidBox = nullptr;
    }
  }
  Form* f = sellForm;
  if (!f || !saleKind || !priceMoney) return;
  Enable(f, "radio0", !consignment);
  Enable(f, "mode1", !consignment);
  // Choosing ingots during consignment is undone and explained. Setting the selection back also
  // keeps the message from repeating on the next update.
  if (consignment && priceMoney->selected == 0) {
    priceMoney->selected = 1;
    Refuse("不能进行元宝寄售");
  }
  // Ingots can be sold for coins only, so the price choice is forced and a held item goes back to
  // the bag. Repeating this on every update is cheap, since ReturnItem leaves at once when nothing
  // is held.
  if (!SellsItem()) {
    Enable(f, "num", true);
    Enable(f, "mode1", false);
    priceMoney->selected = 1;
    Enable(f, "goods", false);
    ReturnItem();
  } else {
    Enable(f, "num", false);
    Enable(f, "mode1", true);
    Enable(f, "goods", true);
    // An amount left from an ingot sale is cleared; testing it first avoids rewriting an empty
    // caption on each update.
    if (Typed(f, "num") != 0) activity::Caption(f, "num", "");
  }
}

// ---------------------------------------------------------------- hooks

void PaimaiMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<PaimaiMenu*>(user);
  const char* n = e->component->name;
  // Both pages have a "yes" button, so the name alone does not tell which was clicked; comparing
  // the component with the sell form's own does.
  const bool sellPage = w->sellForm && activity::Find(w->sellForm, n) == e->component;
  // Names match without regard to case: the sell page's "close" is its bag
  // panel's "Close".
  if (!strcasecmp(n, "no") || !strcasecmp(n, "close")) {
    // The item must go back before CloseAll, which does not do it.
    w->ReturnItem();
    w->CloseAll();
  } else if (!std::strcmp(n, "yes")) {
    if (sellPage)
      w->Sell();
    else
      w->Bid(false);
  } else if (!std::strcmp(n, "once")) {
    w->Bid(true);
  } else if (!std::strcmp(n, "page2b")) {
    w->ShowPage(0, false);
  } else if (!std::strcmp(n, "page1b")) {
    w->ShowPage(1, false);
  }
}

void PaimaiMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<PaimaiMenu*>(user);
  ItemList* list = Active();
  Item* held = w->heldSerial != -1 && list ? list->FindBySerial(static_cast<uint32_t>(w->heldSerial)) : nullptr;
  switch (e->type) {
    case COMPONENT_EVENT_TYPE_CLICK: {
      const uint32_t now = plat::TimeGetTime();
      // Two clicks less than 500 ms apart return the item: clicks at 1000 and 1400 do, at 1000 and
      // 1500 do not. The unsigned difference stays right when the clock wraps. The flag is dropped
      // after a double click, so a third click starts a new pair.
      if (w->slotClicked && now - w->lastSlotClick < kDoubleClickMs) {
        w->slotClicked = false;
        w->ReturnItem();
      } else {
        w->slotClicked = true;
        w->lastSlotClick = now;
      }
      break;
    }
    // Starting a drag does not empty the slot; the drag merely carries the serial, icon and this
    // window's own source number.
    case COMPONENT_EVENT_TYPE_LEFT_DOWN: {
      if (!held) return;
      Item::PlaySound(held->Type(), true);
      DragItemStart s;
      s.sourceId = static_cast<int32_t>(held->m_serial);
      s.slot = held->m_slot;
      s.kind = 1;
      s.icon = held->m_template ? static_cast<uint32_t>(held->m_template->ItemIcon) : 0;
      s.source = kDragSource;
      DragItem::Begin(s);
      break;
    }
    case COMPONENT_EVENT_TYPE_LEFT_UP: {
      DragItem& d = g_dragItem;
      ItemList* bagList = BagMenu::List();
      // Drops with source 1 are accepted if the serial is in the bag's list. A drag begun in this
      // slot carries kDragSource, so letting go over it again changes nothing.
      Item* item = d.dragging && d.source == 1 && bagList ? bagList->FindBySerial(static_cast<uint32_t>(d.sourceId)) : nullptr;
      if (item) {
        const ItemTemplate* t = item->m_template;
        if (t && (t->Flag[4] || t->Flag[5]))
          Refuse("此物品不可拍卖");
        else if (item->IsBound())
          Refuse("已绑定物品不可拍卖");
        else if (item->m_expired)
          Refuse("已过期物品不可拍卖");
        else
          w->PlaceItem(item);
      }
      // The drag ends whether or not the item was accepted.
      DragItem::Clear();
      DragItem::ClearTarget();
      break;
    }
    default:
      break;
  }
}

void PaimaiMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<PaimaiMenu*>(user);
  const int x = formX + c->x, y = formY + c->y;
  // One callback serves the "goods" slot of both pages; the component tells whether to draw the
  // server's item or the held one.
  if (w->bidForm && activity::Find(w->bidForm, "goods") == c) {
    if (w->shownItem && FindItemTemplate(w->templateId)) DrawItemSlot(w->shownItem, x, y);
    return;
  }
  ItemList* list = Active();
  if (Item* held = w->heldSerial != -1 && list ? list->FindBySerial(static_cast<uint32_t>(w->heldSerial)) : nullptr)
    DrawItemSlot(held, x, y);
}

bool PaimaiMenu::TipSlot(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<PaimaiMenu*>(user);
  if (w->bidForm && activity::Find(w->bidForm, "goods") == c) {
    // Unlike on the sell page, items of type 18 get no tip here.
    if (!w->shownItem || !w->shownItem->m_template || w->shownItem->m_template->Type == 18) return false;
    w->shownItem->DrawTip(rightX, topY, 0);
    return true;
  }
  ItemList* list = Active();
  Item* held = w->heldSerial != -1 && list ? list->FindBySerial(static_cast<uint32_t>(w->heldSerial)) : nullptr;
  if (!held) return false;
  held->DrawTip(rightX, topY, 0);
  return true;
}

void PaimaiMenu::DrawFee(Component* c, int, int, int, void* user) {
  auto* w = static_cast<PaimaiMenu*>(user);
  // Widened before multiplying: a price of 1000000000 times 5 would not fit in 32 bits, while the
  // result, 50000000, does.
  const int32_t fee = w->PricedInCoins() ? static_cast<int32_t>(static_cast<int64_t>(Typed(w->sellForm, "msg1")) * 5 / 100) : 5000;
  c->SetCaptionF(c->alignment, "%s(金币)", Thousands(fee).c_str());
}

void PaimaiMenu::DrawBidText(Component* c, int, int, int, void* user) {
  auto* w = static_cast<PaimaiMenu*>(user);
  if (!c->name) return;
  const char* unit = w->money ? "%s(金币)" : "%s(元宝)";
  char text[96] = "";
  // Zero or a negative price leaves the text empty, so an auction without bids or buy-out shows a
  // blank.
  auto price = [&](int32_t v) {
    if (v > 0) std::snprintf(text, sizeof text, unit, Thousands(v).c_str());
  };
  if (!std::strcmp(c->name, "msg1")) {
    std::snprintf(text, sizeof text, "%s", w->owner.c_str());
  } else if (!std::strcmp(c->name, "msg2")) {
    std::snprintf(text, sizeof text, "%s", w->bidder.c_str());
  } else if (!std::strcmp(c->name, "msg3")) {
    price(w->start);
  } else if (!std::strcmp(c->name, "msg4")) {
    price(w->bid);
  } else if (!std::strcmp(c->name, "msg6")) {
    price(w->buyout);
    if (Component* once = activity::Find(w->bidForm, "once")) once->SetEnable(w->buyout > 0);
  } else if (!std::strcmp(c->name, "msg5") && w->remainingMs > 0) {
    const uint32_t since = plat::TimeGetTime() - w->receivedAt;
    // Signed 64-bit arithmetic lets the difference go below zero after the end, where it is then
    // held at 0. With 90000 ms sent and 30500 passed, 59 seconds are shown.
    const int64_t left = (static_cast<int64_t>(w->remainingMs) - since) / 1000;
    std::snprintf(text, sizeof text, "剩余时间:%d秒", static_cast<int>(std::max<int64_t>(0, left)));
  }
  c->SetCaption(text, c->alignment);
}
