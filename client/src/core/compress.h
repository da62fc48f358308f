// The two LZ77 decoders with a 4,096-byte window: LZSS (pack entries of
// "pKLs" packs and batched network messages) and LZARI (packs tagged "pKLa",
// the launcher's patches).
//
// Both write at most outputSize bytes and read at most inputLength bytes.
// A stream that would write past the output, that ends inside an LZSS item,
// or an LZARI stream that runs on well past its input, is damaged: -1.
#pragma once
#include <cstddef>
#include <cstdint>

// LZSS stream without header; ends when the input is consumed. Returns the
// bytes written, or -1 for a damaged stream.
long LzssDecode(uint8_t* output, size_t outputSize, const uint8_t* input, size_t inputLength);

// LZARI stream: 32-bit little-endian unpacked length T, then the arithmetic
// coded bits. Returns T, or -1 when T is 0 (nothing is written), when T does
// not fit in the output or when the stream is damaged.
long LzariDecode(uint8_t* output, size_t outputSize, const uint8_t* input, size_t inputLength);
