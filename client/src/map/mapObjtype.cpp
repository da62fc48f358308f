/*
 * Turns the binary object, creature and chunk lists into ObjectTypeList tables, and reads the ini
 * sections of looks that creature types borrow. A Load function passes the file's bytes to its
 * Parse function, which walks them with a RecordCursor and allocates an entry per record, placed
 * by id for objects and creatures and in file order for chunks. The creature parser fills the
 * looks table first, because the entries it creates afterwards keep pointers into that table.
 * Entries own their strings and nested arrays, so a list must be released by the Free function of
 * its own kind.
 */
#include "client/src/map/mapObjtype.h"


#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/DamagedFiles.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/DataServices.h"
#include "client/src/data/RecordCursor.h"
#include "client/src/data/TableText.h"
#include "platform/fs/path.h"

ObjectTypeList* g_objectTypes = nullptr;
ObjectTypeList* g_monsterTypes = nullptr;
ObjectTypeList* g_npcTypes = nullptr;
ObjectTypeList* g_chunkTypes = nullptr;

namespace {

Other2PlayerTable g_other2Player;  // built before the entry point, destroyed at exit

constexpr char kClientDataPrefix[] = ".\\ClientData\\";
constexpr size_t kClientDataPrefixLength = sizeof kClientDataPrefix - 1;  // 13

// Returns a pointer into the same string, so the result lives no longer than name. The prefix
// matches in either case: ".\clientdata\npc\a.spr" gives "npc\a.spr".
const char* WithoutClientData(const char* name) {
  return plat::fs::CompareNoCaseN(name, kClientDataPrefix, kClientDataPrefixLength) == 0 ? name + kClientDataPrefixLength : name;
}

// A fixed 260-byte name field: a copy, none when empty.
char* NameField(RecordCursor& c, bool stripPrefix) {
  // The buffer size is also the field's width on disk, so changing it would shift the fields that
  // follow.
  char field[260];
  c.FixedText(field, sizeof field);
  const char* name = stripPrefix ? WithoutClientData(field) : field;
  return *name ? MemStrDup(name) : nullptr;
}

ObjectTypeList* NewList(ObjectTypeList::Kind kind) {
  ObjectTypeList* list = new ObjectTypeList();
  list->kind = kind;
  list->entries = PtrArray::Create();
  return list;
}

void FreeObjectType(ObjectType* t) {
  MemFree(t->insideSprite);
  MemFree(t->outsideSprite);
  MemFree(t->soundName);
  MemFree(t);
}

void FreeCreatureType(CreatureType* t) {
  // look is not freed here: it points into the Other2PlayerTable, which owns it.
  MemFree(t->name);
  MemFree(t->folder);
  MemFree(t);
}

void FreeChunkType(ChunkType* t) {
  // Frees from the inside out: the elements, the stage array that held them, then the array of
  // stages.
  for (int i = 0; t->stages && i < t->stages->count; ++i) {
    PtrArray* stage = static_cast<PtrArray*>(t->stages->items[i]);
    for (int j = 0; j < stage->count; ++j) MemFree(stage->items[j]);
    PtrArray::Free(stage);
  }
  PtrArray::Free(t->stages);
  MemFree(t);
}

void FreeList(ObjectTypeList* list, void (*freeEntry)(void*)) {
  if (!list) return;
  for (int i = 0; i < list->entries->count; ++i) freeEntry(list->entries->items[i]);
  PtrArray::Free(list->entries);
  delete list;
}

ObjectTypeList* LoadWith(const char* path, ObjectTypeList* (*parse)(const uint8_t*, size_t)) {
  // Stays null when ParseDataFile does not call back, so a null result means that nothing was
  // parsed.
  ObjectTypeList* list = nullptr;
  ParseDataFile(path, [&](const uint8_t* data, size_t size) { list = parse(data, size); });
  return list;
}

}  // namespace

ObjectTypeList* ParseObjectList(const uint8_t* data, size_t size) {
  ObjectTypeList* list = NewList(ObjectTypeList::kObjects);
  // Records after the 4-byte head; a tail shorter than a record is dropped.
  for (size_t at = 4; at < size && size - at >= kObjectRecordSize; at += kObjectRecordSize) {
    // A new cursor per record keeps the position tied to the record size. The reads below add up
    // to it: 4 + 20 + 3 * 260 + 8 * 4 + 2 = 838.
    RecordCursor c(data, size, at);
    ObjectType* t = static_cast<ObjectType*>(MemAlloc(sizeof(ObjectType)));
    if (!t) break;
    t->id = c.I32();
    c.Skip(20);
    // The file holds the outside sprite before the inside one, the reverse of the struct's order.
    t->outsideSprite = NameField(c, true);
    t->insideSprite = NameField(c, true);
    t->soundName = NameField(c, false);
    t->boxX = static_cast<int32_t>(0u - c.U32());  // negated; wraps for the lowest value
    t->boxY = static_cast<int32_t>(0u - c.U32());
    t->leftX = c.I32();
    t->leftY = c.I32();
    t->rightX = c.I32();
    t->rightY = c.I32();
    t->width = c.I32();
    t->height = c.I32();
    t->upright = c.U8();
    t->frameCount = c.U8();
    // The entry goes in at the index equal to its id, which lets Find try that slot first. An
    // entry with a negative id, or one that Insert refuses, is freed at once since no list owns
    // it.
    if (t->id < 0 || PtrArray::Insert(list->entries, t->id, t) < 0) FreeObjectType(t);
  }
  return list;
}

// The name decides the appearance: "player_" plus a known section borrows that section's look, and
// other names give their leading digits. The strings are copied, so the caller keeps its own.
CreatureType* CreatureType::Create(int32_t id, int32_t speed, const char* name, const char* folder) {
  CreatureType* t = static_cast<CreatureType*>(MemAlloc(sizeof(CreatureType)));
  if (!t) return nullptr;
  t->id = id;
  t->speed = speed;
  t->name = MemStrDup(name);
  t->folder = MemStrDup(WithoutClientData(folder));
  bool looksLikePlayer = false;
  if (plat::fs::CompareNoCaseN(name, "player_", 7) == 0 && Other2PlayerTable::Instance()) {
    // The prefix is matched in either case but the section name is not: "Player_Guard" looks up
    // "Guard", not "guard".
    t->look = Other2PlayerTable::Instance()->Find(name + 7);
    looksLikePlayer = t->look != nullptr;
  }
  if (!looksLikePlayer) {
    const char* underscore = std::strchr(name, '_');
    // digits has nine places, hence the limit. "102_wolf" stores 1, 0, 2; a name without an
    // underscore, or with more than nine characters before it, stores nothing.
    if (underscore && underscore - name <= 9)
      for (int i = 0; i < underscore - name; ++i) t->digits[i] = static_cast<uint8_t>(name[i] - 48);
  }
  // The hook is optional. The buffer holds the longest folder a 260-byte field can give plus the
  // 11 characters of "\action.act".
  if (GetDataServices().cacheActionFile) {
    char path[300];
    std::snprintf(path, sizeof path, "%s\\action.act", t->folder ? t->folder : "");
    GetDataServices().cacheActionFile(path);
  }
  return t;
}

ObjectTypeList* ParseCreatureList(const uint8_t* data, size_t size) {
  // Must run before the first Create, which looks names up in this table. Loading again for a
  // second creature list is harmless to the first, as present sections are neither replaced nor
  // moved.
  if (Other2PlayerTable* looks = Other2PlayerTable::Instance()) looks->Load("other2player.txt");
  ObjectTypeList* list = NewList(ObjectTypeList::kCreatures);
  for (size_t at = 4; at < size && size - at >= kCreatureRecordSize; at += kCreatureRecordSize) {
    RecordCursor c(data, size, at);
    // Read in file order: 4 + 20 + 260 + 4 = 288 bytes, one creature record.
    int32_t id = c.I32();
    char name[20], folder[260];
    c.FixedText(name, sizeof name);
    c.FixedText(folder, sizeof folder);
    int32_t speed = c.I32();
    CreatureType* t = CreatureType::Create(id, speed, name, folder);
    if (!t) break;
    if (id < 0 || PtrArray::Insert(list->entries, id, t) < 0) FreeCreatureType(t);
  }
  return list;
}

namespace {
// A plot's stage count fits its byte; its box and corner values are pixel
// offsets on a map. Anything else is no chunk list.
constexpr int32_t kMaxChunkStages = 255;
constexpr int32_t kMaxChunkOffset = 1 << 20;

bool PlausibleChunkHeader(const int32_t (&header)[11]) {
  // The stage count must be 0 to 255; the other ten values may lie between -1048576 and 1048576.
  if (header[0] < 0 || header[0] > kMaxChunkStages) return false;
  for (int i = 1; i < 11; ++i)
    if (header[i] < -kMaxChunkOffset || header[i] > kMaxChunkOffset) return false;
  return true;
}
}  // namespace

ObjectTypeList* ParseChunkList(const uint8_t* data, size_t size) {
  ObjectTypeList* list = NewList(ObjectTypeList::kChunks);
  // Data shorter than the head starts the cursor at its end, which gives an empty list.
  RecordCursor c(data, size, size < 4 ? size : 4);
  // Chunks vary in length with their stage and element counts, so one cursor runs through them
  // all. After a bad value the next record can't be found, and parsing stops there.
  while (!c.atEnd()) {
    int32_t header[11];
    for (int32_t& v : header) v = c.I32();
    if (!c.ok()) break;  // a header cut by the end of the file is dropped
    if (!PlausibleChunkHeader(header)) {
      list->damaged = true;
      break;
    }
    ChunkType* t = static_cast<ChunkType*>(MemAlloc(sizeof(ChunkType)));
    if (!t) break;
    std::memcpy(t->header, header, sizeof header);
    t->stages = PtrArray::Create();
    bool cut = false;  // the file ends inside an element: the rest is dropped
    for (int32_t s = 0; s < header[0] && !c.atEnd() && !cut; ++s) {
      int32_t count = c.I32();
      if (!c.ok()) break;
      if (count < 0 || count > kMaxChunkOffset) {
        list->damaged = true;
        cut = true;
        break;
      }
      PtrArray* stage = PtrArray::Create();
      // The stage joins its chunk before it is filled, so elements read before a cut still have an
      // owner and are freed with the chunk.
      PtrArray::Add(t->stages, stage);
      for (int32_t e = 0; e < count && !cut; ++e) {
        // An element is three 4-byte values; checking for 12 bytes before allocating avoids a
        // half-read one.
        if (c.left() < 12) {
          cut = true;
          break;
        }
        ChunkElement* element = static_cast<ChunkElement*>(MemAlloc(sizeof(ChunkElement)));
        if (!element) break;
        element->objectType = c.I32();
        element->dx = c.I32();
        element->dy = c.I32();
        PtrArray::Add(stage, element);
      }
    }
    // A chunk cut short is kept with the stages it has. Order of arrival is its index for GetAt.
    PtrArray::Add(list->entries, t);
    if (cut) break;
  }
  return list;
}

ObjectTypeList* LoadObjectList(const char* path) { return LoadWith(path, ParseObjectList); }
ObjectTypeList* LoadCreatureList(const char* path) { return LoadWith(path, ParseCreatureList); }
ObjectTypeList* LoadChunkList(const char* path) {
  ObjectTypeList* list = LoadWith(path, ParseChunkList);
  // The list is still returned with the chunks read before the damage. A file that merely ends
  // early does not set the flag and is not reported.
  if (list && list->damaged) ReportDamagedFile(path);
  return list;
}

void FreeObjectList(ObjectTypeList* list) {
  FreeList(list, [](void* e) { FreeObjectType(static_cast<ObjectType*>(e)); });
}
void FreeCreatureList(ObjectTypeList* list) {
  FreeList(list, [](void* e) { FreeCreatureType(static_cast<CreatureType*>(e)); });
}
void FreeChunkList(ObjectTypeList* list) {
  FreeList(list, [](void* e) { FreeChunkType(static_cast<ChunkType*>(e)); });
}

void* ObjectTypeList::Find(int32_t id) const {
  // An id at or past the entry count gives null without a search.
  if (id < 0 || id >= entries->count) return nullptr;
  auto idOf = [this](int i) {
    void* e = entries->items[i];
    return kind == kObjects ? static_cast<ObjectType*>(e)->id : static_cast<CreatureType*>(e)->id;
  };
  // The slot numbered id is tried first; if it holds another id, a scan returns the first match.
  // Chunk entries have no id, so this is not for them.
  if (idOf(id) == id) return entries->items[id];
  for (int i = 0; i < entries->count; ++i)
    if (idOf(i) == id) return entries->items[i];
  return nullptr;
}

void* ObjectTypeList::GetAt(int32_t index) const {
  return index >= 0 && index < entries->count ? entries->items[index] : nullptr;
}

void Other2PlayerTable::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    std::string name = ini->sectionName ? ini->sectionName : "";
    // The first section of a name wins, which also keeps the looks that creature types already
    // point at unchanged.
    if (looks.count(name)) continue;
    Other2PlayerLook look{};
    // Base 0 accepts "31", "0x1F" and the octal "037" alike. A missing key reads as 0, and only
    // the low 8 bits are kept.
    auto byte = [ini](const char* key) { return static_cast<uint8_t>(std::strtol(IniFile::GetValue(ini, key, "0"), nullptr, 0)); };
    look.bytes[1] = byte("weapon");
    look.bytes[2] = byte("hand");
    look.bytes[3] = byte("dress");
    look.bytes[5] = byte("horse");
    look.bytes[6] = byte("effect");
    look.bytes[8] = byte("sex");
    looks.emplace(name, look);
  }
  IniFile::Close(ini);
}

const Other2PlayerLook* Other2PlayerTable::Find(const char* name) const {
  // The result points into the map, whose nodes do not move when sections are added, so it stays
  // valid as long as its entry does.
  auto it = looks.find(name ? name : "");
  return it == looks.end() ? nullptr : &it->second;
}
