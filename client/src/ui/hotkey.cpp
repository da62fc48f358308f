#include "client/src/ui/hotkey.h"

#include "client/src/core/IniFile.h"

HotKeyManager* g_hotKeyManager = nullptr;

HotKeyManager* HotKeyManager::Create() {
  if (!g_hotKeyManager) g_hotKeyManager = new HotKeyManager();
  return g_hotKeyManager;
}

void HotKeyManager::Destroy() {
  delete g_hotKeyManager;
  g_hotKeyManager = nullptr;
}

HotKeyManager::~HotKeyManager() { IniFile::Close(bindings_); }

bool HotKeyManager::Load(const char* file) {
  IniFile::Close(bindings_);
  bindings_ = IniFile::Open(file);
  return bindings_ != nullptr;
}
