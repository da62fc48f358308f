/*
 * Builds a map's drifting sprite layers from the sections of an ini file, then moves and draws
 * them. LayerSet::Update measures the time since the previous call and passes it to the layers
 * with the camera position. Each layer then rebuilds visible_, the list its Draw walks, so Draw
 * shows the state of the latest Update. The entries of visible_ point into particles_, which must
 * therefore not grow or shrink after Create.
 */
#include "client/src/map/LayerSet.h"

#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/render/Sprite.h"
#include "platform/sys/clock.h"

namespace {

// Truncation toward zero; values no int32 holds (and NaN) give 0.
int32_t Trunc(double v) {
  // The test is written negated so that NaN, which fails both comparisons, also returns 0; casting
  // such a value to int32 would be undefined.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return static_cast<int32_t>(v);
}

// A missing key counts as 0 and "3" gives 192. The product is formed in 64 bits because a large
// tile number would overflow a signed 32-bit multiplication.
int32_t Tiles(IniFile* ini, const char* key) {
  return static_cast<int32_t>(static_cast<int64_t>(std::atoi(IniFile::GetValue(ini, key, "0"))) * 64);
}

}  // namespace

// ---- AmbientLayer

AmbientLayer* AmbientLayer::Create(const AmbientSettings& settings) {
  // The scatter range is the rectangle scaled by the depth factor: 10 tiles are 640 pixels, and z
  // = 0.5 makes that 320. A section without z has a zero range, so it is refused if it asks for
  // particles.
  const int32_t rangeW = Trunc(static_cast<float>(settings.w) * settings.z);
  const int32_t rangeH = Trunc(static_cast<float>(settings.h) * settings.z);
  // Scattering needs a range to scatter in; a layer without a sprite has
  // nothing to test or draw.
  if (settings.cnt > 0 && (rangeW <= 0 || rangeH <= 0)) return nullptr;
  if (!settings.sprName[0]) return nullptr;
  Sprite* sprite = LoadSprite(settings.sprName, false);
  if (!sprite || sprite->frameCount <= 0) {
    FreeSprite(sprite);
    return nullptr;
  }
  AmbientLayer* layer = new AmbientLayer();
  layer->settings_ = settings;
  layer->sprite_ = sprite;
  GetSpriteFrameSize(sprite, 0, &layer->frameW_, &layer->frameH_);
  layer->rangeW_ = rangeW;
  layer->rangeH_ = rangeH;
  // A negative count must not reach reserve, where it would turn into a huge unsigned size.
  layer->particles_.reserve(settings.cnt > 0 ? settings.cnt : 0);
  for (int i = 0; i < settings.cnt; ++i) {
    // The range check above keeps both divisors above zero whenever this loop runs.
    const int x = std::rand() % rangeW;
    const int y = std::rand() % rangeH;
    layer->particles_.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  layer->visible_.reserve(layer->particles_.size());
  return layer;
}

AmbientLayer::~AmbientLayer() { FreeSprite(sprite_); }

void AmbientLayer::Update(int cx, int cy, uint32_t dt) {
  const AmbientSettings& s = settings_;
  // The offset into the rectangle is scaled like the range: camera 1000, x 200 and z 0.5 give 400,
  // so the layer scrolls at half the camera's speed.
  scrollX_ = Trunc(static_cast<float>(static_cast<int64_t>(cx) - s.x) * s.z);
  scrollY_ = Trunc(static_cast<float>(static_cast<int64_t>(cy) - s.y) * s.z);
  // Cleared before the early return below, otherwise a layer that has left the screen would go on
  // drawing its last particles.
  visible_.clear();
  const int sw = g_screenWidth, sh = g_screenHeight;
  const int64_t left = s.x, top = s.y, right = left + s.w, bottom = top + s.h;
  if (!(cx + int64_t{sw} >= left && cx <= right && cy + int64_t{sh} >= top && cy <= bottom)) return;
  int hx = 0, hy = 0;
  GetSpriteFrameHotSpot(sprite_, 0, &hx, &hy);
  const float step = static_cast<float>(dt);
  for (AmbientPoint& p : particles_) {
    p.x += step * s.vx;
    p.y += step * s.vy;
    if (p.x > static_cast<float>(rangeW_)) p.x = 0;
    if (p.y > static_cast<float>(rangeH_)) p.y = 0;
    const float left = p.x - static_cast<float>(hx), top = p.y - static_cast<float>(hy);
    if (static_cast<float>(scrollX_) <= left + static_cast<float>(frameW_) &&
        left <= static_cast<float>(scrollX_ + sw) && static_cast<float>(scrollY_) <= top + static_cast<float>(frameH_) &&
        top <= static_cast<float>(scrollY_ + sh))
      visible_.push_back(&p);
  }
}

void AmbientLayer::Draw() const {
  for (const AmbientPoint* p : visible_)
    DrawSpriteFrame(sprite_, 0, Trunc(p->x - static_cast<float>(scrollX_)), Trunc(p->y - static_cast<float>(scrollY_)),
                    256, 0);
}

// ---- LayerSet

LayerSet* LayerSet::Load(const char* layersFile) {
  LayerSet* set = new LayerSet();
  set->layers_ = PtrArray::Create();
  if (IniFile* ini = layersFile ? IniFile::Open(layersFile) : nullptr) {
    for (int i = 0; i < ini->sectionCount; ++i) {
      IniFile::SelectSection(ini, i);
      AmbientSettings s;
      s.x = Tiles(ini, "x");
      s.y = Tiles(ini, "y");
      s.w = Tiles(ini, "w");
      s.h = Tiles(ini, "h");
      s.vx = static_cast<float>(std::atof(IniFile::GetValue(ini, "vx", "0")));
      s.vy = static_cast<float>(std::atof(IniFile::GetValue(ini, "vy", "0")));
      s.z = static_cast<float>(std::atof(IniFile::GetValue(ini, "z", "0")));
      s.cnt = std::atoi(IniFile::GetValue(ini, "cnt", "0"));
      if (const char* name = IniFile::GetValue(ini, "sprname", nullptr)) {
        // Copies at most 63 characters; the zero-filled array supplies the terminator for a longer
        // name.
        std::strncpy(s.sprName, name, sizeof s.sprName - 1);
      }
      // Refused sections leave no gap, so an index in the set can be lower than the section's
      // number.
      if (AmbientLayer* layer = AmbientLayer::Create(s)) PtrArray::Add(set->layers_, layer);
    }
    IniFile::Close(ini);
  }
  // The clock starts after the loading, so the first Update does not count load time as drift.
  set->lastTime_ = plat::TimeGetTime();
  return set;
}

void LayerSet::Free(LayerSet* set) {
  if (!set) return;
  for (int i = 0; i < set->Count(); ++i) delete set->At(i);
  PtrArray::Free(set->layers_);
  delete set;
}

int LayerSet::Count() const { return layers_ ? layers_->count : 0; }

AmbientLayer* LayerSet::At(int i) const { return static_cast<AmbientLayer*>(layers_->items[i]); }

void LayerSet::Update(int cameraX, int cameraY) {
  const uint32_t now = plat::TimeGetTime();
  // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
  // is 32 ms.
  const uint32_t dt = now - lastTime_;
  for (int i = 0; i < Count(); ++i) At(i)->Update(cameraX, cameraY, dt);
  lastTime_ = now;
}

void LayerSet::Draw() const {
  for (int i = 0; i < Count(); ++i) At(i)->Draw();
}
