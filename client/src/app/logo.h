// The logo stage: the first and last stage of every run. It shows the
// wallpaper with the loading bar while the loader thread reads the data,
// and on the way out frees what the loader made and ends the main loop.
#pragma once
#include <cstddef>
#include <cstdint>
#include <atomic>

namespace LogoStage {
bool Init(int kind);
void Exit();
void Update();
void Draw();
}  // namespace LogoStage

struct Sprite;

// The loading bar: frame 0 of "data\logo_pic\LoadingBar.spr" is the empty
// bar, frame 1 the full bar, shown up to the percentage.
struct LoadingBar {
  static LoadingBar* Instance();
  static void Free();
  // x -1: centred; y -1: 150 pixels above the bottom of the screen.
  void Draw(int percent, int x, int y);
  Sprite* sprite = nullptr;
  std::atomic<int> percent{0};  // written by the loader thread
};

// Called on the loader thread with the bar's value before each group of
// tables; a test holds the loader there.
void SetLoaderStepHook(void (*hook)(int percent));

bool LoaderThreadRunning();
void JoinLoaderThread();
void LoadGameData();
void FreeLoadedData();
// The class (6) and country (10) descriptions of "data\classdes.txt" and
// "data\countrydes.txt": the texts that stand between a "]" and the next "[".
void LoadClassDescriptions();
void LoadCountryDescriptions();
void FreeDescriptionTexts();
// Up to count texts of data (see above) as owned copies into out; how many.
int CollectDescriptionTexts(const uint8_t* data, size_t size, char** out, int count);
const char* ClassDescription(int index);
const char* CountryDescription(int index);
// Reads "sound\sound.txt" into g_soundList (each section's n-th value to
// slot n, a later section overwriting) and preloads every name on channel 0.
bool LoadSoundList(const char* file);
// A wallpaper named in "data\logo_pic\wallpaper.INI", or null.
char* PickWallpaper();
