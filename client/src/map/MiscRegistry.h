// Lasting effects that scripts give every monster of a template or every NPC
// of a name: applied at once to the current map's matching objects and to
// each matching object that comes onto a map later, until taken back.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MapObj_Mob;
class MapObj_NPC;

class MiscRegistry {
 public:
  static MiscRegistry& Instance();

  void RegisterMonMisc(int32_t templateId, int32_t effectId);
  void UnregisterMonMisc(int32_t templateId, int32_t effectId);
  void RegisterNpcMisc(const char* name, int32_t effectId);
  void UnregisterNpcMisc(const char* name, int32_t effectId);
  // A monster's template arrived / an NPC's record was applied.
  void ApplyToMonster(MapObj_Mob* monster);
  void ApplyToNpc(MapObj_NPC* npc);
  void Clear();

  std::map<int32_t, std::vector<int32_t>> m_monsterMiscs;
  std::map<std::string, std::vector<int32_t>> m_npcMiscs;
};
