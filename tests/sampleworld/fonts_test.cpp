// The sample fonts drawn by the client against FreeType's own bitmaps of
// the same characters: a glyph shows every pixel FreeType draws, inside its
// advance and its line; and every character of every text the client or
// the sample can show has a glyph.
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/render/Font.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/BuiltProgram.h"
#include "tools/textcheck/Literals.h"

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
      if (!ch || ch == 0x3000 || !FT_Get_Char_Index(face_, ch)) return;
      int advance = 0;
      if (FreeTypeInk(face_, f.storedPixels, ch, &advance).count != DrawnInk(font, text).count) cut.push_back(text);
    };
    for (int c = 33; c < 127; ++c) check(Gbk(c, 0));
    // The GBK block, every sixth row and column (all of it takes a while).
    for (int lead = 0x81; lead <= 0xFE; lead += 6)
      for (int trail = 0x40; trail <= 0xFE; trail += 6) check(Gbk(lead, trail));
    EXPECT_TRUE(cut.empty()) << f.file << ": " << cut.size() << " cut, the first " << (cut.empty() ? "" : cut[0]);
  }
}

// The texts the client or the sample can show, by where they come from: the
// literals of the client's, the sample writer's and the peer's sources
// (UTF-8 compiled to GBK, escapes as the bytes they stand for), and the text
// files the sample writes (tables, "Interface.IFP" with the forms' captions,
// scripts), loose or in "data.pak".
class GameTexts {
 public:
  GameTexts() {
    toGbk_ = iconv_open("GBK", "UTF-8");
    toUtf8_ = iconv_open("UTF-8", "GBK");
  }
  ~GameTexts() {
    iconv_close(toGbk_);
    iconv_close(toUtf8_);
  }

  void AddSources(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path root = testsupport::SourceFolder();
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root / folder))
      if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h")) files.push_back(e.path());
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      const std::string source((std::istreambuf_iterator<char>(in)), {});
      const std::string name = fs::relative(file, root).string();
      for (const textcheck::Literal& l : textcheck::FindLiterals(source)) {
        if (!l.prefix.empty()) continue;  // u8"", L"" and the like are no game text
        const std::string where = name + ":" + std::to_string(l.line);
        Add(textcheck::LiteralBytes(l, [&](const std::string& run) { return Gbk(run, where); }), where);
      }
    }
  }

  // Every text file of the written folder and of its pack: a file without
  // a zero byte (the record files hold their names among zeros, and those
  // names come from the writer's literals).
  void AddWrittenFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    int texts = 0;
    auto add = [&](const std::string& bytes, const std::string& where) {
      if (bytes.find('\0') != std::string::npos) return;
      Add(bytes, where);
      ++texts;
    };
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) {
        std::ifstream in(e.path(), std::ios::binary);
        add(std::string((std::istreambuf_iterator<char>(in)), {}), fs::relative(e.path(), folder).string());
      }
    PackFile* pack = OpenPack((folder + "/data.pak").c_str(), false);
    ASSERT_NE(pack, nullptr);
    for (int f = 0; f < pack->folders->count; ++f) {
      const auto* dir = static_cast<PackFolder*>(pack->folders->items[f]);
      for (int k = 0; k < dir->entries->count; ++k) {
        const auto* entry = static_cast<PackEntry*>(dir->entries->items[k]);
        std::string bytes(entry->unpackedSize, '\0');
        ASSERT_EQ(ReadPackEntry(entry, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), false), bytes.size());
        add(bytes, std::string("data.pak: ") + dir->name + "\\" + entry->name);
      }
    }
    ClosePack(pack);
    EXPECT_GT(texts, 50) << "the tables, forms and scripts";
  }

  // Each character (a GBK code: lead byte x 256 + trail byte) with the first
  // place it was found.
  const std::map<uint16_t, std::string>& Characters() const { return characters_; }
  // Texts that are not GBK.
  const std::vector<std::string>& Faults() const { return faults_; }

  std::string Utf8(uint16_t code) {
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}, out[8] = {};
    char* ip = in;
    char* op = out;
    size_t il = 2, ol = sizeof out - 1;
    iconv(toUtf8_, nullptr, nullptr, nullptr, nullptr);
    return iconv(toUtf8_, &ip, &il, &op, &ol) == static_cast<size_t>(-1) ? "?" : out;
  }

 private:
  // The double-byte characters of a GBK text, walked as the client draws it.
  void Add(const std::string& gbk, const std::string& where) {
    for (size_t i = 0; i < gbk.size(); ++i) {
      const auto lead = static_cast<unsigned char>(gbk[i]);
      if (lead < 0x80) continue;
      if (lead == 0x80 || lead == 0xFF || i + 1 == gbk.size()) {
        faults_.push_back(where + ": a lone byte " + std::to_string(lead));
        continue;
      }
      characters_.emplace(static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(gbk[++i])), where);
    }
  }
  std::string Gbk(const std::string& utf8, const std::string& where) {
    std::string out(utf8.size() * 2 + 1, '\0');
    char* ip = const_cast<char*>(utf8.data());
    char* op = out.data();
    size_t il = utf8.size(), ol = out.size();
    iconv(toGbk_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(toGbk_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) faults_.push_back(where + ": not GBK");
    out.resize(out.size() - ol);
    return out;
  }

  iconv_t toGbk_, toUtf8_;
  std::map<uint16_t, std::string> characters_;
  std::vector<std::string> faults_;
};

// The check reads the peer's texts from \x escapes and the client's from
// UTF-8 between them; u8"" and L"" are no game text.
TEST(GameTextLiterals, AreTheBytesTheCompilerMakes) {
  const std::string source =
      "f(\"\\xD1\\xDD\\xCA\\xBE\");  // \"not\" a literal\n"
      "g(\"a\\tb\\\\\\\"\\101\", 'x', 1'000);\n"
      "h(u8\"\xE4\xB8\xAD\", LR\"y(\"q\")y\");\n"
      "k(\"\xE4\xB8\xAD\\xA1\\xA3\");\n";
  const std::vector<textcheck::Literal> found = textcheck::FindLiterals(source);
  const struct {
    int line;
    std::string prefix;
    bool raw;
    std::string bytes;
  } kWant[] = {{1, "", false, "\xD1\xDD\xCA\xBE"}, {2, "", false, "a\tb\\\"A"}, {2, "", false, "x"},
               {3, "u8", false, "<\xE4\xB8\xAD>"},   {3, "L", true, "\"q\""},       {4, "", false, "<\xE4\xB8\xAD>\xA1\xA3"}};
  ASSERT_EQ(found.size(), std::size(kWant));
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(found[i].line, kWant[i].line);
    EXPECT_EQ(found[i].prefix, kWant[i].prefix);
    EXPECT_EQ(found[i].raw, kWant[i].raw);
    // Plain source text is handed to the conversion; escapes are bytes already.
    const auto mark = [](const std::string& run) { return run.find('\xE4') == std::string::npos ? run : "<" + run + ">"; };
    EXPECT_EQ(textcheck::LiteralBytes(found[i], mark), kWant[i].bytes);
  }
}

// "沒有所需鉴定符。" was drawn without its first character and the mail's
// "刪除" without its second: the fonts drew only GB2312's part of GBK.
TEST_F(SampleFonts, EveryCharacterOfEveryTextHasAGlyph) {
  GameTexts texts;
  for (const char* folder : {"client", "tools/sampledata", "tools/gamepeer"}) texts.AddSources(folder);
  texts.AddWrittenFolder(dir_->path());
  EXPECT_TRUE(texts.Faults().empty()) << texts.Faults().size() << " texts, the first " << texts.Faults()[0];
  ASSERT_GT(texts.Characters().size(), 1000u);
  std::map<uint16_t, std::string> missing;  // each character, the fonts without it
  rendertest::Screen screen(kScreen, kScreen);
  for (const char* file : {"small.fnt", "smallb.fnt", "esmall.fnt", "middle.fnt", "BigFont.fnt"}) {
    Font* font = Stored(file);
    ASSERT_NE(font, nullptr) << file;
    Font::SetColor(font, 255, 255, 255);
    for (const auto& [code, where] : texts.Characters()) {
      if (code == 0xA1A1) continue;  // the ideographic space has no ink
      for (int y = 0; y < kScreen; ++y) std::fill_n(screen.bitmap()->rows[y], kScreen, 0);
      DrawText(font, kPen, kPen, 0, "%c%c", code >> 8, code & 0xFF);
      bool ink = false;
      for (int y = 0; y < kScreen && !ink; ++y)
        ink = std::any_of(screen.bitmap()->rows[y], screen.bitmap()->rows[y] + kScreen, [](uint16_t p) { return p != 0; });
      if (!ink) missing[code] += std::string(" ") + file;
    }
  }
  std::string list;
  for (const auto& [code, fonts] : missing)
    list += "\n  " + texts.Utf8(code) + " (" + texts.Characters().at(code) + ") in" + fonts;
  EXPECT_TRUE(missing.empty()) << missing.size() << " characters without a glyph:" << list;
}

}  // namespace
