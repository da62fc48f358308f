/*
 * Takes items out of the bag lists while a slot holds them, times an operation behind a progress
 * bar, and sells mall goods inside a window. Nothing here runs by itself: the owning window calls
 * the per-frame steps, ProgressTimer::Tick and MallStrip::Update, and acts on their results. A
 * purchase starts with a click that reaches Buy, which prepares the request and opens the count
 * dialog; Update then fills in the count, asks for confirmation and sends. Bars and component
 * hooks keep pointers into these objects, so Free has to run before they go away.
 */
#include "client/src/windows/forge/ForgeShape.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/BuyCountDialog.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "platform/sys/clock.h"

namespace forge {

uint32_t Now() { return plat::TimeGetTime(); }

ItemList* PrimaryList() { return g_character ? g_character->bag : nullptr; }
ItemList* ActiveList() { return g_character ? g_character->activeList : nullptr; }

// The later GiveBack needs the same allItems value, or the item ends up missing from the all-items
// list or in it twice.
void TakeOut(ItemList* list, Item* item, bool allItems) {
  if (!list || !item) return;
  if (list->m_slots) list->m_slots->Remove(item);
  if (allItems) list->RemoveFromList(item);
}

void GiveBack(ItemList* list, Item* item, bool allItems) {
  if (!list || !item) return;
  if (list->m_slots) list->m_slots->Add(item);
  if (allItems) list->AddToList(item);
}

// The held count stays within 0..255: a call at either end changes nothing.
void Reserve(Item* item) {
  if (item && item->m_heldCount < 255) ++item->m_heldCount;
}
void Release(Item* item) {
  if (item && item->m_heldCount > 0) --item->m_heldCount;
}

// Without a template the drag still begins, with sound type 0 and icon 0. The start record's slot
// field carries the template id; the window's slot number travels in extra.
void StartSlotDrag(const Item* item, int source, int slotNumber) {
  if (!item) return;
  const ItemTemplate* t =
      item->m_template ? item->m_template : FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
  Item::PlaySound(t ? t->Type : 0, true);
  DragItemStart s;
  s.sourceId = static_cast<int32_t>(item->m_serial);
  s.slot = static_cast<int32_t>(item->m_templateId);
  s.kind = 1;
  s.icon = t ? static_cast<uint32_t>(t->ItemIcon) : 0;
  s.source = static_cast<uint8_t>(source);
  s.extra = slotNumber;
  DragItem::Begin(s);
}

bool DoubleClick::Click(uint32_t now) {
  // The signed difference keeps the test right when the millisecond clock wraps; a deadline of 0
  // means no click yet. A click at 1000 sets 1500, so one at 1400 is a double click and one at
  // 1500 is not. The deadline is not cleared afterwards, so a third quick click counts as double
  // again.
  const bool twice = deadline && static_cast<int32_t>(deadline - now) > 0;
  deadline = now + 500;
  return twice;
}

// ---- progress

void ProgressTimer::Build(Form* form, uint32_t durationMs, bool strictlyAfter) {
  duration = durationMs;
  strict = strictlyAfter;
  if (!form) return;
  const uint16_t yellow = g_pixelOps ? g_pixelOps->MakeColor(255, 255, 0) : 0xFFE0;
  if ((bar = CreateProgressBar(form, "bar", yellow, false))) {
    bar->text = 0;
    // The bar gets the addresses of these two fields, so the timer must not be moved or copied
    // while the bar exists.
    bar->Bind(&duration, &elapsed);
    bar->SetVisible(false);
  }
  timebar = form->GetComponent("timebar");
  if (timebar) timebar->SetVisible(false);
}

void ProgressTimer::Start() {
  running = true;
  start = Now();
  elapsed = 0;
  if (bar) bar->SetVisible(true);
  if (timebar) timebar->SetVisible(true);
}

void ProgressTimer::Stop() {
  running = false;
  elapsed = 0;
  if (bar) bar->SetVisible(false);
  if (timebar) timebar->SetVisible(false);
}

bool ProgressTimer::Tick() {
  if (!running) {
    elapsed = 0;
    if (timebar) timebar->SetVisible(false);
    return false;
  }
  if (timebar && !timebar->visible) timebar->SetVisible(true);
  // Unsigned subtraction gives the right time even across a clock wrap. With a duration of 500,
  // exactly 500 ms passed is due in the plain mode but not in the strict one, which waits for 501.
  const uint32_t passed = Now() - start;
  elapsed = passed > duration ? duration : passed;
  const bool due = strict ? passed > duration : passed >= duration;
  // Stopping here makes the result true once per Start; later calls return false.
  if (due) Stop();
  return due;
}

void ProgressTimer::Free() {
  if (bar) bar->Free();
  bar = nullptr;
}

// ---- hint

void Hint::Set(const char* value) {
  // Null and an empty string differ: both blank the caption, but after null Get returns null and
  // Draw shows nothing.
  has = value != nullptr;
  text = value ? value : "";
  if (caption) caption->SetCaption(text.c_str(), 1);
}

void Hint::Draw(Component* c, int formX, int formY) const {
  Font* font = g_smallFont;
  if (!font || !c || !has) return;
  // The font is shared, so its edge colour and outline are saved here and put back after the text
  // is drawn.
  const uint16_t edge = font->edgeColor;
  const uint8_t outline = font->outline;
  Font::SetEdgeColor(font, 51, 51, 51);
  font->outline = 1;
  DrawText(font, formX + c->x, formY + c->y, 0, "%s", text.c_str());
  font->edgeColor = edge, font->outline = outline;
}

void LockOn(Form* form) {
  InterfaceManager* ui = InterfaceManager::Instance();
  if (!ui) return;
  ui->Unlock();  // a locked manager keeps its active form
  // A form that is null or not open leaves the active form as it was, but the manager is locked
  // all the same.
  if (form && form->open) ui->SetActiveForm(form);
  ui->Lock();
}

void Unlock() {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
}

// No box also gives -1, so a caller can poll every frame without checking first. The result is
// read before the box is destroyed.
int PollBox(MsgBox*& box) {
  if (!box) return -1;
  const int result = box->GetResult();
  if (result == -1) return -1;
  MsgBox::Destroy(box);
  box = nullptr;
  return result;
}

void DropBox(MsgBox*& box) {
  if (box) MsgBox::Destroy(box);
  box = nullptr;
}

// ---- mall strip

void MallStrip::Bind(Form* form, const uint32_t (&ids)[kPlaces], bool rmbWhenFree) {
  form_ = form;
  for (int i = 0; i < kPlaces; ++i) itemIds[i] = ids[i];
  if (!form) return;
  for (int i = 1; i <= kPlaces; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "sc1%d", i);
    if (Component* c = form->GetComponent(name)) {
      c->SetDrawCallback(DrawIcon, this);
      c->SetTipCallback(IconTip, this);
    }
    std::snprintf(name, sizeof name, "sc2%d", i);
    if (Component* c = form->GetComponent(name))
      if (const MallGoods* g = Goods(i - 1)) {
        int price = static_cast<int>(g->price);
        // Update falls back to the same RMB value when it works out what the player can afford.
        if (rmbWhenFree && price == 0)
          if (const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(g->itemId))) price = t->RMB;
        c->SetCaptionF(0, "金元宝:%d", price);
      }
    std::snprintf(name, sizeof name, "sc3%d", i);
    if (Component* c = form->GetComponent(name)) c->SetEventCallback(OnBuy, this);
  }
}

const MallGoods* MallStrip::Goods(int place) const {
  if (place < 0 || place >= kPlaces || !itemIds[place]) return nullptr;
  return ShangchengMenu::FindGoods(itemIds[place]);
}

int MallStrip::PlaceOf(const Component* c) {
  if (!c || !c->name) return -1;
  const char* n = std::strstr(c->name, "sc");
  if (!n) return -1;
  // For "sc23" the digits are 23, 23 % 10 is 3 and the place is 2. A name without digits gives -1,
  // which Goods answers with null.
  const int digits = std::atoi(n + 2);
  return digits % 10 - 1;
}

void MallStrip::Buy(int place) {
  const MallGoods* g = Goods(place);
  // One purchase at a time: a second click would replace the request that the open dialog or box
  // still needs.
  if (!g || countDialog || confirm) return;
  countDialog = BuyCountDialog::Create("请输入购买的数量", "1", 5);
  const int32_t id = g_character ? g_character->vitals[0] : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(id));
  const size_t length = std::strlen(text) + 19;
  // The buffer starts zeroed, which also ends the text copied in without its terminator. The body
  // holds the id at 0, the item id at 4, the gold type at 8, the count at 9 and the id again as
  // decimal text at 17. For a five-digit id the length passed to the header is 5 + 19 = 24.
  request.reset(new uint8_t[kRequestSize]());
  WriteFrameHeader(request.get(), static_cast<uint16_t>(length), 65, 55);
  uint8_t* p = FrameBody(request.get());
  PutU32(p, static_cast<uint32_t>(id));
  PutU32(p + 4, g->itemId);
  p[8] = g->goldType;
  std::memcpy(p + 17, text, std::strlen(text));
  chosen = g->itemId;
}

bool MallStrip::Update() {
  if (countDialog) {
    const MallGoods* g = ShangchengMenu::FindGoods(chosen);
    int64_t price = g ? g->price : 0;
    if (g && price < 1) {
      const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(g->itemId));
      // The dialog and the request stay as they are on this path; only the return value tells the
      // caller.
      if (!t) return false;
      price = t->RMB;
    }
    const int64_t balance = !g_character ? 0 : (g && g->goldType == 1) ? g_character->goldIngots : g_character->silverIngots;
    // With a balance of 100 and a price of 30 this is 3, so a typed 5 is rewritten to 3 below. A
    // price or balance of 0 or less gives 0 and avoids the division.
    const int64_t most = price > 0 && balance > 0 ? balance / price : 0;
    const char* typed = BuyCountDialog::GetText(countDialog);
    int64_t count = typed ? std::strtol(typed, nullptr, 10) : 0;
    if (count > most) {
      count = most;
      char text[16];
      std::snprintf(text, sizeof text, "%d", static_cast<int>(most));
      BuyCountDialog::SetText(countDialog, text);
    }
    int result = countDialog->result;
    // Accepting with no valid count, or after the goods left the catalogue, is turned into a
    // cancel. The branch below relies on this when it uses g.
    if (result == 1 && (count <= 0 || !g)) result = 0;
    if (result == -1) return true;
    if (result == 1) {
      PutU32(FrameBody(request.get()) + 9, static_cast<uint32_t>(count));
      const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(g->itemId));
      char text[128];
      std::snprintf(text, sizeof text, "确定购买%s%d件？", t && t->Name ? t->Name : "", static_cast<int>(count));
      confirm = MsgBox::Create("确定购买", text, 2, 0);
    } else {
      request.reset();  // nothing to buy: the prepared request goes
    }
    BuyCountDialog::Destroy(countDialog);
    countDialog = nullptr;
    return true;
  }
  // With no box open this gives -1 too, so an idle strip returns here.
  const int answer = PollBox(confirm);
  if (answer == -1) return true;
  // Answer 0 is the one that sends; every other answer just drops the request.
  if (answer == 0 && request && g_tcpClient) g_tcpClient->sendPacket(request.get(), true, true);
  request.reset();
  return true;
}

void MallStrip::Free() {
  if (countDialog) BuyCountDialog::Destroy(countDialog);
  countDialog = nullptr;
  DropBox(confirm);
  request.reset();
  // The form must still exist here. Hooks are cleared only where they still point at this strip,
  // so those set by another owner survive. Clearing form_ makes a second call, such as the
  // destructor's, harmless.
  if (form_) {
    for (int i = 1; i <= kPlaces; ++i)
      for (const char* f : {"sc1%d", "sc3%d"}) {
        char name[8];
        std::snprintf(name, sizeof name, f, i);
        Component* c = form_->GetComponent(name);
        if (c && c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
        if (c && c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
        if (c && c->tipUser == this) c->SetTipCallback(nullptr, nullptr);
      }
    form_ = nullptr;
  }
}

void MallStrip::OnBuy(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* s = static_cast<MallStrip*>(user);
  s->Buy(PlaceOf(e->component));
}

void MallStrip::DrawIcon(Component* c, int formX, int formY, int, void* user) {
  const MallGoods* g = static_cast<MallStrip*>(user)->Goods(PlaceOf(c));
  if (g && g_itemTemplates)
    g_itemTemplates->DrawIcon(static_cast<uint16_t>(g->itemId), formX + c->x, formY + c->y, 256, c->width, c->height,
                              false, false, false);
}

bool MallStrip::IconTip(Component* c, int rightX, int topY, int, void* user) {
  const MallGoods* g = static_cast<MallStrip*>(user)->Goods(PlaceOf(c));
  if (!g || !g_itemTemplates) return false;
  const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(g->itemId));
  // The catalogue entry is no real item, so the template's MaxDura is passed for both durability
  // arguments, or 0 without a template.
  const int dura = t ? t->MaxDura : 0;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(g->itemId), rightX, topY, dura, dura, 3, nullptr);
  return true;
}

bool IsBindableType(int type) {
  if (type >= 1 && type <= 9) return true;
  for (int t : {20, 22, 24, 39, 42, 45, 48})
    if (type == t) return true;
  return false;
}

int CountTemplates(ItemList* list, std::initializer_list<uint32_t> ids) {
  if (!list) return 0;
  int n = 0;
  // An id listed twice is counted twice.
  for (uint32_t id : ids) n += list->CountByTemplate(id, true);
  return n;
}

}  // namespace forge
