// Sprite files: loading (with the offsets checked against the file), the
// conversions between versions, palettes and tints, and the frame queries.
#include "client/src/render/Sprite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/render/PixelOps.h"

namespace {

// Largest width or height accepted from a file. It also bounds the row array made for a frame at
// 65535 pointers.
constexpr int32_t kMaxFrameSide = 65535;
constexpr int32_t kMaxHotSpot = 1 << 24;  // far beyond any picture; keeps positions in range

// Put together byte by byte, low byte first, because offsets inside a sprite file may be odd and
// the result must not depend on the host's byte order.
uint32_t SpriteU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The two traits are independent: versions 2 and 9 have one-byte run codes, versions 8 and 9 have
// one-byte pixels that index a palette. Version 1 has neither, so its codes and pixels both take
// 16 bits.
bool ByteCodes(int version) { return version == 2 || version == 9; }
bool IndexPixels(int version) { return version == 8 || version == 9; }

// A code stream must end with the end code inside the file, its payloads too.
// On success *end is the offset just past the end code.
bool StreamFits(const uint8_t* data, size_t size, size_t at, bool byteCodes, size_t pixelBytes, size_t* end) {
  // Each round takes one code and steps over its payload. The offset is checked again before the
  // next read, so one round can overshoot by no more than a single run and the sum cannot wrap.
  while (true) {
    if (byteCodes) {
      if (at >= size) return false;
      int code = data[at++];
      if (code == 0x80) return *end = at, true;
      if (code > 0x80) continue;
      // Codes up to 64 are opaque runs of that many pixels; 65 to 127 are runs of code - 64 pixels
      // with one alpha byte in front. Code 70 with 2-byte pixels thus steps over 1 + 12 bytes.
      size_t n = code > 64 ? static_cast<size_t>(code - 64) : static_cast<size_t>(code);
      if (code > 64) ++at;
      at += n * pixelBytes;
    } else {
      if (at + 2 > size) return false;
      int code = data[at] | data[at + 1] << 8;
      at += 2;
      if (code == 0x8000) return *end = at, true;
      if (code > 0x8000) continue;
      // The same scheme in 16 bits, where the alpha takes two bytes: 0x4003 is a run of 3 pixels
      // with its own alpha.
      size_t n = code > 0x4000 ? static_cast<size_t>(code - 0x4000) : static_cast<size_t>(code);
      if (code > 0x4000) at += 2;
      at += n * pixelBytes;
    }
    if (at > size) return false;
  }
}

// Also used on a half-parsed sprite: the frame array starts out as nulls and FreeSpriteFrame
// ignores null.
void FreeFrames(Sprite* s) {
  if (!s->frames) return;
  for (int i = 0; i < s->frameCount; ++i) FreeSpriteFrame(s->frames[i]);
  delete[] s->frames;
  s->frames = nullptr;
}

// The sprite as stored: frame table, version tag and palette block, every
// offset checked against the file. Takes the data (freed on failure).
Sprite* ParseSprite(uint8_t* data, size_t size) {
  // Detaches the data from the sprite first, so that FreeSprite leaves it alone and it is freed
  // exactly once, whether or not a sprite exists yet.
  auto fail = [&](Sprite* s) -> Sprite* {
    if (s) {
      s->fileData = nullptr;
      FreeSprite(s);
    }
    FreeFileData(data);
    return nullptr;
  };
  // The file is read from its end: the frame count is last, the frame offsets come before it, then
  // the tag with the version byte, then the palette offset. With 1000 bytes and 3 frames the table
  // starts at 984, the tag at 980 and the palette offset at 976.
  if (size < 4) return fail(nullptr);
  uint32_t count = SpriteU32(data + size - 4);
  // Dividing the space left, instead of multiplying the count, keeps a huge count from wrapping
  // round the check.
  if (count > (size - 4) / 4) return fail(nullptr);
  size_t table = size - 4 - 4 * static_cast<size_t>(count);
  auto* s = new Sprite();
  s->fileData = data;
  s->fileSize = size;
  s->version = 1;
  int64_t paletteOffset = -1;
  // The version is the raw byte after the three letters, not a digit. A file without the tag
  // counts as version 1.
  if (table >= 4 && data[table - 4] == 'V' && data[table - 3] == 'e' && data[table - 2] == 'r') {
    s->version = data[table - 1];
    if (table >= 8) paletteOffset = static_cast<int32_t>(SpriteU32(data + table - 8));
  }
  if (s->version != 1 && s->version != 2 && s->version != 8 && s->version != 9) return fail(s);
  if (IndexPixels(s->version)) {
    if (paletteOffset < 0 || static_cast<uint64_t>(paletteOffset) + 4 > size) return fail(s);
    int32_t p = static_cast<int32_t>(SpriteU32(data + paletteOffset));
    if (p < 0) return fail(s);
    // The block is the count, 512 bytes for each palette and 2 trailing bytes: 1030 bytes for two
    // palettes.
    uint64_t block = 4 + 512ull * static_cast<uint64_t>(p) + 2;
    if (static_cast<uint64_t>(paletteOffset) + block > size) return fail(s);
    // A copy of its own puts the colours at an aligned address whatever the offset in the file,
    // and lets ConvertPalettes rewrite them in place.
    s->palette = static_cast<uint8_t*>(std::malloc(block));
    if (!s->palette) return fail(s);
    std::memcpy(s->palette, data + paletteOffset, block);
    s->ownsPalette = true;
  }
  bool byteCodes = ByteCodes(s->version);
  size_t pixelBytes = IndexPixels(s->version) ? 1 : 2;
  s->frames = new SpriteFrame*[count]();
  // Set before the frames are read, so a failure part way through frees those already made.
  s->frameCount = static_cast<int>(count);
  // Each distinct code stream's extent. Streams either start at the same
  // offset (a shared line) or lie apart: converting pixels in place must
  // never change the codes of another line.
  std::unordered_map<uint32_t, uint32_t> extents;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = SpriteU32(data + table + 4 * i);
    if (static_cast<uint64_t>(at) + 16 > size) return fail(s);
    auto* f = new SpriteFrame();
    s->frames[i] = f;
    f->width = static_cast<int32_t>(SpriteU32(data + at));
    f->height = static_cast<int32_t>(SpriteU32(data + at + 4));
    f->hotX = static_cast<int32_t>(SpriteU32(data + at + 8));
    f->hotY = static_cast<int32_t>(SpriteU32(data + at + 12));
    if (f->width < 0 || f->height < 0 || f->width > kMaxFrameSide || f->height > kMaxFrameSide) return fail(s);
    if (f->hotX < -kMaxHotSpot || f->hotX > kMaxHotSpot || f->hotY < -kMaxHotSpot || f->hotY > kMaxHotSpot)
      return fail(s);
    // The 16 header bytes are followed by one 4-byte line offset per row; all of them must lie
    // inside the file before the loop reads them.
    if (static_cast<uint64_t>(at) + 16 + 4ull * f->height > size) return fail(s);
    f->rows = new uint8_t*[f->height > 0 ? f->height : 1];
    for (int r = 0; r < f->height; ++r) {
      uint32_t line = SpriteU32(data + at + 16 + 4 * r);
      if (line >= size) return fail(s);
      auto [it, fresh] = extents.emplace(line, 0);
      // A line shared by several rows, even of different frames, is walked just once.
      if (fresh) {
        size_t end = 0;
        if (!StreamFits(data, size, line, byteCodes, pixelBytes, &end)) return fail(s);
        it->second = static_cast<uint32_t>(end);
      }
      f->rows[r] = data + line;
    }
  }
  std::vector<std::pair<uint32_t, uint32_t>> sorted(extents.begin(), extents.end());
  std::sort(sorted.begin(), sorted.end());
  // Once sorted by start, comparing neighbours is enough. Streams at 100 to 120 and 120 to 140
  // pass, while one starting at 118 would fail.
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].first < sorted[i - 1].second) return fail(s);
  return s;
}

// ---- conversion of code streams into 16-bit codes

enum class PixelOut { kCopy, kTable, kFill };

// Rewrites code streams with 16-bit codes whatever the input, keeping runs, gaps and alphas and
// changing at most the pixels. The table and the map argument are borrowed and must live until the
// conversion returns.
struct Transcoder {
  bool byteCodes;
  size_t inPixel;           // 1 or 2 bytes
  PixelOut mode;
  const uint16_t* table;    // kTable
  uint16_t fill;            // kFill
  uint16_t (*map)(uint16_t, const void*) = nullptr;  // applied to 16-bit output pixels
  const void* mapArg = nullptr;

  size_t OutPixel() const { return mode == PixelOut::kCopy ? inPixel : 2; }

  void Put16(std::vector<uint8_t>& out, uint16_t v) const {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }

  // Has no bounds checks: it relies on a stream that StreamFits accepted or that a Transcoder
  // wrote. As byte codes, 0x85 becomes 0x8005, 70 becomes 0x4006 followed by its alpha widened to
  // 16 bits, and 0x80 becomes 0x8000.
  void Row(const uint8_t* p, std::vector<uint8_t>& out) const {
    for (;;) {
      int n = 0;
      if (byteCodes) {
        int c = *p++;
        if (c == 0x80) {
          Put16(out, 0x8000);
          return;
        }
        if (c > 0x80) {
          Put16(out, static_cast<uint16_t>(0x8000 + (c - 0x80)));
          continue;
        }
        if (c > 64) {
          n = c - 64;
          Put16(out, static_cast<uint16_t>(0x4000 + n));
          Put16(out, *p++);
        } else {
          n = c;
          Put16(out, static_cast<uint16_t>(n));
        }
      } else {
        uint16_t c = SpriteCode16(p);
        p += 2;
        Put16(out, c);
        if (c == 0x8000) return;
        if (c > 0x8000) continue;
        if (c > 0x4000) {
          n = c - 0x4000;
          Put16(out, SpriteCode16(p));
          p += 2;
        } else {
          n = c;
        }
      }
      for (int i = 0; i < n; ++i, p += inPixel) {
        if (mode == PixelOut::kCopy && inPixel == 1) {
          out.push_back(*p);
          continue;
        }
        // The table is indexed by a single byte, so kTable needs one-byte input pixels;
        // ColourTableToDirect checks for that.
        uint16_t v = mode == PixelOut::kFill ? fill : mode == PixelOut::kTable ? table[*p] : SpriteCode16(p);
        if (map) v = map(v, mapArg);
        Put16(out, v);
      }
    }
  }

  SpriteFrame* Frame(const SpriteFrame* src) const {
    auto* f = new SpriteFrame();
    f->width = src->width;
    f->height = src->height;
    f->hotX = src->hotX;
    f->hotY = src->hotY;
    f->rows = new uint8_t*[src->height > 0 ? src->height : 1];
    std::vector<uint8_t> out;
    // Offsets are kept instead of pointers because the growing vector may move its bytes; they
    // become row pointers once the final buffer exists.
    std::vector<size_t> offsets(static_cast<size_t>(src->height));
    std::unordered_map<const uint8_t*, size_t> shared;
    for (int r = 0; r < src->height; ++r) {
      // Rows that shared a stream in the source share one in the copy too.
      auto it = shared.find(src->rows[r]);
      if (it != shared.end()) {
        offsets[r] = it->second;
        continue;
      }
      offsets[r] = out.size();
      shared.emplace(src->rows[r], out.size());
      Row(src->rows[r], out);
    }
    f->owned = static_cast<uint8_t*>(std::malloc(out.empty() ? 1 : out.size()));
    if (!out.empty()) std::memcpy(f->owned, out.data(), out.size());
    for (int r = 0; r < src->height; ++r) f->rows[r] = f->owned + offsets[r];
    return f;
  }

  // The result shares no memory with the source. Palette and ramp are not carried over, so a
  // version 8 result has no palette until the caller attaches one.
  Sprite* Sprite_(const Sprite* src, int version) const {
    auto* s = new Sprite();
    s->version = version;
    s->frameCount = src->frameCount;
    s->frames = new SpriteFrame*[src->frameCount > 0 ? src->frameCount : 1]();
    for (int i = 0; i < src->frameCount; ++i) s->frames[i] = Frame(src->frames[i]);
    return s;
  }
};

Transcoder For(const Sprite* s) {
  return Transcoder{ByteCodes(s->version), static_cast<size_t>(IndexPixels(s->version) ? 1 : 2), PixelOut::kCopy,
                    nullptr, 0};
}

int PaletteCount(const Sprite* s) {
  if (!s->palette) return 0;
  return static_cast<int32_t>(SpriteU32(s->palette));
}

// Odd line offsets would leave 16-bit pixels unaligned: such sprites are
// copied into frames of their own.
bool RowsAligned(const Sprite* s) {
  for (int i = 0; i < s->frameCount; ++i)
    for (int r = 0; r < s->frames[i]->height; ++r)
      if (reinterpret_cast<uintptr_t>(s->frames[i]->rows[r]) & 1) return false;
  return true;
}

void ConvertPalettes(Sprite* s) {
  int p = PaletteCount(s);
  if (p <= 0) return;
  // All palettes are converted in one call, two of them as 512 colours; the count in front is left
  // as it is.
  g_pixelOps->ConvertPixels(reinterpret_cast<uint16_t*>(s->palette + 4), p * 256);
}

// The converted sprite is complete before this call, so the loaded one can go. A failed conversion
// passes through as null, and the load then fails.
Sprite* Replace(Sprite* loaded, Sprite* converted) {
  FreeSprite(loaded);
  return converted;
}

Sprite* FinishDirect(Sprite* s) {
  // Pixels are converted in the loaded data first, so that WidenSprite copies them already in the
  // display's format.
  g_pixelOps->ConvertSpritePixels(s);
  if (s->version == 2 || !RowsAligned(s)) return Replace(s, WidenSprite(s));
  return s;
}

// Takes over the data. Indexed sprites have their palettes converted before any colour is looked
// up, then are flattened with palette 0 or kept as version 8. A file with zero palettes gives null
// unless the palette is kept.
Sprite* LoadFromData(uint8_t* data, size_t size, bool keepPalette) {
  Sprite* s = ParseSprite(data, size);
  if (!s) return nullptr;
  if (IndexPixels(s->version)) {
    ConvertPalettes(s);
    if (!keepPalette) return Replace(s, PaletteToDirect(s, 0));
    if (s->version == 8) return s;
    Sprite* wide = WidenSprite(s);
    // WidenSprite leaves the palette behind, so the whole converted block is copied over before
    // the loaded sprite is freed.
    size_t block = 4 + 512 * static_cast<size_t>(PaletteCount(s)) + 2;
    wide->palette = static_cast<uint8_t*>(std::malloc(block));
    std::memcpy(wide->palette, s->palette, block);
    wide->ownsPalette = true;
    return Replace(s, wide);
  }
  return FinishDirect(s);
}

}  // namespace

Sprite* LoadSprite(const char* path, bool privateHandle) {
  size_t size = 0;
  uint8_t* data = ReadWholeFile(path, &size, privateHandle);
  if (!data) return nullptr;
  return LoadFromData(data, size, false);
}

Sprite* LoadSpriteKeepPalette(const char* path, bool privateHandle) {
  size_t size = 0;
  uint8_t* data = ReadWholeFile(path, &size, privateHandle);
  if (!data) return nullptr;
  return LoadFromData(data, size, true);
}

Sprite* LoadSpriteFromMemory(const uint8_t* bytes, size_t size, bool keepPalette) {
  // ParseSprite takes the buffer over and releases it with FreeFileData, so the caller's bytes
  // cannot be passed on directly. An empty input still gets one byte and is then rejected as too
  // short.
  auto* data = static_cast<uint8_t*>(MemAlloc(size ? size : 1));
  if (!data) return nullptr;
  if (size) std::memcpy(data, bytes, size);
  return LoadFromData(data, size, keepPalette);
}

// The row array belongs to the frame, but the streams do only when owned is set. Otherwise the
// rows point into the sprite's fileData, and such a frame must not outlive its sprite.
void FreeSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  delete[] frame->rows;
  std::free(frame->owned);
  delete frame;
}

void FreeSprite(Sprite* sprite) {
  if (!sprite) return;
  FreeFrames(sprite);
  if (sprite->ownsPalette) std::free(sprite->palette);
  if (sprite->fileData) FreeFileData(sprite->fileData);
  delete sprite;
}

Sprite* WidenSprite(const Sprite* sprite) {
  if (!sprite) return nullptr;
  int version = IndexPixels(sprite->version) ? 8 : 1;
  return For(sprite).Sprite_(sprite, version);
}

Sprite* ColourTableToDirect(const Sprite* sprite, const uint16_t colours[256]) {
  if (!sprite || !colours || !IndexPixels(sprite->version)) return nullptr;
  Transcoder t = For(sprite);
  t.mode = PixelOut::kTable;
  t.table = colours;
  return t.Sprite_(sprite, 1);
}

Sprite* PaletteToDirect(const Sprite* sprite, int paletteIndex) {
  const uint16_t* colours = GetSpritePalette(sprite, paletteIndex);
  if (!colours) return nullptr;
  return ColourTableToDirect(sprite, colours);
}

const uint16_t* GetSpritePalette(const Sprite* sprite, int index) {
  if (!sprite || !IndexPixels(sprite->version) || !sprite->palette) return nullptr;
  if (index < 0 || index >= PaletteCount(sprite)) return nullptr;
  // Points into the sprite's own block, so it is valid only while the sprite lives. Palette 1
  // starts at byte 4 + 512 = 516.
  return reinterpret_cast<const uint16_t*>(sprite->palette + 4) + 256 * static_cast<size_t>(index);
}

uint16_t TintColour(uint16_t colour, int mode, int f1, int f2, int f3) {
  int r, g, b;
  SplitColor(colour, &r, &g, &b);
  int c1 = r, c2 = g, c3 = b;
  // Modes 1 to 5 reorder the channels, 6 and 7 turn them grey, and others leave them as they are.
  int m = mode & 0xFF;
  switch (m) {
    case 1: c1 = r, c2 = b, c3 = g; break;
    case 2: c1 = b, c2 = r, c3 = g; break;
    case 3: c1 = b, c2 = g, c3 = r; break;
    case 4: c1 = g, c2 = r, c3 = b; break;
    case 5: c1 = g, c2 = b, c3 = r; break;
    case 6: c1 = c2 = c3 = (r + g + b) / 3; break;
    // The weights add up to 16684, slightly over 1 << 14, so three channels of 255 give 260; the
    // clamp below brings that back to 255.
    case 7: c1 = c2 = c3 = (4915 * r + 9967 * g + 1802 * b + 8192) >> 14; break;
    default: break;
  }
  // The factors are in 256ths and apply after the reordering, so f1 scales the new first channel:
  // 128 turns 200 into 100.
  if (f1 != 256) c1 = (f1 * c1) >> 8;
  if (f2 != 256) c2 = (f2 * c2) >> 8;
  if (f3 != 256) c3 = (f3 * c3) >> 8;
  if (m >= 1 && m <= 7) {
    c1 = std::min(c1, 255);
    c2 = std::min(c2, 255);
    c3 = std::min(c3, 255);
  }
  return MakeColor(c1, c2, c3);
}

namespace {
struct TintArgs {
  int mode, r, g, b;
};
uint16_t TintMap(uint16_t v, const void* arg) {
  auto* a = static_cast<const TintArgs*>(arg);
  return TintColour(v, a->mode, a->r, a->g, a->b);
}
}  // namespace

Sprite* TintSprite(const Sprite* sprite, int red, int green, int blue, int mode) {
  if (!sprite) return nullptr;
  // With a palette it is enough to tint the 256 colours of palette 0 and look the pixels up, which
  // gives a direct colour sprite. An indexed sprite without one has no colours to tint and is
  // copied with its indices unchanged.
  if (IndexPixels(sprite->version) && PaletteCount(sprite) >= 1) {
    uint16_t table[256];
    const uint16_t* palette = GetSpritePalette(sprite, 0);
    for (int i = 0; i < 256; ++i) table[i] = TintColour(palette[i], mode, red, green, blue);
    return ColourTableToDirect(sprite, table);
  }
  Transcoder t = For(sprite);
  // Lives on the stack, which is enough because the map is called only while Sprite_ runs.
  TintArgs args{mode, red, green, blue};
  if (t.inPixel == 2) {
    t.map = TintMap;
    t.mapArg = &args;
  }
  return t.Sprite_(sprite, IndexPixels(sprite->version) ? 8 : 1);
}

void SetSpriteRamp(Sprite* sprite, int red, int green, int blue) {
  if (!sprite) return;
  // Only the low 8 bits count, so 256 acts as 0, and three zeros clear the ramp.
  red &= 0xFF, green &= 0xFF, blue &= 0xFF;
  if (red == 0 && green == 0 && blue == 0) {
    std::memset(sprite->ramp, 0, sizeof sprite->ramp);
    return;
  }
  // Entry i is (i + 1) / 32 of the colour: for 255 the first is 7, the middle one at 15 is 127 and
  // the last is the full 255.
  for (int i = 0; i < 32; ++i)
    sprite->ramp[i] = MakeColor(red * (i + 1) >> 5, green * (i + 1) >> 5, blue * (i + 1) >> 5);
}

SpriteFrame* CopyFrameFilled(const SpriteFrame* frame, uint16_t colour) {
  if (!frame) return nullptr;
  // A frame does not record its version, so the caller must pass one with 16-bit codes and 2-byte
  // pixels. Run alphas are kept.
  Transcoder t{false, 2, PixelOut::kFill, nullptr, colour};
  return t.Frame(frame);
}

void GetSpriteFrameSize(const Sprite* sprite, int n, int* width, int* height) {
  if (!sprite || n < 0 || n >= sprite->frameCount) {
    *width = *height = -1;
    return;
  }
  *width = sprite->frames[n]->width;
  *height = sprite->frames[n]->height;
}

void GetSpriteFrameHotSpot(const Sprite* sprite, int n, int* x, int* y) {
  if (!sprite || n < 0 || n >= sprite->frameCount) {
    *x = *y = -1;
    return;
  }
  *x = sprite->frames[n]->hotX;
  *y = sprite->frames[n]->hotY;
}

void GetSpriteMaxFrameSize(const Sprite* sprite, int* width, int* height) {
  if (!sprite) {
    *width = *height = -1;
    return;
  }
  *width = *height = 0;
  // Width and height are maximised separately and may come from different frames; a sprite without
  // frames gives 0, 0.
  for (int i = 0; i < sprite->frameCount; ++i) {
    *width = std::max(*width, static_cast<int>(sprite->frames[i]->width));
    *height = std::max(*height, static_cast<int>(sprite->frames[i]->height));
  }
}

bool SpriteHitTest(const Sprite* sprite, int n, int x, int y, int px, int py) {
  if (!sprite || n < 0 || n >= sprite->frameCount || sprite->version != 1) return false;
  const SpriteFrame* f = sprite->frames[n];
  int left = x - f->hotX, top = y - f->hotY;
  // This test also guarantees that py - top is a valid row index below.
  if (px < left || py < top || px >= left + f->width || py >= top + f->height) return false;
  const uint8_t* p = f->rows[py - top];
  int pos = left;
  for (;;) {
    uint16_t code = SpriteCode16(p);
    p += 2;
    if (code == 0x8000) return false;
    if (code > 0x8000) {
      pos += code - 0x8000;
      // From here on pos <= px holds at each new code. With left at 10 and codes 0x8003, 5,
      // 0x8000, column 12 ends here because pos is 13, column 15 is hit since 13 + 5 > 15, and
      // column 18 reaches the end code.
      if (pos > px) return false;
      continue;
    }
    int count = code;
    if (code > 0x4000) {
      count = code - 0x4000;
      // The run's alpha is stepped over unread, so even a fully transparent run counts as a hit.
      p += 2;
    }
    if (pos + count > px) return true;
    pos += count;
    p += 2 * static_cast<size_t>(count);
  }
}
