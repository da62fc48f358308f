// The environment effects of a map, switched on and off by the server
// (main 96): drifting clouds or leaves, flashes scattered over the screen,
// a picture flaring up in the middle. They are described by type in
// "Effect_W\weather.txt" (the weather table); each map has one Entironment
// that runs the effects added to it. The map's ambient layers are in
// LayerSet.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/map/LayerSet.h"
#include "client/src/render/sprCache.h"

class Map;
struct ActionPlayer;
struct PtrArray;

struct WeatherEntry {
  uint8_t type = 0;       // 0 drifting, 1 scattered, 2 centred
  char name[20] = {};     // stem of "Effect_W\%s.Act", "Effect_W\%s%d.spr", "Effect_W\%szi.spr"
  uint8_t count = 0;      // sprite variants 1..count
  uint8_t direct = 0;     // types 1 and 2: pieces in all
  int32_t speed = 0;      // type 0: ms between two moves
  int32_t interval = 0;   // ms between two new pieces
  int32_t movespace = 0;  // type 0: pixels per move
};

// The weather table: WeatherEntry* in file order, null until loaded.
extern PtrArray* g_weatherTable;
PtrArray* LoadWeatherTable(const char* path);
void FreeWeatherTable(PtrArray* table);

class Entironment;
class EnvironmentEffect;

class EnvironmentPiece {
 public:
  enum Rule { kDrift, kAction };
  static EnvironmentPiece* Create(EnvironmentEffect* effect, Rule rule);
  ~EnvironmentPiece();
  EnvironmentPiece(const EnvironmentPiece&) = delete;
  EnvironmentPiece& operator=(const EnvironmentPiece&) = delete;

  // False when the piece is done.
  bool Update();
  void Draw(int cx, int cy, int alpha);

  EnvironmentEffect* effect = nullptr;
  int32_t x = 0, y = 0;
  int32_t variant = 0;
  uint8_t direction = 0;  // 0 down the screen, turning clockwise
  uint32_t lastMove = 0;
  ActionPlayer* player = nullptr;
  int32_t secondaryFrame = 0;
  SpriteHandle main, secondary;
  Rule rule = kDrift;

 private:
  EnvironmentPiece() = default;
};

class EnvironmentEffect {
 public:
  // The effect of the first entry of that type; null when no entry has it
  // or its behaviour is not one of 0, 1, 2.
  static EnvironmentEffect* Create(Entironment* environment, int type);
  ~EnvironmentEffect();
  EnvironmentEffect(const EnvironmentEffect&) = delete;
  EnvironmentEffect& operator=(const EnvironmentEffect&) = delete;

  // False once the effect has ended.
  bool Update();
  void Draw(int cx, int cy, int alpha);

  int PieceCount() const;
  EnvironmentPiece* PieceAt(int i) const;

  const WeatherEntry* entry = nullptr;
  Entironment* environment = nullptr;
  PtrArray* pieces = nullptr;  // EnvironmentPiece*
  uint32_t nextTime = 0;
  int32_t created = 0;
  int32_t behaviour = 0;

 private:
  EnvironmentEffect() = default;
  void UpdatePieces();
  bool Drifting();
  bool Scattered(bool centred);
};

class Entironment {
 public:
  static Entironment* Create(Map* map);
  static void Free(Entironment* environment);

  // Main 96: sub 0 adds the effect of the type in payload byte 0, sub 1
  // removes the first effect of that type. True for subs 0 and 1.
  bool OnPacket(const uint8_t* frame, size_t size);
  bool Add(int type);
  void Remove(int type);
  // The map's camera; the effects read it from the map.
  void Update(int cx, int cy);
  void Draw(int alpha);

  int EffectCount() const;
  EnvironmentEffect* EffectAt(int i) const;

  Map* map = nullptr;
  PtrArray* effects = nullptr;  // EnvironmentEffect*

 private:
  Entironment() = default;
  ~Entironment() = default;
};
