/*
 * Keeps the items of one holder in several views that must agree: m_all lists them, m_bySerial
 * finds them by serial, m_slots gives them numbered cells and m_equip holds the worn ones.
 * AddFromRecord files an item in the views, ApplyMove shifts it between cells and equipment, and
 * Detach takes it out again. Items with a nonzero RMB also widen the bag while they are held.
 * First and Next share one cursor, which the template, type and value-pair searches move as well.
 * The automatic-use rules at the end search this list and pass the chosen item to the character.
 */
#include "client/src/player/ItemList.h"

#include <cstdint>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/ItemTrump.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/ui/CScript.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/windows/social/MailBox.h"
#include "platform/sys/clock.h"

namespace {
// Items in these two places lie in cells of m_slots, while places 1 to 14 index m_equip.
bool IsPilePlace(uint8_t place) { return place == 245 || place == 255; }
bool IsEquipPlace(uint8_t place) { return place >= 1 && place <= 14; }
// A template whose DupNum is 1 does not stack, so its items count as one each whatever m_count
// says.
bool Stacks(const ItemTemplate* t) { return t && t->CanDup && t->DupNum > 1; }
int Min252(int v) { return v < ItemList::kMaxCells ? v : ItemList::kMaxCells; }

void ReportCell(const Item* item) {
  if (g_character) g_character->SendItemMove(item->m_serial, item->m_place, -1, static_cast<uint8_t>(item->m_slot));
}
}  // namespace

void UpdateQuestItemCounters(uint32_t templateId) {
  if (NewQuestListMenu* w = NewQuestListMenu::Instance()) w->CountGatherItem(templateId);
}

// ---------------------------------------------------------------- cells

ItemSlots* ItemSlots::Create(int capacity, bool quiet) {
  auto* s = new ItemSlots();
  s->m_items = PtrArray::Create();
  s->m_capacity = capacity < 0 ? 0 : capacity;
  // At least one cell is allocated, even for capacity 0, and the parentheses start every cell as
  // null.
  s->m_cells = new Item*[s->m_capacity > 0 ? s->m_capacity : 1]();
  s->m_quiet = quiet ? 1 : 0;
  return s;
}

// Only the bookkeeping goes; the items belong to the ItemList.
ItemSlots::~ItemSlots() {
  PtrArray::Free(m_items);
  delete[] m_cells;
}

void ItemSlots::Free(ItemSlots* slots) { delete slots; }

// Neither frees the items nor changes their m_slot.
void ItemSlots::Clear() {
  PtrArray::Clear(m_items);
  for (int i = 0; i < m_capacity; ++i) m_cells[i] = nullptr;
  m_highest = 0;
}

// Gives the item its wanted cell or the next free one, wrapping at the end: with 4 cells, a wanted
// cell 2 and cells 2 and 3 taken, it lands in 0. The count test comes first because the search
// ends only at a free cell. Returns the cell, or the item count when the item is refused (null, no
// room, or Type 49).
int ItemSlots::Add(Item* item) {
  int count = m_items->count;
  if (!item || count >= m_capacity || (item->m_template && item->m_template->Type == 49)) return count;
  PtrArray::Add(m_items, item);
  // A cell outside the container starts the search at the first cell.
  int cell = item->m_slot < m_capacity ? item->m_slot : 0;
  while (m_cells[cell]) cell = cell + 1 < m_capacity ? cell + 1 : 0;
  m_cells[cell] = item;
  if (cell > m_highest) m_highest = cell;
  // The server is told only when the item did not get the cell it asked for, and not at all for a
  // quiet container.
  if (cell != item->m_slot) {
    item->m_slot = static_cast<uint16_t>(cell);
    if (!m_quiet) ReportCell(item);
  }
  return cell;
}

// Leaves item->m_slot unchanged; ApplyMove relies on that to hand the old cell to the item it
// swaps out.
bool ItemSlots::Remove(Item* item) {
  int index = PtrArray::IndexOf(m_items, item);
  if (index < 0) return false;
  PtrArray::RemoveAt(m_items, index);
  // The cell is emptied only if it really holds this item, so a stale m_slot cannot clear another
  // item's cell.
  if (item->m_slot < m_capacity && m_cells[item->m_slot] == item) m_cells[item->m_slot] = nullptr;
  m_highest = 0;
  for (int i = 0; i < m_items->count; ++i) {
    int s = static_cast<Item*>(m_items->items[i])->m_slot;
    if (s > m_highest) m_highest = s;
  }
  return true;
}

int ItemSlots::GetCount() const { return m_items->count; }

// Counts in list order, not by cell: gaps between cells do not appear here, while GetAtSlot
// returns null for them.
Item* ItemSlots::GetAt(int n) const {
  return n >= 0 && n < m_items->count ? static_cast<Item*>(m_items->items[n]) : nullptr;
}

Item* ItemSlots::GetAtSlot(int cell) const {
  return cell >= 0 && cell < kReadableCells && cell < m_capacity ? m_cells[cell] : nullptr;
}

int ItemSlots::IndexOfSlot(int cell) const {
  Item* item = GetAtSlot(cell);
  return item ? PtrArray::IndexOf(m_items, item) : -1;
}

int ItemSlots::GetCountAt(int n) const {
  Item* item = GetAt(n);
  if (!item) return 0;
  return Stacks(item->m_template) ? item->m_count : 1;
}

int ItemSlots::CountByTemplate(uint32_t templateId) const {
  int total = 0;
  for (int i = 0; i < m_items->count; ++i) {
    auto* item = static_cast<Item*>(m_items->items[i]);
    // Items that the MailBox reports as attached are left out of the total.
    if (item->m_templateId != templateId || MailBox::IsItemAttached(item->m_serial)) continue;
    total += Stacks(item->m_template) ? item->m_count : 1;
  }
  return total;
}

// ---------------------------------------------------------------- lists

ItemList* ItemList::Create(int capacity, bool isBag) {
  auto* list = new ItemList();
  // The three start equal. Later m_total is m_capacity plus one for each held item with RMB, and
  // m_usable is m_total capped at kMaxCells.
  list->m_capacity = list->m_total = list->m_usable = capacity;
  list->m_isBag = isBag ? 1 : 0;
  list->m_all = PtrArray::Create();
  list->m_slots = ItemSlots::Create(capacity, false);
  return list;
}

void ItemList::Free(ItemList* list) {
  if (!list) return;
  // While the second set is worn the worn items belong to both sets.
  bool keepWorn = g_character && g_character->activeSet != 0;
  for (int i = 0; i < list->m_all->count; ++i) {
    auto* item = static_cast<Item*>(list->m_all->items[i]);
    if (keepWorn && !IsPilePlace(item->m_place)) continue;
    FreeItem(item);
  }
  PtrArray::Free(list->m_all);
  ItemSlots::Free(list->m_slots);
  for (AutoUseRule*& r : list->m_rules) delete r;
  delete list;
}

int ItemList::Count() const { return m_all->count; }

// Every refusal comes before Item::Create, so a null result leaves nothing to undo. The record
// holds the serial at byte 0, the place at 4, the template id at 5 and the two time limits at 23
// and 27.
Item* ItemList::AddFromRecord(const uint8_t* record, size_t length, bool notify) {
  if (!record || length < kWireItemSize) return nullptr;
  uint32_t serial = GetU32(record);
  uint32_t templateId = GetU32(record + 5);
  uint8_t place = record[4];
  // The range test precedes the narrowing: 65537 cut to 16 bits would otherwise find template 1.
  const ItemTemplate* t = templateId <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(templateId)) : nullptr;
  // Only the equipment places 1..14, the bag and the warehouse file an item.
  if (FindBySerial(serial) || !t || (!IsPilePlace(place) && !IsEquipPlace(place))) return nullptr;
  // Type 49 items are listed without a cell, so full cells do not stop them.
  if (IsPilePlace(place) && t->Type != 49 && m_slots->GetCount() >= m_slots->m_capacity) return nullptr;
  if (m_all->count >= MaxHeld()) return nullptr;
  Item* item = Item::Create();
  item->ReadWire(record, length);
  item->m_template = t;
  if (g_character && g_character->itemTimers) {
    g_character->itemTimers->SetLimit1(item, static_cast<int32_t>(GetU32(record + 23)), false);
    g_character->itemTimers->SetLimit2(item, static_cast<int32_t>(GetU32(record + 27)));
  }
  if (t->Flag[17] == 1) item->SetSpiritLevel(0, 0, false);
  PtrArray::Add(m_all, item);
  Index(item);
  if (!IsPilePlace(place))
    m_equip[place] = item;
  else if (t->Type != 49)
    m_slots->Add(item);
  if (m_isBag && t->RMB != 0) {
    // The item brings one extra cell. m_total itself is not capped, so that Detach can subtract
    // the same one again even past kMaxCells.
    ++m_total;
    m_usable = Min252(m_total);
  }
  // Without notify only the quest counters are skipped; the script hears of the item either way,
  // once it is fully filed.
  if (notify) UpdateQuestItemCounters(item->m_templateId);
  if (CScript* script = CScript::Current()) script->OnAddItem(static_cast<int>(item->m_templateId));
  return item;
}

// Takes the item out of all views. With free false the item lives on and the caller must look
// after it. An item without a template is ignored, which is why RemoveAll handles those itself.
void ItemList::Detach(Item* item, bool free) {
  if (!item || !item->m_template) return;
  int index = PtrArray::IndexOf(m_all, item);
  if (index < 0) return;
  if (item->m_place < 16 && m_equip[item->m_place] == item) m_equip[item->m_place] = nullptr;
  m_slots->Remove(item);
  PtrArray::RemoveAt(m_all, index);
  Unindex(item);
  // Keeps a walk with Next in step: after index 2 was returned the cursor is 3, and removing index
  // 2 sets it to 2, where the former index 3 now lies.
  if (m_cursor >= index && m_cursor > 0) --m_cursor;
  if (m_isBag && item->m_template->RMB != 0) {
    // The cell that stops being usable gives its item up to a free cell.
    if (Item* last = m_slots->GetAtSlot(m_total - 1)) {
      uint16_t was = last->m_slot;
      m_slots->Remove(last);
      // Starting from cell 0 makes Add pick the first free cell. Add reports the move unless that
      // cell is 0, the case handled below.
      last->m_slot = 0;
      m_slots->Add(last);
      // Landing in cell 0 is a move too: the server hears of it.
      if (last->m_slot == 0 && was != 0 && !m_slots->m_quiet) ReportCell(last);
    }
    --m_total;
    m_usable = Min252(m_total);
  }
  uint32_t templateId = item->m_templateId;
  // The quest counters and the script are told after the item has left the lists, so a count made
  // now no longer includes it.
  UpdateQuestItemCounters(templateId);
  if (CScript* script = CScript::Current()) script->OnDelItem(static_cast<int>(templateId));
  // Freed last, because its template and id are read above.
  if (free) FreeItem(item);
}

// The timers are dropped first, since they refer to the item and must not outlive it.
void ItemList::FreeItem(Item* item) {
  if (item && g_character && g_character->itemTimers) {
    g_character->itemTimers->DropLimit1(item);
    g_character->itemTimers->DropLimit2(item);
  }
  Item::Free(item);
}

// An unknown serial gives null, which Detach ignores.
void ItemList::RemoveBySerial(uint32_t serial, bool free) { Detach(FindBySerial(serial), free); }

void ItemList::RemoveAll(bool free) {
  while (m_all->count) {
    auto* item = static_cast<Item*>(m_all->items[m_all->count - 1]);
    // Detach would return without removing such an item, and this loop, which runs until the list
    // is empty, would never end.
    if (!item->m_template) {  // cannot be detached: taken out as it is
      PtrArray::RemoveAt(m_all, m_all->count - 1);
      Unindex(item);
      m_slots->Remove(item);
      if (item->m_place < 16 && m_equip[item->m_place] == item) m_equip[item->m_place] = nullptr;
      if (free) Item::Free(item);
      continue;
    }
    Detach(item, free);
  }
}

// Moves an item and, if the target equipment place is taken, swaps the two. The item leaves its
// old place first so that the other can have it: an item from cell 7 put on place 3 sends the worn
// one to cell 7 and gets m_slot 0 itself.
void ItemList::ApplyMove(uint32_t serial, uint8_t newPlace) {
  Item* item = FindBySerial(serial);
  if (!item || (!IsPilePlace(newPlace) && !IsEquipPlace(newPlace))) return;
  uint8_t from = item->m_place;
  int type = item->m_template ? item->m_template->Type : -1;
  if (IsPilePlace(from)) {
    Item::PlaySound(type, true);
    m_slots->Remove(item);
  } else {
    Item::PlaySound(type, false);
    if (from < 16 && m_equip[from] == item) m_equip[from] = nullptr;
  }
  if (IsPilePlace(newPlace)) {
    item->m_place = newPlace;
    // Add starts at the item's present m_slot; for an item this method equipped that is 0, so it
    // takes the first free cell.
    m_slots->Add(item);
    return;
  }
  // A move to the place it already holds finds null here, as the entry was cleared above, and the
  // item is simply put back.
  if (Item* other = m_equip[newPlace]) {
    other->m_place = from;
    if (IsPilePlace(from)) {
      other->m_slot = item->m_slot;
      m_slots->Add(other);
    } else {
      other->m_slot = 0;
      if (from < 16) m_equip[from] = other;
    }
  }
  item->m_slot = 0;
  item->m_place = newPlace;
  m_equip[newPlace] = item;
}

// Lists and indexes the item only: cells, m_equip, m_total and timers stay as they are.
void ItemList::AddToList(Item* item) {
  PtrArray::Add(m_all, item);
  Index(item);
}
void ItemList::RemoveFromList(Item* item) {
  if (PtrArray::Remove(m_all, item) >= 0) Unindex(item);
}

// More than the cells alone, because worn items and Type 49 items are listed without one; 16
// covers the entries of m_equip.
int ItemList::MaxHeld() const { return m_slots->m_capacity + 16 + kMaxCells; }

void ItemList::Index(Item* item) {
  if (item) m_bySerial.emplace(item->m_serial, item);  // the first of a serial is the one found
}

// An item leaves the index; another of the same serial (a worn item of the
// second set is in both lists) takes its place.
void ItemList::Unindex(Item* item) {
  // If the index points to another item with this serial, that one stays.
  auto at = item ? m_bySerial.find(item->m_serial) : m_bySerial.end();
  if (at == m_bySerial.end() || at->second != item) return;
  m_bySerial.erase(at);
  // The item must already be out of m_all when this runs, or the search could find it and index it
  // again.
  for (int k = 0; k < m_all->count; ++k) {
    auto* other = static_cast<Item*>(m_all->items[k]);
    if (other->m_serial == item->m_serial) {
      m_bySerial.emplace(other->m_serial, other);
      return;
    }
  }
}

// There is one cursor per list, so a Find that walks with First and Next restarts any walk in
// progress. FindBySerial does not touch it.
Item* ItemList::First() {
  m_cursor = 0;
  return Next();
}

Item* ItemList::Next() {
  if (m_cursor < 0 || m_cursor >= m_all->count) return nullptr;
  return static_cast<Item*>(m_all->items[m_cursor++]);
}

Item* ItemList::FindBySerial(uint32_t serial) {
  auto at = m_bySerial.find(serial);
  return at != m_bySerial.end() ? at->second : nullptr;
}

Item* ItemList::FindByTemplate(uint32_t templateId) {
  for (Item* i = First(); i; i = Next())
    if (i->m_templateId == templateId) return i;
  return nullptr;
}

Item* ItemList::FindByType(int type, bool checkLevel) {
  for (Item* i = First(); i; i = Next()) {
    if (!i->m_template || i->m_template->Type != type) continue;
    // Items above the character's level are passed over and the search goes on; without a
    // character the level is not checked.
    if (checkLevel && g_character && g_character->level < i->m_template->NeedLvl) continue;
    return i;
  }
  return nullptr;
}

Item* ItemList::FindByValuePair(int32_t k1, int32_t k2) {
  for (Item* i = First(); i; i = Next())
    if (i->m_key1 == k1 && i->m_key2 == k2) return i;
  return nullptr;
}

int ItemList::GetItemRecordValue(uint32_t serial) {
  Item* item = FindBySerial(serial);
  return item && item->m_trump ? item->m_trump->spirit : 0;
}

int ItemList::CountEquipped() const {
  int n = 0;
  for (Item* e : m_equip) n += e ? 1 : 0;
  return n;
}

// Goes over all listed items, worn ones included, unlike the count in ItemSlots. A count of 0 or 1
// gives one, and Type 21 gives one whatever its m_count.
int ItemList::CountByTemplate(uint32_t templateId, bool withBound) const {
  int n = 0;
  for (int k = 0; k < m_all->count; ++k) {
    auto* i = static_cast<Item*>(m_all->items[k]);
    if (i->m_templateId != templateId || (i->IsBound() && !withBound)) continue;
    if (i->m_count <= 1 || (i->m_template && i->m_template->Type == 21))
      n += 1;
    else
      n += i->m_count;
  }
  return n;
}

// Counts pieces, not cells, for a stacking template: with DupNum 20, 3 free cells and one stack of
// 15 with the same binding, the room is 60 + 5 = 65. Otherwise it is the number of free cells.
int ItemList::RoomFor(uint32_t templateId, bool bound) const {
  const ItemTemplate* t = templateId <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(templateId)) : nullptr;
  int free = m_usable - m_slots->GetCount();
  int room = free;
  if (Stacks(t)) {
    room = free * t->DupNum;
    for (int k = 0; k < m_slots->GetCount(); ++k) {
      Item* i = m_slots->GetAt(k);
      if (i->m_templateId == templateId && i->IsBound() == bound) room += t->DupNum - i->m_count;
    }
  }
  // More items than usable cells make the sum negative, which is reported as no room.
  return room < 0 ? 0 : room;
}

bool ItemList::CanTake(uint32_t templateId, bool bound) const {
  const ItemTemplate* t = templateId <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(templateId)) : nullptr;
  if (!t) return false;
  if (t->Type == 18) return true;
  if (t->Type == 49) return false;
  // Worn items take no cell, so they are subtracted before comparing. If no cell is left, a
  // stacking template still passes when an item with the same id and binding is held.
  if (m_all->count - CountEquipped() < m_usable) return true;
  if (!Stacks(t)) return false;
  for (int k = 0; k < m_all->count; ++k) {
    auto* i = static_cast<Item*>(m_all->items[k]);
    if (i->m_templateId == templateId && i->IsBound() == bound) return true;
  }
  return false;
}

void ItemList::SetCapacity(int n) {
  // Keeps the extra cells earned by items with RMB: from capacity 30 and total 32, a new capacity
  // of 40 gives a total of 42.
  m_total = m_total - m_capacity + n;
  m_capacity = n;
  m_usable = Min252(m_total);
}

// Orders by type, then template id, then serial, each from high to low, and closes the gaps so
// that item k lies in cell k. The serial settles ties between items of the same template.
void ItemList::SortSlots() {
  PtrArray::Sort(m_slots->m_items, [](const void* a, const void* b) {
    const Item* x = *static_cast<Item* const*>(a);
    const Item* y = *static_cast<Item* const*>(b);
    int tx = x->m_template ? x->m_template->Type : 0, ty = y->m_template ? y->m_template->Type : 0;
    if (tx != ty) return ty - tx;
    // Compared rather than subtracted, since the difference of two unsigned ids need not fit a
    // signed result.
    if (x->m_templateId != y->m_templateId) return x->m_templateId > y->m_templateId ? -1 : 1;
    if (x->m_serial != y->m_serial) return x->m_serial > y->m_serial ? -1 : 1;
    return 0;
  });
  for (int c = 0; c < m_slots->m_capacity; ++c) m_slots->m_cells[c] = nullptr;
  int n = m_slots->GetCount();
  for (int k = 0; k < n && k < m_slots->m_capacity; ++k) {
    Item* i = m_slots->GetAt(k);
    m_slots->m_cells[k] = i;
    // Only items whose cell changes are reported to the server.
    if (i->m_slot != k) {
      i->m_slot = static_cast<uint16_t>(k);
      if (!m_slots->m_quiet) ReportCell(i);
    }
  }
  m_slots->m_highest = n > 0 ? n - 1 : 0;
}

// ---------------------------------------------------------------- automatic use

AutoUseSettings& AutoUseSettingsRecord() {
  // One record for the whole program, made on the first call; callers get a reference, so their
  // changes stay.
  static AutoUseSettings settings;
  return settings;
}

AutoUseRule::AutoUseRule() : m_templates(PtrArray::Create()) {}
AutoUseRule::~AutoUseRule() { PtrArray::Free(m_templates); }

void AutoUseRule::AddTemplate(uint16_t templateId) {
  // The id is stored in the pointer value itself, so there is nothing to free, and Try casts it
  // back.
  PtrArray::Add(m_templates, reinterpret_cast<void*>(static_cast<uintptr_t>(templateId)));
}

// Returns 2 when the value is not below the threshold, the interval has not passed, or the job or
// cooldown forbids the use; 1 when none of the templates is held; 0 at the end.
int AutoUseRule::Try(uint32_t value, ItemList* list) {
  if (value >= m_threshold) return 2;
  uint32_t now = plat::TimeGetTime();
  if (now - m_lastUse <= m_interval) return 2;
  Item* found = nullptr;
  // Templates are tried in the order they were added, and the first one held wins.
  for (int k = 0; k < m_templates->count && !found; ++k)
    found = list->FindByTemplate(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_templates->items[k])));
  if (!found) return 1;
  // Set before the job and cooldown tests, so a blocked attempt also waits a full interval. A
  // missing item does not start the wait.
  m_lastUse = now;
  const ItemTemplate* t = found->m_template;
  if (!ItemTemplate::IsJobAllowed(t)) return 2;
  if (g_character && t->DelayType >= 0 && g_character->IsGroupCoolingDown(t->DelayType)) return 2;
  if (g_character) g_character->UseItem(found->m_serial, 1);
  return 0;
}

void ItemList::CreateAutoUseRules() {
  for (int i = 0; i < 8; ++i) CreateAutoUseRule(i);
}

void ItemList::CreateAutoUseRule(int index) {
  if (index < 0 || index >= 8) return;
  // An existing rule is replaced, so its templates and last use are lost.
  delete m_rules[index];
  m_rules[index] = new AutoUseRule();
}

void ItemList::RunAutoUse(int rule) {
  Character* c = g_character;
  if (!c || !c->hero || rule < 0 || rule >= 8 || !m_rules[rule]) return;
  // The pet's values: the one listed pet, else the first (no selection yet).
  const std::vector<PetRow>& pets = TeamPanel::PetRows();
  uint32_t value = 0;
  // Rules come in pairs for one value: 0 and 1 watch the hero's m_mp, 2 and 3 the hero's m_hp, 4
  // and 5 the pet's hp, 6 and 7 the pet's mp.
  switch (rule / 2) {
    case 0:
      value = static_cast<uint32_t>(c->hero->m_mp);
      break;
    case 1:
      value = static_cast<uint32_t>(c->hero->m_hp);
      break;
    case 2:
      value = pets.empty() ? 0 : static_cast<uint32_t>(pets[0].hp);
      break;
    default:
      value = pets.empty() ? 0 : static_cast<uint32_t>(pets[0].mp);
      break;
  }
  const AutoUseSettings& s = AutoUseSettingsRecord();
  int32_t fixed = s.serial[rule / 2];
  AutoUseRule* r = m_rules[rule];
  // -1 means that no particular item is chosen, so both rules of the pair search their own
  // templates.
  if (fixed == -1) {
    r->Try(value, this);
    return;
  }
  // With a chosen item only the odd rule of the pair acts, so the two do not both use it: for
  // serial[1], rule 2 stops here and rule 3 goes on.
  if (rule % 2 == 0) return;
  Item* item = c->activeList ? c->activeList->FindBySerial(static_cast<uint32_t>(fixed)) : nullptr;
  // The template id must match as well as the serial, so a different item found under the stored
  // serial is not used.
  if (!item || item->m_templateId != s.templateId[rule / 2] || value >= r->m_threshold) return;
  if (plat::TimeGetTime() - r->m_lastUse <= r->m_interval) return;
  if (!ItemTemplate::IsJobAllowed(item->m_template)) return;
  if (item->m_template->DelayType >= 0 && c->IsGroupCoolingDown(item->m_template->DelayType)) return;
  c->UseItem(item->m_serial, 1);
}
