// The settings of "config\CFG.ini".
#pragma once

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
};

// Copies the mode into the settings and makes the display; false when the
// display cannot be made.
bool ApplyVideoMode(int videoModeIndex, int windowModeIndex);
