// The weather: a full-screen layer over the game scene, rain or snow, one
// kind at a time. The in-game stage owns one WeatherSystem; the kind follows
// the map ("Data\WeatherSystem\mapweather.ini") and the server (64/71), and
// the player may hide it ("isWeatherShow").
#pragma once
#include <cstdint>


struct Bitmap16;
struct ScreenTransition;
class ParticleSystem;
class MapParticleSprite;
class Sound;

class WeatherKind {
 public:
  virtual ~WeatherKind() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Update() = 0;
  virtual void Draw() = 0;
  virtual void SetEnabled(bool) {}
};

// Rain drawn by the rain transition over a darkened screen, with a looped
// "rain.wav".
class RainWeather : public WeatherKind {
 public:
  RainWeather();
  ~RainWeather() override;
  void Start() override;
  void Stop() override;
  // Makes the picture and the animation again when the display size changed.
  void Update() override;
  void Draw() override;
  void SetEnabled(bool enabled) override;

  const Bitmap16* picture() const { return picture_; }
  Sound* sound() const { return sound_; }

 private:
  void Build();

  ScreenTransition* rain_ = nullptr;
  Bitmap16* picture_ = nullptr;
  Sound* sound_ = nullptr;
  int width_ = 0, height_ = 0;
};

// Snow: two emitters ("snow.psi", "snow_da.psi") of map-space particles
// around the camera. An emitter whose file is missing or shorter than its
// 128-byte head is not built and shows nothing.
class SnowWeather : public WeatherKind {
 public:
  SnowWeather();
  ~SnowWeather() override;
  void Start() override;
  void Stop() override;
  void Update() override;
  void Draw() override;
  void SetEnabled(bool enabled) override;

  ParticleSystem* emitterA() const { return a_; }
  ParticleSystem* emitterB() const { return b_; }

 private:
  MapParticleSprite* sprite_ = nullptr;
  ParticleSystem* a_ = nullptr;
  ParticleSystem* b_ = nullptr;
  uint32_t lastUpdate_ = 0;  // 0: none yet
};

class WeatherSystem {
 public:
  static constexpr int kKinds = 4;  // 0 rain, 1 snow, 2 and 3 empty

  WeatherSystem();
  ~WeatherSystem();
  WeatherSystem(const WeatherSystem&) = delete;
  WeatherSystem& operator=(const WeatherSystem&) = delete;

  // Kind above 3: false, nothing changes. Otherwise the current kind stops
  // and the kind's slot (empty for 2 and 3) starts; the same kind restarts.
  bool SetWeather(int kind);
  bool Stop();
  // Nothing while disabled.
  void Update();
  void Draw();
  void SetEnabled(bool enabled);
  void FreeKinds();
  // The new map's entry in "mapweather.ini" [common]: its kind, or none.
  void OnMapChange(int mapId);

  WeatherKind* current() const { return current_; }
  WeatherKind* kind(int i) const { return kinds_[i]; }
  bool enabled() const { return enabled_ != 0; }

  // The in-game stage's weather (null outside the game).
  static WeatherSystem* Instance();
  static void SetInstance(WeatherSystem* weather);
  // The server's switch (64/71) on the in-game stage's weather.
  static void SetWeather(int kind, int flag) {
    if (WeatherSystem* w = Instance()) w->SetWeather(kind);
  }

 private:
  WeatherKind* current_ = nullptr;
  uint8_t enabled_ = 1;
  WeatherKind* kinds_[kKinds] = {};
};

