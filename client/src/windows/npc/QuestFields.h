// What the quest windows read of a quest record: the record file keeps
// several fields under their storage names; these name them by use.
#pragma once
#include <cstdint>
#include <cstring>

#include "client/src/data/QuestList.h"

struct QuestItemCount {
  uint32_t itemId = 0, count = 0;
};

inline uint32_t QuestBlockU32(const uint8_t* block, int index) {
  uint32_t v = 0;
  std::memcpy(&v, block + 4 * index, 4);
  return v;
}
// 0 main, 1 side, 2 life, ... (the quest's category).
inline uint32_t QuestType(const QuestRecord* q) { return q->headInt; }
// A timed quest.
inline bool QuestTimed(const QuestRecord* q) { return q->headByte == 1; }
// 0 or 1: the sex the quest needs; 2 and above: any.
inline uint8_t QuestSex(const QuestRecord* q) { return q->restrictValue; }
inline int QuestRequiredLevel(const QuestRecord* q) { return q->v18Byte; }
inline uint32_t QuestGatherKey(const QuestRecord* q) { return q->v16Int; }
inline const char* QuestAcceptText(const QuestRecord* q) { return q->v13Text1 ? q->v13Text1 : ""; }
inline const char* QuestFinishText(const QuestRecord* q) { return q->v13Text2 ? q->v13Text2 : ""; }
// Gather objective i (0..4): the item and how many.
inline QuestItemCount QuestGather(const QuestRecord* q, int i) {
  return {QuestBlockU32(q->headBlock, 2 * i), QuestBlockU32(q->headBlock, 2 * i + 1)};
}
inline QuestItemCount QuestGivenItem(const QuestRecord* q) { return {q->v13Int4, q->v13Int5}; }
// Drop source i (0..14): {monster id, item template id, two values}.
inline uint32_t QuestDropMonster(const QuestRecord* q, int i) { return QuestBlockU32(q->v13Block2, 4 * i); }
inline uint32_t QuestDropItem(const QuestRecord* q, int i) { return QuestBlockU32(q->v13Block2, 4 * i + 1); }
// Map marker i (0..14): {item template id, map id, guide-map marker id}.
inline uint32_t QuestMarkerItem(const QuestRecord* q, int i) { return QuestBlockU32(q->v1CBlock, 3 * i); }
inline uint32_t QuestMarkerMap(const QuestRecord* q, int i) { return QuestBlockU32(q->v1CBlock, 3 * i + 1); }
inline uint32_t QuestMarkerId(const QuestRecord* q, int i) { return QuestBlockU32(q->v1CBlock, 3 * i + 2); }
// The countries that may take the quest: none listed, or the hero's (1-based).
inline bool QuestCountryAllowed(const QuestRecord* q, int country) {
  bool any = false;
  for (uint32_t v : q->attrFlags) any = any || v;
  return !any || (country >= 1 && country <= 10 && q->attrFlags[country - 1]);
}
