/*
 * Keeps a list of goods fed by server frames and shows it page by page in a form whose components
 * call back into the window. An event on a good opens a confirmation box and remembers the
 * position; Update reads the answer and sends the request, but the good stays listed until the
 * server's removal frame arrives or the list is cleared. The interface is locked while the form is
 * open, with the lock lifted while the box waits for its answer.
 */
#include "client/src/player/TakeGoodsMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/protocol.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {
constexpr int kUiToggleSound = 3, kUiPageSound = 38;
void LockTakeGoodsInterface(bool on) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) on ? ui->Lock() : ui->Unlock();
}
}  // namespace

TakeGoodsMenu* TakeGoodsMenu::Create() {
  auto* w = new TakeGoodsMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  // Without an interface or form the window still exists and keeps its goods, so the other methods
  // test form before using it.
  w->form = ui ? ui->GetForm("takegoods") : nullptr;
  if (Form* f = w->form) {
    char name[16];
    if (Component* c = f->GetComponent("Close")) c->SetEventCallback(OnEvent, w);
    for (int i = 1; i <= kPerPage; ++i) {
      std::snprintf(name, sizeof name, "good%d", i);
      if (Component* c = f->GetComponent(name)) {
        // A cell and its take button share one index, which lets PositionOf turn either component
        // into the same position.
        w->goodCells_[i - 1] = c;
        c->SetEventCallback(OnEvent, w);
        c->SetDrawCallback(DrawGood, w);
        c->SetTipCallback(GoodTip, w);
      }
      std::snprintf(name, sizeof name, "take%d", i);
      if (Component* c = f->GetComponent(name)) {
        w->takeButtons_[i - 1] = c;
        c->SetEventCallback(OnEvent, w);
      }
    }
    for (const char* arrow : {"left", "right"})
      if (Component* c = f->GetComponent(arrow)) c->SetEventCallback(OnEvent, w);
    if (Component* c = f->GetComponent("page")) c->SetDrawCallback(DrawPage, w);
  }
  return w;
}

void TakeGoodsMenu::Destroy(TakeGoodsMenu* w) {
  if (!w) return;
  delete w;
}

TakeGoodsMenu::~TakeGoodsMenu() {
  goods.clear();
  MsgBox::Destroy(confirmation);
  if (form) form->Close(true);
  // The hooks carry this window as their user pointer, so they have to go before the memory does.
  ReleaseFormHooks(form, this);
}

void TakeGoodsMenu::Toggle() {
  if (open) {
    if (form) form->Close(false);
    open = 0;
    LockTakeGoodsInterface(false);
  } else {
    if (form) {
      form->Open(false);
      if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetActiveForm(form);
    }
    open = 1;
    LockTakeGoodsInterface(true);
  }
}

bool TakeGoodsMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 73) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 59:
      // Nine bytes are read: id, template id and a one-byte count. A shorter frame counts as taken
      // but adds nothing.
      if (p.size >= 9) goods.push_back({p.U32(0), p.U32(4), p.U8(8)});
      return true;
    case 61:
      // Ten bytes and more: an item's demonize level, for the item handler.
      if (p.size >= 10) return false;
      if (p.size >= 4)
        for (size_t i = 0; i < goods.size(); ++i)
          if (goods[i].id == p.U32(0)) {
            // Erasing shifts the later goods down, so the loop has to stop here; one frame removes
            // at most one good.
            goods.erase(goods.begin() + static_cast<long>(i));
            break;
          }
      return true;
    default:
      return false;
  }
}

const TakeGoodsMenu::Good* TakeGoodsMenu::GoodAt(int position) const {
  // Pages count from 1 and positions from 0: page 2, position 3 is index (2 - 1) * 12 + 3 = 15.
  // Positions past the last good give null.
  size_t at = static_cast<size_t>((page - 1) * kPerPage + position);
  return position >= 0 && at < goods.size() ? &goods[at] : nullptr;
}

int TakeGoodsMenu::PositionOf(const Component* c) const {
  for (int i = 0; i < kPerPage; ++i)
    if (c && (goodCells_[i] == c || takeButtons_[i] == c)) return i;
  return -1;
}

void TakeGoodsMenu::Ask(int position) {
  chosen = position;
  if (!GoodAt(position)) return;
  MsgBox::Destroy(confirmation);
  // Update takes the lock again once the box is answered.
  LockTakeGoodsInterface(false);
  confirmation = MsgBox::Create("虚拟物品", "确定领取虚拟银行道具物品吗?", 2, 0);
}

void TakeGoodsMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<TakeGoodsMenu*>(user);
  const char* n = e->component ? e->component->name : "";
  int position = w->PositionOf(e->component);
  if (position >= 0) {
    // A cell takes any of its events, a button its click.
    if (e->component == w->goodCells_[position] || e->type == COMPONENT_EVENT_TYPE_CLICK) w->Ask(position);
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (!std::strcmp(n, "Close")) {
    PlayUiSound(kUiToggleSound);
    w->Toggle();
  } else if (!std::strcmp(n, "left") || !std::strcmp(n, "right")) {
    PlayUiSound(kUiPageSound);
    int want = w->page + (n[0] == 'l' ? -1 : 1);
    // With 13 goods PageCount is 2, so page stays within 1 to 2; with no goods it is 0 and neither
    // arrow moves the page.
    if (want >= 1 && want <= w->PageCount()) w->page = want;
  }
}

void TakeGoodsMenu::Update() {
  if (!confirmation || chosen < 0) return;
  int result = confirmation->GetResult();
  // 0 is the confirming button and 1 the cancelling one; other results mean the box is still
  // waiting.
  if (result != 0 && result != 1) return;
  if (result == 0)
    if (const Good* g = GoodAt(chosen)) {
      uint8_t p[4];
      PutU32(p, g->id);
      // Only the good's id is sent, and the list is left as it is: the 73/61 answer takes the good
      // out.
      SendCharacterRequest(73, 60, p, sizeof p);
    }
  chosen = -1;
  MsgBox::Destroy(confirmation);
  confirmation = nullptr;
  if (form) form->Open(false);
  LockTakeGoodsInterface(true);
}

void TakeGoodsMenu::DrawGood(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<TakeGoodsMenu*>(user);
  const Good* g = w->GoodAt(w->PositionOf(c));
  if (!g || !g_itemTemplates) return;
  int x = formX + c->x, y = formY + c->y;
  g_itemTemplates->DrawIcon(static_cast<uint16_t>(g->templateId), x, y, 256, 32, 32, true, false, false);
  const ItemTemplate* t = g_itemTemplates->Find(static_cast<uint16_t>(g->templateId));
  if (g->count > 1 && t && t->Type != 34) {
    char text[8];
    // The count is one byte, so at most three digits and the terminator go into the buffer.
    std::snprintf(text, sizeof text, "%d", g->count);
    DrawCellText(x + 2, y + 2, text);
  }
}

bool TakeGoodsMenu::GoodTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<TakeGoodsMenu*>(user);
  const Good* g = w->GoodAt(w->PositionOf(c));
  if (!g || !g_itemTemplates) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(g->templateId), rightX, topY, 0, 0, 1, nullptr);
  return true;
}

void TakeGoodsMenu::DrawPage(Component* c, int, int, int, void* user) {
  auto* w = static_cast<TakeGoodsMenu*>(user);
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", w->page, w->PageCount());
  // The caption is set only when the text differs, since this runs at each draw.
  if (std::strcmp(c->Caption(), text) != 0) c->SetCaption(text, c->alignment);
}
