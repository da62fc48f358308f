// Game text (GBK) in the form of a URL query: every double-byte character
// becomes the percent escapes of its three-byte UTF-8 form (lower-case hex),
// single bytes stay as they are.
#pragma once
#include <cstddef>

// A new array (the text and its NUL), released with delete[].
char* UrlEncodeText(const char* text);

// The two passes, each over n bytes (the terminator included) into a new
// array of exactly the bytes produced.
char* TextToUtf8(const char* text, size_t n);
char* PercentEscapeHighBytes(const char* text, size_t n);
