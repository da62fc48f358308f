// The local player's record and the item services the start-up makes.
#pragma once

class Character {
 public:
  static Character* Create();  // the one record, g_character
  static void Destroy();
};
extern Character* g_character;

class ItemExpExtendConfig {
 public:
  static ItemExpExtendConfig* Instance();  // creates and loads "data\itemexpextendconfig.dat"
  static void Free();
  bool Load(const char* file);

 private:
  bool loaded_ = false;
};

class ItemUseMode {
 public:
  static ItemUseMode* Create();
  static ItemUseMode* GetInstance();
  static void Destroy();
};
