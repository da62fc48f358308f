// The object type lists from outside bytes: the object list, the monster
// and NPC lists and the chunk list, with lookups over what was read.
// fuzz-links: client_map
#include <cstddef>
#include <cstdint>

#include "client/src/map/mapObjtype.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ObjectTypeList* objects = ParseObjectList(data, size);
  for (int id = -1; id < 4; ++id) objects->Find(id);
  FreeObjectList(objects);
  ObjectTypeList* creatures = ParseCreatureList(data, size);
  for (int id = -1; id < 4; ++id) creatures->Find(id);
  FreeCreatureList(creatures);
  ObjectTypeList* chunks = ParseChunkList(data, size);
  chunks->GetAt(0);
  FreeChunkList(chunks);
  return 0;
}
