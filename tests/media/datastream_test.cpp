// Byte and bit streams over memory, files and windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "client/src/media/DataStream.h"
#include "tests/support/TempDir.h"

namespace {

// A readable stream that cannot seek: a memory stream seen through a window
// whose base has lost its seekable flag is awkward, so a tiny source.
class PipeStream : public DataStream {
 public:
  // The size is taken from the member because the parameter has been moved from by then. Leaving
  // kSeekable out of the flags is what sends the window and bit tests down the non-seekable path.
  explicit PipeStream(std::string bytes) : bytes_(std::move(bytes)) { Reset(kOpen | kReadable, bytes_.size()); }

 protected:
  // Copies at most what is left: with 6 bytes, at_ at 4 and n of 8, take is min(8, 2) = 2, and the
  // next call returns 0 for the end. n must not be negative, since take is cast to size_t for the
  // copy.
  int64_t RawRead(void* out, int64_t n) override {
    int64_t take = std::min<int64_t>(n, static_cast<int64_t>(bytes_.size()) - at_);
    std::memcpy(out, bytes_.data() + at_, static_cast<size_t>(take));
    at_ += take;
    return take;
  }

 private:
  std::string bytes_;
  int64_t at_ = 0;
};

// Each row is a self-contained lambda. A failed ASSERT returns from its lambda only, so the
// remaining rows still run.
TEST(DataStream, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"short read fills with the fill byte and sets the read error",
       [] {
         uint8_t src[2] = {1, 2};
         MemoryDataStream m;
         ASSERT_EQ(0, m.Attach(src, 2, 0));
         EXPECT_EQ(-1, m.Control(21, nullptr, 0xAA));
         uint8_t out[3] = {0, 0, 0};
         // The count covers real bytes only, yet the whole buffer is written: 2 is returned and
         // out[2] holds the fill byte set above.
         EXPECT_EQ(2, m.Read(out, 3));
         EXPECT_EQ(1, out[0]);
         EXPECT_EQ(2, out[1]);
         EXPECT_EQ(0xAA, out[2]);
         EXPECT_EQ(1, m.Control(10, nullptr, 0));  // read and cleared
         // Must follow the call with 10: both look at the read error, and 0 here shows that the
         // first call cleared it.
         EXPECT_EQ(0, m.Control(9, nullptr, 0));
         EXPECT_EQ(1, m.Control(2, nullptr, 0));  // at the end
       }},
      {"bit fields in both orders, seekable and not",
       [] {
         for (bool msb : {true, false}) {
           // 0xB4 is 1011 0100. From the high end the first two triples are 101 and 101, so 5 and
           // 5; from the low end they are 100 and 110, so 4 and 6.
           uint8_t src[1] = {0xB4};
           MemoryDataStream m;
           ASSERT_EQ(0, m.Attach(src, 1, 0));
           m.Control(23, nullptr, msb);
           PipeStream p(std::string(1, '\xB4'));
           p.Control(23, nullptr, msb);
           // The casts give both list elements one type, without which the braced list could not
           // be deduced.
           for (DataStream* s : {static_cast<DataStream*>(&m), static_cast<DataStream*>(&p)}) {
             EXPECT_EQ(msb ? 5u : 4u, s->PeekBits(3));
             EXPECT_EQ(msb ? 5u : 4u, s->ReadBits(3));
             EXPECT_EQ(msb ? 5u : 6u, s->ReadBits(3));
             EXPECT_EQ(0, s->Control(9, nullptr, 0));
           }
           EXPECT_EQ(0, m.Control(0, nullptr, 0));  // the partial byte stays in the stream
           // Six of the eight bits are used; aligning drops the last two and moves the position
           // from 0 to 1.
           m.AlignToByte();
           EXPECT_EQ(1, m.Control(0, nullptr, 0));
         }
       }},
      {"window on a non-seekable parent must start where the parent is",
       [] {
         PipeStream p("abcdef");
         WindowDataStream w;
         // The parent stands at 0 and cannot move to 2, so opening fails; the same window object
         // can be opened again afterwards.
         EXPECT_EQ(-1, w.Open(&p, 2, 3));
         // A null buffer discards the bytes and brings the parent to offset 2, where the window is
         // to begin.
         p.Read(nullptr, 2);
         ASSERT_EQ(0, w.Open(&p, 2, 3));
         EXPECT_FALSE(w.flags() & DataStream::kSeekable);
         char out[8] = {};
         EXPECT_EQ(3, w.Read(out, 8));
         // Comparing as a C string relies on out[3] still being zero after the short read.
         EXPECT_STREQ("cde", out);
       }},
      {"window on a seekable parent clamps and reads its own range",
       [] {
         char src[] = "0123456789";
         MemoryDataStream m;
         ASSERT_EQ(0, m.Attach(src, 10, MemoryDataStream::kWritableOption));
         WindowDataStream w;
         // Starting at 7 in a 10-byte parent leaves 3 bytes, so the requested 100 becomes 3.
         // Window offset 1 is then parent offset 8, and offset 2 is src[9].
         ASSERT_EQ(0, w.Open(&m, 7, 100));
         EXPECT_EQ(3, w.Control(4, nullptr, 0));
         EXPECT_EQ(1, w.Seek(1));
         EXPECT_EQ('8', w.ReadU8());
         EXPECT_EQ(2, w.Seek(2));
         EXPECT_TRUE(w.WriteU8('X'));
         EXPECT_FALSE(w.WriteU8('Y'));  // never past the window
         EXPECT_EQ('X', src[9]);
       }},
      {"growable stream written past its end fills the gap with zeros",
       [] {
         // The buffer comes from malloc and is passed by address with its size, so both can change
         // as the stream grows. The test reads them again only after Close. The 7s tell old bytes
         // apart from the zeroed gap.
         uint8_t* buf = static_cast<uint8_t*>(std::malloc(10));
         std::memset(buf, 7, 10);
         size_t size = 10;
         MemoryDataStream m;
         ASSERT_EQ(0, m.AttachGrowable(&buf, &size, 16));
         // Unlike the file stream below, which clamps, a growable stream accepts a position beyond
         // its end; the write at 100 then makes the size 101.
         EXPECT_EQ(100, m.Seek(100));
         EXPECT_TRUE(m.WriteU8(0x55));
         EXPECT_EQ(101, m.Control(4, nullptr, 0));
         m.Close();
         ASSERT_EQ(101u, size);
         EXPECT_EQ(7, buf[9]);
         for (int i = 10; i < 100; ++i) ASSERT_EQ(0, buf[i]) << i;
         EXPECT_EQ(0x55, buf[100]);
         std::free(buf);
       }},
      {"fixed memory stream cuts writes at its end",
       [] {
         uint8_t src[3] = {};
         MemoryDataStream m;
         ASSERT_EQ(0, m.Attach(src, 3, MemoryDataStream::kWritableOption));
         m.Seek(1);
         // Only two of the four bytes fit from offset 1. The write reports failure, but 01 and 02
         // stay stored.
         EXPECT_FALSE(m.WriteU32BE(0x01020304));
         EXPECT_EQ(1, m.Control(11, nullptr, 0));
         EXPECT_EQ(1, src[1]);
         EXPECT_EQ(2, src[2]);
       }},
      {"typed values, strings and bit writes round-trip",
       [] {
         uint8_t* buf = nullptr;
         size_t size = 0;
         MemoryDataStream m;
         ASSERT_EQ(0, m.AttachGrowable(&buf, &size, 0));
         EXPECT_TRUE(m.WriteU16LE(0x1234));
         EXPECT_TRUE(m.WriteU32BE(0xA1B2C3D4));
         // The string's end has to be stored too: the second ReadString below must stop after "cd"
         // and leave the bit byte unread.
         EXPECT_TRUE(m.WriteString("ab,cd", true));
         m.Control(27, nullptr, 1);  // pad with ones
         EXPECT_TRUE(m.WriteBits(0x5, 3));
         // Three bits do not fill a byte, so the flush has to complete it before the seek moves
         // away.
         EXPECT_TRUE(m.FlushBits());
         m.Seek(0);
         // Peeking leaves the position alone, so the next read sees the same bytes 34 12 in the
         // other order.
         EXPECT_EQ(0x1234, m.PeekU16LE());
         EXPECT_EQ(0x3412, m.ReadU16BE());
         EXPECT_EQ(0xA1B2C3D4u, m.ReadU32BE());
         char text[8];
         EXPECT_EQ(1, m.ReadString(text, 8, ','));
         EXPECT_STREQ("ab", text);
         EXPECT_EQ(1, m.ReadString(text, 8));
         EXPECT_STREQ("cd", text);
         EXPECT_EQ(0xBF, m.ReadU8());  // 101 then five fill bits
         EXPECT_EQ(0, m.ReadU32LE());  // missing bytes read as 0
         m.Close();
         std::free(buf);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
}

TEST(DataStream, FileStreamSeeksClampAndTruncatesOnClose) {
  testsupport::TempDir dir;
  dir.Write("Music/track.bin", "0123456789");
  FileDataStream f;
  EXPECT_EQ(-1, f.Open("music\\missing.bin", 2));
  ASSERT_EQ(0, f.Open("MUSIC\\Track.bin", 2));  // found in any letter case
  // Seeks return the position reached: -10 clamps to 0, 50 clamps to the size 10, and -6 from the
  // end gives 10 - 6 = 4.
  EXPECT_EQ(0, f.Seek(-10));
  EXPECT_EQ(10, f.Seek(50));
  EXPECT_EQ(4, f.SeekFromEnd(-6));
  EXPECT_EQ('4', f.ReadU8());
  EXPECT_EQ(0, f.Control(36, nullptr, 1));  // not resizable
  f.Close();

  ASSERT_EQ(0, f.Open("Music\\track.bin", 3));
  // Writing "ab" at 4 leaves the position at 6, and closing cuts the file there, dropping "6789".
  f.Seek(4);
  EXPECT_TRUE(f.WriteString("ab", false));
  EXPECT_EQ(1, f.Control(36, nullptr, 1));
  f.Close();
  EXPECT_EQ("0123ab", dir.Read("Music/track.bin"));

  ASSERT_EQ(0, f.Open("new.bin", 1 | 12));
  EXPECT_EQ(-1, FileDataStream().Open("new.bin", 1 | 12));  // only when new
  // The value wraps at 256, which does not matter because only the length is checked.
  for (int i = 0; i < 1000; ++i) f.WriteU8(static_cast<uint8_t>(i));
  EXPECT_EQ(1000, f.Control(1, nullptr, 0));
  f.Close();
  EXPECT_EQ(1000u, dir.Read("new.bin").size());
}

}  // namespace
