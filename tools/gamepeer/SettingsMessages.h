// The settings and sign-up messages as the server speaks them: the option
// switch the client reports (65/78), the master query (123/31), the screen
// mask's acknowledgement (64/20), the battlefield sign-up list (108/7) and
// the sign-up window's closing (108/8).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 65/78 from the client: the option switch 15, 0 or 1 in a u32.
bool ReadOptionSwitch(const Frame& f, uint32_t* value);
// 123/31 from the client: the option switch 7 in one byte.
bool ReadMasterQuery(const Frame& f, uint8_t* flag);
// 64/20 from the client, header only: the player clicked the screen mask.
bool IsMaskAcknowledged(const Frame& f);
// 108/8 from the client, header only: the sign-up window was closed.
bool IsSignUpClosed(const Frame& f);

// One open battlefield instance of 108/7.
struct BattlefieldEntry {
  int32_t sequence = 0;
  int32_t battlefieldId = 0;
  std::string creator;  // cut to 63 bytes in its 64-byte field
};
// 108/7: u32 count, then 72 bytes an entry.
std::vector<uint8_t> BattlefieldListBody(const std::vector<BattlefieldEntry>& entries);

// Prints the settings requests the world peer sees; true when it was one.
bool DescribeSettingsRequest(const Frame& f);

}  // namespace gamepeer
