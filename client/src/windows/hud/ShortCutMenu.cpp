/*
 * Keeps the shortcut bar's two rows of ten slots, each holding an item template, a single item by
 * its serial, or a learned skill. Clicks on a slot go through Activate, drags through BeginDrag
 * and then Drop or DropOnWorld. Changes made by the player pass through UseShortcut, which stores
 * the entry and reports it to the server, while SetAll takes over the server's list without an
 * answer. Entries hold ids, not pointers, so items and skills are looked up again at each use. The
 * bar also shows the latency light and moves the chat when the second row is hidden.
 */
#include "client/src/windows/hud/ShortCutMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/map/DragItem.h"
#include "client/src/data/skillList.h"
#include "client/src/net/LatencyMeters.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kRowShift = 38;  // how far the second row moves the bar's top and the chat

// These are hidden together with the ten slots of the second row.
const char* const kSecondRowParts[] = {"mbf2", "F2"};

// Looks the skill up afresh, since a kept pointer could outlive a change of the learned list. Null
// without a character or when the skill is not learned.
LearnedSkill* Learned(uint32_t skillId) {
  return g_character ? FindLearnedSkill(g_character->learnedSkills, static_cast<uint16_t>(skillId)) : nullptr;
}

Item* BagByTemplate(uint32_t templateId) {
  return g_character && g_character->activeList ? g_character->activeList->FindByTemplate(templateId) : nullptr;
}

Item* BagBySerial(uint32_t serial) {
  return g_character && g_character->activeList ? g_character->activeList->FindBySerial(serial) : nullptr;
}

const ItemTemplate* Template(uint32_t id) {
  return g_itemTemplates ? g_itemTemplates->Find(static_cast<uint16_t>(id)) : nullptr;
}

// Shared by the three lights, so the animation carries on when the colour changes.
uint32_t g_lightCounter = 0;

}  // namespace

// Hook for shifting the chat along with the bar; while it is null, only chatShift records the
// move.
void (*ShortCutMenu::moveChatParts)(int dy) = nullptr;

// The upper bounds are exclusive: 249 gives 0, 250 gives 1 and 500 gives 2.
int LatencyLightIndex(int32_t ms) { return ms < 250 ? 0 : ms < 500 ? 1 : 2; }

static ShortCutMenu* CurrentBar() { return g_mainMenu ? g_mainMenu->shortCutMenu : nullptr; }

ShortCutMenu* ShortCutMenu::Current() { return CurrentBar(); }

ShortCutMenu* ShortCutMenu::Create() {
  ShortCutMenu* bar = new ShortCutMenu();
  bar->form = hud::FindForm("main1");
  Form* f = bar->form;
  char name[16];
  for (int row = 0; row < 2; ++row)
    for (int i = 1; i <= 10; ++i) {
      // Gives "1" to "10" for the first row and "F21" to "F210" for the second, the names that
      // SlotIndex turns back into indices.
      std::snprintf(name, sizeof name, row ? "F2%d" : "%d", i);
      if (Component* c = hud::FindComponent(f, name)) {
        c->SetDrawCallback(&DrawSlot, bar);
        c->SetTipCallback(&DrawSlotTip, bar);
        c->SetEventCallback(&OnSlotEvent, bar);
      }
    }
  if (Component* c = hud::FindComponent(f, "up")) c->SetEventCallback(&OnUpClick, bar);
  if (Component* c = hud::FindComponent(f, "down")) c->SetEventCallback(&OnDownClick, bar);
  for (const char* light : {"red", "yellow", "green"})
    if (Component* c = hud::FindComponent(f, light)) {
      c->SetTipCallback(&DrawLatencyTip, bar);
      c->SetDrawCallback(&DrawLatencyLight, bar);
    }
  // The resting positions have to be read before ShowSecondRow runs, because it places both parts
  // relative to them.
  if (Component* c = hud::FindComponent(f, "dbmainzs")) bar->baseY_ = c->y;
  if (Component* c = hud::FindComponent(f, "round")) bar->baseRoundY_ = c->y;
  // Starts as shown so that the first call lays the bar out either way.
  bar->rowState = 1;
  // The parameter means hide, so a stored 0 hides the second row.
  bar->ShowSecondRow(SystemConfig::Instance()->shortcutUpLine == 0);
  bar->lastUsed = -1;
  bar->dragSource = -1;
  if (f) f->Open(false);
  return bar;
}

void ShortCutMenu::Destroy(ShortCutMenu* bar) {
  if (!bar) return;
  if (bar->form) bar->form->Close(true);
  delete bar;
}

// Slots run from 0 to 9 within a row: slot 3 of the second row is entries[13]. Other slots give
// null.
ShortcutEntry* ShortCutMenu::GetEntry(int slot, int secondRow) {
  if (slot < 0 || slot > 9) return nullptr;
  return &entries[slot + (secondRow ? 10 : 0)];
}

// Sends what the entry holds now, so it must be updated first. The body is the index, the kind and
// the four-byte id.
void ShortCutMenu::Send(int index) {
  uint8_t body[6] = {static_cast<uint8_t>(index), entries[index].kind};
  PutU32(body + 2, entries[index].id);
  hud::Send(64, 34, body, sizeof body);
}

// Also the way to empty a slot, with id 0 and kind 0, so that the server learns of that too.
// Storing a skill selects it as the current one if it is learned.
void ShortCutMenu::UseShortcut(int slot, uint32_t id, uint8_t kind, int secondRow) {
  if (slot < 0 || slot > 9) return;
  int index = slot + (secondRow ? 10 : 0);
  entries[index].id = id;
  entries[index].kind = kind;
  Send(index);
  if (kind == kShortcutSkill)
    if (LearnedSkill* s = Learned(id)) MainMenu::SetCurrentSkill(s->slot);
}

void ShortCutMenu::Activate(int slot, int useNow, int secondRow) {
  ShortcutEntry* e = GetEntry(slot, secondRow);
  if (!e) return;
  if (e->id == kEmpty) {
    ChatSystem::ShowSystemMessage("快捷为空!", 5, 0);
    return;
  }
  // Set before the lookup, so the selection frame moves to this slot even when its item or skill
  // turns out to be missing.
  lastUsed = slot + (secondRow ? 10 : 0);
  Item* item = nullptr;
  switch (e->kind) {
    case kShortcutTemplate:
      item = BagByTemplate(e->id);
      break;
    case kShortcutSkill: {
      LearnedSkill* s = Learned(e->id);
      if (!s) {
        ChatSystem::ShowSystemMessage("技能为空!", 5, 0);
        return;
      }
      // A left click stops after this selection; only useNow goes on to cast.
      MainMenu::SetCurrentSkill(s->slot);
      // The skill is cast as any other: at the selected object, walking
      // into range first when it stands too far.
      if (useNow && g_character) g_character->UseSkill(0, 0, 0, 0);
      return;
    }
    case kShortcutSerial:
      item = BagBySerial(e->id);
      break;
    default:
      return;
  }
  if (!item || !g_character) return;
  // Items do not look at useNow: a left click uses them just as a right click does.
  g_character->UseItem(item->m_serial, 0);
  Item::PlaySound(item->Type(), false);
}

void ShortCutMenu::SetAll(const uint8_t* list, size_t size) {
  // A short list is ignored as a whole, so the loop can read its records without further checks.
  if (!list || size < kListSize) return;
  for (int i = 0; i < kSlots; ++i) {
    // Records are five bytes, the id and then the kind: slot 13 starts at byte 65.
    uint32_t id = GetU32(list + i * 5);
    uint8_t kind = list[i * 5 + 4];
    if (kind == kShortcutSkill) {
      LearnedSkill* s = Learned(id & 0xFFFF);
      // A skill not yet learned leaves the slot's earlier entry untouched, so the learned skills
      // must be loaded before the list arrives.
      if (!s) continue;
      // The first learned skill in the list becomes the current one when none is selected.
      if (MainMenu::GetCurrentSkill() == -1) MainMenu::SetCurrentSkill(s->slot);
    }
    entries[i].id = id;
    entries[i].kind = kind;
  }
}

// Swaps an id in each slot that holds it, comparing only the low 16 bits, so 0x10005 matches 5.
// Changed slots are reported one by one.
void ShortCutMenu::ReplaceId(uint32_t oldId, uint8_t kind, uint32_t newId, uint8_t newKind) {
  for (int i = 0; i < kSlots; ++i)
    if (entries[i].kind == kind && (entries[i].id & 0xFFFF) == (oldId & 0xFFFF)) {
      entries[i].id = newId & 0xFFFF;
      entries[i].kind = newKind;
      Send(i);
    }
}

// Resets the local entries only; nothing is sent, so the server's list stays as it is.
void ShortCutMenu::ClearAll() {
  for (ShortcutEntry& e : entries) e = ShortcutEntry{};
}

// Like ClearAll, this is not reported to the server.
void ShortCutMenu::ResetSkills() {
  for (ShortcutEntry& e : entries)
    if (e.kind == kShortcutSkill) e = ShortcutEntry{};
}

void ShortCutMenu::SetPage(int p) {
  // Wraps around between the two pages: -1 becomes 1 and 2 becomes 0. The caption counts from one,
  // so page 0 reads "F1".
  if (p < 0) p = 1;
  if (p > 1) p = 0;
  page = p;
  if (Component* c = hud::FindComponent(form, "updowntitle")) c->SetCaptionF(1, "F%d", p + 1);
}

void ShortCutMenu::ShowSecondRow(bool hide) {
  bool show = !hide;
  // Stored before the early return, so the setting is right even when the layout already matches.
  SystemConfig::Instance()->shortcutUpLine = show ? 1 : 0;
  // chatShift below changes by a relative step, so repeating the same state must stop here or the
  // chat would drift by another 38.
  if ((rowState != 0) == show) return;
  for (const char* part : kSecondRowParts) hud::SetVisible(form, part, show);
  char name[16];
  for (int i = 1; i <= 10; ++i) {
    std::snprintf(name, sizeof name, "F2%d", i);
    hud::SetVisible(form, name, show);
  }
  int shift = show ? 0 : kRowShift;
  // Computed from the resting position rather than the current one, so toggling back and forth
  // cannot add up an error.
  if (Component* c = hud::FindComponent(form, "dbmainzs")) c->y = baseY_ + shift;
  if (Component* c = hud::FindComponent(form, "round")) c->y = baseRoundY_ + shift;
  chatShift += show ? -kRowShift : kRowShift;
  if (moveChatParts) moveChatParts(show ? -kRowShift : kRowShift);
  rowState = show ? 1 : 0;
  if (Component* c = hud::FindComponent(form, "updowntitle")) c->SetCaption(show ? "2" : "1", 1);
  if (!show)
    if (Component* c = hud::FindComponent(form, "up")) c->SetEnable(true);
}

int ShortCutMenu::SlotIndex(const Component* c) const {
  if (!c || !c->name) return -1;
  const char* n = c->name;
  if (const char* u = std::strrchr(n, '_')) n = u + 1;  // "main1_3"
  // Needs a character after "F2": "F210" gives index 19, while the row's own label "F2" falls
  // through to atoi, yields 0 and is rejected below.
  bool second = (n[0] == 'F' || n[0] == 'f') && n[1] == '2' && n[2];
  int number = std::atoi(second ? n + 2 : n);
  if (number < 1 || number > 10) return -1;
  return number - 1 + (second ? 10 : 0);
}

void ShortCutMenu::OnSlotEvent(ComponentEvent* e, void* user) {
  auto* bar = static_cast<ShortCutMenu*>(user);
  int index = bar->SlotIndex(e->component);
  if (index < 0) return;
  // Splits the index again: 13 becomes slot 3 of row 1.
  int slot = index % 10, row = index / 10;
  switch (e->type) {
    case COMPONENT_EVENT_TYPE_CLICK:
      bar->Activate(slot, 0, row);
      break;
    case COMPONENT_EVENT_TYPE_RIGHT_DOWN:
      bar->Activate(slot, 1, row);
      break;
    case COMPONENT_EVENT_TYPE_LEFT_DOWN:
      bar->BeginDrag(index);
      break;
    case COMPONENT_EVENT_TYPE_LEFT_UP:
      bar->Drop(index);
      break;
    default:
      break;
  }
}

void ShortCutMenu::BeginDrag(int index) {
  const ShortcutEntry& e = entries[index];
  // An empty slot has nothing to carry, and a running drag must not be replaced.
  if (g_dragItem.dragging || e.id == kEmpty || e.id == 0) return;
  DragItemStart d;
  d.source = kDragSource;
  switch (e.kind) {
    case kShortcutTemplate:
    case kShortcutSerial: {
      uint32_t templateId = e.id;
      if (e.kind == kShortcutSerial) {
        Item* item = BagBySerial(e.id);
        if (!item) return;
        templateId = item->m_templateId;
        // For a single item the drag carries its serial in slot and its template in sourceId; Drop
        // relies on this arrangement.
        d.slot = static_cast<int32_t>(e.id);
      }
      const ItemTemplate* t = Template(templateId);
      if (!t) return;
      d.sourceId = static_cast<int32_t>(templateId);
      d.kind = e.kind;
      d.icon = t->ItemIcon;
      break;
    }
    case kShortcutSkill: {
      LearnedSkill* s = Learned(e.id);
      const SkillRecord* rec = g_skillTable ? FindSkill(g_skillTable, static_cast<uint16_t>(e.id)) : nullptr;
      // Needs both the learned entry, for its slot, and the table record, for its icon.
      if (!s || !rec) return;
      d.sourceId = static_cast<int32_t>(e.id);
      d.slot = s->slot;
      d.kind = kShortcutSkill;
      d.icon = rec->icon;
      break;
    }
    default:
      return;
  }
  // The source index is remembered only if the drag really began, since Drop and DropOnWorld use
  // it to decide which slot to change.
  if (DragItem::Begin(d)) dragSource = index;
}

void ShortCutMenu::Drop(int index) {
  DragItem& d = g_dragItem;
  // A plain click also ends in a button release, so without a drag there is nothing to do.
  if (!d.dragging) return;
  int slot = index % 10, row = index / 10;
  // From another slot of the bar: the source takes this slot's entry. A drag
  // of the bar that ended on another window left its source behind: only a
  // drag the bar started swaps.
  if (d.source == kDragSource && dragSource >= 0 && dragSource != index) {
    ShortcutEntry here = entries[index];
    // Completes the swap from the other side: dragging slot 2 onto slot 5 first gives slot 2 the
    // entry of slot 5, and the code below then fills slot 5. Each half is sent on its own.
    UseShortcut(dragSource % 10, here.id, here.kind, dragSource / 10);
  }
  // What sourceId means depends on the origin: a drag from the bar carries a template or skill id
  // there, one from the bag a serial.
  uint32_t id = static_cast<uint32_t>(d.sourceId), serial = static_cast<uint32_t>(d.slot);
  uint8_t kind = d.kind;
  Item* item = nullptr;
  if (d.source == kBagSource) {
    // The bag's drag carries the serial first.
    item = BagBySerial(static_cast<uint32_t>(d.sourceId));
    serial = static_cast<uint32_t>(d.sourceId);
  } else if (kind == kShortcutTemplate || kind == kShortcutSerial) {
    item = BagByTemplate(id);
  }
  if (item) {
    Item::PlaySound(item->m_template ? item->m_template->Type : 0, false);
    bool stackable = item->m_template && item->m_template->CanDup;
    // Stackable items are kept by template, so the shortcut outlasts a single stack. Others are
    // tied to their serial, so that of two equal swords the chosen one is used. A serial of 0
    // identifies nothing and falls back to the template.
    if (stackable || serial == 0)
      id = item->m_templateId, kind = kShortcutTemplate;
    else
      id = serial, kind = kShortcutSerial;
  } else if (d.source == kBagSource) {
    id = 0, kind = 0;  // the bag no longer holds it
  }
  // Kind 0 leaves the slot as it was, while the drag is ended below in either case.
  if (kind) UseShortcut(slot, id, kind, row);
  DragItem::Clear();
  DragItem::ClearTarget();
  dragSource = -1;
}

void ShortCutMenu::OnUpClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* bar = static_cast<ShortCutMenu*>(user);
  // Passing "shown" as the hide argument makes this button a toggle, whereas the down button
  // always hides.
  bar->ShowSecondRow(bar->rowState != 0);
  hud::PlaySound(hud::kClickSound);
}

void ShortCutMenu::OnDownClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  static_cast<ShortCutMenu*>(user)->ShowSecondRow(true);
}

void ShortCutMenu::DrawSlot(Component* c, int formX, int formY, int alpha, void*) {
  ShortCutMenu* bar = CurrentBar();
  if (!bar) return;
  int index = bar->SlotIndex(c);
  if (index < 0) return;
  bool second = index >= 10;
  // First-row slots are drawn only while the form is open; the second row skips this test.
  if (!second && (!bar->form || !bar->form->open)) return;
  ShortcutEntry& e = bar->entries[index];
  int x = formX + c->x, y = formY + c->y;
  char text[32];
  switch (e.kind) {
    case kShortcutTemplate: {
      if (e.id == kEmpty || !g_itemTemplates) return;
      int count = g_character && g_character->activeList ? g_character->activeList->CountByTemplate(e.id, true) : 0;
      // Fully opaque; marked while the bag holds any of it.
      g_itemTemplates->DrawIcon(static_cast<uint16_t>(e.id), x, y, 256, c->width, c->height, false, false, count != 0);
      std::snprintf(text, sizeof text, "%d", count);
      hud::DrawSlotNumber(x, y, text);
      break;
    }
    case kShortcutSkill: {
      LearnedSkill* s = Learned(e.id);
      const SkillRecord* rec = g_skillTable ? FindSkill(g_skillTable, static_cast<uint16_t>(e.id)) : nullptr;
      if (!s || !rec) return;
      DrawSkillIcon(rec, x, y, alpha, 0, 0, 1, nullptr, 0);
      break;
    }
    case kShortcutSerial: {
      Item* item = BagBySerial(e.id);
      if (!item) {
        // An item that has left the bag empties its slot during drawing. The entry then has kind
        // 0, so the next frame ends in the default case and the change is not sent again.
        bar->UseShortcut(index % 10, 0, 0, index / 10);
        return;
      }
      const ItemTemplate* t = item->m_template ? item->m_template : Template(item->m_templateId);
      if (!t || !g_itemTemplates) return;
      g_itemTemplates->DrawIcon(t->ID, x, y, 256, c->width, c->height, false, false, false);
      // Stackables show their count; the remaining uses of an item with durability appear in the
      // first row only.
      if (t->CanDup) {
        std::snprintf(text, sizeof text, "%d", item->m_count);
        hud::DrawSlotNumber(x, y, text);
      } else if (!second && Item::UsesDurability(item)) {
        std::snprintf(text, sizeof text, "%d次", item->m_dura);
        hud::DrawSlotNumber(x, y, text);
      }
      break;
    }
    default:
      return;
  }
  // The early returns above skip this, so a slot that drew no icon gets no frame.
  if (bar->lastUsed == index) DrawSelectFrame(x, y, 3, 255);
}

bool ShortCutMenu::DrawSlotTip(Component* c, int x, int y, int, void*) {
  ShortCutMenu* bar = CurrentBar();
  if (!bar) return false;
  int index = bar->SlotIndex(c);
  if (index < 0) return false;
  ShortcutEntry& e = bar->entries[index];
  if (e.id == kEmpty || e.id == 0) return false;
  switch (e.kind) {
    case kShortcutTemplate:
      if (g_itemTemplates) g_itemTemplates->DrawTip(static_cast<uint16_t>(e.id), x, y, 0, 0, 0, nullptr);
      return true;
    case kShortcutSkill: {
      LearnedSkill* s = Learned(e.id);
      const SkillRecord* rec = g_skillTable ? FindSkill(g_skillTable, static_cast<uint16_t>(e.id)) : nullptr;
      // The tip needs both records, yet true is returned even when one is missing and nothing is
      // drawn.
      if (s && rec) BuildSkillTooltip(rec, x, y, s->owner, s->progress, 0, 1, 0);
      return true;
    }
    case kShortcutSerial:
      if (Item* item = BagBySerial(e.id)) item->DrawTip(x, y, 0);
      return true;
    default:
      return false;
  }
}

void ShortCutMenu::DrawLatencyLight(Component* c, int formX, int formY, int, void*) {
  ShortCutMenu* bar = CurrentBar();
  if (!bar) return;
  int32_t ms = LatencyMeters::Instance().GetValue(2, 0);
  int light = LatencyLightIndex(ms);
  // The three lights share this callback, and each call sets the visibility of all of them; only
  // the lit one goes on to draw.
  hud::SetVisible(bar->form, "green", light == 0);
  hud::SetVisible(bar->form, "yellow", light == 1);
  hud::SetVisible(bar->form, "red", light == 2);
  if (!c->visible) return;
  // The number of draws per animation frame, so the light blinks faster as the delay grows: every
  // 25 draws at 100 ms, every 3 at 1500 ms.
  int divisor = ms < 250 ? 25 : ms < 500 ? 15 : ms < 750 ? 10 : ms < 1000 ? 5 : ms < 2000 ? 3 : 1;
  if (++g_lightCounter > 10000) g_lightCounter = 0;
  if (c->sprite && c->sprite->frameCount > 0)
    DrawSpriteFrame(c->sprite, static_cast<int>((g_lightCounter / divisor) % c->sprite->frameCount), formX + c->x,
               formY + c->y, 256, 0);
}

bool ShortCutMenu::DrawLatencyTip(Component*, int x, int y, int, void*) {
  int32_t ms = LatencyMeters::Instance().GetValue(2, 0);
  char text[64];
  // A reading of 0 is shown as not measured, although the light treats it as green.
  if (ms == 0)
    std::snprintf(text, sizeof text, "网络延迟: N/A ms");
  else
    std::snprintf(text, sizeof text, "网络延迟: %d ms", ms);
  ShowItemTip(x, y, text, 0, true);
  return true;
}

// The calls other parts make without holding the bar.
void ShortCutMenu::UseSlot(int slot, int useNow, int secondRow) {
  if (ShortCutMenu* bar = CurrentBar()) bar->Activate(slot, useNow, secondRow);
}
void ShortCutMenu::UseShortcut(int slot, int id, int kind) {
  // Callers without the bar can reach the first row only, since the row is fixed at 0.
  if (ShortCutMenu* bar = CurrentBar()) bar->UseShortcut(slot, static_cast<uint32_t>(id), static_cast<uint8_t>(kind), 0);
}
void ShortCutMenu::OnPacket(const uint8_t* payload, size_t size) {
  if (ShortCutMenu* bar = CurrentBar()) bar->SetAll(payload, size);
}
void ShortCutMenu::DropOnWorld() {
  ShortCutMenu* bar = CurrentBar();
  // Requires a drag that the bar began and still remembers, so that drags from other windows
  // cannot empty a slot.
  if (!bar || bar->dragSource < 0 || !g_dragItem.dragging || g_dragItem.source != kDragSource) return;
  // Copied first, because the member is reset before the slot is emptied.
  int source = bar->dragSource;
  bar->dragSource = -1;
  DragItem::Clear();
  DragItem::ClearTarget();
  bar->UseShortcut(source % 10, 0, 0, source / 10);
}
