/*
 * Loads effect templates and plays them as objects on the map. The create functions pick a
 * template and build a map object with an EffectInstance, whose Start, Update, Draw and Free are
 * reached through the object's four callbacks. Start fixes the starting point and destination by
 * play type, and Update advances the action and moves the object until it returns false. Frames of
 * the action can carry text events, which OnEffectFrameEvent turns into further effects or a
 * screen shake. Instances point into their template, so the table must outlive them.
 */
#include "client/src/map/EffectTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "platform/fs/path.h"
#include "platform/sys/frametime.h"

EffectTable* g_effectTable = nullptr;

namespace {

EffectColorTable g_effectColours;  // built before the entry point, destroyed at exit

const EffectTemplate* At(const EffectTable* t, int i) { return static_cast<const EffectTemplate*>(t->templates->items[i]); }

// The object's own map comes first. Without one the character's map is used, and null is returned
// when there is neither.
Map* MapOf(const MapObj_SkillEffect* object) {
  if (object && object->m_map) return object->m_map;
  return g_character ? g_character->map : nullptr;
}

// The kinds whose box height the anchor functions use to place an effect on the body.
bool IsCreature(const MapObj* o) { return o->m_kind == 1 || o->m_kind == 2 || o->m_kind == 3 || o->m_kind == 16; }

GeoPoint Geo(EffectPoint p) { return {p.x, p.y}; }

bool StartsWithNoCase(const char* text, const char* prefix) {
  return plat::fs::CompareNoCaseN(text, prefix, std::strlen(prefix)) == 0;
}

// The effect object's four operations.
bool OpStart(MapObj_SkillEffect* o) { return o->m_instance && o->m_instance->Start(); }
bool OpUpdate(MapObj_SkillEffect* o) { return o->m_instance && o->m_instance->Update(); }
void OpDraw(MapObj_SkillEffect* o, int x, int y, int alpha) {
  if (o->m_instance) o->m_instance->Draw(x, y, alpha);
}
void OpDestroy(MapObj_SkillEffect* o) {
  EffectInstance::Free(o->m_instance);
  // Cleared so that the other three callbacks do nothing afterwards and a second destroy frees
  // nothing.
  o->m_instance = nullptr;
}

}  // namespace

int PlayerFacing(const MapObj* player) {
  const auto* p = dynamic_cast<const MapObj_Player*>(player);
  // The mask keeps the facing within 0 to 7. Null or an object that is not a player fails the cast
  // and gives 0.
  return p ? p->m_dir & 7 : 0;
}

// ---------------------------------------------------------------- tables

EffectColorTable* EffectColorTable::Get() { return &g_effectColours; }

void EffectColorTable::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    int colour = std::atoi(IniFile::GetValue(ini, "colortype", "0"));
    int id = std::atoi(IniFile::GetValue(ini, "effectid", "0"));
    colours.emplace(id, colour);  // the first colour type of an id stays
  }
  IniFile::Close(ini);
}

int EffectColorTable::Find(int effectId) const {
  auto it = colours.find(effectId);
  return it == colours.end() ? 0 : it->second;
}

EffectTable* LoadEffectTable(const char* path) {
  // Must come before the templates, because each one copies its colour type while it is read.
  EffectColorTable::Get()->Load("Effect\\effectchangecolor.txt");
  EffectTable* table = new EffectTable();
  table->templates = PtrArray::Create();
  IniFile* ini = IniFile::Open(path);
  // Without the file the caller still gets a valid table; it is empty, so lookups return null.
  if (!ini) return table;
  auto num = [&](const char* key, const char* def) { return std::atoi(IniFile::GetValue(ini, key, def)); };
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    auto* t = static_cast<EffectTemplate*>(MemAlloc(sizeof(EffectTemplate)));
    if (!t) break;
    t->m_id = static_cast<uint16_t>(num("EffectID", "0"));
    t->m_floor = static_cast<uint8_t>(num("Floor", "0"));
    t->m_playType = num("Playtype", "0");
    t->m_type = num("Type", "0");
    t->m_direction = num("Direction", "8");
    t->m_autoSearch = static_cast<uint8_t>(num("Autosearch", "0"));
    t->m_speed = num("Speed", "25");
    // Zero and negative speeds are raised to 1, while a missing key has already given 25.
    if (t->m_speed <= 0) t->m_speed = 1;
    t->m_replay = num("Replay", "0");
    t->m_drawType = static_cast<uint8_t>(num("Drawtype", "0"));
    // The section name is the key for FindByName and also the stem of the action and sprite file
    // names.
    t->m_name = MemStrDup(ini->sectionName ? ini->sectionName : "");
    t->m_voice = MemStrDup(IniFile::GetValue(ini, "Voice", "0"));
    t->m_colorType = EffectColorTable::Get()->Find(t->m_id);
    char act[1100];
    std::snprintf(act, sizeof act, "effect\\%s.ACT", t->m_name);
    // This player serves as a master copy: NewInstance duplicates it for each effect and gives up
    // when it is null.
    t->m_action = CreateActionPlayer(act);
    PtrArray::Add(table->templates, t);
  }
  IniFile::Close(ini);
  return table;
}

void FreeEffectTable(EffectTable* table) {
  if (!table) return;
  for (int i = 0; i < table->templates->count; ++i) {
    auto* t = static_cast<EffectTemplate*>(table->templates->items[i]);
    FreeActionPlayer(t->m_action);
    MemFree(t->m_name);
    MemFree(t->m_voice);
    MemFree(t);
  }
  PtrArray::Free(table->templates);
  if (g_effectTable == table) g_effectTable = nullptr;
  delete table;
}

const EffectTemplate* EffectTable::FindById(const EffectTable* table, uint16_t id) {
  // Searches in file order, as templates are not sorted, so the first of two equal ids wins. The
  // table test inside the condition makes a null table return null.
  for (int i = 0; table && i < table->templates->count; ++i)
    if (At(table, i)->m_id == id) return At(table, i);
  return nullptr;
}

const EffectTemplate* EffectTable::FindByName(const EffectTable* table, const char* name) {
  // The comparison is exact, including upper and lower case.
  for (int i = 0; table && name && i < table->templates->count; ++i)
    if (std::strcmp(At(table, i)->m_name, name) == 0) return At(table, i);
  return nullptr;
}

const char* EffectTable::GetEffectName(const EffectTable* table, uint16_t id) {
  const EffectTemplate* t = FindById(table, id);
  return t ? t->m_name : nullptr;
}

MapObj_SkillEffect* EffectTable::CreateById(const EffectTable* table, uint16_t id, int x, int y, MapObj* source,
                                            MapObj* target, uint32_t ownerId, int direction) {
  if (id == 0) return nullptr;
  const EffectTemplate* t = FindById(table, id);
  return t ? CreateEffectObject(t, x, y, source, target, ownerId, direction) : nullptr;
}

MapObj_SkillEffect* EffectTable::CreateByName(const EffectTable* table, const char* name, int x, int y,
                                              MapObj* source, MapObj* target, uint32_t ownerId, int direction) {
  if (!name || !*name) return nullptr;
  const EffectTemplate* t = FindByName(table, name);
  return t ? CreateEffectObject(t, x, y, source, target, ownerId, direction) : nullptr;
}

MapObj_SkillEffect* EffectTable::CreateEffectObject(const EffectTemplate* tmpl, int x, int y, MapObj* source,
                                                    MapObj* target, uint32_t ownerId, int direction) {
  if (!tmpl) return nullptr;
  auto* object = new MapObj_SkillEffect();
  EffectInstance* instance = nullptr;
  // Types 0 to 2 are tied to a target object and ignore x and y. Type 3 goes to the point x, y and
  // needs no target. Other types create nothing.
  if (tmpl->m_type >= 0 && tmpl->m_type <= 2)
    instance = EffectInstance::CreateForObjects(object, tmpl, source, target);
  else if (tmpl->m_type == 3)
    instance = EffectInstance::CreateForPoint(object, tmpl, source, x, y);
  if (!instance) {
    delete object;
    return nullptr;
  }
  object->m_ownerId = ownerId;
  object->m_instance = instance;
  // A direction of 0 to 7 overrides the computed one at Start; a value such as -1 or 8 leaves it
  // automatic.
  if (direction >= 0 && direction <= 7) {
    instance->m_autoDirection = 0;
    instance->m_direction = direction;
  }
  object->m_flat = tmpl->m_floor;
  object->m_onStart = OpStart;
  object->m_onUpdate = OpUpdate;
  object->m_onDraw = OpDraw;
  object->m_onDestroy = OpDestroy;
  return object;
}

// ---------------------------------------------------------------- instances

namespace {
EffectInstance* NewInstance(MapObj_SkillEffect* object, const EffectTemplate* tmpl, MapObj* source) {
  // Without a loaded action there is nothing to play. The source is used unchecked below, so
  // callers must have ruled out null.
  if (!tmpl->m_action) return nullptr;
  auto* e = new EffectInstance();
  std::memset(e, 0, sizeof *e);
  e->m_object = object;
  e->m_template = tmpl;
  // Keeps kind and id rather than a pointer, so an object that has left the map shows up as a
  // failed lookup instead of a dangling pointer.
  e->m_sourceId = source->m_id;
  e->m_sourceKind = source->m_kind;
  // A copy of its own, so effects sharing a template advance their frames independently. Free
  // releases it with the instance.
  e->m_action = new ActionPlayer(*tmpl->m_action);
  // The event callback receives the map object and reaches the instance through it, so events
  // before CreateEffectObject sets m_instance are ignored.
  e->m_action->SetEventCallback(OnEffectFrameEvent, object);
  e->m_action->SetAction("Action");
  e->m_autoDirection = 1;
  e->m_spriteNameDirection = -2;  // none made yet
  return e;
}
}  // namespace

EffectInstance* EffectInstance::CreateForObjects(MapObj_SkillEffect* object, const EffectTemplate* tmpl,
                                                 MapObj* source, MapObj* target) {
  if (!object || !tmpl || !source || !target) return nullptr;
  EffectInstance* e = NewInstance(object, tmpl, source);
  if (!e) return nullptr;
  e->m_targetId = target->m_id;
  e->m_targetKind = target->m_kind;
  // Mode 4 makes GetTargetAnchor look the target up on the map at each call; mode 3 makes it
  // return the stored point.
  e->m_mode = 4;
  return e;
}

EffectInstance* EffectInstance::CreateForPoint(MapObj_SkillEffect* object, const EffectTemplate* tmpl,
                                               MapObj* source, int x, int y) {
  if (!object || !tmpl || !source) return nullptr;
  EffectInstance* e = NewInstance(object, tmpl, source);
  if (!e) return nullptr;
  e->m_dest = {x, y};
  e->m_mode = 3;
  return e;
}

void EffectInstance::Free(EffectInstance* instance) {
  if (!instance) return;
  FreeActionPlayer(instance->m_action);
  delete instance;
}

// Writes the point the effect aims at, or returns false when the target is gone. For a target that
// is not a creature, the coordinates already in p serve as the base, so p must be filled in
// beforehand.
bool EffectInstance::GetTargetAnchor(EffectPoint* p) const {
  if (m_mode == 3) {
    *p = m_dest;
    return true;
  }
  Map* map = MapOf(m_object);
  MapObj* target = map ? map->FindObject(static_cast<int>(m_targetKind), m_targetId) : nullptr;
  if (!target) return false;
  int h = 0;
  if (IsCreature(target)) {
    *p = {target->m_x, target->m_y};
    h = target->m_boxH;
  }
  // The type picks the height on the body. For a creature at y 200 with a box height of 90, type 0
  // gives 160, type 1 gives 120 and type 2 stays at 200.
  switch (m_template->m_type) {
    case 0: p->y -= (h - 10) / 2; return true;
    case 1: p->y = p->y + 10 - h; return true;
    case 2: return true;
    default: return false;
  }
}

bool EffectInstance::GetSourceAnchor(EffectPoint* p) const {
  Map* map = MapOf(m_object);
  MapObj* source = map ? map->FindObject(static_cast<int>(m_sourceKind), m_sourceId) : nullptr;
  if (!source) return false;
  // A plot (its durability changing) starts its effects at its own position.
  if (source->m_kind == 4) {
    *p = {source->m_x, source->m_y};
    return true;
  }
  // Creatures emit from two thirds of their box height: a height of 90 shifts y by -60. Other
  // kinds cannot be a source.
  if (!IsCreature(source)) return false;
  *p = {source->m_x, source->m_y + (-2 * source->m_boxH) / 3};
  return true;
}

bool EffectInstance::Start() {
  // Taken here so that the first Update measures its time step from the start of the effect.
  m_lastTime = plat::FrameTime();
  const EffectTemplate* t = m_template;
  bool face = true;
  switch (t->m_playType) {
    case 0: {
      if (!GetTargetAnchor(&m_dest)) return false;
      // These two effects begin at the destination itself and so do not need a source that can be
      // found.
      bool pointOnly = std::strcmp(t->m_name, "MOUSEPOINT") == 0 || std::strcmp(t->m_name, "D_YLJ_F") == 0;
      if (pointOnly) {
        m_start = m_dest;
      } else if (!GetSourceAnchor(&m_start)) {
        return false;
      }
      break;
    }
    case 1:
    case 2:
    case 6:
      if (!GetTargetAnchor(&m_dest) || !GetSourceAnchor(&m_start)) return false;
      break;
    case 3:
      // Play type 3 runs backwards, from the target to the source. The start is preset because
      // GetTargetAnchor may build on the value it is given.
      if (!GetSourceAnchor(&m_dest)) return false;
      m_start = m_dest;
      if (!GetTargetAnchor(&m_start)) return false;
      break;
    case 4:
      if (!GetTargetAnchor(&m_dest)) return false;
      // Starts 300 above the target and comes down to it; play type 5 does the reverse.
      m_start = {m_dest.x, m_dest.y - 300};
      break;
    case 5: {
      EffectPoint anchor = m_dest;
      if (!GetTargetAnchor(&anchor)) return false;
      m_start = anchor;
      m_dest = {anchor.x, anchor.y - 300};
      break;
    }
    case 7: {
      EffectPoint anchor = m_dest;
      if (!GetTargetAnchor(&anchor)) return false;
      m_start = anchor;
      m_dest = anchor;
      // Start and destination are the same point, so there is no angle to compute and m_direction
      // keeps its value.
      face = false;
      break;
    }
    default: return false;
  }
  m_pos = m_start;
  if (face && m_autoDirection == 1) m_direction = AngleToFrame(Geo(m_dest), Geo(m_pos), t->m_direction);
  return true;
}

bool EffectInstance::Update() {
  const EffectTemplate* t = m_template;
  if (m_action) {
    if (m_action->Update() == ActionPlayer::kFinished) {
      // The end of the action ends the effect in all play types, even in mid-flight, unless the
      // template replays.
      if (t->m_replay != 1) return false;
      m_action->Restart();
    }
  }
  uint32_t now = plat::FrameTime();
  // The unsigned difference stays right when the clock wraps: from 4294967290 to 10 is a step of
  // 16.
  const double dt = static_cast<double>(static_cast<uint32_t>(now - m_lastTime));
  m_lastTime = now;
  const bool search = t->m_autoSearch != 0;
  int d = 0;
  // The named anchor into the destination, the direction towards the position.
  auto refresh = [&](bool fromSource) {
    // With autosearch the anchor is looked up again at each update, so the effect follows a moving
    // object and ends when that object is gone.
    if (!(fromSource ? GetSourceAnchor(&m_dest) : GetTargetAnchor(&m_dest))) return false;
    m_direction = AngleToFrame(Geo(m_dest), Geo(m_pos), t->m_direction);
    return true;
  };
  auto distance = [&] { d = static_cast<int>(PointDistance(Geo(m_dest), Geo(m_pos))); };
  // Moves along the straight line by elapsed time times v. With gaps of 60 and 80, d is 100; 16
  // time units at 1.6 give 25.6, so x moves by 15 and y by 20 after truncation. It divides by d,
  // so callers must rule out zero first.
  auto step = [&](double v) {
    double f = dt * v;
    m_pos.x += static_cast<int>((m_dest.x - m_pos.x) * f / d);
    m_pos.y += static_cast<int>((m_dest.y - m_pos.y) * f / d);
  };
  auto place = [&](int x, int y) { m_object->SetPosition(x, y); };
  // Play types 1 to 3 near the destination: snap and live on, or end.
  auto arrive = [&]() {
    if (!search) return false;
    place(m_dest.x, m_dest.y);
    m_pos = m_dest;
    return true;
  };
  switch (t->m_playType) {
    case 0:
      // With autosearch the effect sits on the target; without it, it stays where Start put it.
      if (search) {
        if (!GetTargetAnchor(&m_dest)) return false;
        m_pos = m_dest;
      }
      place(m_pos.x, m_pos.y);
      break;
    case 1:
    case 3:
      // Play type 3 follows the source, since that is its destination; type 1 follows the target.
      if (search && !refresh(t->m_playType == 3)) return false;
      distance();
      // Also reached after a snap when the anchor has not moved since, which ends the effect on
      // the following update.
      if (d == 0) return false;
      if (d <= 24) return arrive();
      step(t->m_playType == 1 ? 1.6 : 0.96);
      place(m_pos.x, m_pos.y);
      break;
    case 2: {
      if (search && !refresh(false)) return false;
      distance();
      if (d == 0) return false;
      if (d <= 15) return arrive();
      step(0.6);
      int W = std::abs(m_dest.x - m_start.x), p = std::abs(m_pos.x - m_start.x);
      // Height of a sine arc over the horizontal way: with W 300 and p 150 it peaks at 286. A
      // purely vertical flight has W 0 and gets no arc, which avoids dividing by zero.
      int a = W == 0 ? 0 : static_cast<int>(std::sin(M_PI * p / W) * W * 3 / M_PI);
      // Only the shown position is raised. m_pos stays on the straight line, so the distance and
      // the next step are not bent by the arc.
      place(m_pos.x, m_pos.y - a);
      break;
    }
    case 4:
      if (search && !refresh(false)) return false;
      distance();
      // Arrival ends this play type even with autosearch. The test also keeps d from being zero in
      // the division below.
      if (d <= 24) return false;
      m_pos.y += static_cast<int>((m_dest.y - m_pos.y) * dt * 0.96 / d);
      place(m_pos.x, m_pos.y);
      break;
    case 5:
      if (search && !refresh(false)) return false;
      distance();
      if (d <= 24) {
        if (!search) return false;
        // Unlike arrive, this leaves m_pos as it was and only moves the object.
        place(m_dest.x, m_dest.y);
        return true;
      }
      m_pos.y -= static_cast<int>((m_pos.y - m_dest.y) * dt * 0.96 / d);
      place(m_pos.x, m_pos.y);
      break;
    case 6:
      // No refresh here: the effect flies to where the target was at the start, whatever
      // autosearch says.
      distance();
      if (d <= 24) return false;
      step(0.96);
      place(m_pos.x, m_pos.y);
      break;
    // The object is not moved, so only the end of its action stops it.
    case 7: break;
    default: return false;
  }
  return true;
}

void EffectInstance::SpriteName(char* out, int size) const {
  // Sprite files count directions from 1: direction 3 of a template named A gives effect\A04.spr.
  // A template direction of 0 means one sheet for all.
  if (m_template->m_direction != 0)
    std::snprintf(out, size, "effect\\%s%02d.spr", m_template->m_name, m_direction + 1);
  else
    std::snprintf(out, size, "effect\\%s.spr", m_template->m_name);
}

const char* EffectInstance::CachedSpriteName(char* fallback, int size) {
  // The 16 covers the 7 characters of the folder, 2 digits, 4 for the extension and the closing
  // null, 14 in all, with 2 to spare.
  if (std::strlen(m_template->m_name) + 16 > sizeof m_spriteName) {  // too long to keep
    SpriteName(fallback, size);
    return fallback;
  }
  // The name depends only on template and direction, so it is rebuilt just when the direction
  // changes.
  if (m_spriteNameDirection != m_direction) {
    SpriteName(m_spriteName, sizeof m_spriteName);
    m_spriteNameDirection = m_direction;
  }
  return m_spriteName;
}

void EffectInstance::LoadSprite(SpriteHandle& handle, bool async) {
  // Skips formatting and loading while the handle still holds the entry loaded last and the
  // direction is the same.
  if (m_spriteEntry && handle.entry() == m_spriteEntry && m_spriteNameDirection == m_direction) return;
  char longName[1100];
  const char* name = CachedSpriteName(longName, sizeof longName);
  handle.Load(name, async);
  // A name in the caller's buffer is not remembered, so such an effect goes through the load each
  // time.
  m_spriteEntry = name == m_spriteName ? handle.entry() : nullptr;
}

void EffectInstance::Draw(int x, int y, int alpha) {
  if (!m_object || !m_object->m_running) return;
  // The effect object's own handle: it holds this name already (its
  // rectangle loaded it), so no look-up in the sprite cache per draw.
  SpriteHandle& handle = m_object->m_effectSprite;
  LoadSprite(handle, false);
  SpriteResource* sprite = handle.Get();
  if (!sprite) return;
  int frame = m_action ? m_action->frame : 0;
  if (m_template->m_drawType != 0)
    sprite->DrawFrameAdditive(frame, x, y, alpha, 0, m_template->m_colorType, 256, 256, 256);
  else
    sprite->DrawFrame(frame, x, y, alpha, 0, m_template->m_colorType, 256, 256, 256);
}

// ---------------------------------------------------------------- frame events

void OnEffectFrameEvent(const char* text, void* effectObject) {
  auto* object = static_cast<MapObj_SkillEffect*>(effectObject);
  EffectInstance* e = object ? object->m_instance : nullptr;
  Map* map = MapOf(object);
  if (!e || !map || !text) return;
  if (StartsWithNoCase(text, "CREATEEFFECT:")) {
    if (!g_character || !g_character->hero) return;
    int id = 0;
    // The 13 is the length of the prefix, so reading starts at the number; the other two branches
    // skip 19 and 11 in the same way.
    std::sscanf(text + 13, "%d", &id);
    MapObj* source = map->FindObject(static_cast<int>(e->m_sourceKind), e->m_sourceId);
    MapObj* target = map->FindObject(static_cast<int>(e->m_targetKind), e->m_targetId);
    // Only the source is required. A missing target is passed on as null, as can happen for
    // effects aimed at a point.
    if (!source) return;
    int direction = source->m_kind == 1 ? PlayerFacing(source) : 0;
    map->CreateEffect(static_cast<uint16_t>(id), Geo(e->m_start), Geo(e->m_dest), source, target, source->m_id,
                      direction);
  } else if (StartsWithNoCase(text, "CREATESCREENEFFECT:")) {
    int x = 0, y = 0;
    char name[1024] = "";
    // Splits text such as 100_200_NAME into x, y and name. The width of 1023 leaves room for the
    // closing null.
    std::sscanf(text + 19, "%d_%d_%1023s", &x, &y, name);
    // A negative coordinate means the middle of the screen: on a width of 800, -1 becomes 400.
    if (x < 0) x = g_screenWidth / 2;
    if (y < 0) y = g_screenHeight / 2;
    map->AddScreenEffect(name, x, y, false);
  } else if (StartsWithNoCase(text, "SCREENMOVE:")) {
    // Numbers that cannot be read stay 0.
    int a = 0, b = 0;
    std::sscanf(text + 11, "%d_%d", &a, &b);
    SetScreenShake(a, b);
  }
}
