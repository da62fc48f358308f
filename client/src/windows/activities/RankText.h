// Texts the ranking windows read from the server's messages and show.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "client/src/core/helpers.h"

namespace rankings {

// The terminated text at offset of a payload of `length` bytes; a text
// without its terminator ends at the payload's end.
inline std::string TextAt(const uint8_t* body, size_t length, size_t offset) {
  if (!body || offset >= length) return std::string();
  size_t end = offset;
  while (end < length && body[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(body) + offset, end - offset);
}

// At most `limit` bytes of a GBK text, never ending inside a double-byte
// character (a lead byte is 0x81..0xFE and takes the byte after it).
inline std::string CutText(const std::string& text, size_t limit) {
  size_t i = 0;
  while (i < text.size()) {
    size_t step = static_cast<uint8_t>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return text.substr(0, i);
}

// Copies `text` into a fixed field of `size` bytes (terminated), cut whole.
inline void CopyField(char* field, size_t size, const std::string& text) {
  std::string cut = CutText(text, size - 1);
  SafeCopyString(field, cut.c_str(), size);
}

// The value column of the ranking lists: wealth with separators, official
// ranks by title, the rest as a number.
std::string ValueText(int list, int32_t value);

}  // namespace rankings
