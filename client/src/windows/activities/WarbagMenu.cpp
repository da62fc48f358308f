/*
 * Shows the character's alternateList as numbered slots whose items can be moved, merged, linked
 * in chat, used or discarded. Slot events don't use or discard at once: a second click or right
 * click within the double-click time stores the serial in pendingSerial, and Update then looks the
 * item up again and acts, through a prompt when pendingDiscard is set. Create registers the
 * instance, and Init must follow to bind the form and its callbacks. Drags run through the global
 * g_dragItem, tagged with this window's source.
 */
#include "client/src/windows/activities/WarbagMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/InputDevice.h"
#include "client/src/core/TextInput.h"
#include "client/src/map/DragItem.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTip.h"
#include "client/src/render/Font.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/WarCommon.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/net/login/AccountWindows.h"
#include "platform/sys/clock.h"

WarbagMenu* WarbagMenu::s_instance = nullptr;

namespace {
constexpr int kKeyShift = 14;
constexpr int kUiDropSound = 1;
constexpr uint8_t kActivePlace = 245;
constexpr uint8_t kDragSource = 2;

bool ShiftHeld() { return g_keyboardDevice && g_keyboardDevice->IsDown(kKeyShift); }
const char* NameOf(const Item* i) { return i && i->m_template && i->m_template->Name ? i->m_template->Name : ""; }
int TypeOf(const Item* i) { return i && i->m_template ? i->m_template->Type : 0; }
ItemList* BattleList() { return g_character ? g_character->alternateList : nullptr; }

void SendSerials(uint8_t sub, uint32_t a, uint32_t b) {
  uint8_t p[8];
  PutU32(p, a);
  PutU32(p + 4, b);
  war::Send(73, sub, p, sizeof p);
}

// The whole name has to be a number in range: "12" gives 12 if there are that many slots, "12a"
// gives 0. Callers treat 0 as no slot.
int SlotNumber(const Component* c) {
  if (!c || !c->name) return 0;
  char* end = nullptr;
  long n = std::strtol(c->name, &end, 10);
  return end && *end == 0 && n >= 1 && n <= WarbagMenu::kSlots ? static_cast<int>(n) : 0;
}
}  // namespace

WarbagMenu* WarbagMenu::Create() {
  auto* w = new WarbagMenu();
  s_instance = w;
  return w;
}

void WarbagMenu::Init() {
  shownMoney = 0, selected = -1, pendingSerial = -1, deadline = 0, discardBox = nullptr;
  form = war::FindForm("warbag");
  if (!form) return;
  for (int n = 1; n <= kSlots; ++n)
    if (Component* c = war::Findf(form, "%d", n)) {
      c->SetDrawCallback(DrawSlot, this);
      c->SetEventCallback(OnEvent, this);
      c->SetTipCallback(SlotTip, this);
    }
  if (Component* c = war::Find(form, "close")) c->SetEventCallback(OnEvent, this);
  if (Component* c = war::Find(form, "gold")) c->SetDrawCallback(DrawGold, this);
}

void WarbagMenu::Destroy(WarbagMenu* w) {
  if (!w) return;
  if (s_instance == w) s_instance = nullptr;
  if (w->form) {
    w->form->Close(true);
    for (int i = 0; i < w->form->ComponentCount(); ++i) {
      Component* c = w->form->ComponentAt(i);
      if (c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == w) c->SetDrawCallback(nullptr, nullptr);
      if (c->tipUser == w) c->SetTipCallback(nullptr, nullptr);
    }
  }
  if (w->discardBox) MsgBox::Destroy(w->discardBox);
  delete w;
}

void WarbagMenu::Toggle() {
  WarbagMenu* w = s_instance;
  if (!w || !w->form) return;
  if (w->form->open)
    w->form->Close(false);
  else
    w->form->Open(false);
}

void WarbagMenu::CloseCurrent() {
  if (s_instance && s_instance->form) s_instance->form->Close(true);
}

// n counts from 1 and the slot lookup from 0. The index that comes back is a place in the list,
// not the slot, hence the second range check.
Item* WarbagMenu::ItemOfSlot(int n) {
  ItemList* list = BattleList();
  if (!list || !list->m_slots || n < 1 || n > kSlots) return nullptr;
  const int index = list->m_slots->IndexOfSlot(n - 1);
  if (index < 0 || index >= list->m_slots->GetCount()) return nullptr;
  return list->m_slots->GetAt(index);
}

void WarbagMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<WarbagMenu*>(user);
  if (e->component && e->component->name && std::strcmp(e->component->name, "close") == 0) {
    if (e->type == COMPONENT_EVENT_TYPE_CLICK) w->form->Close(true);
    return;
  }
  w->OnSlotEvent(SlotNumber(e->component), e->type);
}

void WarbagMenu::OnSlotEvent(int n, uint8_t type) {
  if (n < 1) return;
  Item* item = ItemOfSlot(n);
  const uint32_t now = plat::TimeGetTime();
  // The drop is handled before the empty-slot check, since an empty slot is a valid target. A drag
  // with another source is left alone.
  if (type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    DragItem& d = g_dragItem;
    if (!d.dragging || d.source != kDragSource) return;
    ItemList* list = BattleList();
    // d.slot holds the item's serial, set at the press, while dragSource holds the slot number
    // from 0.
    Item* dragged = list ? list->FindBySerial(static_cast<uint32_t>(d.slot)) : nullptr;
    const ItemTemplate* t = item ? item->m_template : nullptr;
    // Merging needs two different stacks of one stackable template, alike in binding, with room on
    // the target: with DupNum 20 a target of 19 takes the merge, while one of 20 falls through to
    // a move.
    const bool merge = item && dragged && item != dragged && item->m_templateId == dragged->m_templateId && t &&
                       t->CanDup && item->IsBound() == dragged->IsBound() && item->m_count >= 1 &&
                       item->m_count < t->DupNum;
    if (merge) {
      Item::PlaySound(TypeOf(item), false);
      SendSerials(36, dragged->m_serial, item->m_serial);
    } else if (g_character) {
      g_character->MoveItem(kActivePlace, dragSource, kActivePlace, n - 1);
    }
    DragItem::Clear();
    DragItem::ClearTarget();
    return;
  }
  if (!item) return;
  switch (type) {
    case COMPONENT_EVENT_TYPE_CLICK:
      // The signed difference keeps the comparison right when the clock wraps between the clicks.
      // selected still holds the slot of the previous click here, so two quick clicks on different
      // slots only start a new wait.
      if (static_cast<int32_t>(deadline - now) > 0 && selected == n) {
        pendingSerial = item->m_serial;
        pendingDiscard = false;
      } else if (ShiftHeld()) {
        if (item->m_template) {
          ItemTipData data;
          data.dura = item->m_dura, data.maxDura = item->m_maxDura, data.item = item;
          if (ItemTip* tip = CreateItemTip(item->m_template, data)) {
            char shown[100];
            std::snprintf(shown, sizeof shown, "[%s]", tip->GetName().c_str());
            ChatSystem::FocusInput();
            TextInput_InsertLink(shown, tip->BuildText(false).c_str());
            delete tip;
          }
        }
      } else {
        deadline = now + kDoubleClickMs;
      }
      selected = n;
      break;
    case COMPONENT_EVENT_TYPE_LEFT_DOWN: {
      Item::PlaySound(TypeOf(item), true);
      // A press during a running drag keeps the first slot, which the move at the drop needs as
      // its origin.
      if (!g_dragItem.dragging) dragSource = n - 1;
      ItemList* list = BattleList();
      DragItemStart s;
      s.sourceId = static_cast<int32_t>(item->m_templateId);
      s.slot = static_cast<int32_t>(item->m_serial);
      s.kind = 1;
      s.icon = item->m_template ? static_cast<uint32_t>(item->m_template->ItemIcon) : 0;
      s.source = kDragSource;
      s.extra = list && list->m_slots ? list->m_slots->IndexOfSlot(n - 1) : 0;
      DragItem::Begin(s);
      break;
    }
    case COMPONENT_EVENT_TYPE_RIGHT_UP:
      if (static_cast<int32_t>(deadline - now) > 0) {
        if (item->m_templateId == 60145 && item->m_attributes) return;
        pendingSerial = item->m_serial;
        pendingDiscard = true;
        selected = n;
      } else {
        deadline = now + kDoubleClickMs;
      }
      break;
    default:
      break;
  }
}

// The first matching case wins: an item in use can't be confirmed, one without flag 2 may be
// discarded, one with flags 2 and 25 allows neither, and flag 2 alone offers destruction. Both
// wordings that can be confirmed lead to the same 73/10 message in Update.
void WarbagMenu::ShowDiscardPrompt() {
  Item* item = ItemOfSlot(selected);
  if (!item) return;
  pendingSerial = item->m_serial;
  if (discardBox) MsgBox::Destroy(discardBox);
  const char* name = NameOf(item);
  char text[512];
  const char* title = "确认销毁";
  bool okEnabled = true;
  if (item->m_inUse) {
    std::snprintf(text, sizeof text, "%s物品使用中，不能被丢弃, 不能被摧毁", name);
    okEnabled = false;
  } else if (!item->GetFlag(2)) {
    title = "确认丢弃";
    std::snprintf(text, sizeof text, "真的要丢弃%s吗?", name);
  } else if (item->GetFlag(25)) {
    std::snprintf(text, sizeof text, "%s不能被丢弃, 不能被摧毁", name);
    okEnabled = false;
  } else {
    std::snprintf(text, sizeof text,
                  "%s无法被丢弃,只能被摧毁,您确定要将%s彻底摧毁?(和丢弃不同,摧毁会使物品彻底消失)?", name, name);
  }
  discardBox = MsgBox::Create(title, text, 2, 0);
  if (!discardBox) return;
  discardBox->SetButtonCaption(0, "确定");
  discardBox->SetButtonCaption(1, "取消");
  if (!okEnabled) discardBox->SetButtonEnabled(0, false);
}

void WarbagMenu::Update(int, int) {
  ItemList* list = BattleList();
  if (pendingSerial < 0 || !list || !g_character) return;
  const auto serial = static_cast<uint32_t>(pendingSerial);
  Item* item = list->FindBySerial(serial);
  if (!item) return;
  // While the prompt is up this branch polls it: 0 confirms and sends, 1 cancels, and other
  // results keep it waiting. Testing the box before pendingDiscard stops a new prompt from being
  // built on each pass.
  if (discardBox) {
    const int r = discardBox->GetResult();
    if (r == 0) {
      uint8_t p[4];
      PutU32(p, serial);
      war::Send(73, 10, p, sizeof p);
      PlayUiSound(kUiDropSound);
    }
    if (r == 0 || r == 1) {
      pendingSerial = -1;
      MsgBox::Destroy(discardBox);
      discardBox = nullptr;
    }
    return;
  }
  if (pendingDiscard) {
    ShowDiscardPrompt();
    return;
  }
  // pendingSerial stays set, so the use is tried again on later passes until the character can
  // act.
  if (!g_character->CanAct()) return;
  // DelayType counts groups from 1: 3 becomes group 2, while 0 or no template becomes -1, which
  // skips the cooldown test.
  const int group = item->m_template ? item->m_template->DelayType - 1 : -1;
  if (group >= 0 && g_character->IsGroupCoolingDown(group)) {
    ChatSystem::ShowSystemMessage("物品还没准备好!", 5, 0);
    return;
  }
  g_character->UseItem(serial, 0);
  pendingSerial = -1;
}

void WarbagMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<WarbagMenu*>(user);
  const int x = formX + c->x, y = formY + c->y;
  DrawSelectFrame(x, y, 6, 255);
  const int n = SlotNumber(c);
  Item* item = ItemOfSlot(n);
  if (!item) return;
  item->DrawIcon(x, y, 256, c->width, c->height, false);
  if (item->m_count > 1 && TypeOf(item) != 21 && g_smallFont) {
    Font* f = g_smallFont;
    // The small font is a global, so its colours and outline are saved and put back after the
    // count is drawn.
    const uint16_t color = f->color, edge = f->edgeColor;
    const uint8_t outline = f->outline;
    Font::SetEdgeColor(f, 51, 51, 51);
    f->outline = 1;
    DrawText(f, x + 2, y + 2, 0, "%d", item->m_count);
    f->color = color, f->edgeColor = edge, f->outline = outline;
  }
  if (n == w->selected) DrawSelectFrame(x, y, 3, 255);
  // For type 21 the low byte of m_maxDura minus 10 is the level needed: 60 asks for 50, so level
  // 49 gets frame 2. That test comes first, so frame 1 for a zero m_dura shows only at a
  // sufficient level.
  if (TypeOf(item) == 21 && g_character) {
    if (g_character->level < (item->m_maxDura & 0xFF) - 10)
      DrawSelectFrame(x, y, 2, 255);
    else if (item->m_dura == 0)
      DrawSelectFrame(x, y, 1, 255);
  }
}

bool WarbagMenu::SlotTip(Component* c, int rightX, int topY, int, void*) {
  Item* item = ItemOfSlot(SlotNumber(c));
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

// Uses the draw pass to keep the caption current, rewriting it only when the bag's money differs
// from shownMoney. The test for an empty caption covers a first amount of 0, which equals the
// value Init gives shownMoney.
void WarbagMenu::DrawGold(Component* c, int, int, int, void* user) {
  auto* w = static_cast<WarbagMenu*>(user);
  const int32_t money = g_character && g_character->bag ? g_character->bag->m_money : 0;
  if (money != w->shownMoney || !c->Caption()[0]) {
    w->shownMoney = money;
    c->SetCaptionF(0, "%d", money);
  }
}
