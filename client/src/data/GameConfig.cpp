#include "client/src/data/GameConfig.h"

#include <cstdlib>

#include "client/src/core/IniFile.h"
#include "client/src/render/Font.h"

namespace {
GameConfig* g_gameConfig = nullptr;
ShenQiConfig* g_shenQiConfig = nullptr;
}  // namespace

FontSet* g_fontSet = nullptr;

GameConfig* GameConfig::Instance() {
  if (!g_gameConfig) g_gameConfig = new GameConfig();
  return g_gameConfig;
}

void GameConfig::Free() {
  delete g_gameConfig;
  g_gameConfig = nullptr;
}

GameConfig::~GameConfig() { IniFile::Close(ini_); }

bool GameConfig::Load(const char* file) {
  IniFile::Close(ini_);
  ini_ = IniFile::Open(file);
  return ini_ != nullptr;
}

ShenQiConfig* ShenQiConfig::Instance() {
  if (!g_shenQiConfig) g_shenQiConfig = new ShenQiConfig();
  return g_shenQiConfig;
}

void ShenQiConfig::Free() {
  delete g_shenQiConfig;
  g_shenQiConfig = nullptr;
}

bool ShenQiConfig::Load(const char* file) {
  IniFile* ini = IniFile::Open(file);
  if (!ini) return false;
  typeCount_ = std::atoi(IniFile::GetValue(ini, "TypeCnt", "0"));
  IniFile::Close(ini);
  return true;
}

FontSet::FontSet() { g_fontSet = this; }
FontSet::~FontSet() {
  for (Font*& font : fonts) {
    FreeFont(font);
    font = nullptr;
  }
  if (g_fontSet == this) g_fontSet = nullptr;
}

bool FontSet::Load(const char* file) {
  struct Slot {
    const char* section;
    const char* path;
    const char* lineSpace;
    const char* lineReturn;
  };
  static const Slot kSlots[4] = {{"SmallFont", "small.fnt", "3", "0"},
                                 {"MiddleFont", "smallb.fnt", "2", "1"},
                                 {"MiddleExFont", "middle.fnt", "2", "1"},
                                 {"BigFont", "BigFont.fnt", "2", "1"}};
  IniFile* ini = IniFile::Open(file);
  if (!ini) return false;
  for (int i = 0; i < 4; ++i) {
    if (!IniFile::SelectSectionByName(ini, kSlots[i].section)) continue;
    Font* font = LoadFont(IniFile::GetValue(ini, "Path", kSlots[i].path));
    if (font) {
      font->antialiased = std::atoi(IniFile::GetValue(ini, "Antialiased", "0")) != 0 ? 1 : 0;
      font->lineSpace = std::atoi(IniFile::GetValue(ini, "LineSpace", kSlots[i].lineSpace));
      font->lineReturn = std::atoi(IniFile::GetValue(ini, "EnableLineReturn", kSlots[i].lineReturn)) != 0 ? 1 : 0;
    }
    FreeFont(fonts[i]);
    fonts[i] = font;
  }
  IniFile::Close(ini);
  return true;
}
