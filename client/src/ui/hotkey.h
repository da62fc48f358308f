// Keyboard shortcuts of "config\hotkey.ini".
#pragma once

struct IniFile;

class HotKeyManager {
 public:
  static HotKeyManager* Create();
  static void Destroy();
  bool Load(const char* file);

 private:
  ~HotKeyManager();
  IniFile* bindings_ = nullptr;
};
extern HotKeyManager* g_hotKeyManager;
