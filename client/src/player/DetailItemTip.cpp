/*
 * Copies a packed item detail into a throwaway Item, so that the item's own DrawTip can draw it,
 * and frees the item within the same call.
 */
#include "client/src/player/DetailItemTip.h"

#include "client/src/data/PackedItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemTimers.h"
#include "platform/sys/clock.h"

void DrawDetailItemTip(const ItemTemplate* t, uint32_t templateId, const ItemDetail& d, int x, int y, bool withBind) {
  if (!t) return;
  Item* item = Item::Create();
  item->m_template = t;
  item->m_templateId = templateId;
  item->m_dura = d.Durability();
  item->m_maxDura = d.MaxDurability();
  item->m_count = d.CountWord();
  item->m_demonLevel = d.DemonizeLevel();
  // A block shorter than its reader needs is skipped, and the item then keeps what Item::Create
  // gave it for that part.
  if (d.attributes.size() >= 45) item->SetAttributes(2, d.attributes.data(), 45);
  if (!d.sockets.empty()) item->SetSockets(d.sockets.data(), d.sockets.size());
  // One byte of level, then a 32-bit value: with 1 to 4 bytes only the level is used and the value
  // is passed as 0.
  if (d.aura.size() >= 1) item->SetSpiritLevel(d.aura[0], d.aura.size() >= 5 ? GetU32(d.aura.data() + 1) : 0, false);
  if (d.block69.size() >= 69) item->SetRecord69(d.block69.data());
  if (d.block33.size() >= 33) item->SetRecord40(d.block33.data());
  if (withBind && d.block6.size() >= kItemBindSize) item->SetBind(d.block6.data(), true);
  // The time limit runs on a timer of this draw only: it goes with the item.
  ItemTimer limit;
  if (const uint32_t left = d.TimeLimit()) {
    limit.m_item = item;
    limit.m_start = plat::TimeGetTime();
    limit.m_limit = limit.m_left = static_cast<int32_t>(left);
    item->m_limit1 = &limit;
  }
  item->DrawTip(x, y, 0);
  // The timer lives on this stack frame, so the item must let go of it before it is freed.
  item->m_limit1 = nullptr;
  Item::Free(item);
}
