// The settings of "config\CFG.ini".
#pragma once
#include <cstdint>

class SystemConfig {
 public:
  static SystemConfig* Instance();  // created and read on first use
  static void Free();
  bool Load(const char* file);
  // Applies the settings for a stage: 0 start-up, 1 logo, 2 login, 3 game.
  bool Apply(int step);
  bool Save(bool withCharacterFile);

  int frameRate = 50;       // 50 or 25
  int soundVolume = 255;
  int musicVolume = 255;
  int videoModeIndex = 0;   // "VideoModeIndex"
  int windowModeIndex = 0;  // "WindowModeIndex"
  // The effect limits of the map.
  int smallestEffectAreaWidth = 200;   // "SmallestEffectAreaWidth"
  int smallestEffectAreaHeight = 150;  // "SmallestEffectAreaHeight"
  int maxCntInSmallestEffectArea = 100;
  int maxEffectCnt = 100;
};

// The display switches of "GblSetting" (0 player names, 1 family line,
// 2 country line, 3 every ground item's name, 4 every monster's name, ...).
constexpr int kOptionSwitchCount = 29;
extern uint8_t g_optionSwitches[kOptionSwitchCount];

// Copies the mode into the settings and makes the display; false when the
// display cannot be made.
bool ApplyVideoMode(int videoModeIndex, int windowModeIndex);
