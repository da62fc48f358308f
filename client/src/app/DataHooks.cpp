// The data tables ask the character, the item templates, the interface and
// the renderer through DataServices; the spine, which sees all of them,
// fills every hook once at start-up.
#include "client/src/app/DataHooks.h"

#include "client/src/data/DataServices.h"
#include "client/src/data/GameConfig.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/player/CooldownGroups.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/pets/CwskillMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "platform/sys/clock.h"

namespace {

int CharacterLevel() { return g_character && g_character->level != 255 ? g_character->level : 0; }

const PtrArray* LearnedSkills() { return g_character ? g_character->learnedSkills : nullptr; }

int CountItemsOfTemplate(uint32_t templateId) {
  const ItemList* list = g_character ? g_character->activeList : nullptr;
  return list ? list->CountByTemplate(templateId, true) : 0;
}

void ReportSpecialSkill(uint32_t skillId, int level) {
  if (!g_character) return;
  g_character->specialSkillId = skillId;
  g_character->specialSkillLevel = level;
}

// A skill icon is dimmed while its group cools down, without a hero, while
// the hero is dead, casting or keeping a stall, and while a cast is asked
// for or was confirmed less than 150 ms ago.
bool CharacterSkillBlocked(uint8_t group) {
  const Character* c = g_character;
  if (!c || !c->hero) return true;
  if (c->IsGroupCoolingDown(group)) return true;
  const int st = c->hero->m_state;
  if (st == 6 || st == 8 || st == 13) return true;
  if (c->castRequested) return true;
  return c->castStartTime && plat::TimeGetTime() - c->castStartTime < 150;
}

// A pet's cooldowns run in the pet skill bar, by the pet's id.
bool PetCooldownRunning(const SlaveRecord* pet, uint8_t group) {
  const CwskillMenu* bar = CwskillMenu::Instance();
  return pet && bar && bar->IsCooling(pet->Id(), group);
}
void DrawPetCooldown(const SlaveRecord* pet, uint8_t group, int x, int y, int w, int h) {
  if (const CwskillMenu* bar = CwskillMenu::Instance(); pet && bar) bar->DrawCooldown(pet->Id(), group, x, y, w, h);
}

const char* ItemTemplateName(uint32_t id) {
  const ItemTemplate* t = id <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(id)) : nullptr;
  return t ? t->Name : nullptr;
}

void ShowTooltip(int x, int y, const char* text) { ShowItemTip(x, y, text, 0, false); }

void CacheActionFile(const char* path) { GetActionFile(path); }

const StateClientEntry* FindState(uint16_t id) { return StateClientTable::Find(g_stateClientTable, id); }

}  // namespace

void InstallDataServices() {
  DataServices& s = GetDataServices();
  s.characterLevel = CharacterLevel;
  s.learnedSkills = LearnedSkills;
  s.countItemsOfTemplate = CountItemsOfTemplate;
  s.reportSpecialSkill = ReportSpecialSkill;
  s.characterSkillBlocked = CharacterSkillBlocked;
  UseCharacterCooldowns();
  s.petCooldownRunning = PetCooldownRunning;
  s.drawPetCooldown = DrawPetCooldown;
  s.itemTemplateName = ItemTemplateName;
  s.showTooltip = ShowTooltip;
  s.drawSelectFrame = DrawSelectFrame;
  UseRendererFonts();
  s.cacheActionFile = CacheActionFile;
  s.findStateRecord = FindState;
}
