// A slot's use on a target: the item it names is used from the bag, the
// skill it names is cast at the target (auto-play's slots).
#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"

int SlotBox::Use(int targetKind, uint32_t targetId, uint8_t flag) {
  if (!contentId || locked) return 1;
  if (contentKind == 0) return 2;
  Character* c = g_character;
  if (!c) return 1;
  if (contentKind == 1 || contentKind == 3) {
    ItemList* list = c->activeList;
    Item* item = nullptr;
    if (list && itemSerial != -1) item = list->FindBySerial(static_cast<uint32_t>(itemSerial));
    if (item && item->m_templateId != static_cast<uint32_t>(contentId)) item = nullptr;
    if (!item && list) item = list->FindByTemplate(static_cast<uint32_t>(contentId));
    if (!item) return 1;
    if (!c->CanAct()) return 3;
    const ItemTemplate* t = item->m_template;
    const int group = t ? t->DelayType : -1;
    if (group >= 0 && group <= 255 && c->IsGroupCoolingDown(group)) {
      ChatSystem::ShowSystemMessage("物品冷卻中", 5, 0);
      return 0;
    }
    c->UseItem(item->m_serial, flag);
    return t && t->ReadyTime > 0 ? 4 : 2;
  }
  const LearnedSkill* learned = FindLearnedSkill(c->learnedSkills, static_cast<uint16_t>(contentId));
  if (!learned || (c->hero && c->hero->m_state == 13)) return 2;
  MapObj* target = c->map ? c->map->FindObject(targetKind, targetId) : nullptr;
  if (c->attackTarget) MouseTarget::Free(c->attackTarget);
  c->attackTarget = target ? MouseTarget::Create(c->map, targetKind, targetId) : nullptr;
  const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(contentId));
  if (record && c->IsCoolingDown(record)) return 0;
  MainMenu::SetCurrentSkill(learned->slot);
  c->UseSkill(0, 0, 1, 0);
  return 4;
}
