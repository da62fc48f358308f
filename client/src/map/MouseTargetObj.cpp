/*
 * Decides once per frame what the mouse points at and which cursor frame fits. Map::OnMouse picks
 * the highlighted object, derives the cursor from its kind and state, and records the gathering
 * hint and the walk markers. The drawing functions read this file-wide state later, so OnMouse
 * should run before them in a frame. Markers live in map coordinates and hints in screen
 * coordinates.
 */
#include "client/src/map/MouseTargetObj.h"

#include <cstdio>
#include <list>
#include <memory>

#include "client/src/map/map.h"
#include "client/src/data/MonBase.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/player/Character.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/render/Font.h"
#include "client/src/ui/MouseCursor.h"
#include "client/src/ui/interface.h"

namespace {

struct MoveMarker {
  int32_t x, y;
  std::unique_ptr<ActionSprite> sprite;
};

std::list<MoveMarker>& Markers() {
  static std::list<MoveMarker> markers;
  return markers;
}

uint32_t g_frame = 0;           // Map::OnMouse runs once a frame
// Compared with g_frame as a signed difference, so the test still works when the frame counter
// wraps past its 32-bit limit.
uint32_t g_highlightHold = 0;   // the frame up to which the highlight stays
int g_cursor = 2;
bool g_hintShown = false;
int g_hintX = 0, g_hintY = 0;
char g_hintText[64] = {};

// The values are cursor frame numbers. The three gathering frames are each followed by the variant
// for a level that is too low.
enum Cursor : int {
  kAttack = 0, kNormal = 2, kBlocked = 4, kTalk = 6, kPickUp = 10, kMining = 18, kHerbs = 26, kLumber = 30,
  kSpecialMonster = 42
};

// The cursor over a gatherable monster; the hint is set for mining, herbs and lumbering.
int GatherCursor(const MapObj_Mob* m, int x, int y) {
  g_hintShown = true;
  g_hintX = x, g_hintY = y;
  if (m->m_subKind == 13) {
    g_hintText[0] = 0;  // no level to tell: no hint
    return kAttack;
  }
  static const struct {
    int cursor;
    const char* word;
  } kinds[] = {{kMining, "采矿"}, {kHerbs, "采药"}, {kLumber, "伐木"}};
  // Sub-kinds 6, 7 and 8 index the table and the character's gather levels: sub-kind 7 gives 1,
  // the herb row. Any other value reaching this line would index outside the table.
  const int k = m->m_subKind - 6;
  // Without a character the level counts as 0, so the hint shows red unless the monster's level is
  // 0 or less.
  const int have = g_character ? g_character->gatherLevels[k] : 0;
  const bool enough = have >= m->m_level;
  std::snprintf(g_hintText, sizeof g_hintText, "\x01(%s)需要%s%d级", enough ? "50,255,50" : "180,0,0", kinds[k].word,
                m->m_level);
  // With mining at 18, a sufficient level gives frame 18 and a missing one 19.
  return kinds[k].cursor + (enough ? 0 : 1);
}

}  // namespace

void MoveMarkerList::Add(int x, int y) {
  Markers().push_back({x, y, std::make_unique<ActionSprite>("data\\interface\\M_MOVE.spr",
                                                            "data\\interface\\M_MOVE.act", "action", 0)});
}

void MoveMarkerList::Update() {
  auto& list = Markers();
  // The sprite's Update returns false once its action is over; erase then yields the next marker,
  // so none is skipped.
  for (auto it = list.begin(); it != list.end();) it = it->sprite->Update() ? std::next(it) : list.erase(it);
}

void MoveMarkerList::Draw(int cameraX, int cameraY) {
  for (MoveMarker& m : Markers()) m.sprite->Draw(m.x - cameraX, m.y - cameraY, 256, 0, 1.0f);
}

int MoveMarkerList::Count() { return static_cast<int>(Markers().size()); }
void MoveMarkerList::Clear() { Markers().clear(); }

const char* MouseTargetObj::GatherHint(const Map*) { return g_hintShown && g_hintText[0] ? g_hintText : nullptr; }

void MouseTargetObj::DrawGatherHint(const Map* map) {
  const char* hint = GatherHint(map);
  if (!hint || !g_smallFont) return;
  DrawText(g_smallFont, g_hintX + 16, g_hintY + 16, 0, "%s", hint);
}

void MouseTargetObj::DrawMoveMarkers(const Map* map) {
  if (map) MoveMarkerList::Draw(map->m_cameraX, map->m_cameraY);
}

int MouseTargetObj::CursorFrame() { return g_cursor; }

void Map::OnMouse(int x, int y, int) {
  ++g_frame;
  int cursor = kNormal;
  // Cleared on each call, so a hint lasts only while a gatherable monster stays highlighted.
  g_hintShown = false;
  const int px = x + m_cameraX, py = y + m_cameraY;
  InterfaceManager* ui = InterfaceManager::Instance();
  if (ui && ui->formUnderMouse) {
    // A form over the map drops the highlight at once, without the hold time.
    m_highlighted = nullptr;
  } else {
    if (MapObj* o = FindObjectAt(px, py)) {
      m_highlighted = o;
      // The hold bridges short gaps between hits: an object last hit in frame 100 is held through
      // 103 and dropped in 104.
      g_highlightHold = g_frame + MouseTargetObj::kHighlightHold;
      o->m_dirty = 1;
    } else if (static_cast<int32_t>(g_frame - g_highlightHold) > 0 && m_highlighted) {
      // The old object is marked dirty before the pointer is cleared, just as a new one is when
      // highlighted.
      m_highlighted->m_dirty = 1;
      m_highlighted = nullptr;
    }
    MapObj_Player* hero = g_character ? g_character->hero : nullptr;
    if (MapObj* h = m_highlighted) {
      switch (h->m_kind) {
        case 17: cursor = kPickUp; break;
        case 16: {
          const uint8_t talk = static_cast<MapObj_NPC*>(h)->m_interaction;
          cursor = talk == 0 || talk == 2 ? kTalk : kNormal;
          break;
        }
        case 1: {
          auto* p = static_cast<MapObj_Player*>(h);
          // A player carried by a host keeps the normal cursor, as does any player while there is
          // no hero to compare camps with.
          if (hero && p->GetRideHostId() == 0) {
            // State 13 is tested first, so it gives the talk cursor even for a player of another
            // camp.
            if (p->m_state == 13)
              cursor = kTalk;
            else if ((p->m_relation == 1 || p->m_camp != hero->m_camp) && p != hero)
              cursor = kAttack;
          }
          break;
        }
        case 2: {
          auto* m = static_cast<MapObj_Mob*>(h);
          if (IsGatherableObject(m)) {
            // A nameless gatherable thing leaves the cursor and the markers as they are.
            if (!m->m_name || !m->m_name[0]) return;
            cursor = GatherCursor(m, x, y);
          } else if (m->m_subKind == 15) {
            cursor = kNormal;
          } else if (m->m_subKind == 16) {
            // A quest's thing to gather: only while an open quest needs it.
            const bool wanted = m->m_template && MouseTargetObj::questNeedsItem &&
                                MouseTargetObj::questNeedsItem(static_cast<uint32_t>(m->m_template->id));
            // Being wanted is not enough: the monster must also be attackable to get the special
            // cursor.
            cursor = wanted && m->IsAttackable() ? kSpecialMonster : kNormal;
          } else if (m->m_subKind == 17 && m->m_relation != 1) {
            cursor = kNormal;
          } else {
            cursor = m->IsAttackable() ? (m->m_subKind == 17 ? kSpecialMonster : kAttack) : kNormal;
          }
          break;
        }
        default: break;
      }
    } else if (Barrier::IsBlocked(m_barrier, px, py)) {
      // Blocked ground matters only when nothing is highlighted; an object on a blocked cell keeps
      // its own cursor.
      cursor = kBlocked;
    }
  }
  const bool groundClick = g_character && g_character->heldMoveActive;
  // While a held move is active the normal cursor overrides whatever was chosen above.
  if (groundClick) cursor = kNormal;
  g_cursor = cursor;
  SetCursorFrame(cursor);
  // Stored in map coordinates so the marker stays on its spot while the camera moves.
  if (groundClick) MoveMarkerList::Add(px, py);
  MoveMarkerList::Update();
}

bool (*MouseTargetObj::questNeedsItem)(uint32_t templateId) = nullptr;
