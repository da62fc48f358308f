// The bag and the item windows as the server speaks them: the warehouse
// (main 76), the goods held for the player (73/59, 73/61), the plot storage
// (main 91) as named messages, and the requests of the bag, warehouse,
// take-goods and storage windows read back from the client's frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

using Body = std::vector<uint8_t>;

Body BankOpen();                                            // 76/0
Body BankClosed();                                          // 76/8: the client answers 74/1
Body BankItemCount(uint32_t serial, uint32_t count);        // 76/11
Body GoodHeld(uint32_t goodId, uint32_t templateId, uint8_t count);  // 73/59
Body GoodGone(uint32_t goodId);                             // 73/61
Body PlotOpen();                                            // 91/4
Body PlotGood(uint16_t templateId, uint32_t count);         // 91/7
Body PlotPrice(uint32_t price);                             // 91/8
struct PlotSheet {                                          // 91/9
  uint8_t state = 6;
  int32_t hp = 0, maxHp = 0, level = 0, exp = 0, maxExp = 0, defence = 0;
};
Body PlotSheetBody(const PlotSheet& s);
Body PlotOwner(uint32_t owned, const std::string& name);    // 91/10: the 16-byte name field as given
Body PlotSalePrice(int32_t price);                          // 91/11
Body PlotProfit(int32_t profit);                            // 91/13

// The client's requests of these windows, by name; "" for any other frame.
// 73/10 drop, 73/35 split, 73/36 merge, 73/39 decompose, 73/43 whole merge,
// 73/54 swap, 73/60 collect, 76/1..76/4 warehouse, 91/5, 91/6, 91/12, 91/14.
std::string DescribeBagRequest(const Frame& f);

// The world mode's warehouse keeper: talking to the NPC (65/13 {u16 NPC
// id}) opens the warehouse (76/0). False for any other frame.
bool OpenWarehouseOnTalk(GamePeer* peer, const Frame& f, uint16_t keeperId);

}  // namespace gamepeer
