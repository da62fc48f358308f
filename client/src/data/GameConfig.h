// Small configuration tables read at start-up.
#pragma once

struct IniFile;

// "Data\gameconfig.ini".
class GameConfig {
 public:
  static GameConfig* Instance();  // created on first use
  static void Free();
  bool Load(const char* file);
  IniFile* ini() const { return ini_; }

 private:
  ~GameConfig();
  IniFile* ini_ = nullptr;
};

// "data\ShenQiCig.ini".
class ShenQiConfig {
 public:
  static ShenQiConfig* Instance();
  static void Free();
  bool Load(const char* file);
  int typeCount() const { return typeCount_; }

 private:
  int typeCount_ = 0;
};

// The four font slots (small, middle, middle-extra, big), read from
// "fontconfig.ini" by the start-up loader.
struct Font;
class FontSet {
 public:
  FontSet();  // registers itself in g_fontSet
  ~FontSet();  // frees the four fonts
  // Loads each of the sections "SmallFont", "MiddleFont", "MiddleExFont" and
  // "BigFont" that exists; false when the file cannot be read.
  bool Load(const char* file);
  Font* fonts[4] = {};
};
extern FontSet* g_fontSet;
