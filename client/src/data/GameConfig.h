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

// The four font slots; filled by the start-up loader.
struct Font;
class FontSet {
 public:
  FontSet();  // registers itself in g_fontSet
  ~FontSet();
  Font* fonts[4] = {};
};
extern FontSet* g_fontSet;
