/*
 * Turns the bytes of another player's goods into client objects: an Item built by fixed offsets
 * from one record, and an offer head read in sequence through a cursor, so the order of its reads
 * is the wire order.
 */
#include "client/src/windows/npc/TradeRecords.h"

#include "client/src/net/protocol.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemTemplate.h"

Item* ItemFromPartnerRecord(const uint8_t* r, bool stallPrice) {
  Item* item = Item::Create();
  item->m_serial = GetU32(r);
  item->m_templateId = GetU32(r + 5);
  item->m_dura = GetU16(r + 9);
  item->m_maxDura = GetU16(r + 11);
  item->m_count = static_cast<int32_t>(GetU32(r + 13));
  item->m_demonLevel = r[33];
  item->m_hasExtraValues = r[42];
  // The lookup takes 16 bits, so only the low half of the 32-bit id chooses the template.
  item->m_template = FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
  if (stallPrice) {
    item->m_place = 0;
    item->m_unitPrice = static_cast<int32_t>(GetU32(r + 19));
  }
  return item;
}

int32_t StallUnitPrice(const Item* item) { return item ? item->m_unitPrice : 0; }

TradeOfferHead ReadTradeOfferHead(PayloadCursor& in) {
  TradeOfferHead h;
  h.money = in.I32();
  in.Skip(4);
  h.items = in.U8();
  h.attributes = in.U8();
  h.pets = in.U8();
  h.spirits = in.U8();
  h.socketBytes = in.U8();
  h.records69 = in.U8();
  h.treasures = in.U8();
  h.records44 = in.U8();
  return h;
}
