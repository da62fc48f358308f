// The basic auto-play settings window: the player's page "auto" and the
// pet page "autocw". It edits a working copy of the basic settings and
// writes it back on apply or start; its item slots fill the character's
// automatic item rules at once.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/data/skillList.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "platform/sys/clock.h"

// Hooks draw, event and tooltip callbacks onto the components of two forms and carries values
// between them, the AutoFight state, SystemConfig and the character's item rules. Many callbacks
// fetch the menu through Self() and take a slot number or a table row as their user pointer.
// Create binds them and restores the saved items into the rules; Open then loads the working array
// that the radios and check boxes edit, and Apply writes it back. Item and skill slots bypass that
// array and act at the moment of the drop. Drawing changes state too: a recovery or pet item slot
// whose item is gone refills or empties itself from its draw callback.
int AutoFightMenu::missingDraws[2] = {};

namespace {
// Counted in draws, not in time: at 50 draws a second the limit is reached after 200 seconds.
constexpr int kMissingDrawLimit = 10000;
constexpr size_t kReplyMax = 200;
const char kReplyHint[] = "请输入自动回复内容";

// Indexes into the working array. The order must match the values list in Open, which is copied
// over the array byte by byte. The five filter entries take 10 to 14, which is why the pet care
// entry is set to 15 by hand.
enum Working {
  kRestPill, kAuto0, kAuto1, kAuto2, kAuto3, kRest, kDoubleExp, kRange, kCallPet, kRevivePet,
  kFilter1, kPetCare = 15, kPetMode = 16
};

// Looked up anew in each callback, because the forms outlive the menu record and can still call in
// when there is none; the callers therefore test for null.
AutoFightMenu* Self() { return g_mainMenu ? g_mainMenu->autoFightMenu : nullptr; }

// The recovery slots: 0 HP ("red", rules 2 and 3), 1 MP ("blue", rules 0 and 1).
struct Recovery {
  int firstRule;
  bool hp;
  int containerType;
};
// Indexed by the slot number that the callbacks receive through Tag. Each slot owns firstRule and
// the rule after it, so HP has 2 and 3, and MP has 0 and 1.
const Recovery kRecovery[2] = {{2, true, 28}, {0, false, 29}};

// What an item slot of the window fills: the template it holds, the bag
// serial it shows and the kept setting. Slot 0 is HP, 1 MP; on the player's
// page "red" and "blue", on the pet page "goods" and "goods1".
struct MenuItemSlot {
  // The three pointers lead straight into the menu record and SystemConfig, so a write through
  // them changes the live fields. In templateId and serial, -1 means empty.
  int* templateId;
  int* serial;
  int32_t* setting;
};
// Gives the drawing, drop and tooltip code one way to reach the four item slots. The result is
// meant for use within one callback, as its pointers last no longer than the menu.
MenuItemSlot SlotOf(AutoFightMenu* m, bool pet, int s) {
  SystemConfig* cfg = SystemConfig::Instance();
  if (pet) return s == 0 ? MenuItemSlot{&m->petHpTemplate, &m->petHpSerial, &cfg->petRedId}
                         : MenuItemSlot{&m->petMpTemplate, &m->petMpSerial, &cfg->petBlueId};
  return s == 0 ? MenuItemSlot{&m->hpPotionTemplate, &m->hpPotionSerial, &cfg->autoRedId}
                : MenuItemSlot{&m->mpPotionTemplate, &m->mpPotionSerial, &cfg->autoBlueId};
}

void SaveBasicSettings() { SystemConfig::Instance()->Save(true); }

// A rule's template list emptied, or given one template; the HUD's quick
// potion boxes read the same lists.
void ClearRule(int rule) {
  // Each rule exists twice: in AutoFight and in the character's active list. Both are changed
  // together so that they stay in step; without a character only the AutoFight copy changes.
  AutoFight::Instance()->potionRules[rule].clear();
  ItemList* list = g_character ? g_character->activeList : nullptr;
  if (list && list->m_rules[rule] && list->m_rules[rule]->m_templates) PtrArray::Clear(list->m_rules[rule]->m_templates);
}
// Adds without looking for duplicates or clearing first. Callers that want a single template in
// the rule call ClearRule before this.
void AddToRule(int rule, uint16_t templateId) {
  AutoFight::Instance()->potionRules[rule].push_back(templateId);
  ItemList* list = g_character ? g_character->activeList : nullptr;
  if (list && list->m_rules[rule]) list->m_rules[rule]->AddTemplate(templateId);
}

// The template goes to the first of the slot's two rules that takes it; false when neither does.
bool FillRules(int firstRule, uint16_t templateId, bool hp, bool pet) {
  // The test comes before the clearing, so a refused template leaves both rules as they were.
  if (!Item::CanUseAuto(templateId, hp, pet)) return false;
  // Both rules of the pair are emptied although only the first is filled again. Otherwise a
  // template left in the second rule, where DrawRecovery puts its fallback, would stay active
  // beside the new one.
  ClearRule(firstRule);
  ClearRule(firstRule + 1);
  AddToRule(firstRule, templateId);
  return true;
}

// Prefers the exact item the slot showed last and falls back to another item of the same template
// when that serial is gone or was never set. A null result means that the list holds neither, that
// there is no list, or that the slot is empty.
Item* FindIn(ItemList* list, int serial, int templateId) {
  if (!list || templateId == -1) return nullptr;
  if (serial != -1)
    if (Item* item = list->FindBySerial(static_cast<uint32_t>(serial))) return item;
  return list->FindByTemplate(static_cast<uint32_t>(templateId));
}

// Accepts null, so the result of a failed search can be passed in directly.
bool IsContainer(const Item* item, int type) { return item && item->m_template && item->m_template->Type == type; }

void DrawNumber(Component* c, int formX, int formY, const char* text) {
  hud::DrawSlotNumber(formX + c->x, formY + c->y, text);
}

// Every draw of a recovery slot (page "auto" shown).
void DrawRecovery(Component* c, int formX, int formY, int, void* user) {
  AutoFightMenu* m = Self();
  const int s = static_cast<int>(reinterpret_cast<intptr_t>(user));
  if (!m) return;
  const MenuItemSlot slot = SlotOf(m, false, s);
  if (*slot.templateId == -1) return;
  ItemList* list = g_character ? g_character->activeList : nullptr;
  // A non-null item also proves that list is non-null, since FindIn returns null without a list;
  // the count further down relies on this.
  Item* item = FindIn(list, *slot.serial, *slot.templateId);
  char text[32];
  if (item) {
    if (IsContainer(item, kRecovery[s].containerType)) {
      // Pins the slot to this one container, so that later draws keep showing the same one while
      // others of its template lie in the list.
      if (*slot.serial == -1) *slot.serial = static_cast<int>(item->m_serial);
      item->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
      // A container shows its own content instead of a stack count: with m_key2 at 3 the slot
      // reads "3W", with m_key2 at 0 and m_dura at 850 it reads "850".
      if (item->m_key2 != 0)
        std::snprintf(text, sizeof text, "%dW", item->m_key2);
      else
        std::snprintf(text, sizeof text, "%d", item->m_dura);
      // Remembered for the draw on which the item is no longer found: only a slot that last showed
      // a container looks for a default potion then.
      m->shownContainer[s] = 1;
    } else {
      // A plain potion is drawn from its template, because the slot stands for all items of that
      // template and not for one of them.
      if (g_itemTemplates)
        g_itemTemplates->DrawIcon(static_cast<uint16_t>(*slot.templateId), formX + c->x, formY + c->y, 256, c->width,
                                  c->height, false, false, false);
      std::snprintf(text, sizeof text, "%d", list->CountByTemplate(static_cast<uint32_t>(*slot.templateId), true));
      m->shownContainer[s] = 0;
    }
    DrawNumber(c, formX, formY, text);
    // Any successful draw restarts the count, so only an unbroken run of draws without the item
    // can empty the slot.
    AutoFightMenu::missingDraws[s] = 0;
    return;
  }
  // Reached when the slot has a template but no matching item was found. A plain potion gets 0
  // here and goes on to the waiting count below, as does a container for which no default potion
  // is found.
  const int fallback = m->shownContainer[s] ? AutoFight::GetDefaultPotion(kRecovery[s].hp) : 0;
  if (fallback) {
    // The container was used up: the first default potion of the bag takes its place.
    ClearRule(kRecovery[s].firstRule);
    ClearRule(kRecovery[s].firstRule + 1);
    // The fallback goes into the second rule of the pair, 3 for HP or 1 for MP, while an item
    // dropped by the player goes into the first.
    AddToRule(kRecovery[s].firstRule + 1, static_cast<uint16_t>(fallback));
    *slot.templateId = *slot.setting = fallback;
    // A serial is kept only if the replacement is itself a container; a plain potion is followed
    // by its template alone, with -1 as serial.
    Item* potion = g_character->bag->FindByTemplate(static_cast<uint32_t>(fallback));
    *slot.serial = IsContainer(potion, kRecovery[s].containerType) ? static_cast<int>(potion->m_serial) : -1;
    SaveBasicSettings();
    return;
  }
  // A missing plain potion is not dropped at once, so the slot keeps its choice if the player gets
  // new ones in time. After 10000 draws without it, the next draw empties the rules, the slot and
  // the setting.
  if (AutoFightMenu::missingDraws[s] >= kMissingDrawLimit) {
    ClearRule(kRecovery[s].firstRule);
    ClearRule(kRecovery[s].firstRule + 1);
    *slot.templateId = *slot.setting = *slot.serial = -1;
    m->shownContainer[s] = 0;
    AutoFightMenu::missingDraws[s] = 0;
    SaveBasicSettings();
    return;
  }
  // Draws count only while the character is on a map. Without a map the count goes back to 0, so
  // such a stretch cannot use up the waiting time.
  if (g_character && g_character->map)
    ++AutoFightMenu::missingDraws[s];
  else
    AutoFightMenu::missingDraws[s] = 0;
}

void OnRecoveryEvent(ComponentEvent* e, void* user) {
  AutoFightMenu* m = Self();
  const int s = static_cast<int>(reinterpret_cast<intptr_t>(user));
  if (!m || !e) return;
  const MenuItemSlot slot = SlotOf(m, false, s);
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP && g_dragItem.dragging) {
    ItemList* bag = g_character ? g_character->bag : nullptr;
    Item* item = bag ? bag->FindBySerial(static_cast<uint32_t>(g_dragItem.sourceId)) : nullptr;
    if (item) {
      const uint16_t templateId = static_cast<uint16_t>(item->m_templateId);
      // Rules, slot and setting change together, and only if the template is accepted; a refused
      // item leaves the old choice in place.
      if (FillRules(kRecovery[s].firstRule, templateId, kRecovery[s].hp, false)) {
        *slot.templateId = *slot.setting = templateId;
        // Takes the first bag item of the template, which need not be the one that was dragged.
        // Its serial matters only for a container.
        Item* first = bag->FindByTemplate(templateId);
        *slot.serial = IsContainer(first, kRecovery[s].containerType) ? static_cast<int>(first->m_serial) : -1;
        SaveBasicSettings();
      }
      Item::PlaySound(item->m_template ? item->m_template->Type : 0, false);
    }
    // The drag ends here whether or not the item was taken, so a refused item does not stay on the
    // cursor.
    DragItem::Clear();
    DragItem::ClearTarget();
  } else if (e->type == COMPONENT_EVENT_TYPE_RIGHT_DOWN && g_character) {
    // A right click uses the item at once and leaves the slot's choice unchanged, unlike the pet
    // slots, where it empties the slot.
    Item* item = FindIn(g_character->activeList, *slot.serial, *slot.templateId);
    if (item) g_character->UseItem(item->m_serial, 0);
  }
}

bool RecoveryTip(Component*, int x, int y, int, void* user) {
  AutoFightMenu* m = Self();
  const int s = static_cast<int>(reinterpret_cast<intptr_t>(user));
  if (!m) return false;
  const MenuItemSlot slot = SlotOf(m, false, s);
  if (*slot.templateId == -1) return false;
  Item* item = FindIn(g_character ? g_character->activeList : nullptr, *slot.serial, *slot.templateId);
  // A container's tooltip comes from the item itself, whose content is its own. Otherwise the
  // template is enough, which also gives a tooltip when no item is left.
  if (IsContainer(item, kRecovery[s].containerType))
    item->DrawTip(x, y, 0);
  else if (g_itemTemplates)
    g_itemTemplates->DrawTip(static_cast<uint16_t>(*slot.templateId), x, y, 0, 0, 0, nullptr);
  return true;
}

// Drags from this window's item and pet skill slots: a drop on the world
// goes nowhere.
constexpr uint8_t kSlotDragSource = 17;
// Drags from a combination slot: their position is the slot they left.
constexpr uint8_t kComboDragSource = 16;

// Starts dragging a bag item out of one of this window's item slots.
bool BeginItemDrag(const Item* item) {
  DragItemStart start;
  // The source is named by serial, which is what the drop handlers look up in the bag. Kind 1
  // keeps it apart from the skill drags, which use 2 and 4.
  start.sourceId = static_cast<int32_t>(item->m_serial);
  start.slot = item->m_slot;
  start.kind = 1;
  start.source = kSlotDragSource;
  start.icon = item->m_template ? static_cast<uint32_t>(item->m_template->ItemIcon) : 0;
  return DragItem::Begin(start);
}

// The pet item slots of the page "autocw": 0 pet HP ("goods", rules 4 and 5,
// item type 26, PetRedID), 1 pet MP ("goods1", rules 6 and 7, type 41, PetBlueID).
struct PetSlot {
  int firstRule;
  bool hp;
  int type;
};
// Indexed by the same slot number as SlotOf with pet set. Rules 4 to 7 follow this split in Apply
// too: below 6 is HP, from 6 on is MP.
const PetSlot kPetSlots[2] = {{4, true, 26}, {6, false, 41}};

// Empties rules, slot and setting in one go; leaving out one of them would let the old item come
// back or stay in use.
void ClearPetSlot(AutoFightMenu* m, int s) {
  const MenuItemSlot slot = SlotOf(m, true, s);
  ClearRule(kPetSlots[s].firstRule);
  ClearRule(kPetSlots[s].firstRule + 1);
  *slot.templateId = *slot.setting = *slot.serial = -1;
}

// Searches by template alone, since the pet slots keep no serial. Both 0 and -1 count as an empty
// slot.
Item* PetSlotItem(AutoFightMenu* m, int s) {
  ItemList* list = g_character ? g_character->activeList : nullptr;
  const int t = *SlotOf(m, true, s).templateId;
  return list && t > 0 ? list->FindByTemplate(static_cast<uint32_t>(t)) : nullptr;
}

void DrawPetItem(Component* c, int formX, int formY, int, void* user) {
  AutoFightMenu* m = Self();
  const int s = static_cast<int>(reinterpret_cast<intptr_t>(user));
  ItemList* list = g_character ? g_character->activeList : nullptr;
  // Without a list nothing can be found, so this return must come before the check below;
  // otherwise a missing character would look like a used-up item and wipe the slot.
  if (!m || !list) return;
  const int t = *SlotOf(m, true, s).templateId;
  if (t <= 0) return;
  // Unlike the recovery slots there is no waiting count: the first draw that finds no item empties
  // the slot.
  if (!PetSlotItem(m, s)) {
    // The last one is used up: the slot and its rules are emptied.
    ClearPetSlot(m, s);
    return;
  }
  if (g_itemTemplates)
    g_itemTemplates->DrawIcon(static_cast<uint16_t>(t), formX + c->x, formY + c->y, 256, c->width, c->height, false,
                              false, false);
  char text[16];
  std::snprintf(text, sizeof text, "%d", list->CountByTemplate(static_cast<uint32_t>(t), true));
  DrawNumber(c, formX, formY, text);
}

void OnPetItem(ComponentEvent* e, void* user) {
  AutoFightMenu* m = Self();
  const int s = static_cast<int>(reinterpret_cast<intptr_t>(user));
  if (!m || !e) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN && !g_dragItem.dragging) {
    Item* item = PetSlotItem(m, s);
    if (!item) return;
    // The slot is emptied only after the drag has really begun, so a refused drag leaves it as it
    // was.
    if (!BeginItemDrag(item)) return;
    ClearPetSlot(m, s);
    // Pet care choice 2 does not outlast the removal of the HP item. It is reset both in the
    // working copy and in the live state, because Apply would otherwise write the old 2 back.
    if (s == 0 && m->working[kPetCare] == 2) m->working[kPetCare] = 0;
    if (s == 0 && AutoFight::Instance()->petCure == 2) AutoFight::Instance()->petCure = 0;
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP && g_dragItem.dragging) {
    ItemList* bag = g_character ? g_character->bag : nullptr;
    // Kinds 2 and 4 are skill drags whose sourceId is a skill id. Looking that up as a bag serial
    // could hit an unrelated item.
    Item* dragged = bag && g_dragItem.kind != 2 && g_dragItem.kind != 4
                        ? bag->FindBySerial(static_cast<uint32_t>(g_dragItem.sourceId))
                        : nullptr;
    Item* first = dragged ? bag->FindByTemplate(dragged->m_templateId) : nullptr;
    // The type must match the slot exactly, so an HP item (26) dropped on the MP slot (41) changes
    // nothing, though the drag still ends.
    if (first && first->m_template && first->m_template->Type == kPetSlots[s].type) {
      const uint16_t t = static_cast<uint16_t>(first->m_templateId);
      FillRules(kPetSlots[s].firstRule, t, kPetSlots[s].hp, true);
      const MenuItemSlot slot = SlotOf(m, true, s);
      *slot.templateId = *slot.setting = t;
      *slot.serial = -1;
      SaveBasicSettings();
      Item::PlaySound(first->m_template->Type, false);
    }
    DragItem::Clear();
    DragItem::ClearTarget();
  } else if (e->type == COMPONENT_EVENT_TYPE_RIGHT_DOWN) {
    ClearPetSlot(m, s);
  }
}

bool PetItemTip(Component*, int x, int y, int, void* user) {
  AutoFightMenu* m = Self();
  const int s = static_cast<int>(reinterpret_cast<intptr_t>(user));
  if (!m || !g_itemTemplates) return false;
  const int t = *SlotOf(m, true, s).templateId;
  if (t <= 0) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(t), x, y, 0, 0, 0, nullptr);
  return true;
}

// The tooltip of a learned skill by its id.
bool SkillTip(uint16_t skillId, int x, int y) {
  // Skill id 0 stands for no skill and gives no tooltip.
  const SkillRecord* record = g_skillTable && skillId ? FindSkill(g_skillTable, skillId) : nullptr;
  if (!record) return false;
  const LearnedSkill* learned = g_character ? FindLearnedSkill(g_character->learnedSkills, skillId) : nullptr;
  // A skill the character has not learned still gets a tooltip, with -1 as owner and 0 as
  // progress.
  BuildSkillTooltip(record, x, y, learned ? learned->owner : -1, learned ? learned->progress : 0, 0, 1, 0);
  return true;
}

// A learned skill's uses left, written over its slot while its charge time lies ahead.
void DrawSkillCount(Component* c, int formX, int formY, uint16_t skillId) {
  const LearnedSkill* learned = g_character ? FindLearnedSkill(g_character->learnedSkills, skillId) : nullptr;
  // The signed difference stays right when the millisecond clock wraps around. With chargeTime at
  // 5000 and the clock at 4294967000, the subtraction gives 5296, so the time still counts as
  // ahead; a plain comparison would call it past.
  if (!learned || static_cast<int32_t>(learned->chargeTime - plat::TimeGetTime()) <= 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", learned->charge);
  DrawNumber(c, formX, formY, text);
}

// The combination slots "skill0".."skill5".
void DrawComboSlot(Component* c, int formX, int formY, int alpha, void* user) {
  const int n = static_cast<int>(reinterpret_cast<intptr_t>(user));
  AutoFight* f = AutoFight::Instance();
  // Slots are numbered from 0, so with a limit of 4 the slots 0 to 3 are usable, and 4 and 5 show
  // the locked box.
  if (n >= f->comboLimit) {
    // A locked slot: the box over it and nothing else.
    static SpriteHandle locked;
    // One static handle serves all locked slots and stays loaded between draws.
    locked.Load("BOX_AUTO_SKILL.spr", false);
    if (SpriteResource* s = locked.Get()) s->DrawFrame(0, formX + c->x, formY + c->y, alpha, 0);
    return;
  }
  for (const ComboSkillEntry& e : f->combo) {
    if (e.slot != n) continue;
    const SkillRecord* record = FindSkill(g_skillTable, e.skillId);
    if (record) DrawSkillIcon(record, formX + c->x - 1, formY + c->y - 1, alpha, 0, 0, 1, nullptr, 0);
    DrawSkillCount(c, formX, formY, e.skillId);
  }
}

void OnComboEvent(ComponentEvent* e, void* user) {
  const uint8_t n = static_cast<uint8_t>(reinterpret_cast<intptr_t>(user));
  AutoFight* f = AutoFight::Instance();
  // A locked slot ignores every event, including drops. A skill dragged onto it is then neither
  // stored nor cleared from the cursor here.
  if (!e || n >= f->comboLimit) return;
  const ComboSkillEntry* held = nullptr;
  for (const ComboSkillEntry& x : f->combo)
    if (x.slot == n) held = &x;
  switch (e->type) {
    case COMPONENT_EVENT_TYPE_LEFT_DOWN:
      if (held && !g_dragItem.dragging) {
        // As every skill drag: the skill id, then its number; this slot as the source's position.
        DragItemStart start;
        start.sourceId = held->skillId;
        start.slot = static_cast<int32_t>(held->number);
        start.kind = 2;
        start.source = kComboDragSource;
        // Tells the target slot where the skill came from, which is what makes an exchange between
        // two slots possible.
        start.extra = n;
        const SkillRecord* record = FindSkill(g_skillTable, held->skillId);
        start.icon = record ? record->icon : 0;
        // The skill leaves its slot as soon as the drag starts, so dropping it back on the same
        // slot finds that slot empty and simply adds it again.
        if (DragItem::Begin(start)) AutoFight::RemoveSkill(n);
      }
      break;
    case COMPONENT_EVENT_TYPE_LEFT_UP:
      if (g_dragItem.dragging && (g_dragItem.kind == 2 || g_dragItem.kind == 4)) {
        // A skill drag carries the skill id first and the skill's number second.
        const uint32_t number = static_cast<uint32_t>(g_dragItem.slot);
        // An exchange needs a drag from another combination slot, a skill already in this one, and
        // a source position from 0 to 5. With A dragged from slot 1 onto B in slot 3, B is moved
        // to slot 1 and then A is added to slot 3.
        if (g_dragItem.source == kComboDragSource && held && g_dragItem.extra >= 0 && g_dragItem.extra < 6) {
          // Copied before RemoveSkill, because held points into the list that this call changes.
          const uint32_t heldNumber = held->number;
          AutoFight::RemoveSkill(n);
          AutoFight::AddSkill(heldNumber, static_cast<uint8_t>(g_dragItem.extra));
        } else {
          AutoFight::RemoveSkill(n);
        }
        // Runs after both branches, once this slot has been emptied for the new skill. The number
        // was read from the drag earlier, before the drag is cleared.
        AutoFight::AddSkill(number, n);
        DragItem::Clear();
        DragItem::ClearTarget();
      }
      break;
    case COMPONENT_EVENT_TYPE_RIGHT_DOWN:
      AutoFight::RemoveSkill(n);
      break;
    default:
      break;
  }
}

bool ComboTip(Component*, int x, int y, int, void* user) {
  const int n = static_cast<int>(reinterpret_cast<intptr_t>(user));
  AutoFight* f = AutoFight::Instance();
  if (n >= f->comboLimit) return false;
  for (const ComboSkillEntry& e : f->combo)
    if (e.slot == n) return SkillTip(e.skillId, x, y);
  return false;
}

Item* FixedItem() {
  AutoFight* f = AutoFight::Instance();
  ItemList* bag = g_character ? g_character->bag : nullptr;
  // itemFixIndex holds an item serial, with -1 for none, and not a position in the bag. If the
  // item has left the bag, the search fails and the slot shows as empty.
  return bag && f->itemFixIndex != -1 ? bag->FindBySerial(static_cast<uint32_t>(f->itemFixIndex)) : nullptr;
}

bool FixedItemTip(Component*, int x, int y, int, void*) {
  Item* item = FixedItem();
  if (!item) return false;
  item->DrawTip(x, y, 0);
  return true;
}

// The fixed item slot ("goods" of the page "auto").
void OnFixedItem(ComponentEvent* e, void*) {
  if (!e) return;
  AutoFight* f = AutoFight::Instance();
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP && g_dragItem.dragging) {
    ItemList* bag = g_character ? g_character->bag : nullptr;
    Item* item = bag ? bag->FindBySerial(static_cast<uint32_t>(g_dragItem.sourceId)) : nullptr;
    // A missing item gives template 0, which is not among the accepted ids, so item is non-null
    // wherever its serial is read.
    const uint32_t t = item ? item->m_templateId : 0;
    if (t == 35105 || t == 35106 || t == 35107 || t == 35045 || t == 50912 || t == 39114)
      AutoFight::SetFixedItem(static_cast<int32_t>(item->m_serial));
    DragItem::Clear();
    DragItem::ClearTarget();
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN && !g_dragItem.dragging) {
    Item* item = FixedItem();
    if (!item) return;
    // Only the reference to the item is dropped; the item itself is not moved by this. If the drag
    // does not begin, the slot keeps it.
    if (BeginItemDrag(item)) f->itemFixIndex = -1;
  } else if (e->type == COMPONENT_EVENT_TYPE_RIGHT_DOWN) {
    f->itemFixIndex = -1;
  }
}

void DrawFixedItem(Component* c, int formX, int formY, int, void*) {
  Item* item = FixedItem();
  if (item) item->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
  AutoFightMenu* m = Self();
  // The radios "auto0" and "auto1" follow the presence of the fixed item. Setting them on each
  // draw also catches the item leaving the bag by some other way, and OnChoice ignores clicks
  // while they are disabled.
  if (m && m->playerForm)
    for (const char* name : {"auto0", "auto1"})
      if (Component* r = m->playerForm->GetComponent(name)) r->SetEnable(item != nullptr);
}

// The pet skill slot ("skill" of the page "autocw").
void OnPetSkill(ComponentEvent* e, void*) {
  if (!e) return;
  AutoFight* f = AutoFight::Instance();
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP && g_dragItem.dragging) {
    // The drag's slot field carries the skill's number here, not a position; other kinds of drag
    // are ended without effect.
    if (g_dragItem.kind == 2 || g_dragItem.kind == 4) AutoFight::SetPetSkill(g_dragItem.slot);  // the skill's number
    DragItem::Clear();
    DragItem::ClearTarget();
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN && !g_dragItem.dragging && f->petSkill != -1) {
    const SkillRecord* record = g_skillTable ? FindSkill(g_skillTable, f->petSkillId) : nullptr;
    DragItemStart start;
    start.sourceId = f->petSkillId;
    start.slot = f->petSkill;
    start.kind = 2;
    start.source = kSlotDragSource;
    start.icon = record ? record->icon : 0;
    // The result is not needed, as the pet skill stays in its slot during the drag. Only a right
    // click clears it, or a dropped skill replaces it.
    DragItem::Begin(start);
  } else if (e->type == COMPONENT_EVENT_TYPE_RIGHT_DOWN) {
    AutoFight::ClearPetSkill();
  }
}

// Frame 2 of the slot's own sprite, then the pet skill's icon with its time left.
void DrawPetSkill(Component* c, int formX, int formY, int alpha, void*) {
  if (c->sprite) DrawSpriteFrame(c->sprite, 2, formX + c->x, formY + c->y, alpha, 0);
  AutoFight* f = AutoFight::Instance();
  if (f->petSkill == -1 || !g_skillTable) return;
  if (const SkillRecord* record = FindSkill(g_skillTable, f->petSkillId))
    DrawSkillIcon(record, formX + c->x, formY + c->y, alpha, 0, 0, 1, nullptr, 0);
  DrawSkillCount(c, formX, formY, f->petSkillId);
}

bool PetSkillTip(Component*, int x, int y, int, void*) {
  AutoFight* f = AutoFight::Instance();
  return f->petSkill != -1 && SkillTip(f->petSkillId, x, y);
}

// Radios and check boxes of the working copy: (index, value) for a radio,
// (index, -1) for a check box.
struct Choice {
  // The component's name within its form, used by Create for binding. The same name can occur on
  // both pages with another meaning, such as "auto1" or "mode1".
  const char* name;
  int index;
  int value;
};
// Name and index do not run in step: "auto0" and "auto1" are one radio pair on kAuto0, so the
// check box "auto2" belongs to kAuto1 and so on. The range radios count down, with "mode1" storing
// 3 and "mode3" storing 1. No row uses kDoubleExp, so that value passes from Open to Apply
// unchanged.
const Choice kPlayerChoices[] = {
    {"rest1", kRest, 0},  {"rest2", kRest, 1},  {"rest3", kRestPill, -1}, {"auto0", kAuto0, 0},
    {"auto1", kAuto0, 1}, {"auto2", kAuto1, -1}, {"auto3", kAuto2, -1},   {"auto4", kAuto3, -1},
    {"mode1", kRange, 3}, {"mode2", kRange, 2}, {"mode3", kRange, 1},
};
// Radios that share an index form a group: choosing one overwrites the byte, which deselects the
// others without further code. The rows are handed to the callbacks by address, so the table must
// stay static.
const Choice kPetChoices[] = {
    {"auto1", kCallPet, -1},   {"auto2", kRevivePet, -1}, {"choose1", kPetCare, 0}, {"choose2", kPetCare, 1},
    {"choose3", kPetCare, 2},  {"color1", kFilter1, -1},  {"color2", kFilter1 + 1, -1}, {"color3", kFilter1 + 2, -1},
    {"color4", kFilter1 + 3, -1}, {"color5", kFilter1 + 4, -1}, {"mode1", kPetMode, 0}, {"mode2", kPetMode, 1},
    {"mode3", kPetMode, 2},
};

void DrawChoice(Component* c, int formX, int formY, int alpha, void* user) {
  AutoFightMenu* m = Self();
  const Choice* ch = static_cast<const Choice*>(user);
  if (!m) return;
  // A radio is chosen when the shared byte equals its own value; a check box is chosen when its
  // byte is not 0.
  const bool chosen = ch->value < 0 ? m->working[ch->index] != 0 : m->working[ch->index] == ch->value;
  if (ch->value >= 0) {
    // A radio: frame 2 of its own sprite when chosen, else frame 0.
    if (c->sprite) DrawSpriteFrame(c->sprite, chosen ? 2 : 0, formX + c->x, formY + c->y, alpha, 0);
    return;
  }
  if (c->sprite) DrawSpriteFrame(c->sprite, 0, formX + c->x, formY + c->y, alpha, 0);
  // The check mark lies over the box, so it is drawn after it. If its sprite is not available, the
  // box appears without a mark.
  if (SpriteResource* mark = chosen ? m->checkMark.Get() : nullptr) mark->DrawFrame(0, formX + c->x, formY + c->y, alpha, 0);
}

// The hint is an ordinary caption of the edit box. It is put in when an empty box is locked and
// taken out when the box is unlocked, so the player does not have to delete it before typing.
void SetReplyEditable(AutoFightMenu* m, bool on) {
  Component* msg = m->replyEdit;
  if (!msg) return;
  msg->SetEnable(on);
  if (!on && !msg->Caption()[0]) msg->SetCaption(kReplyHint, -1);
  if (on && std::strcmp(msg->Caption(), kReplyHint) == 0) msg->SetCaption("", -1);
}

void OnChoice(ComponentEvent* e, void* user) {
  AutoFightMenu* m = Self();
  const Choice* ch = static_cast<const Choice*>(user);
  // Disabled components are refused here as well, which keeps "auto0" and "auto1" fixed while no
  // fixed item is set.
  if (!m || !e || e->type != COMPONENT_EVENT_TYPE_CLICK || (e->component && !e->component->enabled)) return;
  if (ch->value < 0)
    m->working[ch->index] = m->working[ch->index] ? 0 : 1;
  else
    m->working[ch->index] = static_cast<uint8_t>(ch->value);
  // The reply box can be edited only while the check box "auto3" is set, so it follows that box at
  // once and does not wait for Apply.
  if (ch->index == kAuto2 && e->form == m->playerForm) SetReplyEditable(m, m->working[kAuto2] != 0);
}

void OnButton(ComponentEvent* e, void*) {
  AutoFightMenu* m = Self();
  if (!m || !e || !e->component || e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  const char* name = e->component->name ? e->component->name : "";
  if (!std::strcmp(name, "close") || !std::strcmp(name, "bt2")) {
    // Closes without Apply. The edited choices are dropped, because the next Open loads the
    // working copy again from the AutoFight state.
    if (e->form) e->form->Close(false);
  } else if (!std::strcmp(name, "bt1")) {
    m->Apply();
    m->ToggleOpen();
  } else if (!std::strcmp(name, "start")) {
    m->Apply();
    // Apply has to come first, so that the run starts with the values now on the page.
    AutoFight::Start(0);
    // The window closes only if the run has really begun. IsOpen is asked first because ToggleOpen
    // would open a window that is already closed.
    if (AutoFight::IsRunning() && m->IsOpen()) m->ToggleOpen();
  } else if (!std::strcmp(name, "cancel")) {
    AutoFight::Stop();
  } else if (!std::strcmp(name, "btn2") && m->petForm && m->playerForm) {
    // The page coming up takes the position of the one it replaces, so the window seems to stay in
    // place after the player has moved it.
    m->petForm->SetPosition(m->playerForm->x, m->playerForm->y);
    m->Open(2);
  } else if (!std::strcmp(name, "btn1") && m->petForm && m->playerForm) {
    m->playerForm->SetPosition(m->petForm->x, m->petForm->y);
    m->Open(1);
  }
}

void DrawSliderValue(Component* c, int formX, int formY, int, void* user) {
  // The user pointer is the address of the menu's bar field, not the bar itself. It is read on
  // every draw, so a null bar draws nothing, but the menu record must still exist; Destroy unhooks
  // these callbacks for that reason.
  const ScrollBar* bar = *static_cast<ScrollBar* const*>(user);
  if (!bar) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", bar->position);
  c->DrawCaption(formX, formY, 255, text);
}

// This and the two helpers below skip a form or component that is not there, so a layout lacking
// one of the names loses only that control.
void Bind(Form* f, const char* name, ComponentEventFn fn, void* user) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetEventCallback(fn, user);
}
void BindDraw(Form* f, const char* name, ComponentDrawFn fn, void* user) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetDrawCallback(fn, user);
}
void BindTip(Form* f, const char* name, ComponentTipFn fn, void* user) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetTipCallback(fn, user);
}
// Carries a small number in a callback's user pointer. Tag(0) is a null pointer, so handlers must
// read it as a number and not as missing data; OnSlider uses just this to tell HP from MP.
void* Tag(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

// The keyboard order of the player's page: "time0".."time5", then "msg"
// (Tab and Shift+Tab follow it). Each is given the focus in turn, "msg"
// last; the focus then goes back to where it was, since the page is closed
// and "msg" disabled, and neither may keep the player's typing.
void AutoFightMenuEditOrder(Form* a, Component* msg) {
  std::vector<Component*> order;
  char name[16];
  for (int n = 0; n < 6; ++n) {
    std::snprintf(name, sizeof name, "time%d", n);
    if (Component* c = a->GetComponent(name)) order.push_back(c);
  }
  if (msg) order.push_back(msg);
  if (order.empty()) return;
  // Numbered by position in the list and not by name, so a missing field leaves no gap. With all
  // seven found, the stops run from 0 to 6.
  for (size_t i = 0; i < order.size(); ++i) order[i]->TabStop = static_cast<int>(i);
  a->TabStopMin = 0;
  a->TabStopMax = static_cast<int>(order.size()) - 1;
  InterfaceManager* ui = InterfaceManager::Instance();
  if (!ui) return;
  Component* was = ui->focusedEdit;
  for (Component* c : order) ui->SetFocus(c);
  ui->SetFocus(was);
}

// The character's update turns the sliders into the thresholds of the HP and MP rules.
void OnSlider(int position, void* user) {
  // A null user pointer, Tag(0), selects the HP slider and Tag(1) the MP slider.
  AutoFight* f = AutoFight::Instance();
  (user ? f->mpSlider : f->hpSlider) = position;
}

// The rules of a recovery item kept in the settings, when one of the two takes it.
void RestoreRules(int firstRule, int32_t id, bool hp, bool pet, int* item) {
  // Ids outside 1 to 65535 are refused before the narrowing to 16 bits; 65537 would otherwise turn
  // into template 1.
  if (id <= 0 || id > 0xFFFF) return;
  // The target is written only on success, so a caller must have set it to its empty value
  // beforehand.
  if (FillRules(firstRule, static_cast<uint16_t>(id), hp, pet)) *item = id;
}
}  // namespace

AutoFightMenu* AutoFightMenu::Instance() { return Self(); }

AutoFightMenu* AutoFightMenu::Create() {
  auto* m = new AutoFightMenu();
  m->checkMark.Load("BT3_GOUXUAN1B.spr", true);
  InterfaceManager* ui = InterfaceManager::Instance();
  // Either form may be missing. Each page is set up only if its form exists, while the rules and
  // sliders further down are filled in both cases.
  m->playerForm = ui ? ui->GetForm("auto") : nullptr;
  m->petForm = ui ? ui->GetForm("autocw") : nullptr;
  SystemConfig* cfg = SystemConfig::Instance();
  AutoFight* fight = AutoFight::Instance();
  Form* a = m->playerForm;
  if (a) {
    char name[16];
    for (int n = 0; n < 6; ++n) {
      std::snprintf(name, sizeof name, "skill%d", n);
      Bind(a, name, OnComboEvent, Tag(n));
      BindDraw(a, name, DrawComboSlot, Tag(n));
      BindTip(a, name, ComboTip, Tag(n));
    }
    for (const char* b : {"close", "bt2", "bt1", "start", "cancel", "btn2"}) Bind(a, b, OnButton, nullptr);
    if (Component* c = a->GetComponent("start")) c->SetVisible(true), c->SetEnable(false);
    if (Component* c = a->GetComponent("cancel")) c->SetVisible(false);
    Bind(a, "red", OnRecoveryEvent, Tag(0));
    BindDraw(a, "red", DrawRecovery, Tag(0));
    BindTip(a, "red", RecoveryTip, Tag(0));
    Bind(a, "blue", OnRecoveryEvent, Tag(1));
    BindDraw(a, "blue", DrawRecovery, Tag(1));
    BindTip(a, "blue", RecoveryTip, Tag(1));
    Bind(a, "goods", OnFixedItem, nullptr);
    BindDraw(a, "goods", DrawFixedItem, nullptr);
    BindTip(a, "goods", FixedItemTip, nullptr);
    for (const Choice& ch : kPlayerChoices) {
      Bind(a, ch.name, OnChoice, const_cast<Choice*>(&ch));
      BindDraw(a, ch.name, DrawChoice, const_cast<Choice*>(&ch));
    }
    for (const char* name : {"choose1", "choose2"})
      if (Component* c = a->GetComponent(name)) c->SetEnable(false);
    if (Component* c = a->GetComponent("btn22")) c->SetVisible(false);
    for (int n = 0; n < 6; ++n) {
      std::snprintf(name, sizeof name, "time%d", n);
      // Shown from the AutoFight state; Apply reads the same captions back as numbers.
      if (Component* c = a->GetComponent(name)) c->SetCaptionF(-1, "%d", fight->skillDelay[n]);
    }
    m->hpBar = CreateScrollBar(a, "z1", "y1", "glide1", "barlong1", false, 0, 100);
    m->mpBar = CreateScrollBar(a, "z2", "y2", "glide2", "barlong2", false, 0, 100);
    // The position is set before the callback is attached, so this first change does not reach
    // OnSlider. The AutoFight sliders are filled explicitly at the end of Create instead.
    if (m->hpBar) m->hpBar->SetPos(cfg->autoRedPos), m->hpBar->changeCallback = OnSlider, m->hpBar->changeUser = Tag(0);
    if (m->mpBar) m->mpBar->SetPos(cfg->autoBluePos), m->mpBar->changeCallback = OnSlider, m->mpBar->changeUser = Tag(1);
    // Passes the address of the field, so the draw callback follows the field's present value.
    BindDraw(a, "hp", DrawSliderValue, &m->hpBar);
    BindDraw(a, "mp", DrawSliderValue, &m->mpBar);
    m->replyEdit = a->GetComponent("msg");
    if (m->replyEdit) {
      m->replyEdit->SetEnable(false);
      m->replyEdit->SetCaption(fight->AutoReply()[0] ? fight->AutoReply() : kReplyHint, -1);
    }
    AutoFightMenuEditOrder(a, m->replyEdit);
  }
  // Restoring also fills the live rules, so the kept potions work before the window has been
  // opened for the first time.
  RestoreRules(0, cfg->autoBlueId, false, false, &m->mpPotionTemplate);
  RestoreRules(2, cfg->autoRedId, true, false, &m->hpPotionTemplate);
  Form* p = m->petForm;
  if (p) {
    for (const char* b : {"close", "bt2", "bt1", "start", "cancel", "btn1"}) Bind(p, b, OnButton, nullptr);
    if (Component* c = p->GetComponent("cancel")) c->SetVisible(false);
    if (Component* c = p->GetComponent("btn12")) c->SetVisible(false);
    for (const Choice& ch : kPetChoices) {
      Bind(p, ch.name, OnChoice, const_cast<Choice*>(&ch));
      BindDraw(p, ch.name, DrawChoice, const_cast<Choice*>(&ch));
    }
    Bind(p, "skill", OnPetSkill, nullptr);
    BindDraw(p, "skill", DrawPetSkill, nullptr);
    BindTip(p, "skill", PetSkillTip, nullptr);
    Bind(p, "goods", OnPetItem, Tag(0));
    BindDraw(p, "goods", DrawPetItem, Tag(0));
    BindTip(p, "goods", PetItemTip, Tag(0));
    Bind(p, "goods1", OnPetItem, Tag(1));
    BindDraw(p, "goods1", DrawPetItem, Tag(1));
    BindTip(p, "goods1", PetItemTip, Tag(1));
    m->petHpBar = CreateScrollBar(p, "z", "y", "glide", "barlong", false, 0, 100);
    m->petMpBar = CreateScrollBar(p, "z1", "y1", "glide1", "barlong1", false, 0, 100);
    if (m->petHpBar) m->petHpBar->SetPos(cfg->petRedPos);
    if (m->petMpBar) m->petMpBar->SetPos(cfg->petBluePos);
    BindDraw(p, "hp", DrawSliderValue, &m->petHpBar);
    BindDraw(p, "mp", DrawSliderValue, &m->petMpBar);
  }
  // RestoreRules needs somewhere to write the accepted id, but the pet slots take theirs straight
  // from the settings on each Open.
  int unused = -1;
  RestoreRules(4, cfg->petRedId, true, true, &unused);
  RestoreRules(6, cfg->petBlueId, false, true, &unused);
  // HpSlider and MpSlider read the bars, or the settings where a bar is missing, so this has to
  // follow the creation of the bars.
  fight->hpSlider = m->HpSlider();
  fight->mpSlider = m->MpSlider();
  // Makes the first Open(0) show the player's page.
  m->page = 1;
  return m;
}

// Brings an existing window in line with the present settings: bars, rules, slots and captions. It
// leaves the working copy alone, which Open loads.
void AutoFightMenu::TakeSettings() {
  SystemConfig* cfg = SystemConfig::Instance();
  AutoFight* fight = AutoFight::Instance();
  if (hpBar) hpBar->SetPos(cfg->autoRedPos);
  if (mpBar) mpBar->SetPos(cfg->autoBluePos);
  if (petHpBar) petHpBar->SetPos(cfg->petRedPos);
  if (petMpBar) petMpBar->SetPos(cfg->petBluePos);
  fight->hpSlider = HpSlider();
  fight->mpSlider = MpSlider();
  // Cleared first because RestoreRules leaves its target untouched for an empty or refused
  // setting; the slot would otherwise go on showing the earlier potion. The serials are found
  // again by the next draw.
  hpPotionTemplate = mpPotionTemplate = hpPotionSerial = mpPotionSerial = -1;
  RestoreRules(0, cfg->autoBlueId, false, false, &mpPotionTemplate);
  RestoreRules(2, cfg->autoRedId, true, false, &hpPotionTemplate);
  int unused = -1;
  RestoreRules(4, cfg->petRedId, true, true, &unused);
  RestoreRules(6, cfg->petBlueId, false, true, &unused);
  char name[16];
  for (int n = 0; n < 6 && playerForm; ++n) {
    std::snprintf(name, sizeof name, "time%d", n);
    if (Component* c = playerForm->GetComponent(name)) c->SetCaptionF(-1, "%d", fight->skillDelay[n]);
  }
  if (replyEdit) replyEdit->SetCaption(fight->AutoReply()[0] ? fight->AutoReply() : kReplyHint, -1);
  AutoFight::RebuildSkills();
}

// Callbacks into the record are unhooked first, then the bars are freed and the forms closed, and
// the record is deleted last, since the steps before still read it.
void AutoFightMenu::Destroy(AutoFightMenu* m) {
  if (!m) return;
  // The slider values' draw hooks point into this record: the forms outlive it.
  for (Form* f : {m->playerForm, m->petForm})
    for (const char* name : {"hp", "mp"})
      if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetDrawCallback(nullptr, nullptr);
  for (ScrollBar* b : {m->hpBar, m->mpBar, m->petHpBar, m->petMpBar})
    if (b) b->Free();
  if (m->playerForm) m->playerForm->Close(true);
  if (m->petForm) m->petForm->Close(true);
  m->checkMark.Release();
  // Written after the bars are freed, because their change callback writes these same two fields.
  AutoFight::Instance()->hpSlider = AutoFight::Instance()->mpSlider = -1;
  delete m;
}

void AutoFightMenu::Toggle() {
  if (AutoFightMenu* m = Self()) m->ToggleOpen();
}

// These four getters prefer the bar and fall back to the kept setting, so callers get a usable
// value even if a page or its bar does not exist.
int AutoFightMenu::HpSlider() const { return hpBar ? hpBar->position : SystemConfig::Instance()->autoRedPos; }
int AutoFightMenu::MpSlider() const { return mpBar ? mpBar->position : SystemConfig::Instance()->autoBluePos; }
int AutoFightMenu::PetHpSlider() const { return petHpBar ? petHpBar->position : SystemConfig::Instance()->petRedPos; }
int AutoFightMenu::PetMpSlider() const { return petMpBar ? petMpBar->position : SystemConfig::Instance()->petBluePos; }

// Page 1 is the player's, 2 the pet's, and 0 means the one shown last. One form is closed before
// the other opens, so both are never left open together.
void AutoFightMenu::Open(int which) {
  if (which == 1 || (which == 0 && page == 1)) {
    if (petForm) petForm->Close(true);
    if (playerForm) playerForm->Open(true);
    page = 1;
  } else {
    if (playerForm) playerForm->Close(true);
    if (petForm) petForm->Open(true);
    page = 2;
  }
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetActiveForm(page == 1 ? playerForm : petForm);
  AutoFight* f = AutoFight::Instance();
  // The order must follow the Working enum entry by entry, as the copy below goes by position. A
  // new entry has to be added to the enum, to this list and to Apply.
  const uint8_t values[17] = {f->autoTiaoXiDan, f->autoSwitch[0], f->autoSwitch[1], f->autoSwitch[2], f->autoSwitch[3],
                              f->renew, f->doubleExp, f->scope, f->petAutoEvo, f->petAutoRelive, f->petPickUp[0],
                              f->petPickUp[1], f->petPickUp[2], f->petPickUp[3], f->petPickUp[4], f->petCure,
                              static_cast<uint8_t>(f->petAttack)};
  // Runs on every Open, including a change of page, so choices not yet applied are replaced by the
  // live state.
  std::memcpy(working, values, sizeof working);
  petHpTemplate = SystemConfig::Instance()->petRedId;
  petMpTemplate = SystemConfig::Instance()->petBlueId;
  if (Component* rest2 = playerForm ? playerForm->GetComponent("rest2") : nullptr)
    rest2->SetEnable(AutoFight::FindSkillTab() != 0);
}

void AutoFightMenu::Close() {
  for (Form* f : {playerForm, petForm})
    if (f && f->open) f->Close(true);
}

void AutoFightMenu::ToggleOpen() {
  // Either page being open counts as open, so one call closes whichever is shown, and the next
  // call brings back that page through Open(0).
  if (IsOpen())
    for (Form* f : {playerForm, petForm}) {
      if (f) f->Close(true);
    }
  else
    Open(0);
}

bool AutoFightMenu::IsOpen() const { return (playerForm && playerForm->open) || (petForm && petForm->open); }

// Reverses Open: the working copy goes to AutoFight, then the pet sliders and items go to the
// rules and settings, then the reply text is stored, and the pet filter is sent to the server.
void AutoFightMenu::Apply() {
  AutoFight* f = AutoFight::Instance();
  f->autoTiaoXiDan = working[kRestPill];
  for (int n = 0; n < 4; ++n) f->autoSwitch[n] = working[kAuto0 + n];
  f->renew = working[kRest];
  f->doubleExp = working[kDoubleExp];
  f->scope = working[kRange];
  f->petAutoEvo = working[kCallPet];
  f->petAutoRelive = working[kRevivePet];
  for (int n = 0; n < 5; ++n) f->petPickUp[n] = working[kFilter1 + n];
  f->petCure = working[kPetCare];
  f->petAttack = working[kPetMode];
  char name[16];
  for (int n = 0; n < 6; ++n) {
    std::snprintf(name, sizeof name, "time%d", n);
    Component* c = playerForm ? playerForm->GetComponent(name) : nullptr;
    // Text that does not start with a number, an empty field included, gives 0. A field that does
    // not exist keeps its old delay.
    if (c) f->skillDelay[n] = std::atoi(c->Caption());
  }
  // The pet thresholds from the maxima of the pet the pet window shows.
  SystemConfig* cfg = SystemConfig::Instance();
  const SlaveMenu* petWindow = SlaveMenu::Main();
  // With no pet window both maxima are 0, and so are the thresholds computed from them.
  const uint32_t maxHp = petWindow ? static_cast<uint32_t>(petWindow->windowMaxHp()) : 0;
  const uint32_t maxMp = petWindow ? static_cast<uint32_t>(petWindow->windowMaxMp()) : 0;
  // The slider is a percentage. Multiplying first keeps the precision: 35 percent of 2450 is 85750
  // / 100, so 857, while 35 / 100 in whole numbers would already be 0. The fraction is cut off.
  const uint32_t petHp = static_cast<uint32_t>(PetHpSlider()) * maxHp / 100u;
  const uint32_t petMp = static_cast<uint32_t>(PetMpSlider()) * maxMp / 100u;
  if (ItemList* list = g_character ? g_character->activeList : nullptr) {
    // Rules 4 and 5 get the HP threshold, 6 and 7 the MP threshold. A rule that does not exist is
    // skipped.
    for (int rule = 4; rule < 8; ++rule)
      if (list->m_rules[rule]) list->m_rules[rule]->SetThreshold(rule < 6 ? petHp : petMp);
  }
  // The bars are created with the range 0 to 100, so the position fits in one byte.
  cfg->petRedPos = static_cast<uint8_t>(PetHpSlider());
  cfg->petBluePos = static_cast<uint8_t>(PetMpSlider());
  // Fills the live rules again from the slot. An empty slot skips this, but its value is still
  // written to the setting so that the setting follows the slot.
  if (petHpTemplate > 0) FillRules(4, static_cast<uint16_t>(petHpTemplate), true, true);
  cfg->petRedId = petHpTemplate;
  if (petMpTemplate > 0) FillRules(6, static_cast<uint16_t>(petMpTemplate), false, true);
  cfg->petBlueId = petMpTemplate;
  // The reply text: at most 200 bytes, never half a double-byte character.
  if (replyEdit) {
    const char* text = replyEdit->Caption();
    // Length is counted in bytes: 200 are kept as typed, and from 201 on the stored text is read
    // back so that the box shows what was really kept.
    if (std::strlen(text) > kReplyMax) {
      f->SetReplyText(text);  // cuts on a character boundary
      std::string cut = f->AutoReply();
      replyEdit->SetCaption(cut.c_str(), -1);
    } else {
      f->SetReplyText(text);
    }
  }
  // One bit per pick-up filter, starting with "color1" at bit 0. With "color1" and "color3" set
  // the value is 1 + 4 = 5, sent as the bytes 5 and 0.
  uint16_t bits = 0;
  for (int n = 0; n < 5; ++n)
    if (working[kFilter1 + n]) bits |= static_cast<uint16_t>(1u << n);
  uint8_t body[2];
  // The low byte goes first, written out by hand so that the result does not depend on the
  // machine's byte order.
  body[0] = static_cast<uint8_t>(bits & 0xFF);
  body[1] = static_cast<uint8_t>(bits >> 8);
  // Sent on every Apply, even when no filter has changed or all are off.
  hud::Send(64, 72, body, 2);
}
