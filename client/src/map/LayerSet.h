// A map's ambient layers ("Layers.ini" in its folder): small sprites
// scattered over a rectangle of the map that drift at a constant velocity
// and scroll with a depth factor of their own (parallax). A layer moves and
// shows only while the screen overlaps its rectangle.
#pragma once
#include <cstdint>
#include <vector>

struct PtrArray;
struct Sprite;

struct AmbientPoint {
  float x, y;  // in layer space
};

struct AmbientSettings {
  int32_t x = 0, y = 0, w = 0, h = 0;  // map pixels (tiles x 64 in the file)
  float z = 0, vx = 0, vy = 0;         // depth factor; drift in pixels per ms
  int32_t cnt = 0;
  char sprName[64] = {};
};

class AmbientLayer {
 public:
  // Null when the layer cannot show anything: no sprite, or particles
  // asked for in a range of zero width or height.
  static AmbientLayer* Create(const AmbientSettings& settings);
  ~AmbientLayer();
  AmbientLayer(const AmbientLayer&) = delete;
  AmbientLayer& operator=(const AmbientLayer&) = delete;

  void Update(int cx, int cy, uint32_t dt);
  void Draw() const;

  const AmbientSettings& settings() const { return settings_; }
  const std::vector<AmbientPoint>& particles() const { return particles_; }
  const std::vector<const AmbientPoint*>& visible() const { return visible_; }
  int32_t scrollX() const { return scrollX_; }
  int32_t scrollY() const { return scrollY_; }
  int32_t rangeW() const { return rangeW_; }
  int32_t rangeH() const { return rangeH_; }

 private:
  AmbientLayer() = default;

  std::vector<AmbientPoint> particles_;
  std::vector<const AmbientPoint*> visible_;
  AmbientSettings settings_;
  int32_t scrollX_ = 0, scrollY_ = 0;
  int32_t rangeW_ = 0, rangeH_ = 0;
  Sprite* sprite_ = nullptr;
  int32_t frameW_ = 0, frameH_ = 0;
};

class LayerSet {
 public:
  // Every layer of the file in section order; an empty set when the file
  // cannot be opened.
  static LayerSet* Load(const char* layersFile);
  static void Free(LayerSet* set);

  void Update(int cameraX, int cameraY);
  void Draw() const;

  int Count() const;
  AmbientLayer* At(int i) const;

 private:
  LayerSet() = default;
  ~LayerSet() = default;

  PtrArray* layers_ = nullptr;  // AmbientLayer*, section order
  uint32_t lastTime_ = 0;
};
