// Byte and bit streams over files, memory buffers and windows of other
// streams: buffered reading and writing, peeking, seeking, bit fields in
// either bit order, typed integers, strings and numbered controls. A stream
// with a parent forwards every operation to the innermost stream of its chain.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class DataStream {
 public:
  enum Flag : uint32_t { kOpen = 1, kReadable = 2, kWritable = 4, kSeekable = 8, kResizable = 16 };

  DataStream() = default;
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;
  virtual ~DataStream();

  int64_t Read(void* buffer, int64_t n);
  int64_t Peek(void* buffer, int64_t n);
  int64_t Write(const void* buffer, int64_t n);
  int64_t Seek(int64_t position);
  int64_t SeekRelative(int64_t delta);
  int64_t SeekFromEnd(int64_t delta);
  void Close();

  uint32_t ReadBit();
  uint32_t ReadBits(int n);
  uint32_t PeekBit();
  uint32_t PeekBits(int n);
  void SkipBits(int n);
  void AlignToByte();
  bool WriteBit(uint32_t bit);
  bool WriteBits(uint32_t value, int n);
  bool FlushBits();

  uint8_t ReadU8();
  int8_t ReadS8() { return static_cast<int8_t>(ReadU8()); }
  uint16_t ReadU16LE();
  uint16_t ReadU16BE();
  int16_t ReadS16LE() { return static_cast<int16_t>(ReadU16LE()); }
  int16_t ReadS16BE() { return static_cast<int16_t>(ReadU16BE()); }
  uint32_t ReadU32LE();
  uint32_t ReadU32BE();
  int32_t ReadS32LE() { return static_cast<int32_t>(ReadU32LE()); }
  int32_t ReadS32BE() { return static_cast<int32_t>(ReadU32BE()); }
  uint8_t PeekU8();
  uint16_t PeekU16LE();
  uint16_t PeekU16BE();
  uint32_t PeekU32LE();
  uint32_t PeekU32BE();
  bool WriteU8(uint8_t v);
  bool WriteU16LE(uint16_t v);
  bool WriteU16BE(uint16_t v);
  bool WriteU32LE(uint32_t v);
  bool WriteU32BE(uint32_t v);
  bool WriteString(std::string_view text, bool withNul);
  // At most n - 1 characters up to the delimiter (consumed, not stored),
  // NUL-terminated; 1 when the delimiter was met.
  int ReadString(char* out, int n, char delimiter);
  int ReadString(char* out, int n) { return ReadString(out, n, '\0'); }

  virtual int64_t Control(int code, void* pointer, int64_t value);

  uint32_t flags() const { return Inner()->flags_; }
  DataStream* parent() const { return parent_; }
  void SetParent(DataStream* parent, bool owns) {
    parent_ = parent;
    ownsParent_ = owns;
  }

 protected:
  virtual int RawClose() { return 0; }
  virtual int64_t RawRead(void*, int64_t) { return 0; }
  virtual int64_t RawPeek(void*, int64_t) { return 0; }
  virtual int64_t RawWrite(const void*, int64_t) { return 0; }
  virtual int64_t RawSeek(int64_t) { return 0; }

  // Opened kinds start from here.
  void Reset(uint32_t flags, int64_t size);

  uint32_t flags_ = 0;
  int64_t position_ = 0;
  int64_t writePosition_ = 0;
  int64_t size_ = 0;
  bool truncateOnClose_ = false;
  // What a seek on this stream answers when it cannot seek: its position,
  // or 0 (a decoder over a source that cannot seek).
  bool unseekableAnswersZero_ = false;

 private:
  DataStream* Inner();
  const DataStream* Inner() const;
  bool Seekable() const { return (flags_ & kSeekable) != 0; }
  int64_t ReadDirect(uint8_t* out, int64_t n);
  int64_t FillReadBuffer(int64_t want);
  bool StoreWrites(bool all);
  void DropReadBuffer();
  int64_t PeekBytes(uint8_t* out, int64_t n);
  uint32_t NextBit();
  int64_t WriteDirect(const uint8_t* in, int64_t n);

  std::vector<uint8_t> readBuf_ = std::vector<uint8_t>(256);
  int64_t filled_ = 0;
  int64_t index_ = 0;
  int64_t bufferPosition_ = 0;
  std::vector<uint8_t> writeBuf_ = std::vector<uint8_t>(256);
  int64_t pending_ = 0;
  int bitIndex_ = 0;
  uint8_t bitByte_ = 0;
  bool writeMsbFirst_ = true;
  int writeBitCount_ = 0;
  uint8_t writeBitByte_ = 0;
  uint8_t bitFill_ = 0;
  int32_t fillByte_ = -1;
  bool readError_ = false;
  bool writeError_ = false;
  DataStream* parent_ = nullptr;
  bool ownsParent_ = false;
  bool readMsbFirst_ = true;
};

// A window [start, start + length) of a parent stream.
class WindowDataStream : public DataStream {
 public:
  ~WindowDataStream() override { Close(); }
  int Open(DataStream* parent, int64_t start, int64_t length);

 protected:
  int RawClose() override;
  int64_t RawRead(void* buffer, int64_t n) override;
  int64_t RawWrite(const void* buffer, int64_t n) override;
  int64_t RawSeek(int64_t position) override;

 private:
  DataStream* base_ = nullptr;
  int64_t start_ = 0;
  int64_t offset_ = 0;  // of the base's own position within the window
};

// A file opened through the game path resolver. Mode bits 0-1: 0 read,
// 1 write (at the end), 2 read with seeking, 3 read and write; bits 2-3:
// 0 must exist, 4 create when missing, 8 create and truncate, 12 only new.
class FileDataStream : public DataStream {
 public:
  ~FileDataStream() override { Close(); }
  int Open(std::string_view path, int mode);
  int64_t Control(int code, void* pointer, int64_t value) override;

 protected:
  int RawClose() override;
  int64_t RawRead(void* buffer, int64_t n) override;
  int64_t RawWrite(const void* buffer, int64_t n) override;
  int64_t RawSeek(int64_t position) override;

 private:
  int file_ = -1;
  int64_t filePosition_ = 0;
};

// A caller's buffer, fixed or growing. Attach options: bit 1 writable,
// bit 2 free the buffer (malloc'd) on close.
class MemoryDataStream : public DataStream {
 public:
  enum Option { kWritableOption = 2, kFreeOnClose = 4 };
  ~MemoryDataStream() override { Close(); }
  int Attach(void* buffer, int64_t size, int options);
  // Readable, writable, seekable and resizable over a malloc'd buffer that
  // grows (by the needed size plus growth, zero-filled) and is handed back
  // through the caller's pointer and size.
  int AttachGrowable(uint8_t** buffer, size_t* size, size_t growth);
  int64_t Control(int code, void* pointer, int64_t value) override;

 protected:
  int RawClose() override;
  int64_t RawRead(void* buffer, int64_t n) override;
  int64_t RawWrite(const void* buffer, int64_t n) override;
  int64_t RawSeek(int64_t position) override;

 private:
  uint8_t* data_ = nullptr;
  int64_t capacity_ = 0;
  int64_t at_ = 0;
  bool freeOnClose_ = false;
  uint8_t** callerBuffer_ = nullptr;
  size_t* callerSize_ = nullptr;
  size_t growth_ = 0;
};
