// INI text (GBK or UTF-16 with its mark): the bytes are written to a file,
// opened and every key and value of every section is walked.
// fuzz-links: client_core
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/ini_fuzz_" + std::to_string(getpid()) + ".ini";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  IniFile* ini = IniFile::Open(path.c_str());
  if (!ini) return 0;
  size_t sum = 0;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    sum += std::strlen(ini->sectionName);
    for (int j = 0; j < ini->entryCount; ++j) {
      const char* key = IniFile::GetKeyAt(ini, j, "");
      sum += std::strlen(key) + std::strlen(IniFile::GetValueAt(ini, j, ""));
      sum += std::strlen(IniFile::GetValue(ini, key, ""));
    }
  }
  IniFile::SelectSectionByName(ini, "Main");
  IniFile::Close(ini);
  unlink(path.c_str());
  return sum == static_cast<size_t>(-1);
}
