/*
 * Plays named animations at fixed screen points and shows combat results as words and numbers that
 * drift and fade. A floating number is laid out once, in Create, from its object's map position
 * less the camera; afterwards it moves in screen coordinates by itself. One flags byte picks the
 * sign, the word and the critical mark, and both measuring and drawing decode it. The number
 * sprites sit in one shared table that must be loaded before Create, because the layout reads
 * their sizes; an empty slot measures 0 and draws nothing.
 */
#include "client/src/map/ScreenEffect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/GameConfig.h"
#include "client/src/map/EffectTable.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "platform/sys/frametime.h"

namespace {

// The number sprites by index: digits 0..9, then the words and signs.
enum NumberSpriteIndex {
  // The words start at 10 so that a digit's value is also its index. The order must match
  // kNumberSpriteNames entry by entry.
  kDodge = 10, kJia, kJian, kParry, kMiss, kExp, kDes, kHurt, kNone, kJi, kGuishi, kWuxingShang, kWuxingSheng,
  kHuzhu, kGongxue, kNumberSpriteCount
};
const char* const kNumberSpriteNames[kNumberSpriteCount] = {
    "num0.spr", "num1.spr", "num2.spr", "num3.spr", "num4.spr", "num5.spr", "num6.spr", "num7.spr", "num8.spr",
    "num9.spr", "NUMDODGE.spr", "NUMJIA.spr", "NUMJIAN.spr", "NUMPARRY.Spr", "NUMMISS.Spr", "numexp.spr",
    "numdes.spr", "NUMHURT.spr", "NUMNONE.Spr", "NUMJI.Spr", "NUMGUISHI.spr", "NUMWUXING_SHANG.spr",
    "NUMWUXING_SHENG.spr", "NUMHUZHU.spr", "NUMGONGXUE.spr"};
Sprite* g_numberSprites[kNumberSpriteCount] = {};

// Measures frame 0, which stands for the whole sprite in the layout; 0 while the sprite is not
// loaded.
int Width0(int index) {
  int w = 0, h = 0;
  if (g_numberSprites[index] && g_numberSprites[index]->frameCount > 0) GetSpriteFrameSize(g_numberSprites[index], 0, &w, &h);
  return w;
}

int Height0(int index) {
  int w = 0, h = 0;
  if (g_numberSprites[index] && g_numberSprites[index]->frameCount > 0) GetSpriteFrameSize(g_numberSprites[index], 0, &w, &h);
  return h;
}

int FrameWidth(int index, int frame) {
  int w = 0, h = 0;
  const Sprite* s = g_numberSprites[index];
  if (s && frame >= 0 && frame < s->frameCount) GetSpriteFrameSize(s, frame, &w, &h);
  return w;
}

void DrawPart(int index, int frame, int x, int y, int alpha) {
  const Sprite* s = g_numberSprites[index];
  if (s && frame >= 0 && frame < s->frameCount) DrawSpriteFrame(s, frame, x, y, alpha, 0);
}

bool IsHeroObject(const MapObj* o) { return o && g_character && g_character->hero == o; }

// Negates in unsigned arithmetic, so the lowest int32_t, -2147483648, gives 2147483648 instead of
// overflowing.
uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

}  // namespace

// Fills empty slots only: a second call keeps the loaded sprites and tries the failed ones again.
void LoadNumberSprites() {
  for (int i = 0; i < kNumberSpriteCount; ++i)
    if (!g_numberSprites[i]) g_numberSprites[i] = LoadSprite(kNumberSpriteNames[i], false);
}

// Clearing each slot lets the sprites be loaded again and makes later draws skip them. Pointers
// handed out by NumberSprite end here.
void FreeNumberSprites() {
  for (Sprite*& s : g_numberSprites) {
    FreeSprite(s);
    s = nullptr;
  }
}

// The comparison is case-sensitive, so "NUMMISS.Spr" must be written exactly as in the table.
const Sprite* NumberSprite(const char* name) {
  for (int i = 0; i < kNumberSpriteCount; ++i)
    if (std::strcmp(kNumberSpriteNames[i], name) == 0) return g_numberSprites[i];
  return nullptr;
}

// ---------------------------------------------------------------- screen effects

ScreenEffect* ScreenEffect::Create(const char* name, int x, int y) {
  auto* e = new ScreenEffect();
  // The effect owns this copy; a null name becomes an empty one.
  e->m_name = MemStrDup(name ? name : "");
  e->m_x = x;
  e->m_y = y;
  char act[1100];
  std::snprintf(act, sizeof act, "Effect\\%s.ACT", e->m_name);
  e->m_action = CreateActionPlayer(act);
  if (e->m_action) e->m_action->SetAction("Action");
  return e;
}

ScreenEffect::~ScreenEffect() {
  MemFree(m_name);
  FreeActionPlayer(m_action);
}

// Without an action player the effect never reports its end.
bool ScreenEffect::Update() { return !m_action || m_action->Update() != ActionPlayer::kFinished; }

void ScreenEffect::Draw() {
  char file[1100];
  std::snprintf(file, sizeof file, "Effect\\%s.spr", m_name);
  SpriteHandle handle;
  handle.Load(file, false);
  // The action player chooses the frame; without one, frame 0 is drawn.
  if (SpriteResource* r = handle.Get()) r->DrawFrame(m_action ? m_action->frame : 0, m_x, m_y, 256, 0, 0, 256, 256, 256);
}

// ---------------------------------------------------------------- floating numbers

FloatingNumber* FloatingNumber::Create(MapObj* object, uint8_t flags, int32_t value, uint8_t highlight,
                                       int32_t lifetime) {
  auto* n = new FloatingNumber();
  n->m_obj = object;
  n->m_flags = flags;
  n->m_value = value;
  n->m_highlight = highlight;
  n->m_alpha = 256;
  // Update takes a tenth of the lifetime as its step interval, so the minimum of 10 keeps that
  // interval from becoming 0.
  n->m_lifetime = lifetime < 10 ? 10 : lifetime;
  int d = 0;
  if (IsHeroObject(object)) {
    // Turns the hero's facing by half a circle: facing 1 gives -3, then 5; facing 6 gives 2.
    // Numbers of other objects keep direction 0, straight up.
    d = PlayerFacing(object) - 4;
    if (d < 0) d += 8;
  }
  // Label 5 goes down and to the left whatever the facing.
  if (n->LabelKind() == 5) d = 5;
  // A critical number drifts at half speed: 3 pixels a step straight up instead of 6.
  const int s = n->Critical() ? 1 : 2;
  n->m_width = n->MeasureWidth();
  n->m_height = Height0(kDodge);
  const Map* map = g_character ? g_character->map : nullptr;
  const int camX = map ? map->m_cameraX : 0, camY = map ? map->m_cameraY : 0;
  const int ox = object ? object->m_x : 0, oy = object ? object->m_y : 0;
  // The random part shifts the start by -49 to 50 pixels on each axis, so numbers from one object
  // do not pile up exactly.
  const int bx = ox - camX + 50 - (std::rand() % 100);
  const int by = oy - camY + 50 - (std::rand() % 100);
  const int ow = object ? object->m_boxW : 0, oh = object ? object->m_boxH : 0, w = n->m_width, H = n->m_height;
  struct Row {
    int x, y, vx, vy;
  };
  // Start point and velocity for each direction, clockwise from straight up. The object's box and
  // the number's own size push the start away from the object's point.
  const Row rows[8] = {
      {bx - w / 2, by - oh - H, 0, -3 * s},           {bx + ow / 2, by - oh - H, 2 * s, -2 * s},
      {bx + ow / 2, by - oh / 2 - H / 2, 3 * s, 0},   {bx + ow / 2, by + H, 2 * s, 2 * s},
      {bx - w / 2, by + H, 0, 3 * s},                 {bx - ow / 2 - w, by + H, -2 * s, 2 * s},
      {bx - ow / 2 - w, by - oh - H, -3 * s, 0},      {bx - ow / 2 - w, by - oh - H, -2 * s, -2 * s}};
  n->m_x = rows[d].x;
  n->m_y = rows[d].y;
  n->m_vx = rows[d].vx;
  n->m_vy = rows[d].vy;
  n->m_startTime = n->m_stepTime = plat::FrameTime();
  // The accompanying map effect is started once, with the number.
  ShowCriticalEffect(object, n->LabelKind(), n->Critical());
  return n;
}

// The hero's own numbers start no effect. A critical hit takes precedence over label 6, so a
// number with both plays the critical one.
void FloatingNumber::ShowCriticalEffect(MapObj* object, int labelKind, bool critical) {
  Map* map = g_character ? g_character->map : nullptr;
  const GameConfig* config = GetGameConfig();
  if (!object || IsHeroObject(object) || !map || !config) return;
  int id = 0;
  if (critical)
    id = config->screenEffectWhack;
  else if (labelKind == 6)
    id = config->screenEffectIgnoreDefence;
  else
    return;
  MapObj* hero = g_character->hero;
  GeoPoint from = hero ? GeoPoint{static_cast<MapObj_Player*>(hero)->m_posX, static_cast<MapObj_Player*>(hero)->m_posY}
                       : GeoPoint{0, 0};
  map->CreateEffect(static_cast<uint16_t>(id), from, {object->m_x, object->m_y}, hero, object, 0, -1);
}

// After creation the object is merely compared with the hero here; its fields are not read again.
int FloatingNumber::ColourFrame() const {
  if (IsHeroObject(m_obj)) return 0;
  return m_highlight ? 1 : 5;
}

// Widths come from frame 0, with one digit width for all digits. A value of -1250 with a sign
// takes the sign plus four digits; the count stops at eight.
int FloatingNumber::MeasureWidth() const {
  int w = 0;
  if (Critical() || LabelKind() != 0) w += Width0(LabelKind() == 8 || LabelKind() == 9 ? kWuxingSheng : kDodge);
  if (SignKind() != 0) {
    int digits = 1;
    for (uint32_t v = Magnitude(m_value); v >= 10 && digits < 8; v /= 10) ++digits;
    w += Width0(kJian) + digits * Width0(0);
  }
  return w;
}

// Returns the width of a fixed reference sprite, not of the word drawn, so the sign starts at the
// same offset for short and long words.
int FloatingNumber::DrawLabel(int x, int y, int alpha) const {
  const int label = LabelKind();
  if (!Critical() && label == 0) return 0;
  int sprite = -1;
  switch (label) {
    case 1: sprite = kDodge; break;
    case 2: sprite = kParry; break;
    case 3:
    case 4: sprite = kMiss; break;
    case 5: sprite = kExp; break;
    case 6: sprite = Critical() ? kDes : kNone; break;
    case 7: sprite = kGuishi; break;
    case 8: sprite = kWuxingShang; break;
    case 9: sprite = kWuxingSheng; break;
    case 10: sprite = kHuzhu; break;
    case 11: sprite = kGongxue; break;
    default:
      // A critical number without a label takes its word from the sign. With neither sign nor
      // label it draws no word but still reserves the width.
      if (Critical()) sprite = SignKind() == 1 ? kHurt : SignKind() == 2 ? kJi : -1;
      break;
  }
  if (sprite >= 0) DrawPart(sprite, 0, x, y, alpha);
  return Width0(label == 8 || label == 9 ? kWuxingShang : kDodge);
}

int FloatingNumber::DrawSign(int x, int y, int alpha) const {
  switch (SignKind()) {
    case 0: return 0;
    case 1: DrawPart(kJian, ColourFrame(), x, y, alpha); break;
    default: DrawPart(kJia, 3, x, y, alpha); break;
  }
  // Both signs advance by the minus sign's width, which keeps the digits aligned.
  return Width0(kJian);
}

void FloatingNumber::DrawDigits(int x, int y, int alpha) const {
  if (SignKind() == 0) return;
  const int frame = SignKind() == 2 ? 3 : ColourFrame();
  // Ten places hold the largest uint32_t, 4294967295.
  int digits[10], n = 0;
  uint32_t v = Magnitude(m_value);
  // Runs at least once, so the value 0 still shows a digit. Digits come out lowest first: 305 is
  // stored as 5, 0, 3 and drawn from the back.
  do {
    digits[n++] = static_cast<int>(v % 10);
    v /= 10;
  } while (v != 0);
  const int step = FrameWidth(0, frame);
  while (n > 0) {
    DrawPart(digits[--n], frame, x, y, alpha);
    x += step;
  }
}

// Drifts during the lifetime, then stands still and fades by 10 a call: from 256, the 26th call
// reaches -4 and returns false. The unsigned time differences stay right when the clock wraps.
bool FloatingNumber::Update() {
  const uint32_t now = plat::FrameTime();
  if (now - m_startTime > static_cast<uint32_t>(m_lifetime)) {
    m_alpha -= 10;
    if (m_alpha <= 0) return false;
  } else if (now - m_stepTime > static_cast<uint32_t>(m_lifetime / 10)) {
    m_x += m_vx;
    m_y += m_vy;
    m_stepTime = now;
  }
  // The margin of 20 pixels also covers the position before the last step, which is at most 6
  // pixels away on each axis.
  if (Map* map = g_character ? g_character->map : nullptr)
    map->AddDirtyRectScreen(m_x - 20, m_y - 20, m_x + m_width + 20, m_y + m_height + 20);
  return true;
}

void FloatingNumber::Draw() {
  if (m_alpha <= 0) return;
  int l = DrawLabel(m_x, m_y, m_alpha);
  int g = DrawSign(m_x + l, m_y, m_alpha);
  DrawDigits(m_x + l + g, m_y, m_alpha);
}
