// The local player's record and the item services the start-up makes.
#pragma once
#include <cstdint>
#include <vector>

class Map;
class MapObj_Player;

class Character {
 public:
  static Character* Create();  // the one record, g_character
  static void Destroy();

  // What the map reads of the local player until the character issue fills
  // the record: the current map, the hero object, the display filters, the
  // family and the recent Tab targets.
  Map* map = nullptr;
  MapObj_Player* hero = nullptr;
  uint32_t characterId = 0;
  int32_t mapIndex = -1;  // the map the server put the character on
  int32_t x = 0, y = 0;   // its position in map pixels
  uint8_t hideOtherPlayers = 0, hideMonsters = 0, hidePets = 0, hideTeam = 0, hideFamily = 0, hideSameCamp = 0,
          hideSameCountry = 0, hideFriendly = 0;
  int32_t familyId = 0;
  uint8_t fightMode = 0;
  uint8_t autoPath = 0;  // the auto-path indicator shows
  std::vector<uint32_t> recentTargets;  // oldest first, at most 4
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
