// Quest records for the NPC and quest window tests, put straight into the
// quest index.
#pragma once
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/data/QuestList.h"
#include "client/src/windows/npc/QuestIndex.h"

namespace npctest {

// A test sets just the fields it cares about. A single id stands for each list of required quests
// and for the choice rewards, and goes into the first place of the record's array.
struct QuestSpec {
  uint32_t id = 0;
  std::string title, giver, turnIn;
  uint32_t type = 0;
  uint8_t minLevel = 1, maxLevel = 0;
  uint32_t allOf = 0, anyOf = 0;
  uint32_t choice = 0;      // a choice reward item
  uint32_t gatherItem = 0, gatherCount = 0;
  uint8_t requiredLevel = 0;
};

// Gives the record a copy of its own, so the spec and its strings may be temporary.
inline char* Dup(const std::string& s) { return MemStrDup(s.c_str()); }

inline QuestRecord* MakeQuest(const QuestSpec& s) {
  auto* q = new QuestRecord();
  q->id = s.id;
  q->title = Dup(s.title);
  q->giverNpc = Dup(s.giver);
  q->turnInNpc = Dup(s.turnIn);
  q->v13Text1 = Dup("Take the letter.");
  q->v13Text2 = Dup("Thank you.");
  q->description = Dup("A quest.");
  q->headInt = s.type;
  q->minLevel = s.minLevel;
  q->maxLevel = s.maxLevel;
  q->allOfQuests[0] = s.allOf;
  q->anyOfQuests[0] = s.anyOf;
  q->choiceRewards[0] = {s.choice, 1};
  q->v18Byte = s.requiredLevel;
  // The gather goal is the first eight bytes of headBlock: the item id, then the count. Copying
  // bytes avoids assuming anything about the block's type or alignment.
  uint32_t gather[2] = {s.gatherItem, s.gatherCount};
  std::memcpy(q->headBlock, gather, sizeof gather);
  return q;
}

// Replaces the quest index with these quests.
inline void SetQuests(std::initializer_list<QuestSpec> specs) {
  // The array and its records are passed on to QuestIndex::Set; nothing is freed here. A second
  // call puts another set in place of the first.
  auto** records = new QuestRecord*[specs.size()];
  int n = 0;
  for (const QuestSpec& s : specs) records[n++] = MakeQuest(s);
  QuestIndex::Set(records, n);
}

}  // namespace npctest
