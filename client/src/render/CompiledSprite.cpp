/*
 * Reduces sprite frames to their opaque spans, without colours, and uses those for hit tests, for
 * painting silhouettes with pixel value 0 and for outlines. Each row is a series of skip and
 * length counts, and a separate table holds the byte length of each row, which is how readers step
 * from one row to the next. Frames come either from CompileSprite, which gives each its own block,
 * or from the loader, where they point into one copy of the file; FreeCompiledSprite releases both
 * kinds. The folder converter chains loading, compiling and writing.
 */
#include "client/src/render/CompiledSprite.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "platform/fs/path.h"

namespace {

// Upper limit for the span bytes of one frame, checked after each finished row.
constexpr size_t kFrameBuffer = 40960;
constexpr int64_t kMaxCount = 255 * 255;  // a count longer than a row's 255 bytes can hold

// A byte of 255 means that more follows, and a smaller byte ends the count: 600 becomes 255, 255,
// 90, and exactly 255 becomes 255, 0. The closing byte is written even when it is 0, or the reader
// would run on into the next count.
void PutCount(std::vector<uint8_t>& out, uint32_t n) {
  while (n >= 255) {
    out.push_back(255);
    n -= 255;
  }
  out.push_back(static_cast<uint8_t>(n));
}

// One count of a row's coding; false at the row's end.
bool ReadCount(const uint8_t*& p, const uint8_t* end, int* n) {
  *n = 0;
  // Running out of bytes before a closing byte also returns false, so a cut-off count yields no
  // span.
  while (p < end) {
    uint8_t b = *p++;
    *n += b;
    if (b < 255) return true;
  }
  return false;
}

// Calls span(start, length) for the spans of row r (start counted from the frame's left edge).
template <typename Fn>
void ForSpans(const CompiledFrame* f, const uint8_t* row, int length, Fn span) {
  // Each skip counts from the end of the previous span: the bytes 3, 5, 2, 4 give the spans (3, 5)
  // and (10, 4). The callback returns false to leave the rest of the row unread.
  const uint8_t* p = row;
  const uint8_t* end = row + length;
  int pos = 0, skip, count;
  while (ReadCount(p, end, &skip) && ReadCount(p, end, &count)) {
    pos += skip;
    if (!span(pos, count)) return;
    pos += count;
  }
}

// Rows vary in length, so the start is found by adding up all earlier lengths. The drawing loops
// call this once and then advance by rowLengths themselves.
const uint8_t* RowStart(const CompiledFrame* f, int r) {
  const uint8_t* p = f->data;
  for (int i = 0; i < r; ++i) p += f->rowLengths[i];
  return p;
}

// Assembles the value byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Returns null when a count, a row or the whole frame exceeds the format's limits. Adjacent pixel
// runs merge, since only a gap or the row's end closes a span: gap 3, run 5, run 2, end is stored
// as skip 3, length 7. Transparent pixels at the end of a row are not stored, and an empty row
// takes 0 bytes.
CompiledFrame* CompileFrame(const SpriteFrame* sf) {
  std::vector<uint8_t> spans, lengths;
  for (int r = 0; r < sf->height; ++r) {
    size_t before = spans.size();
    const uint8_t* p = sf->rows[r];
    int64_t pos = 0, spanStart = -1, lastEnd = 0;
    for (;;) {
      uint16_t code = SpriteCode16(p);
      p += 2;
      bool gap = code >= 0x8000;
      // Has to come before the end-of-row test below, or a span reaching the row's end would be
      // lost.
      if (gap && spanStart >= 0) {
        if (spanStart - lastEnd > kMaxCount || pos - spanStart > kMaxCount) return nullptr;
        PutCount(spans, static_cast<uint32_t>(spanStart - lastEnd));
        PutCount(spans, static_cast<uint32_t>(pos - spanStart));
        lastEnd = pos;
        spanStart = -1;
      }
      if (code == 0x8000) break;
      if (gap) {
        pos += code - 0x8000;
        continue;
      }
      int n = code;
      // This kind of run has one extra word ahead of its pixels, which is stepped over here; the
      // pixel count is what exceeds 0x4000.
      if (code > 0x4000) {
        n = code - 0x4000;
        p += 2;
      }
      if (spanStart < 0) spanStart = pos;
      pos += n;
      p += 2 * static_cast<size_t>(n);
    }
    size_t used = spans.size() - before;
    // A row's length is kept in a single byte, hence the limit of 255.
    if (used > 255 || spans.size() > kFrameBuffer) return nullptr;
    lengths.push_back(static_cast<uint8_t>(used));
  }
  auto* f = new CompiledFrame();
  f->width = static_cast<uint16_t>(sf->width);
  f->height = static_cast<uint16_t>(sf->height);
  f->hotX = static_cast<int16_t>(sf->hotX);
  f->hotY = static_cast<int16_t>(sf->hotY);
  // One block holds the spans followed by the row lengths, so freeing owned releases both. The
  // extra byte keeps the size above zero for a frame without rows.
  f->owned = static_cast<uint8_t*>(std::malloc(spans.size() + lengths.size() + 1));
  if (!spans.empty()) std::memcpy(f->owned, spans.data(), spans.size());
  if (!lengths.empty()) std::memcpy(f->owned + spans.size(), lengths.data(), lengths.size());
  f->data = f->owned;
  f->rowLengths = f->owned + spans.size();
  return f;
}

// Gives null for a null sprite or an index out of range, so the public functions need only one
// check.
const CompiledFrame* Frame(const CompiledSprite* c, int n) {
  return c && n >= 0 && n < c->frameCount ? c->frames[n] : nullptr;
}

}  // namespace

CompiledSprite* CompileSprite(const Sprite* sprite) {
  if (!sprite || sprite->version != 1) return nullptr;
  auto* c = new CompiledSprite();
  // The trailing () zeroes the pointers, which lets FreeCompiledSprite skip frames not yet
  // compiled when one fails halfway.
  c->frames = new CompiledFrame*[sprite->frameCount > 0 ? sprite->frameCount : 1]();
  c->frameCount = sprite->frameCount;
  for (int i = 0; i < sprite->frameCount; ++i) {
    c->frames[i] = CompileFrame(sprite->frames[i]);
    if (!c->frames[i]) {
      FreeCompiledSprite(c);
      return nullptr;
    }
  }
  return c;
}

void FreeCompiledSprite(CompiledSprite* c) {
  if (!c) return;
  for (int i = 0; i < c->frameCount; ++i)
    if (c->frames[i]) {
      std::free(c->frames[i]->owned);
      delete c->frames[i];
    }
  delete[] c->frames;
  if (c->fileData) FreeFileData(c->fileData);
  delete c;
}

// File order: the span bytes of all frames, one record per frame, a table of record offsets, and
// the frame count in the last four bytes. The loader therefore starts reading from the end.
// Numbers are stored lowest byte first.
bool WriteCompiledSprite(const CompiledSprite* c, const char* path) {
  if (!c || !path) return false;
  std::vector<uint8_t> out;
  std::vector<uint32_t> dataAt;
  auto put32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&out](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  for (int i = 0; i < c->frameCount; ++i) {
    const CompiledFrame* f = c->frames[i];
    size_t bytes = 0;
    for (int r = 0; r < f->height; ++r) bytes += f->rowLengths[r];
    dataAt.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), f->data, f->data + bytes);
  }
  std::vector<uint32_t> records;
  for (int i = 0; i < c->frameCount; ++i) {
    const CompiledFrame* f = c->frames[i];
    records.push_back(static_cast<uint32_t>(out.size()));
    put16(f->width);
    put16(f->height);
    put16(static_cast<uint16_t>(f->hotX));
    put16(static_cast<uint16_t>(f->hotY));
    // With this offset the fixed part of a record is 12 bytes, the size the loader expects; the
    // row lengths follow directly.
    put32(dataAt[i]);
    out.insert(out.end(), f->rowLengths, f->rowLengths + f->height);
  }
  for (uint32_t r : records) put32(r);
  put32(static_cast<uint32_t>(c->frameCount));
  FILE* file = plat::fs::OpenFile(path, "wb");
  if (!file) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose comes first so that the file is closed even after a short write; its own result counts
  // because buffered bytes may only fail to be written here.
  return std::fclose(file) == 0 && ok;
}

CompiledSprite* LoadCompiledSpriteFromMemory(const uint8_t* bytes, size_t size) {
  if (!bytes || size < 4) return nullptr;
  uint32_t n = U32(bytes + size - 4);
  // Dividing avoids the overflow that 4 * n could cause, and guarantees that the table position
  // below is not negative. For 100 bytes and 2 frames the table starts at 88.
  if (n > (size - 4) / 4) return nullptr;
  size_t table = size - 4 - 4 * static_cast<size_t>(n);
  // The frames point into this copy, so the caller may release its own buffer as soon as the call
  // returns.
  auto* data = static_cast<uint8_t*>(MemAlloc(size));
  if (!data) return nullptr;
  std::memcpy(data, bytes, size);
  auto* c = new CompiledSprite();
  c->fileData = data;
  c->fileSize = size;
  c->frames = new CompiledFrame*[n > 0 ? n : 1]();
  c->frameCount = static_cast<int>(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t at = U32(data + table + 4 * i);
    // The sum is done in 64 bits, since an offset near the 32-bit maximum would otherwise wrap
    // round and pass the check.
    if (static_cast<uint64_t>(at) + 12 > size) break;
    auto* f = new CompiledFrame();
    c->frames[i] = f;
    f->width = U16(data + at);
    f->height = U16(data + at + 2);
    f->hotX = static_cast<int16_t>(U16(data + at + 4));
    f->hotY = static_cast<int16_t>(U16(data + at + 6));
    uint32_t spans = U32(data + at + 8);
    // The row lengths must lie inside the file before the loop below adds them up.
    if (static_cast<uint64_t>(at) + 12 + f->height > size) break;
    f->rowLengths = data + at + 12;
    uint64_t bytes = 0;
    for (int r = 0; r < f->height; ++r) bytes += f->rowLengths[r];
    if (static_cast<uint64_t>(spans) + bytes > size) break;
    f->data = data + spans;
    // Success is reported only once the last frame has passed its checks; a break lands on the
    // clean-up below.
    if (i + 1 == n) return c;
  }
  if (n == 0) return c;
  FreeCompiledSprite(c);  // an offset points outside the file
  return nullptr;
}

CompiledSprite* LoadCompiledSprite(const char* path) {
  size_t size = 0;
  uint8_t* data = ReadWholeFile(path, &size, false);
  if (!data) return nullptr;
  CompiledSprite* c = LoadCompiledSpriteFromMemory(data, size);
  FreeFileData(data);
  return c;
}

void GetCompiledFrameSize(const CompiledSprite* c, int n, int* width, int* height) {
  const CompiledFrame* f = Frame(c, n);
  *width = f ? f->width : -1;
  *height = f ? f->height : -1;
}

void GetCompiledFrameHotSpot(const CompiledSprite* c, int n, int* x, int* y) {
  // Hot spots are signed, so -1 can be a real coordinate as well as the answer for a frame that
  // does not exist.
  const CompiledFrame* f = Frame(c, n);
  *x = f ? f->hotX : -1;
  *y = f ? f->hotY : -1;
}

void GetCompiledMaxFrameSize(const CompiledSprite* c, int* width, int* height) {
  // A null sprite gives -1, while a sprite without frames gives 0.
  if (!c) {
    *width = *height = -1;
    return;
  }
  *width = *height = 0;
  for (int i = 0; i < c->frameCount; ++i) {
    *width = std::max(*width, static_cast<int>(c->frames[i]->width));
    *height = std::max(*height, static_cast<int>(c->frames[i]->height));
  }
}

bool CompiledHitTest(const CompiledSprite* c, int n, int x, int y, int px, int py) {
  const CompiledFrame* f = Frame(c, n);
  if (!f) return false;
  // The hot spot is the frame's point that lands on x, y: with x 100 and hotX 12 the left edge is
  // at 88.
  int left = x - f->hotX, top = y - f->hotY;
  if (px < left || py < top || px >= left + f->width || py >= top + f->height) return false;
  int r = py - top;
  bool hit = false;
  ForSpans(f, RowStart(f, r), f->rowLengths[r], [&](int start, int length) {
    hit = left + start <= px && px <= left + start + length;
    return !hit;
  });
  return hit;
}

void DrawCompiledFrame(const CompiledSprite* c, int n, int x, int y) {
  const CompiledFrame* f = Frame(c, n);
  if (!f || !g_backBuffer) return;
  int left = x - f->hotX, top = y - f->hotY;
  VisibleBox v;
  if (!ClipBox(top, left, f->width, f->height, &v)) return;
  const int cl = g_clipRect.left, cr = g_clipRect.right;
  // Rows above the clip rectangle are skipped as whole rows. Columns have to be clipped span by
  // span, because a span's position is known only by reading the row from its start.
  const uint8_t* row = RowStart(f, v.skippedRows);
  for (int r = 0; r < v.rows; ++r) {
    int fr = v.skippedRows + r;
    uint16_t* dst = g_backBuffer->rows[v.firstRow + r];
    ForSpans(f, row, f->rowLengths[fr], [&](int start, int length) {
      int s = left + start, e = s + length;  // e exclusive
      if (e > cr + 1) e = cr;                 // a span crossing the right edge ends a column before it
      s = std::max(s, cl);
      if (s < e) FillPixels(dst + s, 0, e - s);
      // Spans run from left to right, so once one passes the right edge the rest of the row cannot
      // be visible.
      return left + start + length <= cr;
    });
    // Advances by the stored length, which stays correct when the callback stopped the row early.
    row += f->rowLengths[fr];
  }
}

// Draws up to width pixels of colour to the left and right of each span; nothing is added above or
// below, and the spans themselves are not filled.
void DrawCompiledOutline(const CompiledSprite* c, int n, int x, int y, uint16_t colour, int width, int alpha) {
  const CompiledFrame* f = Frame(c, n);
  if (!f || !g_backBuffer || width <= 0) return;
  int left = x - f->hotX, top = y - f->hotY;
  VisibleBox v;
  if (!ClipBox(top, left, f->width, f->height, &v)) return;
  const int cl = g_clipRect.left, cr = g_clipRect.right;
  const uint8_t* row = RowStart(f, v.skippedRows);
  for (int r = 0; r < v.rows; ++r) {
    int fr = v.skippedRows + r;
    uint16_t* dst = g_backBuffer->rows[v.firstRow + r];
    ForSpans(f, row, f->rowLengths[fr], [&](int start, int length) {
      int s = left + start, e = s + length;
      // Limits the left run to the room inside the clip rectangle: with width 3, a span at 11 and
      // the clip edge at 10, one pixel is drawn at 10.
      int before = std::min(width, s - cl);
      if (before > 0 && s - before <= cr) {
        int from = s - before, count = std::min(before, cr - from + 1);
        if (count > 0) g_pixelOps->FillRun(dst + from, colour, count, alpha);
      }
      int after = std::min(width, cr - e);
      if (after > 0 && e >= cl) g_pixelOps->FillRun(dst + e, colour, after, alpha);
      return true;
    });
    row += f->rowLengths[fr];
  }
}

// Writes 0 over the spans and leaves other pixels alone. The caller supplies a row pointer for
// each of the frame's rows, each with room for the frame's width.
void CompiledFrameToRows(const CompiledSprite* c, int n, uint16_t** rows) {
  const CompiledFrame* f = Frame(c, n);
  if (!f || !rows) return;
  const uint8_t* row = f->data;
  for (int r = 0; r < f->height; ++r) {
    ForSpans(f, row, f->rowLengths[r], [&](int start, int length) {
      // The loader does not compare span counts with the frame width, so this bound keeps a long
      // span inside the row.
      int e = std::min(start + length, static_cast<int>(f->width));
      if (start < e) FillPixels(rows[r] + start, 0, e - start);
      return true;
    });
    row += f->rowLengths[r];
  }
}

// Returns the number of files written, subfolders included. A file that fails to load, compile or
// write is left out of the count and the loop goes on; a folder that cannot be opened gives 0.
int CompileSpriteFolder(const char* sourceFolder, const char* targetFolder, bool recurse) {
  if (!sourceFolder || !targetFolder) return 0;
  std::string source = sourceFolder, target = targetFolder;
  while (!source.empty() && source.back() == '\\') source.pop_back();
  while (!target.empty() && target.back() == '\\') target.pop_back();
  std::error_code ec;
  std::filesystem::directory_iterator it(plat::fs::ResolvePath(source.empty() ? "." : source), ec);
  if (ec) return 0;
  int converted = 0;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    if (name == "." || name == "..") continue;
    std::string from = source + "\\" + name;
    if (entry.is_directory(ec)) {
      if (!recurse) continue;
      std::string to = target + "\\" + name;
      // The subfolder has to exist before the recursive call writes into it, as OpenFile is only
      // given the file's path. The top target folder is not created here.
      plat::fs::MakeDirectory(to);
      converted += CompileSpriteFolder(from.c_str(), to.c_str(), true);
      continue;
    }
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || plat::fs::CompareNoCase(name.c_str() + dot + 1, "spr") != 0) continue;
    Sprite* sprite = LoadSprite(from.c_str(), false);
    if (!sprite) continue;
    CompiledSprite* compiled = CompileSprite(sprite);
    // The compiled frames hold their own span bytes, so the sprite can go before the file is
    // written.
    FreeSprite(sprite);
    // The letter c is appended to the full name: hero.spr becomes hero.sprc.
    if (compiled && WriteCompiledSprite(compiled, (target + "\\" + name + "c").c_str())) ++converted;
    FreeCompiledSprite(compiled);
  }
  return converted;
}
