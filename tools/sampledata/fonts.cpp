// The four fonts of the font set, rasterised from Debian's WenQuanYi Zen Hei
// with FreeType into the ".fnt" layout (GBK), two of them antialiased
// (stored at twice the size), and "fontconfig.ini" naming them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/formats/font/FontWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

constexpr const char* kFace = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// The Unicode character of a GBK code, 0 when it has none.
uint32_t GbkToUnicode(iconv_t cd, unsigned char lead, unsigned char trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  uint32_t out = 0;
  char* ip = in;
  char* op = reinterpret_cast<char*>(&out);
  size_t il = lead < 0x80 ? 1 : 2, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return 0;
  return out;
}

// One character as FreeType draws it: its ink box (left and top from the
// pen and the baseline), a row of bits for each line of it (bit 0 the
// leftmost pixel; no glyph of these sizes is near 64 pixels wide), and its
// advance. Whole rows at a time keep the tool quick where it is built
// without optimisation.
struct Shape {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<uint64_t> lines;
};

constexpr int kMaxWidth = 64;

// FreeType's bitmap bytes hold the leftmost pixel in their highest bit.
uint8_t Reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// No shape (and no advance) for 0 or a character the face does not hold.
Shape Load(FT_Face face, uint32_t ch) {
  Shape s;
  if (!ch || !FT_Get_Char_Index(face, ch) ||
      FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_FORCE_AUTOHINT))
    return s;
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  s.advance = static_cast<int>((g->advance.x + 32) >> 6);
  s.left = g->bitmap_left;
  s.top = g->bitmap_top;
  if (!bm.width || !bm.rows) return s;
  s.rows = static_cast<int>(bm.rows);
  s.width = static_cast<int>(bm.width);
  s.lines.assign(bm.rows, 0);
  const int bytes = std::min(kMaxWidth, s.width + 7) / 8;
  for (unsigned r = 0; r < bm.rows; ++r)
    for (int i = 0; i < bytes; ++i) s.lines[r] |= uint64_t{Reversed(bm.buffer[r * bm.pitch + i])} << (8 * i);
  return s;
}

// The shape's bits in a width x height cell (rows of (width + 7) / 8 bytes,
// bit 0 leftmost, width at most kMaxWidth): its left edge `shift` pixels
// right of where FreeType puts it (never left of the cell), the baseline at
// `baseline`. A bold shape is the plain one drawn again one pixel to the
// right.
std::vector<uint8_t> Pack(const Shape& s, bool bold, int shift, int width, int height, int baseline) {
  const int stride = (width + 7) / 8;
  const uint64_t cell = width >= kMaxWidth ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * height, 0);
  for (int r = 0; r < s.rows; ++r) {
    const int y = baseline - s.top + r;
    if (y < 0 || y >= height) continue;
    uint64_t line = s.lines[r];
    if (bold) line |= line << 1;
    line = (line << (s.left + shift)) & cell;
    for (int i = 0; i < stride; ++i) bits[static_cast<size_t>(y) * stride + i] = static_cast<uint8_t>(line >> (8 * i));
  }
  return bits;
}

int RoundUp(int v, bool even) { return even && (v & 1) ? v + 1 : v; }

constexpr int kLeads = 0xFE - 0x81 + 1, kTrails = 190;

// The Unicode character of each double-byte glyph index of GBK: the whole
// block, so that every character of every text has its glyph; 0 where GBK
// has no character and for the ideographic space, which has no ink.
std::vector<uint32_t> DoubleCharacters() {
  std::vector<uint32_t> chars(kLeads * kTrails, 0);
  iconv_t cd = iconv_open("UTF-32LE", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int t = 0; t < kTrails; ++t) {
      const int trail = t < 63 ? 0x40 + t : 0x41 + t;
      const uint32_t ch = GbkToUnicode(cd, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      chars[(lead - 0x81) * kTrails + t] = ch == 0x3000 ? 0 : ch;
    }
  iconv_close(cd);
  return chars;
}

// Every character of the fonts at one pixel size.
struct Shapes {
  int pixels = 0;
  std::vector<Shape> singles;  // 32, 33, ...
  std::vector<Shape> doubles;  // in glyph-index order
};

// FreeType draws the characters of all sizes on a few threads, each with a
// library and faces of its own, taking runs of glyphs in turn: the whole
// GBK block is some 70,000 glyphs.
bool Render(const std::vector<uint32_t>& chars, std::vector<Shapes>& sizes) {
  constexpr size_t kRun = 2048;
  struct Job {
    Shapes* size;
    size_t first;  // index into chars
  };
  std::vector<Job> jobs;
  for (Shapes& z : sizes) {
    z.singles.resize(fontwriter::SingleCount(1));
    z.doubles.resize(chars.size());
    for (size_t first = 0; first < chars.size(); first += kRun) jobs.push_back({&z, first});
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
      failed = true;
      return;
    }
    std::map<int, FT_Face> faces;
    auto face = [&](int pixels) -> FT_Face {
      auto it = faces.find(pixels);
      if (it != faces.end()) return it->second;
      FT_Face f = nullptr;
      if (FT_New_Face(lib, kFace, 0, &f)) return faces[pixels] = nullptr;
      FT_Set_Pixel_Sizes(f, 0, pixels);
      return faces[pixels] = f;
    };
    for (size_t j; (j = next++) < jobs.size();) {
      Shapes& z = *jobs[j].size;
      FT_Face f = face(z.pixels);
      if (!f) {
        failed = true;
        break;
      }
      if (jobs[j].first == 0)
        for (size_t c = 0; c < z.singles.size(); ++c) {
          const int ch = static_cast<int>(c) + 32;
          z.singles[c] = Load(f, ch < 127 ? ch : 0);
          if (ch >= 127) z.singles[c].advance = z.pixels / 2;  // no character: a blank half cell
        }
      const size_t end = std::min(chars.size(), jobs[j].first + kRun);
      for (size_t i = jobs[j].first; i < end; ++i) z.doubles[i] = Load(f, chars[i]);
    }
    for (auto& [pixels, f] : faces)
      if (f) FT_Done_Face(f);
    FT_Done_FreeType(lib);
  };
  // One thread for each processor this run may use, up to four.
  cpu_set_t cpus;
  const int allowed = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  const int threads = std::clamp(allowed, 1, 4);
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return !failed;
}

// A GBK font of the shapes of one size (stored twice as large when
// antialiased, so drawn at half their pixels), plain or bold (one pixel
// wider and one further). The cell's height holds the highest and the
// lowest ink of every glyph; each single-byte glyph is as wide as its
// advance or its ink, whichever reaches further, and the double-byte width
// is the widest of the double-byte glyphs: no glyph loses a column.
bool WriteFont(const fs::path& file, const Shapes& shapes, bool antialiased, bool bold) {
  const int s = shapes.pixels;
  const int extra = bold ? 1 : 0;
  // A shape whose ink starts left of the pen moves right by as much.
  auto shift = [](const Shape& g) { return std::max(0, -g.left); };
  auto reach = [&](const Shape& g) { return g.rows ? shift(g) + g.left + g.width + extra : 0; };
  int ascent = 0, descent = 0;
  for (const std::vector<Shape>* set : {&shapes.singles, &shapes.doubles})
    for (const Shape& g : *set) {
      if (!g.rows) continue;
      ascent = std::max(ascent, g.top);
      descent = std::max(descent, g.rows - g.top);
    }
  int doubleWidth = s;
  for (const Shape& g : shapes.doubles) doubleWidth = std::max({doubleWidth, g.advance + extra, reach(g)});
  doubleWidth = RoundUp(doubleWidth, antialiased);
  for (const std::vector<Shape>* set : {&shapes.singles, &shapes.doubles})
    for (const Shape& g : *set)
      if (reach(g) > kMaxWidth || g.advance + extra > kMaxWidth) return false;
  const int height = RoundUp(std::max(s, ascent + descent), antialiased);
  const int baseline = ascent;

  fontwriter::FontFile font;
  font.charset = 1;
  font.doubleWidth = doubleWidth;
  font.height = height;
  for (size_t c = 0; c < shapes.singles.size(); ++c) {
    const Shape& g = shapes.singles[c];
    const int advance = g.advance + (c + 32 < 127 ? extra : 0);  // the blank half cells stay as they are
    const int w = RoundUp(std::max(advance, reach(g)), antialiased);
    font.single.push_back({w, height, Pack(g, bold, shift(g), w, height, baseline)});
  }
  font.doubles.reserve(shapes.doubles.size());
  for (const Shape& g : shapes.doubles) font.doubles.push_back(Pack(g, bold, shift(g), doubleWidth, height, baseline));
  return fontwriter::WriteFile(file.string(), font);
}

}  // namespace

bool WriteFonts(const fs::path& root) {
  const std::vector<uint32_t> chars = DoubleCharacters();
  // 12 pixels (the small fonts, plain and bold), and the middle and big
  // antialiased fonts' 14 and 16 pixels at twice the size.
  std::vector<Shapes> sizes(3);
  sizes[0].pixels = 12, sizes[1].pixels = 28, sizes[2].pixels = 32;
  bool ok = !chars.empty() && Render(chars, sizes);
  ok = ok && WriteFont(root / "small.fnt", sizes[0], false, false);
  ok = ok && WriteFont(root / "smallb.fnt", sizes[0], false, true);
  ok = ok && WriteFont(root / "middle.fnt", sizes[1], true, false);
  ok = ok && WriteFont(root / "BigFont.fnt", sizes[2], true, false);
  std::error_code ec;
  ok = ok && fs::copy_file(root / "small.fnt", root / "esmall.fnt", fs::copy_options::overwrite_existing, ec);  // the HUD's font
  WriteText(root, "fontconfig.ini",
            "[SmallFont]\r\nPath=small.fnt\r\n"
            "[MiddleFont]\r\nPath=smallb.fnt\r\n"
            "[MiddleExFont]\r\nPath=middle.fnt\r\nAntialiased=1\r\n"
            "[BigFont]\r\nPath=BigFont.fnt\r\nAntialiased=1\r\n");
  return ok;
}

}  // namespace sampledata
