// Start-up parameters, the game window and its state flags, and the logs
// that live for the whole run.
#pragma once
#include <cstdint>

#include "client/src/core/debug_def.h"

namespace plat { class Window; }

// Start-up texts (64-byte fields) and numbers, set before the window exists.
enum AppIndex {
  kAppClassName = 0,
  kAppTitle = 1,
  kAppCloseQuestion = 2,
  kAppCloseCaption = 3,
  kAppRunning = 5,
  kAppInstanceLimit = 6,
  kAppTooManyCopies = 7,
  kAppParentWindow = 8,
  kAppWidth = 9,
  kAppHeight = 10,
  kAppOwnCursor = 11,
};
void SetAppString(int index, const char* text);
const char* GetAppString(int index);
void SetAppInt(int index, int value);
void SetAppFlag(int index, bool value);
// Index 8: the window the game is embedded in; accepted before the game window exists.
void SetParentWindow(int index, plat::Window* window);

extern int g_instanceLimit;
extern int g_screenWidth;   // 800
extern int g_screenHeight;  // 600

struct GameWindowState {
  plat::Window* window = nullptr;
  plat::Window* parent = nullptr;
  bool focus = true;      // keyboard focus: sound plays only with it
  bool active = true;     // frames are drawn only while it holds
  bool minimized = false;
  bool hidden = false;
  bool covered = false;
  bool ownCursor = true;  // the game draws its own cursor

  void RecomputeActive() { active = !hidden && !minimized && !covered; }
};
extern GameWindowState g_window;

extern LogFile* g_systemLog;         // "system.log"
extern DailyLog* g_netStatusLog;     // "log\net_status"
extern int g_runningClientCount;     // measured at start-up, sent at login
extern int g_desktopWidth;
// 1: the next login stage starts a fresh login (and drops the connection);
// 0: it shows the character selection over the open connection.
extern uint8_t g_freshLogin;
extern uint16_t g_systemLanguage;    // the desktop's language identifier
// The interface sounds' file names by slot (from "sound\sound.txt"); null when unset.
constexpr int kSoundListSlots = 65;
extern char* g_soundList[kSoundListSlots];

// One line of the net-status log, flushed at once; the text is data.
void LogNetStatus(const char* text);
// Closes "system.log" and hides the system cursor.
void CloseSystemLog();
// Asks the desktop to draw the player's attention to the game window.
void FlashGameWindow();
