/*
 * Keeps two tables of effect ids, one by monster template and one by NPC name. Registering stores
 * the id and starts the effect on matching objects of the character's map; the Apply methods start
 * the stored effects on a single object. Unregistering reverses both steps, and an entry whose
 * list runs empty is dropped.
 */
#include "client/src/map/MiscRegistry.h"

#include <algorithm>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/MonBase.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/player/Character.h"

namespace {

Map* CurrentMapOfCharacter() { return g_character ? g_character->map : nullptr; }

void CreateOn(MapObj* o, int32_t effectId, int x, int y) {
  // The object's own map comes first; the character's map is the fallback for an object not yet
  // placed on one. With neither, no effect is made.
  Map* map = o->m_map ? o->m_map : CurrentMapOfCharacter();
  if (map) map->CreateEffect(static_cast<uint16_t>(effectId), {x, y}, {x, y}, o, o, 0, -1);
}

bool MatchesMonster(const MapObj* o, int32_t templateId) {
  // The kind must be checked before the cast, since the list being walked holds objects of other
  // classes too.
  if (o->m_kind != 2) return false;
  const MonTemplate* t = static_cast<const MapObj_Mob*>(o)->m_template;
  return t && t->id == templateId;
}

bool MatchesNpc(const MapObj* o, const std::string& name) {
  if (o->m_kind != 16) return false;
  const char* n = static_cast<const MapObj_NPC*>(o)->m_name;
  // Names match exactly, including case; an NPC without a name matches nothing.
  return n && name == n;
}

template <typename Match, typename Act>
void ForEachOnMap(Match match, Act act) {
  Map* map = CurrentMapOfCharacter();
  // Without a character or a map there is nothing to visit, but the registration made by the
  // caller still stands.
  if (!map || !map->m_objects) return;
  for (int i = 0; i < map->m_objects->count; ++i) {
    MapObj* o = static_cast<MapObj*>(map->m_objects->items[i]);
    if (match(o)) act(o);
  }
}

template <typename Key>
bool RemoveOne(std::map<Key, std::vector<int32_t>>& lists, const Key& key, int32_t effectId) {
  auto it = lists.find(key);
  if (it == lists.end()) return false;
  // Takes out the first occurrence only: removing 5 from {5, 5, 7} leaves {5, 7}.
  auto at = std::find(it->second.begin(), it->second.end(), effectId);
  if (at == it->second.end()) return false;
  it->second.erase(at);
  return true;
}

template <typename Key>
void DropIfEmpty(std::map<Key, std::vector<int32_t>>& lists, const Key& key) {
  auto it = lists.find(key);
  if (it != lists.end() && it->second.empty()) lists.erase(it);
}

}  // namespace

MiscRegistry& MiscRegistry::Instance() {
  static MiscRegistry registry;
  return registry;
}

void MiscRegistry::RegisterMonMisc(int32_t templateId, int32_t effectId) {
  // Duplicates are kept, so an id registered twice is started twice on a monster that arrives
  // later and needs two removals to leave the table.
  m_monsterMiscs[templateId].push_back(effectId);
  ForEachOnMap([&](const MapObj* o) { return MatchesMonster(o, templateId); },
               [&](MapObj* o) {
                 auto* m = static_cast<MapObj_Mob*>(o);
                 CreateOn(m, effectId, m->m_walkX, m->m_walkY);
               });
}

void MiscRegistry::UnregisterMonMisc(int32_t templateId, int32_t effectId) {
  // An effect that was not registered for this template ends the call here, so the objects on the
  // map are left untouched.
  if (!RemoveOne(m_monsterMiscs, templateId, effectId)) return;
  ForEachOnMap([&](const MapObj* o) { return MatchesMonster(o, templateId); },
               [&](MapObj* o) { Map::RemoveMiscEffects(static_cast<uint16_t>(effectId), o); });
  // Runs last and erases the entry only if no other effect remains for the template.
  DropIfEmpty(m_monsterMiscs, templateId);
}

void MiscRegistry::RegisterNpcMisc(const char* name, int32_t effectId) {
  if (!name) return;
  // The copy serves both as the table key and as the name the match compares with.
  std::string key(name);
  m_npcMiscs[key].push_back(effectId);
  ForEachOnMap([&](const MapObj* o) { return MatchesNpc(o, key); },
               [&](MapObj* o) { CreateOn(o, effectId, o->m_x, o->m_y); });
}

void MiscRegistry::UnregisterNpcMisc(const char* name, int32_t effectId) {
  if (!name) return;
  std::string key(name);
  if (!RemoveOne(m_npcMiscs, key, effectId)) return;
  ForEachOnMap([&](const MapObj* o) { return MatchesNpc(o, key); },
               [&](MapObj* o) { Map::RemoveMiscEffects(static_cast<uint16_t>(effectId), o); });
  DropIfEmpty(m_npcMiscs, key);
}

void MiscRegistry::ApplyToMonster(MapObj_Mob* monster) {
  // Monsters are looked up by template id, so this has no effect until the template is set.
  if (!monster || !monster->m_template) return;
  auto it = m_monsterMiscs.find(monster->m_template->id);
  if (it == m_monsterMiscs.end()) return;
  for (int32_t effectId : it->second) CreateOn(monster, effectId, monster->m_x, monster->m_y);
}

void MiscRegistry::ApplyToNpc(MapObj_NPC* npc) {
  if (!npc || !npc->m_name) return;
  auto it = m_npcMiscs.find(npc->m_name);
  if (it == m_npcMiscs.end()) return;
  for (int32_t effectId : it->second) CreateOn(npc, effectId, npc->m_x, npc->m_y);
}

void MiscRegistry::Clear() {
  // Empties the tables only; effects already running on objects are not taken back.
  m_monsterMiscs.clear();
  m_npcMiscs.clear();
}
