// Records that another player's goods arrive in: the 43-byte item record as
// the trade and stall messages carry it (the stack count in 32 bits at 13,
// a stall's unit price at 19), and the head of the partner's locked offer
// (69/22).
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/npc/PayloadCursor.h"

class Item;

constexpr size_t kPartnerItemSize = 43;

// A new item from a 43-byte record (at least that many bytes): serial,
// template id, durability, maximum durability, 32-bit stack count, the
// bytes at 33 and 42, and the template when the table has it. With
// `stallPrice` the unit price at 19 is kept too (place 0).
Item* ItemFromPartnerRecord(const uint8_t* record, bool stallPrice);
// The unit price a stall item carries.
int32_t StallUnitPrice(const Item* item);

struct TradeOfferHead {
  int32_t money = 0;
  int items = 0, attributes = 0, pets = 0, spirits = 0;
  int socketBytes = 0, records69 = 0, treasures = 0, records44 = 0;
};
// The 16 bytes before the offer's blocks; the cursor is left at the first block.
TradeOfferHead ReadTradeOfferHead(PayloadCursor& in);
