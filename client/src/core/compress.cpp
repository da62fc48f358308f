#include "client/src/core/compress.h"

#include <cstring>

namespace {

constexpr unsigned kRing = 4096;
constexpr unsigned kRingMask = kRing - 1;

// ---- LZSS ----------------------------------------------------------------

constexpr unsigned kLzssStart = 4078;  // first write position; the bytes before it are spaces

// The ring's content before any output: spaces up to the write start, zero
// after it (a well-formed stream never reads those before writing them).
// idx is the output index the ring slot stands for, -4096 .. -1.
inline uint8_t LzssInitial(long idx) {
  unsigned pos = static_cast<unsigned>(static_cast<long>(kLzssStart) + idx) & kRingMask;
  return pos < kLzssStart ? 0x20 : 0;
}

// ---- LZARI ---------------------------------------------------------------

constexpr unsigned kLzariMatch = 60;
constexpr unsigned kLzariStart = kRing - kLzariMatch;  // 4036
constexpr unsigned kSymbols = 256 - 2 + kLzariMatch;   // 314
constexpr uint32_t kQ1 = 0x8000, kQ2 = 0x10000, kQ3 = 0x18000, kQ4 = 0x20000;
constexpr uint32_t kMaxCum = kQ1 - 1;
// A well-formed stream reads at most two bytes past its end (zero bits);
// a stream that runs on further than this is damaged.
constexpr size_t kLzariSlackBytes = 4;

// The fixed position model and a direct lookup from a coded value to its
// position (every position has a width of at least two).
struct PositionModel {
  uint32_t cum[kRing + 1];
  uint16_t lookup[32768];
  PositionModel() {
    cum[kRing] = 0;
    for (unsigned i = kRing; i >= 1; --i) cum[i - 1] = cum[i] + 10000 / (i + 200);
    for (unsigned p = 0; p < kRing; ++p)
      for (uint32_t x = cum[p + 1]; x < cum[p]; ++x) lookup[x] = static_cast<uint16_t>(p);
  }
};

const PositionModel& Positions() {
  static const PositionModel model;
  return model;
}

class BitReader {
 public:
  BitReader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  uint32_t Bit() {
    if ((mask_ >>= 1) == 0) {
      if (p_ < end_) {
        buffer_ = *p_++;
      } else {
        buffer_ = 0;
        ++overrun_;
      }
      mask_ = 0x80;
    }
    return (buffer_ & mask_) ? 1u : 0u;
  }
  bool Overrun() const { return overrun_ > kLzariSlackBytes; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  unsigned buffer_ = 0;
  unsigned mask_ = 0;
  size_t overrun_ = 0;
};

}  // namespace

long LzssDecode(uint8_t* output, size_t outputSize, const uint8_t* input, size_t inputLength) {
  if ((!input && inputLength) || (!output && outputSize)) return -1;
  const uint8_t* ip = input;
  const uint8_t* const end = input + inputLength;
  size_t n = 0;
  unsigned flags = 0;
  for (;;) {
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (ip == end) break;
      flags = *ip++ | 0xFF00u;
    }
    if (ip == end) break;
    if (flags & 1) {
      if (n == outputSize) return -1;
      output[n++] = *ip++;
      continue;
    }
    if (end - ip < 2) return -1;  // the input ends inside a reference
    const unsigned b0 = ip[0], b1 = ip[1];
    ip += 2;
    const unsigned position = b0 | ((b1 & 0xF0u) << 4);
    const size_t length = (b1 & 0x0Fu) + 3;
    if (length > outputSize - n) return -1;
    const unsigned r = static_cast<unsigned>(kLzssStart + n) & kRingMask;
    const unsigned d = (r - position) & kRingMask;
    const size_t distance = d ? d : kRing;  // the slot about to be written holds the byte 4,096 back
    uint8_t* dst = output + n;
    if (distance <= n) {
      const uint8_t* src = dst - distance;
      if (distance >= length) {
        std::memcpy(dst, src, length);
      } else {
        for (size_t k = 0; k < length; ++k) dst[k] = src[k];
      }
    } else {
      for (size_t k = 0; k < length; ++k) {
        long idx = static_cast<long>(n + k) - static_cast<long>(distance);
        dst[k] = idx >= 0 ? output[idx] : LzssInitial(idx);
      }
    }
    n += length;
  }
  return static_cast<long>(n);
}

long LzariDecode(uint8_t* output, size_t outputSize, const uint8_t* input, size_t inputLength) {
  if (!input || inputLength < 4) return -1;
  const uint32_t total = static_cast<uint32_t>(input[0]) | static_cast<uint32_t>(input[1]) << 8 |
                         static_cast<uint32_t>(input[2]) << 16 | static_cast<uint32_t>(input[3]) << 24;
  if (total == 0 || total > outputSize || !output) return -1;

  const PositionModel& pos = Positions();
  BitReader bits(input + 4, inputLength - 4);

  uint32_t low = 0, high = kQ4, value = 0;
  for (int i = 0; i < 17; ++i) value = 2 * value + bits.Bit();

  uint32_t freq[kSymbols + 1];
  uint32_t cum[kSymbols + 1];
  uint16_t code[kSymbols + 1];  // the code each symbol stands for
  cum[kSymbols] = 0;
  for (unsigned s = kSymbols; s >= 1; --s) {
    code[s] = static_cast<uint16_t>(s - 1);
    freq[s] = 1;
    cum[s - 1] = cum[s] + freq[s];
  }
  freq[0] = 0;
  code[0] = 0;

  auto renormalise = [&] {
    for (;;) {
      if (low >= kQ2) {
        value -= kQ2;
        low -= kQ2;
        high -= kQ2;
      } else if (low >= kQ1 && high <= kQ3) {
        value -= kQ1;
        low -= kQ1;
        high -= kQ1;
      } else if (high > kQ2) {
        break;
      }
      low += low;
      high += high;
      value = 2 * value + bits.Bit();
    }
  };

  uint8_t ring[kRing];
  std::memset(ring, 0x20, kLzariStart);
  std::memset(ring + kLzariStart, 0, kRing - kLzariStart);
  unsigned r = kLzariStart;
  size_t count = 0;

  while (count < total) {
    // Symbol.
    uint32_t range = high - low;
    uint32_t x = ((value - low + 1) * cum[0] - 1) / range;
    unsigned i = 1, j = kSymbols;
    while (i < j) {
      unsigned k = (i + j) / 2;
      if (cum[k] > x)
        i = k + 1;
      else
        j = k;
    }
    const unsigned sym = i;
    high = low + range * cum[sym - 1] / cum[0];
    low = low + range * cum[sym] / cum[0];
    renormalise();
    const unsigned c = code[sym];

    // Model update.
    if (cum[0] >= kMaxCum) {
      uint32_t sum = 0;
      for (unsigned k = kSymbols; k > 0; --k) {
        cum[k] = sum;
        freq[k] = (freq[k] + 1) >> 1;
        sum += freq[k];
      }
      cum[0] = sum;
    }
    unsigned u = sym;
    while (freq[u] == freq[u - 1]) --u;
    if (u < sym) {
      uint16_t t = code[u];
      code[u] = code[sym];
      code[sym] = t;
    }
    ++freq[u];
    while (u > 0) ++cum[--u];

    if (c < 256) {
      output[count++] = static_cast<uint8_t>(c);
      ring[r] = static_cast<uint8_t>(c);
      r = (r + 1) & kRingMask;
    } else {
      range = high - low;
      x = ((value - low + 1) * pos.cum[0] - 1) / range;
      const unsigned position = x < pos.cum[0] ? pos.lookup[x] : 0;
      high = low + range * pos.cum[position] / pos.cum[0];
      low = low + range * pos.cum[position + 1] / pos.cum[0];
      renormalise();
      const unsigned start = (r - position - 1) & kRingMask;
      const size_t length = c - 253;
      if (length > total - count) return -1;
      for (size_t k = 0; k < length; ++k) {
        uint8_t b = ring[(start + k) & kRingMask];
        output[count++] = b;
        ring[r] = b;
        r = (r + 1) & kRingMask;
      }
    }
    if (bits.Overrun()) return -1;
  }
  return static_cast<long>(total);
}
