/*
 * Passes each static Toggle on to its hook and does nothing while that hook is null.
 */
#include "client/src/net/GameMenu.h"

void (*SafeLockMenu::toggleHook)() = nullptr;
void (*GameMenu::toggleHook)() = nullptr;
GameMenu* g_gameMenu = nullptr;

void GameMenu::Toggle() {
  if (toggleHook) toggleHook();
}
void SafeLockMenu::Toggle() {
  if (toggleHook) toggleHook();
}
