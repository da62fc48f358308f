/*
 * Reads numbers and texts from the selected INI section, formats text onto a string and hands out
 * whole data files. The numbered readers build their key first and then use the same lookup.
 */
#include "client/src/data/TableText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "client/src/core/FileSystem.h"
#include "client/src/core/IniFile.h"

int IniInt(IniFile* ini, const char* key, const char* defaultValue) {
  return std::atoi(IniFile::GetValue(ini, key, defaultValue));
}

const char* IniTextf(IniFile* ini, const char* format, int n, const char* defaultValue) {
  char key[64];
  std::snprintf(key, sizeof key, format, n);
  return IniFile::GetValue(ini, key, defaultValue);
}

int IniIntf(IniFile* ini, const char* format, int n, const char* defaultValue) {
  return std::atoi(IniTextf(ini, format, n, defaultValue));
}

int IniSectionNumber(IniFile* ini) { return std::atoi(ini->sectionName ? ini->sectionName : ""); }

// Measures the text in a first pass over a copied argument list, since a va_list cannot be walked
// twice, then writes it in place.
void AppendFormat(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n > 0) {
    size_t at = out.size();
    // The extra byte is for vsnprintf's terminator and is cut off again below.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(&out[at], static_cast<size_t>(n) + 1, format, args);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(args);
}

uint8_t* ReadDataFile(const char* path, size_t* size) { return ReadWholeFile(path, size, true); }

void FreeDataFile(uint8_t* data) { FreeFileData(data); }
