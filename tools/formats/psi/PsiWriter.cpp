/*
 * Lays an emitter out as 128 bytes of fixed fields followed by its tail, and saves the result.
 * Encode places the fields at set offsets through PutU32 and PutF, and WriteFile makes the parent
 * folder before it opens the file.
 */
#include "tools/formats/psi/PsiWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace psiwriter {
namespace {

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutF(std::vector<uint8_t>& b, size_t at, float f) {
  uint32_t v;
  // The bit pattern is copied, not converted to an integer: 1.0f is stored as 00 00 80 3F.
  std::memcpy(&v, &f, sizeof v);
  PutU32(b, at, v);
}

}  // namespace

std::vector<uint8_t> Encode(const Emitter& e) {
  // Bytes not set below, 0 to 3 and 29 to 31, stay zero.
  std::vector<uint8_t> b(128, 0);
  PutU32(b, 4, static_cast<uint32_t>(e.emission));
  PutF(b, 8, e.lifetime);
  PutF(b, 12, e.lifeMin);
  PutF(b, 16, e.lifeMax);
  PutF(b, 20, e.direction);
  PutF(b, 24, e.spread);
  b[28] = e.relative;
  const float rest[] = {e.speedMin,      e.speedMax,      e.gravityMin,    e.gravityMax,    e.radialMin,
                        e.radialMax,     e.tangentialMin, e.tangentialMax, e.sizeStart,     e.sizeEnd,
                        e.sizeVar,       e.spinStart,     e.spinEnd,       e.spinVar,       e.colourStart[0],
                        e.colourStart[1], e.colourStart[2], e.colourStart[3], e.colourEnd[0], e.colourEnd[1],
                        e.colourEnd[2],  e.colourEnd[3],  e.colourVar,     e.alphaVar};
  // The 24 values end at 32 + 4 * 24 = 128, exactly the size of b; one more would be written past
  // its end.
  for (size_t i = 0; i < sizeof rest / sizeof rest[0]; ++i) PutF(b, 32 + 4 * i, rest[i]);
  b.insert(b.end(), e.tail.begin(), e.tail.end());
  return b;
}

bool WriteFile(const std::string& path, const Emitter& e) {
  std::filesystem::path p(path);
  // A bare file name has no parent folder to make.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary);
  std::vector<uint8_t> bytes = Encode(e);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace psiwriter
