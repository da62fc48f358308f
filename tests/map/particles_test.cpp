// Particle emitters: emission with its carried fraction, system lifetime,
// packed colours, the shared random generator and the ".psi" head.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/map/ParticleSystem.h"
#include "tests/support/TempDir.h"
#include "tools/formats/psi/PsiWriter.h"

namespace {

// Exercises particle emitters on hand-made descriptions: how many particles an update emits, when
// emission ends, how colours reach the renderer, how emitters share random numbers and how a
// description loads from disk. The tests take a ParticleDesc from Desc, override the few fields
// that matter, then call FireAt before the first Update, which emits and ages particles. The
// default life of 100 seconds keeps particles from expiring unless a test shortens it.
// ParticleRandom::state is static, so the test that compares drawn values sets it first.
ParticleDesc Desc(int emission, float lifetime, float life = 100) {
  ParticleDesc d;
  d.emission = emission;
  d.lifetime = lifetime;
  d.lifeMin = d.lifeMax = life;
  d.speedMin = 10;
  d.speedMax = 50;
  d.spread = 1;
  d.sizeStart = d.sizeEnd = 1;
  for (int c = 0; c < 4; ++c) d.colourStart[c] = d.colourEnd[c] = 1;
  return d;
}

// Records what the emitter hands its renderer.
class RecordingSprite : public ParticleSprite {
 public:
  RecordingSprite() : ParticleSprite(nullptr) {}
  void SetColor(uint32_t colour, int index) override {
    // The base still stores the colour, because GetColor reads it back when the restore is
    // checked.
    ParticleSprite::SetColor(colour, index);
    colours.push_back(colour);
  }
  // Drawing stops here and never reaches the base, which was built with nullptr; only position and
  // size are kept.
  void RenderEx(float x, float y, float, float hs, float) override { drawn.push_back({x, y, hs}); }
  struct Draw {
    float x, y, size;
  };
  std::vector<uint32_t> colours;
  std::vector<Draw> drawn;
};

TEST(ParticleSystem, EmissionCarriesTheFractionToTheNextUpdate) {
  ParticleSystem ps(Desc(100, -1));
  ps.FireAt(10, 20);
  // 100 a second for 0.016 s asks for 1.6 particles: one is born and 0.6 is carried over. Without
  // the carry the next update would again give one instead of two.
  ps.Update(0.016f);
  EXPECT_EQ(ps.liveCount(), 1);
  EXPECT_NEAR(ps.residue(), 0.6f, 1e-4);
  ps.Update(0.016f);
  EXPECT_EQ(ps.liveCount(), 3);  // 2.2 needed: 2 more
  // Born near the emitter (its path is one point), with a life from the range.
  for (int i = 0; i < ps.liveCount(); ++i) {
    EXPECT_NEAR(ps.particle(i).life, 100, 1e-3);
    EXPECT_NEAR(ps.particle(i).x, 10, 2.9);
    EXPECT_NEAR(ps.particle(i).y, 20, 2.9);
  }
}

TEST(ParticleSystem, LifetimeEndsEmissionAndLiveParticlesFinish) {
  ParticleSystem endless(Desc(10, -1));
  endless.FireAt(0, 0);
  // Each update emits one particle, and the 10 s simulated stay far below the 100 s life, so none
  // has died.
  for (int i = 0; i < 100; ++i) endless.Update(0.1f);
  EXPECT_EQ(endless.age(), ParticleSystem::kEndless);
  EXPECT_EQ(endless.liveCount(), 100);

  ParticleSystem timed(Desc(10, 2, 1.0f));
  timed.FireAt(0, 0);
  // Fifteen are born in three steps, and the first five have used up their 1 s life by the third.
  for (int i = 0; i < 3; ++i) timed.Update(0.5f);
  EXPECT_EQ(timed.liveCount(), 10);  // five a step, each lives 1 s
  EXPECT_EQ(timed.age(), 1.5f);
  timed.Update(0.5f);  // the age reaches 2: stopped before emitting
  EXPECT_EQ(timed.age(), ParticleSystem::kStopped);
  EXPECT_EQ(timed.liveCount(), 5);
  timed.Update(0.5f);
  EXPECT_EQ(timed.liveCount(), 0);

  ParticleSystem killed(Desc(100, -1));
  killed.FireAt(0, 0);
  killed.Update(0.1f);
  // Unlike reaching the end of the lifetime, Stop(true) removes the live particles at once.
  killed.Stop(true);
  EXPECT_EQ(killed.liveCount(), 0);
}

TEST(ParticleSystem, ColoursArePackedWithoutClampingAndTheRendererIsRestored) {
  const float red[4] = {1.5f, 0, 0, 0};
  // 1.5 * 255 is 382.5, cut to 382. That needs nine bits, so the top one spills into the alpha
  // byte and gives 0x017E0000.
  EXPECT_EQ(PackParticleColour(red), 382u << 16);
  const float white[4] = {1, 1, 1, 1};
  EXPECT_EQ(PackParticleColour(white), 0xFFFFFFFFu);
  const float half[4] = {0.5f, 0.25f, 0, 0.5f};
  EXPECT_EQ(PackParticleColour(half), (127u << 24) | (127u << 16) | (63u << 8));

  RecordingSprite sprite;
  sprite.SetColor(0x12345678, 0);
  // Forget the setup colour so that the count below covers Render alone.
  sprite.colours.clear();
  ParticleDesc d = Desc(100, -1);
  d.sprite = &sprite;
  d.colourStart[0] = d.colourEnd[0] = 1.5f;
  d.sizeStart = d.sizeEnd = 2;
  ParticleSystem ps(d);
  ps.FireAt(0, 0);
  ps.Update(0.02f);
  ASSERT_EQ(ps.liveCount(), 2);
  ps.Render();
  ASSERT_EQ(sprite.drawn.size(), 2u);
  EXPECT_EQ(sprite.drawn[0].size, 2);
  // One colour for each of the two particles, then the caller's colour put back.
  ASSERT_EQ(sprite.colours.size(), 3u);
  // The channels are added, not ORed: 0xFF000000 + 0x017E0000 carries out of 32 bits, which leaves
  // 0x007EFFFF with green and blue. An OR would give 0xFF7EFFFF.
  EXPECT_EQ(sprite.colours[0], (255u << 24) + (382u << 16) + (255u << 8) + 255u);
  EXPECT_EQ(sprite.GetColor(0), 0x12345678u);
}

TEST(ParticleRandom, SharedGeneratorGivesOneSequenceToEmittersTakingTurns) {
  ParticleRandom::state = 0;
  EXPECT_FLOAT_EQ(ParticleRandom::Get(0, 1), 38.0f / 65535.0f);  // 2531011 >> 16
  EXPECT_EQ(ParticleRandom::state, 2531011u);

  ParticleDesc d = Desc(50, -1);
  d.lifeMin = 1;
  d.lifeMax = 9;
  ParticleRandom::state = 777;
  ParticleSystem a(d), b(d), one(d);
  a.FireAt(5, 5);
  b.FireAt(5, 5);
  one.FireAt(5, 5);
  a.Update(0.02f);
  b.Update(0.02f);
  // Rewinding lets one emitter replay the draws a and b made in turn. 50 * 0.02 is one particle
  // per update, so its first matches a's and its second matches b's. This holds only while FireAt
  // draws nothing.
  ParticleRandom::state = 777;
  one.Update(0.02f);
  one.Update(0.02f);
  ASSERT_EQ(one.liveCount(), 2);
  // The second update moved one's first particle; compare what was drawn at birth.
  EXPECT_EQ(a.particle(0).life, one.particle(0).life);
  EXPECT_EQ(a.particle(0).vx, one.particle(0).vx);
  EXPECT_EQ(b.particle(0).life, one.particle(1).life);
  EXPECT_EQ(b.particle(0).vy, one.particle(1).vy);
  EXPECT_NE(a.particle(0).life, b.particle(0).life);
}

TEST(ParticleSystem, MoveToSpreadsNewParticlesAlongThePath) {
  ParticleDesc d = Desc(1000, -1);
  // Without speed a particle stays where it was born, so its x shows the birth point on the path.
  d.speedMin = d.speedMax = 0;
  ParticleSystem ps(d);
  ps.FireAt(0, 0);
  ps.MoveTo(400, 0, false);
  ps.Update(0.1f);
  ASSERT_EQ(ps.liveCount(), 100);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < ps.liveCount(); ++i) {
    lo = std::min(lo, ps.particle(i).x);
    hi = std::max(hi, ps.particle(i).x);
  }
  EXPECT_LT(lo, 100);
  EXPECT_GT(hi, 300);
}

TEST(ParticleDesc, HeadIsReadFromFilesOfAtLeast128Bytes) {
  testsupport::TempDir dir;
  InitFileSystem();
  psiwriter::Emitter e;
  e.emission = 77;
  e.lifetime = 2.5f;
  e.relative = 1;
  e.colourEnd[2] = 0.25f;
  e.alphaVar = 0.75f;
  e.tail = {1, 2, 3};
  ASSERT_TRUE(psiwriter::WriteFile(dir.path() + "/a.psi", e));
  std::vector<uint8_t> shortHead = psiwriter::Encode(e);
  // One byte under the 128 of the head, while a.psi carries three tail bytes beyond it and still
  // loads.
  shortHead.resize(127);
  dir.Write("short.psi", std::string(shortHead.begin(), shortHead.end()));

  ParticleDesc d;
  ASSERT_TRUE(ParticleDesc::Load("a.psi", &d));
  EXPECT_EQ(d.emission, 77);
  EXPECT_EQ(d.lifetime, 2.5f);
  EXPECT_EQ(d.relative, 1);
  EXPECT_EQ(d.colourEnd[2], 0.25f);
  EXPECT_EQ(d.alphaVar, 0.75f);
  EXPECT_EQ(d.sprite, nullptr);
  EXPECT_FALSE(ParticleDesc::Load("short.psi", &d));
  EXPECT_FALSE(ParticleDesc::Load("missing.psi", &d));
  ShutdownFileSystem();
}

}  // namespace
