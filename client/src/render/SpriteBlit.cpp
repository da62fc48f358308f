// The frame blitters: run-length rows drawn into the back buffer through the
// pixel table in use, clipped against the clip rectangle.
#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define TESSALY_SHUFFLE_GATHER 1
#endif

#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"

namespace {

inline const uint16_t* Pixels(const uint8_t* p) { return reinterpret_cast<const uint16_t*>(p); }

// An opaque run copy without a call: overlapping 16- and 8-byte moves (the
// source never overlaps the target), without a loop up to 64 pixels, where
// four 32-byte moves from either end cover the run whatever its length;
// longer runs go to memcpy.
inline void Copy32(uint16_t* d, const uint16_t* s, ptrdiff_t at) { std::memcpy(d + at, s + at, 32); }
inline void CopyPixels(uint16_t* d, const uint16_t* s, int n) {
  if (n >= 16) {
    if (n > 64) {
      std::memcpy(d, s, sizeof(uint16_t) * static_cast<size_t>(n));
      return;
    }
    const ptrdiff_t last = n - 16;
    Copy32(d, s, 0);
    Copy32(d, s, std::min<ptrdiff_t>(16, last));
    Copy32(d, s, std::max<ptrdiff_t>(0, last - 16));
    Copy32(d, s, last);
  } else if (n >= 8) {
    std::memcpy(d, s, 16);
    std::memcpy(d + n - 8, s + n - 8, 16);
  } else if (n >= 4) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 4, s + n - 4, 8);
  } else if (n >= 2) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 2, s + n - 2, 4);
  } else if (n == 1) {
    d[0] = s[0];
  }
}

// The table in use, when it is one of ours with one of its own run bodies:
// 565 or 555; 0 for any other.
int KnownFormat() {
  const PixelOps* t = g_pixelOps;
  if (t != &g_pixelOps565 && t != &g_pixelOps555) return 0;
  if (t->BlitRun != t->BlitRunPortable && t->BlitRun != t->BlitRunMmx && t->BlitRun != t->BlitRunSse2) return 0;
  return t == &g_pixelOps565 ? 565 : 555;
}

// The reference blend (RefBlendPixel) of one to three pixels; two or three
// at once in 32-bit lanes, the product's low 32 bits from 16-bit halves.
template <bool k565>
inline void BlendShort(uint16_t* d, const uint16_t* s, int n, uint32_t a5) {
#if defined(__SSE2__)
  if (n >= 2) {
    constexpr uint32_t kMask = k565 ? 0x07E0F81Fu : 0x03E07C1Fu;
    uint32_t d01, s01;
    std::memcpy(&d01, d, 4);
    std::memcpy(&s01, s, 4);
    uint64_t dq = d01, sq = s01;
    if (n == 3) {
      dq |= static_cast<uint64_t>(d[2]) << 32;
      sq |= static_cast<uint64_t>(s[2]) << 32;
    }
    const __m128i mask = _mm_set1_epi32(static_cast<int>(kMask));
    __m128i dv = _mm_cvtsi64_si128(static_cast<long long>(dq));
    __m128i sv = _mm_cvtsi64_si128(static_cast<long long>(sq));
    dv = _mm_and_si128(_mm_unpacklo_epi16(dv, dv), mask);
    sv = _mm_and_si128(_mm_unpacklo_epi16(sv, sv), mask);
    __m128i x = _mm_sub_epi32(sv, dv);
    const __m128i am = _mm_set1_epi16(static_cast<short>(a5));
    __m128i prod = _mm_add_epi32(_mm_mullo_epi16(x, am), _mm_slli_epi32(_mm_mulhi_epu16(x, am), 16));
    __m128i r = _mm_and_si128(_mm_add_epi32(dv, _mm_srli_epi32(prod, 5)), mask);
    r = _mm_or_si128(r, _mm_srli_epi32(r, 16));
    uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shufflelo_epi16(r, _MM_SHUFFLE(3, 3, 2, 0))));
    std::memcpy(d, &out, 4);
    if (n == 3) d[2] = static_cast<uint16_t>(_mm_extract_epi16(r, 4));
    return;
  }
#endif
  for (int i = 0; i < n; ++i) d[i] = RefBlendPixel<k565>(d[i], s[i], a5);
}

// A run blit as the table's body in use does it: from alpha 248 up a copy,
// and fewer than four pixels by the reference blend (every body does so),
// inline; the rest through the body.
template <int kFormat>  // 565, 555, or 0 for a table of unknown format
struct FastBlit {
  BlitRunFn blit;
  void operator()(uint16_t* d, const uint16_t* s, int n, int a) const {
    if (kFormat != 0 && a >= 248) {
      CopyPixels(d, s, n);
    } else if (kFormat != 0 && n < 4) {
      if (a <= 0) return;
      BlendShort<kFormat == 565>(d, s, n, static_cast<uint32_t>(a >> 3) & 0x1F);
    } else {
      blit(d, s, n, a);
    }
  }
};

// The blends read the back buffer, and a row's first read would wait on
// memory: the walks ask a few rows ahead for the lines at both ends of the
// frame's box, where its blended edges usually lie (the lines between are
// mostly written whole).
constexpr int kPrefetchRows = 2;
inline void PrefetchEnds(const uint16_t* row, int from, int to) {
  __builtin_prefetch(row + from, 1, 3);
  __builtin_prefetch(row + to - 1, 1, 3);
}

// Runs starting this far right of a frame's left edge are never drawn: a
// row's decoding stops there (positions stay far from overflow).
constexpr int64_t kMaxRunColumn = int64_t{1} << 30;

// Decodes every distinct code stream of the frame once.
std::unique_ptr<PreparedRuns> PrepareRuns(const SpriteFrame* f) {
  auto out = std::make_unique<PreparedRuns>();
  const int h = std::max(f->height, 0);
  out->rows.resize(static_cast<size_t>(h));
  std::unordered_map<const uint8_t*, PreparedRuns::Range> decoded;
  int64_t right = 0;
  for (int r = 0; r < h; ++r) {
    auto known = decoded.find(f->rows[r]);
    if (known != decoded.end()) {
      out->rows[r] = known->second;
      continue;
    }
    PreparedRuns::Range range{static_cast<uint32_t>(out->runs.size()), 0};
    const uint8_t* p = f->rows[r];
    int64_t pos = 0;
    while (pos <= kMaxRunColumn) {
      uint16_t code = SpriteCode16(p);
      p += 2;
      if (code == 0x8000) break;
      if (code > 0x8000) {
        pos += code - 0x8000;
        continue;
      }
      int n = code;
      uint16_t alpha = 256;
      if (code > 0x4000) {
        n = code - 0x4000;
        alpha = SpriteCode16(p);
        p += 2;
      }
      if (n > 0) {
        out->runs.push_back({Pixels(p), static_cast<int32_t>(pos), static_cast<uint16_t>(n), alpha});
        right = std::max(right, pos + n);
      }
      p += 2 * static_cast<size_t>(n);
      pos += n;
    }
    range.end = static_cast<uint32_t>(out->runs.size());
    out->rows[r] = range;
    decoded.emplace(f->rows[r], range);
  }
  out->runs.shrink_to_fit();
  out->right = static_cast<int32_t>(right);
  return out;
}

const PreparedRuns& Prepared(const SpriteFrame* f) {
  if (!f->prepared) f->prepared = PrepareRuns(f);
  return *f->prepared;
}

// The plain walk: every run of every visible row, cut to the clip rectangle,
// handed to op(dst, src pixels, count, run alpha).
template <typename Op>
void WalkRuns(const SpriteFrame* f, int x, int y, int alpha, Op op) {
  if (!f || !g_backBuffer) return;
  int left = x - f->hotX, top = y - f->hotY;
  VisibleBox v;
  if (!ClipBox(top, left, f->width, f->height, &v)) return;
  const PreparedRuns& prepared = Prepared(f);
  const PreparedRuns::Range* rows = prepared.rows.data() + v.skippedRows;
  const PreparedRun* runs = prepared.runs.data();
  uint16_t* const* targetRows = g_backBuffer->rows + v.firstRow;
  // The alpha of a run, alpha * its own >> 8 (exactly alpha for an opaque run).
  auto runAlpha = [alpha](const PreparedRun* run) {
    return static_cast<int>((int64_t{alpha} * run->alpha) >> 8);
  };
  const int cl = g_clipRect.left, cr = g_clipRect.right;
  if (left >= cl && int64_t{left} + prepared.right <= int64_t{cr} + 1) {
    // Every run inside the clip rectangle's columns: no cuts. At full alpha
    // a run's alpha is its own.
    auto walk = [&](auto full) {
      for (int r = 0; r < v.rows; ++r) {
        if (r + kPrefetchRows < v.rows)
          PrefetchEnds(targetRows[r + kPrefetchRows], v.firstColumn, v.firstColumn + v.columns);
        uint16_t* row = targetRows[r] + left;
        for (const PreparedRun *run = runs + rows[r].begin, *end = runs + rows[r].end; run != end; ++run)
          op(row + run->x, run->pixels, run->count, full ? run->alpha : runAlpha(run));
      }
    };
    if (alpha == 256)
      walk(std::true_type{});
    else
      walk(std::false_type{});
    return;
  }
  for (int r = 0; r < v.rows; ++r) {
    if (r + kPrefetchRows < v.rows)
      PrefetchEnds(targetRows[r + kPrefetchRows], v.firstColumn, v.firstColumn + v.columns);
    uint16_t* row = targetRows[r];
    for (const PreparedRun *run = runs + rows[r].begin, *end = runs + rows[r].end; run != end; ++run) {
      int64_t start = int64_t{left} + run->x;
      if (start > cr) break;
      int64_t from = std::max<int64_t>(start, cl), to = std::min<int64_t>(start + run->count, int64_t{cr} + 1);
      if (from < to) op(row + from, run->pixels + (from - start), static_cast<int>(to - from), runAlpha(run));
    }
  }
}

struct Span {
  int start, count, alpha;
};

struct Scratch {
  std::vector<uint16_t> dpix;
  std::vector<int> columns, firstColumn;
  // Per column c, when columns c .. c + 7 pick source pixels at most seven
  // apart: the byte shuffle taking them from the eight source pixels from the
  // leftmost one they pick (columns[c], or columns[c + 7] when mirrored).
  std::vector<uint8_t> shuffles, shuffleFits;
  std::vector<Span> spans;
  // What the column tables were made for; a draw asking for the same keeps them.
  struct Key {
    int frameWidth = -1, skippedColumns = 0, columns = 0, shift = 0, mirror = 0;
    int64_t step = 0;
    bool operator==(const Key&) const = default;
  } tablesFor;
};
Scratch& Buffers(int frameWidth, int columns) {
  thread_local Scratch s;
  if (s.firstColumn.size() < static_cast<size_t>(frameWidth) + 1) s.firstColumn.resize(frameWidth + 1);
  if (s.dpix.size() < static_cast<size_t>(columns)) {
    s.dpix.resize(columns);
    s.columns.resize(columns);
    s.shuffles.resize(16 * static_cast<size_t>(columns));
    s.shuffleFits.resize(columns);
  }
  return s;
}

struct Same {
  uint16_t operator()(uint16_t p) const { return p; }
};

// dpix[c] = convert(run[offset + dir * columns[c]]) for c in [c0, c1); the
// index is always inside the run. The origin run - offset may lie outside
// the run, so it is formed as an address. Unconverted pixels go eight at a
// step into a vector, the last eight ending at c1 (overlapping the step
// before); otherwise four at a step.
template <int dir, typename Convert>
inline void Gather(uint16_t* dpix, const int* columns, int c0, int c1, const uint16_t* run, int offset,
                   Convert convert) {
  const uint16_t* origin = reinterpret_cast<const uint16_t*>(reinterpret_cast<uintptr_t>(run) +
                                                             static_cast<uintptr_t>(static_cast<intptr_t>(offset) * 2));
  auto at = [origin](int i) { return origin[dir * i]; };
#if defined(__SSE2__)
  if constexpr (std::is_same_v<Convert, Same>) {
    if (c1 - c0 >= 8) {
      auto eight = [&](int c) {
        const int* k = columns + c;
        __m128i v = _mm_cvtsi32_si128(at(k[0]));
        v = _mm_insert_epi16(v, at(k[1]), 1);
        v = _mm_insert_epi16(v, at(k[2]), 2);
        v = _mm_insert_epi16(v, at(k[3]), 3);
        v = _mm_insert_epi16(v, at(k[4]), 4);
        v = _mm_insert_epi16(v, at(k[5]), 5);
        v = _mm_insert_epi16(v, at(k[6]), 6);
        v = _mm_insert_epi16(v, at(k[7]), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dpix + c), v);
      };
      for (int c = c0; c < c1 - 8; c += 8) eight(c);
      eight(c1 - 8);
      return;
    }
  }
#endif
  int c = c0;
  for (; c + 4 <= c1; c += 4) {
    uint16_t p0 = at(columns[c]), p1 = at(columns[c + 1]), p2 = at(columns[c + 2]), p3 = at(columns[c + 3]);
    dpix[c] = convert(p0);
    dpix[c + 1] = convert(p1);
    dpix[c + 2] = convert(p2);
    dpix[c + 3] = convert(p3);
  }
  for (; c < c1; ++c) dpix[c] = convert(at(columns[c]));
}

#if defined(TESSALY_SHUFFLE_GATHER)
bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

void MakeShuffles(Scratch& s, int cols, bool mirrored) {
  const int* columns = s.columns.data();
  for (int c = 0; c < cols; ++c) {
    const bool fits = c + 8 <= cols && columns[c + 7] - columns[c] <= 7;
    s.shuffleFits[c] = fits;
    if (!fits) continue;
    uint8_t* mask = &s.shuffles[16 * static_cast<size_t>(c)];
    for (int k = 0; k < 8; ++k) {
      const int picked = mirrored ? columns[c + 7] - columns[c + k] : columns[c + k] - columns[c];
      mask[2 * k] = static_cast<uint8_t>(2 * picked);
      mask[2 * k + 1] = static_cast<uint8_t>(2 * picked + 1);
    }
  }
}

// Gather<dir> without conversion, for c1 - c0 >= 8 and a run of m >= 8
// pixels (column c takes run[offset + dir * columns[c]]): eight columns at a
// step by one byte shuffle of eight run pixels, from the leftmost one they
// take, or ending at the run's last pixel where that would pass it; columns
// whose picks lie further apart one at a time.
template <int dir>
[[gnu::target("ssse3")]] void GatherShuffled(uint16_t* dpix, const Scratch& s, int c0, int c1, const uint16_t* run,
                                              int offset, int m) {
  const int* columns = s.columns.data();
  const uint8_t* shuffles = s.shuffles.data();
  auto shuffle = [](const uint8_t* mask) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask)); };
  auto leftmost = [&](int c) { return dir == 1 ? offset + columns[c] : offset - columns[c + 7]; };
  int c = c0;
  // Windows that end inside the run, as they mostly do.
  for (; c < c1 - 8 && s.shuffleFits[c] && leftmost(c) <= m - 8; c += 8) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + leftmost(c)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dpix + c), _mm_shuffle_epi8(pixels, shuffle(shuffles + 16 * c)));
  }
  for (;; c += 8) {
    const bool last = c >= c1 - 8;
    if (last) c = c1 - 8;
    if (!s.shuffleFits[c]) {
      for (int k = c; k < c + 8; ++k) dpix[k] = run[offset + dir * columns[k]];
    } else {
      const int start = leftmost(c), base = std::min(start, m - 8);
      const __m128i mask =
          _mm_add_epi8(shuffle(shuffles + 16 * c), _mm_set1_epi8(static_cast<char>(2 * (start - base))));
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + base));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dpix + c), _mm_shuffle_epi8(pixels, mask));
    }
    if (last) return;
  }
}
#else
bool HasSsse3() { return false; }
void MakeShuffles(Scratch&, int, bool) {}
template <int dir>
void GatherShuffled(uint16_t* dpix, const Scratch& s, int c0, int c1, const uint16_t* run, int offset, int) {
  Gather<dir>(dpix, s.columns.data(), c0, c1, run, offset, Same{});
}
#endif

// The buffered walk of mirrored, stretched and converting blits. Each column
// picks a source column by the step (counted from the right when mirrored);
// when the source row changes, its runs are mapped onto the columns once:
// the columns' pixels are gathered (converted) and the columns grouped in
// spans of equal alpha, which every row drawn from that source row reuses.
template <typename Convert, typename SpanOp>
void DrawBuffered(const SpriteFrame* f, int left, int top, int W, int H, int64_t stepX, int64_t stepY, int shift,
                  int mirror, int alpha, Convert convert, SpanOp span) {
  if (!f || !g_backBuffer || f->width <= 0 || f->height <= 0) return;
  VisibleBox v;
  if (!ClipBox(top, left, W, H, &v)) return;
  const int w = f->width, cols = v.columns;
  Scratch& s = Buffers(w, cols);
  uint16_t* dpix = s.dpix.data();
  int* columns = s.columns.data();
  int* firstColumn = s.firstColumn.data();  // per picked index x, the first column picking x or more
  const Scratch::Key key{w, v.skippedColumns, cols, shift, mirror == 1, stepX};
  if (!(s.tablesFor == key)) {
    for (int c = 0; c < cols; ++c) {
      int sc = static_cast<int>(((v.skippedColumns + c) * stepX) >> shift);
      columns[c] = sc < w ? sc : w - 1;
    }
    for (int x = 0, c = 0; x <= w; ++x) {
      while (c < cols && columns[c] < x) ++c;
      firstColumn[x] = c;
    }
    if (HasSsse3()) MakeShuffles(s, cols, mirror == 1);
    s.tablesFor = key;
  }
  const bool shuffled = std::is_same_v<Convert, Same> && HasSsse3();
  const int a8 = std::clamp(alpha, 0, 255);
  const PreparedRuns& prepared = Prepared(f);
  // The spans of the source row in use: at most one for each of its runs.
  if (s.spans.size() < prepared.runs.size()) s.spans.resize(prepared.runs.size());
  Span* spans = s.spans.data();
  int spanCount = 0;
  int last = -1;
  for (int r = 0; r < v.rows; ++r) {
    if (r + kPrefetchRows < v.rows)
      PrefetchEnds(g_backBuffer->rows[v.firstRow + r + kPrefetchRows], v.firstColumn, v.firstColumn + v.columns);
    int src = static_cast<int>(((v.skippedRows + r) * stepY) >> shift);
    if (src >= f->height) src = f->height - 1;
    if (src != last) {
      last = src;
      spanCount = 0;
      const PreparedRuns::Range range = prepared.rows[src];
      for (const PreparedRun *run = prepared.runs.data() + range.begin, *end = prepared.runs.data() + range.end;
           run != end; ++run) {
        const int pos = run->x;
        if (pos >= w) break;
        const int a = static_cast<int>(std::min(static_cast<unsigned>(a8) * run->alpha / 256, 255u));
        if (a == 0) continue;
        const int m = std::min(static_cast<int>(run->count), w - pos);
        int c0, c1;
        if (mirror == 1) {
          // source columns pos .. pos + m - 1 are picked indices w - pos - m .. w - pos - 1
          c0 = firstColumn[w - pos - m];
          c1 = firstColumn[w - pos];
          if (c0 >= c1) continue;
          if (shuffled && c1 - c0 >= 8 && m >= 8)
            GatherShuffled<-1>(dpix, s, c0, c1, run->pixels, w - 1 - pos, m);
          else
            Gather<-1>(dpix, columns, c0, c1, run->pixels, w - 1 - pos, convert);
        } else {
          c0 = firstColumn[pos];
          c1 = firstColumn[pos + m];
          if (c0 >= c1) continue;
          if (shuffled && c1 - c0 >= 8 && m >= 8)
            GatherShuffled<1>(dpix, s, c0, c1, run->pixels, -pos, m);
          else
            Gather<1>(dpix, columns, c0, c1, run->pixels, -pos, convert);
        }
        // Columns touching the last span (on its left when mirrored) at its alpha join it.
        Span* back = spans + spanCount - 1;
        if (spanCount > 0 && back->alpha == a && (mirror == 1 ? back->start == c1 : back->start + back->count == c0)) {
          back->start = std::min(back->start, c0);
          back->count += c1 - c0;
        } else {
          spans[spanCount++] = {c0, c1 - c0, a};
        }
      }
    }
    uint16_t* row = g_backBuffer->rows[v.firstRow + r] + v.firstColumn;
    for (const Span *sp = spans, *end = spans + spanCount; sp != end; ++sp)
      span(row + sp->start, dpix + sp->start, sp->count, sp->alpha);
  }
}

// Unstretched, mirrored or not, through the buffered walk.
template <typename Convert, typename SpanOp>
void DrawBufferedNatural(const SpriteFrame* f, int x, int y, int alpha, int mirror, Convert convert, SpanOp span) {
  if (!f) return;
  int left = mirror == 1 ? x + f->hotX - f->width : x - f->hotX;
  DrawBuffered(f, left, y - f->hotY, f->width, f->height, 256, 256, 8, mirror, alpha, convert, span);
}

template <typename Convert, typename SpanOp>
void DrawBufferedScaled(const SpriteFrame* f, int x, int y, int W, int H, int shift, int alpha, int mirror,
                        Convert convert, SpanOp span) {
  if (!f || W <= 0 || H <= 0 || f->width <= 0 || f->height <= 0) return;
  int hx = mirror == 1 ? f->width - f->hotX : f->hotX;
  int left = x - static_cast<int>(static_cast<int64_t>(W) * hx / f->width);
  int top = y - static_cast<int>(static_cast<int64_t>(H) * f->hotY / f->height);
  int64_t stepX = (static_cast<int64_t>(f->width) << shift) / W;
  int64_t stepY = (static_cast<int64_t>(f->height) << shift) / H;
  DrawBuffered(f, left, top, W, H, stepX, stepY, shift, mirror, alpha, convert, span);
}

auto BlitSpan = [](uint16_t* d, const uint16_t* s, int n, int a) { g_pixelOps->BlitRun(d, s, n, a); };
auto AddSpan = [](uint16_t* d, const uint16_t* s, int n, int a) { g_pixelOps->AddRun(d, s, n, a); };

int RampIndex(uint16_t p) {
  int r, g, b;
  SplitColor(p, &r, &g, &b);
  return ((r >> 3) + (g >> 3) + (b >> 3)) / 3;
}

const uint16_t* GreyRamp() {
  static uint16_t ramp[32];
  static const PixelOps* builtFor = nullptr;
  if (builtFor != g_pixelOps) {
    for (int i = 0; i < 32; ++i) {
      int g = (255 * (i + 1)) >> 5;
      ramp[i] = MakeColor(g, g, g);
    }
    builtFor = g_pixelOps;
  }
  return ramp;
}

struct Swizzle {
  int s1, s2, s3;
  uint16_t operator()(uint16_t p) const {
    int c[3];
    SplitColor(p, &c[0], &c[1], &c[2]);
    auto pick = [&c](int s) { return c[s >= 0 && s <= 2 ? s : 0]; };
    return MakeColor(pick(s1), pick(s2), pick(s3));
  }
};

bool Usable(const Sprite* s, int n) { return s && s->version == 1 && n >= 0 && n < s->frameCount; }

}  // namespace

namespace {

// Calls fn with the run blit of the table in use (FastBlit for its format).
template <typename Fn>
void WithFastBlit(Fn fn) {
  BlitRunFn blit = g_pixelOps->BlitRun;
  switch (KnownFormat()) {
    case 565:
      fn(FastBlit<565>{blit});
      break;
    case 555:
      fn(FastBlit<555>{blit});
      break;
    default:
      fn(FastBlit<0>{blit});
  }
}

}  // namespace

void DrawFrame(const SpriteFrame* f, int x, int y, int alpha, int mirror) {
  if (mirror == 1) {
    WithFastBlit([&](auto blit) { DrawBufferedNatural(f, x, y, alpha, 1, Same{}, blit); });
    return;
  }
  WithFastBlit([&](auto blit) { WalkRuns(f, x, y, alpha, blit); });
}

void DrawFrameScaled(const SpriteFrame* f, int x, int y, int W, int H, int alpha, int mirror) {
  if (!f || W <= 0 || H <= 0) return;
  if (W == f->width && H == f->height) {
    DrawFrame(f, x, y, alpha, mirror);
    return;
  }
  WithFastBlit([&](auto blit) { DrawBufferedScaled(f, x, y, W, H, 16, alpha, mirror, Same{}, blit); });
}

void DrawFrameAdditive(const SpriteFrame* f, int x, int y, int factor, int mirror) {
  if (mirror == 1) {
    DrawBufferedNatural(f, x, y, factor, 1, Same{}, AddSpan);
    return;
  }
  WalkRuns(f, x, y, factor, [](uint16_t* d, const uint16_t* s, int n, int a) { g_pixelOps->AddRun(d, s, n, a); });
}

void DrawFrameScaledAdditive(const SpriteFrame* f, int x, int y, int W, int H, int factor, int mirror) {
  if (!f || W <= 0 || H <= 0) return;
  if (W == f->width && H == f->height) {
    DrawFrameAdditive(f, x, y, factor, mirror);
    return;
  }
  DrawBufferedScaled(f, x, y, W, H, 8, factor, mirror, Same{}, AddSpan);
}

void DrawFrameSolid(const SpriteFrame* f, int x, int y, uint16_t colour, int alpha, int mirror) {
  auto fill = [colour](uint16_t* d, const uint16_t*, int n, int a) { g_pixelOps->FillRun(d, colour, n, a); };
  if (mirror == 1)
    DrawBufferedNatural(f, x, y, alpha, 1, Same{}, fill);
  else
    WalkRuns(f, x, y, alpha, fill);
}

void DrawFrameOutline(const SpriteFrame* f, int x, int y, uint16_t colour, int w, int alpha) {
  if (!f || !g_backBuffer || w <= 0) return;
  int left = x - f->hotX, top = y - f->hotY;
  VisibleBox v;
  if (!ClipBox(top, left, f->width, f->height, &v)) return;
  const int cl = g_clipRect.left, cr = g_clipRect.right;
  for (int r = 0; r < v.rows; ++r) {
    const uint8_t* p = f->rows[v.skippedRows + r];
    uint16_t* row = g_backBuffer->rows[v.firstRow + r];
    auto fill = [&](int start, int count) {
      int s = std::max(start, cl), e = std::min(start + count - 1, cr);
      if (s <= e) g_pixelOps->FillRun(row + s, colour, e - s + 1, alpha);
    };
    int pos = left;
    bool afterGap = true;
    for (;;) {
      uint16_t code = SpriteCode16(p);
      p += 2;
      if (code == 0x8000) break;
      if (code > 0x8000) {
        pos += code - 0x8000;
        afterGap = true;
        if (pos > cr + w) break;
        continue;
      }
      int n = code;
      if (code > 0x4000) {
        n = code - 0x4000;
        p += 2;
      }
      p += 2 * static_cast<size_t>(n);
      if (afterGap) fill(pos - w, w);
      if (SpriteCode16(p) >= 0x8000) fill(pos + n, w);
      pos += n;
      afterGap = false;
    }
  }
}

void DrawFrameTinted(const SpriteFrame* f, int x, int y, uint16_t colour, int alpha, int tintAlpha, int mirror) {
  if (mirror == 1) {
    DrawFrameAdditive(f, x, y, alpha, 1);
    return;
  }
  WalkRuns(f, x, y, alpha, [colour, tintAlpha](uint16_t* d, const uint16_t* s, int n, int a) {
    g_pixelOps->BlitRunTinted(d, s, n, a, tintAlpha, colour);
  });
}

void DrawFrameRamped(const SpriteFrame* f, const uint16_t* ramp, int x, int y, int alpha, int mirror) {
  if (!ramp) {
    DrawFrame(f, x, y, alpha, mirror);
    return;
  }
  DrawBufferedNatural(f, x, y, alpha, mirror, [ramp](uint16_t p) { return ramp[RampIndex(p)]; }, BlitSpan);
}

void DrawFrameRampedScaled(const SpriteFrame* f, const uint16_t* ramp, int x, int y, int W, int H, int alpha,
                           int mirror) {
  if (!ramp) {
    DrawFrameScaled(f, x, y, W, H, alpha, mirror);
    return;
  }
  if (f && W == f->width && H == f->height) {
    DrawFrameRamped(f, ramp, x, y, alpha, mirror);
    return;
  }
  DrawBufferedScaled(f, x, y, W, H, 8, alpha, mirror, [ramp](uint16_t p) { return ramp[RampIndex(p)]; }, BlitSpan);
}

void DrawFrameGrey(const SpriteFrame* f, int x, int y, int alpha, int mirror) {
  const uint16_t* ramp = GreyRamp();
  DrawBufferedNatural(
      f, x, y, alpha, mirror,
      [ramp](uint16_t p) {
        int r, g, b;
        SplitColor(p, &r, &g, &b);
        return ramp[((r + g + b) >> 3) / 3];
      },
      BlitSpan);
}

void DrawFrameGreyScaled(const SpriteFrame* f, int x, int y, int W, int H, int alpha, int mirror) {
  if (f && W == f->width && H == f->height) {
    DrawFrameGrey(f, x, y, alpha, mirror);
    return;
  }
  uint16_t ramp[32];
  for (int i = 0; i < 32; ++i) {
    int g = (255 * (i + 1)) >> 5;
    ramp[i] = MakeColor(g, g, g);
  }
  DrawBufferedScaled(f, x, y, W, H, 8, alpha, mirror, [&ramp](uint16_t p) { return ramp[RampIndex(p)]; }, BlitSpan);
}

void DrawFrameSwizzled(const SpriteFrame* f, int x, int y, int s1, int s2, int s3, int alpha, int mirror) {
  DrawBufferedNatural(f, x, y, alpha, mirror, Swizzle{s1, s2, s3}, BlitSpan);
}

void DrawFrameSwizzledScaled(const SpriteFrame* f, int x, int y, int W, int H, int s1, int s2, int s3, int alpha,
                             int mirror) {
  if (f && W == f->width && H == f->height) {
    DrawFrameSwizzled(f, x, y, s1, s2, s3, alpha, mirror);
    return;
  }
  DrawBufferedScaled(f, x, y, W, H, 8, alpha, mirror, Swizzle{s1, s2, s3}, BlitSpan);
}

void CaptureIntoFrame(SpriteFrame* frame, int x, int y) {
  WalkRuns(frame, x, y, 256, [](uint16_t* d, const uint16_t* s, int n, int) {
    std::memcpy(const_cast<uint16_t*>(s), d, sizeof(uint16_t) * static_cast<size_t>(n));
  });
}

void DrawSpriteFrame(const Sprite* s, int n, int x, int y, int alpha, int mirror) {
  if (Usable(s, n)) DrawFrame(s->frames[n], x, y, alpha, mirror);
}
void DrawSpriteFrameScaled(const Sprite* s, int n, int x, int y, int w, int h, int alpha, int mirror) {
  if (Usable(s, n)) DrawFrameScaled(s->frames[n], x, y, w, h, alpha, mirror);
}
void DrawSpriteFrameAdditive(const Sprite* s, int n, int x, int y, int factor, int mirror) {
  if (Usable(s, n)) DrawFrameAdditive(s->frames[n], x, y, factor, mirror);
}
void DrawSpriteFrameScaledAdditive(const Sprite* s, int n, int x, int y, int w, int h, int factor, int mirror) {
  if (Usable(s, n)) DrawFrameScaledAdditive(s->frames[n], x, y, w, h, factor, mirror);
}
void DrawSpriteFrameSolid(const Sprite* s, int n, int x, int y, uint16_t colour, int alpha, int mirror) {
  if (Usable(s, n)) DrawFrameSolid(s->frames[n], x, y, colour, alpha, mirror);
}
void DrawSpriteFrameOutline(const Sprite* s, int n, int x, int y, uint16_t colour, int width, int alpha) {
  if (Usable(s, n)) DrawFrameOutline(s->frames[n], x, y, colour, width, alpha);
}
void DrawSpriteFrameTinted(const Sprite* s, int n, int x, int y, uint16_t colour, int alpha, int tintAlpha,
                           int mirror) {
  if (Usable(s, n)) DrawFrameTinted(s->frames[n], x, y, colour, alpha, tintAlpha, mirror);
}
void DrawSpriteFrameRamped(const Sprite* s, int n, int x, int y, int alpha, int mirror) {
  if (Usable(s, n)) DrawFrameRamped(s->frames[n], s->ramp[31] ? s->ramp : nullptr, x, y, alpha, mirror);
}
void DrawSpriteFrameRampedScaled(const Sprite* s, int n, int x, int y, int w, int h, int alpha, int mirror) {
  if (Usable(s, n)) DrawFrameRampedScaled(s->frames[n], s->ramp[31] ? s->ramp : nullptr, x, y, w, h, alpha, mirror);
}
void DrawSpriteFrameGrey(const Sprite* s, int n, int x, int y, int alpha, int mirror) {
  if (Usable(s, n)) DrawFrameGrey(s->frames[n], x, y, alpha, mirror);
}
void DrawSpriteFrameGreyScaled(const Sprite* s, int n, int x, int y, int w, int h, int alpha, int mirror) {
  if (Usable(s, n)) DrawFrameGreyScaled(s->frames[n], x, y, w, h, alpha, mirror);
}
void DrawSpriteFrameSwizzled(const Sprite* s, int n, int x, int y, int s1, int s2, int s3, int alpha, int mirror) {
  if (Usable(s, n)) DrawFrameSwizzled(s->frames[n], x, y, s1, s2, s3, alpha, mirror);
}
void DrawSpriteFrameSwizzledScaled(const Sprite* s, int n, int x, int y, int w, int h, int s1, int s2, int s3,
                                   int alpha, int mirror) {
  if (Usable(s, n)) DrawFrameSwizzledScaled(s->frames[n], x, y, w, h, s1, s2, s3, alpha, mirror);
}
