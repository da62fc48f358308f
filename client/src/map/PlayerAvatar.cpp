/*
 * Picks, loads and draws the sprite layers of a player: body, mount, weapon, weapon effect, mantel
 * and passenger. Each setter stores its value and calls Reload, which rebuilds the layers from
 * looks, action and direction. The local player's layers load at once into the drawn handles; for
 * others most go into "next" handles, and PromotePending must be called to move them over once
 * loaded. Draw stacks the layers in an order that depends on direction, while GetRect, HitTest and
 * BodyBox measure the drawn handles.
 */
#include "client/src/map/PlayerAvatar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/data/Cloth.h"
#include "client/src/data/StateList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"

namespace {

// Indexed by action number, so the order matters: LoadLayers relies on 15 being "H_Run". Several
// actions share one sprite, such as 0 and 3.
const char* const kSpriteNames[27] = {"Stand",   "Walk",    "Run",       "Stand",     "Sit",       "Sit",    "Skill",
                                      "Cast",    "Shoot",   "Death",     "Attack1",   "Attack2",   "Attack3", "Attack4",
                                      "H_Stand", "H_Run",   "H_Hurt",    "H_Skill",   "H_Stand",   "H_Shoot", "H_Death",
                                      "H_Attack1", "H_Attack2", "H_Attack3", "H_Attack4", "Throw", "CJ"};

// A failed load empties the handle, and DrawLayer skips an empty one.
void Load(SpriteHandle* h, const char* name, bool async) {
  if (!h->Load(name, async)) h->Release();
}

// "%s\%s_%d.spr" of a folder, the sprite name and the direction 1..8.
void LayerName(char (&out)[256], const char* folder, const char* sprite, int dir) {
  std::snprintf(out, sizeof out, "%s\\%s_%d.spr", folder, sprite, dir + 1);
}

}  // namespace

// An index outside 0..26 falls back to "Stand".
const char* ActionSpriteName(int actionIndex) {
  return actionIndex >= 0 && actionIndex < 27 ? kSpriteNames[actionIndex] : kSpriteNames[0];
}

PlayerAvatar::PlayerAvatar(MapObj_Player* owner) : m_owner(owner) {}
PlayerAvatar::~PlayerAvatar() = default;

void PlayerAvatar::SetLook(const uint8_t looks[8]) {
  std::memcpy(m_looks, looks, sizeof m_looks);
  Reload();
}
void PlayerAvatar::SetLayer(int index, uint8_t value) {
  if (index < 0 || index > 7) return;
  m_looks[index] = value;
  Reload();
}
void PlayerAvatar::SetAction(int index) {
  m_action = index;
  Reload();
}
void PlayerAvatar::SetDirection(int dir) {
  m_dir = dir;
  Reload();
}

// An owner whose id is still 0 loads nothing, but the setters have already stored their values, so
// the next Reload after the id is set picks them up. An avatar without an owner loads in the
// background.
void PlayerAvatar::Reload() {
  if (m_owner && m_owner->m_id == 0) return;
  if (m_owner && m_owner->IsLocal())
    LoadLayersSync();
  else
    LoadLayersAsync();
}

void PlayerAvatar::LoadLayersAsync() { LoadLayers(true); }
void PlayerAvatar::LoadLayersSync() { LoadLayers(false); }

void PlayerAvatar::LoadLayers(bool async) {
  // Background loads fill the "next" handles; loads at once the drawn ones.
  SpriteHandle& body = async ? m_bodyNext : m_body;
  SpriteHandle& mount = async ? m_mountNext : m_mount;
  SpriteHandle& weaponEffect = async ? m_weaponEffectNext : m_weaponEffect;
  SpriteHandle& weapon = async ? m_weaponNext : m_weapon;
  SpriteHandle& passenger = async ? m_passengerNext : m_passenger;
  const char* sprite = ActionSpriteName(m_action);
  const bool female = m_sex == 0;
  char name[256];

  // Look 3 is the cloth worn; when it is 0 or unknown, the sex itself serves as the index of the
  // default cloth.
  const ClothEntry* cloth = ClothTables::GetCloth(m_looks[3] ? m_looks[3] : m_sex);
  if (!cloth) cloth = ClothTables::GetCloth(m_sex);
  if (cloth) {
    LayerName(name, cloth->path, sprite, m_dir);
    Load(&body, name, async);
    m_bodyTint = cloth->paletteIndex;
    m_skinOnly = cloth->onlyShowSkin != 0;
  } else {
    body.Release();
  }

  bool weapons = true;
  if (const HorseEntry* horse = ClothTables::GetHorse(m_looks[5])) {
    // The mount has just two poses: running for action 15, standing for every other action.
    const char* ride = m_action == 15 ? "H_Run" : "H_Stand";
    std::snprintf(name, sizeof name, "Hourse\\%s\\%s_%d.spr", horse->path, ride, m_dir + 1);
    Load(&mount, name, async);
    // A multi-layer mount has a second sprite, with the suffix "ex", that Draw puts over
    // everything else. It has no "next" handle and loads straight into place.
    if (horse->isMulLayer) {
      std::snprintf(name, sizeof name, "Hourse\\%s\\%s_%dex.spr", horse->path, ride, m_dir + 1);
      Load(&m_mountFront, name, async);
    } else {
      m_mountFront.Release();
    }
    m_mountTint = horse->paletteIndex;
    m_mountHeight = horse->relativeHeight;
    // A raised mount, or a cloth that shows only skin, hides the weapon and its effect. Both the
    // drawn and the pending handles are released, or PromotePending would bring the weapon back
    // later.
    if (m_mountHeight != 0 || m_skinOnly) {
      m_weaponEffect.Release();
      m_weaponEffectNext.Release();
      m_weapon.Release();
      m_weaponNext.Release();
      weapons = false;
    }
  } else {
    m_mount.Release();
    m_mountFront.Release();
    m_mountNext.Release();
    m_mountHeight = 0;
  }

  if (weapons) {
    if (const WearEntry* e = ClothTables::GetWeaponEffect(m_looks[7])) {
      LayerName(name, female ? e->woman : e->man, sprite, m_dir);
      Load(&weaponEffect, name, async);
      m_weaponEffectTint = e->paletteIndex;
    } else {
      m_weaponEffect.Release();
      m_weaponEffectNext.Release();
    }
    if (const WearEntry* e = ClothTables::GetWeapon(m_looks[1])) {
      LayerName(name, female ? e->woman : e->man, sprite, m_dir);
      Load(&weapon, name, async);
      m_weaponTint = e->paletteIndex;
    } else {
      m_weapon.Release();
      m_weaponNext.Release();
    }
    // The mantel always loads in the background, straight into place.
    if (const WearEntry* e = ClothTables::GetMantel(m_looks[4])) {
      LayerName(name, female ? e->woman : e->man, sprite, m_dir);
      Load(&m_mantel, name, true);
      m_mantelTint = e->paletteIndex;
    } else {
      m_mantel.Release();
    }
  }

  // The passenger takes this avatar's direction and a riding pose, but the cloth and sex of his
  // own player.
  const MapObj_Player* rider = m_owner ? m_owner->FirstPassenger() : nullptr;
  if (rider) {
    const ClothEntry* c = ClothTables::GetCloth(rider->m_looks[3] ? rider->m_looks[3] : rider->m_avatar->m_sex);
    if (!c) c = ClothTables::GetCloth(rider->m_avatar->m_sex);
    if (c) {
      LayerName(name, c->path, m_action == 15 ? "H_Run" : "H_Stand", m_dir);
      Load(&passenger, name, async);
      m_passengerTint = c->paletteIndex;
    }
  } else {
    m_passenger.Release();
    m_passengerNext.Release();
  }
}

// All or nothing: while one pending layer is still loading, none is moved, so a new body never
// appears with the old weapon. Empty pending handles leave their drawn layer alone.
void PlayerAvatar::PromotePending() {
  SpriteHandle* next[5] = {&m_bodyNext, &m_mountNext, &m_weaponEffectNext, &m_weaponNext, &m_passengerNext};
  SpriteHandle* drawn[5] = {&m_body, &m_mount, &m_weaponEffect, &m_weapon, &m_passenger};
  for (SpriteHandle* h : next)
    if (h->Get() && !h->Get()->IsLoaded()) return;
  for (int i = 0; i < 5; ++i) {
    if (!next[i]->Get()) continue;
    drawn[i]->Assign(*next[i]);
    next[i]->Release();
  }
}

// Each row holds dx, dy and whether the passenger is drawn before the body, which is so for
// directions 2 to 5. The mask wraps the direction, so 8 reads row 0 and -1 row 7.
bool PlayerAvatar::GetPassengerOffset(int dir, int* dx, int* dy) {
  static const int kOffsets[8][3] = {{0, 25, 0},    {-18, 18, 0}, {-25, 0, 1}, {-18, -18, 1},
                                     {0, -25, 1},   {18, -18, 1}, {25, 0, 0},  {18, 18, 0}};
  dir &= 7;
  *dx = kOffsets[dir][0];
  *dy = kOffsets[dir][1];
  return kOffsets[dir][2] != 0;
}

void PlayerAvatar::DrawLayer(const SpriteHandle& h, int frame, int x, int y, int alpha, int tint,
                             bool additive) const {
  SpriteResource* r = h.Get();
  if (!r) return;
  // The sprite is read once: null until loaded.
  const Sprite* s = r->GetSprite();
  if (!s || s->frameCount <= 0) return;
  // Layers can differ in frame count, so each clamps the shared frame itself: frame 12 of an
  // 8-frame sprite draws frame 7.
  frame = frame < 0 ? 0 : frame >= s->frameCount ? s->frameCount - 1 : frame;
  if (tint == 0) {
    if (additive)
      DrawSpriteFrameAdditive(s, frame, x, y, alpha, 0);
    else
      DrawSpriteFrame(s, frame, x, y, alpha, 0);
  } else if (additive) {
    r->DrawFrameAdditive(frame, x, y, alpha, 0, tint);
  } else {
    r->DrawFrame(frame, x, y, alpha, 0, tint);
  }
}

void PlayerAvatar::Draw(int frame, int x, int y, int alpha, bool additive) const {
  int bodyTint = m_bodyTint;
  // A ghost overrides the caller's alpha as well as the body tint; the states below change the
  // tint alone.
  if (m_owner && m_owner->m_ghost) {
    alpha = 130;
    bodyTint = 6;
  }
  const StateList* states = m_owner ? m_owner->m_states : nullptr;
  if (states && states->Count() > 0 && (states->Find(638) || states->Find(639))) bodyTint = 6;
  const int h = m_mountHeight;
  int dx = 0, dy = 0;
  const bool behind = GetPassengerOffset(m_dir, &dx, &dy);
  // Additive drawing lays a second, brightening pass over the normal one. The passenger is left
  // out of that pass.
  for (int pass = 0; pass < (additive ? 2 : 1); ++pass) {
    const bool add = pass == 1;
    auto layer = [&](const SpriteHandle& s, int lx, int ly, int tint) { DrawLayer(s, frame, lx, ly, alpha, tint, add); };
    auto passenger = [&] {
      if (!add) layer(m_passenger, x + dx, y + dy - h, m_passengerTint);
    };
    // Directions 1 to 4 draw the weapon after the body, the rest before the mount. The mantel goes
    // under the body for 3, 4 and 5 and over it otherwise. All but the mount's own layers are
    // lifted by the mount height h.
    if (m_dir >= 1 && m_dir <= 4) {
      const bool mantelEarly = m_dir != 1 && m_dir != 2;
      layer(m_mount, x, y, m_mountTint);
      if (mantelEarly) layer(m_mantel, x, y - h, m_mantelTint);
      if (behind) {
        passenger();
        layer(m_body, x, y - h, bodyTint);
        if (!mantelEarly) layer(m_mantel, x, y - h, m_mantelTint);
      } else {
        layer(m_body, x, y - h, bodyTint);
        if (!mantelEarly) layer(m_mantel, x, y - h, m_mantelTint);
        passenger();
      }
      layer(m_weapon, x, y - h, m_weaponTint);
      layer(m_weaponEffect, x, y - h, m_weaponEffectTint);
    } else {
      layer(m_weapon, x, y - h, m_weaponTint);
      layer(m_weaponEffect, x, y - h, m_weaponEffectTint);
      layer(m_mount, x, y, m_mountTint);
      if (m_dir == 5) layer(m_mantel, x, y - h, m_mantelTint);
      if (behind) {
        passenger();
        layer(m_body, x, y - h, bodyTint);
        if (m_dir != 5) layer(m_mantel, x, y - h, m_mantelTint);
      } else {
        layer(m_body, x, y - h, bodyTint);
        if (m_dir != 5) layer(m_mantel, x, y - h, m_mantelTint);
        passenger();
      }
    }
    layer(m_mountFront, x, y, m_mountTint);
  }
}

// Unites the boxes of the loaded layers; with none loaded the result is all zeros. For a body at
// (100, 200), hot spot (30, 90), size 60 x 100 and mount height 40, the box is left 70, top 70,
// right 130, bottom 170.
DirtyRect PlayerAvatar::GetRect(int frame, int x, int y) const {
  DirtyRect u{0, 0, 0, 0};
  bool any = false;
  auto merge = [&](const SpriteHandle& s, int raise, bool mantel) {
    SpriteResource* r = s.Get();
    if (!r || !r->IsLoaded() || r->GetFrameCount() <= 0) return;
    int f = std::clamp(frame, 0, r->GetFrameCount() - 1);
    int w = 0, hgt = 0, hx = 0, hy = 0;
    r->GetFrameRect(f, &w, &hgt);
    r->GetFrameHotSpot(f, &hx, &hy);
    DirtyRect b{x - hx, y - hy - raise, x - hx + w, y - hy - raise + hgt};
    if (!any) {
      u = b;
      any = true;
      return;
    }
    // On a raised mount the mantel is merged unraised, and the top is moved up 80 pixels to make
    // room for it.
    if (mantel && m_mountHeight != 0) u.top -= 80;
    u = {std::min(u.left, b.left), std::min(u.top, b.top), std::max(u.right, b.right), std::max(u.bottom, b.bottom)};
  };
  merge(m_body, m_mountHeight, false);
  merge(m_mount, 0, false);
  // The weapon layers need no raise, as LoadLayers drops them whenever the mount height is not 0.
  merge(m_weaponEffect, 0, false);
  merge(m_weapon, 0, false);
  merge(m_passenger, 0, false);
  merge(m_mantel, 0, true);
  return u;
}

// True at the first layer that is hit. The passenger and the mount's front layer don't take part.
bool PlayerAvatar::HitTest(int frame, int x, int y, int px, int py) const {
  for (const SpriteHandle* s : {&m_body, &m_mount, &m_weaponEffect, &m_weapon, &m_mantel}) {
    SpriteResource* r = s->Get();
    if (!r || !r->IsLoaded() || r->GetFrameCount() <= 0) continue;
    if (r->HitTest(std::clamp(frame, 0, r->GetFrameCount() - 1), x, y, px, py)) return true;
  }
  return false;
}

// The size is that of the given frame but the hot spot is that of frame 0, so the anchor stays put
// while the animation plays. On false the outputs are untouched.
bool PlayerAvatar::BodyBox(int frame, int* width, int* height, int* hotX, int* hotY) const {
  SpriteResource* body = m_body.Get();
  if (!body || !body->IsLoaded() || body->GetFrameCount() <= 0) return false;
  body->GetFrameRect(std::clamp(frame, 0, body->GetFrameCount() - 1), width, height);
  body->GetFrameHotSpot(0, hotX, hotY);
  return true;
}
