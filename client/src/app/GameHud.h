// The windows of the login family that live in the game, as the main HUD
// keeps them: the game menu, the exit window and the line change window.
// Made when the game stage starts, stepped every update, offered every
// received frame, freed when the stage ends.
#pragma once
#include <cstdint>

void CreateHudWindows();
void UpdateHudWindows();
// True when one of them took the frame.
bool HudWindowsOnPacket(const uint8_t* frame);
void FreeHudWindows();
