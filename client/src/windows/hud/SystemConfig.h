// The settings of "config\CFG.ini".
#pragma once
#include <vector>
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
  int autoCast = 0;         // the player's auto-cast flag, kept with the settings
  int noPrompt = 0;
  int32_t adTime = 0;       // "adtime" of the character file: the day's advert mark         // the no-prompt switch: no question box for the ghost state
  bool intoLineWithoutState = false;      // "IntoLineWithoutState": lines without a load may be entered
  char warehouseDefaultPassword[20] = "580917";  // "WarehouseDefaultPassword": told in the deletion prompt

  // Window mode 0 <-> 1, applied; saved when the display takes it, put back
  // when it does not.
  void ToggleWindowMode();

  // The effect limits of the map.
  int smallestEffectAreaWidth = 200;   // "SmallestEffectAreaWidth"
  int smallestEffectAreaHeight = 150;  // "SmallestEffectAreaHeight"
  int maxCntInSmallestEffectArea = 100;
  int maxEffectCnt = 100;

  // Event flags of the character: integer counters kept under [FLAG] of
  // "config\CFG_<character id>.ini" as "event<flag>=<value>" lines, read on
  // first use for a character and written whenever one changes.
  int GetEventFlag(int flag);
  void SetEventFlag(int flag, int value);
  bool AddEventFlag(int flag);

 private:
  void LoadEventFlags();
  void SaveEventFlags() const;
  int flagsCharacter_ = -1;  // whose flags are loaded; -1 none
  struct EventFlag {
    int flag, value;
  };
  std::vector<EventFlag> eventFlags_;
};

// The display switches of "GblSetting" (0 player names, 1 family line,
// 2 country line, 3 every ground item's name, 4 every monster's name, ...).
constexpr int kOptionSwitchCount = 29;
extern uint8_t g_optionSwitches[kOptionSwitchCount];

// Copies the mode into the settings and makes the display; false when the
// display cannot be made.
bool ApplyVideoMode(int videoModeIndex, int windowModeIndex);
