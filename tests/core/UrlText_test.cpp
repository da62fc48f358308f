/*
 * Checks the two passes of URL encoding, text to UTF-8 and then escaping of high bytes, both
 * together and one at a time. ASCII passes unchanged, even '&' and '='.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/src/core/UrlText.h"

namespace {

// The returned array belongs to the caller, so it is copied and then released with delete[].
std::string Encode(const char* text) {
  char* out = UrlEncodeText(text);
  std::string s = out;
  delete[] out;
  return s;
}

TEST(UrlText, EncodesDoubleByteCharactersOnly) {
  struct Case {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"a b&c=d?e/f", "a b&c=d?e/f"},
      {"中", "%e4%b8%ad"},
      {"，", "%ef%bc%8c"},
      {"a中b", "a%e4%b8%adb"},
      {"", ""},
      {"x\xD6", "x?"},  // a cut double-byte character
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.text), c.encoded) << c.encoded;
}

TEST(UrlText, PassesKeepTheTerminatorAsAByte) {
  const char text[] = "a中";
  // sizeof counts the terminator, so the output is 1 + 3 + 1 = 5 bytes.
  char* utf8 = TextToUtf8(text, sizeof text);
  EXPECT_EQ(std::string(utf8, 5), std::string("a\xE4\xB8\xAD", 4) + '\0');
  char* escaped = PercentEscapeHighBytes(utf8, 5);
  EXPECT_STREQ(escaped, "a%e4%b8%ad");
  delete[] utf8;
  delete[] escaped;
}

}  // namespace
