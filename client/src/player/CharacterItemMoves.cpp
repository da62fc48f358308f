// Moving items between the cells of the bag and the warehouse.
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"

namespace {
// Unknown places give null, which InCells rejects, so MoveItem ends before touching a cell.
ItemSlots* SlotsOf(const Character* c, uint8_t place) {
  if (place == 245) return c->activeList ? c->activeList->m_slots : nullptr;
  if (place == 255) return c->warehouse ? c->warehouse->m_slots : nullptr;
  return nullptr;
}
bool InCells(const ItemSlots* s, int slot) { return s && slot >= 0 && slot < s->m_capacity && slot < ItemSlots::kReadableCells; }
}  // namespace

void Character::MoveItem(uint8_t fromPlace, int fromSlot, uint8_t toPlace, int toSlot) {
  if (fromPlace == toPlace && fromSlot == toSlot) return;
  ItemSlots* from = SlotsOf(this, fromPlace);
  ItemSlots* to = SlotsOf(this, toPlace);
  if (!InCells(from, fromSlot) || !InCells(to, toSlot)) return;
  Item* item = from->m_cells[fromSlot];
  if (!item) return;
  Item* other = to->m_cells[toSlot];
  // Within one list the swap shows at once: moving 2 to 5 exchanges both cells and rewrites both
  // slot numbers. Between two lists nothing changes here and only the request goes out.
  if (from == to) {
    from->m_cells[fromSlot] = other;
    from->m_cells[toSlot] = item;
    item->m_slot = static_cast<uint16_t>(toSlot);
    if (other) other->m_slot = static_cast<uint16_t>(fromSlot);
    if (toSlot > from->m_highest) from->m_highest = toSlot;
  }
  if (activeSet != 0) return;
  // An occupied target sends both serials with their places as a swap. An empty target sends a
  // plain move, which also needs the target cell.
  if (other) {
    uint8_t p[10];
    PutU32(p, item->m_serial);
    p[4] = fromPlace;
    PutU32(p + 5, other->m_serial);
    p[9] = toPlace;
    SendCharacterRequest(73, 54, p, sizeof p);
  } else {
    SendItemMove(item->m_serial, fromPlace, toPlace, static_cast<uint8_t>(toSlot));
  }
}
