/*
 * Fills the list of display modes from an INI file and answers whether that list can be used. Load
 * replaces the earlier modes once the file opens; Usable and Get then read them.
 */
#include "client/src/data/VideoModeConfig.h"

#include <cstdio>
#include <cstdlib>

#include "client/src/core/IniFile.h"

bool VideoModeConfig::Load(const char* file) {
  IniFile* ini = IniFile::Open(file);
  if (!ini) return false;
  modes.clear();
  blankBmp.clear();
  if (IniFile::SelectSectionByName(ini, "BlankBmp")) blankBmp = IniFile::GetValue(ini, "File", "");
  for (int n = 1;; ++n) {
    char section[32];
    std::snprintf(section, sizeof section, "VideoMode%d", n);
    // Sections must be numbered from 1 without a gap: with VideoMode1 and VideoMode3 present, only
    // the first is read.
    if (!IniFile::SelectSectionByName(ini, section)) break;
    VideoMode m;
    m.width = std::atoi(IniFile::GetValue(ini, "Width", "0"));
    m.height = std::atoi(IniFile::GetValue(ini, "Height", "0"));
    m.bits = std::atoi(IniFile::GetValue(ini, "Bits", "0"));
    for (int k = 0; k < 4; ++k) {
      char key[32];
      std::snprintf(key, sizeof key, "VideoScale%d", k);
      // The mode's own size is the default; a value of "1024" alone replaces just the width, since
      // sscanf leaves unmatched targets untouched.
      m.scales[k][0] = m.width;
      m.scales[k][1] = m.height;
      std::sscanf(IniFile::GetValue(ini, key, ""), "%d,%d", &m.scales[k][0], &m.scales[k][1]);
    }
    m.interfacePos = std::atoi(IniFile::GetValue(ini, "InterfacePos", "0")) - 1;
    modes.push_back(m);
  }
  IniFile::Close(ini);
  return true;
}

// One bad mode or scale rejects the whole list.
bool VideoModeConfig::Usable() const {
  constexpr int kMaxSide = 16384;
  if (modes.empty()) return false;
  for (const VideoMode& m : modes) {
    if (m.width <= 0 || m.width > kMaxSide || m.height <= 0 || m.height > kMaxSide) return false;
    for (const auto& s : m.scales)
      if (s[0] <= 0 || s[0] > kMaxSide || s[1] <= 0 || s[1] > kMaxSide) return false;
  }
  return true;
}

const VideoMode* VideoModeConfig::Get(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &modes[static_cast<size_t>(index)];
}
