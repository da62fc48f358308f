#include "client/src/data/GameConfig.h"

#include <cstdlib>

#include "client/src/core/IniFile.h"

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
  if (g_fontSet == this) g_fontSet = nullptr;
}
