#include "client/src/windows/hud/SystemConfig.h"


#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/ServiceCalls.h"
#include "client/src/core/Stage.h"
#include "client/src/data/VideoModeConfig.h"
#include "client/src/player/Character.h"
#include "client/src/render/Display.h"
#include "platform/fs/path.h"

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
    intoLineWithoutState = std::atoi(IniFile::GetValue(ini, "IntoLineWithoutState", "0")) != 0;
    std::snprintf(warehouseDefaultPassword, sizeof warehouseDefaultPassword, "%s",
                  IniFile::GetValue(ini, "WarehouseDefaultPassword", "580917"));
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
  VideoModeConfig* modes = VideoModeConfig::Instance();
  if (!modes) return false;  // the tables are not made yet
  const VideoMode* mode = modes->Get(videoModeIndex);
  if (!mode) mode = modes->Get(0);
  if (!mode) return false;
  modes->current = *mode;
  int kind = windowModeIndex == 1 ? kDisplayFullScreen : kDisplayWindowed;
  int outW = kind == kDisplayFullScreen ? mode->scales[0][0] : 0;
  int outH = kind == kDisplayFullScreen ? mode->scales[0][1] : 0;
  return InitDisplay(mode->width, mode->height, mode->bits, kind, outW, outH, 1, g_blankPicture);
}

void SystemConfig::ToggleWindowMode() {
  RecordServiceCall("SystemConfig::ToggleWindowMode");
  int previous = windowModeIndex;
  windowModeIndex = windowModeIndex == 0 ? 1 : 0;
  if (ApplyVideoMode(videoModeIndex, windowModeIndex)) {
    Save(false);
    return;
  }
  windowModeIndex = previous;
  ApplyVideoMode(videoModeIndex, windowModeIndex);
}

namespace {
// The character the flags belong to: the player record's id, 0 without one.
int FlagCharacter() { return g_character ? g_character->id : 0; }
std::string CharacterFile(int id) { return "config\\CFG_" + std::to_string(id) + ".ini"; }
}  // namespace

void SystemConfig::LoadEventFlags() {
  int id = FlagCharacter();
  if (flagsCharacter_ == id) return;
  flagsCharacter_ = id;
  eventFlags_.clear();
  IniFile* ini = IniFile::Open(CharacterFile(id).c_str());
  if (!ini) return;
  if (IniFile::SelectSectionByName(ini, "FLAG")) {
    for (int i = 0; i < ini->entryCount; ++i) {
      const char* key = IniFile::GetKeyAt(ini, i, "");
      if (plat::fs::CompareNoCaseN(key, "event", 5) != 0) continue;
      char* end = nullptr;
      long flag = std::strtol(key + 5, &end, 10);
      if (end == key + 5 || *end || flag < INT32_MIN || flag > INT32_MAX) continue;  // a bad line is skipped
      int value = static_cast<int>(std::strtol(IniFile::GetValueAt(ini, i, "0"), nullptr, 10));
      bool known = false;
      for (EventFlag& f : eventFlags_)
        if (f.flag == flag) known = true;
      if (!known) eventFlags_.push_back({static_cast<int>(flag), value});
    }
  }
  IniFile::Close(ini);
}

void SystemConfig::SaveEventFlags() const {
  plat::fs::MakeDirectory("config");
  FILE* file = plat::fs::OpenFile(CharacterFile(flagsCharacter_), "w");
  if (!file) return;
  std::fputs("[FLAG]\r\n", file);
  for (const EventFlag& f : eventFlags_) std::fprintf(file, "event%d=%d\r\n", f.flag, f.value);
  std::fclose(file);
}

int SystemConfig::GetEventFlag(int flag) {
  LoadEventFlags();
  for (const EventFlag& f : eventFlags_)
    if (f.flag == flag) return f.value;
  return 0;
}

void SystemConfig::SetEventFlag(int flag, int value) {
  LoadEventFlags();
  for (EventFlag& f : eventFlags_) {
    if (f.flag == flag) {
      f.value = value;
      SaveEventFlags();
      return;
    }
  }
  eventFlags_.push_back({flag, value});
  SaveEventFlags();
}

bool SystemConfig::AddEventFlag(int flag) {
  SetEventFlag(flag, GetEventFlag(flag) + 1);
  return true;
}
