/*
 * Holds 16-bit pictures and draws them into the bitmap that g_backBuffer points to. A picture is
 * reached through its table of row pointers, which hides whether it is stored top-down, bottom-up
 * or shifted by scrolling, so copies and draws go through rows and not through pixels. The draws
 * placed by x and y cut their rectangle to g_clipRect with ClipBox and hand pixels to g_pixelOps
 * for blending. The clip rectangle has to lie inside the current target, because ClipBox does not
 * look at the target's size.
 */
#include "client/src/render/Bitmap16.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/src/core/AppState.h"

Bitmap16* g_backBuffer = nullptr;
Bitmap16* g_defaultBackBuffer = nullptr;
ClipRect g_clipRect;

namespace {

// A temporary row for mirrored and stretched draws.
uint16_t* TempRow(int count) {
  // Shared by the draws on a thread: the next call hands out the same memory, or moves it to grow,
  // so a row is good only until then.
  thread_local std::vector<uint16_t> row;
  if (row.size() < static_cast<size_t>(count)) row.resize(static_cast<size_t>(count));
  return row.data();
}

void BuildRows(Bitmap16* b) {
  for (int r = 0; r < b->height; ++r)
    b->rows[r] = b->pixels + static_cast<size_t>(b->bottomUp ? b->height - 1 - r : r) * b->width;
}

}  // namespace

Bitmap16* CreateBitmap16Header(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  // Header and row table share one block, so a single free releases both. The row pointers are
  // still null here; the caller supplies the pixels and fills the table.
  void* block = std::calloc(1, sizeof(Bitmap16) + sizeof(uint16_t*) * static_cast<size_t>(height));
  if (!block) return nullptr;
  auto* b = new (block) Bitmap16();
  b->width = width;
  b->height = height;
  b->rows = reinterpret_cast<uint16_t**>(static_cast<uint8_t*>(block) + sizeof(Bitmap16));
  return b;
}

Bitmap16* CreateBitmap16(int width, int height, int bottomUp) {
  Bitmap16* b = CreateBitmap16Header(width, height);
  if (!b) return nullptr;
  b->bottomUp = bottomUp ? 1 : 0;
  b->pixels = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * static_cast<size_t>(width) * height));
  if (!b->pixels) {
    std::free(b);
    return nullptr;
  }
  BuildRows(b);
  return b;
}

Bitmap16* CreateScrollingBitmap16(int width, int height, int spareRows) {
  if (spareRows < 0) return nullptr;
  Bitmap16* b = CreateBitmap16Header(width, height);
  if (!b) return nullptr;
  b->spareRows = spareRows;
  b->pixels = static_cast<uint16_t*>(
      std::malloc(sizeof(uint16_t) * static_cast<size_t>(width) * (static_cast<size_t>(height) + 2 * spareRows)));
  if (!b->pixels) {
    std::free(b);
    return nullptr;
  }
  // The spare rows lie above and below the picture: at width 10, height 4 and 2 spare rows the
  // block holds 8 rows and row 0 starts at pixel 20.
  for (int r = 0; r < height; ++r) b->rows[r] = b->pixels + static_cast<size_t>(spareRows + r) * width;
  return b;
}

void FreeBitmap16(Bitmap16* bitmap) {
  if (!bitmap) return;
  std::free(bitmap->pixels);
  std::free(bitmap);
}

// Copies through both row tables, so a scrolled source comes out right; the copy is allocated
// without spare rows.
Bitmap16* CloneBitmap16(const Bitmap16* bitmap) {
  if (!bitmap) return nullptr;
  Bitmap16* copy = CreateBitmap16(bitmap->width, bitmap->height, bitmap->bottomUp);
  if (!copy) return nullptr;
  for (int r = 0; r < bitmap->height; ++r)
    std::memcpy(copy->rows[r], bitmap->rows[r], sizeof(uint16_t) * static_cast<size_t>(bitmap->width));
  return copy;
}

void CopyBitmap16Into(const Bitmap16* source, Bitmap16** target) {
  if (!source || !target) return;
  // A target of another size is freed and replaced, so other pointers to it go stale; one of the
  // same size keeps its memory and its own row order.
  if (*target && ((*target)->width != source->width || (*target)->height != source->height)) {
    FreeBitmap16(*target);
    *target = nullptr;
  }
  if (!*target) *target = CreateBitmap16(source->width, source->height, source->bottomUp);
  if (!*target) return;
  for (int r = 0; r < source->height; ++r)
    std::memcpy((*target)->rows[r], source->rows[r], sizeof(uint16_t) * static_cast<size_t>(source->width));
}

Bitmap16* CropBitmap16(const Bitmap16* bitmap, int x1, int y1, int x2, int y2) {
  if (!bitmap) return nullptr;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // Both corners are included, and clamping leaves at least one pixel: columns 200 to 300 of a
  // picture 100 wide give just column 99.
  x1 = std::clamp(x1, 0, bitmap->width - 1);
  x2 = std::clamp(x2, 0, bitmap->width - 1);
  y1 = std::clamp(y1, 0, bitmap->height - 1);
  y2 = std::clamp(y2, 0, bitmap->height - 1);
  Bitmap16* crop = CreateBitmap16(x2 - x1 + 1, y2 - y1 + 1, 0);
  if (!crop) return nullptr;
  for (int r = 0; r < crop->height; ++r)
    std::memcpy(crop->rows[r], bitmap->rows[y1 + r] + x1, sizeof(uint16_t) * static_cast<size_t>(crop->width));
  return crop;
}

namespace {

// Scrolls a picture with room in its block: the rows start dx + dy * width
// pixels earlier, so each kept pixel lands dx, dy away without moving (a
// column pushed off one side of a row reads the neighbouring row's pixels,
// which lie in the uncovered strips). Only at an end of the block is the
// picture moved back to the middle, with one move of what stays in view.
void ScrollInBlock(Bitmap16* b, int dx, int dy) {
  const ptrdiff_t w = b->width, h = b->height, area = w * h;
  const ptrdiff_t room = 2 * static_cast<ptrdiff_t>(b->spareRows) * w;  // the last start that fits
  // The uncovered strips keep their pixels: kept aside and put back.
  thread_local std::vector<uint16_t> strips;
  strips.clear();
  // Moving right uncovers columns on the left, moving left those on the right; at dx 0, c0 equals
  // c1 and the strip is empty. Rows go likewise.
  const int c0 = dx > 0 ? 0 : b->width + dx, c1 = dx > 0 ? dx : b->width;
  const int r0 = dy > 0 ? 0 : b->height + dy, r1 = dy > 0 ? dy : b->height;
  auto walkStrips = [&](auto visit) {
    for (int r = r0; r < r1; ++r) visit(b->rows[r], b->width);
    if (dx != 0)
      for (int r = 0; r < b->height; ++r)
        if (r < r0 || r >= r1) visit(b->rows[r] + c0, c1 - c0);
  };
  // Has to run before the row pointers change. The second walk visits the strips in the same
  // order, so the saved runs match up, and the result equals that of the row-by-row path in
  // ScrollBitmap16, which leaves uncovered pixels untouched.
  walkStrips([&](uint16_t* p, int n) { strips.insert(strips.end(), p, p + n); });
  // At width 10, height 4 and 2 spare rows, from is 20 and a scroll by (1, 1) gives to = 9: the
  // pixel at 20 is now 11 past the start, which is row 1, column 1.
  const ptrdiff_t from = b->rows[0] - b->pixels, to = from - (dx + dy * w);
  ptrdiff_t start = to;
  if (to < 0 || to > room) {
    start = room / 2;
    // The same scroll once more gives to = -2, so the picture returns to start 20. lo = 9 and hi =
    // 38 bound the 29 pixels in view both before and after, and they land at 31 to 59.
    const ptrdiff_t lo = std::max(from, to), hi = std::min(from, to) + area;
    std::memmove(b->pixels + start + (lo - to), b->pixels + lo, sizeof(uint16_t) * static_cast<size_t>(hi - lo));
  }
  for (int r = 0; r < b->height; ++r) b->rows[r] = b->pixels + start + r * w;
  const uint16_t* kept = strips.data();
  walkStrips([&](uint16_t* p, int n) {
    std::memcpy(p, kept, sizeof(uint16_t) * static_cast<size_t>(n));
    kept += n;
  });
}

}  // namespace

void ScrollBitmap16(Bitmap16* bitmap, int dx, int dy) {
  if (!bitmap || (dx == 0 && dy == 0)) return;
  // A scroll by the full size or more leaves the picture unchanged.
  if (std::abs(dx) >= bitmap->width || std::abs(dy) >= bitmap->height) return;
  if (bitmap->spareRows > 0 && !bitmap->bottomUp) {
    ScrollInBlock(bitmap, dx, dy);
    return;
  }
  int count = bitmap->width - std::abs(dx);
  int from = dx > 0 ? 0 : -dx, to = dx > 0 ? dx : 0;
  int moved = bitmap->height - std::abs(dy);
  auto move = [&](int src, int dst) {
    std::memmove(bitmap->rows[dst] + to, bitmap->rows[src] + from, sizeof(uint16_t) * static_cast<size_t>(count));
  };
  // Moving down starts with the lowest row, so each row is read before it is overwritten; moving
  // up starts at the top for the same reason. memmove copes with overlap within a row.
  if (dy > 0) {
    for (int i = moved - 1; i >= 0; --i) move(i, i + dy);
  } else {
    for (int i = 0; i < moved; ++i) move(i - dy, i);
  }
}

void SetRenderTarget(Bitmap16* bitmap) {
  if (bitmap) g_backBuffer = bitmap;
}

void ResetRenderTarget() { g_backBuffer = g_defaultBackBuffer; }

// Edges are inclusive: 0 to 799 is 800 wide. A rectangle wholly right of the screen ends with
// right < left, and ClipBox then finds nothing visible.
void SetClipRect(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::max(right, 0);
  bottom = std::max(bottom, 0);
  if (right >= g_screenWidth) right = g_screenWidth - 1;
  if (bottom >= g_screenHeight) bottom = g_screenHeight - 1;
  g_clipRect.left = left;
  g_clipRect.top = top;
  g_clipRect.right = right;
  g_clipRect.bottom = bottom;
  g_clipRect.width = right - left + 1;
  g_clipRect.height = bottom - top + 1;
}

bool IsInClip(int x, int y) {
  return g_clipRect.left <= x && x <= g_clipRect.right && g_clipRect.top <= y && y <= g_clipRect.bottom;
}

void ClearScreen(int red, int green, int blue) {
  if (!g_backBuffer) return;
  uint16_t c = MakeColor(red, green, blue);
  for (int r = 0; r < g_backBuffer->height; ++r) FillPixels(g_backBuffer->rows[r], c, g_backBuffer->width);
}

// Takes y before x. With the clip from 10 to 109, a box at x 5 and 20 wide gets firstColumn 10,
// skippedColumns 5 and 15 columns; at x 100 it gets 10 columns. out is written only when something
// is visible.
int ClipBox(int y, int x, int w, int h, VisibleBox* out) {
  const ClipRect& c = g_clipRect;
  if (c.right < x || x + w < c.left || c.bottom < y || y + h < c.top) return 0;
  VisibleBox v;
  if (y < c.top) {
    v.firstRow = c.top;
    v.skippedRows = c.top - y;
  } else {
    v.firstRow = y;
  }
  v.rows = h - v.skippedRows;
  if (v.firstRow + v.rows > c.bottom + 1) v.rows = c.bottom - v.firstRow + 1;
  if (x < c.left) {
    v.firstColumn = c.left;
    v.skippedColumns = c.left - x;
  } else {
    v.firstColumn = x;
  }
  v.columns = w - v.skippedColumns;
  if (v.firstColumn + v.columns > c.right + 1) v.columns = c.right - v.firstColumn + 1;
  // Catches boxes that only touch the clip edge, such as x + w == c.left, which the first test
  // lets through.
  if (v.rows <= 0 || v.columns <= 0) return 0;
  if (out) *out = v;
  return 2;
}

void Bitmap16::Draw(int x, int y, int alpha, int mirror) const {
  VisibleBox v;
  if (!g_backBuffer || !ClipBox(y, x, width, height, &v)) return;
  for (int r = 0; r < v.rows; ++r) {
    uint16_t* dst = g_backBuffer->rows[v.firstRow + r] + v.firstColumn;
    const uint16_t* src = rows[v.skippedRows + r];
    if (mirror != 1) {
      g_pixelOps->BlitRun(dst, src + v.skippedColumns, v.columns, alpha);
      continue;
    }
    // Source columns are read from the right end: with width 20 and 5 columns skipped, the first
    // visible pixel comes from column 14.
    int first = width - v.skippedColumns - 1;
    if (alpha >= 254) {
      for (int c = 0; c < v.columns; ++c) dst[c] = src[first - c];
    } else {
      uint16_t* tmp = TempRow(v.columns);
      for (int c = 0; c < v.columns; ++c) tmp[c] = src[first - c];
      g_pixelOps->BlitRun(dst, tmp, v.columns, alpha);
    }
  }
}

namespace {

// Walks the visible rows of a stretched draw, refilling the temporary row
// only when the source row changes, and hands each row to `put`.
template <typename Put>
void ForScaledRows(const Bitmap16& b, int x, int y, int W, int H, int mirror, Put put) {
  VisibleBox v;
  if (!g_backBuffer || !ClipBox(y, x, W, H, &v)) return;
  // Source pixels per target pixel in 1/256: 100 wide drawn at 50 gives 512, so target column 10
  // reads source column 20. Counting from the skipped columns keeps a clipped picture in place. W
  // and H must be positive, which the callers check.
  int64_t stepX = static_cast<int64_t>(b.width) * 256 / W;
  int64_t stepY = static_cast<int64_t>(b.height) * 256 / H;
  uint16_t* tmp = TempRow(v.columns);
  int lastRow = -1;
  for (int r = 0; r < v.rows; ++r) {
    int srcRow = static_cast<int>(((v.skippedRows + r) * stepY) >> 8);
    if (srcRow >= b.height) srcRow = b.height - 1;
    // Drawn four times as high, stepY is 64 and four rows in turn share one fill.
    if (srcRow != lastRow) {
      const uint16_t* src = b.rows[srcRow];
      for (int c = 0; c < v.columns; ++c) {
        int sc = static_cast<int>(((v.skippedColumns + c) * stepX) >> 8);
        if (sc >= b.width) sc = b.width - 1;
        tmp[c] = src[mirror == 1 ? b.width - 1 - sc : sc];
      }
      lastRow = srcRow;
    }
    put(g_backBuffer->rows[v.firstRow + r] + v.firstColumn, tmp, v.columns);
  }
}

}  // namespace

void Bitmap16::DrawScaled(int x, int y, int W, int H, int alpha, int mirror) const {
  if (W <= 0 || H <= 0) return;
  if (W == width && H == height) {
    Draw(x, y, alpha, mirror);
    return;
  }
  ForScaledRows(*this, x, y, W, H, mirror,
                [alpha](uint16_t* dst, const uint16_t* src, int n) { g_pixelOps->BlitRun(dst, src, n, alpha); });
}

void Bitmap16::DrawAdditive(int x, int y, int factor, int mirror) const {
  VisibleBox v;
  if (!g_backBuffer || !ClipBox(y, x, width, height, &v)) return;
  for (int r = 0; r < v.rows; ++r) {
    uint16_t* dst = g_backBuffer->rows[v.firstRow + r] + v.firstColumn;
    const uint16_t* src = rows[v.skippedRows + r];
    if (mirror != 1) {
      g_pixelOps->AddRun(dst, src + v.skippedColumns, v.columns, factor);
    } else {
      int first = width - v.skippedColumns - 1;
      for (int c = 0; c < v.columns; ++c) dst[c] = g_pixelOps->AddPixel(dst[c], src[first - c], factor);
    }
  }
}

void Bitmap16::DrawScaledAdditive(int x, int y, int W, int H, int factor, int mirror) const {
  if (W <= 0 || H <= 0) return;
  if (W == width && H == height) {
    DrawAdditive(x, y, factor, mirror);
    return;
  }
  ForScaledRows(*this, x, y, W, H, mirror,
                [factor](uint16_t* dst, const uint16_t* src, int n) { g_pixelOps->AddRun(dst, src, n, factor); });
}

void Bitmap16::DrawMasked(const Bitmap16* mask, int x, int y, int W, int H, int alpha, int mirror,
                          int spanMode) const {
  if (!mask || W <= 0 || H <= 0 || !g_backBuffer) return;
  VisibleBox v;
  if (!ClipBox(y, x, W, H, &v)) return;
  uint16_t* tmp = TempRow(v.columns);
  int64_t stepX = static_cast<int64_t>(width) * 256 / W;
  int64_t stepY = static_cast<int64_t>(height) * 256 / H;
  int lastRow = -1;
  int maskColumns = std::min(v.columns, mask->width);
  // The mask is laid from the first visible pixel: its rows and columns are used without the
  // skipped offsets, and nothing is drawn beyond its size.
  for (int r = 0; r < v.rows && r < mask->height; ++r) {
    const uint16_t* src;
    if (W == width) {
      if (v.skippedRows + r >= height) break;
      src = rows[v.skippedRows + r] + v.skippedColumns;
    } else {
      int srcRow = static_cast<int>(((v.skippedRows + r) * stepY) >> 8);
      if (srcRow >= height) srcRow = height - 1;
      if (srcRow != lastRow) {
        for (int c = 0; c < v.columns; ++c) {
          int sc = static_cast<int>(((v.skippedColumns + c) * stepX) >> 8);
          if (sc >= width) sc = width - 1;
          tmp[c] = rows[srcRow][mirror == 1 ? width - 1 - sc : sc];
        }
        lastRow = srcRow;
      }
      src = tmp;
    }
    const uint16_t* m = mask->rows[r];
    uint16_t* dst = g_backBuffer->rows[v.firstRow + r] + v.firstColumn;
    // For a mask row 0 1 1 0 1 0, span mode draws columns 1 to 2 and 4, while the other mode draws
    // 1 to 4 as one run, holes included. A row of zeros draws nothing.
    if (spanMode) {
      for (int c = 0; c < maskColumns;) {
        if (!m[c]) {
          ++c;
          continue;
        }
        int start = c;
        while (c < maskColumns && m[c]) ++c;
        g_pixelOps->BlitRun(dst + start, src + start, c - start, alpha);
      }
    } else {
      int first = 0, last = maskColumns - 1;
      while (first < maskColumns && !m[first]) ++first;
      while (last > first && !m[last]) --last;
      if (first < maskColumns) g_pixelOps->BlitRun(dst + first, src + first, last - first + 1, alpha);
    }
  }
}

// Draws part of a row at the same place in the target, bounded by both bitmaps and not by
// g_clipRect. A negative x shortens the run: x -3 with count 10 becomes 7 pixels at column 0.
void Bitmap16::DrawRowSpan(int alpha, int x, int row, int count) const {
  if (!g_backBuffer || row < 0 || row >= height || row >= g_backBuffer->height) return;
  if (x < 0) {
    count += x;
    x = 0;
  }
  count = std::min({count, width - x, g_backBuffer->width - x});
  if (count <= 0) return;
  g_pixelOps->BlitRun(g_backBuffer->rows[row] + x, rows[row] + x, count, alpha);
}
