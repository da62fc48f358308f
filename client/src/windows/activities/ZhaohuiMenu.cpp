/*
 * Lets the player put a bag item into a slot, choose one of two pages and type a number, then
 * sends the three together. Only the item's serial is stored; drawing and tips look the item up in
 * the bag each time. Create hooks the components with the window as user, and Destroy removes
 * those hooks before deleting it.
 */
#include "client/src/windows/activities/ZhaohuiMenu.h"

#include <cstdlib>

#include "client/src/map/DragItem.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"

namespace {
// Create and Destroy both walk this list, so a name added here is hooked and released alike.
constexpr const char* kHooked[] = {"page1b", "page2b", "item", "close", "ok"};

// Returns null once the item has left the bag, so the slot then draws nothing although the serial
// is still stored.
Item* BagItem(int32_t serial) {
  if (serial == -1 || !g_character || !g_character->bag) return nullptr;
  return g_character->bag->FindBySerial(static_cast<uint32_t>(serial));
}
}  // namespace

ZhaohuiMenu* ZhaohuiMenu::Create() {
  auto* w = new ZhaohuiMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("zhaohui") : nullptr;
  if (!w->form) return w;
  for (const char* name : kHooked)
    if (Component* c = w->form->GetComponent(name)) c->SetEventCallback(OnEvent, w);
  if (Component* c = w->form->GetComponent("item")) {
    c->SetDrawCallback(DrawItem, w);
    c->SetTipCallback(TipItem, w);
  }
  w->SelectPage(0);
  w->number = w->form->GetComponent("num");
  return w;
}

void ZhaohuiMenu::Destroy(ZhaohuiMenu* w) {
  if (!w) return;
  if (w->form) {
    for (const char* name : kHooked)
      if (Component* c = w->form->GetComponent(name)) c->SetEventCallback(nullptr, nullptr);
    if (Component* c = w->form->GetComponent("item")) {
      c->SetDrawCallback(nullptr, nullptr);
      c->SetTipCallback(nullptr, nullptr);
    }
  }
  delete w;
}

void ZhaohuiMenu::Show() {
  if (form) form->Open(true);
}

// Any value but 1 selects page 0. On page 0 "page1a" and "page2b" show, on page 1 the other two.
// Only the "b" components are hooked, so the visible button is the one that leads to the other
// page.
void ZhaohuiMenu::SelectPage(int p) {
  page = p == 1 ? 1 : 0;
  if (!form) return;
  auto show = [&](const char* name, bool visible) {
    if (Component* c = form->GetComponent(name)) c->SetVisible(visible);
  };
  show("page1a", page == 0);
  show("page2b", page == 0);
  show("page1b", page == 1);
  show("page2a", page == 1);
}

void ZhaohuiMenu::Submit() {
  // Both -1 and 0 count as no item, because OnEvent stores either of them.
  if (serial == -1 || serial == 0 || !number) return;
  const char* text = number->editBuffer ? number->editBuffer : number->Caption();
  if (!text || !text[0]) return;
  // Parsing stops at the first character that is no digit: "12x" gives 12, while "x" gives 0 and
  // is refused below.
  long n = std::strtol(text, nullptr, 10);
  // The upper limit depends on the page: 20 is accepted on page 0, but only up to 18 on page 1.
  long highest = page == 0 ? 20 : 18;
  if (n < 1 || n > highest) {
    ChatSystem::ShowSystemMessage("数值有误!", 5, 0);
    return;
  }
  if (!g_tcpClient) return;
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  PutU32(body, static_cast<uint32_t>(serial));
  body[4] = page;
  // The range check above makes the cast to one byte lossless. The body is serial, page and
  // number, six bytes.
  body[5] = static_cast<uint8_t>(n);
  WriteFrameHeader(frame, 6, 65, 112);
  g_tcpClient->sendPacket(frame, true, true);
}

void ZhaohuiMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<ZhaohuiMenu*>(user);
  Component* c = e->component;
  const char* name = c && c->name ? c->name : "";
  auto is = [&](const char* n) { return c == w->form->GetComponent(n); };
  (void)name;
  // A click empties the slot. Releasing the button during a drag takes the dragged item's serial
  // and ends the drag; releasing without one stores 0, which Submit refuses.
  if (is("item")) {
    if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
      w->serial = -1;
    } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
      w->serial = g_dragItem.dragging ? g_dragItem.sourceId : 0;
      DragItem::Clear();
      DragItem::ClearTarget();
    }
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (is("page1b"))
    w->SelectPage(0);
  else if (is("page2b"))
    w->SelectPage(1);
  else if (is("ok"))
    w->Submit();
  else if (is("close"))
    w->form->Close(false);
}

void ZhaohuiMenu::DrawItem(Component* c, int formX, int formY, int, void* user) {
  if (Item* item = BagItem(static_cast<ZhaohuiMenu*>(user)->serial))
    item->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, item->m_expired != 0);
}

bool ZhaohuiMenu::TipItem(Component*, int rightX, int topY, int, void* user) {
  Item* item = BagItem(static_cast<ZhaohuiMenu*>(user)->serial);
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}
