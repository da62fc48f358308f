#include "client/src/net/GameMenu.h"

#include "client/src/core/ServiceCalls.h"

void (*SafeLockMenu::toggleHook)() = nullptr;
GameMenu* g_gameMenu = nullptr;

void GameMenu::Toggle() {
  RecordServiceCall("GameMenu::Toggle");
  if (g_gameMenu) g_gameMenu->ToggleForm();
}
void SafeLockMenu::Toggle() {
  if (toggleHook) toggleHook();
  else RecordServiceCall("SafeLockMenu::Toggle");
}
