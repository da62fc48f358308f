// The local player's record and the item services the start-up makes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/src/core/helpers.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/CooldownGroups.h"
#include "client/src/windows/social/SafeLock.h"

class GameEventBus;
class Map;
class MapObj;
class MapObj_Player;
struct CacheMessage;
struct CharacterPayload;
class FriendNoticeQueue;
struct SkillRecord;

class ClientHome;
class ContextMenu;
class ItemList;
class ItemTimers;
class MapObj;
class MsgBox;
class RelationList;
struct AutoRouteWorker;
struct MouseTarget;
struct MoveTarget;
struct PtrArray;
struct Route;
struct Sprite;

// A mall counter of the item mall window: {int32 id, uint16 value}.
struct MallCounter {
  int32_t id = 0;
  uint16_t value = 0;
};

// The size of the server's base record of the character (64/6).
inline constexpr size_t kBaseRecordSize = 52;
// The slots of the NPC-service windows at the head of the record.
inline constexpr int kNpcMenuSlots = 41;

// One walk order for Character::MoveTo.
struct MoveOrder {
  uint8_t running = 1;
  int32_t x = 0, y = 0;
  int32_t objectId = -1;  // -1 none
  uint8_t automatic = 0;
  MapObj* object = nullptr;
  uint8_t skipChecks = 0;
  uint8_t keepFollowing = 0;
  uint8_t tail = 0;
  int32_t near = -1;  // stop this far from the point; -1 walk onto it
};

class Character {
 public:
  static Character* Create();  // the one record, g_character, with its owned records
  static void Destroy();
  // Set by the game stage: brings the chosen entry of the character list to
  // the character's new level (the list belongs to the login screens).
  static void (*chosenEntryLevelHook)(uint8_t level);
  // Between characters: the record is emptied, not rebuilt (pets, display
  // switches, cooldowns, the event bus and the account fields stay).
  void Reset();

  // The game stage's chain of handlers for one received frame (header and
  // payload; `size` bytes are readable): true when one of them took it.
  bool OnPacket(const uint8_t* frame, size_t size);
  bool OnPingPacket(const uint8_t* frame, size_t size);
  bool OnSkillPacket(const uint8_t* frame, size_t size);
  bool OnItemPacket(const uint8_t* frame, size_t size);
  bool OnMiscPacket(const uint8_t* frame, size_t size);
  bool OnMailPacket(const uint8_t* frame, size_t size);
  bool OnChatGroupPacket(const uint8_t* frame, size_t size);
  bool OnRelationListsPacket(const uint8_t* frame, size_t size);
  bool OnFamilyPacket(const uint8_t* frame, size_t size);
  bool OnPetBattlePacket(const uint8_t* frame, size_t size);
  bool OnDecreePacket(const uint8_t* frame, size_t size);
  bool OnBossRefreshPacket(const uint8_t* frame, size_t size);
  // --- items (CharacterItems.cpp)
  // The item a place code names: 1..14 and 245 the active list, 255 the warehouse.
  Item* FindItemAt(uint8_t place, uint32_t serial) const;
  // Asks the server to use a bag item (73/2); false when refused here.
  bool UseItem(uint32_t serial, uint8_t flag);
  // Reports an item's new place and cell (73/46); not while the second set is worn.
  void SendItemMove(uint32_t serial, uint8_t place, int32_t toPlace, uint8_t toCell);
  // Moves an item between cells of the bag (245) and the warehouse (255):
  // exchanged at once within one container, then 73/54 when the target cell
  // held an item, else 73/46.
  void MoveItem(uint8_t fromPlace, int fromSlot, uint8_t toPlace, int toSlot);
  // Every 500 ms: the HP and mana rules of the active list, then the pet's.
  void RunAutoUse();

  // Per frame: answers and frees the prompt boxes whose result is known.
  void PollPrompts();
  // Per frame: the prompts, and the hero found again on the map.
  void Update();

  // The pets: the first record with that id (its second int32), or none.
  void* FindPet(int32_t petId) const;
  void* TakePet(int32_t petId);  // removed from the list, not freed
  void ClearPets();
  MallCounter* FindMallCounter(int32_t id);
  void SetMallCounter(int32_t id, uint16_t value);

  // The base record as the server lays it out (64/6), from and into the fields below.
  void TakeBaseRecord(const uint8_t record[kBaseRecordSize]);
  void WriteBaseRecord(uint8_t record[kBaseRecordSize]) const;

  // --- hero actions, targets and the mouse by action state (CharacterActions.cpp)
  // Restriction test: mode 0 any action, 1 moving, 2 attacking; a skill
  // record's own restriction flags lift the bits they name (none: the bare test).
  bool CheckCanAct(int mode, const SkillRecord* record = nullptr) const;
  bool CheckCanActWithFlags(int mode, uint32_t flags) const;
  bool CanAct() const { return CheckCanAct(0); }
  bool HasRestriction(uint8_t bit) const { return (restrictions & bit) != 0; }
  void ClearAttackTarget();  // a hero in action state 4 stops
  void ClearSkillTarget();   // also skillSlotInCast -1 and castPending 0
  // By the attack marker's kind: 65/14 (players, with the value), 65/15, 65/32, 65/27.
  void SendTargetAction(int32_t value);
  void KeepServerClock();
  uint32_t AttackInterval() const;  // 300 ms for class 2, else 650 ms
  bool UpdateAttack();              // per frame: true while busy with the attack marker
  // A click on an object (none: the ground under the mouse).
  void ClickObject(MapObj* object);
  // A press over the map (click[0] is the button) and the per-frame mouse step.
  void OnMapClick(Map* onMap, int mouseX, int mouseY, const uint8_t* click);
  void OnMapMouse(int mouseX, int mouseY, const uint8_t* click);
  // Moves an item between two cells of the bag (245) or of the warehouse (255).
  void MoveItem(int fromPlace, int fromSlot, int toPlace, int toSlot);
  // The chat's debug word "testping/<n>": 64/25 probes per frame, capped.
  void SetPingBurst(int32_t count);
  void SendLatencyProbes();
  void SelectObject(MapObj* object);  // the info panel shows it
  void StrikeAt(int dir, uint32_t now);
  void ApproachPoint(GeoPoint aim, int distance);
  int32_t mouseX_ = 0, mouseY_ = 0;  // the mouse over the map this frame
  uint8_t chaseDirection = 0;        // the chased player's direction last frame

  // --- skill use and casting (CharacterSkills.cpp)
  // The selected shortcut's skill (or the pending item skill).
  void UseSkill(int slot = 0, int instant = 0, int automatic = 0, int item = 0);
  bool UseItemSkill(uint32_t serial);
  bool CanCastSkill(MapObj* target, int slot);
  void CastAtTarget(int slot);
  bool UpdateSkillCast();  // per frame: false when there is nothing to do
  void AutoRepeatSkill();  // per frame
  void ReleaseCast();      // 65/23, from the hero's frame events
  // The server refused the own cast: no marker or repeat casts it again.
  void OnCastRefused();
  int GetSkillRange(const MapObj* target, int skillId) const;
  bool IsInAttackRange(const MapObj* target) const;
  static bool IsSkillAllowedOnTarget(const SkillRecord* record, int kind, uint8_t relation);
  bool IsHostileNear(const SkillRecord* record) const;
  int MountStateAllows(int mask) const;  // 1 yes, 0 no, -1 no decision
  bool CheckRideForSkill(const SkillRecord* record);
  bool CheckRideForAttack();
  // The learned skill id of the selected shortcut (or the item skill); 0 none.
  int SelectedSkillId() const;
  void RaiseGatherLevel(int skillNumber, int level);
  void PointSkillTarget(MapObj* object);
  void OnCastAnnounced(const CharacterPayload& payload);  // 77/5
  bool OnSkillLevel(const CharacterPayload& payload);     // 77/9
  void PlayLevelUpEffects();
  bool SkillAimPoint(MapObj** object, GeoPoint* aim);
  void TurnHero(int dir);
  static bool HeldKeySlot(int slot);  // a key of the game's keyboard device is held
  uint8_t autoDismount = 0;  // the settings' automatic dismount before attacks and casts
  // Walking (kept minimal until movement is built: the order is recorded).
  void MoveTo(int x, int y, bool run, bool automatic);
  bool IsRunning() const;  // 1 while the hero rides, else runToggle
  // Forgets the last walk's target point, its NPC and the automatic-walk flag.
  void ClearMoveTarget();
  void SetGuidedMove(bool on);
  // An automatic walk to a point of a map (the map windows, the chat's
  // position links): 1 when the walk was started.
  int AutoPathTo(int mapId, int x, int y, MapObj* object);
  // --- hero movement and routes (CharacterMove.cpp)
  // False when the order is refused (too soon, restricted, the same target
  // while walking, no free point near a blocked target).
  bool MoveTo(const MoveOrder& order);
  bool StopWalking(int direction);
  void UpdateMovePath();  // per frame: the move path makes its step
  void SendMovePath();    // reports the current leg (65/4)
  bool WalkTo(int x, int y, MapObj* object, int mapId);
  bool PlanRoute(int x, int y, MapObj* object, int mapId, bool async);
  bool TravelTo(int mapId, int x, int y, MapObj* object, bool async);
  void PollRoute();  // per frame: takes the route worker's answer
  void CancelRoute();
  void ResumeAutoPath();  // after the mount arrived (73/23)
  bool AutoPathFromChat(int mapId, int x, int y);
  void UpdateFollow();  // per frame
  bool FindFreeSpotNear(int mapId, GeoPoint* point);
  void StandUp();
  // After a map change: the hero walks on to the plan's next waypoint.
  void ContinueRoute();
  // Walks to the plan's current waypoint when it lies on this map.
  void StartRouteLeg(bool skipChecks);
  // On the walk's last leg, near the end of the path of a walk to an NPC:
  // the hero stops, selects the NPC and talks to it.
  void CheckNpcArrival();
  bool MayMove() const;  // the restriction bits allow walking
  // The game stage's step of every logic frame (mouse in view pixels, the
  // frame's click record or none).
  void Update(Map* onMap, int mouseX, int mouseY, const uint8_t* click);
  void SyncAutoUseThresholds(bool hp);
  void RequestStateRemoval(uint16_t stateId);  // 101/4
  // Asks the server for a fight mode (65/10 with the mode byte mode + 1).
  void SetFightMode(int mode);

  // --- what the player objects call of the hero's actions (CharacterHeroCalls.cpp);
  // until the hero's actions are built they record what they were asked.
  void SendActionRequest(int state, int dir, int x, int y, int mapId, int flag);  // 65/12
  int SendHeroAction(int state, int dir, int flag);
  void OnAttackFrame(int n);     // the strike frame of the hero's attack animation
  void SendPreparedSkill();      // the skill frame of the hero's skill animation
  void EndStall();               // the hero's stall closes
  void RefreshStateIcons();
  void ClearStateIcons();
  void AddCastRecord(int skillId, uint32_t target, uint8_t targetKind);
  void RequestRelation(const MapObj* object);  // at most once per 3 s

  // The player's game event bus, made with the record and kept for the run.
  GameEventBus* eventBus() const { return eventBus_; }

  // Actions of the hot keys and the scripts. Until the character's own
  // messages arrive they only record what they were asked.
  void ToggleSit();
  void ToggleHidePlayers();
  // mode 0 toggle, 1 mount, 2 dismount; message: say when no mount is worn.
  bool ToggleRide(int mode, int message);
  bool HasPets() const;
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
  // The hero's state messages: restriction bits (the state icons and the
  // relation requests are with the hero's action calls above).
  void SetRestrictions(uint32_t bits);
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

  void* npcMenus[kNpcMenuSlots] = {};  // the NPC-service and bag windows (NpcMenuHolder)

  // The base record. Its fields keep the names the login flow fills:
  // `job` is the class, `charByte` the first look byte, `expMax` the
  // experience needed for the next level.
  uint32_t id = 0;     // the hero's number (the character id)
  char name[24] = {};  // zero-terminated GBK
  int level = 255;     // 255 until the server sends one
  uint8_t country = 0;
  uint8_t sex = 0;
  uint8_t charByte = 0;
  uint8_t baseBytes32[4] = {};  // kept as the server sent them
  uint8_t rideByte = 0;
  uint8_t baseBytes37[4] = {};
  uint32_t expMax = 0;
  uint32_t experience = 0;
  int job = 0;
  uint8_t experienceHigh = 0;

  int mapIndex = -1;   // the map the server put the character on; -1 without one
  int zoneIndex = 0;   // the mini-map's region
  uint8_t bagMode = 0;  // 0 normal bag, 1 battle bag
  uint8_t autoCast = 1;  // repeat the last skill automatically

  // What the login flow hands over on entering the world.
  uint32_t accountId = 0;
  uint32_t characterCount = 0;
  char accountName[50] = {};
  int32_t serverLatencyMs = -1;  // the last 64/25 probe to its echo
  int32_t latencyMs = -1;        // the last latency probe to its 1/4 echo
  CooldownEntry cooldowns[kCooldownGroups] = {};
  CacheMessage* cache = nullptr;              // owned
  FriendNoticeQueue* friendNotices = nullptr;  // owned

  Map* map = nullptr;
  MapObj_Player* hero = nullptr;
  ContextMenu* contextMenu = nullptr;
  MsgBox* summonBox = nullptr;
  MsgBox* allyBox = nullptr;
  MsgBox* ghostBox = nullptr;
  MsgBox* questionBox = nullptr;
  int32_t extraValues[3] = {};
  int32_t vitals[5] = {};  // id, HP, maximum HP, MP, maximum MP
  uint8_t attributeBlock1[96] = {};
  uint8_t attributeBlock2[61] = {};  // its int32 at 9 is the block value
  int32_t meritValue0 = 0, merit = -1;
  uint8_t meritRank = 0;
  int32_t serverFactors[4] = {100, 100, 100, 100};  // percentages
  MapObj* selectedObject = nullptr;
  ItemList* activeList = nullptr;
  ItemList* bag = nullptr;            // 252 cells, the bag flag set
  ItemList* alternateList = nullptr;  // 12 cells, the second equipment set
  ItemList* warehouse = nullptr;      // 252 cells
  PtrArray* pets = nullptr;           // pet records (C allocator)
  uint8_t activeSet = 0;
  PtrArray* learnedSkills = nullptr;
  // The learned skill of type 13 the skill list reported last (0: none).
  uint32_t specialSkillId = 0;
  int32_t specialSkillLevel = 0;
  int32_t skillSlotInCast = 0;
  MouseTarget* attackTarget = nullptr;
  MouseTarget* skillTarget = nullptr;
  MoveTarget* movePath = nullptr;
  AutoRouteWorker* routeWorker = nullptr;
  int32_t routeRequest = 0;
  Route* routePlan = nullptr;
  uint8_t mapChangePending = 0;
  int32_t mapExtra = 0;
  uint8_t restrictions = 0;
  uint8_t infoFlag = 0;
  int32_t x = 0, y = 0;  // the position in map pixels
  int32_t lastMoveTarget[2] = {-1, -1};
  uint8_t mapAutoFlag = 0;
  uint32_t lastMoveTime = 0, lastAutoUseTime = 0;
  uint16_t attributeWord = 0;
  int32_t hudValue = 0;
  uint32_t nextAttackTime = 0;
  uint8_t attackStarted = 0;
  uint16_t attackRange = 64;
  uint8_t runToggle = 1;
  uint8_t castPending = 0;
  uint8_t equipStateFlag = 0;
  ClientHome* family = nullptr;
  RelationList* relationLists[5] = {};
  int32_t goldIngots = 0, silverIngots = 0;
  uint8_t ingotsKnown = 0;
  int32_t ingotValues[3] = {};
  Sprite* mapMarkerSprite = nullptr;
  int32_t autoMove = 0;
  int32_t autoMoveTarget[2] = {};
  int32_t routeTargetX = 0, routeTargetY = 0, routeTargetMap = -1;
  int32_t pendingAutoPath[4] = {-1, -1, -1, 0};
  MapObj* pendingAutoPathObject = nullptr;
  char npcOrderName[32] = {};  // the NPC an automatic walk ends at, "" none
  uint8_t autoRepeatOn = 1;  // option switch 12
  int32_t autoRepeatSlot = -1;
  MapObj* autoRepeatTarget = nullptr;
  int32_t heldMoveActive = 0;  // a ground click sent the hero walking while the button is held
  uint8_t routeActive = 0;
  uint8_t followNoticeShown = 0;  // "following" was announced
  int32_t castConfirmed = 0, castRequested = 0, awaitingCast = 0;
  uint8_t itemUseLock = 0;
  int32_t testPing = 0;  // set by the chat's "testping/<n>"; only stored
  PtrArray* pendingCasts = nullptr;
  struct {
    int32_t target = 0;
    uint8_t targetKind = 0;
    int32_t skillId = 0;
  } castRecord;
  // What the map reads of the local player: the display filters, the
  // family and the recent Tab targets.
  // The display switches (0 off): the option bytes 1..8 set the first
  // eight in this order; only the hot key sets hideFriendly.
  int32_t hideOtherPlayers = 0, hideMonsters = 0, hideHpBars = 0, hidePets = 0, hideTeamMembers = 0,
          hideFamilyMembers = 0, hideSameCamp = 0, hideSameCountry = 0, hideFriendly = 0;
  int32_t familyId = 0;
  ItemTimers* itemTimers = nullptr;
  uint8_t attackAfterSkill = 0;
  MapObj* followTarget = nullptr;
  uint8_t autoPath = 0;  // a cross-map route is followed: the search indicator shows
  int32_t castSkillSlot = 0;
  uint8_t gatherLevels[3] = {};
  uint16_t hudNumber = 0;
  int32_t pingBurst = 0;
  uint8_t expIconFlag = 0;
  uint32_t castStartTime = 0;
  std::vector<uint32_t> recentTargets;  // oldest first, at most 4
  int32_t countdownEnd = -1;
  uint8_t guidedMove = 0;
  int32_t positionToken = -1;
  SafeLock safeLock;
  std::vector<MallCounter> mallCounters;
  char decreeText[256] = {};
  int32_t itemSkillId = 0;
  int32_t itemSkillSerial = 0;
  int32_t mountHintCount = 0;
  uint8_t castLock = 0;   // a cast holds the hero's action state
  uint8_t heroReady = 0;  // the hero may take its next action
  uint8_t attackPending = 0;
  uint8_t privateLogFlag = 0;  // received private messages go to the log
  uint8_t makeState = 0;       // a making is under way: the make button asks to end it (80/4)

 private:
  bool OnPromptPacket(const uint8_t* frame, size_t size);
  void OnLevelUp(uint32_t who, uint8_t newLevel, uint32_t exp, uint32_t expNeeded, uint8_t expHigh);
  void OnIngots(int32_t gold, int32_t silver, int32_t v0, int32_t v1, int32_t v2);
  void AnswerQuestion(uint8_t answer);  // 64/142 for the open question
  Character();
  ~Character();
  GameEventBus* eventBus_ = nullptr;
};
extern Character* g_character;

// The point `distance` pixels from (x1, y1) towards (x2, y2).
GeoPoint PointAlongLine(int x1, int y1, int x2, int y2, int distance);


// The icon number of an item template; false when the template is unknown
// (no item table is loaded yet).
bool ItemIconOf(int templateId, int* icon);

