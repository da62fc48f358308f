// The client settings tables: game constants ("Data\gameconfig.ini"),
// the four text fonts ("fontconfig.ini"), numbered texts
// ("Text\TextConfig.ini") and the scripted walk ("Data\pathconfig.txt").
#pragma once
#include <map>
#include <string>
#include <vector>

#include "client/src/data/Singleton.h"

// Created on first GetOrCreate, on the heap; destroyed at shutdown.
class GameConfig : public Singleton<GameConfig> {
 public:
  static GameConfig* GetOrCreate();
  static void Destroy();
  bool Load(const char* file);  // false when the file cannot be opened

  int screenEffectWhack = -1;          // effect id, -1 none
  int screenEffectIgnoreDefence = -1;  // effect id, -1 none
  std::string countrySprites[5];       // by country office; 0 always empty
};
GameConfig* GetGameConfig();

struct Font;
struct FontSlot {
  bool present = false;  // the section was in the file
  std::string path;
  bool antialias = false;
  int lineSpace = 0;
  bool lineReturn = false;
  Font* font = nullptr;  // null when the section is absent or the file fails
};

// Created with new by game initialisation; filled by the start-up loader.
class FontConfig : public Singleton<FontConfig> {
 public:
  ~FontConfig() override;
  void Load(const char* file);
  Font* Get(int slot) const { return slot >= 0 && slot < 4 ? slots[slot].font : nullptr; }
  FontSlot slots[4];  // 0 small, 1 middle, 2 middle extra, 3 big

 private:
  void FreeFonts();
};

// Points the font hooks of the data services at the text renderer: ".fnt"
// files loaded with their settings, freed, and the four configured fonts made
// the global fonts. Game initialisation calls it once.
void UseRendererFonts();

class TextConfig : public Singleton<TextConfig> {
 public:
  bool Load(const char* file);
  const char* GetText(int n) const;  // the n-th section's text, or null
  std::map<int, std::string> texts;
};

struct PathPoint {
  int x;
  int y;
};

class PathConfig : public Singleton<PathConfig> {
 public:
  void Load(const char* file);
  std::vector<PathPoint> points;  // map cells, file order
};
