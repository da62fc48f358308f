// What the data tables ask of the subsystems above them (the character, its
// items and pets, item templates, the tooltip and the action-file cache).
// Those subsystems fill the hooks when they start; an empty hook gives the
// neutral answer, so the tables work on their own.
#pragma once
#include <cstdint>
#include <string>

struct Font;
struct PtrArray;
struct SlaveRecord;

struct DataServices {
  // The character (level, learned skills, items of a template in its active
  // list) and the report of a learned skill of type 13.
  int (*characterLevel)() = nullptr;
  const PtrArray* (*learnedSkills)() = nullptr;
  int (*countItemsOfTemplate)(uint32_t templateId) = nullptr;
  void (*reportSpecialSkill)(uint32_t skillId, int level) = nullptr;
  // Whether the character cannot cast now (cooldown group running, no hero,
  // hero busy, a cast under way); null counts as "no hero", so true.
  bool (*characterSkillBlocked)(uint8_t cooldownGroup) = nullptr;
  void (*drawCharacterCooldown)(uint8_t cooldownGroup, int x, int y, int width, int height) = nullptr;
  // The pet window's cooldown check and overlay.
  bool (*petCooldownRunning)(const SlaveRecord* pet, uint8_t cooldownGroup) = nullptr;
  void (*drawPetCooldown)(const SlaveRecord* pet, uint8_t cooldownGroup, int x, int y, int width, int height) = nullptr;
  // The item template table's name of a template.
  const char* (*itemTemplateName)(uint32_t templateId) = nullptr;
  // The interface: the tooltip of this frame and the selection frames.
  void (*showTooltip)(int x, int y, const char* text) = nullptr;
  void (*drawSelectFrame)(int x, int y, int frame, int alpha) = nullptr;
  // The renderer's fonts: load a ".fnt" file with its settings, free it,
  // and make the four configured fonts the text drawing's global fonts.
  Font* (*loadFont)(const char* path, bool antialias, int lineSpace, bool lineReturn) = nullptr;
  void (*freeFont)(Font* font) = nullptr;
  void (*publishFonts)(Font* const fonts[4]) = nullptr;
  // The renderer's action-file cache: parse "folder\action.act" once.
  void (*cacheActionFile)(const char* path) = nullptr;
  // The state table's row of a state id (client/src/map/EffectStateTables.h).
  const struct StateClientEntry* (*findStateRecord)(uint16_t stateId) = nullptr;
};

DataServices& GetDataServices();
// The names of the hooks still empty, separated by spaces (empty when all are filled).
std::string EmptyDataServices();
