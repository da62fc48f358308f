/*
 * Wraps an LZARI stream in a 12-byte header and saves it. The whole file is built in memory before
 * the host file is opened.
 */
#include "tools/formats/patch/PatchWriter.h"

#include <cstdio>

#include "tools/formats/pack/LzariEncoder.h"

namespace {

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// Empty data gives 16 bytes: the header and the four length bytes of the stream.
std::vector<uint8_t> MakePatchFile(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> stream = LzariEncode(data, size);
  std::vector<uint8_t> file = {'p', 'K', 'L', 'a'};
  PutU32(&file, static_cast<uint32_t>(size));
  PutU32(&file, static_cast<uint32_t>(stream.size()));
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

bool WritePatchFile(const std::string& hostPath, const std::string& data) {
  const std::vector<uint8_t> file = MakePatchFile(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // The file is closed even when the write fell short.
  return std::fclose(f) == 0 && ok;
}
