// Code-page conversion at the edges to the desktop. Game text is GBK (code
// page 936) everywhere inside the game.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::text {

enum CodePage : int {
  kCp936 = 936,      // GBK
  kCp950 = 950,      // BIG5
  kUtf16Le = 1200,
  kUtf8 = 65001,
};

// Converts between the code pages above. Characters the target cannot hold
// become "?" (in its encoding); malformed input bytes become "?" too.
std::string Convert(std::string_view bytes, CodePage from, CodePage to);

inline std::string GbkToUtf8(std::string_view s) { return Convert(s, kCp936, kUtf8); }
inline std::string Utf8ToGbk(std::string_view s) { return Convert(s, kUtf8, kCp936); }

// GBK and the desktop's wide (UTF-16) strings.
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view wide);
// False when some bytes name no character (nothing is replaced then).
bool GbkToUtf16Exact(std::string_view gbk, std::u16string* wide);

// Lead byte of a double-byte GBK character (its trail byte must be non-NUL).
inline bool IsLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace plat::text
