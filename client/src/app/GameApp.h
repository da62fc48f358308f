// The client's process entry and the two ordered lists that bracket its
// life: InitGame brings every subsystem up, ShutdownGame frees it all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

// Returns the process exit code: 0 after a full run, 1 when the start was
// refused or failed.
int WinMain();

bool CreateGameWindow();
void ComputeWindowPlacement(int width, int height);
bool InitGame();
void ShutdownGame();
void RegisterStages();
// The folders searched for a data file named without one.
void AddGameSearchPaths();

// Running processes whose executable has this program's CRC-32, this one included.
int CountRunningClients();
int CountRunningCopies();
// The standard CRC-32 of a whole file; 0xFFFFFFFF when it cannot be opened.
uint32_t Crc32OfFile(const char* hostPath);

struct ProxySettings {
  char host[32] = {};
  uint16_t port = 0;  // 0: no proxy
};
// The desktop's proxy: SOCKS entries and plain host:port entries.
void ReadProxySettings(char* host, uint16_t* port);
// The parser behind it, fed with the setting's server text and enable value.
void ParseProxyServer(const char* server, uint32_t enable, char* host, uint16_t* port);

// Extra search paths of the area version named in "servers.cfg".
void ApplyAreaVersion();

// Messages of the game window procedure.
intptr_t GameWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool RunMessageLoop();
struct WindowRect {
  int left, top, right, bottom;
};
// True when one of the visible windows above (front first) contains the whole rectangle.
bool IsRectCovered(const WindowRect& rect, const std::vector<WindowRect>& above);
bool IsWindowCovered(plat::Window* window);
void UpdateActiveFlag();

// The game's own title (string resource 199).
extern const char* const kGameTitle;
