// The beginner help topics a character has met and the update-log version
// last shown, kept per character in "config\HELP_%d.ini". The HUD loads the
// record with itself and frees (and so saves) it with itself; the map, the
// chat, the skills and the character's handlers mark topics as met.
#pragma once
#include <cstdint>
#include <vector>

class MsgBox;

class HelpSetting {
 public:
  static constexpr int kTopics = 9;
  enum Topic : int {
    kChat = 0,
    kAttack = 1,
    kWalk = 2,
    kSkill = 3,
    kExp = 4,
    kJuejin = 5,
    kPoints = 6,
    kPopHelp = 7,
    kShowUpdatelog = 8,
  };

  uint16_t flags[kTopics] = {};
  int32_t characterId = 0;
  int32_t logVersion = 0;
  std::vector<int> queue;  // topics marked and not yet taken by the tip
  MsgBox* tipBox = nullptr;

  // A new record from the character's file; a missing file gives zeros.
  static HelpSetting* Load(int characterId);
  static void Save(const HelpSetting* s);
  // Saves and frees.
  static void Free(HelpSetting* s);
  static bool IsShown(const HelpSetting* s, int n);
  // Queues the topic and saves, once per topic.
  static void MarkShown(HelpSetting* s, int n);
  static void SetShown(HelpSetting* s, int n);
  // Every frame: an answered tip box goes; without one the queue drains.
  static void Update(HelpSetting* s);
  static void ShowTip(HelpSetting* s, int n);

  // The calls of the handlers: on the character's record when there is one.
  static void MarkShown(int n);
  // The HUD's: the record is made once (kept when a handler made it
  // already), saved and freed with the HUD.
  static void LoadFor(int characterId);
  static void Free();
};
extern HelpSetting* g_helpSetting;
