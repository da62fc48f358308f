// LZARI packer: the 32-bit little-endian unpacked length, then an adaptive
// arithmetic code (15-bit precision) of literals and match lengths 3..60
// (314 symbols) and of match distances under a fixed model, bits written
// most significant first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Empty input gives the four zero bytes of the length alone.
std::vector<uint8_t> LzariEncode(const uint8_t* data, size_t size);
