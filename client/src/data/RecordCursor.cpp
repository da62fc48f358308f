/*
 * Copies texts out of record bytes, either up to their zero byte or from a fixed-width field, and
 * leaves the cursor behind the whole text or field.
 */
#include "client/src/data/RecordCursor.h"

#include "client/src/core/PtrArray.h"

char* RecordCursor::Text() {
  if (failed_) return nullptr;
  const void* end = std::memchr(data_ + pos_, 0, size_ - pos_);
  if (!end) {
    failed_ = true;
    return nullptr;
  }
  size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - (data_ + pos_));
  char* text = static_cast<char*>(MemAlloc(n + 1));
  if (text) std::memcpy(text, data_ + pos_, n);
  pos_ += n + 1;
  return text;
}

void RecordCursor::FixedText(char* out, size_t n) {
  Bytes(out, n);
  if (n) out[n - 1] = 0;
}
