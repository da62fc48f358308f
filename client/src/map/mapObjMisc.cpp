/*
 * Carries the per-frame behaviour of four kinds of map object: decorations, effect carriers,
 * building plots and ground items. Each is filled from a template table by its setup call, then
 * Update advances its state, and the draw and rectangle methods turn that state into pictures and
 * repaint areas. State changes reach the repaint through m_dirty or Invalidate, and a false result
 * from Update takes the object off the map. Objects are pooled, so each ResetForReuse must drop
 * what the last use held. Sound offsets and a ground item's range are measured from the map's
 * followed object.
 */
#include "client/src/map/mapObjMisc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/map/EffectTable.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/media/Sound.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/SpriteResource.h"
#include "platform/sys/clock.h"

namespace {

// Null both when the handle has no resource and when the resource has no sprite yet, so callers
// need one test only.
const Sprite* SpriteOf(const SpriteHandle& h) {
  const SpriteResource* r = h.Get();
  return r ? r->GetSprite() : nullptr;
}

// Null for an object that is on no map, as well as for a map that follows nobody; callers must
// test it.
const MapObj* Followed(const MapObj* o) { return o->m_map ? o->m_map->m_followed : nullptr; }

// The signed difference keeps the order right when the 32-bit millisecond clock wraps: a = 5 and b
// = 0xFFFFFFFE differ by 7, so a is later. It holds while the two times are less than about 24
// days apart. Equal times are not later.
bool Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

}  // namespace

// ---------------------------------------------------------------- decorations

MapObj_Misc::MapObj_Misc() { m_kind = 6; }

MapObj_Misc::~MapObj_Misc() {
  if (m_ambientSound) SoundManager::GetInstance()->ReleaseSound(m_ambientSound);
}

// Only forgets the ambient sound pointer, so the caller must stop and release the sound first, as
// ResetForReuse does.
void MapObj_Misc::ResetMisc() {
  m_kind = 6;
  m_map = nullptr;
  m_objectType = 0;
  m_entered = m_flat = 0;
  m_frame = m_frames = 0;
  m_blend = 255;
  m_type = nullptr;
  m_nextFrameTime = 0;
  m_ambientSound = nullptr;
  m_outsideSprite.Release();
  m_insideSprite.Release();
  m_soundPlaying = 0;
  m_active = 0;
}

void MapObj_Misc::ResetForReuse() {
  if (m_ambientSound) {
    m_ambientSound->Stop();
    SoundManager::GetInstance()->ReleaseSound(m_ambientSound);
    m_ambientSound = nullptr;
  }
  MapObj::ResetForReuse();
  ResetMisc();
}

// An unknown type leaves m_type null, which makes Draw, Activate and IsHit refuse the object. The
// position takes part in the footprint sum below, so it matters what m_x and m_y hold at the time
// of the call.
void MapObj_Misc::SetObjectType(int typeId) {
  m_objectType = typeId;
  m_type = g_objectTypes ? static_cast<const ObjectType*>(g_objectTypes->Find(typeId)) : nullptr;
  if (!m_type) return;
  m_flat = m_type->upright == 0;
  m_boxW = m_type->width;
  m_boxH = m_type->height;
  m_boxX = m_type->boxX;
  m_boxY = m_type->boxY;
  m_leftX = m_type->leftX;
  m_leftY = m_type->leftY;
  m_rightX = m_type->rightX;
  m_rightY = m_type->rightY;
  // Fourth corner of a parallelogram whose other corners are the position, left and right. With
  // position (0,0), left (-60,-30) and right (60,-30) the top is (0,-60).
  m_topX = m_leftX + m_rightX - m_x;
  m_topY = m_leftY + m_rightY - m_y;
  m_frames = m_type->frameCount;
  if (m_frames < 2) {
    m_frame = 0;
  } else {
    // A random first frame keeps neighbouring decorations of one type from animating in step.
    m_frame = std::rand() % m_frames;
    m_nextFrameTime = plat::TimeGetTime() + 120;
  }
  m_entered = 0;
  m_ambientSound = m_type->soundName ? SoundManager::GetInstance()->CreateSound(m_type->soundName, 255, 0, 0) : nullptr;
  m_soundPlaying = 0;
  m_active = 0;
}

bool MapObj_Misc::Update() {
  MapObj::Update();
  if (m_frames > 1) {
    uint32_t now = plat::TimeGetTime();
    int before = m_frame;
    // Catches up in whole 120 ms steps after a slow frame, so the animation keeps its pace: 300 ms
    // past the due time advances three frames. The repaint is requested only if the frame really
    // differs, as a full cycle can end where it began.
    while (Later(now, m_nextFrameTime)) {
      m_nextFrameTime += 120;
      if (++m_frame >= m_frames) m_frame = 0;
    }
    if (m_frame != before) m_dirty = 1;
  }
  if (m_entered) {
    // Fades by a quarter of what is left: 255, 192, 144, 108 and so on. Below 5 the quarter would
    // round to 1 and then 0, so the rest is taken at once and the fade ends exactly at 0.
    m_blend -= m_blend < 5 ? m_blend : m_blend / 4;
    m_dirty = 1;
  } else if (m_blend != 255) {
    int step = 255 - m_blend;
    // The same easing back towards 255. A gap of 4 or less is closed in one step, since a quarter
    // of 3 is 0 and the fade would never finish.
    if (step > 4) step /= 4;
    m_blend = static_cast<uint8_t>(m_blend + step);
    m_dirty = 1;
  }
  const MapObj* f = Followed(this);
  if (f && m_ambientSound) {
    m_ambientSound->SetPosition(m_x - f->m_x, m_y - f->m_y);
    if (!m_ambientSound->IsPlaying()) m_ambientSound->Play(true);
  }
  UpdateEffects();
  return true;
}

void MapObj_Misc::Draw(int x, int y, int alpha) {
  if (!m_type) return;
  auto drawView = [&](SpriteHandle& h, int opacity) {
    SpriteResource* r = h.Get();
    if (!r || !r->GetSprite()) return;
    r->GetFrameHotSpot(m_frame, &m_hotX, &m_hotY);
    r->DrawFrame(m_frame, x, y, opacity, 0);
  };
  // The two opacities share alpha: at m_blend 192 and alpha 255 the inside gets 63 and the outside
  // 192. The outside is drawn last, so it lies on top and its hot spot is the one left in m_hotX
  // and m_hotY. A view that is almost invisible is skipped.
  if (m_blend < 250) drawView(m_insideSprite, (255 - m_blend) * alpha / 255);
  if (m_blend > 3) drawView(m_outsideSprite, alpha * m_blend / 255);
}

DirtyRect MapObj_Misc::GetRect() {
  const SpriteResource* r = (m_entered ? m_insideSprite : m_outsideSprite).Get();
  // The frame number comes from the type's frame count, which the loaded picture need not reach; a
  // frame past its end gives an empty rectangle.
  if (!r || !r->GetSprite() || m_frame >= r->GetFrameCount()) return {0, 0, 0, 0};
  int w = 0, h = 0, hx = 0, hy = 0;
  r->GetFrameRect(m_frame, &w, &h);
  r->GetFrameHotSpot(m_frame, &hx, &hy);
  return {m_x - hx, m_y - hy, m_x - hx + w, m_y - hy + h};
}

// Only a type that names an inside picture can be entered; edges of the footprint count as inside.
bool MapObj_Misc::IsHit(int x, int y) const {
  return m_type && m_type->insideSprite && m_type->insideSprite[0] && HitArea(x, y) == 0;
}

bool MapObj_Misc::Activate() {
  if (m_active) return true;
  if (!m_type) return false;
  // Set before loading because Deactivate returns at once for an inactive object, and the failure
  // path below relies on it to release the picture.
  m_active = 1;
  if (m_type->insideSprite) m_insideSprite.Load(m_type->insideSprite, true);
  if (m_type->outsideSprite) m_outsideSprite.Load(m_type->outsideSprite, true);
  if (!SpriteOf(m_entered ? m_insideSprite : m_outsideSprite)) {
    Deactivate();
    return false;
  }
  // A still ground decoration is reported to the map as a static area; upright or animated ones
  // are repainted through their own flag.
  if (m_flat && m_frames < 2) {
    DirtyRect r = GetRect();
    if (m_map) m_map->AddStaticDirtyRect(r.left, r.top, r.right, r.bottom);
  } else {
    m_dirty = 1;
  }
  return true;
}

void MapObj_Misc::Deactivate() {
  if (!m_active) return;
  m_active = 0;
  m_outsideSprite.Release();
}

void MapObj_Misc::PlayAmbientSound() {
  if (m_soundPlaying) return;
  const MapObj* f = Followed(this);
  if (f && m_ambientSound) {
    m_ambientSound->SetPosition(m_x - f->m_x, m_y - f->m_y);
    m_ambientSound->Play(true);
  }
  m_soundPlaying = 1;
}

void MapObj_Misc::StopAmbientSound() {
  if (!m_soundPlaying) return;
  if (m_ambientSound) m_ambientSound->Stop();
  m_soundPlaying = 0;
}

// ---------------------------------------------------------------- effect objects

MapObj_SkillEffect::MapObj_SkillEffect() = default;

MapObj_SkillEffect::~MapObj_SkillEffect() { RunDestroy(); }

// Clearing the pointer makes the operation run once, even when a reset is followed by the
// destructor.
void MapObj_SkillEffect::RunDestroy() {
  if (m_onDestroy) m_onDestroy(this);
  m_onDestroy = nullptr;
}

// Skips the decoration's own Update, so no view fading, frame stepping or ambient sound happens
// for an effect. When the update operation is missing or returns false the effect stops running,
// but the object stays on the map while m_kept is set. After Stop both flags are 0 and the next
// call returns false.
bool MapObj_SkillEffect::Update() {
  MapObj::Update();
  if (!m_running) {
    Invalidate();
    return m_kept != 0;
  }
  bool alive = m_onUpdate && m_onUpdate(this);
  Invalidate();
  if (alive) return true;
  m_running = 0;
  return m_kept != 0;
}

void MapObj_SkillEffect::ResetForReuse() {
  // Must come before the instance is freed and the fields are cleared, so the destroy operation
  // still sees the effect's data.
  RunDestroy();
  MapObj_Misc::ResetForReuse();
  m_kept = 1;
  m_running = 1;
  m_onStart = nullptr;
  m_onUpdate = nullptr;
  m_onDraw = nullptr;
  EffectInstance::Free(m_instance);
  m_instance = nullptr;
  m_ownerId = 0;
  m_effectSprite.Release();
}

void MapObj_SkillEffect::Draw(int x, int y, int alpha) {
  if (m_onDraw) m_onDraw(this, x, y, alpha);
}

bool MapObj_SkillEffect::LoadSprite() {
  if (!m_instance || !m_instance->m_template) return false;
  m_instance->LoadSprite(m_effectSprite, true);
  return SpriteOf(m_effectSprite) != nullptr;
}

// Placed around the instance's position, not m_x and m_y. The action's frame is clamped to the
// picture, so frame 12 of an 8-frame sprite uses frame 7. As a side effect it stores the box size
// and hot spot.
DirtyRect MapObj_SkillEffect::GetRect() {
  if (!LoadSprite()) return {0, 0, 0, 0};
  const SpriteResource* r = m_effectSprite.Get();
  int f = m_instance->m_action ? m_instance->m_action->frame : 0;
  if (f > r->GetFrameCount() - 1) f = r->GetFrameCount() - 1;
  if (f < 0) f = 0;
  r->GetFrameRect(f, &m_boxW, &m_boxH);
  r->GetFrameHotSpot(f, &m_hotX, &m_hotY);
  const int px = m_instance->m_pos.x, py = m_instance->m_pos.y;
  return {px - m_hotX, py - m_hotY, px - m_hotX + m_boxW, py - m_hotY + m_boxH};
}

bool MapObj_SkillEffect::IsNamed(const char* name) const {
  return m_instance && m_instance->m_template && name && std::strcmp(m_instance->m_template->m_name, name) == 0;
}

int MapObj_SkillEffect::EffectId() const {
  return m_instance && m_instance->m_template ? m_instance->m_template->m_id : -1;
}

// ---------------------------------------------------------------- plots

MapObj_Plot::MapObj_Plot() { m_kind = 4; }

void MapObj_Plot::Setup(uint32_t id, int chunkType, bool notPickable) {
  m_id = id;
  m_chunkType = chunkType;
  // Here the type is an index into the table, while decorations look theirs up by id. For an
  // unknown type the rest of the setup is skipped and Draw shows nothing.
  m_chunk = g_chunkTypes ? static_cast<const ChunkType*>(g_chunkTypes->GetAt(chunkType)) : nullptr;
  if (!m_chunk) return;
  const int32_t* h = m_chunk->header;
  m_boxW = h[7] + h[8];
  m_boxH = h[9] + h[10];
  m_boxX = h[1];
  m_boxY = h[2];
  m_leftX = h[3];
  m_leftY = h[4];
  m_rightX = h[5];
  m_rightY = h[6];
  m_topX = m_leftX + m_rightX - m_x;
  m_topY = m_leftY + m_rightY - m_y;
  m_stageCount = static_cast<uint8_t>(m_chunk->stages ? m_chunk->stages->count : 0);
  m_notPickable = notPickable ? 1 : 0;
  m_stage = 0;
}

// Integers are little-endian: bytes 10 27 00 00 (hex) give 10000. The position is two unsigned
// 16-bit values at bytes 4 and 6, the stage is byte 8, and the durability pair starts at bytes 9
// and 13. The remaining bytes are required but not read here.
bool MapObj_Plot::ApplyRecord(const uint8_t* r, size_t size) {
  if (!r || size < 22) return false;
  auto i32 = [&](int at) {
    return static_cast<int32_t>(r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<uint32_t>(r[at + 3]) << 24);
  };
  m_durability = i32(9);
  m_maxDurability = i32(13);
  // Compared before the new stage is stored, or the change would go unnoticed.
  if (r[8] != m_stage) m_dirty = 1;
  m_stage = r[8];
  SetPosition(r[4] | r[5] << 8, r[6] | r[7] << 8);
  return true;
}

bool MapObj_Plot::Update() {
  MapObj::Update();
  // Wraps to 1 rather than 0, so 0 is seen only before the first update.
  m_counter = m_counter == 0xFFFFFFFFu ? 1 : m_counter + 1;
  UpdateEffects();
  return true;
}

void MapObj_Plot::ResetForReuse() {
  MapObj::ResetForReuse();
  m_kind = 4;
  m_map = nullptr;
  m_counter = 0;
  m_chunkType = -1;
  m_stageCount = 0;
  m_stage = 255;
  m_chunk = nullptr;
  m_notPickable = 0;
  m_durability = m_maxDurability = 0;
}

void MapObj_Plot::Draw(int x, int y, int alpha) {
  if (!m_chunk || !m_chunk->stages || m_stage >= m_chunk->stages->count) return;
  const PtrArray* stage = static_cast<const PtrArray*>(m_chunk->stages->items[m_stage]);
  for (int i = 0; i < stage->count; ++i) {
    const ChunkElement* e = static_cast<const ChunkElement*>(stage->items[i]);
    const ObjectType* type = g_objectTypes ? static_cast<const ObjectType*>(g_objectTypes->Find(e->objectType)) : nullptr;
    if (!type || !type->outsideSprite) continue;
    SpriteHandle sprite;
    sprite.Load(type->outsideSprite, true);
    SpriteResource* r = sprite.Get();
    int count = r ? r->GetFrameCount() : 0;
    if (count != 1) m_dirty = 1;
    if (count < 1) continue;
    // The picture advances every third update, and each element is shifted by its index so equal
    // elements do not move together. With counter 7, element 1 and 4 frames: 7 / 3 + 1 = 3, so
    // frame 3.
    r->DrawFrame(static_cast<int>((m_counter / 3 + static_cast<uint32_t>(i)) % static_cast<uint32_t>(count)),
                 x + e->dx, y + e->dy, alpha, 0);
  }
}

DirtyRect MapObj_Plot::GetRect() const {
  if (!m_chunk) return {0, 0, 0, 0};
  const int32_t* h = m_chunk->header;
  return {m_x - h[7], m_y - h[9], m_x + h[8], m_y + h[10]};
}

int MapObj_Plot::BarWidth() const {
  // Multiplied in 64 bits, as a durability above about 10.7 million times 200 would overflow 32
  // bits. 50 of 80 gives 125; a maximum below 1 gives 0 instead of a division by zero.
  return m_maxDurability < 1 ? 0 : static_cast<int>(static_cast<int64_t>(m_durability) * 200 / m_maxDurability);
}

void MapObj_Plot::DrawInfo(int x, int y) const {
  if (!m_chunk || !m_chunk->stages || m_chunk->stages->count <= 1) return;
  // The bar sits at the mean height of the left and right corners, taken relative to the plot and
  // moved to the drawing position y. A plot with a single stage shows no bar.
  const int top = y + (m_leftY + m_rightY) / 2 - m_y - 8, bottom = top + 8;
  const uint16_t outline = MakeColor(50, 0, 50), fill = MakeColor(255, 0, 0);
  DrawHLine(x - 101, x + 101, top, outline, 256);
  DrawHLine(x - 101, x + 101, bottom, outline, 256);
  DrawVLine(x - 101, top, bottom, outline, 256);
  DrawVLine(x + 101, top, bottom, outline, 256);
  const int w = BarWidth();
  if (w <= 0) return;
  for (int row = top; row < top + 8; ++row) DrawHLine(x - 100, x - 100 + w - 1, row, fill, 256);
}

// ---------------------------------------------------------------- ground items

const char* GroundItemSound(int type) {
  switch (type) {
    case 2: return "j007.wav";
    case 3: return "j008.wav";
    case 7:
    case 12:
    case 13: return "j001.wav";
    case 9: return "j005.wav";
    case 10:
    case 11: return "j006.wav";
    default: return "p003.wav";
  }
}

MapObj_GroundItem::MapObj_GroundItem() {
  m_kind = 17;
  m_startTime = plat::TimeGetTime();
}

void MapObj_GroundItem::ResetForReuse() {
  MapObj::ResetForReuse();
  m_kind = 17;
  m_map = nullptr;
  m_age = 0;
  m_startTime = plat::TimeGetTime();
  m_icon.Release();
  m_templateId = 0;
}

// Starts the item transparent and 40 pixels above its place; Update lets it fall and appear. The
// age is not touched here, only by ResetForReuse.
void MapObj_GroundItem::Setup(uint32_t id, int templateId) {
  m_id = id;
  m_templateId = static_cast<uint16_t>(templateId);
  if (const ItemTemplate* t = FindItemTemplate(m_templateId)) m_icon.Load(t->DropIcon, true);
  m_alpha = 0;
  m_fading = 0;
  m_frame = 0;
  m_fallHeight = 40;
}

bool MapObj_GroundItem::LoadIcon() {
  const ItemTemplate* t = FindItemTemplate(m_templateId);
  if (t) m_icon.Load(t->DropIcon, true);
  return SpriteOf(m_icon) != nullptr;
}

bool MapObj_GroundItem::Update() {
  MapObj::Update();
  const MapObj* f = Followed(this);
  if (m_fallHeight > 0) {
    // Falls 40, 10, 2, 0, so it lands on the third update. The landing sound plays once, since the
    // block is not entered again at height 0.
    m_fallHeight /= 4;
    const ItemTemplate* t = FindItemTemplate(m_templateId);
    if (m_fallHeight == 0 && t) {
      const char* sound = GroundItemSound(t->Type);
      if (f)
        SoundManager::GetInstance()->PlaySoundAt(sound, m_x - f->m_x, m_y - f->m_y, 255, 0, 0);
      else
        SoundManager::GetInstance()->PlaySound(sound, 255, 0, 0, 0);
    }
  }
  // Being far from the followed object removes the item at once, without fading.
  if (f && (std::abs(f->m_x - m_x) > 1600 || std::abs(f->m_y - m_y) > 1200)) return false;
  // Steps of 32 take the opacity from 0 to 256 in eight updates, and fading takes it back in eight
  // more. The item is removed on the update after it reaches 0.
  if (m_fading) {
    if (m_alpha < 1) return false;
    m_alpha -= 32;
  } else if (m_alpha < 255) {
    m_alpha += 32;
  }
  // Age counts updates, not time. The flag is set after the opacity step, so the first fading step
  // comes with the next update.
  if (m_age > 250) m_fading = 1;
  ++m_age;
  const SpriteResource* r = m_icon.Get();
  // Falls back to one frame while no picture is there, which avoids a modulo by zero.
  uint32_t n = r && r->GetFrameCount() > 0 ? static_cast<uint32_t>(r->GetFrameCount()) : 1;
  int frame = static_cast<int>(((plat::TimeGetTime() - m_startTime) / 200) % n);
  if (frame != m_frame) {
    m_frame = frame;
    m_dirty = 1;
  }
  UpdateEffects();
  return true;
}

void MapObj_GroundItem::Draw(int x, int y, bool highlighted) {
  // Loading is tried again on each draw, so an item whose picture was not ready at Setup appears
  // once it is.
  if (!FindItemTemplate(m_templateId) || !LoadIcon()) return;
  SpriteResource* r = m_icon.Get();
  r->DrawFrame(m_frame, x, y - m_fallHeight, m_alpha, 0);
  if (highlighted) r->DrawFrameAdditive(m_frame, x, y - m_fallHeight, 128, 0);
  int hx = 0, hy = 0;
  r->GetFrameRect(m_frame, &m_boxW, &m_boxH);
  r->GetFrameHotSpot(m_frame, &hx, &hy);
  m_boxX = m_x - hx;
  m_boxY = m_y - hy;
}

DirtyRect MapObj_GroundItem::GetRect() {
  const SpriteResource* r = m_icon.Get();
  if (!FindItemTemplate(m_templateId) || !r || !r->GetSprite()) return {0, 0, 0, 0};
  int w = 0, h = 0, hx = 0, hy = 0;
  // Uses frame 0 whatever frame is shown, so the rectangle does not change size with the
  // animation. The box fields are refreshed too.
  r->GetFrameRect(0, &w, &h);
  r->GetFrameHotSpot(0, &hx, &hy);
  m_boxX = m_x - hx;
  m_boxY = m_y - hy;
  m_boxW = w;
  m_boxH = h;
  return {m_boxX, m_boxY, m_boxX + w, m_boxY + h};
}

namespace {
// The name as shown: at most 99 bytes of the template's name.
void NameText(const ItemTemplate* t, char (&out)[100]) { std::snprintf(out, sizeof out, "%s", t->Name ? t->Name : ""); }
}  // namespace

// Accepts the picture or the name above it; a fading item can no longer be hit. The name's
// rectangle must be computed as in DrawName, or clicks would miss the visible text.
bool MapObj_GroundItem::HitTest(int x, int y) const {
  const ItemTemplate* t = FindItemTemplate(m_templateId);
  const SpriteResource* r = m_icon.Get();
  if (m_fading || !t || !r || !r->GetSprite()) return false;
  if (r->HitTest(0, m_x, m_y, x, y)) return true;
  if (!g_smallFont) return false;
  char name[100];
  NameText(t, name);
  int w0 = 0, h0 = 0, hx = 0, hy = 0;
  r->GetFrameRect(0, &w0, &h0);
  r->GetFrameHotSpot(0, &hx, &hy);
  const int tw = MeasureTextWidth(g_smallFont, "%s", name), th = FontLineHeight(g_smallFont);
  const int left = m_x - hx - (tw - w0) / 2, top = m_y - m_fallHeight - hy - th;
  return x >= left && x <= left + tw && y >= top && y <= top + th;
}

void MapObj_GroundItem::DrawName(int x, int y) const {
  const ItemTemplate* t = FindItemTemplate(m_templateId);
  Font* font = g_smallFont;
  if (!t || !font) return;
  char name[100];
  NameText(t, name);
  int tx = x, ty = y - m_fallHeight;
  if (const SpriteResource* r = m_icon.Get(); r && r->GetSprite()) {
    int w0 = 0, h0 = 0, hx = 0, hy = 0;
    r->GetFrameRect(0, &w0, &h0);
    r->GetFrameHotSpot(0, &hx, &hy);
    const int tw = MeasureTextWidth(font, "%s", name), th = FontLineHeight(font);
    // Centres the name over the picture: text 80 wide over a picture 32 wide starts 24 pixels left
    // of the picture's edge. Without a picture the text starts at the item's position.
    tx = x - (tw - w0) / 2 - hx;
    ty = y - m_fallHeight - hy - th;
  }
  // The small font is shared, so its colours and shadow are saved here and put back after the text
  // is drawn; otherwise later text would take on the item's colour.
  const uint16_t colour = font->color, edge = font->edgeColor;
  const uint8_t shadow = font->shadow;
  int red = 0, green = 0, blue = 0;
  ItemNameColour(t->ItemColor, &red, &green, &blue);
  Font::SetColor(font, red, green, blue);
  Font::SetEdgeColor(font, 51, 51, 51);
  font->shadow = 1;
  DrawText(font, tx, ty, 0, "%s", name);
  font->color = colour;
  font->edgeColor = edge;
  font->shadow = shadow;
}
