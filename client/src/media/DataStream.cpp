/*
 * Reads and writes bytes, bits, numbers and strings over a few raw operations that the window,
 * file and memory streams supply. Calls go to the innermost stream of a parent chain, then through
 * the buffers to RawRead, RawWrite and RawSeek. A seekable stream has one position for both
 * directions, and its read buffer is a cache of the bytes at bufferPosition_. An unseekable one
 * reads on from index_ and gathers writes in writeBuf_, with pending_ bytes waiting. Opening ends
 * in Reset, and Close stores what still waits before the raw close.
 */
#include "client/src/media/DataStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/fs/file.h"

namespace {
constexpr int64_t kSkipStep = 256;

// Bit `index` of a byte, counted from the top or the bottom.
uint32_t BitOf(uint8_t byte, int index, bool msbFirst) {
  // Index 0 of 0x80 is 1 counted from the top and 0 counted from the bottom.
  return msbFirst ? (byte >> (7 - index)) & 1u : (byte >> index) & 1u;
}

// Adds the i-th bit read to a field: shifted in from the bottom when the
// first bit is the most significant, else placed at position i.
uint32_t AddBit(uint32_t value, uint32_t bit, int i, bool msbFirst) {
  // The bits 1, 0, 1, 1 give 1011 = 11 when the first is the most significant, else 1 + 4 + 8 =
  // 13.
  return msbFirst ? (value << 1) | bit : value | (bit << i);
}
}  // namespace

// Nothing is flushed here; waiting writes are stored by Close.
DataStream::~DataStream() {
  if (parent_ && ownsParent_) delete parent_;
}

// The stream at the end of the parent chain holds the real position, buffers and flags, so the
// public methods forward to it.
DataStream* DataStream::Inner() {
  DataStream* s = this;
  while (s->parent_) s = s->parent_;
  return s;
}

const DataStream* DataStream::Inner() const {
  const DataStream* s = this;
  while (s->parent_) s = s->parent_;
  return s;
}

// Buffer sizes, the fill byte and the bit orders are not touched, so these settings outlast a
// reopening. Zeroing filled_ makes old buffer contents unreachable.
void DataStream::Reset(uint32_t flags, int64_t size) {
  flags_ = flags;
  size_ = size;
  position_ = writePosition_ = 0;
  filled_ = index_ = bufferPosition_ = pending_ = 0;
  bitIndex_ = writeBitCount_ = 0;
  bitByte_ = writeBitByte_ = 0;
  readError_ = writeError_ = false;
  truncateOnClose_ = false;
}

// ---- bytes ----

int64_t DataStream::ReadDirect(uint8_t* out, int64_t n) {
  int64_t done = 0;
  if (Seekable()) {
    while (done < n) {
      // With a 64-byte buffer filled from 0, reading 10 bytes at position 60 takes 4 from it,
      // refills at 64 and takes the other 6.
      if (position_ >= bufferPosition_ && position_ < bufferPosition_ + filled_) {
        int64_t from = position_ - bufferPosition_;
        int64_t take = std::min(n - done, filled_ - from);
        std::memcpy(out + done, readBuf_.data() + from, static_cast<size_t>(take));
        done += take;
        position_ += take;
        continue;
      }
      // The raw cursor stands after the last raw transfer, which need not be position_.
      RawSeek(position_);
      int64_t rest = n - done;
      // A request at least as large as the buffer goes straight to the caller's memory. This also
      // covers an empty buffer, which could not be refilled. One raw read settles it, even when it
      // comes back short.
      if (rest >= static_cast<int64_t>(readBuf_.size())) {
        int64_t got = std::max<int64_t>(0, RawRead(out + done, rest));
        done += got;
        position_ += got;
        break;
      }
      filled_ = std::max<int64_t>(0, RawRead(readBuf_.data(), static_cast<int64_t>(readBuf_.size())));
      bufferPosition_ = position_;
      if (filled_ == 0) break;
    }
    return done;
  }
  while (done < n) {
    // Without seeking, bytes are used strictly in order, so a cursor into the buffer is enough and
    // position_ just counts what was handed out.
    if (index_ < filled_) {
      int64_t take = std::min(n - done, filled_ - index_);
      std::memcpy(out + done, readBuf_.data() + index_, static_cast<size_t>(take));
      index_ += take;
      done += take;
      continue;
    }
    int64_t rest = n - done;
    if (rest >= static_cast<int64_t>(readBuf_.size())) {
      done += std::max<int64_t>(0, RawRead(out + done, rest));
      break;
    }
    index_ = 0;
    filled_ = std::max<int64_t>(0, RawRead(readBuf_.data(), static_cast<int64_t>(readBuf_.size())));
    if (filled_ == 0) break;
  }
  position_ += done;
  return done;
}

// A null buffer reads and throws away n bytes. The result counts real bytes only: a short read
// raises readError_ even when the fill byte pads the rest of the caller's buffer.
int64_t DataStream::Read(void* buffer, int64_t n) {
  DataStream* s = Inner();
  if (s != this) return s->Read(buffer, n);
  if (!(flags_ & kReadable) || n < 1) return 0;
  int64_t got = 0;
  if (!buffer) {
    uint8_t skip[kSkipStep];
    while (got < n) {
      int64_t step = std::min(kSkipStep, n - got);
      int64_t r = ReadDirect(skip, step);
      got += r;
      if (r < step) break;
    }
  } else {
    got = ReadDirect(static_cast<uint8_t*>(buffer), n);
    if (got < n && fillByte_ >= 0) {
      std::memset(static_cast<uint8_t*>(buffer) + got, fillByte_, static_cast<size_t>(n - got));
    }
  }
  if (got < n) readError_ = true;
  return got;
}

// Gathers at least `want` unread bytes without using them up, as far as the buffer's size and the
// source allow. With 64 bytes, index_ 60 and want 8, the last 4 move to the front and up to 60
// more are read behind them. The result may be more or less than asked for.
int64_t DataStream::FillReadBuffer(int64_t want) {
  if (filled_ - index_ >= want || readBuf_.empty()) return filled_ - index_;
  if (index_ > 0) {
    std::memmove(readBuf_.data(), readBuf_.data() + index_, static_cast<size_t>(filled_ - index_));
    filled_ -= index_;
    index_ = 0;
  }
  while (filled_ < want && filled_ < static_cast<int64_t>(readBuf_.size())) {
    int64_t got = RawRead(readBuf_.data() + filled_, static_cast<int64_t>(readBuf_.size()) - filled_);
    if (got <= 0) break;
    filled_ += got;
  }
  return filled_ - index_;
}

// Three ways to look ahead: a seekable stream reads and puts its position back, an unbuffered one
// asks RawPeek, and a buffered one tops up its buffer and leaves index_ alone. In the last case a
// peek cannot reach further than the buffer's size.
int64_t DataStream::PeekBytes(uint8_t* out, int64_t n) {
  int64_t got;
  if (Seekable()) {
    const int64_t at = position_;
    const bool error = readError_;
    got = ReadDirect(out, n);
    position_ = at;
    readError_ = error;
  } else if (readBuf_.empty()) {
    got = std::max<int64_t>(0, RawPeek(out, n));
  } else {
    got = std::min(n, FillReadBuffer(n));
    std::memcpy(out, readBuf_.data() + index_, static_cast<size_t>(got));
  }
  if (got < n && fillByte_ >= 0) std::memset(out + got, fillByte_, static_cast<size_t>(n - got));
  return got;
}

int64_t DataStream::Peek(void* buffer, int64_t n) {
  DataStream* s = Inner();
  if (s != this) return s->Peek(buffer, n);
  if (!(flags_ & kReadable) || n < 1 || !buffer) return 0;
  return PeekBytes(static_cast<uint8_t*>(buffer), n);
}

int64_t DataStream::WriteDirect(const uint8_t* in, int64_t n) {
  if (Seekable()) {
    // The cached bytes may be the ones about to be overwritten, so a later read has to fetch them
    // anew.
    DropReadBuffer();
    RawSeek(position_);
    int64_t put = std::max<int64_t>(0, RawWrite(in, n));
    position_ += put;
    if (position_ > size_) size_ = position_;
    return put;
  }
  if (writeBuf_.empty()) {
    int64_t put = std::max<int64_t>(0, RawWrite(in, n));
    writePosition_ += put;
    return put;
  }
  int64_t done = 0;
  while (done < n) {
    // With an 8-byte buffer and 6 bytes waiting, writing 10 adds 2, stores 8, then leaves the last
    // 8 waiting for the next write or flush.
    if (pending_ == static_cast<int64_t>(writeBuf_.size()) && !StoreWrites(true)) break;
    int64_t take = std::min(n - done, static_cast<int64_t>(writeBuf_.size()) - pending_);
    std::memcpy(writeBuf_.data() + pending_, in + done, static_cast<size_t>(take));
    pending_ += take;
    done += take;
  }
  writePosition_ += done;
  return done;
}

int64_t DataStream::Write(const void* buffer, int64_t n) {
  DataStream* s = Inner();
  if (s != this) return s->Write(buffer, n);
  if (!(flags_ & kWritable) || n < 1 || !buffer) return 0;
  int64_t allowed = n;
  // A stream of fixed size cuts the write at its end: size 100, position 96 and 10 bytes write 4,
  // return 4 and raise writeError_.
  if (Seekable() && !(flags_ & kResizable)) allowed = std::max<int64_t>(0, std::min(n, size_ - position_));
  // For a buffered unseekable stream the count includes bytes that still wait; a later failure to
  // store them shows up in writeError_.
  int64_t put = allowed > 0 ? WriteDirect(static_cast<const uint8_t*>(buffer), allowed) : 0;
  if (put < n) writeError_ = true;
  return put;
}

bool DataStream::StoreWrites(bool /*all*/) {
  if (pending_ == 0) return true;
  int64_t put = std::max<int64_t>(0, RawWrite(writeBuf_.data(), pending_));
  if (put < pending_) {
    writeError_ = true;
    // The unwritten tail moves to the front, so the next attempt goes on from the first byte not
    // yet stored.
    std::memmove(writeBuf_.data(), writeBuf_.data() + put, static_cast<size_t>(pending_ - put));
    pending_ -= put;
    return false;
  }
  pending_ = 0;
  return true;
}

// On an unseekable stream this gives up bytes already taken from the source but not yet read.
void DataStream::DropReadBuffer() {
  filled_ = index_ = 0;
  bufferPosition_ = 0;
}

// The read buffer stays, since ReadDirect checks the position against it. Bit reading starts
// afresh at the top of the new byte, or at the bottom, by the bit order.
int64_t DataStream::Seek(int64_t position) {
  DataStream* s = Inner();
  if (s != this) return s->Seek(position);
  if (!Seekable()) return unseekableAnswersZero_ ? 0 : position_;
  // A resizable stream may be positioned past its end; writing there grows it.
  const int64_t top = (flags_ & kResizable) ? std::numeric_limits<int64_t>::max() / 2 : size_;
  position_ = std::clamp<int64_t>(position, 0, top);
  bitIndex_ = 0;
  return position_;
}

int64_t DataStream::SeekRelative(int64_t delta) {
  DataStream* s = Inner();
  // The innermost stream's position counts, as a forwarding stream does not keep its own up to
  // date. Seek clamps the sum.
  return s->Seek(s->position_ + delta);
}

int64_t DataStream::SeekFromEnd(int64_t delta) {
  DataStream* s = Inner();
  return s->Seek(s->size_ + delta);
}

// With a parent, closing means closing it and letting go of it. Otherwise the order matters:
// FlushBits may put a last byte into the write buffer, so StoreWrites follows it and the raw close
// comes last. When the raw close fails the flags stay set and the stream still counts as open.
void DataStream::Close() {
  if (parent_) {
    parent_->Close();
    if (ownsParent_) delete parent_;
    parent_ = nullptr;
    ownsParent_ = false;
    return;
  }
  if (flags_ == 0) return;
  if (flags_ & kWritable) {
    FlushBits();
    StoreWrites(true);
  }
  if (RawClose() >= 0) {
    flags_ = 0;
    position_ = size_ = 0;
    DropReadBuffer();
    pending_ = 0;
  }
}

// ---- bits ----

uint32_t DataStream::NextBit() {
  uint8_t byte = 0;
  if (Seekable()) {
    if (ReadDirect(&byte, 1) < 1) {
      readError_ = true;
      return 0;
    }
  } else {
    if (bitIndex_ == 0) {
      if (ReadDirect(&bitByte_, 1) < 1) {
        readError_ = true;
        bitByte_ = 0;
        return 0;
      }
    }
    byte = bitByte_;
  }
  const uint32_t bit = BitOf(byte, bitIndex_, readMsbFirst_);
  bitIndex_ = (bitIndex_ + 1) & 7;
  // A seekable stream keeps the partial byte in itself: step back onto it.
  if (Seekable() && bitIndex_ != 0) position_ -= 1;
  return bit;
}

// More than 32 bits are cut to 32. Bits past the end come out as 0 and raise readError_.
uint32_t DataStream::ReadBits(int n) {
  DataStream* s = Inner();
  if (s != this) return s->ReadBits(n);
  if (!(flags_ & kReadable) || n < 1) return 0;
  n = std::min(n, 32);
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    v = AddBit(v, NextBit(), i, readMsbFirst_);
  }
  return v;
}

uint32_t DataStream::ReadBit() { return ReadBits(1); }

uint32_t DataStream::PeekBits(int n) {
  DataStream* s = Inner();
  if (s != this) return s->PeekBits(n);
  if (!(flags_ & kReadable) || n < 1) return 0;
  n = std::min(n, 32);
  // Five bytes are the most needed: 32 bits starting at bit 7 span (7 + 32 + 7) / 8 = 5. Bytes
  // that cannot be peeked stay 0 unless a fill byte is set.
  uint8_t bytes[5] = {};
  const int need = (bitIndex_ + n + 7) / 8;
  // The byte in progress has already left the source, so it comes from bitByte_ and just the
  // following ones are peeked.
  if (!Seekable() && bitIndex_ != 0) {
    bytes[0] = bitByte_;
    if (need > 1) PeekBytes(bytes + 1, need - 1);
  } else {
    PeekBytes(bytes, need);
  }
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const int at = bitIndex_ + i;
    const uint8_t byte = bytes[at / 8];
    v = AddBit(v, BitOf(byte, at % 8, readMsbFirst_), i, readMsbFirst_);
  }
  return v;
}

uint32_t DataStream::PeekBit() { return PeekBits(1); }

void DataStream::SkipBits(int n) {
  DataStream* s = Inner();
  if (s != this) return s->SkipBits(n);
  if (!(flags_ & kReadable)) return;
  // Not limited to 32 as in ReadBits, since no value is put together.
  for (int i = 0; i < n; ++i) NextBit();
}

void DataStream::AlignToByte() {
  DataStream* s = Inner();
  if (s != this) return s->AlignToByte();
  // A seekable stream still stands on the partly read byte and has to step over it; an unseekable
  // one has already taken it.
  if (bitIndex_ != 0 && Seekable()) position_ += 1;
  bitIndex_ = 0;
}

// Takes the low n bits of the value and gathers them in writeBitByte_, which goes out at the
// eighth bit. The value 5 in 3 bits waits as 0xA0 with the most significant bit first, else as
// 0x05.
bool DataStream::WriteBits(uint32_t value, int n) {
  DataStream* s = Inner();
  if (s != this) return s->WriteBits(value, n);
  if (!(flags_ & kWritable) || n < 1) return false;
  n = std::min(n, 32);
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    const uint32_t bit = writeMsbFirst_ ? (value >> (n - 1 - i)) & 1u : (value >> i) & 1u;
    if (writeMsbFirst_) {
      writeBitByte_ |= static_cast<uint8_t>(bit << (7 - writeBitCount_));
    } else {
      writeBitByte_ |= static_cast<uint8_t>(bit << writeBitCount_);
    }
    if (++writeBitCount_ == 8) {
      ok = Write(&writeBitByte_, 1) == 1 && ok;
      writeBitByte_ = 0;
      writeBitCount_ = 0;
    }
  }
  return ok;
}

bool DataStream::WriteBit(uint32_t bit) { return WriteBits(bit & 1u, 1); }

bool DataStream::FlushBits() {
  DataStream* s = Inner();
  if (s != this) return s->FlushBits();
  if (writeBitCount_ == 0) return true;
  // Mask of the bits really written; bitFill_ supplies the others. Three bits 101 from the top
  // with a fill of 0xFF give 0xA0 | 0x1F = 0xBF.
  uint8_t used = writeMsbFirst_ ? static_cast<uint8_t>(0xFF << (8 - writeBitCount_))
                                : static_cast<uint8_t>((1u << writeBitCount_) - 1);
  uint8_t byte = static_cast<uint8_t>((writeBitByte_ & used) | (bitFill_ & ~used));
  writeBitByte_ = 0;
  writeBitCount_ = 0;
  return Write(&byte, 1) == 1;
}

// ---- typed ----

namespace {
// The bytes 34 12 give 0x1234 here and 0x3412 in Be. Shifting makes both independent of the
// machine's byte order.
uint32_t Le(const uint8_t* b, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}
uint32_t Be(const uint8_t* b, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
  return v;
}
}  // namespace

// Defines one typed method, with the return type taken from its declaration. The bytes start at 0,
// so what a short read leaves out counts as 0 unless a fill byte is set. The value alone does not
// show a failure: the Read forms raise readError_, the Peek forms leave it as it was.
#define TYPED_READ(Name, Op, N, Order)          \
  auto DataStream::Name()->decltype(Name()) {   \
    uint8_t b[4] = {};                          \
    Op(b, N);                                   \
    return static_cast<decltype(Name())>(Order(b, N)); \
  }
TYPED_READ(ReadU8, Read, 1, Le)
TYPED_READ(ReadU16LE, Read, 2, Le)
TYPED_READ(ReadU16BE, Read, 2, Be)
TYPED_READ(ReadU32LE, Read, 4, Le)
TYPED_READ(ReadU32BE, Read, 4, Be)
TYPED_READ(PeekU8, Peek, 1, Le)
TYPED_READ(PeekU16LE, Peek, 2, Le)
TYPED_READ(PeekU16BE, Peek, 2, Be)
TYPED_READ(PeekU32LE, Peek, 4, Le)
TYPED_READ(PeekU32BE, Peek, 4, Be)
#undef TYPED_READ

namespace {
// The reverse of Le and Be: 0x1234 is put down as 34 12 by PutLe<2> and as 12 34 by PutBe<2>.
template <int N>
void PutLe(uint8_t* b, uint32_t v) {
  for (int i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
template <int N>
void PutBe(uint8_t* b, uint32_t v) {
  for (int i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(v >> (8 * (N - 1 - i)));
}
}  // namespace

bool DataStream::WriteU8(uint8_t v) { return Write(&v, 1) == 1; }
bool DataStream::WriteU16LE(uint16_t v) {
  uint8_t b[2];
  PutLe<2>(b, v);
  return Write(b, 2) == 2;
}
bool DataStream::WriteU16BE(uint16_t v) {
  uint8_t b[2];
  PutBe<2>(b, v);
  return Write(b, 2) == 2;
}
bool DataStream::WriteU32LE(uint32_t v) {
  uint8_t b[4];
  PutLe<4>(b, v);
  return Write(b, 4) == 4;
}
bool DataStream::WriteU32BE(uint32_t v) {
  uint8_t b[4];
  PutBe<4>(b, v);
  return Write(b, 4) == 4;
}

bool DataStream::WriteString(std::string_view text, bool withNul) {
  bool ok = text.empty() || Write(text.data(), static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size());
  // The NUL is written even after the text fell short, but the answer stays false.
  if (withNul) ok = WriteU8(0) && ok;
  return ok;
}

// Answers 1 only when the delimiter was met; it is used up but not stored. With n = 4, "abcd"
// stores "abc" and leaves "d" for the next call. A delimiter right after those three characters
// stays unread too, and the answer is 0.
int DataStream::ReadString(char* out, int n, char delimiter) {
  if (!out || n < 1) return 0;
  int stored = 0;
  int met = 0;
  while (stored < n - 1) {
    uint8_t c;
    if (Read(&c, 1) < 1) break;
    if (static_cast<char>(c) == delimiter) {
      met = 1;
      break;
    }
    out[stored++] = static_cast<char>(c);
  }
  out[stored] = '\0';
  return met;
}

// ---- controls ----

int64_t DataStream::Control(int code, void* pointer, int64_t value) {
  // Answers requests by number. Several cases pass on to another number, so a change to 15, 31, 49
  // or 50 reaches the codes that call them as well.
  DataStream* s = Inner();
  if (s != this) return s->Control(code, pointer, value);
  const bool seekable = Seekable();
  switch (code) {
    case 0: return position_;
    case 1: return seekable ? position_ : writePosition_;
    case 2:
      if (!(flags_ & kReadable)) return 1;
      // Bytes still waiting in the buffer mean the end is not reached, whatever the source says.
      if (!seekable && index_ < filled_) return 0;
      return Control(49, pointer, value);
    case 3:
      if (!(flags_ & kWritable)) return 1;
      if (!seekable) return Control(50, pointer, value);
      return position_ >= size_ && !(flags_ & kResizable) ? 1 : 0;
    case 4: return size_;
    case 9: return readError_;
    // Hands back the error and clears it in one go; code 12 does the same for writing.
    case 10: {
      bool was = readError_;
      readError_ = false;
      return was;
    }
    case 11: return writeError_;
    case 12: {
      bool was = writeError_;
      writeError_ = false;
      return was;
    }
    case 13:
    case 14: return size_ - position_;
    case 15:
      // Refused while unread bytes wait on an unseekable stream, as a new buffer would lose them.
      // A size of 0 or less turns buffering off.
      if (!seekable && index_ < filled_) return 0;
      StoreWrites(true);
      DropReadBuffer();
      readBuf_.assign(static_cast<size_t>(std::max<int64_t>(0, value)), 0);
      return 1;
    case 16: return static_cast<int64_t>(readBuf_.size());
    case 17:
      if (seekable) {
        // Bytes readable without a raw read: position 70 in a buffer of 64 bytes filled from 64
        // leaves 128 - 70 = 58.
        return position_ >= bufferPosition_ && position_ < bufferPosition_ + filled_
                   ? bufferPosition_ + filled_ - position_
                   : 0;
      }
      return filled_ - index_;
    case 18:
      // Seekable streams write without a buffer, so the request goes to the one buffer they have.
      if (seekable) return Control(15, pointer, value);
      if (!StoreWrites(true)) return 0;
      writeBuf_.assign(static_cast<size_t>(std::max<int64_t>(0, value)), 0);
      return 1;
    case 19: return static_cast<int64_t>(seekable ? readBuf_.size() : writeBuf_.size());
    case 20: return seekable ? position_ - bufferPosition_ : index_;
    case 21: {
      int32_t old = fillByte_;
      // A negative value turns filling off; otherwise the low 8 bits count.
      fillByte_ = value < 0 ? -1 : static_cast<int32_t>(value & 0xFF);
      return old;
    }
    case 22: return fillByte_;
    case 23: readMsbFirst_ = value != 0; return 1;
    case 24: return readMsbFirst_;
    case 25: writeMsbFirst_ = value != 0; return 1;
    case 26: return writeMsbFirst_;
    case 27: bitFill_ = value != 0 ? 0xFF : 0; return 1;
    case 28: return bitFill_;
    case 29:
    case 30:
    case 31: {
      bool ok = StoreWrites(true);
      // Code 29 stores writes and keeps the read buffer; 30 and 31 drop it too.
      if (code != 29) DropReadBuffer();
      return ok;
    }
    case 32:
    case 33: return StoreWrites(code == 33);
    case 34:
      if (seekable) return Control(31, pointer, value);
      // Waiting writes are thrown away here, not stored.
      pending_ = 0;
      return 1;
    case 42:
      AlignToByte();
      DropReadBuffer();
      if (!seekable) flags_ &= ~kReadable;
      return 1;
    case 43: {
      // The started byte has to reach the write buffer before that is stored. When FlushBits
      // fails, StoreWrites is not tried, yet writing ends either way.
      bool ok = FlushBits() && StoreWrites(true);
      flags_ &= ~kWritable;
      return ok;
    }
    case 44: return FlushBits() && StoreWrites(true);
    case 49: return position_ >= size_ ? 1 : 0;
    default: return 0;
  }
}

// ---- window ----

int WindowDataStream::Open(DataStream* parent, int64_t start, int64_t length) {
  // Closing first also means that a refused Open leaves the window closed.
  Close();
  if (!parent || start < 0 || length < 0) return -1;
  const uint32_t pf = parent->flags();
  if (!(pf & kOpen)) return -1;
  if (pf & kSeekable) {
    const int64_t parentSize = parent->Control(4, nullptr, 0);
    // The window is cut to the parent: start 90 and length 20 in 100 bytes leave 10. Without
    // kResizable, later writes cannot grow past that.
    start = std::min(start, parentSize);
    length = std::min(length, parentSize - start);
    Reset(pf & ~kResizable, length);
  } else {
    // A parent that cannot seek cannot be moved to the window, so it has to stand at its start
    // already.
    if (!(pf & kReadable) || parent->Control(0, nullptr, 0) != start) return -1;
    Reset(pf & ~(kSeekable | kResizable), length);
  }
  base_ = parent;
  start_ = start;
  offset_ = 0;
  return 0;
}

int WindowDataStream::RawClose() {
  // The parent is borrowed: it is neither closed nor freed.
  base_ = nullptr;
  return 0;
}

int64_t WindowDataStream::RawRead(void* buffer, int64_t n) {
  if (!base_) return 0;
  n = std::min(n, size_ - offset_);
  if (n <= 0) return 0;
  // Others may have moved the parent since the last call, so it is placed again before each
  // transfer. offset_ is the raw cursor inside the window, kept apart from position_.
  if (base_->flags() & kSeekable) base_->Seek(start_ + offset_);
  int64_t got = base_->Read(buffer, n);
  offset_ += got;
  return got;
}

int64_t WindowDataStream::RawWrite(const void* buffer, int64_t n) {
  if (!base_) return 0;
  n = std::min(n, size_ - offset_);
  if (n <= 0) return 0;
  if (base_->flags() & kSeekable) base_->Seek(start_ + offset_);
  int64_t put = base_->Write(buffer, n);
  offset_ += put;
  return put;
}

int64_t WindowDataStream::RawSeek(int64_t position) {
  offset_ = std::clamp<int64_t>(position, 0, size_);
  return offset_;
}

// ---- file ----

int FileDataStream::Open(std::string_view path, int mode) {
  Close();
  using plat::fs::Access;
  using plat::fs::Create;
  static const Access kAccess[4] = {Access::kRead, Access::kWrite, Access::kRead, Access::kReadWrite};
  static const Create kCreate[4] = {Create::kMustExist, Create::kIfMissing, Create::kTruncate, Create::kOnlyNew};
  static const uint32_t kFlags[4] = {kOpen | kReadable, kOpen | kWritable, kOpen | kReadable | kSeekable,
                                     kOpen | kReadable | kWritable | kSeekable | kResizable};
  // The low two bits of the mode choose access and flags, the next two what happens to the file on
  // opening: mode 7 is read and write (3), created if missing (1).
  const int access = mode & 3;
  int file = plat::fs::OpenHandle(path, kAccess[access], kCreate[(mode >> 2) & 3]);
  if (file < 0) return -1;
  int64_t length = plat::fs::HandleLength(file);
  if (length < 0) {
    plat::fs::CloseFile(file);
    return -1;
  }
  // Write-only access appends: the handle moves to the file's end, while the stream counts its own
  // bytes from 0.
  if (access == 1) {
    filePosition_ = plat::fs::SeekHandle(file, length);
    length = 0;
  } else {
    filePosition_ = 0;
  }
  file_ = file;
  Reset(kFlags[access], length);
  return 0;
}

int FileDataStream::RawClose() {
  if (file_ < 0) return 0;
  // position_ is still valid here because Close clears it after the raw close.
  if (truncateOnClose_) plat::fs::TruncateHandle(file_, static_cast<uint64_t>(position_));
  const bool ok = plat::fs::CloseFileChecked(file_);
  // The handle is given up even when closing failed, so a second Close finds nothing left and
  // succeeds.
  file_ = -1;
  return ok ? 0 : -1;
}

int64_t FileDataStream::RawRead(void* buffer, int64_t n) {
  if (file_ < 0) return 0;
  int64_t got = plat::fs::ReadSome(file_, buffer, static_cast<size_t>(n));
  // filePosition_ follows the handle, which lets RawSeek leave out system calls that would not
  // move it.
  if (got > 0) filePosition_ += got;
  return got;
}

int64_t FileDataStream::RawWrite(const void* buffer, int64_t n) {
  if (file_ < 0) return 0;
  int64_t put = plat::fs::WriteSome(file_, buffer, static_cast<size_t>(n));
  if (put > 0) filePosition_ += put;
  return put;
}

int64_t FileDataStream::RawSeek(int64_t position) {
  if (file_ < 0) return 0;
  if (position != filePosition_) {
    int64_t at = plat::fs::SeekHandle(file_, position);
    if (at >= 0) filePosition_ = at;
  }
  return filePosition_;
}

namespace {
// Code 36 sets the flag and 37 just reads it. A stream that is not resizable keeps it false.
int64_t TruncateControl(bool* flag, uint32_t flags, int code, int64_t value) {
  if (code == 36) {
    *flag = (flags & DataStream::kResizable) && value != 0;
    return *flag;
  }
  return *flag;
}
}  // namespace

int64_t FileDataStream::Control(int code, void* pointer, int64_t value) {
  if (code == 36 || code == 37) return TruncateControl(&truncateOnClose_, flags_, code, value);
  return DataStream::Control(code, pointer, value);
}

// ---- memory ----

int MemoryDataStream::Attach(void* buffer, int64_t size, int options) {
  // The buffer is used in place and its size is fixed. With kFreeOnClose it goes to std::free, so
  // it has to come from malloc or its relatives.
  Close();
  if (!buffer || size < 0) return -1;
  data_ = static_cast<uint8_t*>(buffer);
  capacity_ = size;
  at_ = 0;
  freeOnClose_ = (options & kFreeOnClose) != 0;
  callerBuffer_ = nullptr;
  callerSize_ = nullptr;
  Reset(kOpen | kReadable | kSeekable | ((options & kWritableOption) ? uint32_t{kWritable} : 0u), size);
  return 0;
}

// The buffer will be passed to realloc, so it needs the same origin; null is accepted with size 0.
// The caller's pointer and size have to stay valid until Close, which writes through them.
int MemoryDataStream::AttachGrowable(uint8_t** buffer, size_t* size, size_t growth) {
  Close();
  if (!buffer || !size || (!*buffer && *size > 0)) return -1;
  data_ = *buffer;
  capacity_ = static_cast<int64_t>(*size);
  at_ = 0;
  freeOnClose_ = false;
  callerBuffer_ = buffer;
  callerSize_ = size;
  growth_ = growth;
  Reset(kOpen | kReadable | kWritable | kSeekable | kResizable, capacity_);
  return 0;
}

int MemoryDataStream::RawClose() {
  if (callerBuffer_) {
    // A resizable stream may stand past its end, so truncation takes the smaller of position and
    // size.
    const int64_t final = truncateOnClose_ ? std::min(position_, size_) : size_;
    // Gives back the spare room. At least 1 byte is asked for, because realloc to 0 may free the
    // block; if shrinking fails, the old block remains in use.
    if (auto* p = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(std::max<int64_t>(final, 1))))) {
      data_ = p;
    }
    *callerBuffer_ = data_;
    *callerSize_ = static_cast<size_t>(final);
  } else if (freeOnClose_) {
    std::free(data_);
  }
  data_ = nullptr;
  capacity_ = at_ = 0;
  callerBuffer_ = nullptr;
  callerSize_ = nullptr;
  return 0;
}

int64_t MemoryDataStream::RawRead(void* buffer, int64_t n) {
  // Bounded by size_, not capacity_, so spare room is not read as data. A cursor past the end
  // gives 0.
  const int64_t take = std::max<int64_t>(0, std::min(n, size_ - at_));
  if (take > 0) std::memcpy(buffer, data_ + at_, static_cast<size_t>(take));
  at_ += take;
  return take;
}

int64_t MemoryDataStream::RawWrite(const void* buffer, int64_t n) {
  if (callerBuffer_ && at_ + n > capacity_) {
    // With capacity 100, cursor 100, 10 bytes and growth_ 64 the block becomes 174. Until Close
    // the caller's size is this capacity, spare room included.
    const int64_t grown = at_ + n + static_cast<int64_t>(growth_);
    auto* p = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(grown)));
    if (!p) return 0;
    // Clearing the new room makes a gap left by seeking past the end read as zeros.
    std::memset(p + capacity_, 0, static_cast<size_t>(grown - capacity_));
    data_ = p;
    capacity_ = grown;
    *callerBuffer_ = data_;
    *callerSize_ = static_cast<size_t>(capacity_);
  }
  const int64_t put = std::max<int64_t>(0, std::min(n, capacity_ - at_));
  if (put > 0) std::memcpy(data_ + at_, buffer, static_cast<size_t>(put));
  at_ += put;
  return put;
}

int64_t MemoryDataStream::RawSeek(int64_t position) {
  // No upper limit here: a write beyond the end is what makes a growable buffer grow.
  at_ = std::max<int64_t>(0, position);
  return at_;
}

int64_t MemoryDataStream::Control(int code, void* pointer, int64_t value) {
  if (code == 36 || code == 37) return TruncateControl(&truncateOnClose_, flags_, code, value);
  return DataStream::Control(code, pointer, value);
}
