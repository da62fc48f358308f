// The moving art of the login screen: the falling leaves (two particle
// systems drawn through the leaf drawer) and the seven cut-scene stages
// (the scrolling background, the logo, the character of the list and the
// four animations over the character screens).
#pragma once
#include <cstdint>

#include "client/src/map/ParticleSystem.h"

class CSprCartoonStage;

// Draws a leaf particle: frame (age x 2) mod the frame count, scaled to
// the frame size times the particle's size, the colour's top byte as alpha.
class LeafDrawer : public ParticleSprite {
 public:
  using ParticleSprite::ParticleSprite;
  void RenderParticle(const Particle& p) override;
  // The frame a particle of that age shows (0 without frames).
  int FrameFor(float age) const;
};

class LoginLeaves {
 public:
  // A system whose ".psi" cannot be read (fewer than 128 bytes) is left out.
  LoginLeaves();
  ~LoginLeaves();
  LoginLeaves(const LoginLeaves&) = delete;
  LoginLeaves& operator=(const LoginLeaves&) = delete;

  // Both systems start afresh above the right edge of the screen, enabled.
  void Restart();
  void SetEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  // Advances by the milliseconds since the last step, while enabled.
  void Step();
  void Draw();
  ParticleSystem* system(int i) const { return systems_[i]; }

 private:
  LeafDrawer* drawers_[2] = {};
  ParticleSystem* systems_[2] = {};
  bool enabled_ = false;
  uint32_t lastStep_ = 0;
};

// Indexes of the login screen's cut-scene stages.
enum LoginStageIndex {
  kLoginBackgroundStage = 0,
  kLoginLogoStage = 1,
  kLoginCharacterStage = 2,
  kLoginSuccessStage = 3,  // 3..6
  kLoginStageCount = 7,
};

// The sprite and action file of the login attack animation of a job
// (0..5) and sex (0..1); false outside the table.
bool LoginAttackAnimation(int job, int sex, const char** sprite, const char** action);
