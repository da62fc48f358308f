// The map's messages about monsters (67), NPCs (66), ground items (73/11,
// 73/12), plots (91), special effects (100), states (101), combat numbers
// (105) and relations (137), and the routing of the map's main commands.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/StateList.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/Entironment.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/MiscRegistry.h"
#include "client/src/map/ScreenEffect.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/activities/GhostStateComp.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "platform/sys/clock.h"

namespace {

using Payload = CharacterPayload;

// FindObject is asked for one kind only, which is what makes the cast valid. A missing object
// gives null, so callers test the result before use.
MapObj_Mob* Monster(const Map* map, uint32_t id) { return static_cast<MapObj_Mob*>(map->FindObject(2, id)); }
MapObj_Mob* Pet(const Map* map, uint32_t id) { return static_cast<MapObj_Mob*>(map->FindObject(3, id)); }

// The percentage for kinds 2 and 3 is worked out from m_maxHp as it stands now, so a message
// carrying both values must store m_maxHp before calling this.
void SetHp(MapObj* o, uint32_t hp) {
  o->m_hp = static_cast<int32_t>(hp);
  if (o->m_kind == 2 || o->m_kind == 3)
    static_cast<MapObj_Mob*>(o)->m_hpPercent = HitPercent(hp, static_cast<uint32_t>(o->m_maxHp));
}

// Reads four 32-bit values from `at`: hit points, m_mp, maximum hit points, m_maxMp. Hit points
// come first in the message but are applied last, because SetHp needs the new maximum.
void SetFour(MapObj* o, const Payload& p, size_t at) {
  o->m_maxHp = static_cast<int32_t>(p.U32(at + 8));
  o->m_mp = static_cast<int32_t>(p.U32(at + 4));
  o->m_maxMp = static_cast<int32_t>(p.U32(at + 12));
  SetHp(o, p.U32(at));
}

// Sub 4 and the records of sub 19: a state with a position.
void ApplyStateMove(MapObj_Mob* m, uint8_t state, uint8_t dir, int x, int y) {
  m->m_moveState = state;
  m->SetState(state);
  m->m_dir = dir;
  // The gap is taken between the walking position and the target held before this message, since
  // the new target is stored only further down.
  int64_t dx = m->m_walkX - m->m_targetX, dy = m->m_walkY - m->m_targetY;
  // 40000 is 200 pixels squared: a gap of exactly 200 along one axis still walks to the new point,
  // while 201 gives 40401 and places the object there at once. The 64-bit type keeps the squares
  // from overflowing.
  if (dx * dx + dy * dy > 40000) {
    m->PlaceAt(x, y);
  } else {
    m->m_targetX = x;
    m->m_targetY = y;
  }
}

// Whether a later record among `count` records of `size` bytes from `first`
// names the same id (only the last one counts).
bool LaterRecordHasId(const Payload& p, size_t first, int index, int count, size_t size) {
  // With ids 7, 9, 7 the first record reports true and is skipped by the caller, and the other two
  // are applied. The caller must already have cut `count` to what the payload holds.
  uint32_t id = p.U32(first + static_cast<size_t>(index) * size);
  for (int j = index + 1; j < count; ++j)
    if (p.U32(first + static_cast<size_t>(j) * size) == id) return true;
  return false;
}

// AddOneState and OnStatePacket cast by kind after this test: 2 and 3 to MapObj_Mob, the remaining
// 1 to MapObj_Player. Another kind admitted here would be cast to the player type.
bool IsStateCarrier(int kind) { return kind == 1 || kind == 2 || kind == 3; }

void InvalidStateObject() { ChatSystem::ShowSystemMessage("invalid state object is created..", 3, 0); }

// The frame keeps a pointer to the object it shows, so icons are redrawn only when that very
// object changed.
void RefreshTargetFrame(MapObj* o) {
  ObjInfoMenu* frame = ObjInfoMenu::Instance();
  if (frame && frame->target == o) frame->RefreshStateIcons();
}

// The player side of a state: the effect is attached once per state and
// kept in the player's state records.
void AttachPlayerStateEffect(Map* map, MapObj_Player* player, uint16_t stateId, const char* effectName) {
  if (!effectName || player->HasState(stateId)) return;
  MapObj_SkillEffect* effect =
      map->CreateEffectByName(effectName, {player->m_x, player->m_y}, {player->m_x, player->m_y}, player, player, 0, -1);
  // Creation can be refused by the effect limits. No record is then kept, so HasState stays false
  // for this state and a later message may try again.
  if (effect) player->AddStateEffect(new PlayerStateEffect{effect, stateId});
}

// A player whose new restrictions hold it stops where it is drawn.
void StopPlayerForState(MapObj_Player* player) {
  player->PlaceAt(player->m_x, player->m_y);
  // Only the local hero has cast and item-use flags to clear; other players are just halted.
  if (g_character && player == g_character->hero) {
    g_character->castRequested = g_character->castConfirmed = g_character->awaitingCast = 0;
    g_character->itemUseLock = 0;
  }
  // State 6 is left as it is; any other state goes back to action 0.
  if (player->m_state != 6) player->SetAction(0);
}

// True only when g_character is set, so code behind this test may use g_character without checking
// it again.
bool IsHero(const MapObj* o) { return g_character && g_character->hero == o; }

// Common path for subs 0 and 3 of OnStatePacket. It keeps two records: the visible effect on the
// creature itself, and the timed entry in m_states. Removal has to clear both.
void AddOneState(Map* map, MapObj* o, uint16_t stateId, int64_t duration, uint8_t counting, uint8_t flag,
                 uint32_t restrictions) {
  if (!IsStateCarrier(o->m_kind)) {
    InvalidStateObject();
    return;
  }
  const char* effectName = StateClientTable::GetEffectName(g_stateClientTable, stateId);
  if (o->m_kind == 2 || o->m_kind == 3) {
    auto* m = static_cast<MapObj_Mob*>(o);
    // Testing HasState first keeps a repeated message from stacking a second copy of the effect;
    // the duration below is still passed on.
    if (effectName && !m->HasState(stateId)) {
      MapObj* effect = map->CreateEffectByName(effectName, {o->m_x, o->m_y}, {o->m_x, o->m_y}, o, o, 0, -1);
      if (effect) m->AddState(new MobStateRecord{effect, stateId});
    }
    // Monsters and pets always count down here: the message's `counting` and `restrictions` are
    // used for players only.
    if (o->m_states) o->m_states->Add(stateId, duration, true, flag);
  } else {
    auto* player = static_cast<MapObj_Player*>(o);
    AttachPlayerStateEffect(map, player, stateId, effectName);
    if (o->m_states) o->m_states->Add(stateId, duration, counting != 0, flag);
    if (IsHero(o)) {
      // These eight state ids also have a window component, which sub 1 of OnStatePacket destroys
      // over the same range. Change both ranges together.
      if (stateId >= 9706 && stateId <= 9713) GhostStateComp::Create(stateId);
      g_character->SetRestrictions(restrictions);
      g_character->RefreshStateIcons();
    }
    // The mask covers bits 1 to 4, so a value of 0x01 does not stop the player, while 0x04 does.
    // It applies to any player, not just the hero.
    if (restrictions & 0x1E) StopPlayerForState(player);
  }
  RefreshTargetFrame(o);
}

}  // namespace

// Returns false only for a sub it does not know. A message for an absent monster still counts as
// consumed, and several subs then request that monster from the server.
bool Map::OnMonsterPacket(const uint8_t* frame, size_t size) {
  Payload p = Payload::Of(frame, size);
  // Meaningful only for subs that begin with an object id; 16, 18, 19 and 20 lay out their first
  // bytes differently and read them again.
  const uint32_t id = p.U32(0);
  switch (FrameSub(frame)) {
    case 0: {
      if (p.size < 18) return true;
      MapObj_Mob* m = Monster(this, id);
      bool created = false;
      int x = p.U16(4), y = p.U16(6);
      if (!m) {
        m = CreateMonster(this, id, p.U16(9), p.U8(11), x, y);
        if (!m) return true;
        // Remembered because a new monster must end up exactly at the message's position, whereas
        // a known one keeps the position ApplyUpdate leaves it with.
        created = true;
        m->m_subKind = p.U8(15);
        if (m->m_subKind == 3 || m->m_subKind == 14) CreateEffect(24, {m->m_x, m->m_y}, {m->m_x, m->m_y}, m, m, 0, -1);
      }
      m->ApplyUpdate(p.bytes, p.size);
      // Making the target equal to the position drops whatever walk was under way.
      m->m_targetX = m->m_x;
      m->m_targetY = m->m_y;
      if (created) {
        // Runs after ApplyUpdate so that the message's coordinates have the last word for a new
        // monster; the target follows so it does not start walking.
        m->SetPosition(x, y);
        m->m_targetX = x;
        m->m_targetY = y;
      }
      return true;
    }
    case 2: {
      if (MapObj_Mob* m = Monster(this, id)) {
        // Without g_monBase or a matching entry the template is null: the texts stay as they were,
        // but m_template is still overwritten with null below.
        const MonTemplate* t = g_monBase ? g_monBase->Find(static_cast<int32_t>(p.U32(21))) : nullptr;
        if (t) {
          // A text sent with the message replaces the template's second name; an empty one falls
          // back to the template.
          std::string own = p.Text(29, 255);
          m->SetTexts(t->name, own.empty() ? t->subName : own.c_str());
        }
        m->m_mp = static_cast<int32_t>(p.U32(8));
        m->m_maxHp = static_cast<int32_t>(p.U32(12));
        m->m_maxMp = static_cast<int32_t>(p.U32(16));
        m->m_level = p.U8(20);
        // Must follow the m_maxHp assignment above, since the percentage is derived from it.
        SetHp(m, p.U32(4));
        m->m_template = t;
        MiscRegistry::Instance().ApplyToMonster(m);
      }
      // Counts the answer even if the monster has since gone, otherwise the number of open
      // requests would never fall. The test keeps it from going below zero.
      if (m_otherDetailRequests > 0) --m_otherDetailRequests;
      return true;
    }
    case 3:
      if (MapObj_Mob* m = Monster(this, id))
        m->WalkTo(p.U16(4), p.U16(6));
      else
        RequestMissingMonster(id);
      return true;
    // An unknown monster is requested unless the message reports state 6, in which case nothing is
    // asked for. Sub 19 follows the same rule.
    case 4:
      if (MapObj_Mob* m = Monster(this, id))
        ApplyStateMove(m, p.U8(4), p.U8(5), p.U16(6), p.U16(8));
      else if (p.U8(4) != 6)
        RequestMissingMonster(id);
      return true;
    case 5:
      if (MapObj_Mob* m = Monster(this, id)) {
        m->m_value1 = p.U32(4);
        m->m_value2 = p.U8(8);
      }
      return true;
    case 6:
      if (MapObj_Mob* m = Monster(this, id)) SetHp(m, p.U32(4));
      return true;
    case 8: {
      MapObj_Mob* attacker = Monster(this, id);
      if (!attacker) {
        RequestMissingMonster(id);
        return true;
      }
      MapObj* target = FindObject(p.U8(8), p.U32(4));
      if (!target) return true;
      GeoPoint from{attacker->m_x, attacker->m_y}, to{target->m_x, target->m_y};
      // An id of zero means no effect. Both run from attacker to target, but the first is owned by
      // the target and the second by the attacker.
      if (uint16_t a = p.U16(9)) CreateEffect(a, from, to, target, attacker, 0, -1);
      if (uint16_t b = p.U16(11)) CreateEffect(b, from, to, attacker, target, 0, -1);
      return true;
    }
    case 10: return true;
    case 11:
      if (MapObj_Mob* m = Monster(this, id)) m->m_claimerId = p.U32(4);
      return true;
    case 12:
      if (MapObj_Mob* m = Monster(this, id)) m->m_fps = p.U8(5);
      return true;
    case 13:
      if (MapObj_Mob* m = Monster(this, id)) m->m_mp = static_cast<int32_t>(p.U32(4));
      return true;
    case 14:
      if (MapObj_Mob* m = Monster(this, id)) SetFour(m, p, 4);
      return true;
    // Closes an open detail request without delivering any details, so only the counter moves.
    case 15:
      if (m_otherDetailRequests > 0) --m_otherDetailRequests;
      return true;
    case 16: {
      int32_t a = p.I32(0), b = p.I32(4), c = p.I32(8);
      // All three values must be positive. They are kept in m_leaveArgs until the player answers,
      // and PollLeaveBox then sends them back unchanged.
      if (a > 0 && b > 0 && c > 0) {
        // A box still open from an earlier message is destroyed first, so m_leaveBox holds one box
        // at a time.
        MsgBox::Destroy(m_leaveBox);
        m_leaveBox = MsgBox::Create("副本结束",
                                    "是否跳出副本？(该BOSS仅可击杀一次，请切勿在完成后放弃任务，否则将无法继续主线)", 5, 0);
        m_leaveArgs[0] = static_cast<uint32_t>(a);
        m_leaveArgs[1] = static_cast<uint32_t>(b);
        m_leaveArgs[2] = static_cast<uint32_t>(c);
      }
      return true;
    }
    case 18: {
      int monsters = p.U8(0), pets = p.U8(1);
      // Only records that lie wholly within the payload.
      int fit = static_cast<int>(p.Left(2) / 8);
      // Monsters take their share first and pets get the rest: with counts 2 and 3 but room for 3
      // records, both monsters and one pet are read.
      if (monsters > fit) monsters = fit;
      if (pets > fit - monsters) pets = fit - monsters;
      for (int i = 0; i < monsters; ++i) {
        if (LaterRecordHasId(p, 2, i, monsters, 8)) continue;
        size_t at = 2 + static_cast<size_t>(i) * 8;
        if (MapObj_Mob* m = Monster(this, p.U32(at)))
          m->WalkTo(p.U16(at + 4), p.U16(at + 6));
        else
          RequestMissingMonster(p.U32(at));
      }
      // The pet records follow the monster records directly, so with 2 monsters they start at byte
      // 18. Duplicates are looked for within each group separately.
      size_t first = 2 + static_cast<size_t>(monsters) * 8;
      for (int i = 0; i < pets; ++i) {
        if (LaterRecordHasId(p, first, i, pets, 8)) continue;
        size_t at = first + static_cast<size_t>(i) * 8;
        if (MapObj_Mob* m = Pet(this, p.U32(at)))
          m->WalkToFromPacket(p.U16(at + 4), p.U16(at + 6));
        else
          RequestMissingPet(p.U32(at));
      }
      return true;
    }
    case 19: {
      int monsters = p.U8(0), pets = p.U8(1);
      int fit = static_cast<int>(p.Left(2) / 10);
      if (monsters > fit) monsters = fit;
      if (pets > fit - monsters) pets = fit - monsters;
      // One loop serves both groups because their records share a layout; the index alone tells
      // them apart. Repeated ids are not filtered here, so they are applied in order.
      for (int i = 0; i < monsters + pets; ++i) {
        size_t at = 2 + static_cast<size_t>(i) * 10;
        uint32_t rid = p.U32(at);
        // Direction comes before state in these records, the reverse of sub 4.
        uint8_t dir = p.U8(at + 4), state = p.U8(at + 5);
        bool pet = i >= monsters;
        if (MapObj_Mob* m = pet ? Pet(this, rid) : Monster(this, rid))
          ApplyStateMove(m, state, dir, p.U16(at + 6), p.U16(at + 8));
        else if (pet)
          RequestMissingPet(rid);
        else if (state != 6)
          RequestMissingMonster(rid);
      }
      return true;
    }
    case 20: {
      int count = p.U8(0);
      int fit = static_cast<int>(p.Left(1) / 8);
      if (count > fit) count = fit;
      for (int i = 0; i < count; ++i) {
        size_t at = 1 + static_cast<size_t>(i) * 8;
        // Monsters not on the map are skipped without a request, unlike in the movement subs.
        if (MapObj_Mob* m = Monster(this, p.U32(at))) SetHp(m, p.U32(at + 4));
      }
      return true;
    }
    default: return false;
  }
}

void Map::PollLeaveBox() {
  if (!m_leaveBox) return;
  // -1 means the player has not answered yet, so the box stays and is asked again on the next
  // call. 0 sends the request; any other result only closes the box.
  int result = m_leaveBox->GetResult();
  if (result == -1) return;
  if (result == 0) {
    uint8_t body[12];
    for (int i = 0; i < 3; ++i) PutU32(body + 4 * i, m_leaveArgs[i]);
    SendMapRequest(67, 17, body, sizeof body);
  }
  MsgBox::Destroy(m_leaveBox);
  // Cleared so that later calls return at once and do not touch the destroyed box.
  m_leaveBox = nullptr;
  m_leaveArgs[0] = m_leaveArgs[1] = m_leaveArgs[2] = 0;
}

bool Map::OnNpcPacket(const uint8_t* frame, size_t size) {
  if (FrameSub(frame) != 0) return false;
  Payload p = Payload::Of(frame, size);
  if (p.size < 10) return true;
  uint32_t id = p.U16(0);
  MapObj_NPC* npc = static_cast<MapObj_NPC*>(FindObject(16, id));
  // The list index is used only to create the NPC; for a known one the message just updates its
  // data through ApplyPacket.
  if (!npc) npc = CreateNpc(this, id, p.U16(7));
  if (!npc) return true;
  npc->ApplyPacket(p.bytes, p.size);
  MiscRegistry::Instance().ApplyToNpc(npc);
  return true;
}

bool Map::OnGroundItemPacket(const uint8_t* frame, size_t size) {
  Payload p = Payload::Of(frame, size);
  uint32_t id = p.U32(0);
  switch (FrameSub(frame)) {
    case 11: {
      auto* item = static_cast<MapObj_GroundItem*>(FindObject(17, id));
      if (!item) item = CreateGroundItem(this, id, p.U16(4));
      if (!item) return true;
      // Also reached for an item already on the map, which is moved and has its fading and age
      // restarted as if newly dropped.
      item->SetPosition(p.U16(6), p.U16(8));
      item->m_fading = 0;
      item->m_age = 0;
      return true;
    }
    case 12:
      if (MapObj* item = FindObject(17, id)) {
        // The item leaves the map's list before it goes back to the pool, so the list never points
        // at a released object.
        RemoveObject(item);
        if (MapObjPool* pool = MapObjPool::Current()) pool->Release(item);
      }
      return true;
    default: return false;
  }
}

bool Map::OnPlotPacket(const uint8_t* frame, size_t size) {
  Payload p = Payload::Of(frame, size);
  uint32_t id = p.U16(0);
  auto* plot = static_cast<MapObj_Plot*>(FindObject(4, id));
  switch (FrameSub(frame)) {
    case 0:
      if (p.size < 22) return true;
      if (!plot) plot = CreatePlot(this, id, p.U16(2), true);
      if (plot) plot->ApplyRecord(p.bytes, p.size);
      return true;
    case 1:
      // The plot is marked dirty only when the stage really differs, so a repeated message causes
      // no needless redraw.
      if (plot && plot->m_stage != p.U8(2)) {
        plot->m_stage = p.U8(2);
        plot->m_dirty = 1;
      }
      return true;
    case 3:
      if (plot) {
        int32_t now = p.I32(2);
        // The effect is chosen before m_durability is overwritten, because it depends on the old
        // value.
        const char* effect = PlotDurabilityEffect(plot->m_durability, now);
        plot->m_durability = now;
        CreateEffectByName(effect, {plot->m_x, plot->m_y}, {plot->m_x, plot->m_y}, plot,
                           nullptr, 0, -1);
      }
      return true;
    default: return false;
  }
}

const char* PlotDurabilityEffect(int32_t before, int32_t after) {
  // Widened to 64 bits because the difference of two 32-bit values can overflow: from -2000000000
  // to 2000000000 is 4000000000. An unchanged value yields "HP_DOWN".
  return static_cast<int64_t>(after) - before > 0 ? "HP_UP" : "HP_DOWN";
}

bool Map::OnEffectPacket(const uint8_t* frame, size_t size) {
  int sub = FrameSub(frame);
  // Also keeps `sub` within the five entries of kKinds.
  if (sub > 4) return false;
  Payload p = Payload::Of(frame, size);
  MapObj* source = FindObject(1, p.U32(0));
  if (!source) return true;
  // Object kind of the target for each sub: 0 monster, 1 player, 3 plot, 4 pet. Sub 2 has no
  // target object, so its entry is not used.
  static const int kKinds[5] = {2, 1, 0, 4, 3};
  MapObj* target = nullptr;
  // The same four bytes hold two 16-bit coordinates for sub 2 and the target's 32-bit id for the
  // others, which replace `aim` below.
  GeoPoint aim{p.U16(4), p.U16(6)};
  if (sub != 2) {
    target = FindObject(kKinds[sub], p.U32(4));
    if (!target) return true;
    // A plot is aimed at the middle of its corners: m_leftX 100 and m_rightX 164 give 132. Other
    // targets use their own position.
    aim = sub == 3 ? GeoPoint{(target->m_leftX + target->m_rightX) / 2, (target->m_leftY + target->m_rightY) / 2}
                   : GeoPoint{target->m_x, target->m_y};
  }
  const SpecialEffectEntry* e = SpecialEffectTable::Find(g_specialEffectTable, p.U16(8));
  if (!e) return true;
  CreateEffectByName(e->effectName, {source->m_x, source->m_y}, aim, source, nullptr, 0, -1);
  // A null, empty or "0" entry means the effect is silent.
  if (e->sound && *e->sound && std::strcmp(e->sound, "0") != 0) {
    const MapObj* at = target ? target : source;
    // The sound is placed relative to the object the camera follows: a source at x 500 with the
    // followed object at 420 plays at 80. With nothing followed, map coordinates are passed as
    // they are.
    int fx = m_followed ? m_followed->m_x : 0, fy = m_followed ? m_followed->m_y : 0;
    SoundManager::GetInstance()->PlaySoundAt(e->sound, at->m_x - fx, at->m_y - fy, 255, 0, 0);
  }
  return true;
}

bool Map::OnStatePacket(const uint8_t* frame, size_t size) {
  Payload p = Payload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 0: {
      MapObj* o = FindObject(p.U8(6), p.U32(2));
      // Restrictions sit before the duration in the message, at byte 7, though they are the last
      // argument here.
      if (o) AddOneState(this, o, p.U16(0), p.StateSteps(11),
                         p.U8(19), p.U8(20), p.U32(7));
      return true;
    }
    case 1: {
      MapObj* o = FindObject(p.U8(6), p.U32(2));
      if (!o) return true;
      uint16_t stateId = p.U16(0);
      if (!IsStateCarrier(o->m_kind)) {
        InvalidStateObject();
        return true;
      }
      if (o->m_kind == 2 || o->m_kind == 3) {
        static_cast<MapObj_Mob*>(o)->RemoveState(stateId);
      } else {
        static_cast<MapObj_Player*>(o)->RemoveStateEffect(stateId);
        if (IsHero(o)) {
          if (stateId >= 9706 && stateId <= 9713) GhostStateComp::Destroy(stateId);
          // Replaces the hero's restrictions with the set sent along with the removal; nothing is
          // worked out locally from the states that remain.
          g_character->SetRestrictions(p.U32(7));
          g_character->RefreshStateIcons();
        }
      }
      // The steps above removed the visible effect; this drops the timed entry that AddOneState
      // stored beside it.
      if (o->m_states) o->m_states->Remove(stateId);
      RefreshTargetFrame(o);
      return true;
    }
    case 2: {
      MapObj* o = FindObject(p.U8(8), p.U32(4));
      if (!o) return true;
      if (!IsStateCarrier(o->m_kind)) {
        InvalidStateObject();
        return true;
      }
      if (o->m_states)
        o->m_states->SetDuration(p.U16(0), p.StateSteps(9),
                                 p.U8(17));
      return true;
    }
    case 3: {
      // The 13-byte head names one object for all records, each of which is a state id, an 8-byte
      // duration and a counting byte. A negative count runs no pass.
      int32_t count = p.I32(9);
      int32_t fit = static_cast<int32_t>(p.Left(13) / 11);
      if (count > fit) count = fit;
      for (int32_t i = 0; i < count; ++i) {
        MapObj* o = FindObject(p.U8(4), p.U32(0));
        if (!o) break;
        size_t at = 13 + static_cast<size_t>(i) * 11;
        // The flag is fixed at 1, and the head's restrictions are passed again with every state.
        AddOneState(this, o, p.U16(at), p.StateSteps(at + 2),
                    p.U8(at + 10), 1, p.U32(5));
      }
      return true;
    }
    // Unknown subs are reported as consumed here, whereas the monster, plot and ground item
    // handlers return false.
    default: return true;
  }
}

bool Map::OnCombatNumberPacket(const uint8_t* frame, size_t size) {
  Payload p = Payload::Of(frame, size);
  int32_t count = p.I32(0);
  // A payload of 30 bytes leaves 26 after the count, which is room for 2 whole records.
  int32_t fit = static_cast<int32_t>(p.Left(4) / 11);
  if (count > fit) count = fit;
  for (int32_t i = 0; i < count; ++i) {
    size_t at = 4 + static_cast<size_t>(i) * 11;
    MapObj* o = FindObject(p.U8(at), p.U32(at + 1));
    // Each record names its own object, so a missing one does not end the loop as it does in sub 3
    // of OnStatePacket.
    if (!o) continue;
    if (FloatingNumber* n = FloatingNumber::Create(o, p.U8(at + 5), p.I32(at + 6), p.U8(at + 10) != 0, 500))
      PtrArray::Add(o->m_numbers, n);
  }
  return true;
}

bool Map::OnRelationPacket(const uint8_t* frame, size_t size) {
  if (FrameSub(frame) != 0) return false;
  Payload p = Payload::Of(frame, size);
  if (MapObj* o = FindObject(p.U8(4), p.U32(0))) o->SetRelation(p.U8(5));
  return true;
}

MapObj_NPC* Map::GetNpcByName(const char* name) const {
  if (!name || !m_objects) return nullptr;
  for (int i = 0; i < m_objects->count; ++i) {
    MapObj* o = static_cast<MapObj*>(m_objects->items[i]);
    if (o->m_kind != 16) continue;
    const char* n = static_cast<MapObj_NPC*>(o)->m_name;
    if (!n) continue;
    // Both names must end together: "Tom" matches "tOM" but not "tommy". The unsigned char casts
    // are needed because tolower is undefined for negative values, which bytes above 127 can
    // become.
    size_t k = 0;
    while (n[k] && name[k] && std::tolower(static_cast<unsigned char>(n[k])) == std::tolower(static_cast<unsigned char>(name[k]))) ++k;
    if (!n[k] && !name[k]) return static_cast<MapObj_NPC*>(o);
  }
  return nullptr;
}

// Returns 0 when the map has no barrier and 1 otherwise, whatever the text contained.
int Map::SetBlock(bool close, const char* text) {
  if (!m_barrier) return 0;
  int values[12];
  // Coordinates the text does not supply stay -1: "10_20_30" gives the points (10, 20), (30, -1)
  // and four of (-1, -1).
  for (int& v : values) v = -1;
  char work[260] = {};
  if (text) std::snprintf(work, sizeof work, "%s", text);  // longer texts are cut at 259 bytes
  char* part = work;
  for (int i = 0; i < 12 && part; ++i) {
    char* next = std::strchr(part, '_');
    // Cuts the text in place, which is why a copy is used. Numbers past the twelfth are ignored,
    // and a part that is not a number reads as 0.
    if (next) *next++ = 0;
    values[i] = std::atoi(part);
    part = next;
  }
  GeoPoint points[6];
  for (int i = 0; i < 6; ++i) points[i] = {values[2 * i], values[2 * i + 1]};
  Barrier::SetBlockPolygon(m_barrier, close ? 1 : 0, points);
  return 1;
}
