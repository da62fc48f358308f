// The quest index the quest windows and quest messages search: the records
// of "Data\Quest\Questlist.txt", by quest id.
#pragma once
#include <cstdint>
#include <vector>

struct QuestRecord;

namespace QuestIndex {
// Takes the records (a new[] array of new'd records) and keeps them.
void Set(QuestRecord** records, int count);
// Reads the quest list file into the index; the number of quests.
int Load(const char* path);
QuestRecord* FindQuest(uint32_t id);
// Appends the quests that start (end false) or end at the NPC; true when any.
bool FindByNpcName(const char* name, bool end, std::vector<QuestRecord*>* out);
int Count();
QuestRecord* At(int index);  // by id order; none outside 0..Count() - 1
void Free();
}  // namespace QuestIndex
