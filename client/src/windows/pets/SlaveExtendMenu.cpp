/*
 * Runs the window that raises one of a pet's six attributes with four materials from the bag.
 * Clicks and bag picks fill the shared state: the pet slot, the material serials, the attribute
 * and the note. Start checks that state through Evaluate and arms a timer, Update sends 78/53 when
 * the timer has run out, and OnPacket reports the 78/55 answer and refills the slots. Slots hold
 * item serials, not pointers, so the item is looked up again at each use, and m_heldCount counts
 * the units set aside. While the timer runs, attribute and materials cannot be changed.
 */
#include "client/src/windows/pets/SlaveExtendMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/net/protocol.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/pets/SlaveShowMenu.h"
#include "client/src/windows/pets/SlaveSlots.h"

namespace {
namespace si = slaveimprove;
SlaveExtendMenu* g_extend = nullptr;
// The order is fixed by use: mode1 to mode6, StrengthenLevel and the last byte of 78/53 count the
// attributes alike, with 0 for mode1.
const char* const kAttributeNames[6] = {"生命", "精神", "物攻", "法术", "护甲", "魔御"};
const char* const kInstruction = "请按左右按钮选择需要强化的宠物\n并选择想要强化的属性。点击宠物\n信息按钮可查看当前宠物信息";

// Reads exactly one digit after the prefix and gives -1 for anything else. With prefix mode and
// range 1 to 6, mode3 gives 3, while mode7 and mode12 give -1.
int NumberAfter(const Component* c, const char* prefix, int low, int high) {
  const size_t n = std::strlen(prefix);
  if (!c || !c->name || std::strncmp(c->name, prefix, n) != 0) return -1;
  const char* d = c->name + n;
  if (d[0] < '0' || d[0] > '9' || d[1]) return -1;
  const int v = d[0] - '0';
  return v >= low && v <= high ? v : -1;
}
// Gives back one held unit. The count never drops below 0 here and a null item is ignored, so a
// lookup result can be passed straight in.
void Unreserve(Item* item) {
  if (item && item->m_heldCount > 0) --item->m_heldCount;
}
}  // namespace

SlaveExtendMenu* SlaveExtendMenu::Create() {
  auto* w = new SlaveExtendMenu();
  w->bag = BagMenu::Create("cwqh", nullptr);
  w->form = FindSlaveForm("cwqh");
  if (Form* f = w->form) {
    for (const char* n : {"start", "esc", "cwshow", "close"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, w);
    w->pet = new SlavePickSlot(f->GetComponent("tx"), nullptr, nullptr, nullptr, 0, true);
    if (Component* c = f->GetComponent("autoprotect")) w->autoProtect = new CheckButton(c);
    for (int i = 1; i <= 6; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "mode%d", i);
      if (Component* c = f->GetComponent(n)) {
        c->SetEventCallback(OnMode, w);
        c->SetDrawCallback(DrawMode, w);
      }
    }
    for (int i = 1; i <= 4; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "item%d", i);
      if (Component* c = f->GetComponent(n)) {
        c->SetEventCallback(OnSlot, w);
        c->SetDrawCallback(DrawSlot, w);
        c->SetTipCallback(SlotTip, w);
      }
    }
    const uint16_t yellow = g_pixelOps ? g_pixelOps->MakeColor(255, 255, 0) : 0xFFE0;
    if ((w->bar = CreateProgressBar(f, "bar", yellow, false))) {
      w->bar->text = 0;
      // The bar gets the addresses of these members, so it must be freed before the window is
      // deleted.
      w->bar->Bind(&w->duration, &w->elapsed);
      w->bar->SetVisible(false);
    }
    ShowSlaveComponent(f, "timebar", false);
  }
  // The first window created becomes the instance; a second one does not replace it.
  if (!g_extend) g_extend = w;
  return w;
}

void SlaveExtendMenu::Destroy(SlaveExtendMenu* w) {
  if (!w) return;
  // The holds are kept on the bag's items, which outlast this window, so they must be given back
  // before it goes.
  for (int i = 0; i < 4; ++i) w->LetGo(i);
  if (w->form && w->form->open) w->form->Close(false);
  if (w->bar) w->bar->Free();
  if (w->form) ReleaseFormHooks(w->form, w);
  delete w->autoProtect;
  BagMenu::Destroy(w->bag);
  delete w->pet;
  if (g_extend == w) g_extend = nullptr;
  delete w;
}

SlaveExtendMenu* SlaveExtendMenu::Instance() { return g_extend; }
void SlaveExtendMenu::Toggle() {
  // Opening and closing go through SlaveTabs: page 2 is requested to open this window and -1 to
  // close it.
  if (g_extend) g_extend->IsOpen() ? SlaveTabs::ShowPage(-1) : SlaveTabs::ShowPage(2);
}
bool SlaveExtendMenu::IsOpen() const { return form && form->open; }

void SlaveExtendMenu::Show(int x, int y) {
  if (!form) return;
  // Each opening starts without a pet, while an attribute chosen earlier is kept.
  if (pet) pet->slot.petId = 0;
  // Both coordinates must be nonzero to move the form, so 0 and 200 leave it where it was.
  if (x && y) form->SetPosition(x, y);
  form->Open(false);
  note = kInstruction;
}

void SlaveExtendMenu::Close() {
  if (form) form->Close(false);
  si::SendBare(78, 38);
}

void SlaveExtendMenu::LetGo(int i) {
  if (i < 0 || i > 3 || !slots[i]) return;
  if (Item* item = si::BagItem(slots[i])) {
    Unreserve(item);
    slots[i] = 0;
  }
}

void SlaveExtendMenu::Clear() {
  for (int i = 0; i < 4; ++i) LetGo(i);
  note.clear();
  SetCost(0);
  SetRate(0);
}

void SlaveExtendMenu::SetCost(int cost) {
  char t[16];
  std::snprintf(t, sizeof t, "%d", cost);
  SetSlaveCaption(form, "cost", t);
}
void SlaveExtendMenu::SetRate(int rate) {
  char t[16];
  std::snprintf(t, sizeof t, "%d%%", rate);
  SetSlaveCaption(form, "per", t);
}

// Looked up by id on each call, so the result is null once the pet has left the list. Do not keep
// the pointer across frames.
const SlaveRecord* SlaveExtendMenu::Pet() const { return pet ? FindSlave(pet->slot.petId) : nullptr; }

void SlaveExtendMenu::ChooseAttribute(int index) {
  if (!running && index >= 0 && index < 6) attribute = index;
}

void SlaveExtendMenu::PutMaterial(uint32_t serial) {
  if (running) return;
  Item* item = si::BagItem(serial);
  const ItemTemplate* t = si::TemplateOf(item);
  if (!item || !t || t->Type != kMaterialType) return (void)(note = "物品类型错误");
  if (t->Skin < 1 || t->Skin > 4) return (void)(note = "强化材料类型错误");
  // The template's Skin decides the slot, not the player: Skin 3 lands in index 2 and replaces
  // what was there.
  const int i = t->Skin - 1;
  if (slots[i]) {
    // The old hold is released before the new one is taken, so putting the same item in again
    // leaves its count as it was: 1, 0, 1.
    Unreserve(si::BagItem(slots[i]));
    slots[i] = 0;
  }
  slots[i] = serial;
  ++item->m_heldCount;
}

void SlaveExtendMenu::ClickSlot(int i) {
  if (running || i < 0 || i > 3 || !slots[i]) return;
  const uint32_t now = si::Now();
  // True for the second click of a pair made within 500 clock units. The signed difference still
  // works when the 32-bit clock wraps.
  const bool within = slotDeadline && static_cast<int32_t>(slotDeadline - now) > 0;
  slotDeadline = now + 500;
  if (!within) return;
  // Reset so that a third quick click starts a new pair.
  slotDeadline = 0;
  Unreserve(si::BagItem(slots[i]));
  slots[i] = 0;
}

// Checks the pet, the materials and the money, and sets the cost and rate captions on the way.
// True alone is not enough to start: it is also returned when no attribute is chosen, and Start
// tests for that itself.
bool SlaveExtendMenu::Evaluate() {
  const SlaveRecord* r = Pet();
  if (!r) return note = kInstruction, false;
  if (r->InBattle()) {
    si::Refuse("不能强化参战中的宠物");
    SetCost(0);
    SetRate(0);
    return false;
  }
  // The material in the first slot sets the GroupID and NeedLvl that the others must share.
  Item* first = si::BagItem(slots[0]);
  const ItemTemplate* ft = si::TemplateOf(first);
  if (!first || !ft) return false;
  for (int i = 0; i < 4; ++i) {
    if (!slots[i]) return note = "请放入强化材料", false;
    Item* item = si::BagItem(slots[i]);
    if (!item) continue;
    const ItemTemplate* t = si::TemplateOf(item);
    if (!t || t->Type != kMaterialType) {
      note = "请放入强化材料";
      LetGo(i);
      return false;
    }
    if (t->GroupID != ft->GroupID || t->NeedLvl != ft->NeedLvl) return si::Refuse("强化材料等级不一致"), false;
  }
  const int level = attribute >= 0 ? r->StrengthenLevel(attribute) : 0;
  // A nonzero GroupID limits the levels these materials work on: GroupID 3 accepts levels 0 to 2.
  // With 0 there is no such limit.
  if (ft->GroupID != 0 && level >= ft->GroupID) return si::Refuse("强化材料等级过低"), false;
  // The price grows by 30000 with each level: at level 4 it is 4 * 30000 + 30000 = 150000.
  const uint32_t cost = static_cast<uint32_t>(level) * 30000u + 30000u;
  bool allZero = true;
  for (int i = 0; i < 6; ++i) allZero = allZero && r->StrengthenLevel(i) == 0;
  // A pet with all six attributes at 0 gets 100 percent. Otherwise NeedLvl 2 gives 2 * 10 + 30 =
  // 50. The rate is only displayed and is not part of the request.
  const int rate = allZero ? 100 : ft->NeedLvl * 10 + 30;
  SetCost(static_cast<int>(cost));
  SetRate(rate);
  if (si::Money() < cost) return si::Refuse("你的钱不够"), false;
  if (attribute < 0) return note = kInstruction, true;
  // Level 8 still passes; 9 is refused.
  if (level > 8) return si::Refuse("该属性强化已经满级"), false;
  char text[96];
  std::snprintf(text, sizeof text, "该宠物的%s属性强化等级为%d级\n是否继续强化？", kAttributeNames[attribute], level);
  note = text;
  return true;
}

void SlaveExtendMenu::Start() {
  if (running || !Evaluate()) return;
  if (attribute < 0) return (void)(note = "请选择强化属性");
  const SlaveRecord* r = Pet();
  if (r && r->StrengthenLevel(attribute) > 8) {
    note = "该属性强化已经满级";
    si::Refuse("该属性强化已经满级");
    return;
  }
  startTime = si::Now();
  elapsed = 0;
  // Nothing is sent yet: Update sends the request once the timer has run for duration.
  running = true;
  if (bar) bar->SetVisible(true);
  ShowSlaveComponent(form, "timebar", true);
  note = "强化中...";
}

void SlaveExtendMenu::Update(int, int) {
  // While the window is closed no request is sent and a bag pick stays pending.
  if (!IsOpen()) return;
  if (running) elapsed = si::Now() - startTime;
  if (bag) bag->lockIcon.Refresh();
  // Done before Pet is read, so that the rest of this update works with the validated slot.
  if (pet) pet->slot.Validate();
  const SlaveRecord* r = Pet();
  if (r && attribute >= 0) {
    char t[8];
    std::snprintf(t, sizeof t, "%d", r->StrengthenLevel(attribute));
    SetSlaveCaption(form, "qhlvl", t);
  } else {
    SetSlaveCaption(form, "qhlvl", "");
  }
  if (running && elapsed != 0 && elapsed >= duration) {
    if (r && attribute >= 0) {
      // The payload is 21 bytes: the pet id at 0, the four serials at 4, 8, 12 and 16, and the
      // attribute index at 20.
      uint8_t p[21] = {};
      PutU32(p, r->Id());
      for (int i = 0; i < 4; ++i) PutU32(p + 4 + 4 * i, slots[i]);
      p[20] = static_cast<uint8_t>(attribute);
      // The serials stay in the slots after sending, because RefillSlots needs them to find
      // replacements when the answer arrives.
      SendSlaveRequest(53, p, sizeof p);
      for (uint32_t s : slots) Unreserve(si::BagItem(s));
    }
    // The timer stops here even if the pet has gone and nothing was sent.
    running = false;
    elapsed = 0;
    if (bar) bar->SetVisible(false);
    ShowSlaveComponent(form, "timebar", false);
  }
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    const uint32_t serial = bag->pendingSerial;
    // Taken out before use, so one pick is handled once; PutMaterial drops it if the timer is
    // running.
    bag->pendingSerial = BagMenu::kNone;
    PutMaterial(serial);
  }
}

// Decides what the slots hold for the next attempt. With autoProtect ticked, a slot keeps its
// stack or moves to another one of the same template; otherwise it is let go.
void SlaveExtendMenu::RefillSlots() {
  ItemList* list = si::Bag();
  const bool keep = autoProtect && autoProtect->checked;
  for (int i = 0; i < 4; ++i) {
    if (!slots[i]) continue;
    Item* item = si::BagItem(slots[i]);
    if (!keep) {
      LetGo(i);
      continue;
    }
    if (!item) {
      slots[i] = 0;
      continue;
    }
    // A stack of 5 with fewer than 5 held has a unit to spare, so the slot keeps it and takes a
    // new hold.
    if (item->m_heldCount < item->m_count) {
      ++item->m_heldCount;
      continue;
    }
    slots[i] = 0;
    PtrArray* all = list ? list->m_all : nullptr;
    for (int k = 0; all && k < all->count; ++k) {
      auto* other = static_cast<Item*>(all->items[k]);
      // Passes over the used-up stack, other templates and stacks whose units are all held. If
      // nothing qualifies, the slot stays empty.
      if (other == item || other->m_templateId != item->m_templateId || other->m_heldCount >= other->m_count) continue;
      slots[i] = other->m_serial;
      ++other->m_heldCount;
      break;
    }
  }
}

bool SlaveExtendMenu::OnPacket(const uint8_t* frame) {
  // attribute indexes the name table below, so an answer that arrives with none chosen is turned
  // away first.
  if (!frame || FrameMain(frame) != 78 || FrameSub(frame) != 55 || attribute < 0) return false;
  // An empty body becomes 255, which matches no case and shows no message, but the slots are still
  // refilled.
  const uint8_t result = FrameLength(frame) > 0 ? FrameBody(frame)[0] : 255;
  const char* name = kAttributeNames[attribute];
  CScript* script = CScript::Instance();
  switch (result) {
    case 0:
      ChatSystem::ShowSystemMessage("%s", 4, 0, "强化成功。");
      if (script) script->OnSlaveExtendSuc();
      break;
    case 1:
      ChatSystem::ShowSystemMessage("%s", 5, 0, "强化失败");
      if (script) script->OnSlaveExtendFail();
      break;
    case 2:
      ChatSystem::ShowSystemMessage("强化失败。\n该宠物的%s属性强化等级降低一级", 5, 0, name);
      if (script) script->OnSlaveExtendFail();
      break;
    case 3:
      ChatSystem::ShowSystemMessage("强化失败。\n该宠物的%s属性强化等级归零", 5, 0, name);
      if (script) script->OnSlaveExtendFail();
      break;
    default: break;
  }
  for (uint32_t s : slots) Unreserve(si::BagItem(s));
  // The player has to choose an attribute again before the next attempt, as Start refuses -1.
  attribute = -1;
  RefillSlots();
  return true;
}

void SlaveExtendMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<SlaveExtendMenu*>(user);
  const char* n = e->component->name;
  if (!std::strcmp(n, "start")) {
    w->Start();
  } else if (!std::strcmp(n, "esc")) {
    // During a run esc only stops the timer, so nothing is sent and the materials stay in place.
    // Pressed again, it clears the slots and closes the page.
    if (w->running) {
      w->running = false;
      if (w->bar) w->bar->SetVisible(false);
      ShowSlaveComponent(w->form, "timebar", false);
    } else {
      w->Clear();
      SlaveTabs::ShowPage(-1);
    }
  } else if (w->running) {
    // The cwshow and close buttons are ignored during a run.
    return;
  } else if (!std::strcmp(n, "cwshow")) {
    SlaveShowMenu::ToggleFor(w->pet ? w->pet->slot.petId : 0);
  } else if (!std::strcmp(n, "close")) {
    w->Clear();
    SlaveTabs::ShowPage(-1);
  }
}

void SlaveExtendMenu::OnMode(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  const int n = NumberAfter(e->component, "mode", 1, 6);
  if (n > 0) static_cast<SlaveExtendMenu*>(user)->ChooseAttribute(n - 1);
}

void SlaveExtendMenu::DrawMode(Component* c, int formX, int formY, int alpha, void* user) {
  const int n = NumberAfter(c, "mode", 1, 6);
  // A component with an unsuitable name gives n = -1 and so compares -2, which cannot equal the -1
  // that stands for no choice.
  const int frame = n - 1 == static_cast<SlaveExtendMenu*>(user)->attribute ? 2 : 0;
  if (c->sprite && frame < c->sprite->frameCount) DrawSpriteFrame(c->sprite, frame, formX + c->x, formY + c->y, alpha, 0);
}

void SlaveExtendMenu::OnSlot(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  const int n = NumberAfter(e->component, "item", 1, 4);
  if (n > 0) static_cast<SlaveExtendMenu*>(user)->ClickSlot(n - 1);
}

void SlaveExtendMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  const int n = NumberAfter(c, "item", 1, 4);
  // The serial is resolved at each draw, so an item that has left the bag is simply not drawn.
  Item* item = n > 0 ? si::BagItem(static_cast<SlaveExtendMenu*>(user)->slots[n - 1]) : nullptr;
  if (item) item->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool SlaveExtendMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  const int n = NumberAfter(c, "item", 1, 4);
  Item* item = n > 0 ? si::BagItem(static_cast<SlaveExtendMenu*>(user)->slots[n - 1]) : nullptr;
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}
