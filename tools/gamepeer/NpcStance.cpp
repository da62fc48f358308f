#include "tools/gamepeer/NpcStance.h"

#include <algorithm>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

uint8_t ServiceStance(uint8_t main, uint8_t sub) {
  constexpr uint8_t kTalk = 9, kWork = 11;
  switch (main) {
    case 69: return sub == 7 ? kWork : 0;                    // a trade
    case 74: return sub == 0 || sub == 3 ? kTalk : 0;        // the dialog, its input box
    case 75: return kTalk;                                   // the shop
    case 76: return sub == 0 ? kTalk : 0;                    // the warehouse
    case 79: return sub == 0 ? kTalk : 0;                    // repair, follower revive
    case 80: return sub == 0 ? kTalk : 0;                    // crafting
    case 81: return kTalk;                                   // the gambling table
    case 84: return sub == 7 ? 0 : kTalk;                    // the bounty board
    case 86: return sub == 1 ? kTalk : 0;                    // the arena
    case 91: return sub == 4 ? kTalk : 0;                    // the plot storage
    case 92: return sub == 0 || sub == 1 || sub == 6 ? kTalk : 0;  // the bail boxes
    case 99: return kWork;                                   // browsing a stall
    case 108: return sub == 7 ? kTalk : 0;                   // the war sign-up
    case 125: return sub == 23 ? kTalk : 0;                  // the country decree
    case 126: return sub == 0 || sub == 4 ? kTalk : 0;       // the dice, the wheel
    case 147: return kTalk;                                  // the farm
    // The forging windows open in the work stance.
    case 107: case 114: case 116: case 117: case 118: case 121: case 122: case 124: case 138: case 151:
      return sub == 0 ? kWork : 0;
    case 115: return sub == 0 ? kWork : 0;
    case 127: return sub == 6 ? kWork : 0;
    case 128: return sub == 7 ? kWork : 0;
    case 141: case 142: case 143: return sub == 83 ? kWork : 0;
    case 152: return sub == 0 ? kWork : 0;
    case 154: return sub == 106 ? kWork : 0;
    case 155: return sub == 2 || sub == 6 ? kWork : 0;
    default: return 0;
  }
}

bool EndsService(const Frame& f) {
  if (f.main == 74 && f.sub == 1) return f.body.size() == 1 && f.body[0] == 0;
  if (f.main == 65 && f.sub == 12) return !f.body.empty() && f.body[0] == 0;
  if (f.main == 125 && f.sub == 22) return true;  // the country window's "close"
  // The battlefield sign-up list's close: a command, its padding all zero.
  if (f.main == 108 && f.sub == 8)
    return f.body.size() <= 10 && std::all_of(f.body.begin(), f.body.end(), [](uint8_t b) { return b == 0; });
  // A forging window's own close message ends the work: many keep their
  // records until the close-all, and for those the holder sends no end of
  // work (a second end, after the holder's, changes nothing).
  if (f.body.empty())
    switch (f.main) {
      // upgrade, recast, attribute transfer, the three binding windows,
      // random exchange, secret-book transform, demonize, smelting, level-up
      case 107: case 114: case 115: case 116: case 117: case 118: case 121: case 122: case 127: case 128: case 151:
        return f.sub == 4;
      case 124: return f.sub == 3;                // stones for time
      case 155: return f.sub == 3;                // refining (growth's close as well)
      case 138: case 152: return f.sub == 1;      // identify, engrave
      case 140: return f.sub == 81;               // the gem windows
      case 154: return f.sub == 108;              // gem replacement
      default: break;
    }
  return f.main == 126 && (f.sub == 3 || f.sub == 7) && f.body.empty();
}

}  // namespace gamepeer
