// The colour table "effect\BaseColor.txt" and the battlefield table
// "Battle\BattleInfoList.txt".
#pragma once
#include <cstdint>

struct PtrArray;

struct BaseColorEntry {
  uint16_t pixel;  // in the current pixel format
  uint8_t red, green, blue;
};

namespace BaseColor {
PtrArray* Load(const char* path);  // null when the file cannot be opened
uint16_t GetPixel(int index);      // from g_baseColor; 0 when absent
void Free(PtrArray* table);
}  // namespace BaseColor
extern PtrArray* g_baseColor;

struct BattleForce {
  char* name;
  int32_t index;
  int32_t minPlayers, maxPlayers;
  int32_t minLevel, maxLevel;
  int32_t pointX, pointY;
};

struct BattleItemReward {
  int32_t second;
  int16_t first;
};

struct BattleRecord {
  int32_t id;
  char* name;
  int32_t mapIndex;
  char* description;
  int32_t forceCount;
  PtrArray* forces;  // BattleForce*
  int32_t time[2];
  char* winText;
  char* failedText;
  int32_t winCondition[5];
  int32_t failedCondition[5];
  char* encourageText;
  uint16_t winnerExp;
  int16_t winnerHonour[6];
  uint16_t winnerGold;
  BattleItemReward winnerItems[3];
  uint16_t loserExp;
  int16_t loserHonour[6];
  uint16_t loserGold;
  BattleItemReward loserItems[3];
  int32_t deathPenalty[2];
  char resourceNames[5][100];
  char* logoName;
};

struct BattleInfo {
  PtrArray* records;  // BattleRecord*
  static BattleInfo* Load(const char* path);  // an empty table when the file is missing
  const BattleRecord* Find(uint16_t id) const;
  static void Free(BattleInfo* table);
};
extern BattleInfo* g_battleInfo;

// "\n" written as a backslash and 'n' becomes a line feed, in place.
void ConvertLineBreaks(char* text);
