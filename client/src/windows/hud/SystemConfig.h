// The client's settings record: volumes, transparency, zoom, frame rate,
// display mode, chat colours, text switches, effect limits and remembered
// logins in "config\CFG.ini"; the per-character operation settings and event
// counters in "config\CFG_<character id>.ini".
#pragma once
#include <cstdint>
#include <vector>

struct AccountEntry {
  char account[64];  // zero-terminated, at most 63 characters
  char server[16];   // zero-terminated, at most 15 characters
};

struct ConfigFlag {
  int32_t id;
  int32_t value;
};

class SystemConfig {
 public:
  // Reads "config\NewGmFunc.dll" and "config\CFG.ini" into a new record.
  static SystemConfig* Load();
  static SystemConfig* Instance();  // g_systemConfig, loaded on first use
  // Saves "config\CFG.ini" one last time and frees the record.
  static void Free();

  // Rewrites "config\CFG.ini"; withCharacter also the current character's file.
  bool Save(bool withCharacter);
  void LoadCharacter(int id);
  void SaveCharacter(int id);
  // Reads the current character's file unless it is the one read last.
  void LoadCurrentCharacter();
  // Pushes the settings to sound, music, interface and display: stage 3 is
  // the game (the saved video mode), any other the start-up row 3.
  bool Apply(int stage);
  bool SetVideoMode(int index, bool save);
  // Window mode 0 <-> 1, applied and saved when the display takes it.
  void ToggleWindowMode();
  bool SetWindowMode(int mode, bool save);
  bool SetVideoScale(int scale, bool save);
  void RestoreDefaults();
  // The account goes first in the log (once); extra is not used.
  void RememberAccount(const char* account, const char* server, int extra);

  // Per-character event counters ([FLAG] of the character file).
  int GetFlag(int id);
  void SetFlag(int id, int value);
  bool CountFlag(int id);

  // Tells the server the option switch 15 (65/78, 0 or 1).
  static void SendOptionSwitch(int value);

  uint8_t gmCount = 0;  // "CountLm" of "config\NewGmFunc.dll"
  std::vector<AccountEntry> accountLog;  // most recent first
  int soundVolume = 100;
  int musicVolume = 100;
  int interfaceAlpha = 255;
  int mapAlpha = 255;
  int mapZoom = 2;
  int fps = 50;
  uint16_t colors[7] = {};
  uint8_t fontSwitch[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<ConfigFlag> flags;
  int comboSkills[6] = {};
  uint8_t autoRedPos = 75, autoBluePos = 75, petRedPos = 75, petBluePos = 75;
  int autoRedId = 0, autoBlueId = 0, petRedId = 0, petBlueId = 0;
  uint8_t weatherShown = 1;
  int videoModeIndex = 0;
  int videoScaleIndex = 1;
  int windowModeIndex = 0;
  int appliedVideoMode = -1, appliedScale = -1, appliedWindowMode = -1;
  uint8_t remember = 1;
  uint8_t selectSkill = 1;
  uint8_t loadSelfMt = 0, loadOtherMt = 0;
  uint8_t shortcutUpLine = 0;
  int loginTime = 0, adTime = 0;
  int smallestEffectAreaWidth = 200;
  int smallestEffectAreaHeight = 150;
  int maxCntInSmallestEffectArea = 100;
  int maxEffectCnt = 100;
  uint8_t intoLineWithoutState = 0;  // lines marked unavailable may be entered

  // Kept beside the file's keys.
  int autoCast = 0;  // the player's auto-cast flag
  int noPrompt = 0;  // the no-prompt switch: no question box for the ghost state
  char warehouseDefaultPassword[20] = "580917";  // "WarehouseDefaultPassword": told in the deletion prompt

  // The screen the record was read against (the primary display's size).
  int screenWidth = 0, screenHeight = 0;

  // The row on the screen, or the stored one before any is applied.
  int AppliedRow() const { return appliedVideoMode >= 0 ? appliedVideoMode : videoModeIndex; }

 private:
  int loadedCharacter_ = -1;
};

extern SystemConfig* g_systemConfig;

// The display switches of "GblSetting" (0 player names, 1 family line,
// 2 country line, 3 every ground item's name, 4 every monster's name, ...).
constexpr int kOptionSwitchCount = 29;
extern uint8_t g_optionSwitches[kOptionSwitchCount];

// The screen aspect class: 2 for 16:9 and wider, 3 for 16:10, else 1.
int ComputeVideoScale(int width, int height);

// Copies the mode into the settings and makes the display; false when the
// display cannot be made.
bool ApplyVideoMode(int videoModeIndex, int windowModeIndex);
