// Small helpers shared by the table readers: numbers and texts of the
// current INI section by key or by a numbered key ("Score%d"), text
// appended with a format, and a whole data file handed to a parser.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct IniFile;

int IniInt(IniFile* ini, const char* key, const char* defaultValue);
int IniIntf(IniFile* ini, const char* format, int n, const char* defaultValue);
const char* IniTextf(IniFile* ini, const char* format, int n, const char* defaultValue);
// The number the current section's name reads as (0 for none).
int IniSectionNumber(IniFile* ini);

void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reads the whole file (loose or packed) and runs parse over its bytes;
// false, and parse not run, when the file is found nowhere.
template <class Parse>
bool ParseDataFile(const char* path, Parse&& parse);

uint8_t* ReadDataFile(const char* path, size_t* size);
void FreeDataFile(uint8_t* data);

template <class Parse>
bool ParseDataFile(const char* path, Parse&& parse) {
  size_t size = 0;
  uint8_t* data = ReadDataFile(path, &size);
  if (!data) return false;
  parse(data, size);
  FreeDataFile(data);
  return true;
}
