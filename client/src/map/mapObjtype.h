// The object type lists: decorations and plot pictures ("object\objlist.lst"),
// monster and NPC types ("monster\monlist.lst", "NPC\NPClist.lst"), plot
// footprints and stages ("ChunkList.lst"), and the player looks of
// player-like creatures ("other2player.txt").
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "client/src/data/Singleton.h"

struct PtrArray;

struct ObjectType {
  int32_t id;
  char* insideSprite;   // null for none
  char* outsideSprite;
  char* soundName;
  int32_t boxX, boxY;
  int32_t leftX, leftY, rightX, rightY;
  int32_t width, height;
  uint8_t upright;
  uint8_t frameCount;
};

struct Other2PlayerLook {
  uint8_t bytes[9];  // 0..7 the avatar's look bytes, 8 sex
};

struct CreatureType {
  int32_t id;
  int32_t speed;
  char* name;
  char* folder;
  const Other2PlayerLook* look;  // for "player_" types with a section
  uint8_t digits[9];
  uint8_t GetDigit(int i) const { return i >= 0 && i < 9 ? digits[i] : 0; }
  static CreatureType* Create(int32_t id, int32_t speed, const char* name, const char* folder);
};

struct ChunkElement {
  int32_t objectType;
  int32_t dx, dy;
};

struct ChunkType {
  int32_t header[11];  // stage count, box x, box y, left x, y, right x, y, extents left, right, up, down
  PtrArray* stages;    // each a PtrArray of ChunkElement*
};

struct ObjectTypeList {
  enum Kind { kObjects, kCreatures, kChunks };
  Kind kind;
  PtrArray* entries;
  void* Find(int32_t id) const;     // object, monster and NPC lists
  void* GetAt(int32_t index) const; // chunk list
  bool damaged = false;             // the file held values no list can have
};

ObjectTypeList* LoadObjectList(const char* path);
ObjectTypeList* LoadCreatureList(const char* path);
ObjectTypeList* LoadChunkList(const char* path);
ObjectTypeList* ParseObjectList(const uint8_t* data, size_t size);
ObjectTypeList* ParseCreatureList(const uint8_t* data, size_t size);
ObjectTypeList* ParseChunkList(const uint8_t* data, size_t size);
void FreeObjectList(ObjectTypeList* list);
void FreeCreatureList(ObjectTypeList* list);
void FreeChunkList(ObjectTypeList* list);

extern ObjectTypeList* g_objectTypes;
extern ObjectTypeList* g_monsterTypes;
extern ObjectTypeList* g_npcTypes;
extern ObjectTypeList* g_chunkTypes;

class Other2PlayerTable : public Singleton<Other2PlayerTable> {
 public:
  void Load(const char* path);  // sections already present stay
  const Other2PlayerLook* Find(const char* name) const;
  std::map<std::string, Other2PlayerLook> looks;
};

constexpr size_t kObjectRecordSize = 838;
constexpr size_t kCreatureRecordSize = 288;
