/*
 * Parses the versioned quest file from bytes into heap records and frees them again. One cursor
 * runs through the records: each is a common head, then the tail fields that the file's tag calls
 * for. Nothing marks where a record ends, so a field read at the wrong width or place shifts
 * everything after it. Reads are not checked singly; the cursor stays failed after an overrun and
 * the loop tests it once per record.
 */
#include "client/src/data/QuestList.h"

#include <initializer_list>
#include <cstddef>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/RecordCursor.h"
#include "client/src/data/TableText.h"

namespace {

void ReadRewards(RecordCursor& c, QuestReward* rewards) {
  for (int i = 0; i < 5; ++i) {
    rewards[i].itemId = c.U32();
    rewards[i].count = c.U32();
  }
}

void TailV13(QuestRecord* r, RecordCursor& c) {
  r->v13Int1 = c.U32();
  r->v13Int2 = c.U32();
  r->v13Int3 = c.U32();
  r->v13Text1 = c.Text();
  r->v13Text2 = c.Text();
  c.Bytes(r->v13Block1, 40);
  r->v13Int4 = c.U32();
  r->v13Int5 = c.U32();
  c.Bytes(r->v13Block2, 240);
}

// The fields each version appends after the head, in file order.
void ParseTail(QuestRecord* r, RecordCursor& c, uint32_t tag) {
  // Outside this range a record is its head alone. Inside it the steps add up: 0x11111115 reads
  // the V13 tail, one text and a 40-byte block.
  if (tag < 0x11111113 || tag > kQuestTagNewest) return;
  TailV13(r, c);
  if (tag >= 0x11111114) r->v14Text = c.Text();
  if (tag >= 0x11111115) c.Bytes(r->v15Block, 40);
  if (tag >= 0x11111116) r->v16Int = c.U32();
  if (tag >= 0x11111117) {
    r->v17Int = c.U32();
    r->description = c.Text();
  }
  if (tag >= 0x11111118) {
    r->maxLevel = c.U8();
    r->restrictValue = c.U8();
    r->v18Byte = c.U8();
  }
  // Tested with == because 0x1111111A reads these two fields at other places in its own block; >=
  // would read them twice and shift the rest.
  if (tag == 0x11111119) {
    r->v19Int = c.U32();
    r->v19Byte = c.U8();
    c.Skip(4);
  }
  if (tag >= 0x1111111A) {
    r->v1AInt1 = c.U32();
    r->v1AInt2 = c.U32();
    r->v1AInt3 = c.U32();
    r->v1AText = c.Text();
    r->v19Byte = c.U8();
    r->v1AShort = c.U16();
    r->v19Int = c.U32();
    r->v1AInt4 = c.U32();
    r->v1AInt5 = c.U32();
    r->v1AInt6 = c.U32();
  }
  if (tag >= 0x1111111B) r->rewardFlags = c.U8();
  if (tag >= 0x1111111C) c.Bytes(r->v1CBlock, 180);
  if (tag >= 0x1111111D) r->v1DInt = c.U32();
}

}  // namespace

// With bit 0 set the stored value is per level: 50 at level 20 gives 1000, otherwise 50.
uint32_t QuestRecord::GetRewardExp(int level) const {
  return (rewardFlags & 1) ? rewardExp * static_cast<uint32_t>(level) : rewardExp;
}

uint32_t QuestRecord::GetRewardMoney(int level) const {
  return (rewardFlags & 2) ? rewardMoney * static_cast<uint32_t>(level) : rewardMoney;
}

void QuestRecord::Free() {
  for (char** text : {&giverNpc, &turnInNpc, &v13Text1, &v13Text2, &v14Text, &title, &headText, &description,
                      &v1AText}) {
    MemFree(*text);
    *text = nullptr;
  }
}

size_t ParseQuestRecordHead(QuestRecord* r, RecordCursor& c) {
  size_t start = c.pos();
  r->headByte = c.U8();
  r->minLevel = c.U8();
  r->jobMask = c.U8();
  r->requiredState = c.U32();
  for (uint32_t& v : r->attrFlags) v = c.U32();
  r->headInt = c.U32();
  for (uint32_t& v : r->anyOfQuests) v = c.U32();
  for (uint32_t& v : r->allOfQuests) v = c.U32();
  r->id = c.U32();
  r->giverNpc = c.Text();
  r->turnInNpc = c.Text();
  r->title = c.Text();
  r->headText = c.Text();
  c.Bytes(r->headBlock, 40);
  r->rewardExp = c.U32();
  r->rewardMoney = c.U32();
  ReadRewards(c, r->choiceRewards);
  ReadRewards(c, r->fixedRewards);
  return c.pos() - start;
}

int ParseQuestFile(const uint8_t* data, size_t size, QuestRecord*** records) {
  RecordCursor head(data, size);
  uint32_t tag = head.U32();
  uint32_t count = head.U32();
  if (!head.ok()) count = 0;
  // Every record takes at least its head's fixed part, so a count the data
  // cannot hold is cut to what could be there.
  constexpr size_t kSmallestRecord = 227;
  // The 227 bytes are 3 single bytes, 25 ints (100), 4 empty texts (4), the 40-byte block and 80
  // bytes of rewards. A 1000-byte file can hold (1000 - 8) / 227 = 4 records at most.
  size_t fits = size > 8 ? (size - 8) / kSmallestRecord : 0;
  if (count > fits) count = static_cast<uint32_t>(fits);
  // At least one slot, so a file without records still yields an array to delete. The slots start
  // null, which FreeQuestRecords skips.
  QuestRecord** out = new QuestRecord*[count ? count : 1]();
  uint32_t parsed = 0;
  RecordCursor c(data, size, size < 8 ? size : 8);
  while (parsed < count && !c.atEnd()) {
    QuestRecord* r = new QuestRecord();
    ParseQuestRecordHead(r, c);
    ParseTail(r, c, tag);
    if (!c.ok()) {  // the last record runs past the data: dropped
      r->Free();
      delete r;
      break;
    }
    out[parsed++] = r;
  }
  *records = out;
  return static_cast<int>(parsed);
}

int ReadQuestFile(const char* path, QuestRecord*** records) {
  int n = 0;
  ParseDataFile(path, [&](const uint8_t* data, size_t size) { n = ParseQuestFile(data, size, records); });
  return n;
}

void FreeQuestRecords(QuestRecord** records, int count) {
  if (!records) return;
  for (int i = 0; i < count; ++i) {
    if (!records[i]) continue;
    records[i]->Free();
    delete records[i];
  }
  delete[] records;
}
