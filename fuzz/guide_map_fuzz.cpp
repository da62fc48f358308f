// The guide-map file "MiniMap\GuideMap.dat" from outside bytes, every version.
// fuzz-links: client_map
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/src/map/GuideMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<GuideMapRecord> records;
  ParseGuideMapBytes(data, size, &records, nullptr);
  return 0;
}
