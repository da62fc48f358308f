// Auto-play's pick-up and drop: the wanted ground items asked for once a
// second (64/113), the pick-up key, the bag items on the drop list
// destroyed (73/10) and the drop list's pattern match.
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/skillList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/hotkey.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/pets/CwskillMenu.h"
#include "platform/sys/clock.h"

namespace {
// Knowing this skill is one of the two ways RequestPickups unlocks the loot page; a matching pet
// skill entry is the other.
constexpr uint16_t kPickupSkill = 3021;
// Sizes both the id array and the message body in RequestPickups, so the limit and the buffers
// change together.
constexpr int kMaxRequest = 10;

enum Category { kWhite, kYellow, kGreen, kBlue, kPurple, kMoney, kMateria, kStuff, kStone, kBook, kOther };

// The mask bit of a ground item's category (the bits of the page-4 boxes).
int CategoryBit(const ItemTemplate* t) {
  // The result is a bit number, not a mask: type 3 with colour 4 gives 4, which the caller turns
  // into 1 << 4 = 16. The numbers must agree with kPickBits, from which PickupMask builds the
  // other side of the test.
  switch (t->Type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
    case 20: case 22: case 23: case 24: case 45:
      // Colour decides for the types above alone; the types below go by type whatever their
      // colour.
      switch (t->ItemColor) {
        case 1: return 1;  // yellow
        case 2: return 2;  // green
        case 3: return 3;  // blue
        case 4: return 4;  // purple
        default: return 0;  // white
      }
    case 10: case 11: return 7;
    case 12: case 16: case 17: return 9;
    case 13: case 31: case 32: case 40: return 8;
    case 14: case 15: case 25: case 26: case 28: case 29: case 41: case 43: case 44: return 6;
    case 18: return 5;
    default: return 10;
  }
}

// The pick-up list keeps object ids in its pointer-sized entries. They are numbers in disguise and
// must not be dereferenced; cutting them back to 32 bits returns the id that was stored.
uint32_t IdOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

bool Holds(const PtrArray* list, uint32_t id) {
  for (int i = 0; i < list->count; ++i)
    if (IdOf(list->items[i]) == id) return true;
  return false;
}
}  // namespace

// Only "*" is special. Other characters are compared byte by byte, with case, and the pattern has
// to cover the whole text: "Red" does not match "Red Potion", while "Red*" does.
bool WildcardMatch(const char* text, const char* pattern) {
  if (!text || !pattern) return false;
  // An empty pattern accepts any text, which is why IsInDropList passes over rows without text
  // before calling.
  if (!*pattern) return true;
  if (!*text) return false;
  const size_t n = std::strlen(text), m = std::strlen(pattern);
  size_t i = 0, j = 0;
  while (i < m) {
    if (pattern[i] == '*') {
      while (i < m && pattern[i] == '*') ++i;
      // A star at the end accepts whatever is left of the text.
      if (i == m) return true;
      while (j < n && text[j] != pattern[i]) ++j;
      // Otherwise the star skips ahead to the next character it needs. For "HP*n" against "HP
      // Potion" that is the "n" at index 8, and both strings then end together.
      if (j == n) return false;
    } else if (j >= n || pattern[i] != text[j]) {
      return false;
    }
    ++i, ++j;
    // The text is used up, so the rest of the pattern may hold stars and nothing else: "abc"
    // matches "abc**" but not "abcd".
    if (j >= n) {
      while (i < m && pattern[i] == '*') ++i;
      return i == m;
    }
  }
  return j >= n;
}

bool ActionMode::IsInDropList(const char* name) const {
  if (!dropList || !name) return false;
  for (const ListBox::Row* row : dropList->rows) {
    if (!row) continue;
    auto cell = row->cells.find(0);
    // A row without text never matches: an empty pattern would take every item.
    if (cell == row->cells.end() || cell->second.empty()) continue;
    if (WildcardMatch(name, cell->second.c_str())) return true;
  }
  return false;
}

void ActionMode::RequestPickups() {
  Character* c = g_character;
  if (!c) return;
  CwskillMenu* pets = CwskillMenu::Instance();
  // The flag is set and not cleared here, so the unlock outlasts the skill that gave it.
  if ((pets && pets->GetSkillEntry(0, -1)) || FindLearnedSkill(c->learnedSkills, kPickupSkill)) pickupUnlocked = 1;
  for (Component* cover : {cover1, cover2})
    if (cover && (cover->visible != 0) == (pickupUnlocked != 0)) cover->SetVisible(!pickupUnlocked);
  Map* map = c->map;
  // Forgets ids whose object has left the map, or all of them when there is no map. Walking
  // backwards keeps the entries still to be visited in place when one is removed.
  for (int i = requestedPickups->count - 1; i >= 0; --i)
    if (!map || !map->FindObjectById(IdOf(requestedPickups->items[i]))) PtrArray::RemoveAt(requestedPickups, i);
  if (!map || !map->m_objects) return;
  const uint16_t mask = PickupMask();
  uint32_t ids[kMaxRequest];
  int n = 0;
  // Stops at ten new ids. Objects beyond that are not recorded, so a later call can still ask for
  // them.
  for (int i = 0; i < map->m_objects->count && n < kMaxRequest; ++i) {
    const MapObj* o = static_cast<const MapObj*>(map->m_objects->items[i]);
    // The kind has to be tested before the cast below, since the list holds other map objects too.
    if (!o || o->m_kind != 17) continue;
    const uint16_t templateId = static_cast<const MapObj_GroundItem*>(o)->m_templateId;
    const ItemTemplate* t = g_itemTemplates ? g_itemTemplates->Find(templateId) : nullptr;
    if (!t || !(mask & (1u << CategoryBit(t)))) continue;
    // The drop list wins over the category boxes; otherwise an item could be picked up and then
    // destroyed by AutoDropAndCollect.
    if (IsInDropList(t->Name)) continue;
    if (!c->activeList || !c->activeList->CanTake(templateId, false)) continue;
    // One request per object while it lies on the map, so repeated calls do not ask for it again.
    if (Holds(requestedPickups, o->m_id)) continue;
    PtrArray::Add(requestedPickups, reinterpret_cast<void*>(static_cast<uintptr_t>(o->m_id)));
    ids[n++] = o->m_id;
  }
  if (n == 0) return;
  uint8_t body[1 + 4 * kMaxRequest + 4] = {};
  body[0] = static_cast<uint8_t>(n);
  for (int k = 0; k < n; ++k) PutU32(body + 1 + 4 * k, ids[k]);
  // The length covers a count byte, n ids of four bytes and four closing bytes that stay zero:
  // three items give 1 + 12 + 4 = 17.
  hud::Send(64, 113, body, static_cast<uint16_t>(1 + 4 * n + 4));
}

void ActionMode::AutoDropAndCollect() {
  Character* c = g_character;
  const uint32_t now = plat::TimeGetTime();
  // Unsigned subtraction keeps the interval right when the millisecond clock wraps to 0.
  if (Checked(kAutoCharPick) && now - lastPickupKey > 1000) {
    lastPickupKey = now;
    HotKeyManager::PickUp();
  }
  if (!pickupUnlocked || !Checked(kAutoDrop) || !c || !c->activeList || !c->activeList->m_all) return;
  const PtrArray* items = c->activeList->m_all;
  for (int i = 0; i < items->count; ++i) {
    const Item* item = static_cast<const Item*>(items->items[i]);
    if (!item || !item->m_template) continue;
    const uint32_t id = item->m_templateId;
    // Items with this flag are spared even if their name is on the list, apart from ids 45401 to
    // 45403.
    const bool keeps = item->GetFlag(2) != 0 && !(id >= 45401 && id <= 45403);
    if (keeps || !IsInDropList(item->m_template->Name)) continue;
    uint8_t body[4];
    // The serial names this one item; the template id could stand for several in the bag.
    PutU32(body, item->m_serial);
    hud::Send(73, 10, body, sizeof body);
  }
}
