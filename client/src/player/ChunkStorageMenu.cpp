/*
 * Runs the window of a building plot around an embedded bag panel. Server messages of main 91 fill
 * plain fields through OnPacket. The draw and tip callbacks read those fields back, while Update
 * sets the buy button from them, so nothing is drawn at the moment a message arrives. Clicks and
 * the money dialog lead to requests, and the shown values change only when the server answers.
 * Create locks the interface and hands its own pointer to the form's callbacks, so Destroy has to
 * follow to unhook them and unlock.
 */
#include "client/src/player/ChunkStorageMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {
// Called with true in Create and with false in Destroy; the two calls must stay paired. Without an
// interface manager it does nothing.
void LockInterface(bool on) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) on ? ui->Lock() : ui->Unlock();
}
void Send91(uint8_t sub, const void* payload, size_t length) { SendCharacterRequest(91, sub, payload, length); }
}  // namespace

// The menu's raw pointer goes into the bag as owner and into each callback as user data, so the
// object must stay at its address until Destroy has released the hooks. Any component the form
// lacks is skipped, and a bag without a form still gives a menu.
ChunkStorageMenu* ChunkStorageMenu::Create() {
  auto* m = new ChunkStorageMenu();
  m->bag = BagMenu::Create("weihu", OnClose);
  m->bag->owner = reinterpret_cast<uintptr_t>(m);
  Form* f = m->bag->form;
  if (f) {
    char name[16];
    for (int i = 1; i <= 12; ++i) {
      // Components s1 to s12 map to slots_[0] to slots_[11], and the same index picks the entry in
      // goods: s3 shows goods[2].
      std::snprintf(name, sizeof name, "s%d", i);
      Component* c = f->GetComponent(name);
      m->slots_[i - 1] = c;
      if (!c) continue;
      c->SetVisible(true);
      c->SetDrawCallback(DrawGood, m);
      c->SetTipCallback(GoodTip, m);
    }
    if (Component* c = f->GetComponent("title1")) c->SetVisible(true), c->SetCaption("建筑信息表", c->alignment);
    if (Component* c = f->GetComponent("msg")) c->SetVisible(true), c->SetCaption("", c->alignment), c->SetDrawCallback(DrawInfo, m);
    if (Component* c = f->GetComponent("addmoney")) c->SetVisible(true), c->SetEventCallback(OnButton, m);
    if (Component* c = f->GetComponent("price")) c->SetVisible(true), c->SetCaption("0", c->alignment);
    m->buyButton = f->GetComponent("buy");
    // Hidden at first; Update shows it once ownership and profit call for a caption.
    if (m->buyButton) m->buyButton->SetEventCallback(OnButton, m), m->buyButton->SetVisible(false);
    f->Open(false);
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetActiveForm(f);
  }
  LockInterface(true);
  return m;
}

// The hooks are released while the bag still exists, because the form is reached through it. After
// that the bag and dialog go, and the menu itself last, since the hooks carry its pointer.
void ChunkStorageMenu::Destroy(ChunkStorageMenu* m) {
  if (!m) return;
  m->goods.clear();
  ReleaseFormHooks(m->bag ? m->bag->form : nullptr, m);
  BagMenu::Destroy(m->bag);
  InputDialog::Destroy(m->moneyDialog);
  LockInterface(false);
  delete m;
}

// Called by the bag panel with the owner value set in Create. It only marks the menu closed and
// closes the form; the object stays alive until Destroy, so the panel can finish its own call.
void ChunkStorageMenu::OnClose(uintptr_t owner) {
  auto* m = reinterpret_cast<ChunkStorageMenu*>(owner);
  if (!m) return;
  m->closed = 1;
  if (m->bag && m->bag->form) m->bag->form->Close(false);
}

// False means the frame was not taken: a null argument, a frame shorter than its header, another
// main id or a sub not handled here. Offsets count from the start of the payload.
bool ChunkStorageMenu::OnPacket(ChunkStorageMenu* m, const uint8_t* frame, size_t size) {
  if (!m || !frame || size < kFrameHeaderSize || FrameMain(frame) != 91) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  // Each message is read only as far as it is long: a short one is taken and ignored.
  auto has = [&](size_t n) { return p.size >= n; };
  switch (FrameSub(frame)) {
    case 7: {
      if (!has(6)) return true;
      uint32_t id = p.U16(0), count = p.U32(2);
      for (Good& g : m->goods)
        if (g.templateId == id) {
          // The count replaces the old one, so the message carries a total and not a change. An
          // entry whose count falls to 0 stays in the list and keeps its slot.
          g.count = count;
          return true;
        }
      // New goods are appended in order of arrival, which decides their slot. An entry past the
      // twelfth is kept, but no component shows it.
      m->goods.push_back({id, count});
      return true;
    }
    case 8:
      if (has(4) && m->bag->form)
        if (Component* c = m->bag->form->GetComponent("price")) c->SetCaptionF(c->alignment, "%d", static_cast<int>(p.U32(0)));
      return true;
    case 9:
      if (!has(26)) return true;
      // Byte 0 of this message is not read. The last field starts at 22 and takes 4 bytes, hence
      // the minimum of 26.
      m->state = p.U8(1);
      m->hp = p.I32(2), m->maxHp = p.I32(6), m->level = p.I32(10), m->exp = p.I32(14), m->maxExp = p.I32(18);
      m->defence = p.I32(22);
      return true;
    case 10:
      if (!has(4)) return true;
      m->owned = p.U32(0);
      if (m->owned) {
        // The text is limited to 15 bytes and the 16-byte buffer is zeroed first, so the name
        // always ends in a zero and no tail of a longer earlier name remains. Without an owner the
        // old name stays stored, but DrawInfo does not show it.
        std::string name = p.Text(4, sizeof m->ownerName - 1);
        std::memset(m->ownerName, 0, sizeof m->ownerName);
        std::memcpy(m->ownerName, name.data(), name.size());
      }
      return true;
    case 11:
      if (has(4)) m->salePrice = p.I32(0);
      return true;
    case 13:
      if (has(4)) m->profit = p.I32(0);
      return true;
    default:
      return false;
  }
}

// State 0 is split by whether any hp is left, and state 6 by whether hp is full; values other than
// 0, 2, 4 and 6 read as being under attack. Before the first 91/9 both state and hp are 0, so the
// sheet reads as fully destroyed.
const char* ChunkStorageMenu::StateText() const {
  switch (state) {
    case 0: return hp != 0 ? "严重损坏" : "完全摧毁";
    case 2:
    case 4: return "中度损坏";
    case 6: return hp == maxHp ? "完好无损" : "轻度损坏";
    default: return "正被攻击";
  }
}

// Finds the good by the component's position in slots_. Null means an empty slot or a component
// that is not one of the twelve; both callers then draw nothing.
const ChunkStorageMenu::Good* ChunkStorageMenu::GoodOf(const Component* c) const {
  for (int i = 0; i < 12; ++i)
    if (slots_[i] == c) return static_cast<size_t>(i) < goods.size() ? &goods[static_cast<size_t>(i)] : nullptr;
  return nullptr;
}

void ChunkStorageMenu::DrawGood(Component* c, int formX, int formY, int, void* user) {
  const Good* g = static_cast<ChunkStorageMenu*>(user)->GoodOf(c);
  if (!g || !g_itemTemplates) return;
  int x = formX + c->x, y = formY + c->y;
  g_itemTemplates->DrawIcon(static_cast<uint16_t>(g->templateId), x, y, 256, 32, 32, true, false, false);
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(g->count));
  DrawCellText(x + 2, y + 2, text);
}

bool ChunkStorageMenu::GoodTip(Component* c, int rightX, int topY, int, void* user) {
  const Good* g = static_cast<ChunkStorageMenu*>(user)->GoodOf(c);
  if (!g || !g_itemTemplates) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(g->templateId), rightX, topY, 0, 0, 1, nullptr);
  return true;
}

// Draws the building sheet in white and the ownership text in red 70 pixels lower, using the same
// buffer twice. The first text must therefore be drawn before the second is formatted.
void ChunkStorageMenu::DrawInfo(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ChunkStorageMenu*>(user);
  int x = formX + c->x, y = formY + c->y;
  char text[512];
  std::snprintf(text, sizeof text, "当前状态: %s\n当前等级: %d\n当前经验: %d/%d\n当前血气: %d/%d\n当前防御: %d",
                m->StateText(), m->level, m->exp, m->maxExp, m->hp, m->maxHp, m->defence);
  UiTextStyle style;
  style.colour = MakeColor(255, 255, 255);
  style.outline = true;
  style.outlineColour = MakeColor(51, 51, 51);
  UiDrawText(x + 2, y + 2, c->width, text, style, kUiFontDefault);
  if (!m->owned)
    std::snprintf(text, sizeof text, "商店所有权:无主人.\n 出售价格为%d", m->salePrice);
  else if (m->profit < 0)
    std::snprintf(text, sizeof text, "商店所有权: %s", m->ownerName);
  else
    std::snprintf(text, sizeof text, "商店所有权: %s\n商店利润:%d", m->ownerName, m->profit);
  UiTextStyle red;
  red.colour = MakeColor(242, 28, 52);
  UiDrawText(x + 2, y + 70, c->width, text, red, kUiFontDefault);
}

void ChunkStorageMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<ChunkStorageMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  if (!std::strcmp(e->component->name, "addmoney")) {
    // A second click while a dialog is open replaces that dialog, so there is at most one.
    InputDialog::Destroy(m->moneyDialog);
    m->moneyDialog = InputDialog::Create("输入要存入的钱", "0", 2);
  } else if (!std::strcmp(e->component->name, "buy")) {
    // These conditions match the captions set in Update: buying when there is no owner, taking the
    // profit when it is at least 1.
    if (!m->owned)
      Send91(12, nullptr, 0);
    else if (m->profit > 0)
      Send91(14, nullptr, 0);
  }
}

// Order matters here: the button is refreshed first, then an open dialog is served, and only
// without a dialog is a double click from the bag handled. A click made while the dialog is open
// therefore waits.
bool ChunkStorageMenu::Update(ChunkStorageMenu* m) {
  if (!m || m->closed) return false;
  m->bag->lockIcon.Refresh();
  if (Component* b = m->buyButton) {
    if (!m->owned) {
      b->SetCaption("购买商店", b->alignment);
      b->SetVisible(true);
    } else if (m->profit >= 1) {
      b->SetCaption("提取利润", b->alignment);
      b->SetVisible(true);
    } else {
      b->SetVisible(false);
    }
  }
  if (m->moneyDialog) {
    int result = m->moneyDialog->GetResult();
    // -1 means the dialog is still undecided; 1 sends the amount, and any other result just closes
    // it.
    if (result == -1) return true;
    if (result == 1) {
      const char* typed = InputDialog::GetText(m->moneyDialog);
      long long amount = typed ? std::strtoll(typed, nullptr, 10) : 0;
      // The request holds 32 bits, so the amount is parsed wider and checked before the cast:
      // 4294967295 is sent, while 4294967296 would be cut to 0 and is dropped. Text without a
      // leading number parses as 0 and is dropped too.
      if (amount >= 1 && amount <= 0xFFFFFFFFLL) {
        uint8_t p[4];
        PutU32(p, static_cast<uint32_t>(amount));
        Send91(5, p, sizeof p);
      }
    }
    InputDialog::Destroy(m->moneyDialog);
    m->moneyDialog = nullptr;
    return true;
  }
  BagMenu* bag = m->bag;
  if (bag->pendingSerial != BagMenu::kNone) {
    ItemList* list = BagMenu::List();
    Item* item = list ? list->m_slots->GetAt(bag->pendingIndex) : nullptr;
    // The bag remembers both index and serial. Comparing the serial keeps a different item that
    // has since moved into that place from being sent.
    if (item && item->m_serial == bag->pendingSerial)
      for (const Good& g : m->goods)
        if (g.templateId == item->m_templateId) {
          uint8_t p[5];
          p[0] = static_cast<uint8_t>(item->m_serial & 0xFF);
          PutU32(p + 1, 1);
          Send91(6, p, sizeof p);
          break;
        }
    // Cleared whether or not a request went out, so each double click is acted on once.
    bag->ClearPending();
  }
  return true;
}
