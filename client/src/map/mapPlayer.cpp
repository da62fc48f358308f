/*
 * Keeps a player's map object current, draws it and releases what it owns. Setup gives it an id,
 * sex and action player, ApplyInfo fills looks, action and state from a packed record, and Update
 * then runs movement, effects and the rename dialogs. Draw shows a stall, a worn shape or the
 * avatar, and sets the box that goes with the stall or avatar. The action player belongs to the
 * object but is lent to m_shape, so the two must be changed together. The destructor and
 * ResetForReuse both go through ReleaseOwned; after a reset, Setup makes the object usable again.
 */
#include "client/src/map/mapPlayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/Cloth.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/data/StateList.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/MapSprite.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Sprite.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

void SendPlayerRequest(uint8_t sub, const uint8_t* payload, size_t size);  // mapPlayerMessages.cpp

namespace {

// Reads the low byte first at any alignment: bytes 34 12 in hex give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void Replace(char** field, const char* text) {
  // The old string is freed before the new one is copied, so text must not point into the field
  // being replaced.
  MemFree(*field);
  *field = text ? MemStrDup(text) : nullptr;
}

}  // namespace

MapObj_Player* LocalPlayer() { return g_character ? g_character->hero : nullptr; }

RideHostRecord::RideHostRecord() : RideRecord(1), passengers(PtrArray::Create()) {}
// The array holds player ids stored as pointer values, so only the array itself is freed.
RideHostRecord::~RideHostRecord() { PtrArray::Free(passengers); }

MapObj_Player::MapObj_Player() {
  m_kind = 1;
  m_cityIcons = GetMapSprite("LG_WANGCHENG.spr");
  m_capitalIcons = GetMapSprite("LG_WANGDU.spr");
  m_stateEffects = PtrArray::Create();
  m_avatar = new PlayerAvatar(this);
  m_shape.m_owner = this;
}

MapObj_Player::~MapObj_Player() {
  // Comes first because it stops and deletes the state effect records while their array still
  // exists.
  ReleaseOwned();
  PtrArray::Free(m_stateEffects);
  delete m_avatar;
  delete m_ride;
  delete m_line;
}

// Id 0 marks an object without a player, so it is not local even if the character's id is 0 as
// well.
bool MapObj_Player::IsLocal() const { return g_character && m_id != 0 && m_id == g_character->id; }

void MapObj_Player::FreeTexts() {
  for (char** t : {&m_stallName, &m_bubbleText, &m_suitText, &m_name, &m_titleText, &m_familyTitle}) {
    MemFree(*t);
    *t = nullptr;
  }
  // The badge sprite is dropped, not freed, unlike the texts above.
  m_badgeSprite = nullptr;
}

void MapObj_Player::Setup(uint32_t id, int sex) {
  m_id = id;
  m_sex = static_cast<uint8_t>(sex);
  // Another value is stored in m_sex but leaves the avatar's sex as it was; the action file below
  // is then the man's.
  if (sex == 0 || sex == 1) m_avatar->SetSex(m_sex);
  m_actionIndex = -1;
  // The shape comes off before the action player is freed, since it holds a pointer to that
  // player.
  if (m_shape.Worn()) m_shape.Set(-1);
  FreeActionPlayer(m_actionPlayer);
  m_actionPlayer = CreateActionPlayer(sex == 0 ? "data\\player\\woman.act" : "data\\player\\man.act");
  if (m_actionPlayer) {
    m_actionPlayer->SetEventCallback(OnActionEvent, this);
    // IsLocal compares m_id, so the id has to be set above before this choice.
    m_actionPlayer->SetFps(IsLocal() ? 25 : 28);
  }
  SetAction(0);
  SetDirection(m_dir);
  m_pairShown = 0;
  m_pairFirst[0] = m_pairSecond[0] = 0;
  delete m_ride;
  m_ride = nullptr;
  m_shape.m_owner = this;
  // Lends the new action player to the shape, replacing the pointer to the one freed above.
  m_shape.m_ownPlayer = m_actionPlayer;
  m_badgeIndex = 0;
  m_sentX = m_sentY = 0;
}

// Reads bytes 8 to 33, so the record must hold at least 34. m_dirty is set where camp or direction
// differ from before.
void MapObj_Player::ApplyInfo(const uint8_t* r) {
  std::memcpy(m_looks, r + 9, 8);
  m_avatar->SetLook(m_looks);
  if (r[26] != m_camp) m_dirty = 1;
  m_camp = r[26];
  m_ghost = r[30] != 0;
  SetAction(r[18]);
  if (r[8] != m_dir) m_dirty = 1;
  // Eight directions, 0 to 7; the mask keeps the index in range, so 9 becomes 1.
  m_dir = r[8] & 7;
  // After SetAction, a player in state 6 jumps to the last frame instead of playing the action
  // from its start.
  if (m_state == 6 && m_actionPlayer) m_actionPlayer->JumpToLast();
  m_nameColour = r[19] > 4 ? 3 : r[19];
  if (r[23] != m_rate) {
    m_rate = r[23];
    if (m_actionPlayer) m_actionPlayer->SetFps(m_rate);
  }
  m_attackRateClass = r[24];
  m_fightMode = r[29];
  m_pkValue = U16(r + 27);
  // The value is signed: 0xFFFF becomes -1, which is also what takes a shape off elsewhere.
  m_shape.Set(static_cast<int16_t>(U16(r + 31)));
  SetRelation(r[33]);
}

bool MapObj_Player::RequestDetails() {
  // MarkDetailsAsked stops repeated requests. True means the mark was set, even when there is no
  // map and nothing is sent.
  if (!MarkDetailsAsked()) return false;
  if (m_map) {
    uint8_t body[4];
    PutU32(body, m_id);
    SendPlayerRequest(2, body, sizeof body);
  }
  return true;
}

void MapObj_Player::RequestRide() {
  uint8_t body[4];
  PutU32(body, m_id);
  SendPlayerRequest(98, body, sizeof body);
}

int MapObj_Player::ActionFrame() const { return m_actionPlayer ? m_actionPlayer->frame : 0; }

// Returns false for a player far from the followed object or in state 17, which skips movement,
// effects and dialogs. Position, turning and the speech bubble come before those exits and go on
// regardless.
bool MapObj_Player::Update() {
  MapObj::Update();
  if (uint32_t host = GetRideHostId()) {
    // A passenger is moved to its host on each update, before the position is copied below.
    if (MapObj* h = m_map ? m_map->FindObject(1, host) : nullptr) PlaceAt(h->m_x, h->m_y);
  }
  const uint32_t now = plat::TimeGetTime();
  // With a mount in look byte 5 the direction is taken at once; without one the shown direction
  // turns toward it by TurnTowardDirection.
  if (m_looks[5] != 0)
    SetDirection(m_dir);
  else
    SetDirection(TurnTowardDirection(m_dir, m_shownDir));
  if (m_bubbleText) {
    // The age is tested before it is raised, so a text set with age 0 is removed on the 377th
    // update.
    if (m_bubbleAge++ > 375) {
      MemFree(m_bubbleText);
      m_bubbleText = nullptr;
      m_bubbleAge = 0;
    }
  }
  m_x = m_posX;
  m_y = m_posY;
  if (IsLocal()) {
    g_character->x = m_posX;
    g_character->y = m_posY;
  }
  if (m_map && m_map->m_followed) {
    const MapObj* f = m_map->m_followed;
    if (std::abs(f->m_x - m_posX) > 1600 || std::abs(f->m_y - m_posY) > 1200) return false;
  }
  if (m_state == 17) return false;
  const int frameBefore = ActionFrame();
  UpdateMovement(now);
  // A redraw is asked for when the movement step changed the frame, not on each update.
  if (ActionFrame() != frameBefore) m_dirty = 1;
  UpdateEffects();
  if (m_renameDialog) {
    int result = m_renameDialog->GetResult();
    // Other results mean the dialog is still open. 1 accepts the name and 0 cancels; both close
    // the dialog and return to action 0.
    if (result == 0 || result == 1) {
      if (result == 1) {
        const char* name = m_renameDialog->GetText();
        if (IsNewNameValid(name)) {
          // Zero-filled so that a shorter name is padded. The 16 bytes fit the longest valid name,
          // 15, and its terminator.
          uint8_t body[16] = {};
          SafeCopyString(reinterpret_cast<char*>(body), name, sizeof body);
          SendPlayerRequest(46, body, sizeof body);
        } else {
          // A notice left from an earlier attempt is destroyed before its pointer is overwritten.
          MsgBox::Destroy(m_renameBox);
          m_renameBox = MsgBox::Create("系统提示", "新名字不可使用", 1, 0);
        }
      }
      InputDialog::Destroy(m_renameDialog);
      m_renameDialog = nullptr;
      SetAction(0);
    }
  }
  if (m_renameBox && (m_renameBox->GetResult() == 0 || m_renameBox->GetResult() == 1)) {
    MsgBox::Destroy(m_renameBox);
    m_renameBox = nullptr;
    SetAction(0);
  }
  return true;
}

// The dialogs, texts, shape, action player and state effects.
void MapObj_Player::ReleaseOwned() {
  // Pointers are nulled as their objects go, since ResetForReuse can run this and the destructor
  // will run it again.
  InputDialog::Destroy(m_renameDialog);
  m_renameDialog = nullptr;
  MsgBox::Destroy(m_renameBox);
  m_renameBox = nullptr;
  FreeTexts();
  if (m_shape.Worn()) m_shape.Set(-1);
  FreeActionPlayer(m_actionPlayer);
  m_actionPlayer = nullptr;
  m_shape.m_ownPlayer = nullptr;
  ClearStates();
}

void MapObj_Player::ResetForReuse() {
  // The avatar and the state effect array survive a reset. m_ride is not touched here; Setup
  // deletes it.
  ReleaseOwned();
  MapObj::ResetForReuse();
  m_kind = 1;
  m_pose = 0;
  m_fightMode = 4;
  m_bubbleAge = 0;
  m_x = m_y = 0;
  m_posX = m_posY = 0;
  m_sitValue = -1;
  m_country = 0;
  m_officeRank = 0;
  m_state = 255;
  m_map = nullptr;
  // -1 means that no stall frame is chosen yet, see DrawStall.
  m_stallFrame = -1;
  m_attackLock = 0;
  m_targetX = m_targetY = 0;
  m_nameColour = 0;
  m_lastStep = 0;
  m_rate = 0;
  m_fixedX = m_fixedY = 0;
  m_actionIndex = 0;
  m_avatar->SetAction(0);
  m_shownDir = m_dir = 0;
  m_avatar->SetDirection(0);
  std::memset(m_looks, 0, sizeof m_looks);
  m_avatar->SetLook(m_looks);
  m_pkValue = 0;
  m_forcedMove = 0;
  m_stopTime = 0;
  m_stallSprite.Release();
  delete m_line;
  m_line = nullptr;
  m_honour = 0;
  m_ghost = 0;
  m_familyId = 0;
  m_cityIconFrame = m_capitalIconFrame = -1;
  m_moveDistance = 0;
  m_moveDuration = 1000;
}

// --- drawing

void MapObj_Player::Draw(int x, int y, int alpha, bool highlighted, bool full) {
  // A passenger draws nothing itself.
  if (GetRideHostId() != 0) return;
  // Effects are drawn in two passes, one before the body and one after it, so they can lie behind
  // or in front of it.
  if (full) DrawEffects(alpha, 1);
  if (m_state == 13) {
    DrawStall(x, y);
  } else if (m_shape.Worn()) {
    m_shape.Draw(x, y, alpha, highlighted);
  } else {
    m_avatar->Draw(ActionFrame(), x, y, alpha, highlighted);
    if (m_avatar->BodyBox(ActionFrame(), &m_boxW, &m_boxH, &m_hotX, &m_hotY)) {
      // The box uses the map position, not the x and y drawn at. With m_y 300, a hot spot of 80
      // and a mount height of 20, the top is 200.
      m_boxX = m_x - m_hotX;
      m_boxY = m_y - m_hotY - m_avatar->m_mountHeight;
    }
    // Forgets the stall picture, so the next stall picks a new one.
    m_stallFrame = -1;
  }
  if (full) DrawEffects(alpha, 0);
}

DirtyRect MapObj_Player::GetRect() {
  if (m_shape.Worn()) return m_shape.GetRect();
  m_avatar->PromotePending();
  DirtyRect r = m_avatar->GetRect(ActionFrame(), m_x, m_y);
  return r;
}

void MapObj_Player::DrawStall(int x, int y) {
  const int style = m_looks[6];
  m_stallSprite.Load(style == 0 ? "effect\\baitan_n.spr" : "effect\\baitan_other.spr", false);
  SpriteResource* r = m_stallSprite.Get();
  if (!r || r->GetFrameCount() <= 0) return;
  const int count = r->GetFrameCount();
  if (m_stallFrame == -1) {
    // The frame is picked once and kept while the stall is drawn. Style 0 takes a random frame;
    // style n takes one of a pair: 1 gives 0 or 1, 2 gives 2 or 3. The next line caps it to the
    // frames present.
    m_stallFrame = style == 0 ? std::rand() % count : 2 * style - 1 - std::rand() % 2;
    m_stallFrame = std::min(m_stallFrame, count - 1);
  }
  r->DrawFrame(m_stallFrame, x, y, 256, 0);
  r->GetFrameRect(m_stallFrame, &m_boxW, &m_boxH);
  r->GetFrameHotSpot(0, &m_hotX, &m_hotY);
  m_boxX = m_x - m_hotX;
  m_boxY = m_y - m_hotY;
}

bool MapObj_Player::HitTest(int x, int y) const { return m_avatar->HitTest(ActionFrame(), m_x, m_y, x, y); }

// --- texts

void MapObj_Player::SetName(const char* text) { Replace(&m_name, text); }
void MapObj_Player::SetTitleText(const char* text, uint16_t colour, uint8_t type) {
  Replace(&m_titleText, text);
  m_titleColour = colour;
  m_titleType = type;
}
void MapObj_Player::ClearTitleText() { Replace(&m_titleText, nullptr); }
void MapObj_Player::SetStallName(const char* text) { Replace(&m_stallName, text); }
void MapObj_Player::SetSpeech(const char* text) {
  Replace(&m_bubbleText, text);
  // A new text gets its full time even when it replaces one still shown.
  m_bubbleAge = 0;
}
void MapObj_Player::SetSex(int sex) {
  m_sex = static_cast<uint8_t>(sex);
  if (sex == 0 || sex == 1) m_avatar->SetSex(m_sex);
}

void MapObj_Player::SetSuitText(int setId) {
  if (setId == 0) return;
  m_suitId = static_cast<uint8_t>(setId);
  // The equipment-set table comes with the item templates.
}
void MapObj_Player::ClearSuitText(int setId) {
  // 0 clears whatever set is shown; another id clears the text just when it is the current set, so
  // clearing 3 while 5 is shown does nothing.
  if (setId != 0 && setId != m_suitId) return;
  Replace(&m_suitText, nullptr);
}

// --- shared rides

void MapObj_Player::SetRideHost(const uint8_t* record, size_t size) {
  delete m_ride;
  RideHostRecord* host = new RideHostRecord();
  m_ride = host;
  // The player is already a host by now, so a short payload gives a host without passengers.
  if (size < 5) return;
  // Only the ids the payload holds count.
  size_t n = std::min<size_t>(record[4], (size - 5) / 4);
  for (size_t i = 0; i < n; ++i)
    PtrArray::Add(host->passengers, reinterpret_cast<void*>(static_cast<uintptr_t>(U32(record + 5 + 4 * i))));
  // The passenger shows behind the rider from now on.
  m_avatar->SetLook(m_looks);
}

void MapObj_Player::SetRidePassenger(const uint8_t* record) {
  delete m_ride;
  RidePassengerRecord* p = new RidePassengerRecord();
  // Reads bytes 4 to 7, so the caller must supply at least 8.
  p->hostId = U32(record + 4);
  m_ride = p;
}

void MapObj_Player::ClearRide() {
  delete m_ride;
  m_ride = nullptr;
}

uint32_t MapObj_Player::GetRideHostId() const {
  // The type is checked before the cast, as m_ride may hold a host record. 0 means not a
  // passenger.
  return m_ride && m_ride->type == 2 ? static_cast<const RidePassengerRecord*>(m_ride)->hostId : 0;
}

bool MapObj_Player::HasFreeSeat(uint32_t playerId) const {
  // The player asking must be on the map too, not just a seat be open.
  if (!m_ride || m_ride->type != 1 || !m_map || !m_map->FindObject(1, playerId)) return false;
  const RideHostRecord* h = static_cast<const RideHostRecord*>(m_ride);
  return h->passengers->count < h->seats;
}

MapObj_Player* MapObj_Player::FirstPassenger() const {
  if (!m_ride || m_ride->type != 1 || !m_map) return nullptr;
  const RideHostRecord* h = static_cast<const RideHostRecord*>(m_ride);
  if (h->passengers->count < 1) return nullptr;
  uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h->passengers->items[0]));
  // Null when the passenger's id is known but its object is not on the map.
  return static_cast<MapObj_Player*>(m_map->FindObject(1, id));
}

// --- state effects

void MapObj_Player::AddStateEffect(PlayerStateEffect* record) {
  if (!m_stateEffects || !record) return;
  // The list takes over the record, which RemoveStateEffect or ClearStates deletes later. The
  // effect itself is only stopped by them, not deleted.
  if (record->effect) record->effect->MarkKept();
  PtrArray::Add(m_stateEffects, record);
}

void MapObj_Player::RemoveStateEffect(uint16_t stateId) {
  for (int i = 0; i < m_stateEffects->count; ++i) {
    PlayerStateEffect* r = static_cast<PlayerStateEffect*>(m_stateEffects->items[i]);
    // Records without an effect are passed over, as in HasState. One matching record is removed
    // per call.
    if (!r->effect || r->stateId != stateId) continue;
    r->effect->Stop();
    PtrArray::RemoveAt(m_stateEffects, i);
    delete r;
    return;
  }
}

bool MapObj_Player::HasState(uint16_t stateId) const {
  for (int i = 0; i < m_stateEffects->count; ++i) {
    const PlayerStateEffect* r = static_cast<const PlayerStateEffect*>(m_stateEffects->items[i]);
    if (r->effect && r->stateId == stateId) return true;
  }
  return false;
}

void MapObj_Player::ClearStates() {
  if (!m_stateEffects) return;
  for (int i = 0; i < m_stateEffects->count; ++i) {
    PlayerStateEffect* r = static_cast<PlayerStateEffect*>(m_stateEffects->items[i]);
    if (r->effect) r->effect->Stop();
    delete r;
  }
  // Empties the array but keeps it, so effects can be added again.
  PtrArray::Clear(m_stateEffects);
}

// Builds the effects anew from the state icons. It does not look for effects already present, so a
// second call without ClearStates between would double them.
void MapObj_Player::RestoreStateEffects() {
  if (!m_states || !g_character || !g_character->map) return;
  for (int i = 0; i < m_states->Count(); ++i) {
    const StateIcon* icon = m_states->At(i);
    if (!icon || !icon->m_record) continue;
    uint16_t stateId = icon->m_record->id;
    const char* name = StateClientTable::GetEffectName(g_stateClientTable, stateId);
    if (!name || !name[0]) continue;
    MapObj_SkillEffect* e = g_character->map->CreateEffectByName(name, {m_x, m_y}, {m_x, m_y}, this, this, m_id, -1);
    if (e) AddStateEffect(new PlayerStateEffect{e, stateId});
  }
}

bool IsNewNameValid(const char* name) {
  if (!name) return false;
  size_t n = std::strlen(name);
  // Lengths are counted in bytes, not characters. The forbidden list below matches whole names
  // exactly, including case.
  if (n < 4 || n > 15) return false;
  if (g_forbidName)
    for (int i = 0; i < g_forbidName->count; ++i)
      if (std::strcmp(static_cast<const char*>(g_forbidName->items[i]), name) == 0) return false;
  return true;
}

// A negative n means no limit, and the terminator ends the comparison. Case is folded for A to Z
// alone. The sign gives the order: "Ab" against "aC" returns -1, and n = 0 returns 0.
int CompareNoCase(const char* a, const char* b, int n) {
  for (int i = 0; n < 0 || i < n; ++i) {
    int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y || x == 0) return x - y;
  }
  return 0;
}
