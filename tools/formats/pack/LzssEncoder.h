// LZSS packer: groups of a flag byte (bit 1 literal, bit 0 reference, least
// significant bit first) and up to eight items; a reference is the 12-bit
// ring position and the length - 3 in two bytes. Ring of 4,096 bytes whose
// first 4,078 are spaces, writing from 4,078.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Empty input gives an empty stream.
std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size);
