// The local player's record and the item services the start-up makes.
#pragma once
#include <cstdint>
#include <vector>

#include "client/src/windows/social/SafeLock.h"

class GameEventBus;
class Map;
class MapObj_Player;

class Character {
 public:
  static Character* Create();  // the one record, g_character, with its event bus
  static void Destroy();

  // The player's game event bus, made with the record and kept for the run.
  GameEventBus* eventBus() const { return eventBus_; }
  bool AddLuaListener(int event, const char* function);
  bool RemoveLuaListener(int event, const char* function);

  // Actions of the hot keys and the scripts. Until the character's own
  // messages arrive they only record what they were asked.
  void ToggleSit();
  void UseSkill(int skill);
  void ToggleHidePlayers();
  void ToggleHideFriendly();
  bool ToggleRide(int a, int b);
  bool HasPets() const { return false; }
  // Items of the bag by template: none are known yet.
  bool UseItemByTemplate(int templateId);
  bool HaveItem(int templateId) const;
  int CountByTemplate(int templateId) const;
  int BagSlotOfTemplate(int templateId) const;
  void SetTraceTarget(int playerId);

  // Requests to the server (game messages through the TCP client).
  void SendQuestValue(int value, const char* text);
  void SendShortcutId(int id);
  void SendScriptRequest(const char* name, const char* text);

  uint32_t id = 0;     // the hero's number (the character id)
  int level = 0;
  int job = 0;
  int mapIndex = -1;   // the map the server put the character on; -1 without one
  int zoneIndex = 0;
  uint8_t bagMode = 0;  // 0 normal bag, 1 battle bag
  uint8_t autoCast = 0;

  // What the login flow hands over on entering the world.
  uint32_t accountId = 0;
  uint32_t characterCount = 0;
  uint8_t sex = 0;
  uint8_t country = 0;
  uint8_t charByte = 0;  // kept for the game as the character list gives it
  uint32_t expMax = 0;   // the experience that fills the bar of the level
  char name[16] = {};
  char accountName[50] = {};
  uint8_t cooldowns[2048] = {};
  // What the map reads of the local player until the character issue fills
  // the record: the current map, the hero object, the display filters, the
  // family and the recent Tab targets.
  Map* map = nullptr;
  MapObj_Player* hero = nullptr;
  int32_t x = 0, y = 0;   // its position in map pixels
  uint8_t hideOtherPlayers = 0, hideMonsters = 0, hidePets = 0, hideTeam = 0, hideFamily = 0, hideSameCamp = 0,
          hideSameCountry = 0, hideFriendly = 0;
  int32_t familyId = 0;
  uint8_t fightMode = 0;
  uint8_t autoPath = 0;  // the auto-path indicator shows
  std::vector<uint32_t> recentTargets;  // oldest first, at most 4
  SafeLock safeLock;

 private:
  Character();
  ~Character();
  GameEventBus* eventBus_ = nullptr;
};
extern Character* g_character;

class BagMenu {
 public:
  static void Toggle();
  static void Open();
};

// The icon number of an item template; false when the template is unknown
// (no item table is loaded yet).
bool ItemIconOf(int templateId, int* icon);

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
