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

// The ring's content before any output: spaces up to the write start, zero
// after it. idx is the output index the slot stands for, -4096 .. -1.
inline uint8_t LzariInitial(long idx) {
  unsigned pos = static_cast<unsigned>(static_cast<long>(kLzariStart) + idx) & kRingMask;
  return pos < kLzariStart ? 0x20 : 0;
}

// The fixed position model: position p has the width 10,000 / (p + 201).
constexpr uint32_t PositionTotal() {
  uint32_t sum = 0;
  for (unsigned i = 1; i <= kRing; ++i) sum += 10000 / (i + 200);
  return sum;
}
constexpr uint32_t kPositionTotal = PositionTotal();  // position_cumulative[0]

// The cumulative position table and a direct lookup from a coded value to
// its position, one entry for each pair of values: every position has a
// width of at least two, so a pair spans one position or two neighbours.
// An entry holds the position of the pair's even value, and in its top bit
// whether the odd value belongs to the next lower position.
static_assert(kPositionTotal < 0x10000, "the position table holds 16-bit values");
struct PositionModel {
  uint16_t cum[kRing + 1];
  uint16_t lookup[(kPositionTotal + 1) / 2];
  PositionModel() {
    cum[kRing] = 0;
    for (unsigned i = kRing; i >= 1; --i) cum[i - 1] = static_cast<uint16_t>(cum[i] + 10000 / (i + 200));
    for (unsigned p = 0; p < kRing; ++p)
      for (uint32_t x = cum[p + 1]; x < cum[p]; ++x)
        if (x % 2 == 0) lookup[x / 2] = static_cast<uint16_t>(p);
    for (unsigned p = 0; p < kRing; ++p)
      for (uint32_t x = cum[p + 1]; x < cum[p]; ++x)
        if (x % 2 == 1 && lookup[x / 2] != p) lookup[x / 2] |= 0x8000;
  }
  unsigned Find(uint32_t x) const {
    const unsigned entry = lookup[x / 2];
    return (entry & 0x7FFF) - ((entry >> 15) & x);
  }
};

const PositionModel& Positions() {
  static const PositionModel model;
  return model;
}

// Bits most significant first from a 64-bit reservoir; past the end of the
// input the bits are 0 and counted. Fill() tops the reservoir up to at least
// 56 bits: while eight input bytes remain it loads them at once and keeps
// the whole bytes that fit (the bits below the count are the input's own
// next bits, so the following load puts the same bits there again).
class BitReader {
 public:
  BitReader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  void Fill() {
    if (end_ - p_ >= 8) {
      uint64_t word;
      std::memcpy(&word, p_, sizeof word);
      buffer_ |= __builtin_bswap64(word) >> count_;  // count_ < 64 here
      p_ += (63 - count_) >> 3;
      count_ |= 56;
    } else {
      while (count_ <= 56) {
        uint64_t byte = 0;
        if (p_ < end_) {
          byte = *p_++;
        } else {
          overrunBits_ += 8;
        }
        buffer_ |= byte << (56 - count_);
        count_ += 8;
      }
    }
  }
  // The next n bits (0 <= n <= 24); a filled reservoir covers one symbol
  // and one position.
  uint32_t Take(unsigned n) {
    if (__builtin_expect(count_ < n, 0)) Fill();
    const uint32_t v = n ? static_cast<uint32_t>(buffer_ >> (64 - n)) : 0;
    buffer_ <<= n;
    count_ -= n;
    return v;
  }
  bool Overrun() const { return overrunBits_ > kLzariSlackBytes * 8 + count_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  unsigned count_ = 0;
  size_t overrunBits_ = 0;
};

// n / d for n < 2^32 and 0 < d < 2^15 by a multiplication: with
// m = floor(2^47 / d) + 1, 2^47 <= m * d <= 2^47 + 2^15, which makes
// floor(n * m / 2^47) exact. m comes from the double inverse of d (off by
// at most one, which the remainder corrects).
inline uint64_t Reciprocal(uint32_t d, double inverse) {
  constexpr uint64_t kOne = uint64_t{1} << 47;
  uint64_t q = static_cast<uint64_t>(static_cast<int64_t>(static_cast<double>(kOne) * inverse));  // below 2^40
  const int64_t r = static_cast<int64_t>(kOne - q * d);
  if (r < 0) --q;
  else if (r >= static_cast<int64_t>(d)) ++q;
  return q + 1;
}
inline uint32_t Divide(uint32_t n, uint64_t reciprocal) {
  return static_cast<uint32_t>((static_cast<unsigned __int128>(n) * reciprocal) >> 47);
}

// cum[0 .. n - 1] += 1 in whole aligned vectors of four (the last one
// masked), so that the loads of the next symbol's search are forwarded
// from these stores.
typedef uint32_t U32x4 __attribute__((vector_size(16)));
inline void IncrementPrefix(uint32_t* cum, unsigned n) {
  unsigned k = 0;
  for (; k + 4 <= n; k += 4) {
    U32x4 v;
    std::memcpy(&v, cum + k, sizeof v);
    v += 1;
    std::memcpy(cum + k, &v, sizeof v);
  }
  if (k < n) {
    const U32x4 lane = {k, k + 1, k + 2, k + 3};
    const U32x4 limit = {n, n, n, n};
    U32x4 v;
    std::memcpy(&v, cum + k, sizeof v);
    v -= (lane < limit);  // true lanes are all ones: minus one adds one
    std::memcpy(cum + k, &v, sizeof v);
  }
}

// The first symbol i (1 .. 314) with cum[i] <= x: the table never grows
// with the index, cum[0] > x and cum[314] is 0, so i is the number of
// entries above x. The most frequent symbols come first: when the answer
// lies among the first sixteen or the next sixteen, those are counted at
// once; else a branch-free lower bound searches the rest.
typedef int32_t I32x4 __attribute__((vector_size(16)));
inline unsigned FindSymbol(const uint32_t* cum, uint32_t x) {
  if (cum[16] <= x) {
    const I32x4 key = {static_cast<int32_t>(x), static_cast<int32_t>(x), static_cast<int32_t>(x),
                       static_cast<int32_t>(x)};
    I32x4 a, b, c, d;
    std::memcpy(&a, cum, 16);
    std::memcpy(&b, cum + 4, 16);
    std::memcpy(&c, cum + 8, 16);
    std::memcpy(&d, cum + 12, 16);
    // Values stay below 2^31, so the signed compare is exact; true lanes are -1.
    const I32x4 sum = (a > key) + (b > key) + (c > key) + (d > key);
    return static_cast<unsigned>(-(sum[0] + sum[1] + sum[2] + sum[3]));
  }
  if (cum[32] <= x) {
    const I32x4 key = {static_cast<int32_t>(x), static_cast<int32_t>(x), static_cast<int32_t>(x),
                       static_cast<int32_t>(x)};
    I32x4 a, b, c, d;
    std::memcpy(&a, cum + 16, 16);
    std::memcpy(&b, cum + 20, 16);
    std::memcpy(&c, cum + 24, 16);
    std::memcpy(&d, cum + 28, 16);
    const I32x4 sum = (a > key) + (b > key) + (c > key) + (d > key);
    return 16u + static_cast<unsigned>(-(sum[0] + sum[1] + sum[2] + sum[3]));
  }
  const uint32_t* base = cum + 33;
  unsigned n = kSymbols - 32;
  while (n > 1) {
    const unsigned half = n / 2;
    base = (base[half] > x) ? base + half : base;
    n -= half;
  }
  return static_cast<unsigned>(base - cum) + (*base > x ? 1u : 0u);
}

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

  // The coder keeps low and high - 1 as 17-bit values (high - 1 so that the
  // interval's top, Q4 at the start, fits); value lies between them in a
  // well-formed stream.
  constexpr uint32_t kMask = kQ4 - 1;
  uint32_t low = 0, top = kQ4 - 1;
  uint32_t value = bits.Take(17);

  uint32_t freq[kSymbols + 1];
  alignas(16) uint32_t cum[kSymbols + 1 + 3] = {};  // whole vectors of four
  uint16_t code[kSymbols + 1];  // the code each symbol stands for
  cum[kSymbols] = 0;
  for (unsigned s = kSymbols; s >= 1; --s) {
    code[s] = static_cast<uint16_t>(s - 1);
    freq[s] = 1;
    cum[s - 1] = cum[s] + freq[s];
  }
  freq[0] = 0;
  code[0] = 0;

  // Renormalising shifts out, all at once, the leading bits on which low
  // and top agree (the interval lies in one half), then the steps in which
  // the interval straddles the middle (low 01..., top 10...), each of which
  // subtracts a quarter and doubles.
  auto renormalise = [&]() __attribute__((always_inline)) {
    const unsigned n = static_cast<unsigned>(__builtin_clz(((low ^ top) << 15) | (1u << 14)));
    low = (low << n) & kMask;
    top = ((top << n) | ((1u << n) - 1)) & kMask;
    value = ((value << n) | bits.Take(n)) & kMask;
    const unsigned k = static_cast<unsigned>(__builtin_clz(~((low & ~top) << 16)));
    low = (low << k) & (kQ2 - 1);
    top = (((top << k) | ((1u << k) - 1)) & (kQ2 - 1)) | kQ2;
    value = (((value << k) | bits.Take(k)) & kMask) ^ (k ? kQ2 : 0);
  };

  size_t count = 0;

  while (count < total) {
    bits.Fill();
    // Symbol.
    const uint64_t reciprocal = Reciprocal(cum[0], 1.0 / cum[0]);  // ready before the symbol is known
    uint32_t range = top + 1 - low;
    uint32_t x = ((value - low + 1) * cum[0] - 1) / range;
    const unsigned sym = FindSymbol(cum, x);
    top = low + Divide(range * cum[sym - 1], reciprocal) - 1;
    low = low + Divide(range * cum[sym], reciprocal);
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
    // The first symbol of the run of equal frequencies that holds sym
    // (frequencies never grow with the symbol index); it takes sym's code.
    unsigned u = sym;
    if (freq[u - 1] == freq[u]) {
      const uint32_t f = freq[sym];
      const uint32_t* base = freq + 1;
      unsigned n = sym;
      while (n > 1) {
        const unsigned half = n / 2;
        base = (base[half] > f) ? base + half : base;
        n -= half;
      }
      u = static_cast<unsigned>(base - freq) + (*base > f ? 1u : 0u);
      const uint16_t t = code[u];
      code[u] = code[sym];
      code[sym] = t;
    }
    ++freq[u];
    IncrementPrefix(cum, u);

    if (c < 256) {
      output[count++] = static_cast<uint8_t>(c);
    } else {
      range = top + 1 - low;
      x = ((value - low + 1) * kPositionTotal - 1) / range;
      const unsigned position = x < kPositionTotal ? pos.Find(x) : 0;
      top = low + range * pos.cum[position] / kPositionTotal - 1;
      low = low + range * pos.cum[position + 1] / kPositionTotal;
      renormalise();
      // The match starts position + 1 bytes back; the output is the window.
      const size_t distance = position + 1;
      const size_t length = c - 253;
      if (length > total - count) return -1;
      uint8_t* dst = output + count;
      if (distance <= count) {
        const uint8_t* src = dst - distance;
        if (total - count >= length + 16) {
          // 8-byte steps, each reading bytes already in place; the few
          // bytes written past the match are rewritten by what follows.
          // A distance below 8 first spreads its pattern over 8 bytes,
          // after which the copy reads from a multiple of the distance at
          // least 8 back.
          size_t step = distance;
          if (distance < 8) {
            // Copy offsets ready for the second four bytes, and the
            // multiples of the distance (8 or more) to copy from after.
            static constexpr uint8_t kSecond[8] = {0, 0, 0, 1, 0, 4, 4, 4};
            static constexpr uint8_t kStep[8] = {0, 8, 8, 9, 8, 10, 12, 14};
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = src[3];
            std::memcpy(dst + 4, src + kSecond[distance], 4);
            step = kStep[distance];
          } else {
            std::memcpy(dst, src, 8);
          }
          std::memcpy(dst + 8, dst + 8 - step, 8);
          for (size_t k = 16; k < length; k += 8) std::memcpy(dst + k, dst + k - step, 8);
        } else {
          for (size_t k = 0; k < length; ++k) dst[k] = src[k];
        }
      } else {
        for (size_t k = 0; k < length; ++k) {
          const long idx = static_cast<long>(count + k) - static_cast<long>(distance);
          dst[k] = idx >= 0 ? output[idx] : LzariInitial(idx);
        }
      }
      count += length;
    }
    if (bits.Overrun()) return -1;
  }
  return static_cast<long>(total);
}
