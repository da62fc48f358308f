/*
 * Runs the windows of a market where players consign items, and the exchange with the server
 * behind them. Frames under main 120 reach OnPacket, which fills and edits the lists market, mine
 * and bought; view and category choose through ActiveList which list the rows show, and page and
 * selected index into that list. A click does not buy or withdraw by itself: it checks the
 * conditions here and opens a box, Update reads the answer on a later call and sends the request,
 * and the lists change when the server's frame comes back. Create hooks the components with the
 * object as user pointer, so Destroy has to unhook them before the object goes.
 */
#include "client/src/windows/npc/PlayerSellBuyMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTip.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/PayloadCursor.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "platform/sys/clock.h"

namespace {
constexpr uint8_t kConsignMain = 120;
constexpr uint32_t kDoubleClickMs = 500;
const char* const kFormNames[3] = {"sell", "mysell", "mybuy"};
// The order is part of the logic: OnCategory stores the index plus one, which has to equal the
// number CategoryOf gives. "weapon" at index 0 is category 1 and "other" at index 11 is category
// 12.
const char* const kCategoryButtons[12] = {"weapon", "head", "body", "hand",   "ammo",  "shoes",
                                          "neck",   "ring", "bangle", "mantle", "stone", "other"};

// Money of the active list, or 0 without a character or list. DrawBalance shows this value, while
// the fee and price checks read the bag's money through BagMoney.
int32_t ActiveMoney() {
  ItemList* list = g_character ? g_character->activeList : nullptr;
  return list ? list->m_money : 0;
}
int32_t BagMoney() {
  ItemList* list = g_character ? g_character->bag : nullptr;
  return list ? list->m_money : 0;
}
// Hidden at once without a close event.
void HideQuietly(Form* f) {
  if (!f) return;
  f->highlighted = 0;
  f->open = 0;
  f->alpha = f->alphaTarget = 0;
}
// Gives a count such as "(25)" for a template whose CanDup is set, and an empty string otherwise
// or without a template. The count is 16 bits, so the longest text is "(65535)", which fits the
// buffer.
std::string CountSuffix(const ConsignEntry* e) {
  if (!e->tmpl || !e->tmpl->CanDup) return "";
  char text[16];
  std::snprintf(text, sizeof text, "(%d)", e->Count());
  return text;
}
const char* TemplateName(const ConsignEntry* e) { return e->tmpl && e->tmpl->Name ? e->tmpl->Name : ""; }
}  // namespace

// The getters read fixed offsets of the raw record, so they must change together with the layout
// the server sends. The first nine bytes, which hold the seller id, the consign id and one byte
// more, are the key that HasKey compares and that the requests send back.
uint32_t ConsignEntry::SellerId() const { return GetU32(bytes); }
uint32_t ConsignEntry::ConsignId() const { return GetU32(bytes + 4); }
uint16_t ConsignEntry::TemplateId() const { return GetU16(bytes + 9); }
uint16_t ConsignEntry::Durability() const { return GetU16(bytes + 11); }
uint16_t ConsignEntry::MaxDurability() const { return GetU16(bytes + 13); }
uint16_t ConsignEntry::Count() const { return GetU16(bytes + 16); }
int32_t ConsignEntry::TimeValue() const { return static_cast<int32_t>(GetU32(bytes + 20)); }
uint32_t ConsignEntry::BuyerId() const { return GetU32(bytes + 24); }
int32_t ConsignEntry::Price() const { return static_cast<int32_t>(GetU32(bytes + 28)); }
void ConsignEntry::SetBuyerId(uint32_t id) { PutU32(bytes + 24, id); }
// The name fills the last 20 bytes of the record, 37 to 56, and a full one has no terminating
// zero. The length test therefore comes before the byte is read, or a 20-character name would be
// read past the end of bytes.
std::string ConsignEntry::SellerName() const {
  size_t n = 0;
  while (n < 20 && bytes[37 + n]) ++n;
  return std::string(reinterpret_cast<const char*>(bytes + 37), n);
}
bool ConsignEntry::HasKey(const uint8_t* key) const { return std::memcmp(bytes, key, kConsignKeySize) == 0; }

// Maps an item type to a list index from 1 to 13. It never gives 0, because list 0 of a market
// holds the entries of every category. A null template becomes type -1 and lands in 12 with the
// other unlisted types; 13 has no button, so those entries show up in list 0 alone.
int PlayerSellBuyMenu::CategoryOf(const ItemTemplate* t) {
  switch (t ? t->Type : -1) {
    case 1: case 2: case 23: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 22: return 5;
    case 6: return 6;
    case 7: return 7;
    case 9: return 8;
    case 24: return 9;
    case 8: return 10;
    case 13: case 46: return 11;
    case 39: return 13;
    default: return 12;
  }
}

// Looks the three forms up by name and hooks whatever components they have; a missing form or
// component is skipped, so later code has to test forms[i] and current for null. current stays
// null until the market is first opened.
PlayerSellBuyMenu* PlayerSellBuyMenu::Create() {
  auto* m = new PlayerSellBuyMenu();
  for (int i = 0; i < 3; ++i) m->forms[i] = hud::FindForm(kFormNames[i]);
  m->highlight = SpriteHandle("MB_TASK_LINE.spr", true);
  for (int i = 0; i < 3; ++i) {
    Form* f = m->forms[i];
    if (!f) continue;
    for (int n = 1; n <= 4; ++n)
      if (Component* c = hud::FindComponentF(f, "tag%d", n)) c->SetEventCallback(OnTab, m);
    // The row number is carried by the component's name alone. OnRow, DrawRow and RowTip read it
    // back from the characters after the "p", so renaming the rows would break all three.
    for (int n = 1; n <= kRows; ++n)
      if (Component* c = hud::FindComponentF(f, "p%d", n)) {
        c->SetEventCallback(OnRow, m);
        c->SetDrawCallback(DrawRow, m);
        c->SetTipCallback(RowTip, m);
      }
    for (const char* b : {"close", "left", "right"})
      if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m);
    // Paging starts on page 0, where there is nothing to the left.
    if (Component* c = f->GetComponent("left")) c->SetVisible(false);
    if (Component* c = f->GetComponent("page")) c->SetDrawCallback(DrawPage, m);
    for (const char* b : {"money", "DianQuan"})
      if (Component* c = f->GetComponent(b)) c->SetDrawCallback(DrawBalance, m);
    // The "tag%d2" components mark the tab that is on. "mysell" and "mybuy" keep one fixed mark,
    // tag32 and tag42, while "sell" serves two tabs, so OnTab switches between its tag12 and
    // tag22.
    for (int n = 1; n <= 4; ++n)
      if (Component* c = hud::FindComponentF(f, "tag%d2", n))
        c->SetVisible((i == 0 && n == 1) || (i == 1 && n == 3) || (i == 2 && n == 4));
  }
  if (Form* sell = m->forms[0]) {
    for (const char* b : kCategoryButtons)
      if (Component* c = sell->GetComponent(b)) c->SetEventCallback(OnCategory, m);
    if (Component* c = sell->GetComponent("buy")) c->SetEventCallback(OnButton, m);
  }
  if (Form* f = m->forms[1])
    for (const char* b : {"goldsell", "yuanbaosell", "takegoods", "stop"})
      if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m);
  if (Form* f = m->forms[2])
    if (Component* c = f->GetComponent("take")) c->SetEventCallback(OnButton, m);
  // The panel starts hidden; OnButton opens it once the player has chosen the currency to sell
  // for.
  m->bag = BagMenu::Create("sellbag", nullptr);
  m->bag->owner = reinterpret_cast<uintptr_t>(m);
  HideQuietly(m->bag->form);
  return m;
}

// Closes what is open, then frees the dialogs and takes the hooks off the forms. The hooks carry w
// as their user pointer, so ReleaseFormHooks has to come before the delete, or a later event would
// reach freed memory. A null w is accepted.
void PlayerSellBuyMenu::Destroy(PlayerSellBuyMenu* w) {
  if (!w) return;
  if (w->current) w->current->Close(true);
  if (w->bag && w->bag->form) w->bag->form->Close(true);
  InputDialog::Destroy(w->priceDialog);
  MsgBox::Destroy(w->confirmBox);
  MsgBox::Destroy(w->notice);
  for (Form* f : w->forms) ReleaseFormHooks(f, w);
  BagMenu::Destroy(w->bag);
  delete w;
}

// view 0 and 1 are the two markets and equal the currency number of their entries, 2 is the
// player's own consignments and 3 the purchases. Indexes such as selected mean something for the
// present view and category only.
std::vector<std::unique_ptr<ConsignEntry>>& PlayerSellBuyMenu::ActiveList() {
  if (view == 2) return mine;
  if (view == 3) return bought;
  return market[view & 1][category < kCategories ? category : 0];
}

// Rounds up to whole pages, and an empty list still counts as one. With 13 rows: 0 entries give -1
// / 13 + 1 = 1, because integer division rounds toward zero, 13 give 12 / 13 + 1 = 1 and 14 give
// 13 / 13 + 1 = 2.
int PlayerSellBuyMenu::PageCount() { return (static_cast<int>(ActiveList().size()) - 1) / kRows + 1; }

// Sends sub 0 with the character id, 0 if there is no character, and two bytes left at zero. It
// holds lock while sending, so a caller must not hold it already: std::mutex cannot be taken twice
// by one thread.
void PlayerSellBuyMenu::SendOpen() {
  std::lock_guard<std::mutex> hold(lock);
  uint8_t body[6] = {};
  PutU32(body, g_character ? g_character->id : 0);
  SendCharacterRequest(kConsignMain, 0, body, sizeof body);
}

void PlayerSellBuyMenu::Toggle() {
  if (g_mainMenu && g_mainMenu->playerSellBuyMenu) g_mainMenu->playerSellBuyMenu->ToggleForms();
}

// The first call finds no current form and starts on "sell". Later calls close the current form,
// telling the server with sub 1, or open again the form that was shown last, so the view survives
// a close. The selection is an index into a list and is dropped in each case.
void PlayerSellBuyMenu::ToggleForms() {
  if (!current) {
    SendOpen();
    category = 0;
    current = forms[0];
    if (current) current->Open(false);
  } else if (current->open) {
    if (g_tcpClient) g_tcpClient->sendCommand(kConsignMain, 1, true, true);
    current->Close(true);
    if (bag->form && bag->form->open) bag->form->Close(true);
  } else {
    SendOpen();
    category = 0;
    current->Open(false);
  }
  selected = -1;
  category = 0;
}

// Files one record from the server into the list it belongs to and copies the bytes, so the
// caller's buffer may go afterwards. A record with an unknown template or a currency above 1 is
// refused with false; the currency is used as an index into market below and has to be tested
// first.
bool PlayerSellBuyMenu::AddEntry(const uint8_t* entry, const uint8_t* attributes, size_t attributesSize,
                                 const uint8_t* sockets, size_t socketsSize) {
  auto e = std::make_unique<ConsignEntry>();
  std::memcpy(e->bytes, entry, kConsignEntrySize);
  e->tmpl = FindItemTemplate(e->TemplateId());
  if (!e->tmpl || e->Currency() > 1) return false;
  if (attributes) e->attributes.assign(attributes, attributes + attributesSize);
  if (sockets) e->sockets.assign(sockets, sockets + socketsSize);
  uint32_t me = g_character ? g_character->id : 0;
  // The seller is tested before the buyer, so the player's own consignment stays in mine even
  // after someone has bought it.
  if (e->SellerId() == me) {
    mine.push_back(std::move(e));
  } else if (e->BuyerId() == me) {
    bought.push_back(std::move(e));
  } else {
    // A market entry exists twice: one object in list 0 and a separate copy in the list of its
    // category. The copy and the category have to be taken before e is moved away. Whoever changes
    // or removes such an entry must deal with both, as RemoveMarketEntry does.
    auto copy = std::make_unique<ConsignEntry>(*e);
    int c = CategoryOf(e->tmpl);
    auto& lists = market[e->Currency()];
    lists[0].push_back(std::move(e));
    lists[c].push_back(std::move(copy));
  }
  return true;
}

// Hides the other forms without a close event and opens form n. The caller sets view first,
// because the rows of current are drawn from ActiveList.
void PlayerSellBuyMenu::ShowForm(int n) {
  if (n < 0 || n > 2) return;
  for (int i = 0; i < 3; ++i)
    if (i != n && forms[i] && forms[i]->open) HideQuietly(forms[i]);
  current = forms[n];
  if (current) current->Open(false);
}

// Takes an unchecked number, since RefreshPageButtons brings it back into range. The arrow buttons
// rely on this when they pass page - 1 or page + 1.
void PlayerSellBuyMenu::SetPage(int n) {
  page = n;
  RefreshPageButtons();
}

// Clamps page to the present list and shows the arrows that lead somewhere. It has to run whenever
// the list shown changes or shrinks. With 30 entries there are 3 pages: page 5 becomes 2 with the
// right arrow hidden, and page -1 becomes 0 with the left one hidden.
void PlayerSellBuyMenu::RefreshPageButtons() {
  int pages = PageCount();
  Component* left = current ? current->GetComponent("left") : nullptr;
  Component* right = current ? current->GetComponent("right") : nullptr;
  if (page < 1 || pages == 1) {
    if (left) left->SetVisible(false);
    page = 0;
  } else if (left) {
    left->SetVisible(true);
  }
  if (page < pages - 1) {
    if (right) right->SetVisible(true);
  } else {
    if (right) right->SetVisible(false);
    page = pages - 1;
  }
}

void PlayerSellBuyMenu::Notice(const char* text) {
  MsgBox::Destroy(notice);
  notice = MsgBox::Create("提示", text, 1, 0);
}

// Gives the selected entry or null. The index is tested against the list as it is now, because
// packets can shorten the list after the click. The pointer belongs to the list and must not be
// kept across a packet.
ConsignEntry* PlayerSellBuyMenu::Selected() {
  auto& list = ActiveList();
  return selected >= 0 && selected < static_cast<int>(list.size()) ? list[selected].get() : nullptr;
}

// Worn items are included in Count() but are added back here, so they do not use up capacity. With
// a capacity of 40, 30 items and 8 of them worn, 40 - 30 + 8 = 18 slots are free. Without a list
// the answer is 0, which blocks withdrawing and collecting.
int PlayerSellBuyMenu::FreeBagSlots() const {
  ItemList* list = g_character ? g_character->activeList : nullptr;
  return list ? list->m_capacity - list->Count() + list->CountEquipped() : 0;
}

// Opens the question box for the selected entry. format must hold exactly two %s, for the name and
// the count. action tells Update what to send on consent: 1 buys, 2 withdraws, 3 collects the
// money and 4 collects the item. A new question replaces one still open.
void PlayerSellBuyMenu::AskConfirm(const char* title, const char* format, int action) {
  ConsignEntry* e = Selected();
  if (!e) return;
  char text[256];
  std::snprintf(text, sizeof text, format, TemplateName(e), CountSuffix(e).c_str());
  MsgBox::Destroy(confirmBox);
  confirmBox = MsgBox::Create(title, text, 2, 0);
  confirmAction = action;
  // The box acts on this entry, whatever is selected when it is answered.
  std::memcpy(confirmKey, e->bytes, kConsignKeySize);
}

// The checks run from the cheapest mistake on, and the first that fails is reported. The price is
// held against the purse of the view shown: bag money for view 1, gold ingots for view 0.
void PlayerSellBuyMenu::BuyClick() {
  if (selected < 0) return Notice("请先选择一个物品!");
  ConsignEntry* e = Selected();
  if (!e) return Notice("这个物品不存在!");
  if (bought.size() >= static_cast<size_t>(kMostOwn)) return Notice("你的购物篮已经满了，请先领走一些再买!");
  if (view == 1 && BagMoney() < e->Price()) return Notice("你的钱不够!");
  if (view == 0 && g_character && g_character->goldIngots < e->Price()) return Notice("你的金元宝不够!");
  AskConfirm("确定购买", "确定要购买%s%s？", 1);
}

// Status 0 is the state in which a consignment can still be withdrawn. The item comes back into
// the bag, hence the test for a free slot.
void PlayerSellBuyMenu::WithdrawClick() {
  if (selected < 0) return Notice("请先选择一个物品!");
  ConsignEntry* e = Selected();
  if (!e) return Notice("这个物品不存在!");
  if (e->Status() != 0) return Notice("这个物品不在寄售状态，不能撤出!");
  if (FreeBagSlots() < 1) return Notice("包裹满了，不能撤出物品!");
  AskConfirm("确定撤出", "确定要撤出%s%s？", 2);
}

void PlayerSellBuyMenu::TakeItemClick() {
  if (selected < 0) return Notice("请先选择一个物品!");
  ConsignEntry* e = Selected();
  if (!e) return Notice("这个物品不存在!");
  if (FreeBagSlots() < 1) return Notice("包裹满了，不能领取这个物品!");
  // A purchase can be collected in status 10 or 20. OnPacket sets 10 itself when it moves an entry
  // to bought, so that entry passes here without a reload.
  if (e->Status() != 10 && e->Status() != 20) {
    char text[128];
    std::snprintf(text, sizeof text, "取物品错误，物品状态不正确(%d)!请联系提交该BUG!!谢谢!!", e->Status());
    return Notice(text);
  }
  AskConfirm("确定拿", "取走买到的%s%s？", 4);
}

// The money can be collected in status 10 or 11; any other status is answered with the notice that
// the item is not sold yet. No bag slot is needed for this.
void PlayerSellBuyMenu::TakeMoneyClick() {
  if (selected < 0) return Notice("请先选择一个物品!");
  ConsignEntry* e = Selected();
  if (!e) return Notice("这个物品不存在!");
  if (e->Status() == 10 || e->Status() == 11) return AskConfirm("确定拿钱", "取走%s%s的钱？", 3);
  Notice("还没卖掉，不要急-_-!");
}

void PlayerSellBuyMenu::SendKeyed(uint8_t sub, const ConsignEntry* e) {
  SendCharacterRequest(kConsignMain, sub, e->bytes, kConsignKeySize);
}

// Does the work that must not happen inside a click handler: it looks at each dialog, acts on an
// answer once and then frees the dialog. A result below 0 means that the dialog is still
// unanswered.
bool PlayerSellBuyMenu::Update(int, int) {
  bag->lockIcon.Refresh();
  // The interface scripts may open "sell" themselves: that opens the market,
  // also when the window was last closed on another of its forms.
  if (forms[0] && forms[0]->open && current != forms[0] && (!current || !current->open)) {
    SendOpen();
    category = 0;
    selected = -1;
    current = forms[0];
    // "sell" shows the two markets only, so a view left on the own consignments or purchases is
    // set back to market 0 together with its tab marks. Otherwise the rows of "sell" would be
    // drawn from the wrong list.
    if (view > 1) {
      view = 0;
      hud::SetVisible(forms[0], "tag12", true), hud::SetVisible(forms[0], "tag22", false);
    }
    RefreshPageButtons();
  }
  if (priceDialog && priceDialog->GetResult() >= 0) {
    if (priceDialog->GetResult() == 1) {
      const char* typed = InputDialog::GetText(priceDialog);
      // strtoll stops at the limits of long long when the number is too long, so an overflowing
      // input still exceeds kHighestPrice and is refused. After the check the value fits the
      // 32-bit field of the request.
      long long price = typed ? std::strtoll(typed, nullptr, 10) : 0;
      if (price < 0 || price > kHighestPrice) {
        ChatSystem::ShowSystemMessage("%s", 5, 0, "您输入的价格太大了！");
      } else {
        uint8_t body[13] = {};
        PutU32(body, g_character ? g_character->id : 0);
        PutU32(body + 4, pickedSerial);
        PutU32(body + 8, static_cast<uint32_t>(price));
        body[12] = consignCurrency;
        SendCharacterRequest(kConsignMain, 4, body, sizeof body);
        // Stays set until the server answers with sub 15. Until then a further item picked in the
        // bag is refused, so two consignments do not overlap.
        pending = true;
      }
    }
    InputDialog::Destroy(priceDialog);
    priceDialog = nullptr;
  }
  if (confirmBox && confirmBox->GetResult() >= 0) {
    int r = confirmBox->GetResult();
    MsgBox::Destroy(confirmBox);
    confirmBox = nullptr;
    // Result 0 is the consent here, unlike the input dialogs, where it is 1. The entry is looked
    // up again by its key because packets may have removed it while the box was open; if it is not
    // in the list now shown, nothing is sent.
    if (r == 0) {
      ConsignEntry* e = nullptr;
      for (auto& entry : ActiveList())
        if (entry->HasKey(confirmKey)) e = entry.get();
      if (e && confirmAction == 2) {
        uint8_t body[8];
        PutU32(body, g_character ? g_character->id : 0);
        PutU32(body + 4, e->ConsignId());
        SendCharacterRequest(kConsignMain, 5, body, sizeof body);
      } else if (e) {
        // Withdrawing, handled above, sends the character id and consign id with sub 5. The others
        // send the nine-byte key: action 1 becomes sub 6, 3 becomes sub 8 and 4 becomes sub 7.
        SendKeyed(confirmAction == 1 ? 6 : confirmAction == 3 ? 8 : 7, e);
      }
    }
  }
  if (notice && notice->GetResult() >= 0) {
    MsgBox::Destroy(notice);
    notice = nullptr;
  }
  if (bag->pendingSerial != BagMenu::kNone) {
    uint32_t serial = bag->pendingSerial;
    // Cleared before anything else, so that one pick in the bag is handled once, even when it is
    // refused below.
    bag->pendingSerial = BagMenu::kNone;
    const char* refusal = BagMoney() < 50                                     ? "寄售费用不足（需要50金币）"
                          : mine.size() >= static_cast<size_t>(kMostOwn) ? "你的寄售空间满了！"
                          : pending                                        ? "正在处理中，请稍后再添加寄售！"
                                                                           : nullptr;
    if (refusal) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, refusal);
      pickedSerial = BagMenu::kNone;
      return true;
    }
    ItemList* list = g_character ? g_character->activeList : nullptr;
    Item* item = list ? list->FindBySerial(serial) : nullptr;
    if (!item) {
      pickedSerial = BagMenu::kNone;
      return true;
    }
    // An item with flag 5 cannot be consigned. For any other the price is asked, and pickedSerial
    // keeps the item until the answer is sent in a later call.
    if (item->GetFlag(5)) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "该物品不可寄售!");
    } else {
      InputDialog::Destroy(priceDialog);
      priceDialog = InputDialog::Create(consignCurrency == 0 ? "输入出售的金元宝价格(总价哦)" : "输入出售的金币价格(总价哦)",
                                        "", 2);
      pickedSerial = serial;
    }
  }
  if (bag->splitDialog && bag->pickSerial != BagMenu::kNone) {
    int r = bag->splitDialog->GetResult();
    if (r == 1) {
      const char* typed = InputDialog::GetText(bag->splitDialog);
      uint8_t count = static_cast<uint8_t>(typed ? std::strtol(typed, nullptr, 10) : 0);
      // A count whose low byte is 0 would split nothing: nothing is sent.
      if (count) {
        uint8_t body[5];
        PutU32(body, bag->pickSerial);
        body[4] = count;
        SendCharacterRequest(73, 35, body, sizeof body);
      }
      bag->pickSerial = BagMenu::kNone;
    }
    // Any answer, consent or not, frees the dialog and brings the bag panel back.
    if (r >= 0) {
      InputDialog::Destroy(bag->splitDialog);
      bag->splitDialog = nullptr;
      if (bag->form) bag->form->Open(false);
    }
  }
  return true;
}

// Removes an entry from its category list and, with free set, from list 0 as well. With free false
// the object stays in list 0, so that the caller can still move it elsewhere and erase the slot
// itself. key must not point into the entry, since it is compared again while copies are being
// erased.
void PlayerSellBuyMenu::RemoveMarketEntry(const uint8_t* key, uint8_t currency, bool free) {
  if (currency > 1) return;
  auto& all = market[currency][0];
  for (size_t i = 0; i < all.size(); ++i) {
    if (!all[i]->HasKey(key)) continue;
    int c = CategoryOf(all[i]->tmpl);
    auto& sub = market[currency][c];
    for (size_t k = 0; k < sub.size(); ++k)
      if (sub[k]->HasKey(key)) {
        sub.erase(sub.begin() + static_cast<long>(k));
        break;
      }
    if (free) all.erase(all.begin() + static_cast<long>(i));
    return;
  }
}

bool PlayerSellBuyMenu::OnPacket(const uint8_t* frame) {
  // Takes the size from the frame's own header, so the caller must hand over a frame that is
  // complete in memory.
  return frame && OnPacket(frame, kFrameHeaderSize + FrameLength(frame));
}

bool PlayerSellBuyMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != kConsignMain) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  // Reads the payload in order. Take gives null and shortRead is set when the bytes run out, and
  // the cases below test this before they touch a list.
  PayloadCursor in(p.bytes, p.size);
  int sub = FrameSub(frame);
  int pagesBefore = PageCount();
  auto eraseKey = [](std::vector<std::unique_ptr<ConsignEntry>>& list, const uint8_t* key) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->HasKey(key)) {
        list.erase(list.begin() + static_cast<long>(i));
        return;
      }
  };
  uint32_t me = g_character ? g_character->id : 0;
  switch (sub) {
    case 2:
      return true;
    case 3:
      for (auto& lists : market)
        for (auto& list : lists) list.clear();
      mine.clear();
      bought.clear();
      return true;
    case 9: {
      const uint8_t* entry = in.Take(kConsignEntrySize);
      if (!entry) return true;
      const uint8_t* attributes = in.Take(45);
      const uint8_t* sockets = nullptr;
      uint32_t n = 0;
      // The socket record starts with its own length n and is kept with it, 4 + n bytes in all.
      // The length is read through a copy of the cursor, so the real one still stands at the start
      // for Take. Testing n against what is left comes first and also keeps 4 + n from
      // overflowing.
      if (attributes && in.Has(4)) {
        PayloadCursor peek = in;
        n = peek.U32();
        if (n <= peek.Left()) sockets = in.Take(4 + n);
      }
      AddEntry(entry, attributes, attributes ? 45 : 0, sockets, sockets ? 4 + n : 0);
      return true;
    }
    case 10: {
      const uint8_t* key = in.Take(kConsignKeySize);
      uint8_t currency = in.U8();
      if (!key || in.shortRead) return true;
      // The first four bytes of a key are the seller id, which tells an own consignment from one
      // in the market.
      if (GetU32(key) == me)
        eraseKey(mine, key);
      else
        RemoveMarketEntry(key, currency, true);
      break;
    }
    case 11: {
      const uint8_t* key = in.Take(kConsignKeySize);
      uint8_t currency = in.U8();
      uint32_t buyer = in.U32();
      if (!key || in.shortRead) return true;
      // An entry was sold, and there are three views of it. For the seller it stays in mine and
      // gets status 10, so the money can be collected; for the buyer it moves from the market to
      // bought; for anyone else it leaves the market.
      if (GetU32(key) == me) {
        for (auto& e : mine)
          if (e->HasKey(key)) {
            e->SetStatus(10);
            break;
          }
      } else if (buyer == me && currency <= 1) {
        auto& all = market[currency][0];
        for (size_t i = 0; i < all.size(); ++i)
          if (all[i]->HasKey(key)) {
            all[i]->SetStatus(10);
            all[i]->SetBuyerId(me);
            // The category copy has to go first, because RemoveMarketEntry finds it through the
            // entry still in list 0. Then the object is moved to bought, and the empty slot it
            // leaves is erased at once, before anything can follow the null pointer.
            RemoveMarketEntry(key, currency, false);
            bought.push_back(std::move(all[i]));
            all.erase(all.begin() + static_cast<long>(i));
            break;
          }
      } else {
        RemoveMarketEntry(key, currency, true);
      }
      break;
    }
    case 12:
      if (const uint8_t* key = in.Take(kConsignKeySize)) eraseKey(mine, key);
      return true;
    case 13:
      if (const uint8_t* key = in.Take(kConsignKeySize)) eraseKey(bought, key);
      return true;
    case 14:
      MsgBox::Destroy(notice);
      notice = MsgBox::Create("错误", "很遗憾，寄售失败", 1, 0);
      return true;
    case 15: {
      uint32_t serial = in.U32();
      uint32_t code = in.U32();
      if (code == 0) {
        ItemList* list = g_character ? g_character->activeList : nullptr;
        Item* item = list ? list->FindBySerial(serial) : nullptr;
        if (item && item->m_place == 245) {
          // The message uses the item's template name, so it comes before the item is removed.
          ChatSystem::ShowSystemMessage("寄售成功，失去%s", 4, 0,
                                        item->m_template && item->m_template->Name ? item->m_template->Name : "");
          list->RemoveBySerial(serial, true);
        }
      } else {
        ChatSystem::ShowPresetMessage(static_cast<uint8_t>(code), 5);
      }
      pending = false;
      return true;
    }
    default:
      return false;
  }
  // Reached by the subs that take entries out of the lists one at a time with a break. The arrows
  // are redone when the number of pages has changed, which also pulls page back if the last page
  // is gone.
  if (PageCount() != pagesBefore) RefreshPageButtons();
  return true;
}

void PlayerSellBuyMenu::OnTab(ComponentEvent* e, void* user) {
  auto* m = static_cast<PlayerSellBuyMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (std::strlen(n) < 4) return;
  m->selected = -1;
  Form* sell = m->forms[0];
  // The fourth character of "tag1" to "tag4" is the tab number; the length test above makes sure
  // that it exists. view is set before ShowForm, and the arrows are refreshed last, when both the
  // list and the form are the new ones.
  switch (n[3]) {
    case '1':
      m->view = 0;
      m->ShowForm(0);
      if (sell) hud::SetVisible(sell, "tag12", true), hud::SetVisible(sell, "tag22", false);
      break;
    case '2':
      m->view = 1;
      m->ShowForm(0);
      if (sell) hud::SetVisible(sell, "tag12", false), hud::SetVisible(sell, "tag22", true);
      break;
    case '3':
      m->view = 2;
      m->ShowForm(1);
      break;
    case '4':
      m->view = 3;
      m->ShowForm(2);
      break;
    default:
      return;
  }
  m->RefreshPageButtons();
}

void PlayerSellBuyMenu::OnCategory(ComponentEvent* e, void* user) {
  auto* m = static_cast<PlayerSellBuyMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  for (int i = 0; i < 12; ++i)
    if (!std::strcmp(e->component->name, kCategoryButtons[i])) m->category = static_cast<uint8_t>(i + 1);
  m->RefreshPageButtons();
}

void PlayerSellBuyMenu::OnRow(ComponentEvent* e, void* user) {
  auto* m = static_cast<PlayerSellBuyMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  int row = std::atoi(e->component->name + 1);
  // Turns the row into an index into the whole list: with 13 rows, row 3 on page 1 is 1 * 13 + 3 -
  // 1 = 15. Clicks on empty rows are dropped by the bounds test.
  int index = m->page * kRows + row - 1;
  if (row < 1 || index < 0 || index >= static_cast<int>(m->ActiveList().size())) return;
  m->selected = index;
  uint32_t now = plat::TimeGetTime();
  if (!hud::Before(m->rowDeadline, now)) {
    m->rowDeadline = now + kDoubleClickMs;
    return;
  }
  Form* f = e->form ? e->form : e->component->form;
  // The form decides what acting on a row means: buying in the market, collecting in the
  // purchases. In the own consignments the status decides between withdrawing an unsold item and
  // collecting the money of a sold one.
  if (f == m->forms[0]) {
    m->BuyClick();
  } else if (f == m->forms[2]) {
    m->TakeItemClick();
  } else if (f == m->forms[1]) {
    ConsignEntry* entry = m->Selected();
    if (!entry) return m->Notice("这个物品不存在!");
    if (entry->Status() == 0) return m->WithdrawClick();
    if (entry->Status() == 10 || entry->Status() == 11) return m->TakeMoneyClick();
    char text[128];
    std::snprintf(text, sizeof text, "错误，物品状态不正确(%d)!请联系提交该BUG!!谢谢!!", entry->Status());
    m->Notice(text);
  }
}

void PlayerSellBuyMenu::DrawRow(Component* c, int formX, int formY, int alpha, void* user) {
  auto* m = static_cast<PlayerSellBuyMenu*>(user);
  Form* f = c->form;
  int row = std::atoi(c->name + 1);
  int index = m->page * kRows + row - 1;
  auto& list = m->ActiveList();
  // Components of a form that is not current draw nothing, because ActiveList belongs to current
  // and would give them another form's entries.
  if (f != m->current || index < 0 || index >= static_cast<int>(list.size())) return;
  const ConsignEntry* e = list[index].get();
  int y = formY + c->y;
  if (index == m->selected && formX + c->x + 95 > 0)
    DrawSlaveFrame(m->highlight, "MB_TASK_LINE.spr", 0, formX + c->x, y, alpha);
  UiTextStyle style;
  style.colour = MakeColor(209, 160, 14);
  char text[160];
  // Takes the horizontal place from the component with the column's name and the height from the
  // row. A form without that component simply lacks the column, so one function serves the three
  // forms.
  auto column = [&](const char* name, const char* value) {
    if (Component* col = f ? f->GetComponent(name) : nullptr) UiDrawText(formX + col->x, y + 2, 0, value, style, kUiFontDefault);
  };
  std::snprintf(text, sizeof text, "%s %s", TemplateName(e), CountSuffix(e).c_str());
  column("name", text);
  // In the market the open tab already tells the currency. The other two lists mix both
  // currencies, so there the unit is written behind the price.
  if (f == m->forms[0])
    std::snprintf(text, sizeof text, "%d", e->Price());
  else
    std::snprintf(text, sizeof text, e->Currency() == 0 ? "%d(金元宝)" : "%d(金币)", e->Price());
  column("price", text);
  column("host", e->SellerName().c_str());
  column("zhuangtai", e->Status() > 9 ? "卖出" : "寄售中");
}

bool PlayerSellBuyMenu::RowTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<PlayerSellBuyMenu*>(user);
  int index = m->page * kRows + std::atoi(c->name + 1) - 1;
  auto& list = m->ActiveList();
  if (c->form != m->current || index < 0 || index >= static_cast<int>(list.size())) return true;
  const ConsignEntry* e = list[index].get();
  if (!e->tmpl) return true;
  // The tip needs an Item, so a temporary one is built from the record. data.item points to it,
  // which is why the tip is drawn and deleted before the item is freed.
  Item* item = Item::Create();
  item->m_template = e->tmpl;
  item->m_templateId = e->TemplateId();
  item->m_dura = e->Durability();
  item->m_maxDura = e->MaxDurability();
  item->m_count = e->Count();
  if (e->AttributeKind() && e->attributes.size() >= 45) item->SetAttributes(2, e->attributes.data(), 45);
  if (!e->sockets.empty()) item->SetSockets(e->sockets.data(), e->sockets.size());
  ItemTipData data;
  data.dura = e->Durability(), data.maxDura = e->MaxDurability(), data.item = item;
  if (ItemTip* tip = CreateItemTip(e->tmpl, data)) {
    // The entry's time value is the time left of its limit (none at 0).
    tip->m_limit1Left = e->TimeValue() ? e->TimeValue() : -1;
    tip->Draw(rightX, topY, false);
    delete tip;
  }
  Item::Free(item);
  return true;
}

void PlayerSellBuyMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<PlayerSellBuyMenu*>(user);
  if (!e->component || !e->component->name) return;
  const char* n = e->component->name;
  bool click = e->type == COMPONENT_EVENT_TYPE_CLICK;
  if (!std::strcmp(n, "left")) {
    if (click) m->SetPage(m->page - 1);
  } else if (!std::strcmp(n, "right")) {
    // Paging past the end is harmless here, because SetPage clamps the number.
    if (click) m->SetPage(m->page + 1);
  } else if (!click) {
    return;
  } else if (!std::strcmp(n, "close")) {
    if (m->current) m->current->Close(true);
    if (m->bag->form && m->bag->form->open) m->bag->form->Close(true);
  } else if (!std::strcmp(n, "buy")) {
    m->BuyClick();
  } else if (!std::strcmp(n, "takegoods")) {
    m->TakeMoneyClick();
  } else if (!std::strcmp(n, "stop")) {
    m->WithdrawClick();
  } else if (!std::strcmp(n, "take")) {
    m->TakeItemClick();
  } else if (!std::strcmp(n, "goldsell") || !std::strcmp(n, "yuanbaosell")) {
    if (m->mine.size() >= static_cast<size_t>(kMostOwn)) return m->Notice("你的寄售空间满了!");
    // Remembers the currency until the price is sent: 1 for "goldsell", 0 for "yuanbaosell".
    // Update uses it for the wording of the price dialog and as the last byte of the request.
    m->consignCurrency = !std::strcmp(n, "goldsell") ? 1 : 0;
    if (m->bag->form) m->bag->form->Open(false);
  }
}

void PlayerSellBuyMenu::DrawPage(Component* c, int, int, int, void* user) {
  auto* m = static_cast<PlayerSellBuyMenu*>(user);
  // page counts from 0 and the caption from 1, so an empty list reads "1/1".
  c->SetCaptionF(1, "%d/%d", m->page + 1, m->PageCount());
}

void PlayerSellBuyMenu::DrawBalance(Component* c, int, int, int, void*) {
  if (!std::strcmp(c->name, "money"))
    c->SetCaptionF(c->alignment, "%d", ActiveMoney());
  else
    c->SetCaptionF(c->alignment, "%d", g_character ? g_character->goldIngots : 0);
}
