// Writes seeds that reach the deep paths of the fuzz harnesses: sprites of
// every version with and without palettes and the version tag, alpha runs,
// shared and separate rows, compiled sprites; packs of the three tags with
// several folders; packed streams; patches. Run after a format writer
// changes:  fuzz_seeds fuzz/corpus
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/formats/pack/LzariEncoder.h"
#include "tools/formats/pack/LzssEncoder.h"
#include "tools/formats/pack/PackWriter.h"
#include "tools/formats/patch/PatchWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace fs = std::filesystem;
using spritewriter::RowItem;

namespace {

fs::path g_root;

// Sorts seeds by harness: harness "pack" and name "x" give pack/gen_x below g_root, which main
// sets first. A file already there under that name is replaced.
void Write(const std::string& harness, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(g_root / harness);
  std::ofstream out(g_root / harness / ("gen_" + name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A small frame with skips, opaque runs and alpha runs; indexes for 8 and 9.
spritewriter::Frame MixedFrame(bool indexes, int seed) {
  // The hot spot moves with seed. No row goes past the nine pixels of width: the first covers 1 +
  // 3 + 2 + 1 = 7, the last 3 + 6 = 9.
  spritewriter::Frame f{9, 4, 2 + seed, 3, {}};
  // seed shifts every value: px(1) with seed 3 is index 4 or colour 2657, so rows with pixels
  // encode differently for seeds 0 and 3.
  auto px = [&](uint16_t v) -> uint16_t { return indexes ? static_cast<uint16_t>((v + seed) & 0xFF) : static_cast<uint16_t>(v * 2654 + seed); };
  f.rows.push_back({RowItem::Skip(1), RowItem::Run({px(1), px(2), px(3)}), RowItem::Skip(2), RowItem::Run({px(4)}, 100)});
  // Alpha 255 still makes an alpha run, as the encoder takes only negative alpha for opaque; the
  // opaque run follows with no skip between.
  f.rows.push_back({RowItem::Run({px(5), px(6)}, 255), RowItem::Run({px(7)})});
  f.rows.push_back({});  // an empty row
  f.rows.push_back({RowItem::Skip(3), RowItem::Run({px(8), px(9), px(10), px(11), px(12), px(13)}, 31)});
  return f;
}

// A wide frame: runs longer than one code holds.
spritewriter::Frame LongFrame(bool indexes) {
  spritewriter::Frame f{150, 2, 0, 0, {}};
  std::vector<uint16_t> run(140);
  for (size_t i = 0; i < run.size(); ++i) run[i] = static_cast<uint16_t>(indexes ? i & 0xFF : i * 461);
  // With 8-bit codes the 140 pixels split into 64, 64 and 12, and the skip of 130 below into 127
  // and 3; 16-bit codes hold each in one piece.
  f.rows.push_back({RowItem::Skip(5), RowItem::Run(run)});
  f.rows.push_back({RowItem::Skip(130), RowItem::Run({run.begin(), run.begin() + 12}, 77)});
  return f;
}

void Sprites() {
  // The loops yield ten combinations: four for version 1 and two each for 2, 8 and 9.
  for (int version : {1, 2, 8, 9}) {
    const bool indexes = version >= 8;
    for (bool tag : {true, false}) {
      for (bool share : {true, false}) {
        if (!tag && version != 1) continue;  // without the tag a file is read as version 1
        spritewriter::SpriteFile s;
        s.version = version;
        s.versionTag = tag;
        s.shareRows = share;
        // The first two frames are equal, so with sharing on the second adds no row data; the
        // third has only its empty row in common with them.
        s.frames = {MixedFrame(indexes, 0), MixedFrame(indexes, 0), MixedFrame(indexes, 3), LongFrame(indexes)};
        if (indexes) {
          std::array<uint16_t, 256> p{};
          for (int i = 0; i < 256; ++i) p[i] = static_cast<uint16_t>(i * 257);
          s.palettes = {p, p};
        }
        std::string name = "v" + std::to_string(version) + (tag ? "" : "_untagged") + (share ? "_shared" : "_apart");
        Write("sprite", name + ".spr", spritewriter::Encode(s));
        if (indexes && share) {
          s.palettes.clear();  // a palette block that counts none
          Write("sprite", name + "_nopalette.spr", spritewriter::Encode(s));
        }
      }
    }
  }
  // Compiled sprites: span data, frame records (width, height, hot spot as
  // 16 bits, data offset, row lengths), the record table, the count.
  std::vector<uint8_t> c;
  const std::vector<std::vector<uint8_t>> rows = {{1, 3, 2, 1}, {0, 9}, {}, {255, 3, 4}};
  for (const auto& r : rows) c.insert(c.end(), r.begin(), r.end());
  // Taken before the record is appended: the rows add up to 4 + 2 + 0 + 3 = 9 bytes, so the record
  // starts at offset 9.
  const uint32_t record = static_cast<uint32_t>(c.size());
  auto put16 = [&](unsigned v) { c.push_back(v & 0xFF), c.push_back((v >> 8) & 0xFF); };
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  put16(300), put16(4), put16(2), put16(1);
  put32(0);
  // One byte per length, so a row here can't be longer than 255 bytes.
  for (const auto& r : rows) c.push_back(static_cast<uint8_t>(r.size()));
  put32(record);
  put32(1);
  Write("sprite", "compiled_spans.sprc", c);
}

void Packs() {
  std::string text;
  // Forty lines of 30 bytes with only seven different numbers make 1200 bytes of repetitive input.
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i % 7) + " of some repeated text\r\n";
  for (const char* tag : {"pKLs", "pKLa", "pKLo"}) {
    packfmt::PackWriter w(tag);
    w.Add("Data\\Interface\\form.ifp", text);
    w.Add("Data\\Interface\\b.txt", "short");
    w.Add("Data\\Sound\\s.wav", std::vector<uint8_t>(300, 7), true);
    w.Add("Data\\empty.bin", std::vector<uint8_t>{});
    w.Add("top.ini", "[Main]\r\nx=1\r\n");
    w.Add("Data\\Map\\0001\\m.dat", text + text);
    Write("pack", std::string(tag) + "_folders", w.Build());
  }
  // SetDamage gets a pack of its own, so the three above are built without it.
  packfmt::PackWriter d("pKLs");
  d.Add("Data\\a.txt", text);
  d.Add("Data\\b\\c.txt", "x");
  d.SetDamage(packfmt::PackDamage::kEntryOutside);
  Write("pack", "pKLs_entry_outside", d.Build());
}

void Streams() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "abcabcabd" + std::to_string(i % 5);
  const std::vector<uint8_t> plain(text.begin(), text.end());
  auto withSize = [](size_t size, const std::vector<uint8_t>& stream) {
    // The size goes in front, low byte first and cut to 16 bits: 600 becomes 58 02 in hex.
    std::vector<uint8_t> out = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)};
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
  };
  Write("lzss", "text", withSize(plain.size(), LzssEncode(plain.data(), plain.size())));
  // The prefix says 200 bytes while the stream was made from 600, so the stated output ends before
  // the data does.
  Write("lzss", "text_short_output", withSize(plain.size() / 3, LzssEncode(plain.data(), plain.size())));
  Write("lzari", "text", withSize(plain.size(), LzariEncode(plain.data(), plain.size())));
  Write("lzari", "text_short_output", withSize(plain.size() / 3, LzariEncode(plain.data(), plain.size())));
  // The seeds for this harness go in without the size prefix.
  Write("lzari_patch", "text", LzariEncode(plain.data(), plain.size()));
  std::vector<uint8_t> binary(2000);
  // Only the low byte is kept: i = 100 gives 10000 >> 3 = 1250, stored as 226.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>((i * i) >> 3);
  Write("lzari_patch", "binary", LzariEncode(binary.data(), binary.size()));
  Write("lzari_patch", "patch_file", MakePatchFile(binary.data(), binary.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is needed; otherwise no seed is written and the exit code is 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  g_root = argv[1];
  Sprites();
  Packs();
  Streams();
  return 0;
}
