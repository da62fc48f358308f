// MPEG audio through the decoder stream: the first byte picks the options
// (bit 0 float samples, bits 1-2 rate shift, bits 3-4 output channels), the
// rest is the source. Reads everything, then seeks and reads again.
// fuzz-links: client_media
#include <cstdint>
#include <vector>

#include "client/src/media/Mp3AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);  // exactly the input, for the sanitizer
  if (bytes.empty()) return 0;
  MemoryDataStream source;
  if (source.Attach(bytes.data(), static_cast<int64_t>(bytes.size()), 0) != 0) return 0;
  Mp3AudioDecoder decoder;
  int rate = 0;
  bool stereo = false;
  if (decoder.Open(&source, &rate, &stereo, !(options & 1), (options >> 1) & 3, (options >> 3) & 3) != 0) return 0;
  uint8_t out[4096];
  int64_t total = 0;
  while (decoder.Read(out, sizeof out) > 0) total += 1;
  const int64_t length = decoder.Control(4, nullptr, 0);
  decoder.Seek(length / 3);
  decoder.Read(out, sizeof out);
  decoder.Seek(0);
  decoder.Peek(out, 100);
  return total < 0;
}
