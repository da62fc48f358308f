// Particle emitters: up to 500 small sprites born at the emitter, flying
// with their own speed, gravity, radial and tangential pull, growing,
// spinning, changing colour and dying after a random life. An emitter is
// described by the 128-byte head of a ".psi" file; its particles are drawn
// through a ParticleSprite the caller provides (screen or map space).
// Times are seconds, distances pixels, angles radians, colours 0..1.
#pragma once
#include <cstddef>
#include <cstdint>

struct Sprite;
struct Particle;

// Draws one particle sprite: frame 0 scaled, the colour's top byte as alpha.
class ParticleSprite {
 public:
  // Loads the sprite at once; a sprite that does not load draws nothing.
  explicit ParticleSprite(const char* spriteFile);
  virtual ~ParticleSprite();
  ParticleSprite(const ParticleSprite&) = delete;
  ParticleSprite& operator=(const ParticleSprite&) = delete;

  virtual uint32_t GetColor(int index);
  virtual void SetColor(uint32_t colour, int index);
  // (x, y) on the screen; vs 0 takes hs. The rotation and the colour's red,
  // green and blue are not drawn.
  virtual void RenderEx(float x, float y, float rotation, float hs, float vs);
  // One live particle of a system: RenderEx at its place, turned by its
  // spin over its age, at its size. Drawers that animate by age override it.
  virtual void RenderParticle(const Particle& p);

  const Sprite* sprite() const { return sprite_; }
  int frameWidth() const { return frameWidth_; }
  int frameHeight() const { return frameHeight_; }

 protected:
  void DrawAt(float x, float y, float hs, float vs);

  Sprite* sprite_ = nullptr;
  uint32_t colour_ = 0;
  int frameWidth_ = 0, frameHeight_ = 0;
};

// The same in map coordinates: the current map's camera is taken off.
class MapParticleSprite : public ParticleSprite {
 public:
  using ParticleSprite::ParticleSprite;
  void RenderEx(float x, float y, float rotation, float hs, float vs) override;
};

// The one random generator of every emitter in the process: never seeded,
// not locked (main thread only).
struct ParticleRandom {
  static uint32_t state;
  // min + (max - min) x (next >> 16) / 65535, as a float.
  static float Get(float min, float max);
};

// The emitter description: the 128-byte head of a ".psi" file. The file's
// first field (the renderer) is not read: the caller sets `sprite`.
struct ParticleDesc {
  static constexpr size_t kSize = 128;

  ParticleSprite* sprite = nullptr;
  int32_t emission = 0;  // particles per second
  float lifetime = 0;    // seconds; -1 endless
  float lifeMin = 0, lifeMax = 0;
  float direction = 0, spread = 0;
  uint8_t relative = 0;  // 1: the direction follows the emitter's movement
  float speedMin = 0, speedMax = 0;
  float gravityMin = 0, gravityMax = 0;
  float radialMin = 0, radialMax = 0;
  float tangentialMin = 0, tangentialMax = 0;
  float sizeStart = 0, sizeEnd = 0, sizeVar = 0;
  float spinStart = 0, spinEnd = 0, spinVar = 0;
  float colourStart[4] = {};  // red, green, blue, alpha
  float colourEnd[4] = {};
  float colourVar = 0, alphaVar = 0;

  // False when fewer than 128 bytes are given.
  static bool Read(const uint8_t* data, size_t size, ParticleDesc* out);
  // The head of a ".psi" file (loose or packed); false when the file is
  // missing or shorter than 128 bytes.
  static bool Load(const char* path, ParticleDesc* out);
};

struct Particle {
  float x, y;
  float vx, vy;
  float gravity;
  float radial;
  float tangential;
  float spin, spinDelta;
  float size, sizeDelta;
  float colour[4];
  float colourDelta[4];
  float age;
  float life;
};

class ParticleSystem {
 public:
  static constexpr int kMaxParticles = 500;
  static constexpr float kStopped = -2.0f;
  static constexpr float kEndless = -1.0f;

  explicit ParticleSystem(const ParticleDesc& desc);

  // Starts afresh at (x, y), with no trail from the old place.
  void FireAt(float x, float y);
  // Moves the emitter; with moveParticles the live particles move along.
  void MoveTo(float x, float y, bool moveParticles);
  // No more particles; kill drops the live ones at once.
  void Stop(bool kill);
  void Update(float dt);
  void Render();

  const ParticleDesc& desc() const { return desc_; }
  float age() const { return age_; }
  float residue() const { return residue_; }
  int liveCount() const { return liveCount_; }
  const Particle& particle(int i) const { return particles_[i]; }
  float x() const { return x_; }
  float y() const { return y_; }

 private:
  void Emit(Particle* p);

  ParticleDesc desc_;
  float age_ = kStopped;
  float residue_ = 0;
  float prevX_ = 0, prevY_ = 0;
  float x_ = 0, y_ = 0;
  int32_t liveCount_ = 0;
  Particle particles_[kMaxParticles];
};

// The packed colour of a particle: A << 24 | R << 16 | G << 8 | B with each
// channel x 255 truncated and not clamped (a channel above 1 spills over).
uint32_t PackParticleColour(const float colour[4]);
