/*
 * Keeps and draws the creatures of a map, monsters as kind 2 and pets as kind 3. SetupFromList
 * binds a creature to its type and action player; packet records then feed state, direction, speed
 * and position through ApplyUpdate or ApplyPetUpdate. Update advances fading, turning, animation
 * and walking, and returns false once the creature has faded out or is far from the followed
 * object. Drawing, hit tests and dirty rectangles share one picture choice, taken from a player
 * avatar if there is one, else from a sprite named after type, action and direction. The measured
 * box that results also places the label and the hit point bar.
 */
#include "client/src/map/mapMOB.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/data/Cloth.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/SmallTables.h"
#include "client/src/data/StateList.h"
#include "client/src/map/PlayerAvatar.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"

namespace {

// SelectAction tries action first and fallback when that name is refused. CurrentSprite builds the
// file name from sprite and uses digit as the position in the type's digits that says how the
// pictures for this state are stored.
struct StateNames {
  const char* action;
  const char* fallback;
  const char* sprite;
  int digit;
};
// Indexed by state, 0 to 8. States 1 and 7 share action and sprite names but read different
// digits, 2 and 6.
const StateNames kStates[9] = {
    {"STAND", "STAND", "STAND", 1}, {"RUN", "RUN", "RUN", 2},       {"Attack", "Attcak", "ATTACK", 3},
    {"Attack2", "Attack2", "ATTACK", 3}, {"Hurt", "Hurt", "HURT", 4}, {"Death", "Death", "Death", 5},
    {"Death", "Death", "Death", 5},  {"RUN", "RUN", "RUN", 6},       {"Skill", "Attack", "Skill", 7},
};

// The actions of player-shaped monsters by (weapon class 2 x 2 + riding) x 9 + state:
// the name in the player action file and the avatar's action index.
const char* const kPlayerActions[36] = {
    "Stand",   "Run",   "Attack1",   "Attack2",   "Stand",   "Death",   "Death",   "Run",   "Skill",
    "H_Stand", "H_Run", "H_Attack1", "H_Attack2", "H_Stand", "H_Death", "H_Death", "H_Run", "H_Attack1",
    "Stand",   "Run",   "Attack3",   "Attack4",   "Stand",   "Death",   "Death",   "Run",   "Skill",
    "H_Stand", "H_Run", "H_Attack3", "H_Attack4", "H_Stand", "H_Death", "H_Death", "H_Run", "H_Attack3",
};
const uint8_t kPlayerActionIndex[36] = {
    0,  2,  10, 11, 0,  9,  9,  2,  6,  14, 15, 21, 22, 14, 20, 20, 15, 21,
    0,  2,  12, 13, 0,  9,  9,  2,  6,  14, 15, 23, 24, 14, 20, 20, 15, 23,
};

const char* const kRankTexts[6] = {nullptr,
                                   "\x01(255,255,0)【一阶】",
                                   "\x01(0,255,0)【二阶】",
                                   "\x01(0,0,255)【三阶】",
                                   "\x01(255,0,255)【四阶】",
                                   "\x01(255,0,0)【五阶】"};

// Limit in bytes, without the terminator, for stored names and titles and for the work copy in
// SplitMonsterTitle.
constexpr size_t kMaxText = 255;

// These sub-kinds use sprites without a direction, fall back to the standing picture for states 1,
// 2 and 7, and get no hit point bar.
bool IsGatherable(uint8_t sub) { return sub == 6 || sub == 7 || sub == 8 || sub == 13; }

// The fraction is cut off, not rounded: from (0,0) to (3,3) is 4.24 and gives 4.
int Distance(int x1, int y1, int x2, int y2) {
  double dx = x2 - x1, dy = y2 - y1;
  return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// Returns null for null or empty text, so a null m_name means there is no name to draw. The caller
// owns the copy and releases it with MemFree. Only the n characters are copied, so the terminator
// relies on MemAlloc handing out zeroed memory.
char* CopyBounded(const char* text) {
  if (!text || !*text) return nullptr;
  size_t n = strnlen(text, kMaxText);
  char* out = static_cast<char*>(MemAlloc(n + 1));
  if (out) std::memcpy(out, text, n);
  return out;
}

// An object without a map of its own counts as being on the player character's map. The result is
// null when there is no character either, so callers test it.
Map* MapMOBMapOf(const MapObj* o) {
  if (o->m_map) return o->m_map;
  return g_character ? g_character->map : nullptr;
}

void SendIdRequest(uint8_t main, uint8_t sub, uint32_t id) {
  uint8_t body[4];
  PutU32(body, id);
  SendMapRequest(main, sub, body, sizeof body);
}

}  // namespace

// Cuts a payload that is too long to what fits beside the frame overhead, and does so before the
// header is written, so header and data agree on the length. Without a client the request is
// dropped silently.
void SendMapRequest(uint8_t main, uint8_t sub, const void* payload, size_t length) {
  uint8_t frame[kSendBufferSize] = {};
  if (length > kSendBufferSize - kFrameOverhead) length = kSendBufferSize - kFrameOverhead;
  if (length) std::memcpy(frame + kFrameHeaderSize, payload, length);
  WriteFrameHeader(frame, static_cast<uint16_t>(length), main, sub);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}

int HitPercent(uint32_t hp, uint32_t max) { return CappedPercent(hp, max); }

// Main code 67 addresses monsters and 78 pets, the same pair that RequestDetails chooses between
// by kind.
void RequestMissingMonster(uint32_t id) { SendIdRequest(67, 7, id); }
void RequestMissingPet(uint32_t id) { SendIdRequest(78, 5, id); }

// Splits a title at '$': parts that are whole numbers from 1 to 99999 become badges, the others
// are joined into label. "12$Boss$7" gives label "Boss", badges 12 and 7, and returns 2. Badges
// keep the title's order.
int SplitMonsterTitle(const char* title, char* label, size_t labelSize, int badges[10]) {
  if (labelSize) label[0] = 0;
  if (!title || !labelSize) return 0;
  char work[kMaxText + 1];
  std::snprintf(work, sizeof work, "%s", title);
  int count = 0;
  char* part = work;
  // The limit of ten parts keeps count within badges[10]; text after the tenth part is dropped.
  for (int parts = 0; part && parts < 10; ++parts) {
    char* next = std::strchr(part, '$');
    if (next) *next++ = 0;
    char* end = nullptr;
    long v = std::strtol(part, &end, 10);
    // The number must fill the part to its end, so "3rd" stays text. An empty part fails the first
    // test and appends nothing.
    if (*part && end && !*end && v > 0 && v < 100000)
      badges[count++] = static_cast<int>(v);
    else
      std::strncat(label, part, labelSize - std::strlen(label) - 1);
    part = next;
  }
  return count;
}

// Returns a format with exactly one %s, which DrawLabel fills with the owner's name. The list of
// type ids is asked first and wins over the template range, which runs from 9001 to 9099.
const char* PetLabelFormat(int typeIndex, int templateId) {
  if (BabyIdList::Instance()->Contains(static_cast<uint8_t>(typeIndex & 0xFF))) return "%s的宝宝";
  if (templateId > 9000 && templateId < 9100) return "%s的护送对象";
  return "%s的随从";
}

// False means there is no avatar, and Draw then goes on to the sprite path. A successful BodyBox
// refreshes the box used by the label and bar, raised by the mount's height; otherwise the
// previous box stays.
bool DrawMonsterAsPlayer(MapObj_Mob* mob, int x, int y, bool highlighted) {
  if (!mob || !mob->m_avatar) return false;
  const int frame = mob->m_action ? mob->m_action->frame : 0;
  mob->m_avatar->Draw(frame, x, y, mob->m_alpha, highlighted);
  if (mob->m_avatar->BodyBox(frame, &mob->m_boxW, &mob->m_boxH, &mob->m_hotX, &mob->m_hotY)) {
    mob->m_boxX = mob->m_x - mob->m_hotX;
    mob->m_boxY = mob->m_y - mob->m_hotY - mob->m_avatar->m_mountHeight;
  }
  return true;
}

// The record list lives as long as the object: ResetForReuse empties it, and it is freed in the
// destructor.
MapObj_Mob::MapObj_Mob() : m_stateRecords(PtrArray::Create()) { m_kind = 2; }

MapObj_Mob::~MapObj_Mob() {
  FreeActionPlayer(m_action);
  delete m_avatar;
  MemFree(m_name);
  MemFree(m_title);
  // Must come before the list is freed, because it walks the list to stop effects and delete
  // records.
  ClearStateRecords();
  PtrArray::Free(m_stateRecords);
}

// Looked up again on each call, so it follows changes of m_typeIndex. Callers must expect null
// when the table is not there or does not know the type.
const CreatureType* MapObj_Mob::Type() const {
  return g_monsterTypes ? static_cast<const CreatureType*>(g_monsterTypes->Find(m_typeIndex)) : nullptr;
}

bool MapObj_Mob::IsPlayerShaped() const { return m_avatar != nullptr; }

int MapObj_Mob::ActionFrame() const { return m_action ? m_action->frame : 0; }

// Returns a pooled object to its starting values. The base reset runs before the fields below are
// set, so the values given here, such as the kind, are the ones that remain.
void MapObj_Mob::ResetForReuse() {
  FreeActionPlayer(m_action);
  m_action = nullptr;
  delete m_avatar;
  m_avatar = nullptr;
  MemFree(m_name);
  MemFree(m_title);
  m_name = m_title = nullptr;
  ClearStateRecords();
  MapObj::ResetForReuse();
  m_kind = 2;
  m_map = nullptr;
  m_template = nullptr;
  m_claimerId = 0;
  m_subKind = 0;
  m_typeIndex = 0;
  m_dir = 0;
  m_shownDir = 4;
  m_alpha = 0;
  // 255 is no real state, so the next SetState is seen as a change and selects an action.
  m_state = m_actionState = 255;
  m_hpPercent = 100;
  m_speedFlags = 0;
  m_x = m_y = m_walkX = m_walkY = m_targetX = m_targetY = 0;
  m_fixedX = m_fixedY = 0;
  m_walkDist = m_walkTime = m_walkDone = 0;
  m_walkStart = 0;
  m_walkSteps = 0;
  m_fps = 0;
  m_moveState = 255;
  m_rank = m_stars = m_redStars = 0;
  m_spritePath[0] = 0;
  // Cannot equal a key built from a non-negative type index, so the next CurrentSprite works out
  // the path afresh.
  m_spriteKey = -1;
  m_sprite.Release();
  m_fixedSprite = nullptr;
  m_fixedFrame = 0;
  m_value1 = 0;
  m_value2 = 0;
}

// MarkDetailsAsked acts as the gate against repeated requests; true means this call got through
// it.
bool MapObj_Mob::RequestDetails() {
  if (!MarkDetailsAsked()) return false;
  SendIdRequest(m_kind == 3 ? 78 : 67, 1, m_id);
  return true;
}

// The id and type index are stored even if the type is unknown, but nothing else is set up then.
// The avatar has to exist before SetState(0), because SelectAction picks its action table by it.
void MapObj_Mob::SetupFromList(uint32_t id, int typeIndex) {
  m_id = id;
  m_typeIndex = typeIndex;
  const CreatureType* t = Type();
  if (!t) return;
  m_drawMode = t->GetDigit(0);
  // Digit 8 lowers the opacity the creature fades in to, by 32 per unit: 0 gives 255, 2 gives 191.
  // The mask wraps a digit of 8 from -1 back to 255.
  m_maxAlpha = static_cast<uint8_t>((255 - 32 * t->GetDigit(8)) & 0xFF);
  m_claimerId = 0;
  m_stars = m_redStars = 0;
  FreeActionPlayer(m_action);
  delete m_avatar;
  m_avatar = nullptr;
  char path[300];
  if (t->look) {
    // The figure of a player, without an owner: its layers load in the background.
    m_avatar = new PlayerAvatar(nullptr);
    // The same look byte picks the sex and, below, the action file; the two must agree for frames
    // and figure to match.
    m_avatar->SetSex(t->look->bytes[8] ? 1 : 0);
    m_avatar->SetLook(t->look->bytes);
    std::snprintf(path, sizeof path, "%s", t->look->bytes[8] ? "data\\player\\man.act" : "data\\player\\woman.act");
  } else {
    std::snprintf(path, sizeof path, "%s\\action.act", t->folder ? t->folder : "");
  }
  m_action = CreateActionPlayer(path);
  if (m_action) {
    m_action->SetEventCallback(OnActionEvent, this);
    m_action->SetFps(25);
  }
  // With walk position and target equal, SetState(0) below is not held back as an unfinished walk.
  m_targetX = m_targetY = m_walkX = m_walkY = 0;
  m_state = m_actionState = 255;
  SetState(0);
  m_shownDir = 4;
  if (m_avatar) m_avatar->SetDirection(m_shownDir);
}

// Tells the action player, and the avatar if there is one, which action to run. A mounted avatar
// with a class 2 weapon in state 2 has index (2 + 1) * 9 + 2 = 29, which is "H_Attack3" and avatar
// action 23. States above 8 count as standing.
void MapObj_Mob::SelectAction() {
  if (!m_action) return;
  int s = m_actionState < 9 ? m_actionState : 0;
  if (m_avatar) {
    const int index = ((m_avatar->HasWeaponClass2() ? 2 : 0) + (m_avatar->IsMounted() ? 1 : 0)) * 9 + s;
    m_avatar->SetAction(kPlayerActionIndex[index]);
    m_action->SetAction(kPlayerActions[index]);
    return;
  }
  if (!m_action->SetAction(kStates[s].action)) m_action->SetAction(kStates[s].fallback);
}

void MapObj_Mob::SetState(int s) {
  // A request to stand is turned into the current state while the walk has not reached its target,
  // so it cannot cut the walk short.
  if (s == 0 && (m_walkX != m_targetX || m_walkY != m_targetY)) s = m_state;
  if (s == 4) {
    // State 4 leaves m_actionState and the running action alone, so the creature keeps the picture
    // it had.
    m_state = 4;
  } else if (s != m_state && !(m_state == 4 && s == 0)) {
    m_dirty = 1;
    if (m_action) m_action->SetFps(25);
    switch (s) {
      case 0:
        // Standing does not interrupt states 2 and 8; Update repeats their action until another
        // state replaces them.
        if (m_state == 2 || m_state == 4 || m_state == 8) break;
        m_state = m_actionState = 0;
        SelectAction();
        break;
      case 1:
      case 7:
        m_state = m_actionState = static_cast<uint8_t>(s);
        // Walking runs at the rate from the packet instead of the 25 set above, so m_fps must be
        // stored before SetState is called.
        if (m_action) m_action->SetFps(m_fps);
        m_walkStart = plat::TimeGetTime();
        SelectAction();
        break;
      case 2:
      case 8:
        m_state = m_actionState = static_cast<uint8_t>(s);
        SelectAction();
        break;
      case 5:
        m_state = m_actionState = 5;
        ClearStateRecords();
        SelectAction();
        break;
      case 6:
        // Keeps the previous state as the picture to show while Update fades the creature out.
        m_actionState = m_state;
        m_state = 6;
        ClearStateRecords();
        break;
      default:
        // A state without its own case restarts the selection for the current action and leaves
        // m_state as it was.
        SelectAction();
        break;
    }
  }
  // Runs even if the state did not change, so newly set speed flags take effect. Bit 0 halves the
  // rate and wins over bit 1, which doubles it: an m_fps of 20 becomes 10 or 40.
  if (m_action && (m_state == 1 || m_state == 2 || m_state == 7)) {
    if (m_speedFlags & 1)
      m_action->SetFps(m_fps / 2);
    else if (m_speedFlags & 2)
      m_action->SetFps(m_fps * 2);
  }
}

// Starts a timed walk from the current walk position. The time in milliseconds is the action's
// scale, or 200 without an action, times the number of calls since the last UpdateWalk: two calls
// in a row at 200 allow 400. The fixed-point position restarts at the walk position in 1/256
// pixels.
void MapObj_Mob::WalkTo(int x, int y) {
  m_targetX = x;
  m_targetY = y;
  ++m_walkSteps;
  m_walkDist = Distance(m_walkX, m_walkY, x, y);
  m_walkTime = (m_action ? m_action->scale : 200) * m_walkSteps;
  m_walkDone = 0;
  m_walkStart = plat::TimeGetTime();
  if (m_walkX != x || m_walkY != y) m_dir = static_cast<uint8_t>(GetDirection8({m_walkX, m_walkY}, {x, y}, m_dir));
  m_fixedX = m_walkX * 256;
  m_fixedY = m_walkY * 256;
  m_dirty = 1;
}

// A repeated packet for the same target is ignored while walking, because WalkTo would restart the
// clock and the distance.
void MapObj_Mob::WalkToFromPacket(int x, int y) {
  if ((m_state == 1 || m_state == 7) && m_targetX == x && m_targetY == y) return;
  WalkTo(x, y);
}

// Moves step pixels along the straight line to the target, keeping fractions in m_fixedX and
// m_fixedY so that slanted steps do not lose them. From (0,0) to (30,40) with step 5, r is 50: the
// fixed values grow by 768 and 1024, giving (3,4).
void MapObj_Mob::MoveBy(int step) {
  if (step <= 0) return;
  int r = Distance(m_walkX, m_walkY, m_targetX, m_targetY);
  if (r > step) {
    // The product is taken in 64 bits because the scaled distance times step could overflow an
    // int.
    m_fixedX += static_cast<int>(static_cast<int64_t>(step) * (m_targetX * 256 - m_fixedX) / r);
    m_fixedY += static_cast<int>(static_cast<int64_t>(step) * (m_targetY * 256 - m_fixedY) / r);
    m_walkX = (m_fixedX + 128) / 256;
    m_walkY = (m_fixedY + 128) / 256;
  } else if (r > 0) {
    // The rest is no longer than the step, so the creature lands exactly on the target instead of
    // passing it.
    SetPosition(m_targetX, m_targetY);
    m_walkX = m_targetX;
    m_walkY = m_targetY;
    // Has to follow the two assignments above: SetState(0) refuses while walk position and target
    // differ.
    if (m_moveState == 0 && m_state != 2) SetState(0);
  }
}

// Derives the distance from the total time since the walk began, so uneven ticks add no drift. For
// 50 pixels in 200 ms, 80 ms gives 20 and 120 ms gives 30, so the second call moves 10. Past the
// end, MoveBy stops at the target. A walk time of 0 means no walk was started.
void MapObj_Mob::UpdateWalk() {
  if (m_walkTime <= 0) return;
  // The unsigned difference stays right when the millisecond clock wraps around.
  int64_t elapsed = static_cast<uint32_t>(plat::TimeGetTime() - m_walkStart);
  int d = static_cast<int>((elapsed * m_walkDist + m_walkTime / 2) / m_walkTime);
  int step = d - m_walkDone;
  m_walkDone = d;
  MoveBy(step);
  m_walkSteps = 0;
}

// Reconciles the shown position with a reported one. Outside the view and its margin it jumps,
// since nobody sees it. In view, a gap between 2 and 10 times the type's speed restarts the walk
// to the current target, if standing or walking; with speed 30, a gap of 100 walks while 40 or 400
// jumps.
void MapObj_Mob::PlaceAt(int x, int y) {
  Map* map = MapMOBMapOf(this);
  if (map && !IntersectsRect(map->m_cameraX - 50, map->m_cameraY - 50, map->m_viewW + 50, map->m_viewH + 50)) {
    m_walkX = x;
    m_walkY = y;
  }
  int d = Distance(x, y, m_walkX, m_walkY);
  const CreatureType* t = Type();
  if (!t) return;
  int v = t->speed;
  if (2 * v < d && d < 10 * v && (m_state == 0 || m_state == 1 || m_state == 7)) {
    WalkTo(m_targetX, m_targetY);
  } else {
    m_walkX = x;
    m_walkY = y;
  }
  // A zero coordinate is taken as not yet set, and both are then seeded from the walk position for
  // MoveBy.
  if (m_fixedX == 0 || m_fixedY == 0) {
    m_fixedX = m_walkX * 256;
    m_fixedY = m_walkY * 256;
  }
}

// Reads a monster record of at least 18 bytes; a shorter one changes nothing. Rate and speed flags
// are stored before SetState because it applies them at once.
bool MapObj_Mob::ApplyUpdate(const uint8_t* r, size_t size) {
  if (size < 18) return false;
  uint8_t dir = r[8];
  if (dir != m_dir) m_dirty = 1;
  m_dir = dir;
  m_fps = r[12];
  m_camp = r[16];
  m_id = GetU32(r);
  m_subKind = r[15];
  m_speedFlags = GetU16(r + 13);
  // A walking monster is left to its own timed movement, so reported positions do not pull it back
  // and forth.
  if (m_state != 1 && m_state != 7) PlaceAt(GetU16(r + 4), GetU16(r + 6));
  SetState(r[11]);
  // Shows a monster reported dead already lying in its last frame rather than playing the fall.
  if (m_state == 5 && m_action) m_action->JumpToLast();
  SetRelation(r[17]);
  return true;
}

// Pet counterpart of ApplyUpdate for records of at least 66 bytes, which also carry level, hit
// points and texts. Unlike a monster, a pet is passed to PlaceAt even while walking.
bool MapObj_Mob::ApplyPetUpdate(const uint8_t* r, size_t size) {
  if (size < 66) return false;
  uint8_t dir = r[8];
  if (dir != m_dir) m_dirty = 1;
  m_dir = dir;
  m_fps = r[12];
  m_level = r[13];
  m_id = GetU32(r);
  m_subKind = 20;
  uint32_t hp = GetU32(r + 14), maxHp = GetU32(r + 18);
  m_hp = static_cast<int32_t>(hp);
  m_maxHp = static_cast<int32_t>(maxHp);
  m_hpPercent = HitPercent(hp, maxHp);
  m_camp = r[65];
  // The texts are 20 bytes wide in the record and may fill them; the extra zero byte ends the
  // string.
  char name[21] = {}, title[21] = {};
  std::memcpy(name, r + 25, 20);
  std::memcpy(title, r + 45, 20);
  SetTexts(name, title);
  m_speedFlags = GetU16(r + 22);
  SetState(r[11]);
  PlaceAt(GetU16(r + 4), GetU16(r + 6));
  if (m_state == 5 && m_action) m_action->JumpToLast();
  return true;
}

// The old texts are freed before the copies are made, so the arguments must not point at this
// object's own name or title.
void MapObj_Mob::SetTexts(const char* name, const char* title) {
  MemFree(m_name);
  MemFree(m_title);
  m_name = CopyBounded(name);
  m_title = CopyBounded(title);
  m_dirty = 1;
}

// The list takes the record over: it must come from new, as RemoveState and ClearStateRecords
// delete it.
void MapObj_Mob::AddState(MobStateRecord* record) { PtrArray::Add(m_stateRecords, record); }

// Removes the first record with this id and returns at once, since the removal changes the list
// being walked. The effect is stopped before the record that holds its pointer is deleted.
void MapObj_Mob::RemoveState(uint16_t stateId) {
  for (int i = 0; i < m_stateRecords->count; ++i) {
    auto* r = static_cast<MobStateRecord*>(m_stateRecords->items[i]);
    if (r->stateId != stateId) continue;
    PtrArray::RemoveAt(m_stateRecords, i);
    if (r->effect) StopMisc(r->effect);
    delete r;
    return;
  }
}

bool MapObj_Mob::HasState(uint16_t stateId) const {
  for (int i = 0; i < m_stateRecords->count; ++i)
    if (static_cast<MobStateRecord*>(m_stateRecords->items[i])->stateId == stateId) return true;
  return false;
}

void MapObj_Mob::ClearStateRecords() {
  if (!m_stateRecords) return;
  for (int i = 0; i < m_stateRecords->count; ++i) {
    auto* r = static_cast<MobStateRecord*>(m_stateRecords->items[i]);
    if (r->effect) StopMisc(r->effect);
    delete r;
  }
  PtrArray::Clear(m_stateRecords);
  // Losing the states also ends their slowing or speeding, so flags set before a call are gone
  // after it.
  m_speedFlags = 0;
}

bool MapObj_Mob::IsAttackable() const {
  if (m_state == 5) return false;
  // The low 28 bits of a pet's id are its owner's id, so this rules out the player's own pet.
  if (m_kind == 3 && g_character && (m_id & 0x0FFFFFFF) == g_character->id) return false;
  return m_relation == 1;
}

bool MapObj_Mob::Update() {
  MapObj::Update();
  Map* map = MapMOBMapOf(this);
  if (map && map->m_followed) {
    MapObj* f = map->m_followed;
    if (std::abs(f->m_x - m_x) > 2000 || std::abs(f->m_y - m_y) > 1500) return false;
  }
  if (m_state == 6) {
    // Fades by 8 per call. From 255 the alpha reaches 0 on the 32nd call, and the 33rd returns
    // false.
    if (m_alpha < 1) return false;
    m_alpha = m_alpha <= 8 ? 0 : m_alpha - 8;
  } else {
    m_alpha += 8;
    if (m_alpha > m_maxAlpha) m_alpha = m_maxAlpha;
  }
  Invalidate();
  if (m_kind == 3 && map) {
    // A pet takes on its owner's relation once that is known, that is, not 0; without the owner on
    // the map it keeps its own.
    MapObj* owner = map->FindObject(1, m_id & 0x0FFFFFFF);
    if (owner && owner->m_relation != 0) m_relation = owner->m_relation;
  }
  int shown = TurnTowardDirection(m_dir, m_shownDir);
  if (shown != m_shownDir) {
    m_shownDir = static_cast<uint8_t>(shown);
    if (m_avatar) m_avatar->SetDirection(shown);
    m_dirty = 1;
  }
  if (m_action) {
    int result = ActionPlayer::kPlaying;
    // State 6 does not advance the action, so the creature fades on the frame it had.
    if (m_state != 6) {
      int before = m_action->frame;
      result = m_action->Update();
      if (m_action->frame != before) m_dirty = 1;
    }
    switch (m_state) {
      case 1:
      case 7: UpdateWalk(); break;
      case 2:
      case 8:
        if (result == ActionPlayer::kFinished) m_action->Restart();
        UpdateWalk();
        break;
      case 4:
        if (result == ActionPlayer::kFinished) SetState(0);
        UpdateWalk();
        break;
      case 5:
        // Repeated on each update while dead, so a state added after death does not last. The info
        // window also drops the creature as its target.
        ClearStateRecords();
        if (ObjInfoMenu* frame = ObjInfoMenu::Instance(); frame && frame->target == this) frame->SetTarget(nullptr);
        break;
      default: break;
    }
  }
  UpdateEffects();
  return true;
}

// Turns the name in a sound event into a file name: "roar" becomes "roar.wav", and "roar.WAV"
// stays as it is. For player shapes "rand" picks atk01.wav to atk14.wav. No name gives an empty
// result, which the caller takes as no sound.
void MapObj_Mob::SoundFileName(const char* name, bool playerShaped, char* out, size_t outSize) {
  out[0] = 0;
  if (!name || !*name) return;
  if (playerShaped && std::strcmp(name, "rand") == 0) {
    std::snprintf(out, outSize, "atk%02d.wav", std::rand() % 14 + 1);
    return;
  }
  size_t n = std::strlen(name);
  if (n > 4 && plat::fs::CompareNoCase(name + n - 4, ".wav") == 0) {
    std::snprintf(out, outSize, "%s", name);
    return;
  }
  std::snprintf(out, outSize, "%.49s.wav", name);
}

// Handles event texts of the action player; SetupFromList registers it with the creature as
// object. Prefixes match in either case, and the argument starts right after them, hence the
// offsets 4, 5 and 13.
void MapObj_Mob::OnActionEvent(const char* text, void* object) {
  MapObj_Mob* mob = static_cast<MapObj_Mob*>(object);
  if (!text || !mob) return;
  auto prefixed = [text](const char* prefix) {
    size_t n = std::strlen(prefix);
    for (size_t i = 0; i < n; ++i)
      if (!text[i] || std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
        return false;
    return true;
  };
  Map* map = MapMOBMapOf(mob);
  if (prefixed("SND:")) {
    const char* name = text + 4;
    // A rider's sounds are its mount's when the mount has one.
    const HorseEntry* horse = mob->m_avatar ? ClothTables::GetHorse(mob->m_avatar->m_looks[5]) : nullptr;
    if (horse && horse->sound[0] && std::strcmp(name, "rand") != 0) name = horse->sound;
    char file[64];
    SoundFileName(name, mob->IsPlayerShaped(), file, sizeof file);
    if (!file[0]) return;
    // With no followed object there is no listening point, so the sound is played without a
    // position.
    if (!map || !map->m_followed) {
      SoundManager::GetInstance()->PlaySound(file, 255, 0, 1, 0);
    } else {
      SoundManager::GetInstance()->PlaySoundAt(file, mob->m_walkX - map->m_followed->m_x,
                                               mob->m_walkY - map->m_followed->m_y, 255, 1, 0);
    }
  } else if (prefixed("loop:")) {
    if (mob->m_action) mob->m_action->SetFrame(std::atoi(text + 5));
  } else if (prefixed("CREATEEFFECT:")) {
    MapObj* hero = g_character ? g_character->hero : nullptr;
    if (hero && map)
      map->CreateEffect(static_cast<uint16_t>(std::atoi(text + 13)), {mob->m_x, mob->m_y}, {hero->m_x, hero->m_y}, mob,
                        hero, mob->m_id, 0);
  } else if (prefixed("Step:")) {
    mob->m_dir = static_cast<uint8_t>(GetDirection8({mob->m_x, mob->m_y}, {mob->m_targetX, mob->m_targetY}, mob->m_dir));
  }
}

// A non-null sprite overrides the choice by type and state, and null returns to it. The sprite is
// borrowed: nothing here frees it.
void MapObj_Mob::SetSprite(const Sprite* sprite, int frame) {
  m_fixedSprite = sprite;
  m_fixedFrame = frame;
  MeasureBox(sprite, frame);
  m_dirty = 1;
}

// Chooses the sprite for type, action and direction and loads it when the path changes. It may
// rewrite m_actionState on the way, so it is more than a getter, and it returns null when there is
// nothing to draw.
const Sprite* MapObj_Mob::CurrentSprite() {
  if (m_fixedSprite) return m_fixedSprite;
  const CreatureType* t = Type();
  if (!t) return nullptr;
  if (m_actionState > 9) m_actionState = 0;
  // With digit 7 at 1, state 8 uses the attack picture, or the standing one if digit 3 is 1 as
  // well.
  if (m_actionState == 8 && t->GetDigit(7) == 1) {
    m_actionState = 2;
    if (t->GetDigit(3) == 1) m_actionState = 0;
  }
  int s = m_actionState < 9 ? m_actionState : 0;
  // The file name changes only with the action, the direction or the sub-kind.
  const int64_t key = (static_cast<int64_t>(m_typeIndex) << 24) | (s << 16) | (m_shownDir << 8) | m_subKind;
  // Type 5, action 1, direction 4 and sub-kind 2 make the key 0x05010402. The key is taken before
  // a gatherable's action is turned into standing, so a hit has to repeat that change.
  if (key == m_spriteKey && m_spritePath[0]) {
    if (IsGatherable(m_subKind) && (m_actionState == 1 || m_actionState == 2 || m_actionState == 7)) m_actionState = 0;
    const SpriteResource* r = m_sprite.Get();
    return r ? r->GetSprite() : nullptr;
  }
  const char* folder = t->folder ? t->folder : "";
  char path[sizeof m_spritePath];
  if (IsGatherable(m_subKind)) {
    if (m_actionState == 1 || m_actionState == 2 || m_actionState == 7) m_actionState = 0;
    s = m_actionState;
    std::snprintf(path, sizeof path, "%s\\%s.spr", folder, kStates[s].sprite);
  } else {
    int digit = t->GetDigit(kStates[s].digit);
    // Digit 2 for state 5 means no picture at all. The emptied path keeps the cache test above
    // from succeeding.
    if (s == 5 && digit == 2) {
      m_spritePath[0] = 0;
      m_sprite.Release();
      return nullptr;
    }
    // 0 means one file per direction, numbered from 1, so RUN with direction 4 is RUN5.spr; 1
    // means a single file. Other digits borrow the standing picture, which digit 1 splits by
    // direction or not.
    if (digit == 0)
      std::snprintf(path, sizeof path, "%s\\%s%d.spr", folder, kStates[s].sprite, m_shownDir + 1);
    else if (digit == 1)
      std::snprintf(path, sizeof path, "%s\\%s.spr", folder, kStates[s].sprite);
    else if (t->GetDigit(1) == 0)
      std::snprintf(path, sizeof path, "%s\\STAND%d.spr", folder, m_shownDir + 1);
    else
      std::snprintf(path, sizeof path, "%s\\STAND.spr", folder);
  }
  m_spriteKey = key;
  // Different keys can lead to the same file, which then stays loaded.
  if (std::strcmp(path, m_spritePath) != 0) {
    std::memcpy(m_spritePath, path, sizeof m_spritePath);
    m_sprite.Load(m_spritePath, false);
  }
  const SpriteResource* r = m_sprite.Get();
  return r ? r->GetSprite() : nullptr;
}

int MapObj_Mob::CurrentFrame(const Sprite* sprite) const {
  if (m_fixedSprite) return m_fixedFrame;
  int frame = m_action ? m_action->frame : 0;
  int count = sprite ? sprite->frameCount : 0;
  // The action may have more frames than the sprite: frame 12 of an 8-frame sprite shows 7, and an
  // empty sprite gives 0.
  if (frame >= count) frame = count - 1;
  if (frame < 0) frame = 0;
  return frame;
}

// Places the box so that the hot spot falls on the creature's position. A missing sprite or a
// negative width gives an empty box at that position.
void MapObj_Mob::MeasureBox(const Sprite* sprite, int frame) {
  int w = 0, h = 0, hx = 0, hy = 0;
  if (sprite) {
    GetSpriteFrameSize(sprite, frame, &w, &h);
    GetSpriteFrameHotSpot(sprite, frame, &hx, &hy);
  }
  if (!sprite || w < 0) w = h = hx = hy = 0;
  m_hotX = hx;
  m_hotY = hy;
  m_boxX = m_x - hx;
  m_boxY = m_y - hy;
  m_boxW = w;
  m_boxH = h;
}

void MapObj_Mob::Draw(int x, int y, bool highlighted) {
  if (DrawMonsterAsPlayer(this, x, y, highlighted)) return;
  if (!m_fixedSprite && !Type()) return;
  const Sprite* s = CurrentSprite();
  if (!s) return;
  int frame = CurrentFrame(s);
  // A sprite set through SetSprite ignores fading and is drawn at full strength, 256.
  int alpha = m_fixedSprite ? 256 : m_alpha;
  SpriteResource* r = m_fixedSprite ? nullptr : m_sprite.Get();
  if (m_drawMode != 0 && r) {
    // The type's drawing mode goes through the cache's tinted copy.
    r->DrawFrame(frame, x, y, alpha, 0, m_drawMode);
    if (highlighted) r->DrawFrameAdditive(frame, x, y, alpha / 2, 0, m_drawMode);
  } else {
    DrawSpriteFrame(s, frame, x, y, alpha, 0);
    if (highlighted) DrawSpriteFrameAdditive(s, frame, x, y, alpha / 2, 0);
  }
  MeasureBox(s, frame);
}

DirtyRect MapObj_Mob::GetRect() {
  if (m_avatar) {
    m_avatar->PromotePending();
    return m_avatar->GetRect(ActionFrame(), m_x, m_y);
  }
  const Sprite* s = CurrentSprite();
  if (!s) return {0, 0, 0, 0};
  MeasureBox(s, CurrentFrame(s));
  return {m_boxX - 3, m_boxY - 3, m_boxX + m_boxW + 3, m_boxY + m_boxH + 3};
}

bool MapObj_Mob::HitTest(int x, int y) {
  // The dead and the fading cannot be picked. For type sprites the test below uses frame 0, so the
  // area that can be hit does not change with the animation.
  if (m_state == 5 || m_state == 6) return false;
  if (m_avatar) return m_avatar->HitTest(ActionFrame(), m_x, m_y, x, y);
  const Sprite* s = CurrentSprite();
  if (!s) return false;
  return SpriteHitTest(s, m_fixedSprite ? m_fixedFrame : 0, m_x, m_y, x, y);
}

// Draws the bar 3 pixels above the measured box, so the box must be current. The inside is 40
// pixels wide: 55 percent fills 22, and 2 percent rounds down to no fill. A dead creature shows
// the empty frame.
void MapObj_Mob::DrawHpBar(int x, int y) {
  int t = y + (m_boxY - m_y) - 3;
  uint16_t edge = MakeColor(50, 0, 50);
  DrawHLine(x - 21, x + 21, t - 1, edge, 256);
  DrawHLine(x - 21, x + 21, t + 3, edge, 256);
  DrawVLine(x - 21, t, t + 3, edge, 256);
  DrawVLine(x + 21, t, t + 3, edge, 256);
  if (m_state == 5) return;
  int w = m_hpPercent * 40 / 100;
  uint16_t fill = m_relation == 1 ? MakeColor(255, 0, 0) : MakeColor(0, 255, 0);
  if (w > 0) FillRectAlpha(x - 20, t, w, 3, fill, 256);
  // Relation 0 is still unknown: the bar is green for now and the relation is requested.
  if (m_relation == 0 && g_character) g_character->RequestRelation(this);
}

void MapObj_Mob::NameColour(uint8_t rgb[3]) const {
  rgb[0] = rgb[1] = rgb[2] = 255;
  if (m_kind == 3) {
    // A pet wears its owner's name colour (red for a killer); black while
    // the owner is not on the map.
    Map* map = MapMOBMapOf(this);
    auto* owner = map ? static_cast<MapObj_Player*>(map->FindObject(1, m_id & 0x0FFFFFFF)) : nullptr;
    if (owner)
      owner->NameColour(rgb);
    else
      rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  auto set = [rgb](uint8_t r, uint8_t g, uint8_t b) { rgb[0] = r, rgb[1] = g, rgb[2] = b; };
  switch (m_subKind) {
    case 2: set(255, 200, 8); break;
    case 3:
    case 14: set(255, 128, 255); break;
    case 6:
    case 7:
    case 8:
    case 9: set(102, 102, 255); break;
    default: break;
  }
}

// Stacks name, title or owner line, marks and bar upwards from the measured box. Either font
// stands in for the other if it is missing.
void MapObj_Mob::DrawLabel(int x, int y) {
  if (!m_name || m_subKind == 15 || m_subKind == 16 || m_subKind == 17) return;
  Font* small = g_smallFont;
  Font* font = g_middleFont ? g_middleFont : small;
  if (!font) return;
  if (!small) small = font;
  // The fonts are shared globals, so colour, edge and shadow are saved here and put back at the
  // end; a return added in between would leave them changed.
  const uint16_t savedColour = font->color, savedEdge = font->edgeColor;
  const uint8_t savedShadow = font->shadow;
  font->shadow = 1;
  Font::SetEdgeColor(font, 51, 51, 51);
  Map* map = MapMOBMapOf(this);

  char label[kMaxText + 64] = {};
  int badges[10], badgeCount = 0;
  MapObj_Player* owner = nullptr;
  if (m_kind == 3) {
    owner = map ? static_cast<MapObj_Player*>(map->FindObject(1, m_id & 0x0FFFFFFF)) : nullptr;
    if (owner)
      std::snprintf(label, sizeof label, PetLabelFormat(m_typeIndex, m_template ? m_template->id : 0), owner->m_name);
  } else {
    badgeCount = SplitMonsterTitle(m_title, label, sizeof label, badges);
  }
  uint8_t rgb[3];
  NameColour(rgb);
  const int red = rgb[0], green = rgb[1], blue = rgb[2];
  int y0 = y + (m_boxY - m_y) - 3;
  int nameW = MeasureTextWidth(small, "%s", m_name), nameH = FontLineHeight(font);
  if (m_kind != 3) {
    int ty = y0 - nameH;
    int labelW = label[0] ? MeasureTextWidth(font, "%s", label) : 0;
    // Title and name are centred as one line: widths 40 and 60 around x = 200 start at 150, with
    // the name at 190.
    int left = x - (nameW + labelW) / 2;
    if (label[0]) {
      Font::SetColor(font, 255, 255, 255);
      DrawText(font, left, ty, 0, "%s", label);
    }
    if (badgeCount) {
      SpriteHandle badge("WuXing20.spr", false);
      const SpriteResource* r = badge.Get();
      int count = r ? r->GetFrameCount() : 0;
      int bx = left;
      // Badges are laid out leftwards from the text, so going backwards keeps them in title order.
      // Numbers without a frame in the sprite are skipped.
      for (int i = badgeCount - 1; i >= 0; --i) {
        if (badges[i] < 1 || badges[i] >= count) continue;
        bx -= r->GetFrameWidth(badges[i]);
        const_cast<SpriteResource*>(r)->DrawFrame(badges[i], bx + r->GetFrameHotX(badges[i]), ty, 256, 0);
      }
    }
    Font::SetColor(font, red, green, blue);
    DrawText(font, left + labelW, ty, 0, "%s", m_name);
    if (m_claimerId) {
      SpriteHandle mark("GW_XIAOBIAO.spr", false);
      if (SpriteResource* r = mark.Get()) {
        // Frame 0 marks a claim by the player or a team member, frame 1 one by somebody else.
        bool ours = g_character && (m_claimerId == g_character->id || TeamMenu::FindMember(m_claimerId));
        r->DrawFrame(ours ? 0 : 1, left + labelW + nameW, ty, 256, 0);
      }
    }
  } else {
    if (m_stars >= 1 && m_stars <= 9) {
      char line[40] = {};
      for (int i = 0; i < m_stars; ++i) std::strcat(line, "★");
      int w = MeasureTextWidth(font, "%s", line), sx = x - w / 2, starH = FontLineHeight(font);
      // The first redCount stars are red and the rest take the name's colour: 5 stars with 2 red
      // give two and three. The count is capped at the number of stars.
      int redCount = m_redStars >= 1 && m_redStars <= 9 ? std::min<int>(m_redStars, m_stars) : 0;
      for (int i = 0; i < m_stars; ++i) {
        if (i < redCount)
          Font::SetColor(font, 255, 0, 0);
        else
          Font::SetColor(font, red, green, blue);
        DrawText(font, sx, y0 - starH, 0, "★");
        sx += MeasureTextWidth(font, "★");
      }
      // Lifts the lines that follow above the row of stars.
      y0 -= starH;
    }
    Font::SetColor(font, red, green, blue);
    if (label[0]) DrawText(font, x - MeasureTextWidth(font, "%s", label) / 2, y0 - nameH, 0, "%s", label);
    // The name sits two lines up, which leaves room for the owner line even when that is empty.
    int nx = x - nameW / 2, ny = y0 - 2 * nameH;
    if (m_rank >= 1 && m_rank <= 5) {
      int rw = MeasureTextWidth(small, "%s", kRankTexts[m_rank]);
      DrawText(font, nx - rw, ny, 0, "%s", kRankTexts[m_rank]);
    }
    Font::SetColor(font, red, green, blue);
    DrawText(font, nx, ny, 0, "%s", m_name);
  }
  if (m_hpPercent > 0 && !IsGatherable(m_subKind)) DrawHpBar(x, y);
  font->color = savedColour;
  font->edgeColor = savedEdge;
  font->shadow = savedShadow;
}
