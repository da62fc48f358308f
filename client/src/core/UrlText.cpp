/*
 * Turns GBK text into URL-ready text in two passes: double-byte characters become three-byte
 * UTF-8, then bytes from 0x80 up become percent escapes. UrlEncodeText frees the array between the
 * passes, while the caller releases the returned one.
 */
#include "client/src/core/UrlText.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/text/codepage.h"

char* TextToUtf8(const char* text, size_t n) {
  std::string out;
  out.reserve(n * 3 / 2 + 1);
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (i + 1 >= n || text[i + 1] == '\0') {
      // A lead byte cut off by the end: it stands alone as "?".
      out += '?';
      ++i;
      continue;
    }
    std::string unit = plat::text::Convert(std::string_view(text + i, 2), plat::text::kCp936, plat::text::kUtf16Le);
    uint32_t u = '?';
    if (unit.size() >= 2) u = static_cast<uint8_t>(unit[0]) | static_cast<uint32_t>(static_cast<uint8_t>(unit[1])) << 8;
    // The three-byte form is used whatever the code: 0xD6D0 converts to 0x4E2D, giving 0xE4 0xB8
    // 0xAD, later escaped as %e4%b8%ad.
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
    i += 2;
  }
  char* result = new char[out.size() ? out.size() : 1];
  std::memcpy(result, out.data(), out.size());
  return result;
}

char* PercentEscapeHighBytes(const char* text, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 3 + 1);
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    for (size_t k = 0; k < 3 && i < n; ++k, ++i) {
      const auto c = static_cast<uint8_t>(text[i]);
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += '\0';
  char* result = new char[out.size()];
  std::memcpy(result, out.data(), out.size());
  return result;
}

char* UrlEncodeText(const char* text) {
  if (!text) text = "";
  // The terminator is counted in, so it goes through the first pass as a single byte and strlen
  // works on the result.
  const size_t n = std::strlen(text) + 1;
  char* utf8 = TextToUtf8(text, n);
  char* escaped = PercentEscapeHighBytes(utf8, std::strlen(utf8) + 1);
  delete[] utf8;
  return escaped;
}
