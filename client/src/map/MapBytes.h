// A bounds-checked little-endian reader over the bytes of a map file: every
// read past the end fails and leaves the reader failed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

class MapBytes {
 public:
  MapBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Has(size_t n) const { return ok_ && n <= size_ - pos_; }
  bool Skip(size_t n) {
    if (!Has(n)) return Fail();
    pos_ += n;
    return true;
  }
  bool I32(int32_t* out) {
    if (!Has(4)) return Fail();
    uint32_t v = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
                 static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
    *out = static_cast<int32_t>(v);
    pos_ += 4;
    return true;
  }
  bool U8(uint8_t* out) {
    if (!Has(1)) return Fail();
    *out = data_[pos_++];
    return true;
  }
  // A fixed-size text field; the copy is always terminated.
  bool Text(char* out, size_t field) {
    if (!Has(field)) return Fail();
    size_t n = 0;
    while (n < field && data_[pos_ + n]) ++n;
    std::memcpy(out, data_ + pos_, n);
    out[n] = 0;
    pos_ += field;
    return true;
  }
  // A record count: refused when negative or when count records of `record`
  // bytes do not fit in what is left.
  bool Count(int32_t* out, size_t record) {
    if (!I32(out)) return false;
    if (*out < 0 || static_cast<uint64_t>(*out) * record > size_ - pos_) return Fail();
    return true;
  }
  size_t position() const { return pos_; }
  bool ok() const { return ok_; }

 private:
  bool Fail() {
    ok_ = false;
    return false;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};
