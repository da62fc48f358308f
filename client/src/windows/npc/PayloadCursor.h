// A reading position over a message payload. Every read is held to the
// bytes the payload has: a read past the end gives 0 (or no bytes), leaves
// the position where it was and marks the cursor short, so a record cut off
// by the end of a message is never read beyond it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "client/src/net/protocol.h"

struct PayloadCursor {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  bool shortRead = false;

  PayloadCursor() = default;
  PayloadCursor(const uint8_t* bytes, size_t length) : data(bytes), size(bytes ? length : 0) {}

  size_t Left() const { return at < size ? size - at : 0; }
  bool Has(size_t n) const { return Left() >= n; }
  // The next n bytes, moving past them; null (and short) when fewer remain.
  const uint8_t* Take(size_t n) {
    if (!Has(n)) {
      shortRead = true;
      return nullptr;
    }
    const uint8_t* p = data + at;
    at += n;
    return p;
  }
  bool Skip(size_t n) { return Take(n) != nullptr; }
  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return p ? GetU16(p) : 0;
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? GetU32(p) : 0;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // A fixed-width text field: its bytes up to the first NUL, never past the
  // field's width or the payload's end. Moves past the whole field.
  std::string Text(size_t width) {
    size_t n = width < Left() ? width : Left();
    const uint8_t* p = data + at;
    size_t len = 0;
    while (len < n && p[len]) ++len;
    std::string out(reinterpret_cast<const char*>(p), len);
    if (!Take(width)) at = size;
    return out;
  }
  // A cursor over the next n bytes (held to what remains), moving past them.
  PayloadCursor Sub(size_t n) {
    size_t k = n < Left() ? n : Left();
    if (k < n) shortRead = true;
    PayloadCursor c(data + at, k);
    at += k;
    return c;
  }
};
