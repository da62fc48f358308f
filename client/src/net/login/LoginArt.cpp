/*
 * Runs the falling leaves and looks up the attack animation files. The LoginLeaves constructor
 * reads each emitter description, puts a LeafDrawer into it as the sprite and builds a particle
 * system from the result. Restart places the systems and sets the time base, Step moves them by
 * the time passed, and Draw renders them, with RenderParticle turning one particle into a scaled
 * sprite frame. Leaves neither move nor show until Restart or SetEnabled(true).
 */
#include "client/src/net/login/LoginArt.h"

#include <cmath>

#include "client/src/core/AppState.h"
#include "client/src/render/Sprite.h"
#include "platform/sys/clock.h"

namespace {

const char* const kLeafSprites[2] = {"Data\\login\\leaf-1.spr", "Data\\login\\leaf-2.spr"};
const char* const kLeafEmitters[2] = {"Data\\login\\leaf.psi", "Data\\login\\leaf2.psi"};

struct AttackAnimation {
  const char* sprite;
  const char* action;
};
// Entry 2 x job + sex; jobs 0 and 1 share the first pair.
const AttackAnimation kAttackAnimations[12] = {
    {"login\\J_ATTACKW.spr", "login\\J_ATTACKW.act"}, {"login\\J_ATTACK.spr", "login\\J_ATTACK.act"},
    {"login\\J_ATTACKW.spr", "login\\J_ATTACKW.act"}, {"login\\J_ATTACK.spr", "login\\J_ATTACK.act"},
    {"login\\X_ATTACKW.spr", "login\\X_ATTACKW.act"}, {"login\\X_ATTACK.spr", "login\\X_ATTACK.act"},
    {"login\\D_ATTACKW.spr", "login\\D_ATTACKW.act"}, {"login\\D_ATTACK.spr", "login\\D_ATTACK.act"},
    {"login\\Y_ATTACKW.spr", "login\\Y_ATTACKW.act"}, {"login\\Y_ATTACK.spr", "login\\Y_ATTACK.act"},
    {"login\\G_ATTACKW.spr", "login\\G_ATTACKW.act"}, {"login\\G_ATTACK.spr", "login\\G_ATTACK.act"},
};

// Converting a float outside the int range is undefined in C++, so such values give 0. The negated
// test also catches NaN, which fails both comparisons.
int Truncate(float v) {
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return static_cast<int>(v);
}

}  // namespace

bool LoginAttackAnimation(int job, int sex, const char** sprite, const char** action) {
  if (job < 0 || job > 5 || sex < 0 || sex > 1) return false;
  const AttackAnimation& a = kAttackAnimations[2 * job + sex];
  *sprite = a.sprite;
  *action = a.action;
  return true;
}

// ---- the leaf drawer

int LeafDrawer::FrameFor(float age) const {
  if (!sprite_ || sprite_->frameCount <= 0) return 0;
  // With 4 frames, an age of 2.6 gives 5, and 5 % 4 shows frame 1.
  int n = Truncate(age * 2.0f);
  if (n < 0) n = 0;
  return n % sprite_->frameCount;
}

void LeafDrawer::RenderParticle(const Particle& p) {
  if (!sprite_ || sprite_->frameCount <= 0) return;
  const float sx = p.size, sy = p.size;  // the systems give one size for both
  DrawSpriteFrameScaled(sprite_, FrameFor(p.age), Truncate(p.x), Truncate(p.y), Truncate(frameWidth_ * sx),
                        Truncate(frameHeight_ * (sy != 0 ? sy : sx)), static_cast<int>(colour_ >> 24), 0);
}

// ---- the leaves

LoginLeaves::LoginLeaves() {
  for (int i = 0; i < 2; ++i) {
    ParticleDesc desc;
    // On failure both pointers stay null, hence the null tests in the other methods.
    if (!ParticleDesc::Load(kLeafEmitters[i], &desc)) continue;
    drawers_[i] = new LeafDrawer(kLeafSprites[i]);
    desc.sprite = drawers_[i];
    systems_[i] = new ParticleSystem(desc);
  }
}

LoginLeaves::~LoginLeaves() {
  for (int i = 0; i < 2; ++i) {
    // The system goes first, as its description points to the drawer.
    delete systems_[i];
    delete drawers_[i];
  }
}

void LoginLeaves::Restart() {
  const float x[2] = {static_cast<float>(g_screenWidth), static_cast<float>(g_screenWidth + 300)};
  for (int i = 0; i < 2; ++i)
    if (systems_[i]) systems_[i]->FireAt(x[i], -300.0f);
  lastStep_ = plat::TimeGetTime();
  enabled_ = true;
}

void LoginLeaves::Step() {
  const uint32_t now = plat::TimeGetTime();
  if (enabled_) {
    // Unsigned subtraction keeps the difference right when the counter wraps.
    const float dt = static_cast<float>(now - lastStep_) * 0.001f;
    for (ParticleSystem* s : systems_)
      if (s) s->Update(dt);
  }
  // Also kept current while disabled, so enabling again causes no jump.
  lastStep_ = now;
}

void LoginLeaves::Draw() {
  if (!enabled_) return;
  for (ParticleSystem* s : systems_)
    if (s) s->Render();
}
