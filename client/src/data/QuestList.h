// The versioned record file "Data\Quest\Questlist.txt": a 32-bit version
// tag, a record count and the quest records back to back. Each version
// appends fields to the previous one; an unknown tag reads as the oldest.
#pragma once
#include <cstddef>
#include <cstdint>

struct QuestReward {
  uint32_t itemId;  // 0 = empty
  uint32_t count;
};

struct QuestRecord {
  uint8_t headByte = 0;
  uint32_t v13Int3 = 0;
  uint8_t minLevel = 0;
  uint8_t maxLevel = 0;       // 0 = no upper limit
  uint8_t restrictValue = 2;  // 2 = no restriction
  uint8_t v18Byte = 0;
  uint8_t jobMask = 0;
  uint8_t rewardFlags = 0;  // bit 0: experience per level; bit 1: money per level
  uint32_t requiredState = 0;
  uint32_t attrFlags[10] = {};
  uint32_t headInt = 0;
  uint32_t anyOfQuests[5] = {};
  uint32_t allOfQuests[5] = {};
  uint32_t v13Int1 = 0, v13Int2 = 0;
  uint32_t v17Int = 0;
  uint32_t id = 0;
  char* giverNpc = nullptr;
  char* turnInNpc = nullptr;
  char* v13Text1 = nullptr;
  char* v13Text2 = nullptr;
  char* v14Text = nullptr;
  char* title = nullptr;
  char* headText = nullptr;
  char* description = nullptr;
  uint8_t v15Block[40] = {};
  uint8_t headBlock[40] = {};
  uint8_t v13Block1[40] = {};
  uint32_t v13Int4 = 0, v13Int5 = 0;
  uint8_t v13Block2[240] = {};
  uint8_t v1CBlock[180] = {};
  uint32_t rewardExp = 0;
  uint32_t rewardMoney = 0;
  QuestReward choiceRewards[5] = {};
  QuestReward fixedRewards[5] = {};
  uint32_t v16Int = 0;
  uint32_t v1AInt1 = 0, v1AInt2 = 0, v1AInt3 = 0;
  char* v1AText = nullptr;
  uint8_t v19Byte = 0;
  uint16_t v1AShort = 0;
  uint32_t v19Int = 0;
  uint32_t v1AInt4 = 0, v1AInt5 = 0, v1AInt6 = 0;
  uint32_t v1DInt = 0;

  uint32_t GetRewardExp(int level) const;
  uint32_t GetRewardMoney(int level) const;
  void Free();  // frees the texts; the owner deletes the record
};

class RecordCursor;

// Version tags of the record files.
constexpr uint32_t kRecordTagBase = 0x11111111;
constexpr uint32_t kQuestTagNewest = 0x1111111D;

// Reads the quest file; records receives a new[] array of new'd records
// (the caller frees each with Free and delete, then delete[] the array).
// 0 and records untouched when the file is found nowhere.
int ReadQuestFile(const char* path, QuestRecord*** records);
// The same over bytes in memory.
int ParseQuestFile(const uint8_t* data, size_t size, QuestRecord*** records);
// The head common to every version; returns the bytes consumed.
size_t ParseQuestRecordHead(QuestRecord* record, RecordCursor& cursor);
void FreeQuestRecords(QuestRecord** records, int count);
