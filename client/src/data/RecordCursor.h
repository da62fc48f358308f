// A bounded little-endian reader over the bytes of a record file. Every read
// checks the bytes left; the first read past the end marks the cursor failed
// and gives zeros, so a caller tests `ok()` once after a whole record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

class RecordCursor {
 public:
  RecordCursor(const uint8_t* data, size_t size, size_t pos = 0) : data_(data), size_(size), pos_(pos) {
    if (pos_ > size_) failed_ = true;
  }

  bool ok() const { return !failed_; }
  size_t pos() const { return pos_; }
  size_t left() const { return failed_ ? 0 : size_ - pos_; }
  bool atEnd() const { return failed_ || pos_ >= size_; }

  uint8_t U8() {
    uint8_t v = 0;
    Bytes(&v, 1);
    return v;
  }
  uint16_t U16() {
    uint8_t b[2] = {};
    Bytes(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  uint32_t U32() {
    uint8_t b[4] = {};
    Bytes(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  // Copies n bytes (zeros past the end).
  void Bytes(void* out, size_t n) {
    if (failed_ || size_ - pos_ < n) {
      failed_ = true;
      if (out && n) std::memset(out, 0, n);
      return;
    }
    if (out && n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
  }
  void Skip(size_t n) { Bytes(nullptr, n); }
  // A zero-ended text: a new MemAlloc copy; null (and failed) when no zero
  // byte ends it inside the data.
  char* Text();
  // A zero-ended text inside a fixed field of n bytes (cut at n - 1).
  void FixedText(char* out, size_t n);

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_;
  bool failed_ = false;
};
