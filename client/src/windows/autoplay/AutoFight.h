// Auto-play as the hot keys, the scripts and the map reach it. Kept minimal
// until the auto-play issue: its switch, its roaming range and centre.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstdint>
#include <vector>

class AutoFight {
 public:
  static AutoFight* Instance();  // the one controller, made on first use
  static void Free();
  static bool IsRunning() { return Instance()->running; }
  static void Start(int flag);
  static void Stop();
  // The first sit skill the skill window holds, 0 when none.
  static int FindSkillTab() { return 0; }
  // What the server allows (64/59..61).
  static void SetServerLevel(int32_t value);
  static void SetServerAllowed(int32_t value);
  static void SetServerFlag(int32_t value);
  // The skill combinations: rebuilt from the learned skills, one id put in
  // place of another (a skill's next level), and a cast skill marked used.
  static void RebuildSkills();
  static void ReplaceSkill(int oldId, int newId);
  static void MarkSkillUsed(int skillId);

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
  // mana, player HP, pet HP): the templates each may use.
  static constexpr int kFirstPotionRule = 16;
  std::vector<uint16_t> potionRules[4];

  // The player's auto-play settings, kept per character in "config\CFG_<id>.ini".
  static constexpr int kAutoReplyMax = 200;
  uint8_t autoSwitch[4] = {};   // Auto0..Auto3
  int32_t skillDelay[6] = {};   // SkillDelay0..SkillDelay5
  int32_t itemFixIndex = 0;     // ItemFixIndex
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
  const char* AutoReply() const { return autoReply_; }
  // Every setting back to its value for a character without a file.
  void ResetSettings();

 private:
  char autoReply_[kAutoReplyMax + 1] = {};
};

class ActionMode {
  INERT_WINDOW(ActionMode)

 public:
  static void TogglePage();
  static void ShowPage(int page);
  static void SetRemainingTime(int32_t a, int32_t b);  // 64/118
  // Whether a template serves as an HP (or mana) potion of the auto-play tables.
  static bool IsHpItem(int templateId, int type);
  static bool IsMpItem(int templateId, int type);
  // Whether the team page answers team loot rolls by itself (not kept yet: no).
  static bool IsTeamLootAuto() { return false; }
};
