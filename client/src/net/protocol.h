// Values the client and the game server agree on.
#pragma once
#include <cstdint>

// Checked by the server on every new connection.
inline constexpr uint32_t kProtocolConstant = 0x20261214;
