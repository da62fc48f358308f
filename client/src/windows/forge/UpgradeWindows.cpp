/*
 * Runs star and sun upgrades of one piece of equipment, from filling the slots to reporting the
 * server's answer. A dropped item travels as a serial through bag->pendingSerial to Update, where
 * Pick makes it the equipment or reserves one unit of it for a material slot. The start button
 * validates the slots and opens a confirm box; Update reads the answer, runs the bar and sends the
 * request when the bar ends. OnPacket takes the result, and AfterResult shows it or begins the
 * next operation while a target level is unmet. The two subclasses supply validation and texts.
 */
#include "client/src/windows/forge/UpgradeWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace upgrade {

const int kStarRates[10] = {10000, 9000, 7500, 4500, 3500, 2500, 800, 600, 400, 10};
const int kSunRates[10] = {10000, 4000, 3500, 1500, 4000, 3000, 1000, 2000, 500, 200};

int LevelOf(const Item* item) {
  return item && item->m_attributes && item->m_attrKind == 2 ? item->m_attributes[0] : 0;
}

int GemKindOf(const Item* item) {
  // Without a record the item has taken no gems yet: no restriction.
  return item && item->m_attributes && item->m_attrKind == 2 ? item->m_attributes[44] : 255;
}

int GradeOf(const ItemTemplate* t) { return t ? t->AddAttrib[8] : 0; }

// The table has to stay in descending order, since the first threshold not above r wins: 6000
// skips 9500 to 6500 and stops at 4500. Rates below 500, such as 400, fall through to the last
// text.
const char* RateWords(int r) {
  static const struct {
    int from;
    const char* words;
  } kWords[] = {{9500, "成功率: 极高"}, {8500, "成功率: 很高"}, {7500, "成功率: 较高"}, {6500, "成功率: 高"},
                {4500, "成功率: 中"},   {3500, "成功率: 低"},   {2500, "成功率: 较低"}, {1500, "成功率: 很低"},
                {500, "成功率: 极低"}};
  for (const auto& w : kWords)
    if (r >= w.from) return w.words;
  return "成功率: 微乎其微";
}

// Types 13 and 46 trade places between the windows: 13 is the gem (12) for stars and unusable (14)
// for suns, 46 the reverse. Type 23 becomes 2, which Pick ignores without a message, and unlisted
// types end as unusable.
int Category(int type, bool sun) {
  if (type == 1) return 0;
  if (type == 2) return 1;
  if (type >= 3 && type <= 9) return type;
  switch (type) {
    case 24: return 10;
    case 20: case 45: return 11;
    case 13: return sun ? 14 : 12;
    case 46: return sun ? 12 : 14;
    case 22: return 13;
    case 23: return 2;
    case 39: return 15;
    case 42: return 16;
    default: return 14;
  }
}

// Categories 0 to 11 use the bit of their own number, except 2, whose bit serves category 13
// instead. Both CheckGem methods read -1 as "the gem does not fit", so it must be tested before
// shifting.
int CategoryBit(int category) {
  if (category >= 0 && category <= 11 && category != 2) return category;
  if (category == 13) return 2;
  if (category == 15) return 17;
  if (category == 16) return 18;
  return -1;
}

}  // namespace upgrade

namespace {

forge::DoubleClick g_starClick;  // upgradeMenu's slots
forge::DoubleClick g_sunClick;   // ItemLevelUp2Menu's slots
const char* const kIntro = "该升级属定向升级:\n装备加强,提升攻防";
const char* const kUpgradeWorking = "正在升级,请等待...";

const ItemTemplate* UpgradeTemplateOf(const Item* item) {
  return !item ? nullptr : item->m_template ? item->m_template : FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
}


// For gems and stones ReadyTime is read as a set of flag bits. The unsigned type keeps the shifts
// in CheckGem well defined when the top bit is set.
uint32_t Flags(const ItemTemplate* t) { return t ? static_cast<uint32_t>(t->ReadyTime) : 0; }

// Translates a result of UpgradeMenu::CheckGem into a code that Validate returns and CodeText
// words. Results 1 and 4 both mean the item is accepted and become 0.
int MapCheck(int code) {
  switch (code) {
    case 0: return 3;
    case 3: return 7;
    case 6: return 9;
    case 7: return 10;
    case 8: return 12;
    default: return 0;
  }
}

}  // namespace

// ---- shared

Item* UpgradeWindow::Find(uint32_t serial) const {
  // Slots keep serials, not pointers, and look the item up at each use, so an item that has left
  // the list shows up as null. Serial 0 marks an empty slot.
  ItemList* list = forge::ActiveList();
  return serial && list ? list->FindBySerial(serial) : nullptr;
}

void UpgradeWindow::Build() {
  if (form) {
    for (const char* n : {"up", "up1", "up2", "up3", "save1", "save2", "save3", "save4"}) {
      // The sun window has stoneCount 0, so its "save" components get no callbacks.
      if (!sun_ || std::strncmp(n, "save", 4) != 0)
        if (Component* c = form->GetComponent(n)) {
          c->SetEventCallback(OnSlot, this);
          c->SetDrawCallback(DrawSlot, this);
          c->SetTipCallback(SlotTip, this);
        }
    }
    // The window background shares OnSlot so that an item may be dropped anywhere on it. Clicks
    // there do nothing, because SlotOf finds neither a slot nor the equipment for that name.
    if (Component* c = form->GetComponent("UpWnd")) c->SetEventCallback(OnSlot, this);
    for (const char* n : {"start", "esc", "quxiaoshengji"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
    if (Component* c = form->GetComponent("upmsg")) c->SetDrawCallback(DrawMessage, this);
    if (Component* c = form->GetComponent("eff")) c->SetDrawCallback(DrawEffect, this);
    effect.Load("DB_UPITEM_EFF.spr", false);
    if (Component* c = form->GetComponent("combo")) combo = new CheckButton(c);
  }
  progress.Build(form, 3000, false);
  message = kIntro;
  if (sun_) strip.Bind(form, {43176, 0, 0, 0}, true);
  else strip.Bind(form, {43160, 43200, 43159, 43158});
  forge::LockOn(form);
}

// After Close the first two calls find zeroed slots and no equipment; after Dismiss they do the
// real work of giving the items back. Callbacks registered in Build hold this object's address, so
// the form hooks are released before the object is gone.
UpgradeWindow::~UpgradeWindow() {
  ReleaseMaterials();
  ReturnItem();
  forge::DropBox(box);
  strip.Free();
  progress.Free();
  if (form) ReleaseFormHooks(form, this);
  delete combo;
  // Ended by the holder (after the close, or with all its windows): the
  // server hears that the window was closed; not when another forging window
  // takes its place.
  if (closed || freeingAll) hud::Send(main_, 4, nullptr, 0);
  forge::Unlock();
}

bool UpgradeWindow::ReturnItem() {
  // Must come first: it drops a pointer that no longer matches the list, so that GiveBack is not
  // handed an item the list has lost.
  CheckHeld();
  if (equipment) forge::GiveBack(forge::ActiveList(), equipment, false);
  equipment = nullptr;
  return true;
}

// The lookup needs the serial, so the unit is released before the slot is zeroed. An empty slot
// passes null to forge::Release, which therefore has to accept it.
void UpgradeWindow::ClearSlot(uint32_t& slot) {
  forge::Release(Find(slot));
  slot = 0;
}

void UpgradeWindow::ReleaseMaterials() {
  for (uint32_t& g : gems) ClearSlot(g);
  for (int i = 0; i < stoneCount; ++i) ClearSlot(stones[i]);
}

// Setting closed makes the next Update return false and makes the destructor tell the server.
void UpgradeWindow::Close() {
  closed = true;
  ReleaseMaterials();
  ReturnItem();
  if (form) form->Close(true);
  forge::Unlock();
}

// Leaves closed unset and the items in place; the destructor returns them, and sends the close
// message only when freeingAll is set.
void UpgradeWindow::Dismiss() {
  if (form) form->Close(true);
  forge::Unlock();
}

int UpgradeWindow::CategoryOf(const Item* item) const {
  const ItemTemplate* t = UpgradeTemplateOf(item);
  if (!t) return kUnusable;
  // A stackable item counts as used up once its units are all reserved: a stack of 3 with 3 held
  // is unusable, with 2 held it can still fill one more slot.
  if (t->CanDup && item->m_heldCount >= item->m_count) return kUnusable;
  return upgrade::Category(t->Type, sun_);
}

// Sorts an item by category: equipment replaces the current piece, while gems and stones go to a
// material slot. Update calls this only while the bar is not running.
void UpgradeWindow::Pick(Item* item) {
  if (!item) return;
  const int category = CategoryOf(item);
  if (category == 2) return;
  if (category == kUnusable) {
    message = "该物品不可用于升级";
    return;
  }
  if (category != kGem) {
    const int level = upgrade::LevelOf(item);
    // The level limits split the work between the windows: stars accept levels 0 to 9, suns 10 to
    // 19. A piece at level 10 is refused by the first and accepted by the second.
    if (!sun_ && level >= 10) {
      message = "物品已经升满十星,\n无法再进行升级";
      return;
    }
    if (sun_ && level < 10) {
      message = "该装备没有提升到十星，\n不可提升太阳等级";
      return;
    }
    if (sun_ && level >= 20) {
      message = "该装备已经提升到顶级，\n不可再提升";
      return;
    }
    // The former piece goes back before the new one is taken, since equipment holds a single
    // pointer. The checks above come earlier so that a refused item leaves the current piece in
    // place.
    ReturnItem();
    forge::TakeOut(forge::ActiveList(), item, false);
    equipment = item;
    // Kept apart from the pointer so that CheckHeld can look the item up without touching memory
    // that may no longer belong to it.
    equipmentSerial = item->m_serial;
    shown = level;
    const ItemTemplate* t = UpgradeTemplateOf(item);
    name = t && t->Name ? t->Name : "";
    message = kIntro;
    RefreshMessage();
    return;
  }
  const uint32_t flags = Flags(UpgradeTemplateOf(item));
  uint32_t* slot = nullptr;
  // The order matters for an item with both kinds of flag: 0x3000 is tested first and wins the
  // fourth stone slot. A new stone replaces the one in its slot, whereas a plain gem needs a free
  // place among the three.
  if (!sun_ && (flags & 0x3000)) slot = &stones[3];
  else if (!sun_ && (flags & 0x8000)) slot = &stones[0];
  if (slot) {
    ClearSlot(*slot);
  } else {
    for (uint32_t& g : gems)
      if (!g) {
        slot = &g;
        break;
      }
    if (!slot) {
      message = "宝石没有空余位置";
      return;
    }
  }
  // Each slot reserves one unit. Three gems from the same stack thus store the same serial three
  // times and hold three units. Reserving without storing the serial would leave a unit that
  // ClearSlot cannot release.
  forge::Reserve(item);
  *slot = item->m_serial;
  RefreshMessage();
}

// Suns use the table alone. For stars, the stones add their template's MaxDura to the base, and
// the sum is held within 0 to 10000: at level 3, a stone with MaxDura 1500 gives 4500 + 1500 =
// 6000. Stones that can't be found add nothing.
int UpgradeWindow::Rate() const {
  const int level = upgrade::LevelOf(equipment);
  int rate = 0;
  if (sun_) return level >= 10 && level < 20 ? upgrade::kSunRates[level - 10] : 0;
  if (level >= 0 && level < 10) rate = upgrade::kStarRates[level];
  for (int i = 0; i < stoneCount; ++i)
    if (const ItemTemplate* t = UpgradeTemplateOf(Find(stones[i]))) rate += t->MaxDura;
  return std::clamp(rate, 0, 10000);
}

// The first condition that applies decides the text: running bar, missing equipment, no gem at
// all, then the rate. One gem is enough to show a rate, although Validate asks for three. Types 20
// and 45 get their own note whatever their level.
void UpgradeWindow::RefreshMessage() {
  if (progress.running) {
    message = kUpgradeWorking;
    return;
  }
  if (!equipment) {
    message = "请放入要升级的装备";
    return;
  }
  if (!gems[0] && !gems[1] && !gems[2]) {
    message = "请放入宝石";
    return;
  }
  message = upgrade::RateWords(Rate());
  const ItemTemplate* t = UpgradeTemplateOf(equipment);
  const int type = t ? t->Type : 0;
  const int level = upgrade::LevelOf(equipment);
  if (type == 20 || type == 45) {
    message += "\n升级坐骑失败后不会降星";
  } else if (!sun_ && level == 7) {
    message += "\n升8星不可放入幸运石\n升级成功后额外增加3%效果";
  } else if (!sun_ && level == 8) {
    message += "\n升9星不可放入幸运石, 成功可额外增加3%效果如\n果不放入星辰宝石, 失败后将取消8星的额外效果\n并降为6星及6星时效果";
  } else if (!sun_ && level == 9) {
    message += "\n升10星不可放入幸运石, 成功可额外增加10%效果\n如果不放入星辰宝石,失败后将取消8星和9星的额\n外效果，并降为7星及7星时效果";
  }
}

// Compares template ids, not serials, so the three gems may come from one stack or from several.
// On a result of 2 the out array may be only partly filled; callers must not use it then.
int UpgradeWindow::CheckThreeGems(Item* out[3]) const {
  for (int i = 0; i < 3; ++i) {
    if (!gems[i] || !(out[i] = Find(gems[i]))) return 2;
  }
  if (out[0]->m_templateId != out[1]->m_templateId || out[0]->m_templateId != out[2]->m_templateId) return 2;
  return 0;
}

void UpgradeWindow::StartClick() {
  // confirmPending blocks a second click while the question is open; Update clears it when an
  // answer of 0 or 1 arrives.
  if (progress.running || confirmPending) return;
  const int code = Validate();
  if (code) {
    // A code without a text leaves the old message standing.
    if (const char* text = CodeText(code)) message = text;
    return;
  }
  confirmPending = true;
  forge::Unlock();
  char text[512];
  forge::DropBox(box);
  box = MsgBox::Create("确定升级", Question(text, sizeof text), 2, 0);
}

void UpgradeWindow::AutoClick() {
  // The ticked combo makes Refill fill the slots again after a result. Without it the slots are
  // emptied, Validate fails and no further operation starts.
  if (combo) combo->checked = 1;
  StartClick();
}

// The request is sent only when Tick reports the end of the bar, so stopping the bar before that
// sends nothing. Clearing target also ends a series; the items stay in their slots.
void UpgradeWindow::CancelClick() {
  if (!progress.running) return;
  progress.Stop();
  target = -1;
}

void UpgradeWindow::SendRequest() {
  if (!equipment) return;
  // Layout: equipment serial (4 bytes), number of materials (1), their serials (4 each), then 4
  // bytes left at zero. Three gems and one stone give n = 4 and a length of 9 + 16 = 25; the
  // buffer has room for all seven slots.
  uint8_t payload[5 + 4 * 7 + 4] = {};
  PutU32(payload, equipment->m_serial);
  int n = 0;
  auto add = [&](uint32_t serial) {
    // Serials whose item is gone are skipped, so the entries stay packed and the count matches
    // what was written.
    if (serial && Find(serial)) PutU32(payload + 5 + 4 * n++, serial);
  };
  for (uint32_t g : gems) add(g);
  for (int i = 0; i < stoneCount; ++i) add(stones[i]);
  payload[4] = static_cast<uint8_t>(n);
  hud::Send(main_, 1, payload, static_cast<uint16_t>(9 + 4 * n));
}

void UpgradeWindow::CheckHeld() {
  // The server may have replaced or removed the item meanwhile.
  ItemList* list = forge::ActiveList();
  // Compares addresses only and does not read through equipment, which may point to a removed
  // item. Other code relies on this check having run before it uses the pointer.
  if (equipment && (!list || list->FindBySerial(equipmentSerial) != equipment)) equipment = nullptr;
}

bool UpgradeWindow::Update() {
  if (closed) return false;
  CheckHeld();
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    // A drop that arrives while the bar runs is discarded, not kept for later, so the materials
    // can't change under a running operation.
    if (!progress.running) Pick(Find(bag->pendingSerial));
    bag->pendingSerial = BagMenu::kNone;
  }
  if (box && box->GetResult() != -1) {
    const int answer = forge::PollBox(box);
    if (form) form->Open(false);
    // The result box opened by AfterResult is answered here too. confirmPending is false by then,
    // so an answer of 0 only opens the form again and starts no operation.
    if (answer == 0 && confirmPending) {
      message = kUpgradeWorking;
      progress.Start();
      confirmPending = false;
      Component* dest = form ? form->GetComponent("lvdest") : nullptr;
      // An empty caption means a single operation. The sun window adds 10 to the number, so a
      // caption of 5 becomes level 15, while the star window takes it unchanged.
      target = dest && dest->caption && *dest->caption ? TargetFromCaption(std::atoi(dest->caption)) : -1;
    } else if (answer == 1) {
      confirmPending = false;
      message = kIntro;
    }
  }
  Component* start = form ? form->GetComponent("start") : nullptr;
  if (progress.running) {
    if (start) start->SetEnable(false);
    lastProgressFrame = forge::Now();
    if (progress.Tick()) SendRequest();
  } else {
    progress.Tick();
    // The start button stays disabled until 500 units of forge::Now() have passed since the bar
    // was last seen running.
    if (start && forge::Now() - lastProgressFrame >= 500) start->SetEnable(true);
  }
  if (bag) bag->lockIcon.Refresh();
  strip.Update();
  return true;
}

// Prepares the slots for another operation, after AfterResult has released the gem units. Material
// that can't be replaced sets target to -1, which ends the series.
void UpgradeWindow::Refill() {
  if (!combo || !combo->checked) {
    ReleaseMaterials();
    return;
  }
  ItemList* list = forge::ActiveList();
  for (uint32_t& g : gems) {
    if (!g) continue;
    Item* item = Find(g);
    if (!item) {
      g = 0;
      target = -1;
      continue;
    }
    // With more than 3 free units the slot stays on its stack and reserves again. Otherwise it
    // moves to the first other stack of the same template that has a free unit, or becomes empty.
    if (item->m_count - item->m_heldCount > 3) {
      forge::Reserve(item);
      continue;
    }
    Item* other = nullptr;
    // Next takes no argument, so the list itself holds the position of this walk. Starting another
    // walk inside the loop would disturb it; the reservation waits until after the break.
    for (Item* it = list ? list->First() : nullptr; it; it = list->Next())
      if (it != item && it->m_templateId == item->m_templateId && it->m_heldCount < it->m_count) {
        other = it;
        break;
      }
    if (other) {
      forge::Reserve(other);
      g = other->m_serial;
    } else {
      g = 0;
      target = -1;
    }
  }
  for (int i = 0; i < stoneCount; ++i) {
    if (!stones[i]) continue;
    Item* item = Find(stones[i]);
    if (!item || item->m_heldCount >= item->m_count) target = -1;
    // AfterResult releases only the gems, so a stone normally still holds its unit and must not be
    // reserved twice.
    if (item && item->m_heldCount < 1) forge::Reserve(item);
  }
  message = kIntro;
  RefreshMessage();
}

// Refill has to run before Validate, which needs the new gems in their slots. With target 7, a
// success at level 5 makes shown 6 and starts the next operation without a question; the next
// success makes it 7, and the result box appears.
void UpgradeWindow::AfterResult(bool success) {
  for (uint32_t g : gems) forge::Release(Find(g));
  Refill();
  forge::DropBox(box);
  progress.Stop();
  forge::Unlock();
  const int level = upgrade::LevelOf(equipment);
  // On success the equipment's record is taken as still holding the level from before the
  // operation, hence the added 1.
  shown = success ? level + 1 : level;
  if (target >= 0 && shown < target) {
    if (Validate() == 0) {
      forge::LockOn(form);
      message = kUpgradeWorking;
      confirmPending = false;
      progress.Start();
      return;
    }
    target = -1;
  }
  char text[512];
  ResultText(success, text, sizeof text);
  box = MsgBox::Create(success ? "升级成功" : "升级失败", text, 1, 0);
}

bool UpgradeWindow::OnPacket(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize || FrameMain(frame) != main_ || FrameSub(frame) != 3) return false;
  // A frame without a body gives -1 and ends in the last branch, as an unknown failure.
  const int code = size > kFrameHeaderSize ? frame[kFrameHeaderSize] : -1;
  // Needed before AfterResult reads the level. If the equipment has been replaced, it becomes null
  // here, Validate returns 1 and a series stops.
  CheckHeld();
  CScript* script = CScript::Instance();
  if (code == 2) {
    message = kUpgradeWorking;
    confirmPending = false;
    progress.Start();
    return true;
  }
  progress.Stop();
  confirmPending = false;
  if (code == 0) {
    AfterResult(true);
    message = "升级成功";  // also when a further operation has started
    if (script) script->OnItemUpSuc();
  } else if (code == 1) {
    // Set before AfterResult, so the rate text from Refill or the working text of a following
    // operation may replace it.
    message = "升级失败";
    AfterResult(false);
    if (script) script->OnItemUpFail();
  } else if (code == 3) {
    message = "失败--原因比较多";
    ReleaseMaterials();
    if (script) script->OnItemUpFail();
  } else {
    message = "升级失败--不知道原因";
    ReleaseMaterials();
  }
  return true;
}

// Null has two meanings, told apart by isEquipment: the equipment place, or no slot at all. "up2"
// gives gems[1] and "save4" gives stones[3]; longer names are refused by the test for the
// terminator, and with stoneCount 0 no "save" name matches.
uint32_t* UpgradeWindow::SlotOf(const Component* c, bool* isEquipment) {
  *isEquipment = false;
  if (!c || !c->name) return nullptr;
  const char* n = c->name;
  if (!std::strcmp(n, "up")) {
    *isEquipment = true;
    return nullptr;
  }
  if (!std::strncmp(n, "up", 2) && n[2] >= '1' && n[2] <= '3' && !n[3]) return &gems[n[2] - '1'];
  if (!std::strncmp(n, "save", 4) && n[4] >= '1' && n[4] < '1' + stoneCount && !n[5]) return &stones[n[4] - '1'];
  return nullptr;
}

void UpgradeWindow::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<UpgradeWindow*>(user);
  if (!e || w->progress.running) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    // Only the serial is handed over; Update does the picking, along with items that reach
    // pendingSerial by other ways.
    if (g_dragItem.dragging && g_dragItem.kind == 1 && w->bag)
      w->bag->pendingSerial = static_cast<uint32_t>(g_dragItem.sourceId);
    DragItem::Clear();
    DragItem::ClearTarget();
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  bool isEquipment = false;
  uint32_t* slot = w->SlotOf(e->component, &isEquipment);
  if (!slot && !isEquipment) return;
  forge::DoubleClick& d = w->sun_ ? g_sunClick : g_starClick;
  // Names that are no slot have returned already, so clicks on the background don't count towards
  // a double click. The slots of a window share one counter.
  if (!d.Click(forge::Now())) return;
  if (isEquipment) w->ReturnItem();
  else w->ClearSlot(*slot);
  w->RefreshMessage();
}

// Drawing also tidies the slots. One whose item is gone is emptied, and for a gem this ends the
// series. When a stack has shrunk below its reserved units, say 1 left and 2 held, this slot gives
// its unit up.
void UpgradeWindow::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<UpgradeWindow*>(user);
  const int x = formX + c->x, y = formY + c->y;
  DrawSelectFrame(x, y, 6, 255);
  bool isEquipment = false;
  uint32_t* slot = w->SlotOf(c, &isEquipment);
  Item* item = isEquipment ? w->equipment : nullptr;
  if (slot && *slot) {
    item = w->Find(*slot);
    if (!item) {
      if (slot >= w->gems && slot < w->gems + 3) w->target = -1;
      *slot = 0;
    } else if (item->m_count < item->m_heldCount) {
      forge::Release(item);
      *slot = 0;
      item = nullptr;
    }
  }
  if (item) item->DrawIcon(x, y, 256, c->width, c->height, false);
}

bool UpgradeWindow::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<UpgradeWindow*>(user);
  bool isEquipment = false;
  uint32_t* slot = w->SlotOf(c, &isEquipment);
  Item* item = isEquipment ? w->equipment : slot ? w->Find(*slot) : nullptr;
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

void UpgradeWindow::DrawMessage(Component* c, int formX, int formY, int, void* user) {
  Font* font = g_smallFont;
  if (!font || !c) return;
  const uint16_t colour = font->color;
  font->color = g_pixelOps ? g_pixelOps->MakeColor(51, 51, 51) : colour;
  // The message goes in as an argument because some texts contain percent signs, as in "3%效果",
  // which a format string would interpret.
  DrawText(font, formX + c->x, formY + c->y, 0, "%s", static_cast<UpgradeWindow*>(user)->message.c_str());
  // g_smallFont is shared, so its colour is put back for the next user.
  font->color = colour;
}

void UpgradeWindow::DrawEffect(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<UpgradeWindow*>(user);
  if (!w->progress.running) return;
  if (SpriteResource* s = w->effect.Get()) s->DrawFrame(w->effectFrame % 10, formX + c->x, formY + c->y, 256, 0);
  // Advances once per drawn frame and isn't reset between operations; the modulo keeps the picture
  // within 0 to 9.
  ++w->effectFrame;
}

void UpgradeWindow::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<UpgradeWindow*>(user);
  const char* n = e->component->name;
  if (!std::strcmp(n, "start")) w->StartClick();
  else if (!std::strcmp(n, "esc")) w->AutoClick();
  else w->CancelClick();
}

// ---- stars

int UpgradeMenu::GetCost() const {
  // Example: ItemColor 2, grade 5 and a factor of 100 cost 400 * 5 * 100 * 0.01 = 2000. Colours
  // without a case cost nothing, and without a character the factor is 100.
  const ItemTemplate* t = UpgradeTemplateOf(equipment);
  if (!t) return 0;
  int base = 0;
  switch (t->ItemColor) {
    case 0: base = 50; break;
    case 1: base = 100; break;
    case 2: base = 400; break;
    case 3: case 4: case 8: base = 800; break;
    default: break;
  }
  const double rate = g_character ? g_character->serverFactors[3] : 100;
  return static_cast<int>(base * upgrade::GradeOf(t) * rate * 0.01);
}

// Besides judging the item, this records in gemKind, the taken flags and the names what it has
// met, for later calls and for ResultText. Validate must therefore reset that state before a new
// round. An empty slot passes with 1.
int UpgradeMenu::CheckGem(int category, const Item* item) {
  if (!item) return 1;
  const ItemTemplate* t = UpgradeTemplateOf(item);
  if (!t || t->Type != 13) return 0;
  const uint32_t flags = Flags(t);
  const int level = equipment ? upgrade::LevelOf(equipment) : -1;
  // Accepted up to level 6, which means for reaching 7 stars at most; from level 7 on the result 8
  // becomes code 12.
  if (flags & 0x8000) return level < 7 ? 1 : 8;
  bool crystal = false;
  if (flags & 0x1000) {
    if (level < 5) return 3;
    if (!crystalTaken) crystalName = std::string(t->Name ? t->Name : "").substr(0, 31), crystalTaken = true;
    crystal = true;
  }
  if (flags & 0x80000) return 1;
  if (flags & 0x2000) {
    if (!flag13Taken) flag13Name = std::string(t->Name ? t->Name : "").substr(0, 31), flag13Taken = true;
    return 4;
  }
  if (crystal) return 4;
  if (upgrade::GradeOf(t) < upgrade::GradeOf(UpgradeTemplateOf(equipment))) return 7;
  const int kind = (flags & 0x10000) ? 1 : 0;
  // The first gem fixes the kind and the following ones must match it. The equipment's own record
  // must agree as well: 0 excludes percent gems, 1 excludes point gems, and 255 from an item
  // without a record excludes neither.
  if (gemKind == -1) gemKind = kind;
  else if (gemKind != kind) return 6;
  const int record = upgrade::GemKindOf(equipment);
  if ((kind == 1 && record == 0) || (kind == 0 && record == 1)) return 6;
  const int bit = upgrade::CategoryBit(category);
  return bit >= 0 && ((flags >> bit) & 1) ? 1 : 0;
}

// Stops at the first failure, so the order decides which text the player sees. Equipment and three
// equal gems are checked first because the later steps use both.
int UpgradeMenu::Validate() {
  crystalTaken = flag13Taken = false;
  gemKind = -1;
  if (!equipment) return 1;
  Item* items[3] = {};
  if (CheckThreeGems(items)) return 2;
  const int category = CategoryOf(equipment);
  for (Item* g : items)
    if (const int code = MapCheck(CheckGem(category, g))) return code;
  for (uint32_t s : stones)
    if (const int code = MapCheck(CheckGem(category, s ? Find(s) : nullptr))) return code;
  int attributes = 0;
  // Adds up what the gems would improve; a gem with flag 0x4000 counts 1 even if its attribute
  // values are zero. A total of 0 is refused.
  for (Item* g : items) {
    const ItemTemplate* t = UpgradeTemplateOf(g);
    if (!t) continue;
    for (int v : t->upBaseAttrib) attributes += v;
    for (int v : t->UpAttrib) attributes += v;
    if (Flags(t) & 0x4000) attributes += 1;
  }
  if (attributes == 0) return 5;
  // The money is read from the primary list, while items are looked up in the active one.
  ItemList* bagList = forge::PrimaryList();
  if (!bagList || GetCost() > bagList->m_money) return 6;
  return 0;
}

const char* UpgradeMenu::CodeText(int code) const {
  switch (code) {
    case 1: return "还没有选择升级物品";
    case 2: return "每次升级需要3颗相同宝石\n宝石可在商城购买";
    case 3: return "该物品不能升级或\n与宝石类型不匹配";
    case 5: return "请放入至少一颗能够提升\n属性的宝石来进行升级";
    case 6: return "包裹上没有足够的金钱";
    case 7: return "不能使用星辰晶石\n升级物品必须是5~8星";
    case 9: return "百分比升级宝石与点数升级\n宝石不可在同一物品上使用";
    case 10: return "您的升级宝石等级未够，\n无法升级此高等级装备";
    case 12: return "当前升级不可使用幸运宝石";
    default: return nullptr;
  }
}

const char* UpgradeMenu::Question(char* text, size_t size) const {
  std::snprintf(text, size, "升级%s到%d星,需要花费%d金钱", name.c_str(), shown + 1, GetCost());
  return text;
}

// On failure, shown is the current level and shown + 1 the one attempted. Level 5 with percent
// gems and no crystal reports lost stars for 6; levels up to 4, level 6 and point gems get the
// plain text. gemKind and the crystal state come from the last Validate.
void UpgradeMenu::ResultText(bool success, char* text, size_t size) const {
  if (success) {
    std::snprintf(text, size, "物品: %s 升级成功\n 当前星级为: %d 星级", name.c_str(), shown);
  } else if (shown > 4 && shown != 6 && gemKind != 0) {
    if (crystalTaken && crystalName != flag13Name)
      std::snprintf(text, size, "升级 %d 星失败, 由于使用了%s,物品: %s 完好无损\n", shown + 1, crystalName.c_str(),
                    name.c_str());
    else
      std::snprintf(text, size, "升级 %d 星失败,物品: %s 星级损耗\n", shown + 1, name.c_str());
  } else {
    std::snprintf(text, size, "物品: %s 升级 %d 星失败", name.c_str(), shown + 1);
  }
}

// ---- suns

int ItemLevelUp2Menu::CheckGem(int category, const Item* item) {
  if (!item) return 1;
  const ItemTemplate* t = UpgradeTemplateOf(item);
  if (!t || t->Type != 46) return 0;
  if (upgrade::GradeOf(t) < upgrade::GradeOf(UpgradeTemplateOf(equipment))) return 7;
  const int bit = upgrade::CategoryBit(category);
  return bit >= 0 && ((Flags(t) >> bit) & 1) ? 1 : 0;
}

// Turns the gem results 0 and 7 into 3 and 10, the same numbers the star window uses for these
// cases. There are no stones and no price to check.
int ItemLevelUp2Menu::Validate() {
  if (!equipment) return 1;
  Item* items[3] = {};
  if (CheckThreeGems(items)) return 2;
  const int category = CategoryOf(equipment);
  for (Item* g : items) {
    const int code = CheckGem(category, g);
    if (code == 0) return 3;
    if (code == 7) return 10;
  }
  return 0;
}

const char* ItemLevelUp2Menu::CodeText(int code) const {
  switch (code) {
    case 1: return "还没有选择升级物品";
    case 2: return "每次升级需要3颗太阳宝石\n宝石可在商城购买";
    case 3: return "该物品不能升级或\n与宝石类型不匹配";
    case 10: return "您的升级宝石等级未够，\n无法升级此高等级装备";
    default: return nullptr;
  }
}

// Level 10 is the first sun, with a separate warning for two templates that their attributes can't
// be reset afterwards. Levels 11 to 19 index the table from 0, so level 12 takes entry 1, the text
// for the third sun. Other levels give an empty text.
const char* ItemLevelUp2Menu::SunQuestion(uint32_t templateId, int level) {
  static const char* const kLater[9] = {
      "提升到2颗太阳的成功率为50%，失败不会降低等级。", "提升到3颗太阳的成功率为40%，失败后降到1颗太阳。",
      "提升到4颗太阳的成功率为30%，失败后降到1颗太阳。", "提升到5颗太阳的成功率为50%，失败不会降低等级。",
      "提升到6颗太阳的成功率为40%，失败后降到4颗太阳。", "提升到7颗太阳的成功率为20%，失败后降到4颗太阳。",
      "提升到8颗太阳的成功率为30%，失败不会降低等级。", "提升到9颗太阳的成功率为10%，失败后降到7颗太阳。",
      "提升到10颗太阳的成功率仅为5%，失败不会降低等级。"};
  if (level == 10) {
    if (templateId == 37451)
      return "升太阳后，三尾灵狐将不能重置属性!你确定升太阳吗？提升到太阳级装备需要三颗太阳晶石，成功率为100%。";
    if (templateId == 37453)
      return "升太阳后，狂狮将不能重置属性!你确定升太阳吗？提升到太阳级装备需要三颗太阳晶石，成功率为100%。";
    return "提升到太阳级装备需要三颗太阳晶石，成功率为100%。";
  }
  return level >= 11 && level <= 19 ? kLater[level - 11] : "";
}

const char* ItemLevelUp2Menu::Question(char* text, size_t size) const {
  std::snprintf(text, size, "%s",
                SunQuestion(equipment ? equipment->m_templateId : 0, upgrade::LevelOf(equipment)));
  return text;
}

// Suns count from level 10: shown 13 is reported as 3 suns. On failure the attempted sun is named,
// so level 12 gives 12 - 9 = 3.
void ItemLevelUp2Menu::ResultText(bool success, char* text, size_t size) const {
  const int level = upgrade::LevelOf(equipment);
  if (success)
    std::snprintf(text, size, "物品: %s 升级成功\n 当前为: %d 颗太阳", name.c_str(), shown - 10);
  else
    std::snprintf(text, size, "物品: %s 升级 %d 颗太阳失败", name.c_str(), level - 9);
}
