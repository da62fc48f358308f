/*
 * Lets the player put one item and an optional protection stone in slots, confirm the price, and
 * sends the server a request to raise the item's level after a timed bar. A drop only leaves a
 * serial in the bag panel; Update hands it to Pick, which takes the item out of the bag list, and
 * this window holds it until ReturnEquipment or ReturnStone gives it back. The start button runs
 * Validate and opens a box, whose answer Update polls to start the bar; the bar's end sends the
 * request. The reply comes in through OnPacket, which refills the stone and lets Continue start
 * the next round while target lies above the level reached.
 */
#include "client/src/windows/forge/DemonPowMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/data/IniKeyMap.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {

constexpr uint8_t kDemonMain = 127;
const char* const kWorking = "正在魔化,请等待...";
forge::DoubleClick g_click;  // the window's three slots

// Falls back to a lookup by id, narrowed to 16 bits, when the item carries no template pointer.
// Callers must still expect null.
const ItemTemplate* DemonTemplateOf(const Item* item) {
  return !item ? nullptr : item->m_template ? item->m_template : FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
}

int LevelOf(const Item* item) { return item ? item->m_demonLevel : 0; }

// Compares pointers, not serials. Pick relies on it so that only an item lying in the bag's cells
// is taken out.
bool DemonInCells(ItemList* list, const Item* item) {
  if (!list || !list->m_slots || !item) return false;
  for (int i = 0; i < list->m_slots->GetCount(); ++i)
    if (list->m_slots->GetAt(i) == item) return true;
  return false;
}

// A copy of the records the tooltip shows; the preview never enters a list.
Item* CopyItem(const Item* from) {
  Item* to = Item::Create();
  to->m_dura = from->m_dura;
  to->m_maxDura = from->m_maxDura;
  to->m_serial = from->m_serial;
  to->m_place = from->m_place;
  to->m_slot = from->m_slot;
  to->m_count = from->m_count;
  to->m_templateId = from->m_templateId;
  to->m_template = from->m_template;
  to->m_attrKind = from->m_attrKind;
  // Duplicates one fixed-size block, and an absent block stays absent. The copy owns its memory,
  // so freeing the preview leaves the equipment's data untouched.
  auto bytes = [](const std::unique_ptr<uint8_t[]>& src, size_t n) {
    std::unique_ptr<uint8_t[]> out;
    if (src) {
      out.reset(new uint8_t[n]);
      std::memcpy(out.get(), src.get(), n);
    }
    return out;
  };
  to->m_attributes = bytes(from->m_attributes, kItemAttributeKept);
  to->m_bind = bytes(from->m_bind, kItemBindSize);
  to->m_identified = bytes(from->m_identified, kAttributeBlockSize);
  to->m_engraving = bytes(from->m_engraving, kEngravingSize);
  if (from->m_aura) {
    to->m_aura.reset(new ItemAura());
    to->m_aura->CopyFrom(*from->m_aura);
  }
  if (from->m_sockets) to->m_sockets.reset(new GemSockets(*from->m_sockets));
  if (from->m_trump) to->m_trump.reset(new TrumpInfo(*from->m_trump));
  to->m_demonLevel = from->m_demonLevel;
  return to;
}

}  // namespace

bool DemonPowMenu::IsDemonizable(const Item* item) {
  const ItemTemplate* t = DemonTemplateOf(item);
  if (!t) return false;
  switch (t->Type) {
    // Pick tests the same six types but not flag 22, so a flagged item can enter the slot and is
    // turned down by Validate at the start click.
    case 1: case 2: case 5: case 6: case 22: case 42: return item->GetFlag(22) == 0;
    default: return false;
  }
}

bool DemonPowMenu::IsProtectStone(const Item* item) const {
  if (!item) return false;
  const uint32_t id = item->m_templateId;
  if (id == kProtectStone || id == kBlessedStone) return true;
  if (!stoneEffect) return false;
  // The first mohua_s entry equal to the id decides, and later duplicates are not looked at. Only
  // the low byte of its mohua_l value counts: 1 accepts the stone, while 0 or 256 refuses it.
  for (int n = 1; n <= 100; ++n) {
    char key[24];
    std::snprintf(key, sizeof key, "mohua_s%d", n);
    if (static_cast<uint32_t>(stoneEffect->GetInt(key, 0)) != id) continue;
    std::snprintf(key, sizeof key, "mohua_l%d", n);
    return (stoneEffect->GetInt(key, 0) & 0xFF) != 0;
  }
  return false;
}

int DemonPowMenu::GetCost() const {
  const ItemTemplate* t = DemonTemplateOf(equipment);
  if (!t) return 0;
  // Stays at 2.5 for any ItemColor outside 0 to 4. With AddAttrib[8] at 10, a rate of 100 and
  // colour 3, the cost is 10 x 5 x 100 x 1.625 = 8125.
  double factor = 2.5;
  switch (t->ItemColor) {
    case 0: factor = 0.5; break;
    case 1: factor = 1.0; break;
    case 2: factor = 1.25; break;
    case 3: factor = 1.625; break;
    case 4: factor = 2.0; break;
    default: break;
  }
  const double rate = g_character ? g_character->serverFactors[2] : 100;
  return static_cast<int>(static_cast<double>(t->AddAttrib[8]) * 5.0 * rate * factor);
}

void DemonPowMenu::Build() {
  stoneEffect = new IniKeyMap("StoneEffect.txt");
  if (form) {
    for (const char* n : {"mainbit", "UpWnd"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnEquipmentSlot, this);
    if (Component* c = form->GetComponent("boxprotect")) c->SetEventCallback(OnStoneSlot, this);
    // "upmainbit" gets drawing and a tip but no event callback, so the preview can be looked at
    // but not dropped on or clicked out.
    for (const char* n : {"mainbit", "upmainbit", "boxprotect"})
      if (Component* c = form->GetComponent(n)) {
        c->SetDrawCallback(DrawSlot, this);
        c->SetTipCallback(SlotTip, this);
      }
    for (const char* n : {"start", "esc"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
    if (Component* c = form->GetComponent("upmsg")) c->SetDrawCallback(DrawMessage, this);
    if (Component* c = form->GetComponent("autoprotect")) autoProtect = new CheckButton(c);
    if (Component* c = form->GetComponent("advstone")) advStone = new CheckButton(c);
  }
  strip.Bind(form, {35068, kAdvancedStone, 0, 0});
  progress.Build(form, 3000, false);
  message.clear();
  forge::LockOn(form);
}

DemonPowMenu::~DemonPowMenu() {
  ReturnEquipment();
  ReturnStone();
  forge::DropBox(box);
  strip.Free();
  progress.Free();
  // Build gave the components this object as their callback argument, so the hooks must go before
  // the object does.
  if (form) ReleaseFormHooks(form, this);
  delete autoProtect;
  delete advStone;
  delete stoneEffect;
  // Freed by the holder after its own close, or with all its windows: the
  // server hears of it (once more after a close).
  if (closed || freeingAll) hud::Send(kDemonMain, 4, nullptr, 0);
  forge::Unlock();
}

void DemonPowMenu::BuildPreview() {
  if (preview) Item::Free(preview);
  preview = nullptr;
  if (!equipment) return;
  preview = CopyItem(equipment);
  // CopyItem has already copied the present level; this puts the preview one above it, so
  // equipment at 5 is shown at 6.
  preview->m_demonLevel = equipment->m_demonLevel + 1;
}

// The preview goes with the equipment it was copied from. Clearing both pointers makes a second
// call harmless, which matters because Close and the destructor both end up here.
void DemonPowMenu::ReturnEquipment() {
  if (preview) Item::Free(preview);
  preview = nullptr;
  if (equipment) forge::GiveBack(forge::PrimaryList(), equipment, false);
  equipment = nullptr;
}

void DemonPowMenu::ReturnStone() {
  if (stone) forge::GiveBack(forge::PrimaryList(), stone, false);
  stone = nullptr;
}

bool DemonPowMenu::ReturnItem() {
  ReturnEquipment();
  ReturnStone();
  return true;
}

void DemonPowMenu::Close() {
  // Makes the next Update return false, and tells the destructor that the window was closed.
  closed = true;
  ReturnItem();
  if (form) form->Close(true);
  hud::Send(kDemonMain, 4, nullptr, 0);
  forge::Unlock();
}

void DemonPowMenu::NoteLevel(const Item* item) {
  // Index 1 is the one the constructor passes to ForgeWindow. Only the preview is changed, and
  // only if the very same item object is in the slot.
  auto* w = dynamic_cast<DemonPowMenu*>(ForgeWindowAt(1));
  if (w && item && w->equipment == item && w->preview) w->preview->m_demonLevel = item->m_demonLevel + 1;
}

void DemonPowMenu::RefreshMessage() {
  if (progress.running) {
    message = kWorking;
  } else if (equipment) {
    char text[128];
    // The stone count is the level being tried for: an item at level 4 needs 5, the same number
    // Validate asks for.
    std::snprintf(text, sizeof text, "需要金钱:%d\n需要魔石:%d个", GetCost(), LevelOf(equipment) + 1);
    message = text;
  } else {
    message = "请放入要魔化的装备";
  }
}

// Sorts an item by what it is, not by the slot it was dropped on: protection stones are tested
// first, everything else is treated as equipment. A refused item stays in the bag and the slots
// keep what they hold.
void DemonPowMenu::Pick(Item* item) {
  ItemList* bagList = forge::PrimaryList();
  if (!item || !DemonInCells(bagList, item)) return;
  if (IsProtectStone(item)) {
    ReturnStone();
    forge::TakeOut(bagList, item, false);
    stone = item;
    return;
  }
  const ItemTemplate* t = DemonTemplateOf(item);
  const int type = t ? t->Type : 0;
  if (type != 1 && type != 2 && type != 5 && type != 6 && type != 22 && type != 42) {
    message = "只有武器,副手,护腕,鞋子,法宝\n才能够魔化";
    return;
  }
  if (LevelOf(item) >= kMaxLevel) {
    message = "物品已经升满18级,\n无法再进行魔化";
    return;
  }
  // The earlier equipment goes back before the pointer is overwritten; otherwise it would be in
  // neither the bag nor the slot.
  ReturnEquipment();
  forge::TakeOut(bagList, item, false);
  equipment = item;
  BuildPreview();
  name = t && t->Name ? t->Name : "";
  RefreshMessage();
}

// Runs at the start click and again before each repeat, since money and stones may have changed in
// between. It can empty the stone slot as well as set the message.
bool DemonPowMenu::Validate() {
  if (!equipment) {
    message = "请放入要魔化的物品";
    return false;
  }
  if (!IsDemonizable(equipment)) {
    message = "该物品不能进行魔化";
    return false;
  }
  const int level = LevelOf(equipment);
  if (level >= kMaxLevel) {
    message = "物品已经升满18级,\n无法再进行魔化";
    return false;
  }
  if (stone) {
    if (!IsProtectStone(stone)) return false;
    // The level tested is the one before the operation: going from 15 to 16 refuses the blessed
    // stone, going from 16 to 17 requires it. A stone that doesn't fit goes back to the bag.
    if (stone->m_templateId == kBlessedStone && level < 16) {
      message = "魔化神佑石只可用于16及以上";
      ReturnStone();
      return false;
    }
    if (stone->m_templateId != kBlessedStone && level >= 16) {
      message = "16及以上只可用魔化神佑石";
      ReturnStone();
      return false;
    }
  }
  ItemList* bagList = forge::PrimaryList();
  if (!bagList || GetCost() > bagList->m_money) {
    message = "金钱不足";
    return false;
  }
  const uint32_t demon = advStone && advStone->checked ? kAdvancedStone : kDemonStone;
  if (!bagList->m_slots || bagList->m_slots->CountByTemplate(demon) < level + 1) {
    message = "强化魔石不足";
    return false;
  }
  return true;
}

void DemonPowMenu::StartClick() {
  // confirmPending keeps a second click from opening another box while the first waits for its
  // answer.
  if (progress.running || confirmPending || !Validate()) return;
  confirmPending = true;
  forge::Unlock();
  const int level = LevelOf(equipment) + 1;
  char text[512];
  std::snprintf(text, sizeof text, "魔化%s到%d级,需要%d金钱,%d个魔石", name.c_str(), level, GetCost(), level);
  forge::DropBox(box);
  box = MsgBox::Create("确定魔化", text, 2, 0);
}

void DemonPowMenu::CancelClick() {
  // Both slots are emptied even while the bar runs. Stopping the bar below keeps it from
  // finishing, and SendRequest sends nothing without equipment.
  ReturnItem();
  message = "魔化已经取消";
  confirmPending = false;
  if (progress.running) {
    progress.Stop();
    message = "魔化已经取消";
  }
}

void DemonPowMenu::SendRequest() {
  if (!equipment) return;
  // Bytes 0-3 hold the equipment's serial, 4-7 the protection stone's or 0 for none, and byte 8 is
  // 1 for advanced demon stones. The demon stones themselves are not listed.
  uint8_t payload[9] = {};
  PutU32(payload, equipment->m_serial);
  PutU32(payload + 4, stone ? stone->m_serial : 0);
  payload[8] = advStone && advStone->checked ? 1 : 0;
  hud::Send(kDemonMain, 1, payload, sizeof payload);
}

bool DemonPowMenu::Update() {
  if (closed) return false;
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    // Items are not exchanged while the bar runs, because SendRequest reads the slots at its end.
    // The serial is cleared either way, so such a drop is discarded, not postponed.
    if (!progress.running) {
      ItemList* list = forge::PrimaryList();
      Pick(list ? list->FindBySerial(bag->pendingSerial) : nullptr);
    }
    bag->pendingSerial = BagMenu::kNone;
  }
  if (box && box->GetResult() != -1) {
    const int answer = forge::PollBox(box);
    if (form) form->Open(false);
    if (answer == 0) {
      forge::LockOn(form);
      // Result boxes from OnSuccess and OnFailure are answered here too; with confirmPending false
      // they don't start the bar.
      if (confirmPending) {
        progress.Start();
        confirmPending = false;
        message = kWorking;
        Component* dest = form ? form->GetComponent("lvdest") : nullptr;
        // A missing or empty field gives -1, meaning a single operation. Text that isn't a number
        // reads as 0, which no level lies below, so it doesn't repeat either; 25 is cut to 18.
        target = dest && dest->caption && *dest->caption ? std::atoi(dest->caption) : -1;
        if (target > kMaxLevel) target = kMaxLevel;
      }
    } else if (answer == 1) {
      confirmPending = false;
      message = "魔化升级";
    }
  }
  if (progress.Tick()) SendRequest();
  if (bag) bag->lockIcon.Refresh();
  strip.Update();
  return true;
}

void DemonPowMenu::RefillStone() {
  if (!stone) return;
  Item* old = stone;
  Item* next = nullptr;
  ItemList* bagList = forge::PrimaryList();
  // The replacement is chosen before the old stone goes back, so the search can't pick the old one
  // again. If automatic refill is on and finds none, target is cleared and the repetition ends.
  if (autoProtect && autoProtect->checked && bagList && bagList->m_slots) {
    // The first one of that template still in the bag's cells.
    for (int i = 0; i < bagList->m_slots->GetCount() && !next; ++i) {
      Item* it = bagList->m_slots->GetAt(i);
      if (it && it != old && it->m_templateId == old->m_templateId) next = it;
    }
    if (!next) target = -1;
  }
  ReturnStone();
  if (next) {
    forge::TakeOut(bagList, next, false);
    stone = next;
  }
}

bool DemonPowMenu::Continue(int level) {
  // With target 12, level 11 goes on and level 12 stops. A repeat needs no new confirmation: it
  // restarts the bar, and Update sends the next request when that ends.
  if (target < 0 || level >= target) return false;
  if (!Validate()) {
    target = -1;
    return false;
  }
  forge::LockOn(form);
  progress.Start();
  confirmPending = false;
  message = kWorking;
  return true;
}

void DemonPowMenu::OnSuccess() {
  // Must come before Continue, because it may clear target and because Validate checks the stone
  // now in the slot.
  RefillStone();
  forge::DropBox(box);
  progress.Stop();
  forge::Unlock();
  const int level = LevelOf(equipment);
  // The level the item holds may still be the old one: the next operation
  // starts from the level reached.
  if (Continue(level + 1)) return;
  char text[512];
  std::snprintf(text, sizeof text, "物品: %s 魔化成功\n 当前魔化等级为: %d", name.c_str(), level + 1);
  box = MsgBox::Create("魔化成功", text, 1, 0);
  // An item seen at 17 has just reached 18, so it leaves the window.
  if (level + 1 >= kMaxLevel) {
    ReturnEquipment();
    RefreshMessage();
  }
}

void DemonPowMenu::OnFailure() {
  RefillStone();
  forge::DropBox(box);
  progress.Stop();
  forge::Unlock();
  // A failed attempt repeats from the level the item now holds. At level 7 the box names +8 as the
  // failed step.
  const int level = LevelOf(equipment);
  if (Continue(level)) return;
  char text[512];
  std::snprintf(text, sizeof text, "物品: %s 魔化 +%d 失败", name.c_str(), level + 1);
  box = MsgBox::Create("魔化失败", text, 1, 0);
}

bool DemonPowMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize || FrameMain(frame) != kDemonMain || FrameSub(frame) != 3) return false;
  // An empty body gives -1 and is handled like an unknown code.
  const int code = size > kFrameHeaderSize ? frame[kFrameHeaderSize] : -1;
  CScript* script = CScript::Instance();
  // Cleared before the handlers run, since Continue may start the bar again for the next round.
  progress.running = false;
  confirmPending = false;
  if (code == 0) {
    OnSuccess();
    message = "魔化成功";
    if (script) script->OnMohuaSuc();
    return true;
  }
  if (code == 1) {
    // Set before OnFailure so that its Continue can replace it with the working text.
    message = "魔化失败";
    OnFailure();
  } else {
    message = code == 3 ? "失败--原因比较多" : "魔化失败--不知道原因";
    // Any other code refills the stone but neither repeats nor opens a box.
    RefillStone();
  }
  if (script) script->OnMohuaFail();
  return true;
}

void DemonPowMenu::SlotEvent(ComponentEvent* e, bool stoneSlot) {
  if (!e) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    // Only the serial is noted here; Update does the move on its next pass. The slot doesn't
    // matter for a drop, only for the double click that takes an item out.
    if (g_dragItem.dragging && g_dragItem.kind == 1 && !progress.running && bag)
      bag->pendingSerial = static_cast<uint32_t>(g_dragItem.sourceId);
    DragItem::Clear();
    DragItem::ClearTarget();
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || progress.running) return;
  if (!g_click.Click(forge::Now())) return;
  if (stoneSlot) {
    ReturnStone();
  } else {
    ReturnEquipment();
    RefreshMessage();
  }
}

void DemonPowMenu::OnEquipmentSlot(ComponentEvent* e, void* user) { static_cast<DemonPowMenu*>(user)->SlotEvent(e, false); }
void DemonPowMenu::OnStoneSlot(ComponentEvent* e, void* user) { static_cast<DemonPowMenu*>(user)->SlotEvent(e, true); }

void DemonPowMenu::OnButton(ComponentEvent* e, void* user) {
  if (!e || !e->component || !e->component->name) return;
  auto* w = static_cast<DemonPowMenu*>(user);
  if (!std::strcmp(e->component->name, "start")) {
    if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) w->StartClick();
  } else if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    w->CancelClick();
  }
}

namespace {
Item* SlotItem(DemonPowMenu* w, const Component* c) {
  if (!c || !c->name) return nullptr;
  if (!std::strcmp(c->name, "mainbit")) return w->equipment;
  if (!std::strcmp(c->name, "upmainbit")) return w->preview;
  if (!std::strcmp(c->name, "boxprotect")) return w->stone;
  return nullptr;
}
}  // namespace

void DemonPowMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  const int x = formX + c->x, y = formY + c->y;
  DrawSelectFrame(x, y, 6, 255);
  if (Item* item = SlotItem(static_cast<DemonPowMenu*>(user), c)) item->DrawIcon(x, y, 256, c->width, c->height, false);
}

bool DemonPowMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  Item* item = SlotItem(static_cast<DemonPowMenu*>(user), c);
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

void DemonPowMenu::DrawMessage(Component* c, int formX, int formY, int, void* user) {
  Font* font = g_smallFont;
  if (!font || !c) return;
  // The small font is shared, so its colour is put back after drawing.
  const uint16_t colour = font->color;
  font->color = g_pixelOps ? g_pixelOps->MakeColor(51, 51, 51) : colour;
  DrawText(font, formX + c->x, formY + c->y, 0, "%s", static_cast<DemonPowMenu*>(user)->message.c_str());
  font->color = colour;
}
