// Our own 32-bit drawing surface for skinned windows: pixels 0x00RRGGBB,
// the bitwise raster operations of the desktop's bit-block transfer
// (copy, AND, OR, XOR), monochrome masks as pure black and white pixels,
// pattern fills, window regions made of rectangles and text through Pango.
// Nothing here needs a display.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

using Color = uint32_t;  // 0x00RRGGBB
constexpr Color Rgb(int r, int g, int b) {
  return (static_cast<Color>(r & 0xFF) << 16) | (static_cast<Color>(g & 0xFF) << 8) | static_cast<Color>(b & 0xFF);
}
constexpr Color kWhite = 0xFFFFFF;
constexpr Color kBlack = 0x000000;
// What a read outside the surface answers: equal to no colour.
constexpr Color kInvalidColor = 0xFFFFFFFFu;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  static Rect Xywh(int x, int y, int w, int h) { return Rect{x, y, x + w, y + h}; }
  Rect Intersect(const Rect& o) const;
  Rect Union(const Rect& o) const;
  Rect Offset(int dx, int dy) const { return Rect{left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const Rect&) const = default;
};

enum class Rop { kCopy, kAnd, kPaint /* OR */, kInvert /* XOR */ };

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Color fill = kBlack) { Reset(width, height, fill); }
  void Reset(int width, int height, Color fill = kBlack);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  Color* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const Color* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  uint32_t* data() { return pixels_.data(); }
  const uint32_t* data() const { return pixels_.data(); }
  // kInvalidColor outside the surface.
  Color Pixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);

  void Fill(const Rect& r, Color c);
  // Bit-block transfer of src (sx, sy, w, h) to (dx, dy), clipped to both.
  void Blt(int dx, int dy, int w, int h, const Canvas& src, int sx, int sy, Rop rop);
  // Fills r with src tiled from this surface's origin, combined by rop.
  void FillPattern(const Rect& r, const Canvas& pattern, Rop rop = Rop::kCopy);
  // A monochrome mask of this surface: pixels equal to key become white, all
  // others black.
  Canvas MakeMask(Color key) const;
  // Every pixel inverted (the mask's NOT).
  void Invert();

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

// A window shape: rectangles, each row run added in order.
class Region {
 public:
  void Add(const Rect& r) {
    if (!r.Empty()) rects_.push_back(r);
  }
  bool Contains(int x, int y) const;
  bool Empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }

 private:
  std::vector<Rect> rects_;
};

// The region of the pixels equal to key: for every row y from 0 to the
// height (inclusive) and every run of key pixels found left to right up to
// x = width (inclusive), the rectangle (run start, y, run end, y + 1).
// Pixels outside the bitmap never equal the key.
Region RegionFromMask(const Canvas& bitmap, Color key);

// Reads a BMP file's bytes (1, 4, 8, 24 or 32 bits per pixel, uncompressed,
// bottom-up or top-down). False for anything malformed or truncated.
bool DecodeBmp(const uint8_t* data, size_t size, Canvas* out);
// Loads a BMP file by its game path (resolved like every game file).
bool LoadBmpFile(const std::string& gamePath, Canvas* out);
// The bytes of a 24-bit bottom-up BMP of the canvas (tools and tests).
std::vector<uint8_t> EncodeBmp(const Canvas& canvas);

// DrawText flags (the desktop's values).
enum : uint32_t { kDtLeft = 0, kDtCenter = 1, kDtRight = 2, kDtVCenter = 4, kDtSingleLine = 0x20 };

struct Font {
  std::string family;  // GBK name; the CJK stand-in font follows it in the family list
  int height = 12;               // pixels
};

// Draws GBK text in r with the format flags, transparent background, no
// smoothing (every pixel is either the colour or untouched), clipped to clip
// (the whole canvas when empty).
void DrawText(Canvas& canvas, const std::string& gbk, const Rect& r, uint32_t format, Color color, const Font& font,
              const Rect& clip = Rect{});
// Draws GBK text with its top-left corner at (x, y).
void TextOut(Canvas& canvas, int x, int y, const std::string& gbk, Color color, const Font& font, const Rect& clip = Rect{});
// The size of one line of GBK text.
void TextExtent(const std::string& gbk, const Font& font, int* width, int* height);

}  // namespace plat
