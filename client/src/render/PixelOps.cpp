/*
 * Holds the pixel arithmetic for the two 16-bit display layouts, 565 and 555, as two tables of
 * function pointers built from the same templates. Callers go through g_pixelOps; SelectPixelOps
 * points it at the display's table and sets BlitRun and FillRun to the portable, 4-pixel or
 * 8-pixel version. CPU detection has to run before that, since the choice reads its flags. The
 * table's blits and fills draw nothing at alpha 0 or less and treat 248 or more as opaque. In
 * between, some versions use two blend formulas, so rounding can depend on a pixel's place in the
 * run.
 */
#include "client/src/render/PixelOps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "client/src/render/Sprite.h"

bool g_hasMMX = false;
bool g_hasSSE2 = false;
int g_displayIsRGB565 = 1;
// Nonzero lets SelectPixelOps run once; it has to be set again before a new display format takes
// effect.
int g_pixelOpsPending = 1;

namespace {

// Spread moves green to the high half and leaves red and blue in the low half, with at least five
// empty bits above each field. One 32-bit multiply or add then works on three channels without
// them running into each other, and Pack folds the halves together again.
template <bool k565>
struct Format {
  static constexpr uint32_t kMask = k565 ? 0x07E0F81Fu : 0x03E07C1Fu;
  static constexpr int kRedShift = k565 ? 11 : 10;
  static constexpr int kGreenMax = k565 ? 63 : 31;
  static uint32_t Spread(uint16_t p) { return (p | (static_cast<uint32_t>(p) << 16)) & kMask; }
  static uint16_t Pack(uint32_t w) { return static_cast<uint16_t>((w & 0xFFFF) | (w >> 16)); }
  static int Red(uint16_t p) { return (p >> kRedShift) & 31; }
  static int Green(uint16_t p) { return (p >> 5) & kGreenMax; }
  static int Blue(uint16_t p) { return p & 31; }
  static uint16_t Join(int r, int g, int b) { return static_cast<uint16_t>((r << kRedShift) | (g << 5) | b); }
};

uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Drops the lowest green bit and moves red and green down one place: 0xFFFF becomes 0x7FFF. A
// second pass would shift again, so a pixel must be converted just once.
inline uint16_t To555(uint16_t v) { return static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x1F)); }

// ---- conversions (slots 0..2)

void ConvertSpriteNothing(Sprite*) {}
void ConvertPictureNothing(void*) {}
void ConvertPixelsNothing(uint16_t*, int) {}

void ConvertPixels555(uint16_t* pixels, int count) {
  for (int i = 0; i < count; ++i) pixels[i] = To555(pixels[i]);
}

void ConvertPicture555(void* picture) {
  if (!picture) return;
  // The picture starts with two 32-bit sizes, width then height, and its pixels follow at byte 8.
  int32_t w, h;
  std::memcpy(&w, picture, 4);
  std::memcpy(&h, static_cast<uint8_t*>(picture) + 4, 4);
  if (w <= 0 || h <= 0) return;
  uint8_t* p = static_cast<uint8_t*>(picture) + 8;
  for (int64_t i = 0; i < static_cast<int64_t>(w) * h; ++i, p += 2) Store16(p, To555(Load16(p)));
}

// Converts every pixel of the lines of a loaded direct-colour sprite, each
// distinct line once (frames share lines by pointing at the same bytes). The
// walk reads its codes before it converts the pixels they cover and never
// leaves the file, whatever the file holds; the loader refuses lines that
// overlap, so no pixel converted here is another line's code.
void ConvertSprite555(Sprite* sprite) {
  if (!sprite || !sprite->fileData || (sprite->version != 1 && sprite->version != 2)) return;
  const bool byteCodes = sprite->version == 2;
  uint8_t* const data = sprite->fileData;
  const size_t size = sprite->fileSize;
  std::vector<size_t> lines;
  for (int f = 0; f < sprite->frameCount; ++f) {
    const SpriteFrame* frame = sprite->frames[f];
    for (int r = 0; r < frame->height; ++r) lines.push_back(static_cast<size_t>(frame->rows[r] - data));
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  size_t done = 0;  // every byte below has been walked
  for (size_t at : lines) {
    // Also skips a line that starts inside bytes already walked, whose pixels would otherwise be
    // converted twice.
    if (at < done || at >= size) continue;
    for (;;) {
      size_t n;
      if (byteCodes) {
        if (at >= size) break;
        int code = data[at++];
        if (code == 0x80) break;
        if (code > 0x80) continue;
        // Codes up to 64 are a plain pixel count; 65..127 count from 64 and carry one extra byte
        // before the pixels. Code 67 means 3 pixels: one byte is passed over, then 6 bytes are
        // converted.
        n = static_cast<size_t>(code > 64 ? code - 64 : code);
        if (code > 64) ++at;
      } else {
        if (size - at < 2) break;
        int code = Load16(data + at);
        at += 2;
        if (code == 0x8000) break;
        if (code > 0x8000) continue;
        // The same scheme in 16-bit units: 0x4003 means 3 pixels after a 2-byte extra value.
        n = static_cast<size_t>(code > 0x4000 ? code - 0x4000 : code);
        if (code > 0x4000) at += 2;
      }
      // The extra value may have moved at past the end, so that is tested first; otherwise the
      // unsigned subtraction would wrap.
      if (at > size || (size - at) / 2 < n) {
        at = size;
        break;
      }
      for (uint8_t* p = data + at; n > 0; --n, p += 2, at += 2) Store16(p, To555(Load16(p)));
    }
    done = at;
  }
}

// ---- colours (slots 3..7)

uint16_t MakeColor565(int r, int g, int b) {
  // Arguments wrap rather than clamp: 256 counts as 0. (255, 128, 0) gives 0xFC00.
  r &= 0xFF, g &= 0xFF, b &= 0xFF;
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g & 0xFC) << 3) | (b >> 3));
}
uint16_t MakeColor555(int r, int g, int b) {
  r &= 0xFF, g &= 0xFF, b &= 0xFF;
  return static_cast<uint16_t>(((r >> 3) << 10) | ((g & 0xF8) << 2) | (b >> 3));
}
void SplitColor565(uint16_t p, int* r, int* g, int* b) {
  *r = (p >> 8) & 0xF8;
  *g = (p >> 3) & 0xFC;
  *b = (p << 3) & 0xFF;
}
void SplitColor555(uint16_t p, int* r, int* g, int* b) {
  *r = (p >> 7) & 0xF8;
  *g = (p >> 2) & 0xF8;
  *b = (p << 3) & 0xFF;
}

template <bool F>
uint16_t ScaleColorT(uint16_t p, int factor) {
  using T = Format<F>;
  // 128 leaves the colour as it is and 256 doubles it, each channel stopping at its maximum: red
  // 20 becomes 30 at factor 192 and 31 at 256.
  if (factor < 0) factor = 0;
  if (factor > 256) factor = 256;
  auto scale = [factor](int c, int max) {
    int v = c * factor / 128;
    return v > max ? max : v;
  };
  return T::Join(scale(T::Red(p), 31), scale(T::Green(p), T::kGreenMax), scale(T::Blue(p), 31));
}

// The reference blend: a = alpha >> 3 out of 32 on spread words.
template <bool F>
[[gnu::always_inline]] inline uint16_t RefBlend(uint16_t dst, uint16_t src, uint32_t a) {
  return RefBlendPixel<F>(dst, src, a);
}

template <bool F>
uint16_t BlendColorT(uint16_t dst, uint16_t colour, int alpha) {
  int a = alpha >> 3;  // 32 at alpha 256 writes the colour
  return RefBlend<F>(dst, colour, static_cast<uint32_t>(a < 0 ? 0 : a > 32 ? 32 : a));
}

template <bool F>
uint16_t AddPixelT(uint16_t dst, uint16_t src, int factor) {
  using T = Format<F>;
  if (factor <= 0) return dst;
  uint32_t s = T::Spread(src);
  // Up to 240 the source is scaled by factor >> 3 out of 32, so factors 1..7 add nothing; above
  // 240 it is added in full.
  if (factor <= 240) s = ((s * static_cast<uint32_t>(factor >> 3)) >> 5) & T::kMask;
  uint32_t e = s + T::Spread(dst);
  if (F) {
    // A sum too large for its field carries into the empty bits above it, and that carry fills the
    // field. Blue 20 + 20 is 40, which sets bit 5; the OR with 0x1F and the final mask leave 31.
    // Red and green are tested the same way.
    if (e & 0x000007E0u) e |= 0x1F;
    if (e & 0x001F0000u) e |= 0xF800;
    if (e & 0xF8000000u) e |= 0x07E00000u;
    return static_cast<uint16_t>((e & 0xF81F) | ((e >> 16) & 0x07E0));
  }
  if (e & 0x000003E0u) e |= 0x1F;
  if (e & 0x000F8000u) e |= 0x7C00;
  if (e & 0x7C000000u) e |= 0x03E00000u;
  return static_cast<uint16_t>((e & 0x7C1F) | ((e >> 16) & 0x03E0));
}

// One channel of the 4- and 8-pixel steps: d + ((alpha * (s - d + 64)) >> 8) - (alpha >> 2),
// the product in 16 bits.
inline int StepChannel(int d, int s, int alpha) {
  // Adding 64 keeps t positive, from 1 to 127, and alpha >> 2 takes the same share off again. With
  // d 10, s 30 and alpha 128: 84 * 128 >> 8 is 42, and 10 + 42 - 32 gives 20. For alpha 1..247 the
  // result stays between d and s, and equal inputs come back unchanged.
  int t = s - d + 64;
  int product = (alpha * t) & 0xFFFF;
  return d + (product >> 8) - (alpha >> 2);
}

template <bool F>
[[gnu::always_inline]] inline uint16_t StepPixel(uint16_t dst, uint16_t src, int alpha) {
  using T = Format<F>;
  int r = StepChannel(T::Red(dst), T::Red(src), alpha) & 31;
  int g = StepChannel(T::Green(dst), T::Green(src), alpha) & T::kGreenMax;
  int b = StepChannel(T::Blue(dst), T::Blue(src), alpha) & 31;
  return T::Join(r, g, b);
}

// ---- run blits (slots 9, 10) and fills (15, 16)

template <bool F>
[[gnu::always_inline]] inline void BlendRunT(uint16_t* dst, const uint16_t* src, int count, int alpha) {
  // Keeps five bits: alpha 256 would wrap to 0, so opaque alphas have to be handled before this.
  uint32_t a = static_cast<uint32_t>(alpha >> 3) & 0x1F;
  for (int i = 0; i < count; ++i) dst[i] = RefBlend<F>(dst[i], src[i], a);
}

template <bool F>
void BlitRunPortableT(uint16_t* dst, const uint16_t* src, int count, int alpha) {
  if (alpha <= 0 || count <= 0) return;
  // alpha >> 3 is at its top step of 31 here, yet the run is copied whole; memmove allows the two
  // runs to overlap.
  if (alpha >= 248) {
    std::memmove(dst, src, static_cast<size_t>(count) * 2);
    return;
  }
  BlendRunT<F>(dst, src, count, alpha);
}

template <bool F>
[[gnu::always_inline]] inline void BlitRunMmxBody(uint16_t* dst, const uint16_t* src, int count, int alpha) {
  if (alpha <= 0 || count <= 0) return;
  if (alpha >= 248) {
    std::memmove(dst, src, static_cast<size_t>(count) * 2);
    return;
  }
  // The remainder goes first so that the rest is a whole number of fours: a count of 10 blends 2
  // pixels by the reference formula, then two groups by the step formula.
  int lead = count & 3;
  BlendRunT<F>(dst, src, lead, alpha);
  for (int i = lead; i < count; i += 4)
    for (int k = 0; k < 4; ++k) dst[i + k] = StepPixel<F>(dst[i + k], src[i + k], alpha);
}

// The portable fill: an odd first pixel by the reference blend, then pairs
// with the step formula; a pair that already holds the colour is left alone.
template <bool F>
[[gnu::always_inline]] inline void BlendColorRunT(uint16_t* dst, uint16_t colour, int count, int alpha) {
  if (count <= 0) return;
  int i = 0;
  if (count & 1) {
    dst[0] = RefBlend<F>(dst[0], colour, static_cast<uint32_t>(alpha >> 3) & 0x1F);
    i = 1;
  }
  for (; i < count; i += 2) {
    // A shortcut only: for alpha below 248 the step formula returns equal colours unchanged.
    if (dst[i] == colour && dst[i + 1] == colour) continue;
    dst[i] = StepPixel<F>(dst[i], colour, alpha);
    dst[i + 1] = StepPixel<F>(dst[i + 1], colour, alpha);
  }
}

template <bool F>
void FillRunPortableT(uint16_t* dst, uint16_t colour, int count, int alpha) {
  if (alpha <= 0 || count <= 0) return;
  if (alpha >= 248) {
    FillPixels(dst, colour, count);
    return;
  }
  BlendColorRunT<F>(dst, colour, count, alpha);
}

template <bool F>
[[gnu::always_inline]] inline void FillRunMmxBody(uint16_t* dst, uint16_t colour, int count, int alpha) {
  if (alpha <= 0 || count <= 0) return;
  if (alpha >= 248) {
    FillPixels(dst, colour, count);
    return;
  }
  int lead = count & 3;
  BlendColorRunT<F>(dst, colour, lead, alpha);
  for (int i = lead; i < count; i += 4)
    for (int k = 0; k < 4; ++k) dst[i + k] = StepPixel<F>(dst[i + k], colour, alpha);
}

template <bool F>
void BlitRunMmxT(uint16_t* dst, const uint16_t* src, int count, int alpha) {
  BlitRunMmxBody<F>(dst, src, count, alpha);
}
template <bool F>
void FillRunMmxT(uint16_t* dst, uint16_t colour, int count, int alpha) {
  FillRunMmxBody<F>(dst, colour, count, alpha);
}

// ---- the 8-pixel SSE2 bodies (slots 11, 17)

#if defined(__SSE2__)


template <bool k565>
struct Lanes {
  static constexpr int kRedShift = k565 ? 11 : 10;
  static constexpr int kGreenMax = k565 ? 63 : 31;
};

// Per channel: d + ((alpha * (s - d + 64)) >> 8) - (alpha >> 2), s - d + 64 by
// signed saturating subtraction, the product in 16 bits.
inline __m128i Channel(__m128i d, __m128i s, __m128i alpha, __m128i quarter, __m128i c64, __m128i max) {
  __m128i t = _mm_subs_epi16(_mm_add_epi16(s, c64), d);
  t = _mm_srli_epi16(_mm_mullo_epi16(t, alpha), 8);
  return _mm_and_si128(_mm_sub_epi16(_mm_add_epi16(d, t), quarter), max);
}

// Gives the same result as StepPixel on eight pixels at once: each channel is moved down into its
// own 16-bit lanes, blended and shifted back.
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
  if (alpha >= 248) {
    std::memmove(dst, src, static_cast<size_t>(count) * 2);
    return;
  }
  // Up to 7 leading pixels take the 4-pixel path, so 15 pixels are 3 by the reference blend, 4 by
  // the scalar step and 8 by SSE2.
  int lead = count & 7;
  BlitRunMmxBody<F>(dst, src, lead, alpha);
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
  FillRunMmxBody<F>(dst, colour, lead, alpha);
  const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i q = _mm_set1_epi16(static_cast<short>(alpha >> 2));
  const __m128i c = _mm_set1_epi16(static_cast<short>(colour));
  for (int i = lead; i < count; i += 8) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Step8<F>(d, c, a, q));
  }
}

#endif

// ---- slots 12, 13

template <bool F>
void AddRunT(uint16_t* dst, const uint16_t* src, int count, int factor) {
  if (factor <= 0) return;
  for (int i = 0; i < count; ++i) dst[i] = AddPixelT<F>(dst[i], src[i], factor);
}

// Makes two passes over dst: the source is laid down first, then the tint colour is blended over
// the result. Either pass is left out at alpha 0 or less, so a tint can be applied to what dst
// already holds.
template <bool F>
void BlitRunTintedT(uint16_t* dst, const uint16_t* src, int count, int alpha, int tintAlpha, uint16_t colour) {
  // The low 16 bits are the count: 65536 becomes 0 and draws nothing.
  int n = count & 0xFFFF;
  if (n == 0) return;
  if (alpha > 0) {
    if (alpha < 248)
      BlendRunT<F>(dst, src, n, alpha);
    else
      std::memmove(dst, src, static_cast<size_t>(n) * 2);
  }
  if (tintAlpha > 0) {
    if (tintAlpha < 248)
      BlendColorRunT<F>(dst, colour, n, tintAlpha);
    else
      FillPixels(dst, colour, n);
  }
}

// Null when built without SSE2; DetectSSE2 tests the slot so that its flag never selects a null
// function.
template <bool F>
BlitRunFn Sse2Blit() {
#if defined(__SSE2__)
  return BlitRunSse2T<F>;
#else
  return nullptr;
#endif
}
template <bool F>
FillRunFn Sse2Fill() {
#if defined(__SSE2__)
  return FillRunSse2T<F>;
#else
  return nullptr;
#endif
}

template <bool F>
PixelOps MakeTable() {
  PixelOps t{};
  t.ConvertSpritePixels = F ? ConvertSpriteNothing : ConvertSprite555;
  t.ConvertPicturePixels = F ? ConvertPictureNothing : ConvertPicture555;
  t.ConvertPixels = F ? ConvertPixelsNothing : ConvertPixels555;
  t.MakeColor = F ? MakeColor565 : MakeColor555;
  t.SplitColor = F ? SplitColor565 : SplitColor555;
  t.ScaleColor = ScaleColorT<F>;
  t.BlendColor = BlendColorT<F>;
  t.AddPixel = AddPixelT<F>;
  t.BlitRunPortable = BlitRunPortableT<F>;
  t.BlitRunMmx = BlitRunMmxT<F>;
  t.BlitRunSse2 = Sse2Blit<F>();
  // Portable until ApplyKind picks another, so the table works before SelectPixelOps has run.
  t.BlitRun = t.BlitRunPortable;
  t.AddRun = AddRunT<F>;
  t.BlitRunTinted = BlitRunTintedT<F>;
  t.FillRunPortable = FillRunPortableT<F>;
  t.FillRunMmx = FillRunMmxT<F>;
  t.FillRunSse2 = Sse2Fill<F>();
  t.FillRun = t.FillRunPortable;
  return t;
}

}  // namespace

PixelOps g_pixelOps565 = MakeTable<true>();
PixelOps g_pixelOps555 = MakeTable<false>();
PixelOps* g_pixelOps = &g_pixelOps565;

// These four lack the alpha checks of the table's blits and fills, so the caller has to sort out
// transparent and opaque alphas first.
void BlendRun565(uint16_t* d, const uint16_t* s, int n, int a) { BlendRunT<true>(d, s, n, a); }
void BlendRun555(uint16_t* d, const uint16_t* s, int n, int a) { BlendRunT<false>(d, s, n, a); }
void BlendColorRun565(uint16_t* d, uint16_t c, int n, int a) { BlendColorRunT<true>(d, c, n, a); }
void BlendColorRun555(uint16_t* d, uint16_t c, int n, int a) { BlendColorRunT<false>(d, c, n, a); }

void DetectMMX() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  if (__get_cpuid_max(0, nullptr) >= 1 && __get_cpuid(1, &a, &b, &c, &d)) g_hasMMX = (d >> 23) & 1;
#endif
}

void DetectSSE2() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  if (__get_cpuid_max(0, nullptr) >= 1 && __get_cpuid(1, &a, &b, &c, &d))
    g_hasSSE2 = ((d >> 26) & 1) && g_pixelOps565.BlitRunSse2 != nullptr;
#endif
}

namespace {
void ApplyKind(PixelOps& t, int kind) {
  t.BlitRun = kind == 2 ? t.BlitRunSse2 : kind == 1 ? t.BlitRunMmx : t.BlitRunPortable;
  t.FillRun = kind == 2 ? t.FillRunSse2 : kind == 1 ? t.FillRunMmx : t.FillRunPortable;
}
}  // namespace

void SelectPixelOps() {
  if (!g_pixelOpsPending) return;
  g_pixelOps = g_displayIsRGB565 == 1 ? &g_pixelOps565 : &g_pixelOps555;
  int kind = g_hasSSE2 ? 2 : g_hasMMX ? 1 : 0;
  ApplyKind(*g_pixelOps, kind);
  g_pixelOpsPending = 0;
}

void SetBlitterKind(int kind) {
  // A kind the flags do not allow is ignored, and only the table in use changes; the other
  // format's table keeps its own setting.
  if (kind == 0 || (kind == 1 && g_hasMMX) || (kind == 2 && g_hasSSE2)) ApplyKind(*g_pixelOps, kind);
}

void FillPixels(uint16_t* dst, uint16_t value, int count) {
  // Also keeps a negative count from turning into a huge size in memset.
  if (count <= 0) return;
  if ((value & 0xFF) == (value >> 8)) {
    // Both bytes alike (black, white): a byte fill, the library's widest stores.
    std::memset(dst, value & 0xFF, sizeof(uint16_t) * static_cast<size_t>(count));
    return;
  }
  for (int i = 0; i < count; ++i) dst[i] = value;
}
void FillBytes(uint8_t* dst, uint8_t value, int count) {
  if (count > 0) std::memset(dst, value, static_cast<size_t>(count));
}
void FillWords(uint32_t* dst, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) dst[i] = value;
}
