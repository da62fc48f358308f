// The launcher's decoder of the LZARI packing ("pKLa" patch files): a
// 4096-byte window pre-filled with spaces, matches of 3 to 60 bytes, an
// adaptive model of 314 symbols and a fixed model of match positions,
// arithmetic-coded with 17-bit registers, bits most significant first.
#pragma once
#include <cstddef>
#include <cstdint>

using LzariStartCallback = void (*)(int steps);
using LzariProgressCallback = void (*)(int step);

// Decodes a stream (its 32-bit little-endian declared size, then the coded
// bits) into out. Returns the declared size, or -1 when it is 0, when it
// exceeds outCapacity, or when the stream is corrupt. Never reads past
// streamLength nor writes past the declared size. The start callback gets
// 10 (the number of progress steps) before decoding; the progress callback
// the step reached.
int LzariDecode(uint8_t* out, size_t outCapacity, const uint8_t* stream, size_t streamLength,
                LzariStartCallback onStart = nullptr, LzariProgressCallback onProgress = nullptr);

// The packed-file tag and the most an unpacked patch may hold.
inline constexpr char kPatchTag[4] = {'p', 'K', 'L', 'a'};
inline constexpr uint32_t kPatchSizeCap = 1u << 30;

// Unpacks a patch file into target: a "pKLa" file (tag, unpacked size,
// packed size, then the stream from byte 12) is decoded; its sizes must
// agree with the stream and the file, and stay under the cap. Any other
// file is copied unchanged (unless source and target are the same path).
bool UnpackPatchFile(const char* source, const char* target);
