// The 8-pixel SSE2 bodies of the run blit and the colour fill.
#include <cstring>

#include "client/src/render/PixelOps.h"

// These take the zero to seven pixels by which a run exceeds a multiple of eight; the SSE2 bodies
// below call them before their own loop.
void BlitRunMmx565(uint16_t* d, const uint16_t* s, int n, int a);
void BlitRunMmx555(uint16_t* d, const uint16_t* s, int n, int a);
void FillRunMmx565(uint16_t* d, uint16_t c, int n, int a);
void FillRunMmx555(uint16_t* d, uint16_t c, int n, int a);

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

template <bool k565>
struct Lanes {
  static constexpr int kRedShift = k565 ? 11 : 10;
  static constexpr int kGreenMax = k565 ? 63 : 31;
};

// Per channel: d + ((alpha * (s - d + 64)) >> 8) - (alpha >> 2), s - d + 64 by
// signed saturating subtraction, the product in 16 bits.
inline __m128i Channel(__m128i d, __m128i s, __m128i alpha, __m128i quarter, __m128i c64, __m128i max) {
  // The 64 keeps t positive, from 1 to 127 even for six-bit green, so with alpha at most 247 the
  // product stays within 31369 and the logical shift is correct. Subtracting alpha >> 2 takes the
  // 64 out again: d = 10, s = 20, alpha = 128 give t = 74, 9472 >> 8 = 37 and 10 + 37 - 32 = 15.
  __m128i t = _mm_subs_epi16(_mm_add_epi16(s, c64), d);
  t = _mm_srli_epi16(_mm_mullo_epi16(t, alpha), 8);
  return _mm_and_si128(_mm_sub_epi16(_mm_add_epi16(d, t), quarter), max);
}

template <bool F>
inline __m128i Step8(__m128i d, __m128i s, __m128i alpha, __m128i quarter) {
  using L = Lanes<F>;
  const __m128i c64 = _mm_set1_epi16(64);
  const __m128i m5 = _mm_set1_epi16(31);
  const __m128i mg = _mm_set1_epi16(L::kGreenMax);
  __m128i r = Channel(_mm_and_si128(_mm_srli_epi16(d, L::kRedShift), m5),
                      _mm_and_si128(_mm_srli_epi16(s, L::kRedShift), m5), alpha, quarter, c64, m5);
  __m128i g = Channel(_mm_and_si128(_mm_srli_epi16(d, 5), mg), _mm_and_si128(_mm_srli_epi16(s, 5), mg), alpha,
                      quarter, c64, mg);
  __m128i b = Channel(_mm_and_si128(d, m5), _mm_and_si128(s, m5), alpha, quarter, c64, m5);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, L::kRedShift), _mm_slli_epi16(g, 5)), b);
}

template <bool F>
void BlitRunSse2T(uint16_t* dst, const uint16_t* src, int count, int alpha) {
  if (alpha <= 0 || count <= 0) return;
  // From 248 up the source replaces the target outright, which leaves 1 to 247 as the alphas that
  // reach Channel.
  if (alpha >= 248) {
    std::memmove(dst, src, static_cast<size_t>(count) * 2);
    return;
  }
  // The odd pixels go first so that the loop takes whole groups: count = 21 gives lead = 5 and
  // steps at 5 and 13. The split follows the count, not the address, hence the unaligned loads and
  // stores.
  int lead = count & 7;
  (F ? BlitRunMmx565 : BlitRunMmx555)(dst, src, lead, alpha);
  const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i q = _mm_set1_epi16(static_cast<short>(alpha >> 2));
  for (int i = lead; i < count; i += 8) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Step8<F>(d, s, a, q));
  }
}

template <bool F>
void FillRunSse2T(uint16_t* dst, uint16_t colour, int count, int alpha) {
  if (alpha <= 0 || count <= 0) return;
  if (alpha >= 248) {
    FillPixels(dst, colour, count);
    return;
  }
  int lead = count & 7;
  (F ? FillRunMmx565 : FillRunMmx555)(dst, colour, lead, alpha);
  const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i q = _mm_set1_epi16(static_cast<short>(alpha >> 2));
  // Eight copies of the colour act as the source pixels, so Step8 serves the fill unchanged.
  const __m128i c = _mm_set1_epi16(static_cast<short>(colour));
  for (int i = lead; i < count; i += 8) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Step8<F>(d, c, a, q));
  }
}

}  // namespace

const BlitRunFn kBlitRunSse2_565 = BlitRunSse2T<true>;
const BlitRunFn kBlitRunSse2_555 = BlitRunSse2T<false>;
const FillRunFn kFillRunSse2_565 = FillRunSse2T<true>;
const FillRunFn kFillRunSse2_555 = FillRunSse2T<false>;
#else
// When the compiler does not target SSE2 the same names hold null, so they must be tested before a
// call.
const BlitRunFn kBlitRunSse2_565 = nullptr;
const BlitRunFn kBlitRunSse2_555 = nullptr;
const FillRunFn kFillRunSse2_565 = nullptr;
const FillRunFn kFillRunSse2_555 = nullptr;
#endif
