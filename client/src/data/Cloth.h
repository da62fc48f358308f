// The appearance tables: clothing, mounts, weapons, mantels and weapon
// effects by look byte, read once at start-up into one block of fixed-size
// entries indexed by id.
#pragma once
#include <cstdint>

struct ClothEntry {
  int32_t id;
  char path[64];
  char light[64];
  int32_t paletteIndex;
  int32_t onlyShowSkin;
};

struct HorseEntry {
  int32_t id;
  char path[64];
  int32_t relativeHeight;
  char action[64];
  int32_t paletteIndex;
  char sound[64];
  uint8_t isMulLayer;
};

// Weapons, weapon effects and mantels: the folder by sex.
struct WearEntry {
  int32_t id;
  char woman[64];  // sex 0
  char man[64];    // sex 1
  int32_t paletteIndex;
};

struct ClothBlock {
  ClothEntry cloth[256];
  HorseEntry horses[256];
  WearEntry weapons[256];
  WearEntry mantels[256];
  WearEntry weaponEffects[256];
};

extern ClothBlock* g_clothTables;

namespace ClothTables {
// Reads "cloth.txt", "hourse.txt", "weapon.txt", "weaponeff.txt" and
// "mantel.txt"; a file that cannot be opened leaves its table empty. Null
// when the block cannot be allocated.
ClothBlock* Load();
void Free(ClothBlock* block);
// The entry of an id (0..255) of the global block; none when no row set it.
const ClothEntry* GetCloth(int id);
const HorseEntry* GetHorse(int id, int32_t* relativeHeight = nullptr);
const WearEntry* GetWeapon(int id);
const WearEntry* GetWeaponEffect(int id);
const WearEntry* GetMantel(int id);
}  // namespace ClothTables
