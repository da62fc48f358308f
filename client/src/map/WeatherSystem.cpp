/*
 * Runs one full-screen weather at a time and passes it the start, stop, update and draw calls. The
 * system builds its kinds once and keeps them, so changing the weather only moves a pointer
 * between slots. Hiding the weather skips updating and drawing but keeps the current kind, which
 * is told of the switch so that it can handle sound or time. A map change picks the kind from an
 * ini file.
 */
#include "client/src/map/WeatherSystem.h"

#include <cstdio>
#include <cstdlib>

#include "client/src/core/AppState.h"
#include "client/src/core/IniFile.h"
#include "client/src/map/ParticleSystem.h"
#include "client/src/map/map.h"
#include "client/src/media/Sound.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/ScreenTransition.h"
#include "platform/sys/clock.h"

namespace {

// Set from outside through SetInstance; this pointer does not own the system.
WeatherSystem* g_weather = nullptr;

const char kRainSound[] = "Data\\WeatherSystem\\rain.wav";
const char kSnowSprite[] = "Data\\WeatherSystem\\SNOW.spr";
const char kSnowA[] = "Data\\WeatherSystem\\snow.psi";
const char kSnowB[] = "Data\\WeatherSystem\\snow_da.psi";
const char kMapWeather[] = "Data\\WeatherSystem\\mapweather.ini";

}  // namespace

// ---- rain

RainWeather::RainWeather() {
  Build();
  if (SoundManager* sm = SoundManager::GetInstance()) sound_ = sm->CreateSound(kRainSound, 255, 0, 0);
}

RainWeather::~RainWeather() {
  // The transition was created with the picture, so it is destroyed first.
  if (rain_) rain_->Destroy();
  FreeBitmap16(picture_);
  if (sound_) {
    sound_->Stop();
    SoundManager::GetInstance()->ReleaseSound(sound_);
  }
}

void RainWeather::Build() {
  // The size is remembered so that Update can notice a change of the display size.
  width_ = g_screenWidth;
  height_ = g_screenHeight;
  picture_ = CreateBitmap16(width_, height_, 0);
  rain_ = CreateScreenTransition(nullptr, picture_, 5, 1);
}

void RainWeather::Start() {
  if (sound_) sound_->Play(true);
}

void RainWeather::Stop() {
  if (sound_) sound_->Stop();
}

void RainWeather::Update() {
  if (width_ != g_screenWidth || height_ != g_screenHeight) {
    if (rain_) rain_->Destroy();
    rain_ = nullptr;
    FreeBitmap16(picture_);
    picture_ = nullptr;
    Build();
  }
  if (rain_) rain_->Update();
}

void RainWeather::Draw() {
  FillRectAlpha(0, 0, g_screenWidth, g_screenHeight, 0, 30);
  if (rain_) rain_->Draw();
}

// Hiding merely skips Update and Draw, so the looped sound has to be stopped and started here.
void RainWeather::SetEnabled(bool enabled) {
  if (!sound_) return;
  if (enabled)
    sound_->Play(true);
  else
    sound_->Stop();
}

// ---- snow

namespace {

// Both emitters share the caller's sprite. A null result is normal, and users of an emitter test
// for it.
ParticleSystem* MakeSnowEmitter(const char* file, ParticleSprite* sprite) {
  ParticleDesc desc;
  if (!ParticleDesc::Load(file, &desc)) return nullptr;
  desc.sprite = sprite;
  return new ParticleSystem(desc);
}

// A point around the camera: y first, then x.
void RandomPoint(float* x, float* y) {
  const Map* map = g_character ? g_character->map : nullptr;
  const int cx = map ? map->m_cameraX : 0, cy = map ? map->m_cameraY : 0;
  // Keeps the divisor of the remainder above 0 when the screen size is not set.
  const int h = g_screenHeight > 0 ? g_screenHeight : 1;
  const int w = g_screenWidth + 800 > 0 ? g_screenWidth + 800 : 1;
  // On an 800 by 600 screen y runs from 300 above the camera to 299 below it, and x from 400 left
  // of it to 1199 right.
  const int py = cy + std::rand() % h - 300;
  const int px = cx + std::rand() % w - 400;
  *x = static_cast<float>(px);
  *y = static_cast<float>(py);
}

}  // namespace

SnowWeather::SnowWeather() {
  sprite_ = new MapParticleSprite(kSnowSprite);
  a_ = MakeSnowEmitter(kSnowA, sprite_);
  b_ = MakeSnowEmitter(kSnowB, sprite_);
}

SnowWeather::~SnowWeather() {
  // The emitters hold the sprite's pointer, so they go before it.
  delete a_;
  delete b_;
  delete sprite_;
}

void SnowWeather::Start() {
  // 0 makes the first Update record the time without moving anything, so time before the start
  // does not count.
  lastUpdate_ = 0;
  for (ParticleSystem* e : {a_, b_}) {
    if (!e) continue;
    float x, y;
    RandomPoint(&x, &y);
    e->FireAt(x, y);
  }
}

void SnowWeather::Stop() {
  for (ParticleSystem* e : {a_, b_})
    if (e) e->Stop(true);
}

void SnowWeather::Update() {
  const uint32_t now = plat::TimeGetTime();
  if (lastUpdate_ != 0) {
    for (ParticleSystem* e : {a_, b_}) {
      if (!e) continue;
      float x, y;
      RandomPoint(&x, &y);
      // Each update moves the emitters to new random points, which spreads the snow over the view
      // instead of pouring it from two spots.
      e->MoveTo(x, y, false);
    }
    // Milliseconds to seconds: 16 ms gives 0.016.
    const float dt = static_cast<float>(now - lastUpdate_) / 1000.0f;
    for (ParticleSystem* e : {a_, b_})
      if (e) e->Update(dt);
  }
  lastUpdate_ = now;
}

void SnowWeather::Draw() {
  for (ParticleSystem* e : {a_, b_})
    if (e) e->Render();
}

void SnowWeather::SetEnabled(bool enabled) {
  // Update does not run while hidden. Restarting the clock keeps the hidden time, say a minute,
  // from arriving as one step of 60 seconds.
  if (enabled) lastUpdate_ = plat::TimeGetTime();
}

// ---- the weather system

WeatherSystem::WeatherSystem() {
  // The remaining slots stay null; choosing one of them simply ends the weather.
  kinds_[0] = new RainWeather();
  kinds_[1] = new SnowWeather();
}

WeatherSystem::~WeatherSystem() {
  FreeKinds();
  // Another system may have been installed since; its pointer is left alone.
  if (g_weather == this) g_weather = nullptr;
}

WeatherSystem* WeatherSystem::Instance() { return g_weather; }

void WeatherSystem::SetInstance(WeatherSystem* weather) { g_weather = weather; }

bool WeatherSystem::SetWeather(int kind) {
  if (kind < 0 || kind >= kKinds) return false;
  if (current_) current_->Stop();
  current_ = kinds_[kind];
  if (current_) current_->Start();
  return true;
}

bool WeatherSystem::Stop() {
  if (current_) current_->Stop();
  current_ = nullptr;
  return true;
}

void WeatherSystem::Update() {
  if (enabled_ && current_) current_->Update();
}

void WeatherSystem::Draw() {
  if (enabled_ && current_) current_->Draw();
}

void WeatherSystem::SetEnabled(bool enabled) {
  const uint8_t value = enabled ? 1 : 0;
  // An unchanged value returns early, so the sound is not started again.
  if (value == enabled_) return;
  enabled_ = value;
  if (current_) current_->SetEnabled(enabled);
}

void WeatherSystem::FreeKinds() {
  // The current kind points into the slots, so it is cleared before they are deleted.
  current_ = nullptr;
  for (WeatherKind*& k : kinds_) {
    delete k;
    k = nullptr;
  }
}

// A missing file, section or entry stops the weather. A number outside the slots, such as 7,
// leaves the previous weather running, since SetWeather refuses it.
void WeatherSystem::OnMapChange(int mapId) {
  IniFile* ini = IniFile::Open(kMapWeather);
  const char* value = nullptr;
  char key[16];
  std::snprintf(key, sizeof key, "%d", mapId);
  if (ini && IniFile::SelectSectionByName(ini, "common")) value = IniFile::GetValue(ini, key, nullptr);
  if (value)
    SetWeather(std::atoi(value));
  else
    Stop();
  // The file is closed after the value has been read.
  IniFile::Close(ini);
}
