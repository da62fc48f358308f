// One item or skill slot: what it accepts from a drag, what it shows and
// tells about, and its use on a target (auto-play's slots). The item a
// slot names is looked up in the bag by serial, else by template.
#include <cstdio>

#include "client/src/data/skillList.h"
#include "client/src/map/DragItem.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

namespace {

constexpr uint8_t kSlotDragSource = 16;

ItemList* Bag() { return g_character ? g_character->activeList : nullptr; }

// Potion boxes hold many potions and fall back on any box of their Type.
bool IsPotionBox(int type) { return type == 28 || type == 29 || type == 43 || type == 44; }

// The bag item of the serial when it is of the template, else the first of the template.
Item* BagItem(int templateId, int serial) {
  ItemList* bag = Bag();
  if (!bag) return nullptr;
  // A serial of -1 stands for none and leads straight to the search by template.
  Item* item = serial != -1 ? bag->FindBySerial(static_cast<uint32_t>(serial)) : nullptr;
  if (!item || item->m_templateId != static_cast<uint32_t>(templateId))
    item = bag->FindByTemplate(static_cast<uint32_t>(templateId));
  return item;
}

const LearnedSkill* Learned(int skillId) {
  return g_character ? FindLearnedSkill(g_character->learnedSkills, static_cast<uint16_t>(skillId)) : nullptr;
}

// Picks up the slot's content as a drag and empties the slot.
void StartDrag(SlotBox* s) {
  DragItemStart d;
  d.source = kSlotDragSource;
  if (s->contentKind == 1 || s->contentKind == 3) {
    // FindItem may first point the slot at another fitting item, so the drag carries the serial of
    // one that is in the bag now.
    Item* item = s->FindItem();
    if (!item) return;
    d.sourceId = static_cast<int32_t>(item->m_serial);
    d.slot = static_cast<int32_t>(item->m_serial);
    d.kind = 1;
    d.icon = item->m_template ? static_cast<uint32_t>(item->m_template->ItemIcon) : 0;
  } else if (s->contentKind == 2) {
    const LearnedSkill* learned = Learned(s->contentId);
    const SkillRecord* record = learned ? FindSkill(g_skillTable, learned->skillId) : nullptr;
    if (!record || static_cast<int32_t>(record->icon) < 0) return;
    d.sourceId = learned->skillId;
    d.slot = learned->slot;
    d.kind = 2;
    d.icon = record->icon;
  } else {
    return;
  }
  // When no drag begins, the slot keeps its content.
  if (!DragItem::Begin(d)) return;
  s->SetContent(0, 0, -1);
  s->itemSerial = -1;
  DragItem::SetTarget(1);
}

// Takes what is dragged: items by their serial, skills by id.
void Drop(SlotBox* s) {
  const DragItem& d = g_dragItem;
  if (d.kind == 2 || d.kind == 4) {
    s->SetContent(d.sourceId, 2, -1);
  } else {
    ItemList* bag = Bag();
    Item* item = bag ? bag->FindBySerial(static_cast<uint32_t>(d.sourceId)) : nullptr;
    if (item) s->SetContent(static_cast<int>(item->m_templateId), d.kind == 3 ? 3 : 1, static_cast<int>(item->m_serial));
  }
  // The drag ends here even when the slot refused the content or the item is no longer in the bag.
  DragItem::Clear();
}

void SlotEvent(ComponentEvent* e, void* user) {
  auto* s = static_cast<SlotBox*>(user);
  if (!e || s->locked) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) {
    if (g_dragItem.dragging) return;
    if (s->contentKind == 2 && !Learned(s->contentId)) return;
    StartDrag(s);
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    if (!g_dragItem.dragging) return;
    Drop(s);
  }
  // The hook runs after the slot's own handling. The early returns above skip it, so it hears of
  // no press during a drag and no release without one.
  if (s->eventHook) s->eventHook(e, s);
}

void SlotDraw(Component* c, int fx, int fy, int alpha, void* user) {
  auto* s = static_cast<SlotBox*>(user);
  const int x = fx + c->x, y = fy + c->y;
  if (s->locked) {
    // Loaded once, at the first draw of a locked slot, and shared by all slots.
    static Sprite* lock = LoadSprite("BOX_AUTO_SKILL.spr", false);
    if (lock) DrawSpriteFrame(lock, 0, x, y, 256, 0);
    return;
  }
  if (s->contentId == 0) return;
  char text[32] = "";
  if (s->contentKind == 1) {
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(s->contentId));
    if (g_itemTemplates) g_itemTemplates->DrawIcon(static_cast<uint16_t>(s->contentId), x, y, 256, c->width, c->height, false, false, false);
    Item* item = t && IsPotionBox(t->Type) ? BagItem(s->contentId, s->itemSerial) : nullptr;
    // A potion box shows its own contents: m_maxDura with a W when that is not 0, else m_dura.
    // Other items, and a box that is not in the bag, show the bag's count for the template.
    if (item)
      std::snprintf(text, sizeof text, item->m_maxDura ? "%dW" : "%d", item->m_maxDura ? item->m_maxDura : item->m_dura);
    else if (ItemList* bag = Bag())
      std::snprintf(text, sizeof text, "%d", bag->CountByTemplate(static_cast<uint32_t>(s->contentId), true));
    else
      std::snprintf(text, sizeof text, "0");
  } else if (s->contentKind == 2) {
    const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(s->contentId));
    const LearnedSkill* learned = Learned(s->contentId);
    if (record && learned) {
      DrawSkillIcon(record, x - 1, y - 1, alpha, 0, 0, 1, nullptr, 0);
      // The uses left while the skill's charge runs.
      if (static_cast<int32_t>(learned->chargeTime - plat::TimeGetTime()) > 0)
        std::snprintf(text, sizeof text, "%d", learned->charge);
    }
  } else if (s->contentKind == 3) {
    Item* item = BagItem(s->contentId, s->itemSerial);
    // Content of kind 3 goes away with its item: the draw itself clears the slot, which also runs
    // changeCallback. Kind 1 stays and shows its count instead.
    if (!item) {
      s->Clear();
      return;
    }
    item->DrawIcon(x, y, 256, c->width, c->height, false);
    if (item->m_template && item->m_template->CanDup) std::snprintf(text, sizeof text, "%d", item->m_count);
  }
  if (text[0]) hud::DrawSlotNumber(x, y, text);
  if (s->drawHook) s->drawHook(c, fx, fy, alpha, s);
}

// The slot draws its own tip, so the toolkit's hint box never shows over it.
bool SlotTip(Component*, int x, int y, int, void* user) {
  auto* s = static_cast<SlotBox*>(user);
  if (s->locked || s->contentId == 0) return true;
  if (s->contentKind == 2) {
    const LearnedSkill* learned = Learned(s->contentId);
    const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(s->contentId));
    if (learned && record) BuildSkillTooltip(record, x, y, learned->owner, learned->progress, 0, 1, 0);
  } else if (Item* item = BagItem(s->contentId, s->itemSerial)) {
    item->DrawTip(x, y, 0);
  }
  return true;
}

}  // namespace

// The component's callbacks hold this raw pointer, so the box must stay at its address as long as
// the component can call them. Without a component the box only keeps content.
SlotBox::SlotBox(Component* c, int accepted) : component(c), acceptedKind(static_cast<uint8_t>(accepted)) {
  if (!c) return;
  c->SetEventCallback(SlotEvent, this);
  c->SetDrawCallback(SlotDraw, this);
  c->SetTipCallback(SlotTip, this);
}

SlotBox::~SlotBox() = default;

bool SlotBox::SetContent(int id, int kind, int serial) {
  if (locked) return false;
  // An acceptedKind of 1 refuses skills and 2 refuses whatever is not a skill; other values let
  // both through.
  if ((kind == 2 && acceptedKind == 1) || (kind != 2 && acceptedKind == 2)) return false;
  if (kind == 0 || kind == 2) {
    const int previous = contentId;
    contentKind = static_cast<uint8_t>(kind);
    // The callback runs between the two assignments, so it sees the new contentKind but still the
    // old contentId. Its second argument is the previous id here, but the serial for items below.
    if (changeCallback) changeCallback(static_cast<uint16_t>(id), previous);
    contentId = id;
    return true;
  }
  // Items report false whatever happens: the change callback tells a store.
  Item* item = BagItem(id, serial);
  // An item that is not in the bag is stored as given, without the filter, the type check or the
  // callback, since there is no item to take a type from.
  if (!item) {
    contentKind = static_cast<uint8_t>(kind);
    contentId = id == -1 ? 0 : id;
    itemSerial = serial;
    return false;
  }
  const uint8_t type = item->m_template ? item->m_template->Type : 0;
  // A refusal from here on leaves the slot as it was.
  if (acceptFilter && !acceptFilter(static_cast<uint16_t>(id), type)) return false;
  if (RejectsItemType(type)) return false;
  contentKind = static_cast<uint8_t>(kind);
  contentId = id;
  itemSerial = static_cast<int>(item->m_serial);
  if (changeCallback) changeCallback(static_cast<uint16_t>(id), itemSerial);
  return false;
}

void SlotBox::Clear() {
  // Unlike SetContent this also empties a locked slot, and the callback sees the fields already
  // cleared.
  contentKind = 0;
  contentId = 0;
  if (changeCallback) changeCallback(0, 0);
}

void SlotBox::AcceptItemType(int type) {
  // One bit per type, so type 28 sets bit 28. The 64-bit 1 is needed because shifting an int by 32
  // or more is undefined.
  if (type >= 0 && type < 64) acceptedTypes |= uint64_t(1) << type;
}

bool SlotBox::RejectsItemType(int type) const {
  // An empty mask accepts every type; after AcceptItemType(28) alone, 28 passes and 29 is refused.
  if (acceptedTypes == 0) return false;
  if (type < 0 || type >= 64) return true;
  return !(acceptedTypes & (uint64_t(1) << type));
}

// Searches by serial, then by template, then for potion boxes by Type, so a used-up box is
// followed by another of its kind. The result is written back through SetContent, which may run
// changeCallback; the item is returned even if SetContent refuses it.
Item* SlotBox::FindItem() {
  if (contentKind == 2) return nullptr;
  ItemList* bag = Bag();
  if (!bag) return nullptr;
  Item* item = BagItem(contentId, itemSerial);
  if (!item) {
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(contentId));
    if (t && IsPotionBox(t->Type)) item = bag->FindByType(t->Type, true);
  }
  SetContent(item ? static_cast<int>(item->m_templateId) : contentId, contentKind,
             item ? static_cast<int>(item->m_serial) : -1);
  return item;
}

// Returns 0 while the item's group or the skill cools down, 1 when there is nothing to use, 3 when
// the character cannot act, and 4 after a skill use or an item with a ReadyTime. 2 covers other
// item uses, a skill that is not learned and hero state 13.
int SlotBox::Use(int targetKind, uint32_t targetId, uint8_t flag) {
  if (!contentId || locked) return 1;
  if (contentKind == 0) return 2;
  Character* c = g_character;
  if (!c) return 1;
  if (contentKind == 1 || contentKind == 3) {
    Item* item = FindItem();
    if (!item) return 1;
    if (!c->CanAct()) return 3;
    const ItemTemplate* t = item->m_template;
    // Without a template the group is -1, and groups outside 0 to 255 skip the cooldown check.
    const int group = t ? t->DelayType : -1;
    if (group >= 0 && group <= 255 && c->IsGroupCoolingDown(group)) {
      ChatSystem::ShowSystemMessage("物品冷卻中", 5, 0);
      return 0;
    }
    c->UseItem(item->m_serial, flag);
    // Uses the template pointer fetched before UseItem, so the item is not read again after its
    // use.
    return t && t->ReadyTime > 0 ? 4 : 2;
  }
  const LearnedSkill* learned = FindLearnedSkill(c->learnedSkills, static_cast<uint16_t>(contentId));
  if (!learned || (c->hero && c->hero->m_state == 13)) return 2;
  // The cast goes to the selected object: the slot's target becomes it.
  c->SelectObject(c->map ? c->map->FindObject(targetKind, targetId) : nullptr);
  const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(contentId));
  if (record && c->IsCoolingDown(record)) return 0;
  // UseSkill is given no skill id, so the slot's skill has to be made the current one first.
  MainMenu::SetCurrentSkill(learned->slot);
  c->UseSkill(0, 0, 1, 0);
  return 4;
}
