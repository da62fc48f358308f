/*
 * Runs the pictures that drift, flash or flare up over a map while a weather type is switched on.
 * LoadWeatherTable reads the types, OnPacket adds or removes effects by type, and an effect makes
 * its pieces one at a time on its own timer. Update goes down from Entironment to effect to piece,
 * and a false answer makes the level above delete that object. Effects point straight into
 * g_weatherTable and pieces point back at their effect, so the table must be loaded before Add and
 * must outlive the effects.
 */
#include "client/src/map/Entironment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObj.h"
#include "client/src/net/protocol.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/SpriteResource.h"
#include "platform/sys/clock.h"

PtrArray* g_weatherTable = nullptr;

namespace {

void ActFileName(char (&out)[64], const WeatherEntry* e) { std::snprintf(out, sizeof out, "Effect_W\\%s.Act", e->name); }

// Updates every element in list order; one that answers false is taken out
// and freed, and the element after it is still updated in the same pass.
template <typename T>
void UpdateAndDropFinished(PtrArray* list) {
  for (int i = 0; list && i < list->count;) {
    T* element = static_cast<T*>(list->items[i]);
    if (!element->Update()) {
      PtrArray::RemoveAt(list, i);
      delete element;
      continue;
    }
    ++i;
  }
}

}  // namespace

// ---- the weather table

PtrArray* LoadWeatherTable(const char* path) {
  PtrArray* table = PtrArray::Create();
  IniFile* ini = IniFile::Open(path);
  if (!ini) return table;
  for (int i = 0; i < ini->sectionCount; ++i) {
    IniFile::SelectSection(ini, i);
    auto* e = new WeatherEntry();
    e->type = static_cast<uint8_t>(std::atoi(IniFile::GetValue(ini, "type", "0")));
    // new WeatherEntry() zeroes the array and at most 19 characters are copied, so the text keeps
    // its ending zero.
    std::strncpy(e->name, IniFile::GetValue(ini, "name", "0"), sizeof e->name - 1);
    e->count = static_cast<uint8_t>(std::atoi(IniFile::GetValue(ini, "count", "0")));
    e->direct = static_cast<uint8_t>(std::atoi(IniFile::GetValue(ini, "direct", "0")));
    e->speed = std::atoi(IniFile::GetValue(ini, "speed", "0"));
    e->interval = std::atoi(IniFile::GetValue(ini, "interval", "0"));
    e->movespace = std::atoi(IniFile::GetValue(ini, "movespace", "0"));
    PtrArray::Add(table, e);
    // Puts the action into the action cache before the game needs it.
    char act[64];
    ActFileName(act, e);
    FreeActionPlayer(CreateActionPlayer(act));
  }
  IniFile::Close(ini);
  return table;
}

// The entries go with the table while live effects still read theirs, so the effects must be freed
// first.
void FreeWeatherTable(PtrArray* table) {
  if (!table) return;
  for (int i = 0; i < table->count; ++i) delete static_cast<WeatherEntry*>(table->items[i]);
  PtrArray::Free(table);
}

// ---- pieces

EnvironmentPiece* EnvironmentPiece::Create(EnvironmentEffect* effect, Rule rule) {
  // Position, variant and direction are left at zero for Drifting and Scattered to fill in.
  auto* piece = new EnvironmentPiece();
  piece->effect = effect;
  piece->rule = rule;
  char act[64];
  ActFileName(act, effect->entry);
  piece->player = CreateActionPlayer(act);
  if (piece->player) piece->player->SetAction("Action");
  return piece;
}

EnvironmentPiece::~EnvironmentPiece() { FreeActionPlayer(player); }

bool EnvironmentPiece::Update() {
  // An action piece lives as long as its animation; without a player or clip it is finished at its
  // first update.
  if (rule == kAction) {
    if (!player || !player->clip) return false;
    return player->Update() != ActionPlayer::kFinished;
  }
  const WeatherEntry* e = effect->entry;
  const uint32_t now = plat::TimeGetTime();
  // The unsigned difference stays right when the millisecond clock wraps. An update makes one step
  // at most, and time lost in a pause is not made up, because lastMove is set to now.
  if (now - lastMove >= static_cast<uint32_t>(e->speed)) {
    lastMove = now;
    const int s = e->movespace;
    // Both axes move by the full movespace: with movespace 4, direction 1 shifts the piece by (-4,
    // +4).
    static const int8_t kStep[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
    x += kStep[direction & 7][0] * s;
    y += kStep[direction & 7][1] * s;
  }
  const MapObj* followed = effect->environment->map ? effect->environment->map->m_followed : nullptr;
  if (followed) {
    // Taken in 64 bits so that coordinates far apart cannot overflow. The piece ends once it is
    // more than 1600 pixels sideways or 1200 up or down from the followed object; with nothing
    // followed it stays.
    const int64_t dx = static_cast<int64_t>(x) - followed->m_x, dy = static_cast<int64_t>(y) - followed->m_y;
    if (dx > 1600 || dx < -1600 || dy > 1200 || dy < -1200) return false;
  }
  return true;
}

void EnvironmentPiece::Draw(int cx, int cy, int alpha) {
  const WeatherEntry* e = effect->entry;
  char file[64];
  std::snprintf(file, sizeof file, "Effect_W\\%s%d.spr", e->name, variant);
  main.Load(file, false);
  SpriteResource* r = main.Get();
  if (!r || !r->GetSprite()) return;
  r->DrawFrame(player ? player->frame : 0, x - cx, y - cy, alpha, 0, 0, 256, 256, 256);
  std::snprintf(file, sizeof file, "Effect_W\\%szi.spr", e->name);
  secondary.Load(file, false);
  SpriteResource* r2 = secondary.Get();
  if (!r2 || !r2->GetSprite()) return;
  int a2 = alpha;
  const int n = player && player->clip ? player->clip->count : 0;
  const int half = n / 2;
  // Fades in over the first half of the action and out over the second;
  // an action too short to halve shows the picture whole.
  if (player && half > 0) {
    // With alpha 200 and 10 steps, half is 5 and a step is worth 40: position 2 gives 80, position
    // 5 the full 200, position 8 gives 80 again. The division drops its remainder first, so alpha
    // 255 with 12 steps peaks at 252.
    const int k = player->position;
    const int m = k < half ? k : n - k;
    a2 = (alpha / half) * m;
  }
  r2->DrawFrame(secondaryFrame, x - cx, y - cy, a2, 0, 0, 256, 256, 256);
}

// ---- effects

EnvironmentEffect* EnvironmentEffect::Create(Entironment* environment, int type) {
  const WeatherEntry* entry = nullptr;
  for (int i = 0; g_weatherTable && i < g_weatherTable->count; ++i) {
    auto* e = static_cast<const WeatherEntry*>(g_weatherTable->items[i]);
    if (e->type == static_cast<uint8_t>(type)) {
      entry = e;
      break;
    }
  }
  if (!entry || entry->type > 2) return nullptr;
  auto* effect = new EnvironmentEffect();
  effect->entry = entry;
  effect->environment = environment;
  effect->pieces = PtrArray::Create();
  // The timer starts out due, so the first piece does not wait for a whole interval.
  effect->nextTime = plat::TimeGetTime();
  effect->behaviour = entry->type;
  return effect;
}

EnvironmentEffect::~EnvironmentEffect() {
  for (int i = 0; i < PieceCount(); ++i) delete PieceAt(i);
  PtrArray::Free(pieces);
}

int EnvironmentEffect::PieceCount() const { return pieces ? pieces->count : 0; }

EnvironmentPiece* EnvironmentEffect::PieceAt(int i) const { return static_cast<EnvironmentPiece*>(pieces->items[i]); }

void EnvironmentEffect::UpdatePieces() { UpdateAndDropFinished<EnvironmentPiece>(pieces); }

bool EnvironmentEffect::Update() { return behaviour == 0 ? Drifting() : Scattered(behaviour == 2); }

bool EnvironmentEffect::Drifting() {
  UpdatePieces();
  const uint32_t now = plat::TimeGetTime();
  // Read as signed, the difference tells early from late even across a clock wrap.
  if (static_cast<int32_t>(now - nextTime) < 0) return true;
  // Steps from the last due time and not from now, so after a pause one piece comes per update
  // until the timer has caught up. It also steps while nothing is followed, so those turns are
  // skipped and not saved up.
  nextTime += static_cast<uint32_t>(entry->interval);
  const Map* map = environment->map;
  if (!map || !map->m_followed || entry->count == 0) return true;
  const int d = std::rand() & 7;
  const int cx = map->m_cameraX, cy = map->m_cameraY, w = map->m_viewW, h = map->m_viewH;
  const int L = cx - 20, R = cx + w + 20, T = cy - 20, B = cy + h + 20, CX = cx + w / 2, MY = cy + h / 2;
  // The start lies opposite the heading, 20 pixels outside the view, so the piece drifts in across
  // it. With the camera at (1000, 500) and a view of 800 x 600, direction 2 starts at (1820, 800)
  // and moves left.
  const int start[8][2] = {{CX, T}, {R, T}, {R, MY}, {R, B}, {CX, B}, {L, B}, {L, MY}, {L, T}};
  EnvironmentPiece* p = EnvironmentPiece::Create(this, EnvironmentPiece::kDrift);
  p->x = start[d][0];
  p->y = start[d][1];
  p->variant = std::rand() % entry->count + 1;
  p->direction = static_cast<uint8_t>(d);
  PtrArray::Add(pieces, p);
  return true;
}

bool EnvironmentEffect::Scattered(bool centred) {
  const uint32_t now = plat::TimeGetTime();
  const Map* map = environment->map;
  if (created < entry->direct && static_cast<int32_t>(now - nextTime) > 0 && map) {
    nextTime += static_cast<uint32_t>(entry->interval);
    const int cx = map->m_cameraX, cy = map->m_cameraY;
    EnvironmentPiece* p = EnvironmentPiece::Create(this, EnvironmentPiece::kAction);
    if (centred) {
      p->x = cx + g_screenWidth / 2;
      p->y = cy + g_screenHeight / 2;
    } else {
      // A view no wider or higher than the 100-pixel margins places at the margin.
      const int spanW = map->m_viewW - 200, spanH = map->m_viewH - 200;
      // With a view 800 wide the span is 600, so x lands 100 to 699 pixels right of the camera's
      // edge.
      p->x = (spanW > 0 ? std::rand() % spanW : 0) + cx + 100;
      p->y = (spanH > 0 ? std::rand() % spanH : 0) + cy + 100;
    }
    p->variant = entry->count > 0 ? std::rand() % entry->count + 1 : 1;
    bool keep = true;
    if (centred) {
      char file[64];
      std::snprintf(file, sizeof file, "Effect_W\\%szi.spr", entry->name);
      p->secondary.Load(file, false);
      SpriteResource* r = p->secondary.Get();
      // A piece whose picture does not load is dropped without being counted, so another try
      // follows after the interval.
      keep = r && r->GetSprite();
      if (keep && r->GetFrameCount() != 0) p->secondaryFrame = std::rand() % r->GetFrameCount();
    }
    if (keep) {
      PtrArray::Add(pieces, p);
      ++created;
    } else {
      delete p;
    }
  }
  // The effect ends when its pieces have all been made and are gone. The test stands before
  // UpdatePieces, so the end is reported one update after the last piece drops out; with direct 0
  // it comes at the first update.
  if (created >= entry->direct && PieceCount() == 0) return false;
  UpdatePieces();
  return true;
}

void EnvironmentEffect::Draw(int cx, int cy, int alpha) {
  for (int i = 0; i < PieceCount(); ++i) PieceAt(i)->Draw(cx, cy, alpha);
}

// ---- the environment

Entironment* Entironment::Create(Map* map) {
  auto* env = new Entironment();
  env->map = map;
  env->effects = PtrArray::Create();
  return env;
}

void Entironment::Free(Entironment* environment) {
  if (!environment) return;
  for (int i = 0; i < environment->EffectCount(); ++i) delete environment->EffectAt(i);
  PtrArray::Free(environment->effects);
  delete environment;
}

int Entironment::EffectCount() const { return effects ? effects->count : 0; }

EnvironmentEffect* Entironment::EffectAt(int i) const { return static_cast<EnvironmentEffect*>(effects->items[i]); }

bool Entironment::OnPacket(const uint8_t* frame, size_t size) {
  const int sub = FrameSub(frame);
  if (sub != 0 && sub != 1) return false;
  // The type byte must be there; a message without it is taken and ignored.
  if (size < kFrameHeaderSize + 1 || FrameLength(frame) < 1) return true;
  const int type = FrameBody(frame)[0];
  if (sub == 0)
    Add(type);
  else
    Remove(type);
  return true;
}

// A type already running is added again as a separate effect; one Remove then takes out only the
// older one.
bool Entironment::Add(int type) {
  EnvironmentEffect* effect = EnvironmentEffect::Create(this, type);
  if (!effect) return false;
  PtrArray::Add(effects, effect);
  return true;
}

void Entironment::Remove(int type) {
  for (int i = 0; i < EffectCount(); ++i) {
    EnvironmentEffect* e = EffectAt(i);
    if (e->entry->type == static_cast<uint8_t>(type)) {
      PtrArray::RemoveAt(effects, i);
      delete e;
      return;
    }
  }
}

// Both arguments are unused. An ended effect is deleted here, so a pointer from EffectAt must not
// be kept across this call.
void Entironment::Update(int, int) { UpdateAndDropFinished<EnvironmentEffect>(effects); }

void Entironment::Draw(int alpha) {
  const int cx = map ? map->m_cameraX : 0, cy = map ? map->m_cameraY : 0;
  for (int i = 0; i < EffectCount(); ++i) EffectAt(i)->Draw(cx, cy, alpha);
}
