/*
 * Keeps an NPC standing on the map: a server record gives it position, direction and name, a type
 * entry gives it either a player figure or a folder of stand sprites, and a per-tick update drives
 * turning, animation and speech. SetupFromList chooses the figure and its action player,
 * ApplyPacket fills in the rest and then binds the script and runs its init event. GetRect leaves
 * behind the box and name offset that the name, quest mark and bubble are later placed by. Script
 * calls go through one shared set of hooks, and an unset hook is skipped silently.
 */
#include "client/src/map/mapNpc.h"
#include "client/src/windows/hud/MouseTip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/core/debug_def.h"
#include "client/src/core/helpers.h"
#include "client/src/data/NpcSpeechTable.h"
#include "client/src/map/PlayerAvatar.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "platform/sys/clock.h"

namespace {

constexpr size_t kMaxName = 255;
// Indexed directly by m_questMark; entry 0 stands for no mark, and DrawQuestMark rejects values
// outside 1 to 6 before it indexes.
const char* const kMarkSprites[7] = {nullptr,
                                     "QUEST_BZ_BUKEJIE.spr",
                                     "QUEST_BZ_HUI.spr",
                                     "QUEST_BZ_GREEN.spr",
                                     "QUEST_BZ_YELLOW.spr",
                                     "QUEST_BZ_BLUE1.spr",
                                     "QUEST_BZ_BLUE2.spr"};

// Lies up to 4,999 ms in the future, which spreads out the first lines of NPCs created together.
// Code comparing against it must allow for a time not yet reached.
uint32_t NextBubbleTime() { return plat::TimeGetTime() + static_cast<uint32_t>(std::rand() % 5000); }

const CreatureType* FindType(int id) {
  return g_npcTypes ? static_cast<const CreatureType*>(g_npcTypes->Find(id)) : nullptr;
}

// Falls back to the character's map while the object has none of its own; the result can still be
// null.
Map* NpcMap(const MapObj* o) {
  if (o->m_map) return o->m_map;
  return g_character ? g_character->map : nullptr;
}

}  // namespace

MapObj_NPC::ScriptHooks& MapObj_NPC::Hooks() {
  static ScriptHooks hooks;
  return hooks;
}

// The size outputs are zeroed before the early return, so empty text reports 0 by 0. The block is
// measured first because centring and bottom alignment need its size: at x 400 and bottom 300, a
// 200 by 60 block is drawn from (300, 240).
void DrawNpcSpeechBubble(const char* text, int x, int bottom, int* width, int* height) {
  *width = *height = 0;
  if (!text || !*text) return;
  // A tooltip's text block in the box frame.
  TipText tip(text);
  TipMargins margins{9, 1, 15, 15};
  int w = 0, h = 0;
  TipBorder::GetRect(tip, &margins, &w, &h);
  TipBorder::DrawTip(TipBorder::GetStyle(1), x - w / 2, bottom - h, tip, margins, 0);
  *width = w;
  *height = h;
}

MapObj_NPC::MapObj_NPC() {
  m_kind = 16;
  m_bubbleTime = NextBubbleTime();
}

MapObj_NPC::~MapObj_NPC() {
  FreeActionPlayer(m_action);
  delete m_avatar;
  MemFree(m_name);
  MemFree(m_bubbleText);
  // The base destructor frees m_bubbleText as well, so the pointer must be null by then or the
  // text would be freed twice.
  m_bubbleText = nullptr;
  if (Hooks().unbind) Hooks().unbind(this);
}

// The invalidate event runs first, while the name, map and script binding it may need still exist;
// unbinding follows. The base reset turns the kind into 6 and the bubble time into 0, so both are
// set again after it.
void MapObj_NPC::ResetForReuse() {
  OnInvalidate();
  if (Hooks().unbind) Hooks().unbind(this);
  FreeActionPlayer(m_action);
  m_action = nullptr;
  delete m_avatar;
  m_avatar = nullptr;
  MemFree(m_name);
  m_name = nullptr;
  MemFree(m_bubbleText);
  m_bubbleText = nullptr;
  MapObj::ResetForReuse();
  m_kind = 16;
  m_typeIndex = 0;
  m_interaction = 0;
  m_questMark = 0;
  m_markFrame = 0;
  m_dir = m_shownDir = 6;
  m_marksAsked = m_nameDrawn = 0;
  m_nameOffset = 0;
  m_speech = nullptr;
  m_bubbleTime = NextBubbleTime();
  // Cleared after the base reset, because ClearEffects there still needs the map to lower its
  // effect count.
  m_map = nullptr;
  m_spritePath[0] = 0;
  m_sprite.Release();
  m_markSprite.Release();
}

void MapObj_NPC::SetupFromList(uint32_t id, int typeIndex) {
  const CreatureType* t = FindType(typeIndex);
  if (!t) {
    // An unknown type is shown as type 0, and the stored index follows so that StandSprite looks
    // up the same entry. If type 0 is missing too, the object stays as it was.
    t = FindType(0);
    typeIndex = 0;
  }
  if (!t) return;
  // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
  m_id = id & 0xFFFF;
  m_typeIndex = typeIndex;
  m_markFrame = 0;
  m_nameOffset = 0;
  FreeActionPlayer(m_action);
  delete m_avatar;
  m_avatar = nullptr;
  char path[300];
  if (t->look) {
    // Player-looking NPCs are a player's figure standing in the player
    // action file, on foot or on their mount.
    m_avatar = new PlayerAvatar(nullptr);
    m_avatar->SetSex(t->look->bytes[8] ? 1 : 0);
    m_avatar->SetLook(t->look->bytes);
    m_avatar->SetDirection(m_shownDir);
    // Asked after SetLook, since the look is what the figure is built from; the avatar's action
    // number and the named action of the action file must both be of the same stance, mounted or
    // on foot.
    const bool riding = m_avatar->IsMounted();
    m_avatar->SetAction(riding ? 14 : 0);
    m_action = CreateActionPlayer(t->look->bytes[8] ? "data\\player\\man.act" : "data\\player\\woman.act");
    if (m_action) m_action->SetAction(riding ? "H_Stand" : "Stand");
  } else {
    std::snprintf(path, sizeof path, "%s\\action.act", t->folder ? t->folder : "");
    m_action = CreateActionPlayer(path);
    if (m_action) m_action->SetAction("Stand");
  }
}

// Reads x at bytes 2 and 3, y at 4 and 5, the direction at 6, the interaction at 9 and the name
// from 10. The name ends at a zero byte, at the end of the record or after 255 bytes, whichever
// comes first; the zeroed buffer is one byte longer, so it stays terminated.
bool MapObj_NPC::ApplyPacket(const uint8_t* r, size_t size) {
  if (size < 10) return false;
  if (r[6] != m_dir) m_dirty = 1;
  m_dir = r[6];
  m_interaction = r[9];
  SetPosition(GetU16(r + 2), GetU16(r + 4));
  char name[kMaxName + 1] = {};
  size_t n = 0;
  while (10 + n < size && n < kMaxName && r[10 + n]) ++n;
  std::memcpy(name, r + 10, n);
  SetName(name);
  // The quest mark is asked for once until the object is reset, and after SetName because the
  // lookup takes the name. Later records leave the mark alone.
  if (!m_marksAsked) {
    m_questMark = static_cast<uint8_t>(NewQuestListMenu::UpdateNpcMarks(this, m_name));
    m_marksAsked = 1;
  }
  // Binding comes before OnInit so that the script has its object when the event runs. Both happen
  // for each accepted record, not just the first.
  if (Hooks().bind) Hooks().bind(this);
  OnInit();
  return true;
}

// An empty name is stored as null, which also drops the speech. The speech entry is looked up by
// name and is not freed by the NPC.
void MapObj_NPC::SetName(const char* name) {
  MemFree(m_name);
  m_name = name && *name ? MemStrDup(name) : nullptr;
  m_speech = m_name ? NpcSpeechTable::Instance()->Find(m_name) : nullptr;
  m_dirty = 1;
}

void MapObj_NPC::SyncScriptState() {
  if (Hooks().bind) Hooks().bind(this);
}

// A missing hook counts as success; an error is logged only when the hook exists and returns
// false. Map index -1 in the log means that no map was found.
void MapObj_NPC::RunEvent(int index, const char* what) {
  if (!Hooks().callEvent || Hooks().callEvent(this, index)) return;
  Map* map = NpcMap(this);
  ErrorLogPrintf("MapObj_NPC %s Exception! Name: %s, MapIndex: %d\n", what, m_name ? m_name : "",
                 map ? map->m_id : -1);
}

void MapObj_NPC::OnInit() { RunEvent(0, "OnInit"); }
void MapObj_NPC::OnInvalidate() { RunEvent(1, "OnInvalidate"); }

bool MapObj_NPC::Update() {
  MapObj::Update();
  uint32_t now = plat::TimeGetTime();
  if (m_bubbleText) {
    // While text is showing, m_bubbleTime is the moment it appeared, so the bubble lasts just over
    // 10 seconds. Afterwards the field becomes the start of the next wait.
    if (now - m_bubbleTime > 10000) {
      MemFree(m_bubbleText);
      m_bubbleText = nullptr;
      m_bubbleTime = NextBubbleTime();
      m_dirty = 1;
    }
  } else if (m_speech && static_cast<int32_t>(now - m_bubbleTime) > m_speech->speakTime) {
    if (const char* line = m_speech->NextLine()) {
      m_bubbleText = MemStrDup(line);
      m_dirty = 1;
    }
    // Also set when no line came back, so the next try waits the full speakTime again.
    m_bubbleTime = now;
  }
  int shown = TurnTowardDirection(m_dir, m_shownDir);
  if (shown != m_shownDir) {
    m_shownDir = static_cast<uint8_t>(shown);
    if (m_avatar) m_avatar->SetDirection(shown);
    m_dirty = 1;
  }
  Map* map = NpcMap(this);
  if (map && map->m_followed) {
    MapObj* f = map->m_followed;
    // Far from the followed object the update stops here with false: animation, redraw and
    // attached effects are skipped, and m_dirty keeps its value.
    if (std::abs(f->m_x - m_x) > 1600 || std::abs(f->m_y - m_y) > 1200) return false;
  }
  if (m_action) {
    int before = m_action->frame;
    m_action->Update();
    if (m_action->frame != before) m_dirty = 1;
  }
  if (m_dirty) Invalidate();
  UpdateEffects();
  return true;
}

// Types with a nonzero digit 1 share one sprite for all directions; others have one per direction,
// numbered from 1, so direction 6 loads Stand7.spr. The sprite is loaded again only when the path
// changes. Null when there is no type or no resource.
const Sprite* MapObj_NPC::StandSprite() {
  const CreatureType* t = FindType(m_typeIndex);
  if (!t) return nullptr;
  char path[sizeof m_spritePath];
  const char* folder = t->folder ? t->folder : "";
  if (t->GetDigit(1) != 0)
    std::snprintf(path, sizeof path, "%s\\Stand.spr", folder);
  else
    std::snprintf(path, sizeof path, "%s\\Stand%d.spr", folder, m_shownDir + 1);
  if (std::strcmp(path, m_spritePath) != 0) {
    std::memcpy(m_spritePath, path, sizeof m_spritePath);
    m_sprite.Load(m_spritePath, false);
  }
  const SpriteResource* r = m_sprite.Get();
  return r ? r->GetSprite() : nullptr;
}

// The action file may run to more frames than the sprite has, so the frame is held at the last
// one; a sprite without frames gives 0.
int MapObj_NPC::CurrentFrame(const Sprite* s) const {
  int frame = m_action ? m_action->frame : 0;
  if (frame >= s->frameCount) frame = s->frameCount - 1;
  return frame < 0 ? 0 : frame;
}

void MapObj_NPC::Draw(int x, int y, bool highlighted) {
  if (m_avatar) {
    const int frame = m_action ? m_action->frame : 0;
    m_avatar->Draw(frame, x, y, 255, highlighted);
    if (m_avatar->BodyBox(frame, &m_boxW, &m_boxH, &m_hotX, &m_hotY)) {
      // The box is kept in map coordinates, hence m_x and not the screen x; a mount raises its top
      // by the mount height.
      m_boxX = m_x - m_hotX;
      m_boxY = m_y - m_hotY - m_avatar->m_mountHeight;
    }
    return;
  }
  const Sprite* s = StandSprite();
  if (!s) return;
  int frame = CurrentFrame(s);
  DrawSpriteFrame(s, frame, x, y, 256, 0);
  if (highlighted) DrawSpriteFrameAdditive(s, frame, x, y, 128, 0);
  GetSpriteFrameSize(s, frame, &m_boxW, &m_boxH);
  GetSpriteFrameHotSpot(s, frame, &m_hotX, &m_hotY);
  m_boxX = m_x - m_hotX;
  m_boxY = m_y - m_hotY;
}

DirtyRect MapObj_NPC::GetRect() {
  if (m_avatar) {
    m_avatar->PromotePending();
    DirtyRect r = m_avatar->GetRect(m_action ? m_action->frame : 0, m_x, m_y);
    m_boxW = r.right - r.left;
    m_boxH = r.bottom - r.top;
    m_nameOffset = m_boxH;
    return r;
  }
  const Sprite* s = StandSprite();
  if (!s) return {0, 0, 0, 0};
  int frame = CurrentFrame(s);
  int hx = 0, hy = 0;
  GetSpriteFrameSize(s, frame, &m_boxW, &m_boxH);
  GetSpriteFrameHotSpot(s, frame, &hx, &hy);
  m_boxX = m_x - hx;
  m_boxY = m_y - hy;
  // The name height is taken from frame 0 while the box uses the current frame, so the name does
  // not bob with the animation. A hot spot 90 down gives an offset of 105.
  GetSpriteFrameHotSpot(s, 0, &m_hotX, &m_hotY);
  m_nameOffset = m_hotY + 15;
  return {m_boxX, m_boxY, m_boxX + m_boxW, m_boxY + m_boxH};
}

// Sprites are tested against frame 0, so the clickable shape stays still during the animation.
// Nothing is hit before a first draw or measurement has made the sprite path.
bool MapObj_NPC::HitTest(int x, int y) {
  if (m_avatar) return m_avatar->HitTest(m_action ? m_action->frame : 0, m_x, m_y, x, y);
  if (!m_spritePath[0]) return false;
  const Sprite* s = StandSprite();
  return s && SpriteHitTest(s, 0, m_x, m_y, x, y);
}

void MapObj_NPC::DrawName(int x, int y) {
  Font* font = g_middleFont ? g_middleFont : g_smallFont;
  if (!m_name || !font) return;
  // The font is shared, so its colours and shadow are saved here and put back after drawing.
  const uint16_t colour = font->color, edge = font->edgeColor;
  const uint8_t shadow = font->shadow;
  Font::SetColor(font, 51, 255, 51);
  Font::SetEdgeColor(font, 51, 51, 51);
  font->shadow = 1;
  DrawText(font, x - MeasureTextWidth(font, "%s", m_name) / 2, y - m_nameOffset - 5, 0, "%s", m_name);
  m_nameDrawn = 1;
  font->color = colour;
  font->edgeColor = edge;
  font->shadow = shadow;
}

// Each picture stays for five draws: with 4 frames the counter runs from 0 to 19 and returns to 0
// at 20. The mark sits 10 px lower if no name has been drawn, which is why DrawInfo draws the name
// first.
void MapObj_NPC::DrawQuestMark(int x, int y) {
  if (m_questMark < 1 || m_questMark > 6) return;
  m_markSprite.Load(kMarkSprites[m_questMark], false);
  SpriteResource* r = m_markSprite.Get();
  int count = r ? r->GetFrameCount() : 0;
  int frame = m_markFrame / 5;
  ++m_markFrame;
  if (r && frame < count) r->DrawFrame(frame, x, y - m_nameOffset + (m_nameDrawn ? 0 : 10), 256, 0);
  if (m_markFrame / 5 >= count) m_markFrame = 0;
}

void MapObj_NPC::DrawBubble(int x, int y) {
  if (!m_bubbleText) return;
  // Measured first, then drawn with its bottom 30 px above the box's top.
  int w = 0, h = 0;
  // m_boxY - m_y turns the box's top into an offset from the screen position: y 300 with a box
  // starting 100 above the object puts the bubble's bottom at 170, or 140 over a quest mark.
  DrawNpcSpeechBubble(m_bubbleText, x - 5, y + (m_boxY - m_y) - 30, &w, &h);
}

void MapObj_NPC::DrawInfo(int x, int y) {
  DrawName(x, y);
  DrawQuestMark(x, y);
  DrawBubble(x, m_questMark ? y - 30 : y);
}
