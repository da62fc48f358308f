#include "client/src/windows/hud/SystemConfig.h"

#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/Stage.h"
#include "client/src/data/VideoModeTable.h"
#include "client/src/render/Display.h"

namespace {
SystemConfig* g_systemConfig = nullptr;
}  // namespace

uint8_t g_optionSwitches[kOptionSwitchCount] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1,
                                                0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

SystemConfig* SystemConfig::Instance() {
  if (!g_systemConfig) {
    g_systemConfig = new SystemConfig();
    g_systemConfig->Load("config\\CFG.ini");
  }
  return g_systemConfig;
}

void SystemConfig::Free() {
  delete g_systemConfig;
  g_systemConfig = nullptr;
}

bool SystemConfig::Load(const char* file) {
  IniFile* ini = IniFile::Open(file);
  if (!ini) return false;
  if (IniFile::SelectSectionByName(ini, "SYSTEM")) {
    frameRate = std::atoi(IniFile::GetValue(ini, "FrameRate", "50")) == 25 ? 25 : 50;
    soundVolume = std::atoi(IniFile::GetValue(ini, "SoundVolume", "255"));
    musicVolume = std::atoi(IniFile::GetValue(ini, "MusicVolume", "255"));
    videoModeIndex = std::atoi(IniFile::GetValue(ini, "VideoModeIndex", "0"));
    windowModeIndex = std::atoi(IniFile::GetValue(ini, "WindowModeIndex", "0"));
    smallestEffectAreaWidth = std::atoi(IniFile::GetValue(ini, "SmallestEffectAreaWidth", "200"));
    smallestEffectAreaHeight = std::atoi(IniFile::GetValue(ini, "SmallestEffectAreaHeight", "150"));
    maxCntInSmallestEffectArea = std::atoi(IniFile::GetValue(ini, "MaxCntInSmallestEffectArea", "100"));
    maxEffectCnt = std::atoi(IniFile::GetValue(ini, "MaxEffectCnt", "100"));
    if (const char* switches = IniFile::GetValue(ini, "GblSetting", nullptr)) {
      char text[101] = {};
      std::strncpy(text, switches, 100);
      int n = 0;
      for (char* piece = std::strtok(text, "|"); piece && n < kOptionSwitchCount; piece = std::strtok(nullptr, "|"))
        g_optionSwitches[n++] = static_cast<uint8_t>(std::atoi(piece));
    }
  }
  IniFile::Close(ini);
  return true;
}

bool SystemConfig::Apply(int step) {
  if (step == 0) return ApplyVideoMode(videoModeIndex, windowModeIndex);
  return true;
}

bool SystemConfig::Save(bool) { return true; }

bool ApplyVideoMode(int videoModeIndex, int windowModeIndex) {
  const VideoMode* mode = VideoModeTable::Instance()->Get(videoModeIndex);
  if (!mode) mode = VideoModeTable::Instance()->Get(0);
  if (!mode) return false;
  int kind = windowModeIndex == 1 ? kDisplayFullScreen : kDisplayWindowed;
  int outW = kind == kDisplayFullScreen ? mode->outputs[0][0] : 0;
  int outH = kind == kDisplayFullScreen ? mode->outputs[0][1] : 0;
  return InitDisplay(mode->width, mode->height, mode->bits, kind, outW, outH, 1, g_blankPicture);
}
