// The frame events of a player's animations (its own figure and a worn
// monster shape) and the monster shape itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/data/Cloth.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/Character.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/sys/clock.h"

// Reacts to the text events carried by animation frames and swaps the player's figure for a
// monster's. OnActionEvent serves the figure's own animation and OnShapeActionEvent the monster's;
// both feed the pace to the movement code through DeclareMove. PlayerShape decides which of the
// two animation players m_actionPlayer points at, so timing and events follow that choice. Set
// must repoint it whenever the monster's player is freed. Drawing and GetRect write the sprite's
// box back into the owner.
const char* PlayerActionName(int index, bool skill);  // mapPlayerAction.cpp

namespace {

bool Prefix(const char* text, const char* word) { return CompareNoCase(text, word, static_cast<int>(std::strlen(word))) == 0; }

// "MOVE:%d,%d": the animation's own pace.
bool DeclareMove(MapObj_Player* p, const char* text) {
  if (!Prefix(text, "MOVE:")) return false;
  int distance = 0, duration = 0;
  // The pace changes only when both numbers are read, but the time base restarts either way.
  // "MOVE:100,1000" means 100 pixels per 1000 ms at rate 25.
  if (std::sscanf(text + 5, "%d,%d", &distance, &duration) == 2) {
    p->m_moveDistance = distance;
    p->m_moveDuration = duration;
  }
  p->m_moveStart = static_cast<int32_t>(plat::TimeGetTime());
  p->m_moved = 0;
  return true;
}

// Indexed by m_state, so it covers states 0 to 6.
const char* const kMonsterStates[7] = {"STAND", "WALK", "RUN", "SIT", "Attack", "Hurt", "Death"};

}  // namespace

void MapObj_Player::PlayEventSound(const char* given) {
  SoundManager* sounds = SoundManager::GetInstance();
  // With no followed object on the map there is no listening point, and the sound plays without an
  // offset.
  if (m_map && !m_map->m_followed) {
    sounds->PlaySound(given, 255, 0, 0, 0);
    return;
  }
  int dx = 0, dy = 0;
  if (!IsLocal() && m_map) {
    dx = m_posX - m_map->m_followed->m_x;
    dy = m_posY - m_map->m_followed->m_y;
  }
  char name[50];
  if (CompareNoCase(given, "rand") == 0) {
    std::snprintf(name, sizeof name, "atk%02d.wav", 1 + std::rand() % 14);
  } else {
    const HorseEntry* horse = ClothTables::GetHorse(m_looks[5]);
    // A horse's own sound replaces the one the frame asked for, except for "rand", which was
    // handled above.
    const char* chosen = horse && horse->sound[0] ? horse->sound : given;
    size_t n = std::strlen(chosen);
    if (n == 0) return;
    // A name and its extension share 50 bytes: longer names are cut to 45.
    if (n >= 5 && CompareNoCase(chosen + n - 4, ".wav") == 0)
      std::snprintf(name, sizeof name, "%s", chosen);
    else
      std::snprintf(name, sizeof name, "%.45s.wav", chosen);
  }
  sounds->PlaySoundAt(name, dx, dy, 255, 0, 0);
}

void MapObj_Player::OnActionEvent(const char* text, void* user) {
  MapObj_Player* p = static_cast<MapObj_Player*>(user);
  if (!p || !text) return;
  const bool local = p->IsLocal() && g_character && g_character->hero;
  if (Prefix(text, "SND:")) {
    p->PlayEventSound(text + 4);
  } else if (Prefix(text, "attack")) {
    if (!local) return;
    // Stays 0 through the swing; UpdateMovement raises it again when the swing finishes or the
    // state is no longer 4.
    g_character->heroReady = 0;
    if (p->m_state == 8) {
      g_character->SendPreparedSkill();
      return;
    }
    if (g_character->attackTarget && g_character->attackPending) {
      // Cleared before the hit is reported, so further attack frames of the same swing do nothing
      // until a new attack is pending. "attack:3" passes 3, plain "attack" passes 0.
      g_character->attackPending = 0;
      int n = std::strlen(text) > 6 && text[6] == ':' ? std::atoi(text + 7) : 0;
      g_character->OnAttackFrame(n);
      p->m_attackLock = 1;
    }
  } else if (Prefix(text, "unlock")) {
    if (local) p->m_attackLock = 0;
  } else if (DeclareMove(p, text)) {
  } else if (Prefix(text, "sendpos")) {
    p->SendPosition();
  }
}

void MapObj_Player::OnShapeActionEvent(const char* text, void* user) {
  MapObj_Player* p = static_cast<MapObj_Player*>(user);
  if (!p || !text) return;
  // At position 0 of the current animation the place is reported; SendPositionAt drops the call
  // for other players.
  if (p->m_actionPlayer && p->m_actionPlayer->position == 0) p->SendPosition();
  if (Prefix(text, "SND:")) {
    SoundManager::GetInstance()->PlaySound(text + 4, 255, 0, 0, 0);
  } else if (DeclareMove(p, text)) {
  } else if (Prefix(text, "loop:")) {
    if (p->m_actionPlayer) p->m_actionPlayer->SetFrame(std::atoi(text + 5));
  }
}

// --- the shape

PlayerShape::~PlayerShape() {
  // The figure's own player is not released here, just the monster's.
  FreeActionPlayer(m_shapePlayer);
  m_shapePlayer = nullptr;
}

// Puts on the monster with this index, or takes it off with -1. An unknown index still counts as
// worn, but with no monster player the figure's own one keeps the timing.
void PlayerShape::Set(int index) {
  if (index == m_shapeIndex) return;
  m_shapeIndex = index;
  if (index == -1) {
    if (m_ownPlayer) {
      m_ownPlayer->SetEventCallback(MapObj_Player::OnActionEvent, m_owner);
      m_ownPlayer->SetAction(PlayerActionName(m_owner->m_actionIndex, false));
    }
    // Repointed before the monster's player is freed, so the owner is not left with a dead
    // pointer.
    m_owner->m_actionPlayer = m_ownPlayer;
    FreeActionPlayer(m_shapePlayer);
    m_shapePlayer = nullptr;
  } else {
    // From here until SelectAction below, m_actionPlayer may still point at the freed player, so
    // nothing in between may use it.
    FreeActionPlayer(m_shapePlayer);
    m_shapePlayer = nullptr;
    const CreatureType* entry = g_monsterTypes ? static_cast<const CreatureType*>(g_monsterTypes->Find(index)) : nullptr;
    if (entry) {
      char act[300];
      std::snprintf(act, sizeof act, "%s\\action.act", entry->folder ? entry->folder : "");
      m_shapePlayer = CreateActionPlayer(act);
      if (m_shapePlayer) m_shapePlayer->SetEventCallback(MapObj_Player::OnShapeActionEvent, m_owner);
    }
    SelectAction(m_owner->m_actionIndex);
  }
  // With distance 0 no pixels come due, so the figure stays put until an animation declares its
  // pace with "MOVE:".
  m_owner->m_moveDistance = 0;
  m_owner->m_moveDuration = 1000;
}

// Relies on the owner's m_state being set already. States above 6 leave the monster's animation as
// it is, and a missing one falls back to "STAND".
void PlayerShape::SelectAction(int actionIndex) {
  if (!Worn()) return;
  if (m_shapePlayer && m_owner->m_state <= 6 && !m_shapePlayer->SetAction(kMonsterStates[m_owner->m_state]))
    m_shapePlayer->SetAction("STAND");
  if (m_ownPlayer) m_ownPlayer->SetAction(PlayerActionName(actionIndex, false));
  // The monster's player sets the pace for walking and running on foot. Other actions keep the
  // figure's own player, whose events include "attack" and "unlock".
  m_owner->m_actionPlayer = (actionIndex == 1 || actionIndex == 2) && m_shapePlayer ? m_shapePlayer : m_ownPlayer;
}

// The digit for the action tells how its files are laid out: 0 for one per direction, 1 for a
// single file, others for the standing sprite. State 2 with m_shownDir 3 and digit 0 gives
// "RUN4.spr". A true result does not mean the frames are loaded, so callers check that as well.
bool PlayerShape::LoadSprite() {
  const CreatureType* entry = g_monsterTypes ? static_cast<const CreatureType*>(g_monsterTypes->Find(m_shapeIndex)) : nullptr;
  if (!entry) return false;
  const char* name = "STAND";
  int code = 1;
  switch (m_owner->m_state) {
    case 1: name = "WALK", code = 2; break;
    case 2: name = "RUN", code = 6; break;
    case 4:
    case 5:
    case 8: name = "Attack", code = 3; break;
    case 6: name = "Death", code = 5; break;
    default: break;
  }
  const char* folder = entry->folder ? entry->folder : "";
  char file[300];
  int kind = entry->GetDigit(code);
  if (kind == 0)
    std::snprintf(file, sizeof file, "%s\\%s%d.spr", folder, name, m_owner->m_shownDir + 1);
  else if (kind == 1)
    std::snprintf(file, sizeof file, "%s\\%s.spr", folder, name);
  else if (entry->GetDigit(1) != 0)
    std::snprintf(file, sizeof file, "%s\\STAND.spr", folder);
  else
    std::snprintf(file, sizeof file, "%s\\STAND%d.spr", folder, m_owner->m_shownDir + 1);
  // The local player's shape loads at once, the others' in the background.
  m_sprite.Load(file, !m_owner->IsLocal());
  return m_sprite.Get() != nullptr;
}

void PlayerShape::Draw(int x, int y, int alpha, bool additive) {
  if (!LoadSprite()) return;
  SpriteResource* r = m_sprite.Get();
  if (!r->IsLoaded() || r->GetFrameCount() <= 0) return;
  int frame = m_owner->ActionFrame();
  // The frame number comes from the owner's animation, which may be longer than this sprite, hence
  // the clamp to its last frame.
  if (frame < 0) frame = 0;
  if (frame >= r->GetFrameCount()) frame = r->GetFrameCount() - 1;
  r->DrawFrame(frame, x, y, alpha, 0);
  if (additive) r->DrawFrameAdditive(frame, x, y, alpha / 2, 0);
  // The owner's box follows the frame just drawn; if nothing could be drawn, the old box stays.
  r->GetFrameRect(frame, &m_owner->m_boxW, &m_owner->m_boxH);
  r->GetFrameHotSpot(frame, &m_owner->m_hotX, &m_owner->m_hotY);
  m_owner->m_boxX = m_owner->m_x - m_owner->m_hotX;
  m_owner->m_boxY = m_owner->m_y - m_owner->m_hotY;
}

// Updates the owner's box without drawing. With m_x 500, hot spot 40 and width 90, the rectangle
// runs from 460 to 550. It is empty while the sprite is not loaded.
DirtyRect PlayerShape::GetRect() {
  if (!LoadSprite()) return {0, 0, 0, 0};
  SpriteResource* r = m_sprite.Get();
  if (!r->IsLoaded() || r->GetFrameCount() <= 0) return {0, 0, 0, 0};
  int frame = m_owner->ActionFrame();
  if (frame < 0) frame = 0;
  if (frame >= r->GetFrameCount()) frame = r->GetFrameCount() - 1;
  r->GetFrameRect(frame, &m_owner->m_boxW, &m_owner->m_boxH);
  r->GetFrameHotSpot(frame, &m_owner->m_hotX, &m_owner->m_hotY);
  m_owner->m_boxX = m_owner->m_x - m_owner->m_hotX;
  m_owner->m_boxY = m_owner->m_y - m_owner->m_hotY;
  return {m_owner->m_boxX, m_owner->m_boxY, m_owner->m_boxX + m_owner->m_boxW, m_owner->m_boxY + m_owner->m_boxH};
}
