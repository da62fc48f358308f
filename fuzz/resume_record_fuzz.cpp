// The resume record at the end of a temporary download file.
// fuzz-links: launcher_download
#include <cstddef>
#include <cstdint>
#include <vector>

#include "launcher/download/DownloadModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t count = 0;
  std::vector<DownloadRange> ranges;
  if (ParseResumeRecord(data, size, &count, &ranges)) {
    int64_t fileSize = static_cast<int64_t>(size) - 4 - 12 * static_cast<int64_t>(count);
    ResumeRangesFit(ranges, fileSize);
  }
  return 0;
}
