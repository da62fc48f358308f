// The layered figure of a player: body clothing, mount and its front layer,
// weapon, weapon effect, mantel and the passenger of a double mount, built
// from the appearance tables and drawn in an order that follows the facing.
// Players own one; monsters and NPCs that look like players own one without
// an owner (no passenger, background loads).
#pragma once
#include <cstdint>

#include "client/src/map/MapDirtyControl.h"
#include "client/src/render/sprCache.h"

class MapObj_Player;

class PlayerAvatar {
 public:
  explicit PlayerAvatar(MapObj_Player* owner);
  ~PlayerAvatar();
  PlayerAvatar(const PlayerAvatar&) = delete;
  PlayerAvatar& operator=(const PlayerAvatar&) = delete;

  // Each setter reloads the layers.
  void SetLook(const uint8_t looks[8]);
  void SetLayer(int index, uint8_t value);
  void SetAction(int index);
  void SetDirection(int dir);
  // Without reloading (the caller sets the looks next).
  void SetSex(uint8_t sex) { m_sex = sex; }

  void LoadLayersAsync();
  void LoadLayersSync();
  // Puts the layers loaded in the background in place, all in one frame.
  void PromotePending();

  void Draw(int frame, int x, int y, int alpha, bool additive) const;
  // Left, top, right, bottom; all 0 without a loaded layer.
  DirtyRect GetRect(int frame, int x, int y) const;
  bool HitTest(int frame, int x, int y, int px, int py) const;
  // The body layer's box: its size at the frame and its frame-0 hot spot;
  // false while the body is not loaded.
  bool BodyBox(int frame, int* width, int* height, int* hotX, int* hotY) const;
  bool IsMounted() const { return m_looks[5] != 0; }
  bool HasWeaponClass2() const { return m_looks[2] == 2; }
  // The passenger's offset from the rider; true when drawn behind it.
  static bool GetPassengerOffset(int dir, int* dx, int* dy);

  uint8_t m_looks[8] = {};
  int32_t m_dir = 0;
  int32_t m_action = 0;
  uint8_t m_sex = 0;
  SpriteHandle m_body, m_mount, m_weaponEffect, m_weapon, m_passenger;
  SpriteHandle m_bodyNext, m_mountNext, m_weaponEffectNext, m_weaponNext, m_passengerNext;
  SpriteHandle m_mantel;
  SpriteHandle m_mountFront;
  uint8_t m_skinOnly = 0;
  int32_t m_bodyTint = 0, m_mountTint = 0, m_weaponEffectTint = 0, m_weaponTint = 0, m_mantelTint = 0,
          m_passengerTint = 0;
  int32_t m_mountHeight = 0;
  MapObj_Player* m_owner;

 private:
  void Reload();
  void LoadLayers(bool async);
  void DrawLayer(const SpriteHandle& h, int frame, int x, int y, int alpha, int tint, bool additive) const;
};

// The sprite name of an action index (0..26) for the layers.
const char* ActionSpriteName(int actionIndex);
