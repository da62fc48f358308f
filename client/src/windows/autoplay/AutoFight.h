// The player's auto-play state: whether it runs and in which mode, the
// basic mode's skill combination, timers and settings, the values the
// server sends for auto-play, and the pet calls of both settings windows.
#pragma once
#include <cstdint>
#include <vector>

class MapObj;

// One skill of the basic mode's combination.
struct ComboSkillEntry {
  uint32_t number = 0;  // the learned skill's number (the skill window's key)
  uint8_t slot = 0;     // 0..5: "skill0".."skill5" of the form "auto"
  uint16_t skillId = 0;
};

class AutoFight {
 public:
  static AutoFight* Instance();  // the one controller, made on first use
  static void Free();
  static bool IsRunning() { return Instance()->running; }
  // Starts auto-play: 0 basic, 1 advanced; refusals are system lines.
  static void Start(int advanced);
  static void Stop();
  // Forgets the run of an earlier character or entry without telling the
  // server: not running, basic mode, no start map, no auto pet.
  static void ResetRun();
  // Leaving the world: the run forgotten, and what belongs to the character
  // too (the pet skill, the server's combination limit and its two values),
  // so the next character starts as a new one.
  static void ResetCharacter();
  // Once a frame from the character's update.
  static void Update();
  static void SendStart();  // 64/62 {the advanced window's "advance" box}
  static void SendStop();   // 64/63
  // The rest skill: the first of the ids 1..5, 7..9 the skill window holds, 0 when none.
  static int FindSkillTab();
  // What the server allows (64/59..61).
  static void SetServerLevel(int32_t value);
  static void SetServerAllowed(int32_t value);
  static void SetServerFlag(int32_t value);
  // The combination, kept sorted by slot: a skill (by its number) put in
  // a slot, a slot emptied, the whole rebuilt from the settings, one id put
  // in place of another (a skill's next level), and a cast skill marked used.
  static void AddSkill(uint32_t number, uint8_t slot);
  static void RemoveSkill(uint8_t slot);
  static void RebuildSkills();
  static void ReplaceSkill(int oldId, int newId);
  static void MarkSkillUsed(int skillId);
  // Mode 0 calls a pet into battle, 1 releases it.
  static void SetPetAuto(int mode, int keepResting);
  // The fixed item (a bag serial) and the pet skill (a learned skill's number).
  static bool SetFixedItem(int32_t serial);
  static void ClearFixedItem() { Instance()->itemFixIndex = -1; }
  static bool SetPetSkill(int32_t number);
  static void ClearPetSkill() { Instance()->petSkill = -1, Instance()->petSkillId = 0; }
  // The first default potion of the bag (HP or MP), 0 when none.
  static int GetDefaultPotion(bool hp);

  // The basic decision step, once a frame while basic auto-play runs.
  void Tick();
  bool HasValidTarget();
  void AcquireTarget(uint32_t excludedId);
  bool IsStuck();
  void Attack();
  bool TryComboSkill(int depth);
  bool HasRestPillState() const;
  bool IsResting() const;
  void StoreStuckBaseline();

  uint8_t roamRange = 0;  // 0: no limit; else range x 500 px around the centre
  int32_t roamX = 0, roamY = 0;
  bool running = false;
  // 0 none, 1 a manual action paused it, 2 the player walked by hand.
  uint8_t manualMoveMark = 0;
  // The basic settings window's HP and MP sliders (percent 0..100); -1 until
  // the window is made, when they stand at the settings' AutoRedPos and
  // AutoBluePos.
  int hpSlider = -1, mpSlider = -1;

  // The auto-use rules of the quick potions, 16 to 19 (player mana, pet
  // mana, player HP, pet HP): the templates each may use. The basic
  // window's eight recovery rules (0..7, the pet's from 4 on) keep theirs
  // here too.
  static constexpr int kFirstPotionRule = 16;
  static constexpr int kPotionRuleLists = 8;
  std::vector<uint16_t> potionRules[kPotionRuleLists];

  std::vector<ComboSkillEntry> combo;  // sorted by slot
  int32_t petSkill = -1;               // a learned skill's number, -1 none
  uint16_t petSkillId = 0;
  uint32_t stuckTicks = 0;
  int32_t startX = 0, startY = 0;
  uint8_t advanced = 0;
  uint8_t comboLimit = 3;  // 64/59
  int32_t serverState = 0, serverFlag = 0;
  uint8_t returned = 0;
  int32_t startMap = -1;
  uint8_t petKeptResting = 0, petReviveSent = 0;
  uint32_t skillUseTime[6] = {};
  uint32_t autoPet = 0;
  uint32_t stuckCheckTime = 0;
  int32_t stuckCheckX = 0, stuckCheckY = 0;

  // The player's auto-play settings, kept per character in "config\CFG_<id>.ini".
  static constexpr int kAutoReplyMax = 200;
  uint8_t autoSwitch[4] = {};   // Auto0..Auto3
  int32_t skillDelay[6] = {};   // SkillDelay0..SkillDelay5
  int32_t itemFixIndex = -1;    // ItemFixIndex
  uint8_t scope = 3;            // Scope
  uint8_t autoTiaoXiDan = 0;    // AutoTiaoXiDan
  uint8_t renew = 0;            // Renew
  uint8_t doubleExp = 0;        // DoubleEXP
  uint8_t petAutoEvo = 0;       // PetAutoEvo
  uint8_t petAutoRelive = 0;    // PetAutoRelive
  uint8_t petCure = 0;          // PetCure
  uint8_t petPickUp[5] = {1, 1, 1, 1, 1};  // PetPickUp0..PetPickUp4
  int32_t petAttack = 0;        // PetAttack
  // The auto-reply text, at most kAutoReplyMax characters (a longer one is cut,
  // never inside a double-byte character).
  void SetAutoReply(const char* text);
  void SetReplyText(const char* text) { SetAutoReply(text); }
  const char* AutoReply() const { return autoReply_; }
  // Every setting back to its value for a character without a file.
  void ResetSettings();

 private:
  char autoReply_[kAutoReplyMax + 1] = {};
};

#include "client/src/windows/autoplay/ActionMode.h"
