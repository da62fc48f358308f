// Particle emitter heads (".psi") from outside bytes: the description read
// from them drives an emitter through firing, moving, updates and drawing.
// fuzz-links: client_map
#include <cstddef>
#include <cstdint>

#include "client/src/map/ParticleSystem.h"

namespace {

// Draws nothing; takes whatever the emitter hands over.
class NullSprite : public ParticleSprite {
 public:
  NullSprite() : ParticleSprite(nullptr) {}
  void RenderEx(float, float, float, float, float) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParticleDesc desc;
  if (!ParticleDesc::Read(data, size, &desc)) return 0;
  // Every input starts from the same random sequence, however many ran before.
  ParticleRandom::state = 0;
  NullSprite sprite;
  desc.sprite = &sprite;
  auto* emitter = new ParticleSystem(desc);
  emitter->FireAt(100, 100);
  for (int i = 0; i < 8; ++i) {
    emitter->MoveTo(100.0f + 10 * i, 100, i % 2 == 0);
    emitter->Update(0.05f);
    emitter->Render();
  }
  emitter->Stop(false);
  emitter->Update(0.5f);
  delete emitter;
  return 0;
}
