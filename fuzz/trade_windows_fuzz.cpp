// The trading windows' messages from outside bytes, through the windows:
// the first byte picks the message (0: the partner's locked offer 69/22;
// 1: another player's stall, main 99 with the second byte as its sub; 2 and
// 3: the auction house's listings 144/6 and details 144/7), the rest is
// its payload.
// fuzz-links: client_app
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/src/net/protocol.h"
#include "client/src/windows/npc/PaimaihangMenu.h"
#include "client/src/windows/npc/StallageSellBuyMenu.h"
#include "client/src/windows/npc/tradeMenu.h"

namespace {
std::vector<uint8_t> Frame(uint8_t main, uint8_t sub, const uint8_t* body, size_t size) {
  if (size > 0xFFFF) size = 0xFFFF;
  std::vector<uint8_t> f(kFrameHeaderSize + size);
  PutU16(f.data(), 0x1234);
  PutU16(f.data() + 2, static_cast<uint16_t>(size));
  f[6] = main, f[7] = sub;
  if (size) std::memcpy(f.data() + kFrameHeaderSize, body, size);
  return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t* body = data + 2;
  size_t length = size - 2;
  switch (data[0] % 4) {
    case 0: {
      TradeMenu* trade = TradeMenu::Create();
      // In a buffer of exactly the payload's size.
      std::vector<uint8_t> exact(body, body + length);
      trade->OnPartnerLocked(exact.data(), exact.size());
      HolderWindow::Destroy(trade);
      break;
    }
    case 1: {
      StallageSellBuyMenu* stall = StallageSellBuyMenu::Create();
      std::vector<uint8_t> f = Frame(99, data[1], body, length);
      stall->Take(f.data(), f.size());
      HolderWindow::Destroy(stall);
      break;
    }
    default: {
      PaimaihangMenu* house = PaimaihangMenu::Create();
      std::vector<uint8_t> f = Frame(144, data[0] % 4 == 2 ? 6 : 7, body, length);
      house->OnPacket(f.data(), f.size());
      PaimaihangMenu::Destroy(house);
      break;
    }
  }
  return 0;
}
