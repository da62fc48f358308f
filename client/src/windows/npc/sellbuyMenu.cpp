/*
 * Runs the shop window: Take stores the goods the server lists, the cell and button callbacks
 * record what the player picks, and Update turns those picks into requests. goods holds the
 * records, view the indices of those on the current tab, and page the slice of view in the cells,
 * so new goods or a new tab pass through FilterTab and then SetPage. A purchase goes from Choose
 * to the count box, or straight to SendBuy. A sale starts from the bag's pendingSerial and may
 * wait for a confirmation box.
 */
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/npc/sellbuyMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/helpers.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

namespace {
constexpr uint32_t kSellbuyDoubleClickMs = 500;

// A missing character or bag and a negative balance all count as 0, so MaxAffordable cannot return
// a negative count.
int32_t SellbuyMoney() {
  ItemList* bag = g_character ? g_character->bag : nullptr;
  return bag && bag->m_money > 0 ? bag->m_money : 0;
}
int32_t PriceRate() { return g_character ? g_character->serverFactors[0] : 100; }

// Text drawn like the shop's labels: font 1, outlined in (51,51,51).
void DrawShopText(int x, int y, int wrap, const char* text) {
  UiTextStyle style;
  style.colour = MakeColor(255, 255, 255);
  style.outline = true;
  style.outlineColour = MakeColor(51, 51, 51);
  UiDrawText(x, y, wrap, text, style, kUiFontDefault);
}
std::string SellbuyThousands(int value) {
  char out[32];
  FormatThousands(value, out);
  return out;
}
}  // namespace

// The rate is a percentage, applied in double so that rate times price cannot overflow an int. The
// fraction is dropped: a price of 50 at rate 95 gives 47.5 and becomes 47.
int SellBuyMenu::MoneyPrice(const ItemTemplate* t) {
  if (!t) return 0;
  return static_cast<int>(PriceRate() * static_cast<double>(t->Price) * 0.01);
}

// Rank 1 pays 80 percent, so a price of 100 becomes 80. A rank outside 1 to 9 or a missing
// character means the list price.
int SellBuyMenu::MeritPrice(const ItemTemplate* t) {
  if (!t) return 0;
  int rank = g_character ? g_character->meritRank : 0;
  if (rank == 1) return static_cast<int>(t->Price * 0.8);
  if (rank >= 2 && rank <= 9) return static_cast<int>(t->Price * (0.84 + 0.2 * (rank - 2)));
  return t->Price;
}

// A template with no list price is priced by its RMB field, whatever the shop's kind. The count
// box takes its unit price from here.
int SellBuyMenu::UnitPrice(const ItemTemplate* t) const {
  if (!t) return 0;
  if (t->Price == 0) return t->RMB;
  return kind == 1 ? MeritPrice(t) : MoneyPrice(t);
}

int SellBuyMenu::MaxAffordable(const ItemTemplate* t) const {
  if (!t || t->Price == 0) return 0;
  if (kind == 0) {
    // A rate of 0 would divide by zero: nothing is affordable then.
    int32_t rate = PriceRate();
    if (rate <= 0 || t->Price < 0) return 0;
    // Rate units are counted first and then scaled back by 100: with 10000 money, rate 120 and
    // price 50, 10000 / 120 gives 83, and 83 * 100 / 50 gives 166.
    return static_cast<int>((SellbuyMoney() / rate) * 100.0 / t->Price);
  }
  int merit = MeritPrice(t);
  // Merit is spent without a rate: 500 points at a merit price of 80 buy 6.
  int32_t points = g_character && g_character->merit > 0 ? g_character->merit : 0;
  return merit > 0 ? points / merit : 0;
}

// The goods cells live on the bag panel's own form, so everything is looked up on m->bag->form. A
// component the form lacks stays null and gets no callback; the callbacks receive this menu as
// their user pointer.
SellBuyMenu* SellBuyMenu::Create() {
  auto* m = new SellBuyMenu();
  m->bag = BagMenu::Create("shop1", OnBagClose);
  m->bag->owner = reinterpret_cast<uintptr_t>(m);
  Form* f = m->bag->form;
  if (f) {
    char name[32];
    for (int n = 1; n <= kCells; ++n) {
      std::snprintf(name, sizeof name, "s%d", n);
      if (Component* c = m->cells[n - 1] = f->GetComponent(name)) {
        c->SetEventCallback(OnCellEvent, m);
        c->SetDrawCallback(DrawCell, m);
        c->SetTipCallback(CellTip, m);
      }
      std::snprintf(name, sizeof name, "N%d", n);
      if (Component* c = m->prices[n - 1] = f->GetComponent(name)) c->SetDrawCallback(DrawPrice, m);
    }
    for (const char* b : {"goumai", "chushou", "prev", "next"})
      if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m);
    Component* normal[kTabs] = {};
    Component* chosen[kTabs] = {};
    for (int t = 0; t < kTabs; ++t) {
      std::snprintf(name, sizeof name, "page%da", t + 1);
      normal[t] = f->GetComponent(name);
      std::snprintf(name, sizeof name, "page%db", t + 1);
      chosen[t] = f->GetComponent(name);
    }
    m->tabs = new PageGroup(kTabs, normal, chosen);
    // The first tab shows at the opening (the goods of category 255).
    m->tabs->Select(0, false);
    // Set after the first Select, so that selection does not run TabChanged; tab already starts at
    // 0.
    m->tabs->SetCallback(TabChanged, m);
    if (Component* c = f->GetComponent("shopmsg")) c->SetDrawCallback(DrawHint, m);
    if (Component* c = f->GetComponent("shoppage")) c->SetDrawCallback(DrawPage, m);
    f->Open(false);
  }
  m->SetPage(0);
  return m;
}

// The boxes go first, then the hooks that carry this menu or its tab group, and only then the
// form, the bag and the group. In another order a callback could reach freed memory.
SellBuyMenu::~SellBuyMenu() {
  hud::LockInterface(false);
  InputDialog::Destroy(countDialog);
  MsgBox::Destroy(sellConfirm);
  Form* f = bag ? bag->form : nullptr;
  ReleaseFormHooks(f, this);
  ReleaseFormHooks(f, tabs);
  if (f) f->Close(true);
  BagMenu::Destroy(bag);
  delete tabs;
}

// Only raises a flag: deleting the menu here would destroy the bag inside its own close call. The
// next Update returns false instead.
void SellBuyMenu::OnBagClose(uintptr_t owner) {
  if (auto* m = reinterpret_cast<SellBuyMenu*>(owner)) m->closed = 1;
}

int SellBuyMenu::CellOf(const Component* c) const {
  for (int i = 0; i < kCells; ++i)
    if (cells[i] == c || prices[i] == c) return i + 1;
  return 0;
}

// Cell 3 on page 1 is entry 3 + 12 - 1 = 14. A page of -1, left by an empty view, makes the index
// negative for each cell and so yields -1.
int SellBuyMenu::EntryOfCell(int cell) const {
  int i = cell + kCells * page - 1;
  return cell > 0 && i >= 0 && i < static_cast<int>(view.size()) ? i : -1;
}

ShopGoods* SellBuyMenu::FindGoods(uint16_t id) {
  for (ShopGoods& g : goods)
    if (static_cast<uint16_t>(g.templateId) == id) return &g;
  return nullptr;
}

// A tab number is the category plus one in 8 bits: category 0 lands on tab 1, and 255 wraps to tab
// 0. view keeps indices rather than copies, so a stock update shows without filtering again.
// Callers follow with SetPage to refresh the arrows.
void SellBuyMenu::FilterTab() {
  page = 0;
  view.clear();
  for (size_t i = 0; i < goods.size(); ++i)
    if (static_cast<uint8_t>(goods[i].category + 1) == tab) view.push_back(static_cast<int>(i));
  // The chosen row of the old view means nothing in the new one.
  selected = -1;
}

// The page count is rounded up: 25 entries on twelve cells make 3 pages, numbered 0 to 2. A
// request outside the range is pulled to the nearer end.
void SellBuyMenu::SetPage(int p) {
  int pages = (static_cast<int>(view.size()) + kCells - 1) / kCells;
  Form* f = bag ? bag->form : nullptr;
  Component* prev = f ? f->GetComponent("prev") : nullptr;
  Component* next = f ? f->GetComponent("next") : nullptr;
  if (prev) prev->SetVisible(true);
  if (p < 1) {
    if (prev) prev->SetVisible(false);
    p = 0;
  }
  if (next) next->SetVisible(!goods.empty());
  // An empty view has 0 pages, so page becomes -1: EntryOfCell then finds nothing and DrawPage
  // prints 0/0.
  if (p > pages - 1) {
    if (next) next->SetVisible(false);
    p = pages - 1;
  }
  page = p;
}

bool SellBuyMenu::Take(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 75) return false;
  int sub = FrameSub(frame);
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (sub) {
    case 0: {
      std::string shopName;
      for (size_t i = 1; i < p.size && p.bytes[i]; ++i) shopName.push_back(static_cast<char>(p.bytes[i]));
      kind = p.U8(0);
      if (Form* f = bag ? bag->form : nullptr)
        if (Component* c = f->GetComponent("shopname")) c->SetCaption(shopName.c_str(), 1);
      BagMenu::SetPointKind(bag, kind);
      return true;
    }
    case 2: {
      // The count is held to the records the message carries.
      size_t n = p.U8(0);
      if (p.size < 1) n = 0;
      // After the count byte each record takes 7 bytes, so a 15-byte payload yields 2 records even
      // if the count says 5. The inner min keeps an empty payload from wrapping below zero.
      n = std::min(n, (p.size - std::min<size_t>(p.size, 1)) / 7);
      for (size_t i = 0; i < n; ++i) {
        size_t at = 1 + 7 * i;
        uint16_t id = p.U16(at);
        // A template already listed keeps its first record, stock included; sub 4 is what changes
        // stock later.
        if (FindGoods(id)) continue;
        ShopGoods g;
        g.templateId = id;
        g.stock = p.I32(at + 2);
        g.category = p.U8(at + 6);
        goods.push_back(g);
      }
      tab = static_cast<uint8_t>(tabs && tabs->current >= 0 ? tabs->current : 0);
      FilterTab();
      SetPage(0);
      return true;
    }
    case 3:
      return true;
    case 4: {
      if (p.size < 6) return true;
      ShopGoods* g = FindGoods(p.U16(0));
      if (!g) return true;
      g->stock = p.I32(2);
      // The good being bought has just sold out, so its count box is dropped. With chosen still
      // set, Update would open the box again.
      if (chosen >= 0 && &goods[chosen] == g && g->stock == 0) {
        chosen = -1;
        InputDialog::Destroy(countDialog);
        countDialog = nullptr;
        ReopenForm();
      }
      return true;
    }
    default:
      return false;
  }
}

void SellBuyMenu::TabChanged(int t, void* user) {
  auto* m = static_cast<SellBuyMenu*>(user);
  m->tab = static_cast<uint8_t>(t);
  m->FilterTab();
  m->SetPage(0);
}

// Records a purchase for the next Update to carry out; nothing is sent from here. An index outside
// the view leaves the earlier choice alone.
void SellBuyMenu::Choose(int viewIndex, int mode) {
  if (viewIndex < 0 || viewIndex >= static_cast<int>(view.size())) return;
  chosen = view[viewIndex];
  chosenMarker = goods[chosen].templateId == kMarkedGoods ? kMarkedGoods : -1;
  selected = viewIndex;
  buyMode = mode;
}

// A first click selects the row and works out largest, the cap for the count box; a second within
// 500 ms makes the choice. A largest of 0 does not arm the second click.
void SellBuyMenu::OnCellEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<SellBuyMenu*>(user);
  int i = m->EntryOfCell(m->CellOf(e->component));
  if (i < 0) return;
  uint32_t now = plat::TimeGetTime();
  // The signed difference survives the clock's wrap: 500 ms after 0xFFFFFF00 is 0xF4, and at time
  // 0x10 the difference is still 228, so the click counts.
  bool armed = static_cast<int32_t>(m->deadline - now) > 0 && m->largest > 0;
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    if (armed) {
      m->Choose(i, 0);
      return;
    }
    m->deadline = now + kSellbuyDoubleClickMs;
    m->selected = i;
    const ShopGoods& g = m->goods[m->view[i]];
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(g.templateId));
    int most = m->MaxAffordable(t);
    if (g.stock != -1) most = std::min(most, g.stock);
    ItemList* bagList = g_character ? g_character->bag : nullptr;
    most = std::min(most, bagList ? bagList->RoomFor(static_cast<uint32_t>(g.templateId), false) : 0);
    m->largest = most;
  } else if (e->type == COMPONENT_EVENT_TYPE_RIGHT_UP) {
    if (armed)
      m->Choose(i, 1);
    else
      m->deadline = now + kSellbuyDoubleClickMs;
  }
}

void SellBuyMenu::DrawCell(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<SellBuyMenu*>(user);
  int i = m->EntryOfCell(m->CellOf(c));
  if (i < 0) return;
  const ShopGoods& g = m->goods[m->view[i]];
  int x = formX + c->x, y = formY + c->y;
  if (g_itemTemplates) g_itemTemplates->DrawIcon(static_cast<uint16_t>(g.templateId), x, y, 256, 32, 32, false, false, false);
  if (i == m->selected) DrawSelectFrame(x, y, 3, 255);
  if (g.stock != -1) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", std::min(g.stock, 99999));
    UiTextStyle style;
    style.colour = MakeColor(219, 201, 141);
    style.outline = true;
    style.outlineColour = MakeColor(51, 51, 51);
    UiDrawText(x + 2, y + 2, 0, text, style, kUiFontDefault);
  }
}

bool SellBuyMenu::CellTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<SellBuyMenu*>(user);
  int i = m->EntryOfCell(m->CellOf(c));
  if (i < 0 || !g_itemTemplates) return false;
  uint16_t id = static_cast<uint16_t>(m->goods[m->view[i]].templateId);
  if (!FindItemTemplate(id)) return false;
  g_itemTemplates->DrawTip(id, rightX, topY, 0, 0, 0, nullptr);
  return true;
}

// The name takes the template's item colour and the price below it is white. A template with an
// RMB price shows that one in either kind of shop.
void SellBuyMenu::DrawPrice(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<SellBuyMenu*>(user);
  int i = m->EntryOfCell(m->CellOf(c));
  if (i < 0) return;
  const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(m->goods[m->view[i]].templateId));
  if (!t) return;
  int r = 255, g = 255, b = 255;
  ItemNameColour(t->ItemColor, &r, &g, &b);
  char text[256];
  if (t->RMB != 0)
    std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s\n\x01(255,255,255)点券:%s", r, g, b, t->Name ? t->Name : "",
                  SellbuyThousands(t->RMB).c_str());
  else if (m->kind == 0)
    std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s\n\x01(255,255,255)单价:%s", r, g, b, t->Name ? t->Name : "",
                  SellbuyThousands(MoneyPrice(t)).c_str());
  else
    std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s\n\x01(255,255,255)单价:%d", r, g, b, t->Name ? t->Name : "",
                  MeritPrice(t));
  DrawShopText(formX + c->x + 2, formY + c->y + 2, 0, text);
}

void SellBuyMenu::DrawHint(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<SellBuyMenu*>(user);
  if (!m->hint.empty()) DrawShopText(formX + c->x, formY + c->y, c->width, m->hint.c_str());
}

void SellBuyMenu::DrawPage(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<SellBuyMenu*>(user);
  int pages = (static_cast<int>(m->view.size()) + kCells - 1) / kCells;
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", m->page + 1, pages);
  c->SetCaption(text, c->alignment);
  (void)formX, (void)formY;
}

void SellBuyMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<SellBuyMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  const char* n = e->component->name;
  if (!std::strcmp(n, "goumai")) {
    if (m->selected >= 0 && m->selected < static_cast<int>(m->view.size())) m->Choose(m->selected, 0);
  } else if (!std::strcmp(n, "chushou")) {
    BagMenu* bag = m->bag;
    ItemList* list = BagMenu::List();
    if (!list || bag->selectedCell < 1) return;
    // selectedCell counts from 1 within a bag page, so cell 3 on page 2 is slot 2 * kCells + 2.
    // IndexOfSlot turns that slot into a position in the item array.
    int index = list->m_slots->IndexOfSlot(BagMenu::CurrentPage() * BagMenu::kCells + bag->selectedCell - 1);
    if (Item* item = list->m_slots->GetAt(index)) {
      bag->pendingSerial = item->m_serial;
      bag->pendingIndex = index;
      bag->pendingKind = 0;
    }
  } else if (!std::strcmp(n, "prev")) {
    m->SetPage(m->page - 1);
  } else if (!std::strcmp(n, "next")) {
    m->SetPage(m->page + 1);
  }
}

// The body is the id and then the count, 16 bits each. Clearing chosen ends the purchase: left
// set, it would make Update start the same one again.
void SellBuyMenu::SendBuy(int count) {
  if (chosen < 0) return;
  uint16_t id = static_cast<uint16_t>(goods[chosen].templateId);
  // For the marked template the selected row is added to the id, so row 3 sends 60148.
  if (chosenMarker == kMarkedGoods) id = static_cast<uint16_t>(kMarkedGoods + selected);
  uint8_t body[4];
  PutU16(body, id);
  PutU16(body + 2, static_cast<uint16_t>(count));
  SendCharacterRequest(75, 6, body, sizeof body);
  chosen = -1;
}

void SellBuyMenu::ReopenForm() {
  if (Form* f = bag ? bag->form : nullptr) f->Open(false);
}

// The stages run from open boxes to new picks and return early, so the count box and the sale
// confirmation never stand open together. False comes back only once closed is set.
bool SellBuyMenu::Update() {
  if (closed) return false;
  bag->lockIcon.Refresh();
  // The hint is rebuilt on each update. While the count box is open the last text stays until
  // another hovered cell replaces it.
  if (!countDialog) hint.clear();
  UpdateHint();
  ItemList* list = BagMenu::List();
  if (sellConfirm) {
    // -1 means the box is still open and 0 agrees to the sale; the count box below uses 1 for
    // agreement.
    int r = sellConfirm->GetResult();
    if (r == -1) return true;
    if (r == 0 && bag->pendingSerial != BagMenu::kNone) {
      uint8_t body[4];
      PutU32(body, bag->pendingSerial);
      SendCharacterRequest(75, 5, body, sizeof body);
    }
    bag->ClearPending();
    MsgBox::Destroy(sellConfirm);
    sellConfirm = nullptr;
    ReopenForm();
    return true;
  }
  if (countDialog) {
    const char* typed = InputDialog::GetText(countDialog);
    long n = typed ? std::strtol(typed, nullptr, 10) : 0;
    // A count above the cap is rewritten in the box, so the player sees what will be sent: with
    // largest 20, typing 50 becomes 20.
    if (n > largest) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", largest);
      countDialog->SetText(text);
      n = largest;
    }
    int r = countDialog->GetResult();
    if (r == -1) return true;
    if (r == 1)
      SendBuy(static_cast<int>(n));
    else
      chosen = -1, bag->ClearPending();
    InputDialog::Destroy(countDialog);
    countDialog = nullptr;
    ReopenForm();
    return true;
  }
  if (chosen >= 0) {
    // SendBuy clears chosen, so this sends one request rather than one per update.
    if (buyMode == 1) {
      SendBuy(1);
      return true;
    }
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(goods[chosen].templateId));
    if (!t) return true;  // an unknown template cannot be bought; the choice stays
    int unit = UnitPrice(t);
    char title[256];
    std::snprintf(title, sizeof title, "每件%s价值%d，\n%d件一共%d， 你要购买吗?", t->Name ? t->Name : "", unit, 1, unit);
    hud::LockInterface(false);
    countDialog = InputDialog::Create(title, "1", 2);
    return true;
  }
  if (bag->pendingSerial != BagMenu::kNone) {
    // The serial is looked up afresh because the item may have left the bag since it was marked; a
    // miss drops the sale.
    Item* item = list ? list->FindBySerial(bag->pendingSerial) : nullptr;
    const ItemTemplate* t = item ? item->m_template : nullptr;
    if (!t) {
      bag->ClearPending();
      return true;
    }
    char text[256];
    if (item->GetFlag(3)) {
      std::snprintf(text, sizeof text, "%s为不可出售物品", t->Name ? t->Name : "");
      hint = text;
    } else if (t->ItemColor >= 2) {
      std::snprintf(text, sizeof text, "你要出售的%s为贵重物品，确认要出售吗？", t->Name ? t->Name : "");
      // pendingSerial stays set while the box is open, because the branch that reads the answer
      // sends it.
      sellConfirm = MsgBox::Create("出售", text, 2, 0);
      return true;
    } else {
      uint8_t body[4];
      PutU32(body, item->m_serial);
      SendCharacterRequest(75, 5, body, sizeof body);
    }
    bag->ClearPending();
  }
  return true;
}

// Goods cells are tested before bag cells, and the first hovered one settles the hint. With none
// hovered, hint stays as Update left it.
void SellBuyMenu::UpdateHint() {
  char text[256];
  for (int n = 1; n <= kCells; ++n) {
    if (!cells[n - 1] || !cells[n - 1]->hovered) continue;
    int i = EntryOfCell(n);
    if (i < 0) return;
    const ShopGoods& g = goods[view[i]];
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(g.templateId));
    if (!t) return;
    const char* name = t->Name ? t->Name : "";
    int d = MaxAffordable(t);
    if (g.stock != -1) d = std::min(d, g.stock);
    if (d == 0) {
      if (g.stock == 0)
        std::snprintf(text, sizeof text, "%s已经售完。", name);
      else if (t->Price)
        std::snprintf(text, sizeof text, kind == 0 ? "%s的单价为%d\n你没有足够金钱购买。" : "%s的单价为%d\n你没有足够功勋购买。",
                      name, kind == 0 ? MoneyPrice(t) : MeritPrice(t));
      else if (t->RMB)
        std::snprintf(text, sizeof text, "%s的单价为%d\n你没有足够点券购买。", name, t->RMB);
      else
        return;
    } else {
      ItemList* bagList = g_character ? g_character->bag : nullptr;
      d = std::min(d, bagList ? bagList->RoomFor(static_cast<uint32_t>(g.templateId), false) : 0);
      if (d < 1)
        std::snprintf(text, sizeof text, "超出负载不能购买%s。", name);
      else if (t->Price)
        std::snprintf(text, sizeof text, "%s的单价为%d\n你最多可以购买%d件。", name, MoneyPrice(t), d);
      else if (t->RMB)
        std::snprintf(text, sizeof text, "%s的单价为%d\n你最多可以购买%d件。", name, t->RMB, d);
      else
        std::snprintf(text, sizeof text, "超出负载不能购买%s。", name);
    }
    hint = text;
    return;
  }
  ItemList* list = BagMenu::List();
  if (!list) return;
  for (int n = 1; n <= BagMenu::kCells; ++n) {
    Component* c = bag->cells[n - 1];
    if (!c || !c->hovered) continue;
    Item* item = list->m_slots->GetAt(list->m_slots->IndexOfSlot(BagMenu::SlotOfCell(n)));
    if (!item) return;
    const ItemTemplate* t = item->m_template;
    if (!t) {
      // No template: the hint names the template id the item carries.
      std::snprintf(text, sizeof text, "%u不存在当前的游戏世界中", item->m_templateId);
      hint = text;
      return;
    }
    // The shown resale price is half the list price, or twice the needed level for a flag 18 item
    // without extra values. Wear scales it: price 1000 at durability 30 of 40 gives 500 * 0.75 =
    // 375. The result is at least 1. It is for display, as the sale request carries only the
    // serial.
    uint32_t e = static_cast<uint32_t>(t->Price) / 2;
    if (item->GetFlag(18) && !item->m_hasExtraValues) e = 2u * t->NeedLvl;
    if (t->MaxDura != 0 && item->m_maxDura > 0)
      e = static_cast<uint32_t>(static_cast<double>(item->m_dura) / item->m_maxDura * e);
    if (e < 1) e = 1;
    const char* name = t->Name ? t->Name : "";
    if (item->GetFlag(3))
      std::snprintf(text, sizeof text, "%s为不可出售物品", name);
    else if (t->CanDup)
      std::snprintf(text, sizeof text, "该捆%s由%d件组成,单价%s,总价值为:%s", name, item->m_count,
                    SellbuyThousands(static_cast<int>(e)).c_str(), SellbuyThousands(static_cast<int>(e * item->m_count)).c_str());
    else
      std::snprintf(text, sizeof text, "%s的出售价格为:%s", name, SellbuyThousands(static_cast<int>(e)).c_str());
    hint = text;
    return;
  }
}
