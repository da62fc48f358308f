// Compiled sprites: the span coding, the file round trip, the shadow and
// outline draws and the hit test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/src/render/CompiledSprite.h"
#include "client/src/render/Sprite.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tools/formats/sprite/SpriteWriter.h"

using rendertest::Fmt;
using rendertest::Screen;
using rendertest::UseTable;
using spritewriter::RowItem;

namespace {

// Compiles sprites written in memory into a form that keeps only where pixels are, not their
// colours, and checks that form through drawing, hit tests and files. A sprite goes through Encode
// and Load, then CompileSprite; the result can be written, read back and drawn without the sprite.
// The draws depend on the pixel table and on a live Screen, so both are set up first. Sprite and
// compiled sprite are freed separately. The last test covers damaged files and the conversion of
// whole folders.
Sprite* Load(const spritewriter::SpriteFile& file) {
  std::vector<uint8_t> bytes = spritewriter::Encode(file);
  return LoadSpriteFromMemory(bytes.data(), bytes.size(), false);
}

// Rows lie one after another without an index, so the start of row r is found by adding up the
// lengths before it. Both n and r must be in range.
std::vector<uint8_t> RowBytes(const CompiledSprite* c, int n, int r) {
  const CompiledFrame* f = c->frames[n];
  const uint8_t* p = f->data;
  for (int i = 0; i < r; ++i) p += f->rowLengths[i];
  return {p, p + f->rowLengths[r]};
}

TEST(CompiledSprite, SpanCoding) {
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  spritewriter::Frame f{320, 3, 0, 0, {}};
  f.rows.push_back({RowItem::Run({1, 1, 1, 1, 1}), RowItem::Skip(3), RowItem::Run({2, 2})});  // 0x0005 0x8003 0x0002
  f.rows.push_back({RowItem::Skip(300), RowItem::Run({1}, 0)});
  f.rows.push_back({RowItem::Run({1, 1}), RowItem::Run({3}, 128), RowItem::Skip(2)});  // adjacent runs: one span
  file.frames = {f};
  Sprite* s = Load(file);
  CompiledSprite* c = CompileSprite(s);
  ASSERT_NE(c, nullptr);
  // Bytes alternate between pixels to skip and pixels to draw, beginning with a skip. A row that
  // starts with pixels therefore opens with 0: skip 0, draw 5, skip 3, draw 2.
  EXPECT_EQ(RowBytes(c, 0, 0), (std::vector<uint8_t>{0, 5, 3, 2}));
  // A byte holds at most 255, which also says that the count goes on in the next byte: 255 + 45 is
  // the skip of 300.
  EXPECT_EQ(RowBytes(c, 0, 1), (std::vector<uint8_t>{255, 45, 1}));
  // The two runs differ in their second argument but merge into one span of 3, and the skip at the
  // end of the row is not stored.
  EXPECT_EQ(RowBytes(c, 0, 2), (std::vector<uint8_t>{0, 3}));
  FreeCompiledSprite(c);
  FreeSprite(s);
}

TEST(CompiledSprite, FileRoundTripShadowOutlineAndHits) {
  testsupport::TempDir dir;
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  spritewriter::Frame f{6, 2, 1, 0, {}};
  f.rows.push_back({RowItem::Skip(1), RowItem::Run({0xFFFF, 0xF800})});
  f.rows.push_back({RowItem::Run({0x07E0}), RowItem::Skip(3), RowItem::Run({0x001F, 0x001F})});
  file.frames = {f, f};
  Sprite* s = Load(file);
  CompiledSprite* compiled = CompileSprite(s);
  ASSERT_TRUE(WriteCompiledSprite(compiled, "hero.sprc"));
  FreeCompiledSprite(compiled);
  CompiledSprite* c = LoadCompiledSprite("hero.sprc");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->frameCount, 2);
  int w, h;
  GetCompiledFrameSize(c, 1, &w, &h);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 2);
  // Valid frames are 0 and 1; index 2 is one past the end and gives -1.
  GetCompiledFrameHotSpot(c, 2, &w, &h);
  EXPECT_EQ(w, -1);
  Screen screen(10, 2, 0x1234);
  DrawCompiledFrame(c, 0, 3, 0);  // left edge at 2: black whatever the colours
  EXPECT_EQ(screen.Row(0), (std::vector<uint16_t>{0x1234, 0x1234, 0x1234, 0, 0, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234}));
  EXPECT_EQ(screen.Row(1), (std::vector<uint16_t>{0x1234, 0x1234, 0, 0x1234, 0x1234, 0x1234, 0, 0, 0x1234, 0x1234}));
  Screen outline(10, 2, 0);
  // The colour goes to the pixels on either side of the run in columns 3 and 4, that is 2 and 5,
  // and the inside is left untouched.
  DrawCompiledOutline(c, 0, 3, 0, 0xFFFF, 1, 256);
  EXPECT_EQ(outline.Row(0), (std::vector<uint16_t>{0, 0, 0xFFFF, 0, 0, 0xFFFF, 0, 0, 0, 0}));
  // The point is tested against the spans and not the frame's box: column 2 lies inside the box
  // but in a skip, so it misses. Row 5 is below the two rows there are.
  EXPECT_TRUE(CompiledHitTest(c, 0, 3, 0, 3, 0));
  EXPECT_FALSE(CompiledHitTest(c, 0, 3, 0, 2, 0));
  EXPECT_FALSE(CompiledHitTest(c, 0, 3, 0, 3, 5));
  std::vector<uint16_t> r0(6, 7), r1(6, 7);
  uint16_t* rows[2] = {r0.data(), r1.data()};
  // The caller supplies one buffer per row, each as wide as the frame. Spans are written as 0 and
  // skipped pixels keep their 7.
  CompiledFrameToRows(c, 1, rows);
  EXPECT_EQ(r0, (std::vector<uint16_t>{7, 0, 0, 7, 7, 7}));
  EXPECT_EQ(r1, (std::vector<uint16_t>{0, 7, 7, 7, 0, 0}));
  FreeCompiledSprite(c);
  FreeSprite(s);
}

TEST(CompiledSprite, DamagedFilesAreRefusedAndFoldersConverted) {
  testsupport::TempDir dir;
  UseTable(Fmt::k565);
  spritewriter::SpriteFile file;
  file.frames = {spritewriter::Frame{2, 1, 0, 0, {{RowItem::Run({1, 2})}}}};
  Sprite* s = Load(file);
  CompiledSprite* c = CompileSprite(s);
  ASSERT_TRUE(WriteCompiledSprite(c, "a.sprc"));
  FreeCompiledSprite(c);
  FreeSprite(s);
  std::string good = dir.Read("a.sprc");
  // The cuts take one byte, three bytes and all but a single byte, so both a damaged tail and a
  // nearly empty file are tried.
  for (size_t cut : {size_t{1}, size_t{3}, good.size() - 1}) {
    std::string bad = good.substr(0, good.size() - cut);
    EXPECT_EQ(LoadCompiledSpriteFromMemory(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), nullptr)
        << cut;
  }
  std::string lying = good;
  // The length of the file stays right, so only a check of the offset itself can refuse it.
  lying[lying.size() - 8] = static_cast<char>(0x7F);  // the frame record offset
  EXPECT_EQ(LoadCompiledSpriteFromMemory(reinterpret_cast<const uint8_t*>(lying.data()), lying.size()), nullptr);
  std::filesystem::create_directories("art/sub");
  ASSERT_TRUE(spritewriter::WriteFile("art/one.spr", file));
  ASSERT_TRUE(spritewriter::WriteFile("art/sub/two.SPR", file));
  dir.Write("art/readme.txt", "x");
  std::filesystem::create_directories("out");
  // Without recursion only one.spr counts; the text file is passed over, and the subfolder is not
  // entered.
  EXPECT_EQ(CompileSpriteFolder("art\\", "out", false), 1);
  EXPECT_TRUE(dir.Exists("out/one.sprc"));
  // The recursive run converts one.spr again and finds two.SPR whatever the case of its ending. It
  // also has to create out/sub, which the test does not make, and it adds a "c" to the name as it
  // stands.
  EXPECT_EQ(CompileSpriteFolder("art", "out\\", true), 2);
  EXPECT_TRUE(dir.Exists("out/sub/two.SPRc"));
}

}  // namespace
