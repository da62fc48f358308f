// LZARI streams: the first two bytes give the output size (little-endian),
// the rest is the stream. The output buffer is exactly that size.
// fuzz-links: client_core
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/src/core/compress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t outputSize = data[0] | static_cast<size_t>(data[1]) << 8;
  std::vector<uint8_t> stream(data + 2, data + size);  // exactly the input, for the sanitizer
  std::vector<uint8_t> out(outputSize);
  long n = LzariDecode(out.data(), out.size(), stream.data(), stream.size());
  if (n > static_cast<long>(outputSize)) __builtin_trap();
  return 0;
}
