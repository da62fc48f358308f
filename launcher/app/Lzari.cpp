#include "launcher/app/Lzari.h"


#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/FileUtil.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"

namespace {

constexpr unsigned kWindow = 4096;   // N
constexpr unsigned kWindowMask = kWindow - 1;
constexpr unsigned kLongest = 60;    // F
constexpr unsigned kStart = kWindow - kLongest;  // the first byte written to the window
constexpr unsigned kSymbols = 256 - 2 + kLongest;  // 314
constexpr uint32_t kQ1 = 1u << 15;
constexpr uint32_t kQ2 = 2 * kQ1;
constexpr uint32_t kQ4 = 4 * kQ1;
constexpr uint32_t kMaxCum = kQ1 - 1;

// The window's content before any output: spaces up to the first write
// position, zero after it. idx is the output index the slot stands for,
// -4096 .. -1.
inline uint8_t InitialByte(long idx) {
  unsigned pos = static_cast<unsigned>(static_cast<long>(kStart) + idx) & kWindowMask;
  return pos < kStart ? 0x20 : 0;
}

// The fixed model of match positions: position p has the width
// 10,000 / (p + 201).
constexpr uint32_t PositionTotal() {
  uint32_t sum = 0;
  for (unsigned i = 1; i <= kWindow; ++i) sum += 10000 / (i + 200);
  return sum;
}
constexpr uint32_t kPositionTotal = PositionTotal();

// The cumulative position table and a direct lookup from a coded value to
// its position, one entry for each pair of values: every position has a
// width of at least two, so a pair spans one position or two neighbours.
// An entry holds the position of the pair's even value, and in its top bit
// whether the odd value belongs to the next lower position.
static_assert(kPositionTotal < 0x10000, "the position table holds 16-bit values");
struct PositionModel {
  uint16_t cum[kWindow + 1];
  uint16_t lookup[(kPositionTotal + 1) / 2];
  PositionModel() {
    cum[kWindow] = 0;
    for (unsigned i = kWindow; i >= 1; --i) cum[i - 1] = static_cast<uint16_t>(cum[i] + 10000 / (i + 200));
    for (unsigned p = 0; p < kWindow; ++p)
      for (uint32_t x = cum[p + 1]; x < cum[p]; ++x)
        if (x % 2 == 0) lookup[x / 2] = static_cast<uint16_t>(p);
    for (unsigned p = 0; p < kWindow; ++p)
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
// stream the bits are 0. Fill() tops the reservoir up to at least 56 bits:
// while eight bytes remain it loads them at once and keeps the whole bytes
// that fit (the bits below the count are the stream's own next bits, so the
// following load puts the same bits there again).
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
        uint64_t byte = p_ < end_ ? *p_++ : 0;
        buffer_ |= byte << (56 - count_);
        count_ += 8;
      }
    }
  }
  // The next n bits (0 <= n <= 24).
  uint32_t Take(unsigned n) {
    if (__builtin_expect(count_ < n, 0)) Fill();
    const uint32_t v = n ? static_cast<uint32_t>(buffer_ >> (64 - n)) : 0;
    buffer_ <<= n;
    count_ -= n;
    return v;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  unsigned count_ = 0;
};

// n / d for n < 2^32 and 0 < d < 2^15 by a multiplication: with
// m = floor(2^47 / d) + 1, 2^47 <= m * d <= 2^47 + 2^15, which makes
// floor(n * m / 2^47) exact. m comes from the double inverse of d (off by
// at most one, which the remainder corrects).
inline uint64_t Reciprocal(uint32_t d, double inverse) {
  constexpr uint64_t kOne = uint64_t{1} << 47;
  uint64_t q = static_cast<uint64_t>(static_cast<int64_t>(static_cast<double>(kOne) * inverse));
  const int64_t r = static_cast<int64_t>(kOne - q * d);
  if (r < 0) --q;
  else if (r >= static_cast<int64_t>(d)) ++q;
  return q + 1;
}
inline uint32_t Divide(uint32_t n, uint64_t reciprocal) {
  return static_cast<uint32_t>((static_cast<unsigned __int128>(n) * reciprocal) >> 47);
}

// cum[0 .. n - 1] += 1 in whole aligned vectors of four (the last one masked).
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

// The first symbol i (1 .. 314) with cum[i] <= x, for x < cum[0]: the table
// never grows with the index and cum[314] is 0, so i is the number of
// entries above x. The most frequent symbols come first: when the answer
// lies among the first sixteen or the next sixteen, those are counted at
// once; else a branch-free lower bound searches the rest.
typedef int32_t I32x4 __attribute__((vector_size(16)));
inline unsigned CountAbove(const uint32_t* cum, uint32_t x) {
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
inline unsigned FindSymbol(const uint32_t* cum, uint32_t x) {
  if (cum[16] <= x) return CountAbove(cum, x);
  if (cum[32] <= x) return 16u + CountAbove(cum + 16, x);
  const uint32_t* base = cum + 33;
  unsigned n = kSymbols - 32;
  while (n > 1) {
    const unsigned half = n / 2;
    base = (base[half] > x) ? base + half : base;
    n -= half;
  }
  return static_cast<unsigned>(base - cum) + (*base > x ? 1u : 0u);
}

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  FILE* f = plat::fs::OpenFile(path, "rb");
  if (!f) return false;
  uint8_t block[1 << 16];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) bytes->insert(bytes->end(), block, block + n);
  const bool ok = !ferror(f);
  fclose(f);
  return ok;
}

}  // namespace

int LzariDecode(uint8_t* out, size_t outCapacity, const uint8_t* stream, size_t streamLength,
                LzariStartCallback onStart, LzariProgressCallback onProgress) {
  if (!stream || streamLength < 4) return -1;
  const uint32_t declared = ReadU32(stream);
  if (declared == 0 || declared > outCapacity || declared > 0x7FFFFFFFu || !out) return -1;
  uint32_t step = declared / 10;
  if (step == 0) step = 1;
  if (onStart) onStart(10);

  const PositionModel& positions = Positions();
  BitReader bits(stream + 4, streamLength - 4);

  // The coder keeps low and high - 1 as 17-bit values (high - 1 so that the
  // interval's top, Q4 at the start, fits); value lies between them in a
  // sound stream, which is checked before each decode.
  constexpr uint32_t kMask = kQ4 - 1;
  uint32_t low = 0, top = kQ4 - 1;
  uint32_t value = bits.Take(17);

  uint32_t freq[kSymbols + 1];
  alignas(16) uint32_t cum[kSymbols + 1 + 3] = {};  // whole vectors of four
  uint16_t code[kSymbols + 1];  // the character each symbol stands for
  cum[kSymbols] = 0;
  for (unsigned s = kSymbols; s >= 1; --s) {
    code[s] = static_cast<uint16_t>(s - 1);
    freq[s] = 1;
    cum[s - 1] = cum[s] + freq[s];
  }
  freq[0] = 0;  // sentinel: differs from every real frequency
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
  auto inRange = [&] { return value >= low && value <= top; };

  uint32_t count = 0;
  while (count < declared) {
    if (onProgress && count % step == 0) onProgress(static_cast<int>(count / step));
    if (!inRange()) return -1;
    bits.Fill();
    // Symbol.
    const uint64_t reciprocal = Reciprocal(cum[0], 1.0 / cum[0]);
    uint32_t range = top + 1 - low;
    uint32_t x = ((value - low + 1) * cum[0] - 1) / range;
    const unsigned sym = FindSymbol(cum, x);
    top = low + Divide(range * cum[sym - 1], reciprocal) - 1;
    low = low + Divide(range * cum[sym], reciprocal);
    renormalise();
    const unsigned c = code[sym];

    // Model update: halve the counts when the total reaches its cap; sym's
    // count grows, moving it ahead of the run of equal counts that holds it
    // (counts never grow with the symbol index).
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
      out[count++] = static_cast<uint8_t>(c);
      continue;
    }
    if (!inRange()) return -1;
    range = top + 1 - low;
    x = ((value - low + 1) * kPositionTotal - 1) / range;
    const unsigned position = x < kPositionTotal ? positions.Find(x) : 0;
    top = low + range * positions.cum[position] / kPositionTotal - 1;
    low = low + range * positions.cum[position + 1] / kPositionTotal;
    renormalise();
    // The match starts position + 1 bytes back; the output is the window.
    // A final match is cut at the declared size.
    const size_t distance = position + 1;
    size_t length = c - 253;
    if (length > declared - count) length = declared - count;
    uint8_t* dst = out + count;
    if (distance <= count) {
      const uint8_t* src = dst - distance;
      if (declared - count >= length + 16) {
        // 8-byte steps, each reading bytes already in place; the few bytes
        // written past the match are rewritten by what follows. A distance
        // below 8 first spreads its pattern over 8 bytes, after which the
        // copy reads from a multiple of the distance at least 8 back.
        size_t stride = distance;
        if (distance < 8) {
          static constexpr uint8_t kSecond[8] = {0, 0, 0, 1, 0, 4, 4, 4};
          static constexpr uint8_t kStride[8] = {0, 8, 8, 9, 8, 10, 12, 14};
          dst[0] = src[0];
          dst[1] = src[1];
          dst[2] = src[2];
          dst[3] = src[3];
          std::memcpy(dst + 4, src + kSecond[distance], 4);
          stride = kStride[distance];
        } else {
          std::memcpy(dst, src, 8);
        }
        std::memcpy(dst + 8, dst + 8 - stride, 8);
        for (size_t k = 16; k < length; k += 8) std::memcpy(dst + k, dst + k - stride, 8);
      } else {
        for (size_t k = 0; k < length; ++k) dst[k] = src[k];
      }
    } else {
      for (size_t k = 0; k < length; ++k) {
        const long idx = static_cast<long>(count + k) - static_cast<long>(distance);
        dst[k] = idx >= 0 ? out[idx] : InitialByte(idx);
      }
    }
    count += static_cast<uint32_t>(length);
  }
  return static_cast<int>(count);
}

bool UnpackPatchFile(const char* source, const char* target) {
  std::vector<uint8_t> bytes;
  if (!source || !target || !ReadWholeFile(source, &bytes)) return false;
  if (bytes.size() < 4 || memcmp(bytes.data(), kPatchTag, 4) != 0) {
    // Not packed: the file itself is the result.
    const std::string from = plat::fs::ResolvePath(source);
    const std::string to = plat::fs::ResolvePath(target);
    if (from == to || plat::fs::SameFile(from, to)) {
      return true;
    }
    return CopyOneFile(source, target, false);
  }
  if (bytes.size() < 12) return false;
  const uint32_t unpacked = ReadU32(bytes.data() + 4);
  const uint32_t packed = ReadU32(bytes.data() + 8);
  // The header must agree with the stream and the file, and stay under the cap.
  if (unpacked > kPatchSizeCap || packed < 4 || packed > bytes.size() - 12) return false;
  if (ReadU32(bytes.data() + 12) != unpacked) return false;

  std::vector<uint8_t> output(unpacked);
  if (unpacked > 0 && LzariDecode(output.data(), output.size(), bytes.data() + 12, packed) != static_cast<int>(unpacked)) {
    return false;
  }
  FILE* f = plat::fs::OpenFile(target, "wb");
  if (!f) return false;
  const bool written = output.empty() || fwrite(output.data(), 1, output.size(), f) == output.size();
  return fclose(f) == 0 && written;
}
