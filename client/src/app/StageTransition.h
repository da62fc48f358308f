// The reveal that opens the login screen and every entered map, and the
// splash (a wallpaper, a loading bar and a tip) shown while a map is entered.
// Both hold the player's input while they are on show.
#pragma once

struct ScreenTransition;

// Shared by the login and the game stage; null when none runs.
extern ScreenTransition* g_stageTransition;

// Starts a reveal (circle, star, clock hand or strips, at random) unless one
// runs; it lasts as many steps as the configured frame rate.
void StartStageTransition();
// One step of the running reveal; frees it once it has ended.
void UpdateStageTransition();
void DrawStageTransition();
// Ends a running reveal at once (the stage leaves).
void FreeStageTransition();

namespace LoadingSplash {
// Shows the splash: a wallpaper (or the title picture), its own loading bar
// and a random tip of "data\jumpmaptip.txt"; holds the input. Nothing is
// shown when no picture can be read.
void Start();
// Takes the splash away and gives the input back.
void Free();
// The bar follows the time; after 800 ms the splash gives way to a reveal.
void Update();
void Draw();
bool Shown();
}  // namespace LoadingSplash
