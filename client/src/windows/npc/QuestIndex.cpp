#include "client/src/windows/npc/QuestIndex.h"

#include <algorithm>

#include "client/src/data/QuestList.h"

namespace {
QuestRecord** g_quests = nullptr;
int g_questCount = 0;
}  // namespace

namespace QuestIndex {

void Set(QuestRecord** records, int count) {
  Free();
  g_quests = records;
  g_questCount = records ? count : 0;
  std::stable_sort(g_quests, g_quests + g_questCount, [](const QuestRecord* a, const QuestRecord* b) { return a->id < b->id; });
}

int Load(const char* path) {
  QuestRecord** records = nullptr;
  int n = ReadQuestFile(path, &records);
  Set(records, n);
  return n;
}

QuestRecord* FindQuest(uint32_t id) {
  QuestRecord** end = g_quests + g_questCount;
  QuestRecord** it = std::lower_bound(g_quests, end, id, [](const QuestRecord* q, uint32_t key) { return q->id < key; });
  return it != end && (*it)->id == id ? *it : nullptr;
}

int Count() { return g_questCount; }

QuestRecord* At(int index) { return index >= 0 && index < g_questCount ? g_quests[index] : nullptr; }

void Free() {
  FreeQuestRecords(g_quests, g_questCount);
  g_quests = nullptr;
  g_questCount = 0;
}

}  // namespace QuestIndex
