/*
 * Keeps the start-up parameters and run-wide globals in static storage. Setters silently ignore an
 * index they don't handle; sizes and the parent window are taken only while g_window.window is
 * null, so set them before it exists.
 */
#include "client/src/core/AppState.h"

#include <cstring>

#include "platform/window/window.h"

namespace {
constexpr int kTextSlots = 8;
char g_appStrings[kTextSlots][64];
}  // namespace

int g_instanceLimit = 5;
int g_screenWidth = 800;
int g_screenHeight = 600;
GameWindowState g_window;
LogFile* g_systemLog = nullptr;
char* g_soundList[kSoundListSlots] = {};
DailyLog* g_netStatusLog = nullptr;
int g_runningClientCount = 0;
int g_desktopWidth = 0;
uint8_t g_freshLogin = 1;
uint16_t g_systemLanguage = 0;

void SetAppString(int index, const char* text) {
  // Slots 4 and 6 refuse text, so GetAppString gives an empty string for them.
  if (index < 0 || index >= kTextSlots || index == 4 || index == 6 || !text) return;
  std::strncpy(g_appStrings[index], text, 63);
  // strncpy adds no terminator once the text reaches 63 bytes: an 80-byte text keeps its first 63.
  g_appStrings[index][63] = '\0';
}

const char* GetAppString(int index) {
  if (index < 0 || index >= kTextSlots) return "";
  return g_appStrings[index];
}

void SetAppInt(int index, int value) {
  if (index == kAppInstanceLimit) {
    g_instanceLimit = value;
  } else if (!g_window.window) {
    if (index == kAppWidth) g_screenWidth = value;
    if (index == kAppHeight) g_screenHeight = value;
  }
}

void SetAppFlag(int index, bool value) {
  if (index == kAppOwnCursor) g_window.ownCursor = value;
}

void SetParentWindow(int index, plat::Window* window) {
  if (index == kAppParentWindow && !g_window.window) g_window.parent = window;
}

void LogNetStatus(const char* text) {
  if (!g_netStatusLog || !text) return;
  // Passed through "%s" so that a percent sign in the text isn't read as a format.
  g_netStatusLog->Write("%s", text);
  g_netStatusLog->Flush();
}

void CloseSystemLog() {
  LogFile::Close(g_systemLog);
  g_systemLog = nullptr;
  plat::ShowSystemCursor(false);
}

void FlashGameWindow() {
  if (g_window.window) g_window.window->Flash();
}
