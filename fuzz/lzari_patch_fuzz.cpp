// The launcher's patch decoder on outside bytes (a packed stream).
// fuzz-links: launcher_app
#include <cstdint>
#include <cstdio>
#include <vector>

#include "launcher/app/Lzari.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> stream(data, data + size);
  std::vector<uint8_t> out(1 << 16);
  LzariDecode(out.data(), out.size(), stream.data(), stream.size());
  return 0;
}
