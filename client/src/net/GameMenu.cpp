#include "client/src/net/GameMenu.h"

#include "client/src/core/ServiceCalls.h"

void (*SafeLockMenu::toggleHook)() = nullptr;
void (*GameMenu::toggleHook)() = nullptr;
GameMenu* g_gameMenu = nullptr;

void GameMenu::Toggle() {
  if (toggleHook) toggleHook();
}
void SafeLockMenu::Toggle() {
  if (toggleHook) toggleHook();
  else RecordServiceCall("SafeLockMenu::Toggle");
}
