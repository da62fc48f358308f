/*
 * Simulates and draws a particle emitter described by a 128-byte record. Update ages the emitter,
 * moves the living particles, then emits new ones between the emitter's previous and present
 * place; Render draws them through the description's sprite. Living particles fill the front of a
 * fixed array, and liveCount_ marks where they end. FireAt begins emission, MoveTo shifts the
 * emitter, and Update must run each step for anything to change.
 */
#include "client/src/map/ParticleSystem.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "client/src/core/FileSystem.h"
#include "client/src/map/map.h"
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

float ReadFloat(const uint8_t* p) {
  // Assembled byte by byte as little-endian, so neither alignment nor the host's byte order
  // matters.
  uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                  static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Truncation toward zero; values no int can hold (and NaN) give 0.
int32_t ParticleSystemTrunc(float v) {
  // Written as a negated range test so that NaN, which fails both comparisons, also ends up here.
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return static_cast<int32_t>(v);
}

float FastInvSqrt(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // The well-known bit trick gives a first guess of 1/sqrt(v), and the return line refines it with
  // one Newton step. For v = 0 the result is huge but finite, so a zero vector multiplied by it
  // stays zero.
  bits = 0x5F3759DFu - (bits >> 1);
  float y;
  std::memcpy(&y, &bits, sizeof y);
  return y * (1.5f - 0.4999f * v * y * y);
}

}  // namespace

// ---- ParticleRandom

uint32_t ParticleRandom::state = 0;

float ParticleRandom::Get(float min, float max) {
  // The upper 16 bits of the state, 0 to 65535, are scaled onto min to max. From state 0 the next
  // state is 2531011, whose upper part is 38, so Get(0, 1) returns about 0.00058.
  state = state * 214013u + 2531011u;
  const float c = 1.0f / 65535.0f;
  return min + (max - min) * static_cast<float>(state >> 16) * c;
}

// ---- the description

bool ParticleDesc::Read(const uint8_t* data, size_t size, ParticleDesc* out) {
  // A short record is refused before any field is read, and the caller's description stays
  // unchanged.
  if (!data || size < kSize) return false;
  ParticleDesc d;
  d.emission = static_cast<int32_t>(static_cast<uint32_t>(data[4]) | static_cast<uint32_t>(data[5]) << 8 |
                                    static_cast<uint32_t>(data[6]) << 16 | static_cast<uint32_t>(data[7]) << 24);
  float* floats1[] = {&d.lifetime, &d.lifeMin, &d.lifeMax, &d.direction, &d.spread};
  // Five floats fill bytes 8 to 27, followed by the relative flag in byte 28.
  for (int i = 0; i < 5; ++i) *floats1[i] = ReadFloat(data + 8 + 4 * i);
  d.relative = data[28];
  float* floats2[] = {&d.speedMin,      &d.speedMax,      &d.gravityMin,    &d.gravityMax,    &d.radialMin,
                      &d.radialMax,     &d.tangentialMin, &d.tangentialMax, &d.sizeStart,     &d.sizeEnd,
                      &d.sizeVar,       &d.spinStart,     &d.spinEnd,       &d.spinVar,       &d.colourStart[0],
                      &d.colourStart[1], &d.colourStart[2], &d.colourStart[3], &d.colourEnd[0], &d.colourEnd[1],
                      &d.colourEnd[2],  &d.colourEnd[3],  &d.colourVar,     &d.alphaVar};
  // The 24 floats run from byte 32 to 127. The order of the pointer table is the file's order, so
  // neither can change alone.
  for (int i = 0; i < 24; ++i) *floats2[i] = ReadFloat(data + 32 + 4 * i);
  *out = d;
  return true;
}

bool ParticleDesc::Load(const char* path, ParticleDesc* out) {
  size_t length = 0;
  uint8_t* data = ReadWholeFile(path, &length, false);
  if (!data) return false;
  bool ok = Read(data, length, out);
  FreeFileData(data);
  return ok;
}

uint32_t PackParticleColour(const float colour[4]) {
  uint32_t r = static_cast<uint32_t>(ParticleSystemTrunc(colour[0] * 255.0f));
  uint32_t g = static_cast<uint32_t>(ParticleSystemTrunc(colour[1] * 255.0f));
  uint32_t b = static_cast<uint32_t>(ParticleSystemTrunc(colour[2] * 255.0f));
  uint32_t a = static_cast<uint32_t>(ParticleSystemTrunc(colour[3] * 255.0f));
  // Alpha lands in the top byte: (1, 0.5, 0, 1) becomes 0xFFFF7F00. Channels should lie between 0
  // and 1, because the bytes are added and an excess would carry into the neighbouring channel.
  return (a << 24) + (r << 16) + (g << 8) + b;
}

// ---- the renderers

ParticleSprite::ParticleSprite(const char* spriteFile) {
  // A null name or a failed load leaves no sprite; the size then becomes 0 and DrawAt draws
  // nothing.
  sprite_ = spriteFile ? LoadSprite(spriteFile, false) : nullptr;
  if (sprite_ && sprite_->frameCount > 0)
    GetSpriteFrameSize(sprite_, 0, &frameWidth_, &frameHeight_);
  else
    frameWidth_ = frameHeight_ = 0;
}

ParticleSprite::~ParticleSprite() { FreeSprite(sprite_); }

uint32_t ParticleSprite::GetColor(int) { return colour_; }

void ParticleSprite::SetColor(uint32_t colour, int) { colour_ = colour; }

void ParticleSprite::DrawAt(float x, float y, float hs, float vs) {
  if (!sprite_ || sprite_->frameCount <= 0) return;
  // A vertical scale of 0 means the same as the horizontal one, which is how RenderParticle asks
  // for even scaling.
  if (vs == 0) vs = hs;
  DrawSpriteFrameScaled(sprite_, 0, ParticleSystemTrunc(x), ParticleSystemTrunc(y), ParticleSystemTrunc(frameWidth_ * hs), ParticleSystemTrunc(frameHeight_ * vs),
                        static_cast<int>(colour_ >> 24), 0);
}

void ParticleSprite::RenderEx(float x, float y, float, float hs, float vs) { DrawAt(x, y, hs, vs); }

void ParticleSprite::RenderParticle(const Particle& p) { RenderEx(p.x, p.y, p.spin * p.age, p.size, 0); }

void MapParticleSprite::RenderEx(float x, float y, float, float hs, float vs) {
  const Map* map = g_character ? g_character->map : nullptr;
  // Particles here are in map coordinates, so the camera position is subtracted; without a map the
  // values are used as screen positions.
  float cx = map ? static_cast<float>(map->m_cameraX) : 0.0f;
  float cy = map ? static_cast<float>(map->m_cameraY) : 0.0f;
  DrawAt(x - cx, y - cy, hs, vs);
}

// ---- the emitter

ParticleSystem::ParticleSystem(const ParticleDesc& desc) : desc_(desc) {
  std::memset(particles_, 0, sizeof particles_);
}

void ParticleSystem::FireAt(float x, float y) {
  // Stopped first so that MoveTo also resets the previous position. Otherwise the first particles
  // would be strewn along the line from the old place to the new one.
  age_ = kStopped;
  MoveTo(x, y, false);
  age_ = desc_.lifetime == kEndless ? kEndless : 0.0f;
}

void ParticleSystem::MoveTo(float x, float y, bool moveParticles) {
  if (moveParticles) {
    const float dx = x - x_, dy = y - y_;
    // Carries the living particles along, so the whole cloud keeps its shape around the emitter.
    for (int i = 0; i < liveCount_; ++i) {
      particles_[i].x += dx;
      particles_[i].y += dy;
    }
    // The previous point moves by the same amount, so this shift adds nothing to the stretch over
    // which Emit spreads new particles.
    prevX_ += dx;
    prevY_ += dy;
  } else if (age_ == kStopped) {
    prevX_ = x;
    prevY_ = y;
  } else {
    prevX_ = x_;
    prevY_ = y_;
  }
  x_ = x;
  y_ = y;
}

void ParticleSystem::Stop(bool kill) {
  age_ = kStopped;
  // Without kill the living particles remain, and later updates let them run out.
  if (kill) liveCount_ = 0;
}

void ParticleSystem::Update(float dt) {
  if (age_ >= 0) {
    age_ += dt;
    // An emitter that reaches its lifetime stops before the emission step below, so this update
    // creates nothing more.
    if (age_ >= desc_.lifetime) age_ = kStopped;
  }
  for (int i = 0; i < liveCount_;) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) {
      // The last living particle fills the gap. The index does not advance, so the moved particle
      // is still updated in this pass.
      p = particles_[liveCount_ - 1];
      --liveCount_;
      continue;
    }
    float nx = p.x - x_, ny = p.y - y_;
    const float inv = FastInvSqrt(nx * nx + ny * ny);
    nx *= inv;
    ny *= inv;
    // With the unit vector n pointing from emitter to particle, radial pushes along n and
    // tangential along n turned by a quarter. A particle directly to the right has n = (1, 0), so
    // ax is radial and ay is tangential.
    const float ax = p.radial * nx + p.tangential * -ny;
    const float ay = p.radial * ny + p.tangential * nx;
    p.vx += ax * dt;
    p.vy += ay * dt;
    p.vy += p.gravity * dt;
    // Uses the velocity already changed in this step, so the order of these lines affects the
    // path.
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.spin += p.spinDelta * dt;
    p.size += p.sizeDelta * dt;
    for (int c = 0; c < 4; ++c) p.colour[c] += p.colourDelta[c] * dt;
    ++i;
  }
  if (age_ != kStopped) {
    const float needed = static_cast<float>(desc_.emission) * dt + residue_;
    const int32_t created = ParticleSystemTrunc(needed);
    // The fraction carries over: with emission 50 and dt 0.03, 1.5 are due, so 1 is made and 0.5
    // kept; the next step makes 2.
    residue_ = needed - static_cast<float>(created);
    // Particles beyond the array's limit are dropped, not made up for later, since the residue
    // holds only the fraction.
    for (int32_t n = 0; n < created && liveCount_ < kMaxParticles; ++n) {
      Emit(&particles_[liveCount_]);
      ++liveCount_;
    }
  }
  // Reset after emission, so an emitter that does not move again emits from a single spot.
  prevX_ = x_;
  prevY_ = y_;
}

void ParticleSystem::Emit(Particle* p) {
  const ParticleDesc& d = desc_;
  p->age = 0;
  p->life = ParticleRandom::Get(d.lifeMin, d.lifeMax);
  const float t = ParticleRandom::Get(0, 1);
  // A random point on the stretch moved since the last update keeps a fast emitter's trail from
  // clumping: from 0 to 10 with t = 0.5 gives 5. The next lines add a jitter of up to 2 each way.
  p->x = prevX_ + (x_ - prevX_) * t;
  p->y = prevY_ + (y_ - prevY_) * t;
  p->x += ParticleRandom::Get(-2, 2);
  p->y += ParticleRandom::Get(-2, 2);
  // Direction 0 points towards negative y after the quarter turn. The spread is centred on the
  // direction: a spread of 1 varies it by half a radian either way.
  float angle = d.direction - kHalfPi + ParticleRandom::Get(0, d.spread) - d.spread / 2;
  // Adds the heading from the new place back to the old one. The added quarter turn cancels the
  // one above, so direction 0 trails straight behind the movement.
  if (d.relative) angle += std::atan2(prevY_ - y_, prevX_ - x_) + kHalfPi;
  const float speed = ParticleRandom::Get(d.speedMin, d.speedMax);
  p->vx = std::cos(angle) * speed;
  p->vy = std::sin(angle) * speed;
  p->gravity = ParticleRandom::Get(d.gravityMin, d.gravityMax);
  p->radial = ParticleRandom::Get(d.radialMin, d.radialMax);
  p->tangential = ParticleRandom::Get(d.tangentialMin, d.tangentialMax);
  // The variation sets how far from start towards end the first value may lie: start 1, end 3 and
  // variation 0.5 give 1 to 2. Spin and colour follow the same scheme.
  p->size = ParticleRandom::Get(d.sizeStart, d.sizeStart + (d.sizeEnd - d.sizeStart) * d.sizeVar);
  // The change per unit of time that brings the size to its end value just as the life runs out.
  p->sizeDelta = (d.sizeEnd - p->size) / p->life;
  p->spin = ParticleRandom::Get(d.spinStart, d.spinStart + (d.spinEnd - d.spinStart) * d.spinVar);
  p->spinDelta = (d.spinEnd - p->spin) / p->life;
  for (int c = 0; c < 3; ++c)
    p->colour[c] =
        ParticleRandom::Get(d.colourStart[c], d.colourStart[c] + (d.colourEnd[c] - d.colourStart[c]) * d.colourVar);
  p->colour[3] =
      ParticleRandom::Get(d.colourStart[3], d.colourStart[3] + (d.colourEnd[3] - d.colourStart[3]) * d.alphaVar);
  const float inv = 1.0f / p->life;
  for (int c = 0; c < 4; ++c) p->colourDelta[c] = (d.colourEnd[c] - p->colour[c]) * inv;
}

void ParticleSystem::Render() {
  ParticleSprite* r = desc_.sprite;
  if (!r) return;
  // The sprite's colour is changed for each particle, so the earlier one is saved and put back for
  // other users of the sprite.
  const uint32_t saved = r->GetColor(0);
  for (int i = 0; i < liveCount_; ++i) {
    const Particle& p = particles_[i];
    r->SetColor(PackParticleColour(p.colour), -1);
    r->RenderParticle(p);
  }
  r->SetColor(saved, -1);
}
