/*
 * Keeps the quest records in one array sorted by id, plus two lists of the same pointers sorted by
 * NPC name, so that lookups by id and by name are binary searches. Set replaces everything at
 * once: it releases the old records, takes over the new array, sorts it and rebuilds both name
 * lists. Pointers handed out by the lookups last until the next Set, Load or Free.
 */
#include "client/src/windows/npc/QuestIndex.h"

#include <algorithm>
#include <cstring>

#include "client/src/data/QuestList.h"

namespace {
QuestRecord** g_quests = nullptr;
int g_questCount = 0;
// The same records by start and by end NPC name (byte order).
std::vector<QuestRecord*> g_byStart, g_byEnd;
// A null name counts as empty, so strcmp gets a valid string and nameless quests sort to the
// front.
const char* NpcOf(const QuestRecord* q, bool end) {
  const char* n = end ? q->turnInNpc : q->giverNpc;
  return n ? n : "";
}
// Runs after the id sort; being stable, it leaves the quests of one NPC in id order.
void SortNames() {
  g_byStart.assign(g_quests, g_quests + g_questCount);
  g_byEnd = g_byStart;
  for (bool end : {false, true}) {
    auto& list = end ? g_byEnd : g_byStart;
    std::stable_sort(list.begin(), list.end(),
                     [end](const QuestRecord* a, const QuestRecord* b) { return std::strcmp(NpcOf(a, end), NpcOf(b, end)) < 0; });
  }
}
}  // namespace

namespace QuestIndex {

void Set(QuestRecord** records, int count) {
  // The old records go first, so the caller must not pass the array the index already holds.
  Free();
  g_quests = records;
  g_questCount = records ? count : 0;
  std::stable_sort(g_quests, g_quests + g_questCount, [](const QuestRecord* a, const QuestRecord* b) { return a->id < b->id; });
  SortNames();
}

int Load(const char* path) {
  QuestRecord** records = nullptr;
  int n = ReadQuestFile(path, &records);
  Set(records, n);
  return n;
}

QuestRecord* FindQuest(uint32_t id) {
  QuestRecord** end = g_quests + g_questCount;
  // The search stops at the first id not below the wanted one: with ids 3, 7, 9, a search for 8
  // stops at 9, and the comparison then gives null.
  QuestRecord** it = std::lower_bound(g_quests, end, id, [](const QuestRecord* q, uint32_t key) { return q->id < key; });
  return it != end && (*it)->id == id ? *it : nullptr;
}

bool FindByNpcName(const char* name, bool end, std::vector<QuestRecord*>* out) {
  if (!name || !out) return false;
  const auto& list = end ? g_byEnd : g_byStart;
  auto it = std::lower_bound(list.begin(), list.end(), name,
                             [end](const QuestRecord* q, const char* key) { return std::strcmp(NpcOf(q, end), key) < 0; });
  // Equal names lie side by side, so the walk ends at the first different one.
  bool any = false;
  for (; it != list.end() && std::strcmp(NpcOf(*it, end), name) == 0; ++it) out->push_back(*it), any = true;
  return any;
}

int Count() { return g_questCount; }

QuestRecord* At(int index) { return index >= 0 && index < g_questCount ? g_quests[index] : nullptr; }

void Free() {
  FreeQuestRecords(g_quests, g_questCount);
  g_quests = nullptr;
  g_questCount = 0;
  g_byStart.clear();
  g_byEnd.clear();
}

}  // namespace QuestIndex
