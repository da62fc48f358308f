// The logo stage: the first and last stage of every run. It shows the
// wallpaper with the loading bar while the loader thread reads the data,
// and on the way out frees what the loader made and ends the main loop.
#pragma once

namespace LogoStage {
bool Init(int kind);
void Exit();
void Update();
void Draw();
}  // namespace LogoStage

struct LoadingBar {
  static LoadingBar* Instance();
  static void Free();
  void Draw(int percent, int x, int y);
  int percent = 0;  // written by the loader thread
};

bool LoaderThreadRunning();
void JoinLoaderThread();
void LoadGameData();
void FreeLoadedData();
// Reads "sound\sound.txt" into g_soundList (each section's n-th value to
// slot n, a later section overwriting) and preloads every name on channel 0.
bool LoadSoundList(const char* file);
// A wallpaper named in "data\logo_pic\wallpaper.INI", or null.
char* PickWallpaper();
