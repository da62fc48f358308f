// The local player's record and the item services the start-up makes.
#pragma once
#include <cstdint>
#include <vector>

#include "client/src/player/CooldownGroups.h"
#include "client/src/windows/social/SafeLock.h"

class GameEventBus;
class Map;
class MapObj;
class MapObj_Player;
struct CacheMessage;
class FriendNoticeQueue;
struct SkillRecord;

class Character {
 public:
  static Character* Create();  // the one record, g_character, with its event bus
  static void Destroy();

  // The player's game event bus, made with the record and kept for the run.
  GameEventBus* eventBus() const { return eventBus_; }

  // Actions of the hot keys and the scripts. Until the character's own
  // messages arrive they only record what they were asked.
  void ToggleSit();
  void UseSkill(int skill);
  void ToggleHidePlayers();
  bool ToggleRide(int a, int b);
  bool HasPets() const { return false; }
  // Items of the bag by template: none are known yet.
  bool UseItemByTemplate(int templateId);
  bool HaveItem(int templateId) const;
  int CountByTemplate(int templateId) const;
  int BagSlotOfTemplate(int templateId) const;
  void SetTraceTarget(int playerId);

  // --- cooldown groups (CooldownGroups.cpp)
  // A group outside 0..255 is ignored; the group runs while the duration,
  // read signed, is above 0.
  void SetCooldown(int group, int32_t durationMs);
  void ExpireCooldowns();  // once a frame
  bool IsGroupCoolingDown(int group) const;
  bool IsCoolingDown(const SkillRecord* skill) const;  // false for none
  // The time left of a running group, centred in the rectangle.
  void DrawCooldownText(int group, int x, int y, int width, int height) const;

  // --- requests, display switches and script services (CharacterRequests.cpp)
  // Each sends one frame and waits for nothing.
  void SendRename(int32_t characterId, const char* name);        // 64/51
  void SendScriptRequest(const char* name, const char* text);    // 64/101
  void QueryPlayer(int32_t playerId);                            // 64/130
  void QueryPet(int32_t petId);                                  // 64/133
  void SendQuestValue(int32_t value, const char* text);          // 65/111
  void SendShortcutId(int shortcutId);                           // 65/76
  // Whether an object may be picked as a target, by the hero's fight mode.
  bool IsEnemy(const MapObj* object) const;
  void ToggleHideFriendly();
  // The script listeners of the character's event bus.
  bool AddScriptListener(int eventId, const char* functionName);
  bool RemoveScriptListener(int eventId, const char* functionName);
  // Brings the quests' level goals up to date after a level change.
  void RefreshLevelGoals();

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
  CooldownEntry cooldowns[kCooldownGroups] = {};
  CacheMessage* cache = nullptr;              // owned
  FriendNoticeQueue* friendNotices = nullptr;  // owned
  // What the map reads of the local player until the character issue fills
  // the record: the current map, the hero object, the display filters, the
  // family and the recent Tab targets.
  Map* map = nullptr;
  MapObj_Player* hero = nullptr;
  int32_t x = 0, y = 0;   // its position in map pixels
  // The display switches (0 off): the option bytes 1..8 set the first
  // eight in this order; only the hot key sets hideFriendly.
  int32_t hideOtherPlayers = 0, hideMonsters = 0, hideHpBars = 0, hidePets = 0, hideTeamMembers = 0,
          hideFamilyMembers = 0, hideSameCamp = 0, hideSameCountry = 0, hideFriendly = 0;
  int32_t familyId = 0;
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
