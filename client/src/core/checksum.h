// Checksums.
#pragma once
#include <cstddef>
#include <cstdint>

// The standard CRC-32 (IEEE 802.3); start with 0, feed blocks in order.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);
