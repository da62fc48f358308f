// What the player objects call of the hero's actions: the strike and skill
// frames of the hero's animations, the stall's end, the cast records of the
// own casts and the relation requests of the hit-point bars.
#include "client/src/core/PtrArray.h"
#include "client/src/map/mapObj.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/SkillCast.h"
#include "client/src/windows/npc/StallageMenu.h"
#include "platform/sys/clock.h"

namespace {
// One timer for the relation requests of all objects.
uint32_t g_relationTime = 0;
bool g_relationAsked = false;
}  // namespace

// The strike frame of the hero's attack: the attack reaches the server now.
void Character::OnAttackFrame(int n) {
  heroReady = 0;
  SendTargetAction(n);
}
// The skill frame of the hero's cast animation releases the cast.
void Character::SendPreparedSkill() {
  ReleaseCast();
}
void Character::EndStall() {
  StallageMenu::Open();
  StallageMenu::CloseStall();
}

void Character::AddCastRecord(int skillId, uint32_t target, uint8_t targetKind) {
  if (awaitingCast || !pendingCasts) return;
  if (pendingCasts->count > 0) {
    const auto* last = static_cast<const PendingCast*>(pendingCasts->items[pendingCasts->count - 1]);
    if (last->skillId == skillId) return;
  }
  auto* record = new PendingCast();
  record->skillId = skillId;
  record->target = static_cast<int32_t>(target);
  record->targetKind = targetKind;
  record->time = plat::TimeGetTime();
  PtrArray::Add(pendingCasts, record);
}

void Character::RequestRelation(const MapObj* object) {
  if (!object) return;
  const uint32_t now = plat::TimeGetTime();
  if (g_relationAsked && now - g_relationTime < 3000) return;
  g_relationAsked = true;
  g_relationTime = now;
  uint8_t payload[4];
  PutU32(payload, object->m_id);
  SendCharacterRequest(65, 79, payload, sizeof payload);
}
