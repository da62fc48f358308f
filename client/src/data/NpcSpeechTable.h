// The lines NPCs say in speech bubbles ("NPC\NPCActionConfig.ini"), one
// entry per NPC name; NPCs of one name share an entry and take turns.
#pragma once
#include <cstdint>

struct PtrArray;

struct NpcSpeech {
  char* name = nullptr;        // owned
  int32_t lineCount = 0;
  int32_t nextLine = 0;
  char** lineTexts = nullptr;  // lineCount owned texts, null where a key is missing
  int32_t speakTime = 0;       // ms between the end of one bubble and the next line
  int32_t red = 255, green = 255, blue = 255;

  // The line to show next; null when there is none at that place.
  const char* NextLine();
};

class NpcSpeechTable {
 public:
  static NpcSpeechTable* Instance();
  static void Free();
  void Load(const char* path);
  NpcSpeech* Find(const char* name) const;  // exact bytes, first in file order

  PtrArray* entries = nullptr;  // NpcSpeech*

 private:
  NpcSpeechTable();
  ~NpcSpeechTable();
};
