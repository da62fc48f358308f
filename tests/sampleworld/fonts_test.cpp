// The sample fonts drawn by the client against FreeType's own bitmaps of
// the same characters: a glyph shows every pixel FreeType draws, inside its
// advance and its line.
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/src/render/Font.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/BuiltProgram.h"

namespace {

constexpr const char* kFace = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Ink as a set of rows, cropped to its bounding box.
struct Ink {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::string> rows;  // '#' ink, '.' none
  int count = 0;
};

Ink Crop(int w, int h, const std::vector<bool>& on) {
  Ink ink;
  int minX = w, minY = h, maxX = -1, maxY = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (on[y * w + x]) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        ++ink.count;
      }
  if (maxX < 0) return ink;
  ink.left = minX, ink.top = minY, ink.width = maxX - minX + 1, ink.height = maxY - minY + 1;
  for (int y = minY; y <= maxY; ++y) {
    std::string row;
    for (int x = minX; x <= maxX; ++x) row += on[y * w + x] ? '#' : '.';
    ink.rows.push_back(row);
  }
  return ink;
}

// FreeType's monochrome bitmap of a character at `pixels`, and its advance.
Ink FreeTypeInk(FT_Face face, int pixels, uint32_t ch, int* advance) {
  FT_Set_Pixel_Sizes(face, 0, pixels);
  if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_FORCE_AUTOHINT)) return {};
  const FT_Bitmap& bm = face->glyph->bitmap;
  *advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  std::vector<bool> on(bm.width * bm.rows);
  for (unsigned r = 0; r < bm.rows; ++r)
    for (unsigned c = 0; c < bm.width; ++c) on[r * bm.width + c] = bm.buffer[r * bm.pitch + c / 8] & (0x80 >> (c % 8));
  return Crop(static_cast<int>(bm.width), static_cast<int>(bm.rows), on);
}

// The text drawn by the client at (kPen, kPen), its ink relative to the pen.
constexpr int kPen = 8, kScreen = 96;
Ink DrawnInk(Font* font, const std::string& text) {
  rendertest::Screen screen(kScreen, kScreen);
  Font::SetColor(font, 255, 255, 255);
  DrawText(font, kPen, kPen, 0, "%s", text.c_str());
  std::vector<bool> on(kScreen * kScreen);
  for (int y = 0; y < kScreen; ++y)
    for (int x = 0; x < kScreen; ++x) on[y * kScreen + x] = screen.At(x, y) != 0;
  Ink ink = Crop(kScreen, kScreen, on);
  ink.left -= kPen, ink.top -= kPen;
  return ink;
}

std::string Gbk(uint32_t lead, uint32_t trail) { return trail ? std::string{char(lead), char(trail)} : std::string(1, char(lead)); }

class SampleFonts : public ::testing::Test {
 protected:
  // The whole sample folder is written once (a few seconds of the tool).
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    std::string cmd = std::string(SAMPLEDATA_PROGRAM) + " " + dir_->path() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    rendertest::UseTable(rendertest::Fmt::k565);
    ASSERT_EQ(FT_Init_FreeType(&lib_), 0);
    ASSERT_EQ(FT_New_Face(lib_, kFace, 0, &face_), 0);
    cd_ = iconv_open("UTF-32LE", "GBK");
    ASSERT_NE(cd_, reinterpret_cast<iconv_t>(-1));
  }
  void TearDown() override {
    for (Font* f : fonts_) FreeFont(f);
    iconv_close(cd_);
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  // A font of the folder; its stored bitmaps drawn as they are (antialiased
  // fonts hold them at twice the drawn size).
  Font* Stored(const char* file) {
    std::ifstream in(dir_->path() + "/" + file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Font* font = LoadFontFromMemory(bytes.data(), bytes.size());
    if (font) font->antialiased = 0;
    fonts_.push_back(font);
    return font;
  }
  uint32_t Unicode(const std::string& gbk) {
    char in[2] = {gbk[0], gbk.size() > 1 ? gbk[1] : '\0'};
    uint32_t out = 0;
    char* ip = in;
    char* op = reinterpret_cast<char*>(&out);
    size_t il = gbk.size(), ol = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1) ? 0 : out;
  }

  static testsupport::TempDir* dir_;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  iconv_t cd_{};
  std::vector<Font*> fonts_;
};
testsupport::TempDir* SampleFonts::dir_ = nullptr;

struct FontCase {
  const char* file;
  int storedPixels;  // FreeType's size of the stored bitmaps
};
const FontCase kFonts[] = {{"small.fnt", 12}, {"esmall.fnt", 12}, {"middle.fnt", 28}, {"BigFont.fnt", 32}};

// A "0" lost its right column to a 6-pixel cell and read as "C"; Chinese
// lost its edges the same way.
TEST_F(SampleFonts, ADrawnZeroAndAChineseGlyphAreFreeTypesOwnBitmaps) {
  for (const FontCase& f : kFonts) {
    Font* font = Stored(f.file);
    ASSERT_NE(font, nullptr) << f.file;
    for (const std::string text : {"0", "中", "W", "g"}) {
      SCOPED_TRACE(std::string(f.file) + " " + text);
      int advance = 0;
      Ink want = FreeTypeInk(face_, f.storedPixels, Unicode(text), &advance);
      Ink got = DrawnInk(font, text);
      ASSERT_GT(want.count, 0);
      EXPECT_EQ(got.rows, want.rows);
      EXPECT_GE(got.left, 0) << "ink before the pen";
      EXPECT_GE(MeasureTextWidth(font, "%s", text.c_str()), std::max(advance, got.left + got.width));
      EXPECT_GE(got.top, 0);
      EXPECT_LE(got.top + got.height, FontLineHeight(font)) << "ink below the line";
    }
  }
}

// Every character the fonts hold keeps all of FreeType's pixels.
TEST_F(SampleFonts, NoCharacterOfAnyFontIsCut) {
  for (const FontCase& f : kFonts) {
    Font* font = Stored(f.file);
    ASSERT_NE(font, nullptr) << f.file;
    std::vector<std::string> cut;
    auto check = [&](const std::string& text) {
      uint32_t ch = Unicode(text);
      if (!ch || ch == 0x3000) return;
      int advance = 0;
      if (FreeTypeInk(face_, f.storedPixels, ch, &advance).count != DrawnInk(font, text).count) cut.push_back(text);
    };
    for (int c = 33; c < 127; ++c) check(Gbk(c, 0));
    // The GB2312 block, every fourth row and third column (all of it takes a while).
    for (int lead = 0xA1; lead <= 0xF7; lead += 4)
      for (int trail = 0xA1; trail <= 0xFE; trail += 3) check(Gbk(lead, trail));
    EXPECT_TRUE(cut.empty()) << f.file << ": " << cut.size() << " cut, the first " << (cut.empty() ? "" : cut[0]);
  }
}

}  // namespace
