/*
 * Flattens an INI file into one lookup table, so that key "b" of section "A" is read as "A_b"
 * without keeping the file open.
 */
#include "client/src/data/IniKeyMap.h"

#include <cstdlib>

#include "client/src/core/IniFile.h"

IniKeyMap::IniKeyMap(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    std::string section = ini->sectionName ? ini->sectionName : "";
    for (int j = 0; j < ini->entryCount; ++j) {
      const char* key = IniFile::GetKeyAt(ini, j, nullptr);
      if (!key) break;
      values_.emplace(section + "_" + key, IniFile::GetValueAt(ini, j, ""));  // the first value stays
    }
  }
  IniFile::Close(ini);
}

int IniKeyMap::GetInt(const char* key, int defaultValue) const {
  auto it = values_.find(key ? key : "");
  // The default covers absent keys only; a value that is present but not numeric yields 0 from
  // atoi.
  return it == values_.end() ? defaultValue : std::atoi(it->second.c_str());
}

void IniKeyMap::Clear() { values_.clear(); }
