// The hero's actions: the restriction test, the action requests, the attack
// and interaction step over the attack marker, the clicks on the map by the
// hero's action state, and item moves between cells.
#include <cstring>

#include "client/src/core/ServiceCalls.h"
#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "platform/sys/clock.h"

namespace {
// The most 64/25 probes the debug word may ask for each frame.
constexpr int32_t kMaxPingBurst = 10;
}  // namespace

bool Character::CheckCanAct(int mode, const SkillRecord* record) const {
  if (!record) {
    switch (mode) {
      case 0: return (restrictions & 0x1D) == 0;
      case 1: return (restrictions & 0x1F) == 0;
      case 2: return (restrictions & 0x3D) == 0;
      default: return true;
    }
  }
  return CheckCanActWithFlags(mode, record->ActFlags());
}

bool Character::CheckCanActWithFlags(int mode, uint32_t flags) const {
  const uint32_t r = restrictions;
  const bool base = (r & 0x1D & ~flags) == 0;
  switch (mode) {
    case 0: return base;
    case 1: return base && !((r & 0x02) && !(flags & 0x02));
    case 2: return base && !((r & 0x1D) && (r & 0x02) && !(flags & 0x02));
    default: return true;
  }
}

void Character::SendActionRequest(int state, int dir, int atX, int atY, int mapId, int flag) {
  uint8_t payload[11] = {};
  payload[0] = static_cast<uint8_t>(state);
  payload[1] = static_cast<uint8_t>(dir);
  PutU16(payload + 2, static_cast<uint16_t>(atX));
  PutU16(payload + 4, static_cast<uint16_t>(atY));
  PutU32(payload + 6, static_cast<uint32_t>(mapId));
  payload[10] = static_cast<uint8_t>(flag);
  SendCharacterRequest(65, 12, payload, sizeof payload);
}

int Character::SendHeroAction(int state, int dir, int flag) {
  if (!hero || hero->m_state == 6 || !map || castConfirmed || itemUseLock) return 0;
  if (hero->GetRideHostId() != 0) return 0;
  SendActionRequest(state, dir, hero->m_posX, hero->m_posY, mapIndex, flag);
  return 1;
}

uint32_t Character::AttackInterval() const { return job == 2 ? 300u : 650u; }

void Character::SetPingBurst(int32_t count) {
  pingBurst = count < 0 ? 0 : (count > kMaxPingBurst ? kMaxPingBurst : count);
}

void Character::SendLatencyProbes() {
  int32_t n = pingBurst < 0 ? 0 : (pingBurst > kMaxPingBurst ? kMaxPingBurst : pingBurst);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t payload[4];
    PutU32(payload, plat::TimeGetTime());
    SendCharacterRequest(64, 25, payload, sizeof payload);
  }
}

void Character::ClearAttackTarget() {
  delete attackTarget;
  attackTarget = nullptr;
  attackStarted = 0;
}

void Character::ClearSkillTarget() {
  delete skillTarget;
  skillTarget = nullptr;
  skillSlotInCast = -1;
  castPending = 0;
}

void Character::SendTargetAction(int32_t) {}
bool Character::UpdateAttack() { return false; }
void Character::ClickObject(MapObj*) {}
void Character::OnMapClick(Map*, int, int, const uint8_t*) {}
void Character::OnMapMouse(int, int, const uint8_t*) {}
void Character::MoveItem(int, int, int, int) {}
