/*
 * Keeps one shared list of display modes, created on first request and filled from an INI file by
 * Load. Instance must be asked again after Free, because the earlier pointer is then dead.
 */
#include "client/src/data/VideoModeTable.h"

#include <cstdio>
#include <cstdlib>

#include "client/src/core/IniFile.h"

namespace {
VideoModeTable* g_videoModes = nullptr;
}

VideoModeTable* VideoModeTable::Instance() {
  if (!g_videoModes) g_videoModes = new VideoModeTable();
  return g_videoModes;
}

void VideoModeTable::Free() {
  delete g_videoModes;
  g_videoModes = nullptr;
}

bool VideoModeTable::Load(const char* file) {
  IniFile* ini = IniFile::Open(file);
  if (!ini) return false;
  modes_.clear();
  if (IniFile::SelectSectionByName(ini, "BlankBmp")) blankPicture_ = IniFile::GetValue(ini, "File", "");
  for (int n = 1;; ++n) {
    char section[32];
    std::snprintf(section, sizeof section, "VideoMode%d", n);
    // The first missing number ends the list, so later sections are not reached.
    if (!IniFile::SelectSectionByName(ini, section)) break;
    VideoMode m;
    m.width = std::atoi(IniFile::GetValue(ini, "Width", "0"));
    m.height = std::atoi(IniFile::GetValue(ini, "Height", "0"));
    m.bits = std::atoi(IniFile::GetValue(ini, "Bits", "16"));
    m.interfacePos = std::atoi(IniFile::GetValue(ini, "InterfacePos", "0")) - 1;
    for (int k = 0; k < 4; ++k) {
      char key[32];
      std::snprintf(key, sizeof key, "VideoScale%d", k);
      // Set before the parse, so an absent or unreadable VideoScale entry means output at the
      // mode's own size.
      m.outputs[k][0] = m.width;
      m.outputs[k][1] = m.height;
      std::sscanf(IniFile::GetValue(ini, key, ""), "%d,%d", &m.outputs[k][0], &m.outputs[k][1]);
    }
    modes_.push_back(m);
  }
  IniFile::Close(ini);
  return true;
}

// The pointer goes into the vector and dies with the next successful Load.
const VideoMode* VideoModeTable::Get(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &modes_[static_cast<size_t>(index)];
}
