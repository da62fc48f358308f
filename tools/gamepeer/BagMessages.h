// The bag and the item windows as the server speaks them: the warehouse
// (main 76), the goods held for the player (73/59, 73/61), the plot storage
// (main 91) as named messages, and the requests of the bag, warehouse,
// take-goods and storage windows read back from the client's frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

struct IniFile;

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

// What the world knows of an item template from its item table
// (the game data's ItemClient.txt): the stack limit (1 for
// what does not stack), the colour, the grade (ninth AddAttrib value), the
// level needed, the ready time, the type, the HP and MP a use restores
// (AddAttrib values 14 and 15) and the behaviour flags. A template the
// table lacks, or a world without the table, reads as the defaults.
struct WorldItemFacts {
  int stackLimit = 1, colour = 0, grade = 0, needLevel = 0, type = 0;
  uint32_t readyTime = 0;
  int32_t restoresHp = 0, restoresMp = 0;
  uint32_t flags = 0;  // bit i: position i of "Flag"
  bool Flag(int position) const { return position >= 0 && position < 32 && (flags >> position) & 1u; }
};
WorldItemFacts WorldItemFactsOf(uint32_t templateId);
// A table of the game data (an INI text, such as "data\\ItemClient.txt"),
// read through the packs a process that shows the game has mounted, or the
// folder's own pack in the world's program; null when there is none. The
// caller closes it (IniFile::Close).
::IniFile* OpenWorldTable(const char* name);
// Any file of the game data the same way, as its bytes; empty when there is
// none.
std::vector<uint8_t> ReadWorldFile(const char* name);
// The bag's requests answered as the game's server does, each change sent
// as the item messages that tell it: 73/10 (drop or destroy) removes the
// item (73/3); 73/39 (decompose) removes it and tells what it gave (73/103,
// nothing); 73/35 (split) leaves the rest of the stack (73/26) and puts the
// part split off in the first free cell as a stack of its own (73/4);
// 73/36 and 73/43 (merge, tidy) fill the target up to the stack limit
// (73/26) and leave the source what did not fit (73/26), or remove it
// (73/3). A request for an item the hero does not carry changes nothing.
// The warehouse (from what the peer has told of it, GamePeer::warehouse):
// 76/1 moves the item out (73/16) into the bag's first free cell (73/4);
// 76/3 and 76/4 move money between the warehouse (73/15) and the bag
// (73/5) when the giving side holds it and the taking side stays within
// 999999999. The other requests of the bag windows are printed. False for
// any other frame.
bool AnswerBagRequest(GamePeer* peer, const Frame& f);
// The world mode's warehouse keeper: talking to the NPC (65/13 {u16 NPC
// id}) opens the warehouse (76/0). False for any other frame.
bool OpenWarehouseOnTalk(GamePeer* peer, const Frame& f, uint16_t keeperId);

}  // namespace gamepeer
