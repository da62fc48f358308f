// The advanced auto-play controller: its five-page settings window
// ("auto1".."auto5") whose controls hold every setting, the start point
// with the effective map, centre and range, the settings message (64/121),
// the remaining advanced time (64/118) and the per-character settings file
// "config\NEW\CFG_<id>.ini". One controller per main HUD.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
struct ScrollBar;
struct PtrArray;
class CheckButton;
class SlotBox;
class SliderBar;
class RadioGroup;
class ComboBox;
class ListBox;
class MsgBox;
class CountdownBar;
struct SkillRecord;
class MapObj;

// A player invited into the team, remembered for a while.
struct InviteRecord {
  uint32_t time;
  uint32_t playerId;
};

// Byte-wise pattern match where '*' stands for any run of bytes; the scan
// after a star takes the first occurrence and never goes back.
bool WildcardMatch(const char* text, const char* pattern);

class ActionMode {
 public:
  // The check boxes by setting (the key of the settings file, or the
  // component where the file has no key).
  enum Check {
    kAutoBuyCure, kAutoRestSlave, kAutoAddState, kAutoLimitMap,                      // page 1
    kAutoGoStart, kAutoBurst, kAutoReliveSlave, kAutoCallSlave, kAutoSkill,          // page 2
    kAutoAOESkill, kAutoBurstSkill, kFollowTeam, kLineBlock,                         //
    kAutoAcceptTeam, kAutoInviteTeam, kTeamPlayer, kUseTeamItemGetWay, kAutoSay,     // page 3
    kShutTime, kShutWord, kExitWindow,                                               //
    kAutoCharPick, kAutoPickWhite, kAutoPickBlue, kAutoPickGreen, kAutoPickYellow,   // page 4
    kAutoPickPurple, kAutoPickMoney, kAutoPickMateria, kAutoPickStuff, kAutoPickStone,
    kAutoPickBook, kAutoPickOther, kAutoDrop,                                        //
    kAdvance, kAtkPlayer, kAutoCollect,                                              // page 5
    kCheckCount
  };
  enum Slot {
    kHp1, kHp2, kMp1, kMp2, kPetHp, kPetMp, kEquip, kBuff1, kBuff2, kBuff3, kBuff4,  // page 1
    kSkill1, kSkill10 = kSkill1 + 9,                                                 // page 2
    kTeamHp, kTeamDead,                                                              // page 5
    kSlotCount
  };
  enum Slider { kHpPos1, kHpPos2, kMpPos1, kMpPos2, kPetHpPos, kPetMpPos, kEquipPos, kTeamHpPos, kSliderCount };
  enum Radio { kAutoRange, kReliveWay, kMonSelect, kAutoBurstLvl, kTeamItemGetWay, kRadioCount };
  static constexpr int kPages = 5;
  static constexpr int kSkillSlots = 10;
  static constexpr int kMaxNameParts = 40;

  static ActionMode* Create();
  static void Destroy(ActionMode* m);
  static void Free(ActionMode* m) { Destroy(m); }
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  // The HUD's controller, null without a HUD.
  static ActionMode* Instance();
  // Whether a template serves as an HP (or mana) potion of the auto-play tables.
  static bool IsHpItem(int templateId, int type);
  static bool IsMpItem(int templateId, int type);

  // --- the controller
  void Start();
  // --- the decision tick: one call a frame while advanced auto-play runs
  void Tick();
  void PruneTargets();
  bool ReviveAndHealHp();
  bool HealMp();
  bool ManagePet();
  bool HealPet();
  bool RenewBuffs();
  bool RepairEquipment();
  bool SupportTeam();
  // True when there is nothing to fight.
  bool Fight();
  bool NeedNewTarget();
  void ChooseTarget();
  bool UseBurst();
  void UseSkillRotation();
  void Roam();
  bool CanGather(const MapObj* object) const;
  // --- pick-up and drop
  void AutoDropAndCollect();
  bool IsInDropList(const char* name) const;
  // --- timed exit, replies and invitations
  bool IsAutoAcceptTeam() const;
  const char* GetAutoReplyText() const;
  static void ExitGame(CountdownBar* bar);
  void SendSettings();
  void SetStartPosition(int map, int x, int y);
  void SetStartHere();
  int GetStartMap(bool force) const;
  void GetStartPoint(bool force, int* x, int* y) const;
  int GetRange(bool alternative) const;
  void SetRemainingTime(uint32_t time1, uint32_t time2);
  void ReplaceSkill(int oldId, int newId);
  bool CanUseSkill(const SkillRecord* skill) const;
  bool IsTeamLootAuto() const;
  uint8_t AdvanceChecked() const;
  // The player acted by hand while auto-play runs: 1 an item or a skill,
  // 2 a walk or a travel; the level only rises.
  static void RaiseManualAction(uint8_t level);
  // A slot's automatic use (the skill rotation marks its slot).
  void MarkSkillSlotUsed(int slot, uint32_t when) { skillTimes[slot] = when; }

  // --- the window
  void OpenPage();
  void ClosePage();
  void TogglePage();
  void ShowPage(int n);
  bool IsPageOpen() const;
  void UpdateWindow();
  void SyncPetList();
  void SyncBasicSettings();
  void PollRangeQuestion();
  void SendPickupMask();
  uint16_t PickupMask() const;
  // Steps of later work the upkeep already calls.
  void RequestPickups();
  void CheckExit(const char* word);
  void InviteNearbyPlayers();
  void ExpireInvites();
  void AddTeamPlayer(const char* name);
  void AddDropItem(const char* name);
  void RemoveTeamPlayer();
  void RemoveDropItem();
  // The Lua shortcut call: skill id into skill slot n (1..10).
  void PutShortcutSkill(int slot, int skillId);

  // --- the settings file
  void SaveConfig(uint32_t characterId);
  void LoadConfig(uint32_t characterId);
  // The character whose file was read (0 none): the HUD is made before the
  // character's id is known, so the upkeep reads it once the id is there.
  uint32_t loadedId = 0;
  // While the file is read: the first skill slot asks for no interval.
  bool loading = false;

  // Checks a box and runs its change hook when the state changes.
  void SetChecked(Check id, bool on);
  bool Checked(Check id) const;
  const char* Caption(const Component* c) const;

  // The controller's fields.
  int32_t startX = -1, startY = -1, startMap = -1;
  int32_t savedPetIndex = -1;
  uint32_t travelHoldOff = 0;
  CheckButton* checks[kCheckCount] = {};
  SlotBox* slots[kSlotCount] = {};
  SliderBar* sliders[kSliderCount] = {};
  RadioGroup* radios[kRadioCount] = {};
  Component* startButtons[kPages] = {};
  Component* teamAdd = nullptr;
  Component* teamDel = nullptr;
  Component* dropAdd = nullptr;
  Component* dropDel = nullptr;
  Component* reviveTime = nullptr;  // "fuhuotime"
  Component* replyText = nullptr;   // "shuru"
  Component* cover1 = nullptr;      // "gai1"
  Component* cover2 = nullptr;      // "gai2"
  Component* exitWord = nullptr;    // "shuru2"
  Component* exitMinutes = nullptr; // "shuru3"
  Component* leftMinutes = nullptr; // "shuru4"
  Form* pages[kPages] = {};
  Component* place = nullptr;
  Component* buffTimes[4] = {};
  Component* skillIntervals[kSkillSlots] = {};
  Component* remaining[2] = {};  // page 5 "time1", "time2"
  Component* applyButton = nullptr;  // page 4 "choose1"
  ListBox* teamList = nullptr;
  Component* teamName = nullptr;
  ListBox* dropList = nullptr;
  Component* dropName = nullptr;
  PtrArray* invitations = nullptr;
  uint32_t loadTime = 0;
  ComboBox* petChoice = nullptr;
  ComboBox* petMode = nullptr;
  ComboBox* priorities[4] = {};
  ScrollBar* petBar = nullptr;
  ScrollBar* priorityBars[4] = {};
  ScrollBar* teamBar = nullptr;
  ScrollBar* dropBar = nullptr;
  uint32_t petCallTime = 0;
  uint8_t petRecalled = 0;
  uint32_t petReviveTime = 0;
  uint8_t pickupUnlocked = 0;
  CountdownBar* exitCountdown = nullptr;
  uint32_t buffTimesUsed[4] = {};
  uint32_t skillTimes[kSkillSlots] = {};
  int32_t lastPetSelection = -1;
  uint8_t nextSkillSlot = 0;
  uint32_t exitTimerStart = 0;
  PtrArray* givenUpTargets = nullptr;
  PtrArray* groundWatch = nullptr;
  PtrArray* requestedPickups = nullptr;
  std::vector<int32_t> attackMaps;
  static constexpr int kMaxAttackMaps = 4096;  // the most "AutoAtkPlayerMap.txt" may name
  // Reads the attack-map list from "data\AutoAtkPlayerMap.txt" (at construction).
  void LoadAttackMaps();
  uint32_t trackedDeadline = 0, trackedHp = 0, trackedId = 0;
  int32_t declinedInvitations = 0;
  int32_t currentPage = 0;
  uint16_t appliedMask = 0xFFFF;
  MsgBox* rangeQuestion = nullptr;
  uint8_t firstSyncPending = 1;
  uint32_t remainingTime1 = 0, remainingTime2 = 0;
  uint8_t manualAction = 0;

  // The tick's times (one controller, so kept with it).
  uint32_t nextTickTime = 0, lastNudgeWalk = 0, deathTime = 0, nextRepairTime = 0;
  uint32_t lastBurstTry = 0, nextRoamTime = 0, lastPickupKey = 0, inviteExpiryStart = 0;
  bool roamStarted = false, inviteExpiryStarted = false;

  // The upkeep's timers (one controller, so kept with it).
  uint32_t inviteTimer = 0, secondTimer = 0;
  bool timersStarted = false;

 private:
  ActionMode() = default;
  void BuildPage1();
  void BuildPage2();
  void BuildPage3();
  void BuildPage4();
  void BuildPage5();
  void BuildCommon(int page);
  void UpdatePlaceCaption(bool fromGuideMap);
};
