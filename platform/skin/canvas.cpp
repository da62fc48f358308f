/*
 * Holds pixels in one row-major array and does clipped fills, bitwise transfers, pattern tiling,
 * masks and BMP reading and writing on it. Drawing calls cut their area to the surface first and
 * then work on raw rows through Row, which checks no bounds itself. LoadBmpFile passes a file's
 * bytes to DecodeBmp, which fills a Canvas; RegionFromMask turns the pixels of one colour into
 * rectangles. Combining and Invert clear the top byte, so that comparisons with a colour key keep
 * working.
 */
#include "platform/skin/canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/fs/path.h"

namespace plat {

// Rectangles that don't overlap give the zero rectangle, never one with negative width or height,
// so loops over the result simply don't run.
Rect Rect::Intersect(const Rect& o) const {
  Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  if (r.Empty()) return Rect{};
  return r;
}

// An empty side is ignored, because its coordinates would otherwise stretch the result: {} joined
// with {10, 10, 20, 20} would reach back to (0, 0).
Rect Rect::Union(const Rect& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return Rect{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

void Canvas::Reset(int width, int height, Color fill) {
  // Negative sizes become 0 before the casts to size_t, where they would turn into huge counts.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
}

Color Canvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kInvalidColor;
  return Row(y)[x];
}

void Canvas::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Row(y)[x] = c;
}

void Canvas::Fill(const Rect& r, Color c) {
  const Rect a = r.Intersect(Rect{0, 0, width_, height_});
  for (int y = a.top; y < a.bottom; ++y) std::fill(Row(y) + a.left, Row(y) + a.right, c);
}

namespace {

template <typename Op>
inline void CombineRow(uint32_t* d, const uint32_t* s, int n, Op op) {
  // The mask keeps the top byte zero even when an operand, such as kInvalidColor, has it set.
  for (int i = 0; i < n; ++i) d[i] = op(d[i], s[i]) & 0xFFFFFF;
}

// The kCopy branch needs spans that don't overlap, as memcpy does; Blt handles a copy within one
// canvas before it gets here.
void CombineSpan(uint32_t* d, const uint32_t* s, int n, Rop rop) {
  switch (rop) {
    case Rop::kCopy: std::memcpy(d, s, static_cast<size_t>(n) * 4); break;
    case Rop::kAnd: CombineRow(d, s, n, [](uint32_t a, uint32_t b) { return a & b; }); break;
    case Rop::kPaint: CombineRow(d, s, n, [](uint32_t a, uint32_t b) { return a | b; }); break;
    case Rop::kInvert: CombineRow(d, s, n, [](uint32_t a, uint32_t b) { return a ^ b; }); break;
  }
}

}  // namespace

void Canvas::Blt(int dx, int dy, int w, int h, const Canvas& src, int sx, int sy, Rop rop) {
  // Clip against the source, then the destination.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  // Moving one origin to 0 shifts the other by the same amount, so pixels stay paired: dx = -3, sx
  // = 0, w = 10 becomes dx = 0, sx = 3, w = 7. These steps only raise origins, so the source
  // clipping above still holds.
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min({w, src.width_ - sx, width_ - dx});
  h = std::min({h, src.height_ - sy, height_ - dy});
  if (w <= 0 || h <= 0) return;
  if (&src == this && rop == Rop::kCopy) {
    // One row of buffer is enough: it covers a sideways shift inside a row, where source and
    // destination overlap.
    std::vector<uint32_t> copy(static_cast<size_t>(w));
    // Rows in an order that never reads an already written row.
    for (int i = 0; i < h; ++i) {
      // Moving down goes from the bottom up. With sy = 0, dy = 1 and h = 3, rows 2, 1, 0 are
      // copied to 3, 2, 1; top first would repeat row 0.
      const int y = dy > sy ? h - 1 - i : i;
      std::memcpy(copy.data(), src.Row(sy + y) + sx, static_cast<size_t>(w) * 4);
      std::memcpy(Row(dy + y) + dx, copy.data(), static_cast<size_t>(w) * 4);
    }
    return;
  }
  for (int y = 0; y < h; ++y) CombineSpan(Row(dy + y) + dx, src.Row(sy + y) + sx, w, rop);
}

void Canvas::FillPattern(const Rect& r, const Canvas& pattern, Rop rop) {
  if (pattern.empty()) return;
  const Rect a = r.Intersect(Rect{0, 0, width_, height_});
  if (a.Empty()) return;
  // Each pattern row tiled once across the span, then combined row by row.
  const int ph = std::min(pattern.height_, a.Height());
  const size_t w = static_cast<size_t>(a.Width());
  // The tiles are built in full before the first write, so the pattern may be this canvas itself.
  std::vector<uint32_t> tiled(w * static_cast<size_t>(ph));
  for (int i = 0; i < ph; ++i) {
    // The phase comes from the absolute position, not from r, so neighbouring fills join without a
    // seam. With a pattern 4 high, a fill starting at y = 5 begins with pattern row 1.
    const int py = (a.top + i) % pattern.height_;
    const uint32_t* p = pattern.Row(py);
    uint32_t* t = tiled.data() + static_cast<size_t>(i) * w;
    for (size_t x = 0; x < w; ++x) t[x] = p[(static_cast<size_t>(a.left) + x) % static_cast<size_t>(pattern.width_)];
  }
  for (int y = a.top; y < a.bottom; ++y) {
    CombineSpan(Row(y) + a.left, tiled.data() + static_cast<size_t>((y - a.top) % ph) * w, a.Width(), rop);
  }
}

Canvas Canvas::MakeMask(Color key) const {
  Canvas mask(width_, height_);
  // Under kAnd a white mask pixel keeps the destination colour and a black one clears it.
  for (size_t i = 0; i < pixels_.size(); ++i) mask.pixels_[i] = pixels_[i] == key ? kWhite : kBlack;
  return mask;
}

void Canvas::Invert() {
  for (uint32_t& p : pixels_) p = ~p & 0xFFFFFF;
}

bool Region::Contains(int x, int y) const {
  for (const Rect& r : rects_) {
    if (r.Contains(x, y)) return true;
  }
  return false;
}

// Neighbouring rows are not merged, so each run gives a rectangle one pixel high. In a bitmap 5
// wide, key pixels at x = 2 to 4 of row y give {2, y, 5, y + 1}; the read at x = 5 returns
// kInvalidColor, which ends the run at the edge.
Region RegionFromMask(const Canvas& bitmap, Color key) {
  Region region;
  const int w = bitmap.width(), h = bitmap.height();
  for (int y = 0; y <= h; ++y) {
    int x = 0;
    while (x <= w) {
      while (x <= w && bitmap.Pixel(x, y) != key) ++x;
      if (x > w) break;
      const int start = x;
      while (x <= w && bitmap.Pixel(x, y) == key) ++x;
      region.Add(Rect{start, y, x, y + 1});
    }
  }
  return region;
}

namespace {

// The top byte is cast before its shift, since a value of 0x80 or more shifted by 24 would not fit
// in an int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Every failing check comes before Reset, so on false the caller's canvas is unchanged.
bool DecodeBmp(const uint8_t* data, size_t size, Canvas* out) {
  if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t pixelOffset = Le32(data + 10);
  const uint32_t headerSize = Le32(data + 14);
  if (headerSize < 40 || 14u + headerSize > size) return false;
  const int32_t width = static_cast<int32_t>(Le32(data + 18));
  const int32_t rawHeight = static_cast<int32_t>(Le32(data + 22));
  const uint16_t bits = Le16(data + 28);
  const uint32_t compression = Le32(data + 30);
  uint32_t colors = Le32(data + 46);
  // Bounding the height here also makes the negation below safe from overflow.
  if (width <= 0 || width > 16384 || rawHeight == 0 || rawHeight < -16384 || rawHeight > 16384) return false;
  if (compression != 0 && !(compression == 3 && (bits == 32))) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  std::vector<Color> palette;
  if (bits <= 8) {
    // A count of 0 means the full table for the depth, and a larger count is cut to it: 256
    // entries for 8 bits.
    if (colors == 0 || colors > (1u << bits)) colors = 1u << bits;
    const size_t at = 14u + headerSize;
    if (at + static_cast<size_t>(colors) * 4 > size) return false;
    for (uint32_t i = 0; i < colors; ++i) {
      const uint8_t* q = data + at + i * 4;
      palette.push_back(Rgb(q[2], q[1], q[0]));
    }
  }
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes, (120 + 31) / 32 * 4 = 16.
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // The offset is compared first so that the subtraction can't wrap below zero.
  if (pixelOffset > size || stride * static_cast<size_t>(height) > size - pixelOffset) return false;
  out->Reset(width, height);
  for (int y = 0; y < height; ++y) {
    // Bottom-up files store the last row first, so canvas row 0 comes from file row height - 1.
    const uint8_t* row = data + pixelOffset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    Color* d = out->Row(y);
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        case 32: d[x] = Rgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]); break;
        case 24: d[x] = Rgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
        default: {
          unsigned index;
          // Below 8 bits the leftmost pixel sits in the highest bits: at 4 bits, byte 0x3A gives
          // index 3, then 10.
          if (bits == 8) index = row[x];
          else if (bits == 4) index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
          else index = (row[x / 8] >> (7 - (x & 7))) & 1;
          // An index past a shortened palette gives black instead of reading beyond it.
          d[x] = index < palette.size() ? palette[index] : kBlack;
        }
      }
    }
  }
  return true;
}

bool LoadBmpFile(const std::string& gamePath, Canvas* out) {
  FILE* f = fs::OpenFile(gamePath, "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    bytes.insert(bytes.end(), buf, buf + n);
    // Stops reading once more than 256 MiB are held; DecodeBmp then judges what was read by its
    // size.
    if (bytes.size() > (256u << 20)) break;
  }
  fclose(f);
  return DecodeBmp(bytes.data(), bytes.size(), out);
}

std::vector<uint8_t> EncodeBmp(const Canvas& canvas) {
  const uint32_t w = static_cast<uint32_t>(canvas.width()), h = static_cast<uint32_t>(canvas.height());
  // Rounds the row up to a multiple of 4, as DecodeBmp expects: w = 5 gives (15 + 3) & ~3 = 16.
  const uint32_t stride = (w * 3 + 3) & ~3u;
  std::vector<uint8_t> b(54 + static_cast<size_t>(stride) * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1;
  b[28] = 24;
  put32(34, stride * h);
  for (uint32_t y = 0; y < h; ++y) {
    // The positive height in the header means bottom-up, so the first row written is the canvas's
    // last.
    const Color* s = canvas.Row(static_cast<int>(h - 1 - y));
    uint8_t* d = b.data() + 54 + static_cast<size_t>(y) * stride;
    for (uint32_t x = 0; x < w; ++x) {
      d[x * 3] = static_cast<uint8_t>(s[x]);
      d[x * 3 + 1] = static_cast<uint8_t>(s[x] >> 8);
      d[x * 3 + 2] = static_cast<uint8_t>(s[x] >> 16);
    }
  }
  return b;
}

}  // namespace plat
