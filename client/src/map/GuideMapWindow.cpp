/*
 * Runs the guide map in three forms: the big map window, the small round view and the world map
 * picker. A BigMapMenu pairs a guide entry (picture and markers) with a Map, and converts between
 * map pixels and view pixels through its zoom and scroll. Each draw callback paints picture,
 * markers and hero, then collects hover text and claims g_mapTipOwner, which DrawHoverTip later
 * consumes. Clicks in the view or the lists end in the character's auto path. WorldMapMenu loads a
 * preview map for the big map to borrow, so the borrowed pointer is cleared before the preview is
 * freed.
 */
#include "client/src/map/GuideMapWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/TextInput.h"
#include "client/src/core/helpers.h"
#include "client/src/data/SmallTables.h"
#include "client/src/map/GuideMap.h"
#include "client/src/map/MapList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/CheckNPCMenu.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/npc/SearchNPCMenu.h"
#include "platform/sys/clock.h"

// Which view may show its hover tip: 0 for the big map, 1 for the mini view, -1 for none. The draw
// callbacks set it while the mouse is over them and DrawHoverTip puts it back to -1.
int32_t g_mapTipOwner = -1;
BigMapMenu* BigMapMenu::s_big = nullptr;
WorldMapMenu* WorldMapMenu::s_instance = nullptr;

// Held as an assignable pointer, so the lookup can be replaced without touching the drawing code.
// A null map or name gives null, which the callers take as "no quest mark".
MapObj* (*GuideNpcAccess::findByName)(Map*, const char*) = [](Map* map, const char* name) -> MapObj* {
  return map && name ? map->GetNpcByName(name) : nullptr;
};
// The kind is tested before the downcast because m_questMark exists on the NPC type. Any other
// object, or null, reads as mark 0.
int (*GuideNpcAccess::questMark)(const MapObj*) = [](const MapObj* npc) -> int {
  return npc && npc->m_kind == 16 ? static_cast<const MapObj_NPC*>(npc)->m_questMark : 0;
};

namespace {

constexpr int kUiClickSound = 2;
constexpr int kHoverDistance = 4;
// The mini view is a disc in view pixels: centre (70,70), radius 60, stored squared as 3600 so
// that no square root is needed.
constexpr int kMiniCentre = 70, kMiniRadiusSq = 3600;
// Icon kinds of the marker list.
enum : int {
  kIconSelf = 0, kIconEnemy = 1, kIconFriend = 2, kIconPet = 3, kIconMonster = 4, kIconBoss = 5,
  kIconResource = 7, kIconNpcComplete = 8, kIconNpcAccept = 9, kIconNpcOther = 10
};

// A square test with strict bounds, done per axis: an offset of 3 pixels still counts as a hit, 4
// does not.
bool Near(int ax, int ay, int bx, int by) { return std::abs(ax - bx) < kHoverDistance && std::abs(ay - by) < kHoverDistance; }

void PlayClick() {
  if (g_soundList[kUiClickSound]) SoundManager::GetInstance()->PlaySound(g_soundList[kUiClickSound], 255, 0, 0, 0);
}

// The format must hold exactly one %s. A line longer than 599 characters is cut by snprintf
// instead of overrunning the buffer.
void Append(std::string* text, const char* format, const char* value) {
  char line[600];
  std::snprintf(line, sizeof line, format, value);
  *text += line;
}

Form* FindForm(const char* name) { return g_interfaceManager ? g_interfaceManager->GetForm(name) : nullptr; }
bool IsOpen(const char* name) {
  Form* f = FindForm(name);
  return f && f->open;
}
// Acts on a form that is closed and CloseForm on one that is open, so callers can use both without
// checking the state first; a missing form is ignored.
void OpenForm(const char* name) {
  Form* f = FindForm(name);
  if (f && !f->open) f->Open(false);
}
void CloseForm(const char* name) {
  Form* f = FindForm(name);
  if (f && f->open) f->Close(false);
}

// A walk refused while the character follows someone or is led by the server.
bool WalkRefused() {
  // A missing character also counts as refused, silently. Callers rely on this as their null check
  // before they use g_character for the path.
  if (!g_character) return true;
  if (g_character->followTarget || g_character->guidedMove) {
    ChatSystem::ShowSystemMessage("当前不可自动寻路", 5, 1);
    return true;
  }
  return false;
}

// Tells a running auto fight that the player chose a destination by hand. The mark is only ever
// raised, so a value already above 2 is kept.
void NoteManualMove() {
  if (!AutoFight::IsRunning()) return;
  AutoFight* fight = AutoFight::Instance();
  if (fight->manualMoveMark < 2) fight->manualMoveMark = 2;
  ActionMode::RaiseManualAction(2);
}

void ClearTargets() {
  if (!g_character) return;
  g_character->ClearSkillTarget();
  g_character->ClearAttackTarget();
}

// Returns -1 for monsters that get no marker, which includes those in state 5; the caller must
// test for it before drawing.
int MonsterIcon(const MapObj_Mob* m) {
  if (m->m_state == 5) return -1;
  switch (m->m_subKind) {
    case 3: case 14: return kIconBoss;
    case 6: case 7: case 8: return kIconResource;
    case 0: case 1: case 2: case 4: case 5: return kIconMonster;
    default: return -1;  // gatherers (9..13) and unknown kinds
  }
}

void OnZoomIn(ComponentEvent* e, void* self) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<BigMapMenu*>(self)->ZoomIn();
}
void OnZoomOut(ComponentEvent* e, void* self) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<BigMapMenu*>(self)->ZoomOut();
}
// Going back to the player's own map on close means the next opening does not start on a previewed
// map, and it also releases that preview.
void OnClose(ComponentEvent* e, void* self) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* m = static_cast<BigMapMenu*>(self);
  if (m->form) m->form->Close(false);
  m->SyncToPlayer();
}
// Reacts to the button press, not to the full click that the other buttons wait for.
void OnWorldMapButton(ComponentEvent* e, void* self) {
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN) return;
  OpenForm("worldmap");
  auto* m = static_cast<BigMapMenu*>(self);
  if (m->form && m->form->open) m->form->Close(false);
}
void OnGoMonster(ComponentEvent* e, void* self) {
  auto* m = static_cast<BigMapMenu*>(self);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) m->GoToListEntry(m->monsterList);
}
void OnGoNpc(ComponentEvent* e, void* self) {
  auto* m = static_cast<BigMapMenu*>(self);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) m->GoToListEntry(m->npcList);
}
// Flips the panel, so the same button both hides and shows it.
void OnNpcClose(ComponentEvent* e, void* self) {
  auto* m = static_cast<BigMapMenu*>(self);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) m->SetNpcPanel(!m->npcPanelOpen);
}

// The form's components and update step no longer reach a window being freed.
void ForgetHooks(Form* f) {
  if (!f) return;
  f->SetUpdateCallback(nullptr, nullptr);
  for (int i = 0; i < f->ComponentCount(); ++i) {
    f->ComponentAt(i)->SetEventCallback(nullptr, nullptr);
    f->ComponentAt(i)->SetDrawCallback(nullptr, nullptr);
  }
}

// The locator works with an index into the guide, not a map id; -1 stands for no selection when
// the guide is not loaded.
void SelectMapForLocator(int mapId) {
  GuideMap* guide = GuideMap::Instance();
  CheckNPCMenu::SetSelectedMap(guide ? guide->IndexOf(mapId) : -1);
}

// A combo box over "<caption>", "<drop>", "<panel>", rows "<rows>1".."13"
// and a scroll bar; its selection sprite loaded at once.
ComboBox* MakeList(Form* f, const char* caption, const char* drop, const char* panel, const char* rows, ScrollBar* bar) {
  // The array length, the loop and the row count handed to ComboBox must agree. With the prefix
  // "monname" the rows are looked up as "monname1" to "monname13".
  Component* row[13];
  for (int i = 0; i < 13; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "%s%d", rows, i + 1);
    row[i] = f->GetComponent(name);
  }
  auto* list = new ComboBox(f->GetComponent(caption), f->GetComponent(drop), bar, 13, row, f->GetComponent(panel));
  list->list->selectionSprite.Load("MB_MAP_XUANZHONG.spr", false);
  return list;
}

}  // namespace

// ---------------------------------------------------------------- creation

BigMapMenu* BigMapMenu::Create() {
  // A second call returns the existing window, so the form is not hooked twice. Null means that
  // the form is not loaded.
  if (s_big) return s_big;
  Form* f = FindForm("bigmap");
  if (!f) return nullptr;
  auto* m = new BigMapMenu();
  m->isBigMap = 1;
  m->form = f;
  m->view = f->GetComponent("maps");
  if (m->view) {
    m->view->SetEventCallback(OnViewEvent, m);
    m->view->SetDrawCallback(DrawBigView, m);
  }
  // Skips components that the form does not have, so a layout without one of these buttons still
  // works.
  auto hook = [f](const char* name, ComponentEventFn fn, void* user) {
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(fn, user);
  };
  hook("big", OnZoomIn, m);
  hook("small", OnZoomOut, m);
  hook("close", OnClose, m);
  hook("worldmap", OnWorldMapButton, m);
  hook("btgo1", OnGoMonster, m);
  hook("btgo", OnGoNpc, m);
  hook("npcclose", OnNpcClose, m);
  // The scroll bars must exist before the lists, because each combo box is built around its own
  // bar.
  m->monsterScrollBar = CreateScrollBar(f, "up1", "down1", "barball1", "bar1", true, 0, 255);
  m->npcScrollBar = CreateScrollBar(f, "up", "down", "barball", "bar", true, 0, 255);
  m->monsterList = MakeList(f, "monname", "mondown", "bdmon", "monname", m->monsterScrollBar);
  m->npcList = MakeList(f, "npcname", "npcdown", "bdnpc", "npcname", m->npcScrollBar);
  if (Component* c = f->GetComponent("npcclose")) c->SetVisible(false);
  m->interactive = 1;
  m->markerSprite = LoadSprite("MAP_POINT.spr", false);
  m->tempSprite = LoadSprite("MAP_TEMPELM.spr", false);
  m->heroSprite = LoadSprite("MAP_POINT1.spr", false);
  f->SetUpdateCallback(OnFormUpdate, m);
  m->npcSearch = SearchNPCMenu::Create(m);
  // Published last, once the lists, sprites and search panel are in place; until then the static
  // search helpers do nothing.
  s_big = m;
  return m;
}

// Unlike Create, this makes a new object on each call and does not record it in s_big, so the
// caller has to keep the pointer and hand it to Destroy. It builds no lists and no search panel;
// isBigMap guards the code that needs the lists.
BigMapMenu* BigMapMenu::CreateMiniView(const char* formName, const char* viewName, const char* zoomInName,
                                       const char* zoomOutName, bool interactive) {
  Form* f = FindForm(formName);
  Component* v = f ? f->GetComponent(viewName) : nullptr;
  if (!v) return nullptr;
  auto* m = new BigMapMenu();
  m->form = f;
  m->view = v;
  v->SetEventCallback(OnViewEvent, m);
  v->SetDrawCallback(DrawMiniView, m);
  if (Component* c = f->GetComponent(zoomInName)) c->SetEventCallback(OnZoomIn, m);
  if (Component* c = f->GetComponent(zoomOutName)) c->SetEventCallback(OnZoomOut, m);
  m->interactive = interactive ? 1 : 0;
  m->markerSprite = LoadSprite("MAP_POINT.spr", false);
  m->tempSprite = LoadSprite("MAP_TEMPELM.spr", false);
  m->heroSprite = LoadSprite("MAP_POINT1.spr", false);
  // The mask cuts the picture to shape; the empty picture is drawn through the same mask when a
  // map has no picture of its own.
  m->mask = LoadJpegPicture("Data\\MiniMap\\Noname.jpg");
  m->emptyPicture = LoadJpegPicture("Data\\MiniMap\\black.jpg");
  f->SetUpdateCallback(OnFormUpdate, m);
  return m;
}

// The combo boxes go before the scroll bars they were built on. In a mini view the lists and bars
// were never created, which the null checks and delete on null allow for.
BigMapMenu::~BigMapMenu() {
  FreeSprite(markerSprite);
  FreeSprite(tempSprite);
  FreeSprite(heroSprite);
  FreeBitmap16(picture);
  FreeBitmap16(mask);
  FreeBitmap16(emptyPicture);
  delete monsterList;
  delete npcList;
  if (monsterScrollBar) monsterScrollBar->Free();
  if (npcScrollBar) npcScrollBar->Free();
  SearchNPCMenu::Destroy(npcSearch);
}

void BigMapMenu::Destroy(BigMapMenu* m) {
  if (!m) return;
  // The form pointer is copied out because m->form can no longer be read after the delete, yet the
  // form's hooks still have to be cleared.
  Form* f = m->form;
  if (f && f->open) f->Close(true);
  if (m == s_big) s_big = nullptr;
  delete m;
  ForgetHooks(f);
}

// ---------------------------------------------------------------- the view

int BigMapMenu::ScaledWidth() const { return picture ? picture->width * zoom / 4 : 0; }
// Zoom counts in quarters: at 4 the picture has its own size, and at 6 a picture 200 pixels high
// is drawn 300 high. Without a picture the size is 0.
int BigMapMenu::ScaledHeight() const { return picture ? picture->height * zoom / 4 : 0; }
int BigMapMenu::ViewWidth() const { return view ? view->width : 0; }
int BigMapMenu::ViewHeight() const { return view ? view->height : 0; }

// Turns map pixels into pixels from the view's corner. At zoom 4, x = 3200 lies at 3200 * 4 / 64 =
// 200 on the scaled picture, and with scrollX = 130 it appears at 70. Together with the zoom / 4
// picture scale, one picture pixel covers 16 map pixels.
void BigMapMenu::MapToView(int x, int y, int* vx, int* vy) const {
  *vx = x * zoom / 64 - scrollX;
  *vy = y * zoom / 64 - scrollY;
}

// The inverse of MapToView, up to integer rounding: at zoom 4 and scrollX 130, view x 70 gives 200
// * 64 / 4 = 3200. Zoom must not be 0.
void BigMapMenu::ViewToMap(int vx, int vy, int* x, int* y) const {
  *x = (vx + scrollX) * 64 / zoom;
  *y = (vy + scrollY) * 64 / zoom;
}

// Nulling the pointer matters: ShowEntry loads a picture only when there is none, and the draw
// callbacks test it.
void BigMapMenu::FreePicture() {
  FreeBitmap16(picture);
  picture = nullptr;
}

// Stores the pointer without taking ownership; whoever frees the map must clear it here first, as
// FreePreview does.
void BigMapMenu::ShowMap(Map* shown) {
  if (!shown) return;
  map = shown;
  GuideMapEntry* e = GuideMap::Instance() ? GuideMap::Instance()->FindMap(shown->m_id) : nullptr;
  if (!e) {
    FreePicture();
    return;
  }
  // The guide entry takes its pixel size from the loaded map, so this has to happen before the
  // entry is shown.
  e->width = shown->m_widthPx;
  e->height = shown->m_heightPx;
  ShowEntry(e);
}

void BigMapMenu::ShowEntry(GuideMapEntry* e) {
  // The picture is kept when the same map is shown again, which saves decoding the JPEG; a
  // different map id drops it.
  if (picture && entry && e && entry->mapId != e->mapId) FreePicture();
  entry = e;
  if (!e) return;
  if (!picture) {
    char path[300];
    std::snprintf(path, sizeof path, "Data\\minimap\\%s.jpg", e->name.c_str());
    picture = LoadJpegPicture(path);
    if (!picture) return;
  }
  // Each successful call resets the zoom, even for the same map, so a scroll position worked out
  // for another zoom must be set again afterwards.
  zoom = 4;
  UpdateVisibleMarkers();
  if (isBigMap) FillLists();
}

void BigMapMenu::FillLists() {
  char text[32];
  monsterList->Clear();
  npcList->Clear();
  // The lists are copied so that an item's position stays tied to the rows shown. Each row's value
  // is its index plus 1, which leaves 0 free to mean no entry; GoToListEntry subtracts the 1
  // again.
  monsterItems = entry->byLength[1];
  npcItems = entry->byLength[0];
  for (size_t i = 0; i < monsterItems.size(); ++i) {
    const GuideElement* g = monsterItems[i];
    // The second column shows tile coordinates, 64 map pixels to a tile: x = 1920 is shown as 30.
    std::snprintf(text, sizeof text, "%d,%d", g->x / 64, g->y / 64);
    monsterList->AddItem(g->name.c_str(), static_cast<int>(i) + 1, text);
  }
  for (size_t i = 0; i < npcItems.size(); ++i) {
    const GuideElement* g = npcItems[i];
    std::snprintf(text, sizeof text, "%d,%d", g->x / 64, g->y / 64);
    npcList->AddItem(g->name.c_str(), static_cast<int>(i) + 1, text);
  }
}

// Limits the scroll so that the view stays on the picture, then rebuilds the marker list that
// depends on it. Does nothing until both an entry and a picture are set.
void BigMapMenu::SetScroll(int x, int y) {
  if (!entry || !picture) return;
  x = x < 0 ? 0 : x;
  y = y < 0 ? 0 : y;
  const int pw = ScaledWidth(), ph = ScaledHeight(), vw = ViewWidth(), vh = ViewHeight();
  const bool big = form && form->name && strcasecmp(form->name, "bigmap") == 0;
  // In the big map a picture narrower than the view is centred by a negative scroll: 300 in a view
  // of 400 gives -50, so it starts 50 pixels in. In other forms the min below puts its right edge
  // on the view's right edge instead.
  if (big && vw > pw)
    x = (pw - vw) / 2;
  else
    x = std::min(x, pw - vw);
  if (big && vh > ph)
    y = (ph - vh) / 2;
  else
    y = std::min(y, ph - vh);
  scrollX = x;
  scrollY = y;
  UpdateVisibleMarkers();
}

// Takes map pixels and puts that point in the middle, as far as SetScroll's limits allow. With
// zoom 4 and a view 140 wide, x = 3200 asks for scroll 200 - 70 = 130.
void BigMapMenu::CenterOn(int x, int y) { SetScroll(x * zoom / 64 - ViewWidth() / 2, y * zoom / 64 - ViewHeight() / 2); }

// Caches the markers inside the view so that drawing does not walk the whole guide each frame. It
// must run after every change of entry, zoom or scroll, or markers go missing or are drawn outside
// the view.
void BigMapMenu::UpdateVisibleMarkers() {
  visibleMarkers.clear();
  if (!entry) return;
  for (GuideElement* g : entry->byId[0]) {
    int sx = g->x * zoom / 64, sy = g->y * zoom / 64;
    if (sx > scrollX && sx < scrollX + ViewWidth() && sy > scrollY && sy < scrollY + ViewHeight())
      visibleMarkers.push_back(g);
  }
}

// The scroll offset is left as it is, and since it counts scaled pixels, a different map point
// comes to lie in the view's corner.
void BigMapMenu::ZoomIn() {
  if (!entry) return;
  if (view && picture) {
    zoom = std::min(zoom + 1, maxZoom);
    UpdateVisibleMarkers();
  }
  PlayClick();
}

void BigMapMenu::ZoomOut() {
  if (!entry) return;
  if (view && picture) {
    zoom = std::max(zoom - 1, minZoom);
    const int pw = ScaledWidth(), ph = ScaledHeight(), vw = ViewWidth(), vh = ViewHeight();
    // True when the smaller picture ends before the view's right or bottom edge. With a scaled
    // width of 600, a view of 400 and scrollX 300, 600 < 700, so the scroll is pulled back to 200.
    if (pw < vw + scrollX || ph < vh + scrollY) {
      if (pw < vw || ph < vh) {
        ++zoom;  // the picture would no longer fill the view
      } else {
        scrollX = pw - vw;
        scrollY = ph - vh;
      }
    }
    UpdateVisibleMarkers();
  }
  PlayClick();
}

// ---------------------------------------------------------------- drawing

void BigMapMenu::DrawIcon(int iconKind, int x, int y, int alpha) {
  // The icon kind is translated to a frame number by the shared icon list, so callers pass kinds
  // and not frames.
  if (markerSprite) DrawSpriteFrame(markerSprite, MapObjIconList::Instance()->GetIcon(iconKind), x, y, alpha, 0);
}

void BigMapMenu::DrawGuideMarkers(int rx, int ry, int mx, int my, std::string* text) {
  for (const GuideElement* g : visibleMarkers) {
    int vx, vy;
    MapToView(g->x, g->y, &vx, &vy);
    const int px = rx + vx, py = ry + vy;
    // Kind 0 elements get an icon, and their quest state comes from the loaded map by name.
    // Without a live map or a matching NPC the mark is 0, so the plain icon is used if
    // showOtherNpcs is on.
    if (g->kind == 0) {
      Map* live = LiveMap();
      MapObj* npc = live ? GuideNpcAccess::findByName(live, g->name.c_str()) : nullptr;
      int mark = npc ? GuideNpcAccess::questMark(npc) : 0;
      int icon = mark == 4 ? kIconNpcComplete : mark == 3 ? kIconNpcAccept : showOtherNpcs ? kIconNpcOther : -1;
      if (icon >= 0) DrawIcon(icon, px, py, 255);
    }
    // Elements of other kinds have no icon here, but their name and title still appear under the
    // mouse.
    if (Near(px, py, mx, my)) {
      Append(text, "\x01(0,255,0)%s\n", g->name.c_str());
      Append(text, "\x01(255,255,0)%s", g->title.c_str());
    }
  }
}

// Picks the icon by object kind: players by relation, monsters by sub-kind, NPCs by quest mark.
// Kinds without a case draw nothing.
void BigMapMenu::DrawObjectMarker(const MapObj* o, int rx, int ry, bool mini) {
  int vx, vy;
  MapToView(o->m_x, o->m_y, &vx, &vy);
  const int px = rx + vx, py = ry + vy;
  switch (o->m_kind) {
    case 1:
      if (g_character && o->m_id == g_character->id) return;  // the hero is drawn on its own
      DrawIcon(o->m_relation == 1 ? kIconEnemy : kIconFriend, px, py, 256);
      return;
    case 2: {
      int icon = MonsterIcon(static_cast<const MapObj_Mob*>(o));
      if (icon >= 0) DrawIcon(icon, px, py, 256);
      return;
    }
    case 3:
      // The low 24 bits of the id are compared with the character's id, so just the player's own
      // is marked: 0x01000005 & 0xFFFFFF is 5 and matches character 5.
      if (g_character && (o->m_id & 0xFFFFFF) == g_character->id) DrawIcon(kIconPet, px, py, 256);
      return;
    case 16: {
      if (!mini) return;  // the big map shows its NPCs from the guide markers
      int mark = GuideNpcAccess::questMark(o);
      int icon = mark == 4 ? kIconNpcComplete : mark == 3 ? kIconNpcAccept : showOtherNpcs ? kIconNpcOther : -1;
      if (icon >= 0) DrawIcon(icon, px, py, 255);
      return;
    }
    default:
      return;
  }
}

// Draws the objects of the loaded map and adds the names of players under the mouse. skipMode
// leaves out players who were already drawn by another step: 0 for war comrades, 1 for team
// members, -1 for nobody.
void BigMapMenu::DrawObjects(int rx, int ry, int mx, int my, std::string* text, bool mini, int skipMode) {
  Map* map = LiveMap();
  if (!map) return;
  for (PtrArray* list : {map->m_drawList, map->m_insideObjects}) {
    if (!list) continue;
    // The skip applies to the draw list alone; players in the inside list are drawn in any mode.
    const bool skipTest = list == map->m_drawList && skipMode >= 0;
    for (int i = 0; i < list->count; ++i) {
      auto* o = static_cast<MapObj*>(list->items[i]);
      const bool hero = g_character && o->m_kind == 1 && o->m_id == g_character->id;
      if (skipTest && !hero && o->m_kind == 1 &&
          (skipMode == 0 ? WarListMenu::IsComrade(o->m_id) : TeamMenu::FindMember(o->m_id) != nullptr))
        continue;
      int vx, vy;
      MapToView(o->m_x, o->m_y, &vx, &vy);
      // The edge of the disc is excluded: a point at (130,70) has distance squared 3600 and is
      // left out.
      if (mini && (vx - kMiniCentre) * (vx - kMiniCentre) + (vy - kMiniCentre) * (vy - kMiniCentre) >= kMiniRadiusSq)
        continue;
      DrawObjectMarker(o, rx, ry, mini);
      if (o->m_kind == 1 && !hero && Near(rx + vx, ry + vy, mx, my))
        Append(text, "\x01(255,255,255)%s[玩家]\n", static_cast<const MapObj_Player*>(o)->m_name);
    }
  }
}

// The hero: the animated marker at the character's position whenever the
// view shows the character's map, with or without a party.
void BigMapMenu::DrawHero(int rx, int ry, int mx, int my, std::string* text, bool mini) {
  // The pointers are compared, so nothing is drawn while the window shows a preview or another
  // map.
  if (!g_character || !map || map != g_character->map) return;
  int vx, vy;
  MapToView(g_character->x, g_character->y, &vx, &vy);
  if (mini && (vx - kMiniCentre) * (vx - kMiniCentre) + (vy - kMiniCentre) * (vy - kMiniCentre) >= kMiniRadiusSq) return;
  // Three frames need at least three in the sprite. The time modulo 1499 runs from 0 to 1498, so
  // the division by 500 gives 0, 1 or 2; a sprite with fewer frames falls back to the still icon.
  if (heroSprite && heroSprite->frameCount >= 3)
    DrawSpriteFrame(heroSprite, static_cast<int>((plat::TimeGetTime() % 1499) / 500), rx + vx, ry + vy, 256, 0);
  else
    DrawIcon(kIconSelf, rx + vx, ry + vy, 256);
  if (Near(rx + vx, ry + vy, mx, my)) {
    const char* name = g_character->hero ? g_character->hero->m_name : "";
    Append(text, "\x01(255,255,255)%s\n", name);
  }
}

// Needs a non-null g_character and map, which DrawBigView checks before the call.
void BigMapMenu::DrawTeamMarkers(int rx, int ry, int mx, int my, std::string* text) {
  for (const TeamMember& t : TeamMenu::Members()) {
    if (t.id == g_character->id || t.mapId != map->m_id) continue;
    int x = t.x, y = t.y;
    // A member who is loaded on this map is drawn at the object's current position; otherwise the
    // position from the member list is used.
    if (const MapObj* live = map->FindObject(1, t.id)) x = live->m_x, y = live->m_y;
    int vx, vy;
    MapToView(x, y, &vx, &vy);
    DrawIcon(kIconSelf, rx + vx, ry + vy, 256);
    if (Near(rx + vx, ry + vy, mx, my)) {
      Append(text, "\x01(0,255,0)%s", t.name.c_str());
      Append(text, "%s", "\x01(255,255,255)[队友]\n\n");
    }
  }
}

// Besides drawing, this ends the auto move: once the hero object is in a state other than 2, the
// flag is cleared and the marker disappears.
void BigMapMenu::DrawDestination(int rx, int ry, bool mini) {
  Character* c = g_character;
  if (!c || !c->autoMove) return;
  const MapObj_Player* hero = c->hero;
  // Without a hero object on the map the order stands.
  if (hero && hero->m_state != 2) {
    c->autoMove = 0;
    return;
  }
  Sprite* s = c->mapMarkerSprite;
  // Also keeps the frame calculation below from dividing by zero.
  if (!s || s->frameCount <= 0) return;
  int x, y;
  // On the character's own map, and in the mini view, the marker shows the current walking target.
  // If the window shows the route's final map instead, it shows the end point there; any other map
  // gets no marker.
  if (mini || (map && map == c->map)) {
    x = c->autoMoveTarget[0], y = c->autoMoveTarget[1];
  } else if (entry && entry->mapId == c->routeTargetMap) {
    x = c->routeTargetX, y = c->routeTargetY;
  } else {
    return;
  }
  int vx, vy;
  MapToView(x, y, &vx, &vy);
  if (mini && (vx - kMiniCentre) * (vx - kMiniCentre) + (vy - kMiniCentre) * (vy - kMiniCentre) >= kMiniRadiusSq) return;
  // Each frame lasts 128 ms: with 8 frames, time 1280 gives 10 % 8 = frame 2.
  DrawSpriteFrame(s, static_cast<int>((plat::TimeGetTime() / 128) % static_cast<uint32_t>(s->frameCount)), rx + vx,
                  ry + vy, 256, 0);
}

// Has to come last in a draw callback: it lifts the clip rectangle back to the whole screen and
// stores the text collected by the steps before it.
void BigMapMenu::FinishHover(int rx, int ry, int mx, int my, std::string* text) {
  SetClipRect(0, 0, g_screenWidth - 1, g_screenHeight - 1);
  char coords[64];
  // The mouse position goes through the same inverse as ViewToMap and is then cut to tiles: 100
  // scaled pixels at zoom 4 are 1600 map pixels, tile 25.
  std::snprintf(coords, sizeof coords, "\x01(255,255,0)坐标(%d,%d)", ((mx + scrollX - rx) * 64 / zoom) / 64,
                ((my + scrollY - ry) * 64 / zoom) / 64);
  *text += coords;
  SafeCopyString(hoverText, text->c_str(), sizeof hoverText);
}

// Paints from back to front, so the order decides what covers what: backdrop, picture, guide
// markers, comrades or team, other objects, hero, temporary marks, destination.
void BigMapMenu::DrawBigView(Component* c, int formX, int formY, int, void* self) {
  auto* m = static_cast<BigMapMenu*>(self);
  if (!m->picture || !m->entry) return;
  const int rx = formX + c->x, ry = formY + c->y, rw = c->width, rh = c->height;
  int mx = 0, my = 0;
  GetInputMousePos(g_mouseDevice, &mx, &my);
  m->hoverText[0] = 0;
  std::string text;
  SetClipRect(rx, ry, rx + rw - 1, ry + rh - 1);
  FillRectAlpha(rx, ry, rw, rh, 0, 256);
  m->picture->DrawScaled(rx - m->scrollX, ry - m->scrollY, m->ScaledWidth(), m->ScaledHeight(), 256, 0);
  m->DrawGuideMarkers(rx, ry, mx, my, &text);
  int skipMode = -1;
  // Comrades and team members are drawn when the window shows the character's own map. In that
  // case skipMode stops DrawObjects from drawing the same players again.
  if (g_character && m->map && m->map == g_character->map) {
    if (WarListMenu::IsActive()) {
      WarListMenu::DrawComrades(m, rx, ry, &text);
      skipMode = 0;
    } else {
      m->DrawTeamMarkers(rx, ry, mx, my, &text);
      skipMode = 1;
    }
  }
  m->DrawObjects(rx, ry, mx, my, &text, false, skipMode);
  m->DrawHero(rx, ry, mx, my, &text, false);
  for (const GuideTempMark& t : m->tempMarks) {
    int vx, vy;
    m->MapToView(t.x, t.y, &vx, &vy);
    if (m->tempSprite) DrawSpriteFrame(m->tempSprite, t.frame, rx + vx, ry + vy, 256, 0);
  }
  m->DrawDestination(rx, ry, false);
  m->FinishHover(rx, ry, mx, my, &text);
  InterfaceManager* ui = g_interfaceManager;
  // The manager's hit test makes sure that another window lying over the map does not trigger the
  // tip.
  if (ui && ui->formUnderMouse == m->form && ui->componentUnderMouse == c && mx > rx && mx < rx + rw && my > ry &&
      my < ry + rh)
    g_mapTipOwner = 0;
  if (m->npcScrollBar) m->npcScrollBar->Update(mx, my);
}

void BigMapMenu::DrawMiniView(Component* c, int formX, int formY, int, void* self) {
  auto* m = static_cast<BigMapMenu*>(self);
  const int rx = formX + c->x, ry = formY + c->y, rw = c->width, rh = c->height;
  // Without a picture the masked placeholder is drawn, and there are no markers or hover text.
  if (!m->picture) {
    if (m->emptyPicture && m->mask)
      m->emptyPicture->DrawMasked(m->mask, rx, ry, m->emptyPicture->width, m->emptyPicture->height, 256, 0, 0);
    return;
  }
  if (!m->entry) return;
  int mx = 0, my = 0;
  GetInputMousePos(g_mouseDevice, &mx, &my);
  m->hoverText[0] = 0;
  std::string text;
  SetClipRect(rx, ry, rx + rw - 1, ry + rh - 1);
  if (m->mask) {
    // The mask is anchored at the view's corner: the picture is drawn from
    // there, cut out of its scaled copy at the scroll offset.
    const int x0 = rx - m->scrollX, y0 = ry - m->scrollY;
    // The clip starts at the later of the view's corner and the picture's corner. With scrollX =
    // 30 the picture begins left of the view and the clip starts at rx; with -40 it starts at rx +
    // 40.
    SetClipRect(std::max(rx, x0), std::max(ry, y0), rx + rw - 1, ry + rh - 1);
    m->picture->DrawMasked(m->mask, x0, y0, m->ScaledWidth(), m->ScaledHeight(), 256, 0, 0);
    // The full view rectangle is restored so that markers are not cut by the narrower clip.
    SetClipRect(rx, ry, rx + rw - 1, ry + rh - 1);
  } else {
    m->picture->DrawScaled(rx - m->scrollX, ry - m->scrollY, m->ScaledWidth(), m->ScaledHeight(), 256, 0);
  }
  // The mini view skips nobody, because it has no separate step for team members or comrades.
  m->DrawObjects(rx, ry, mx, my, &text, true, -1);
  m->DrawHero(rx, ry, mx, my, &text, true);
  m->DrawDestination(rx, ry, true);
  m->FinishHover(rx, ry, mx, my, &text);
  InterfaceManager* ui = g_interfaceManager;
  const int dx = mx - (rx + kMiniCentre), dy = my - (ry + kMiniCentre);
  // The tip belongs to the disc and not to the square component, so its corners do not trigger it.
  if (ui && ui->formUnderMouse == m->form && dx * dx + dy * dy < kMiniRadiusSq) g_mapTipOwner = 1;
}

// Tells DrawHoverTip that the mouse is on the open NPC list, which lies over the map, so that the
// map tip does not cover its rows.
bool BigMapMenu::IsOverNpcPanel(int mx, int my) const {
  if (!isBigMap || !npcPanelOpen || !form) return false;
  Component* bg = form->GetComponent("bdnpc");
  if (!bg) return false;
  const int x = form->x + bg->x, y = form->y + bg->y;
  return mx > x && mx < x + bg->width && my > y && my < y + bg->height;
}

// Call it after the views have drawn, with 0 for the big map or 1 for the mini view. The claim is
// used up even when the tip is held back over the NPC panel, so a view must claim it anew on its
// next draw.
void BigMapMenu::DrawHoverTip(int ownerId) {
  if (ownerId != g_mapTipOwner || (!picture && !entry)) return;
  int mx = 0, my = 0;
  GetInputMousePos(g_mouseDevice, &mx, &my);
  if (!IsOverNpcPanel(mx, my)) ShowItemTip(mx, my, hoverText, 50, false);
  g_mapTipOwner = -1;
}

// ---------------------------------------------------------------- input

bool BigMapMenu::BlockedAt(int x, int y) const {
  // Without a live map there is no barrier data, and the point counts as free; the request then
  // goes on to AutoPathTo.
  Map* live = LiveMap();
  return live && Barrier::IsBlocked(live->m_barrier, x, y);
}

// Returns the shown map just while it is the character's map or the current preview, else null.
// The stored pointer is compared and not dereferenced, as the map behind it may already have been
// replaced.
Map* BigMapMenu::LiveMap() const {
  if (!map) return nullptr;
  if (g_character && map == g_character->map) return map;
  WorldMapMenu* world = WorldMapMenu::Instance();
  return world && map == world->preview ? map : nullptr;
}

void BigMapMenu::OnViewEvent(ComponentEvent* e, void* self) {
  auto* m = static_cast<BigMapMenu*>(self);
  if (!m->entry || !m->picture || !m->interactive) return;
  InterfaceManager* ui = g_interfaceManager;
  int mx = 0, my = 0;
  GetInputMousePos(g_mouseDevice, &mx, &my);
  switch (e->type) {
    case COMPONENT_EVENT_TYPE_RIGHT_DOWN:
      m->dragging = 1;
      m->dragStart = plat::TimeGetTime();
      // Capture keeps the drag going when the mouse leaves the view; OnFormUpdate stops the drag
      // if the capture is lost.
      if (ui) ui->BeginCapture(m->form, m->view);
      m->dragX = mx, m->dragY = my;
      return;
    case COMPONENT_EVENT_TYPE_RIGHT_UP:
      if (!m->dragging) return;
      m->dragging = 0;
      if (ui) ui->EndCapture();
      return;
    case COMPONENT_EVENT_TYPE_LEFT_UP: {
      ClearTargets();
      int x, y;
      // The mouse is in screen pixels, so the form's and the view's positions come off first.
      m->ViewToMap(mx - (m->form->x + m->view->x), my - (m->form->y + m->view->y), &x, &y);
      if (WalkRefused()) return;
      NoteManualMove();
      // With this key held, the click puts a link to the position into the chat input instead of
      // walking there.
      if (g_keyboardDevice && g_keyboardDevice->IsDown(14)) {
        m->InsertPositionLink(x, y);
        return;
      }
      if (m->BlockedAt(x, y)) {
        ChatSystem::ShowSystemMessage("目的地有障碍,无法移动", 5, 0);
        return;
      }
      g_character->AutoPathTo(m->entry->mapId, x, y, nullptr);
      return;
    }
    default:
      return;
  }
}

void BigMapMenu::OnFormUpdate(Form*, int mouseX, int mouseY, void* self, InputEvent*) {
  auto* m = static_cast<BigMapMenu*>(self);
  if (!m->dragging) return;
  // The button may be released or the capture taken without this view getting the event, so the
  // flag is cleared here too.
  if (!g_interfaceManager || !g_interfaceManager->capturing) {
    m->dragging = 0;
    return;
  }
  // The picture follows the mouse: a move of 10 to the right lowers scrollX by 10. The last
  // position is stored after each step, so the next one adds just the new movement.
  m->SetScroll(m->scrollX - (mouseX - m->dragX), m->scrollY - (mouseY - m->dragY));
  m->UpdateVisibleMarkers();
  m->dragX = mouseX, m->dragY = mouseY;
}

void BigMapMenu::InsertPositionLink(int x, int y) {
  if (!entry) return;
  if (BlockedAt(x, y)) {
    ChatSystem::ShowSystemMessage("目的地有障碍,无法选取该坐标", 5, 0);
    return;
  }
  char shown[128], hidden[64];
  std::snprintf(shown, sizeof shown, "[%s(%d,%d)]", entry->name.c_str(), x / 64, y / 64);
  // The visible text holds tiles, the hidden part full map pixels. For map 12 at (1920,640) they
  // end in (30,10) and read 3_12_1920_640.
  std::snprintf(hidden, sizeof hidden, "%d_%d_%d_%d", 3, entry->mapId, x, y);
  ui::FocusChatInput(false);
  TextInput_InsertLink(shown, hidden);
}

// ---------------------------------------------------------------- temporary marks

void BigMapMenu::InsertTempMark(const char* name, int x, int y, int frame) {
  if (!name || !*name) return;
  for (GuideTempMark& t : tempMarks)
    if (t.name == name) {
      t.x = x, t.y = y, t.frame = static_cast<uint8_t>(frame);
      return;
    }
  tempMarks.push_back({name, x, y, static_cast<uint8_t>(frame)});
}

void BigMapMenu::RemoveTempMark(const char* name) {
  if (!name) return;
  // An empty name clears all marks, which is why InsertTempMark does not accept one. For other
  // names one removal is enough, since names are unique in the list.
  if (!*name) {
    tempMarks.clear();
    return;
  }
  for (size_t i = 0; i < tempMarks.size(); ++i)
    if (tempMarks[i].name == name) {
      tempMarks.erase(tempMarks.begin() + static_cast<long>(i));
      return;
    }
}

// ---------------------------------------------------------------- the big map window

void BigMapMenu::Toggle() {
  if (!g_character) return;
  Map* current = g_character->map;
  // Maps on the hide list refuse the window before anything is opened, closed or scrolled.
  if (current && g_miniMapHideList && g_miniMapHideList->Contains(current->m_id)) {
    ChatSystem::ShowSystemMessage("该地图不允许打开大地图!", 5, 0);
    return;
  }
  CenterOn(g_character->x, g_character->y);
  // Opens the big map only when both windows are closed. If either is open, both are closed and
  // the view goes back to the player's map for next time.
  if (!IsOpen("bigmap") && !IsOpen("worldmap")) {
    OpenForm("bigmap");
    return;
  }
  CloseForm("bigmap");
  SyncToPlayer();
  CloseForm("worldmap");
}

// Brings the window back to the map the character is on. ShowEntry resets the zoom, so it must run
// before CenterOn; the preview is freed last, when the view normally no longer points at it.
void BigMapMenu::SyncToPlayer() {
  if (npcSearch) npcSearch->ScrollToSelection();
  Map* current = g_character ? g_character->map : nullptr;
  SelectMapForLocator(current ? current->m_id : -1);
  if (current) {
    map = current;
    GuideMapEntry* e = GuideMap::Instance() ? GuideMap::Instance()->FindMap(current->m_id) : nullptr;
    if (e) {
      e->width = current->m_widthPx;
      e->height = current->m_heightPx;
      ShowEntry(e);
    } else {
      FreePicture();
    }
  }
  if (g_character) CenterOn(g_character->x, g_character->y);
  if (WorldMapMenu* world = WorldMapMenu::Instance()) world->FreePreview();
}

void BigMapMenu::GoToListEntry(ComboBox* list) {
  if (!g_character || !list) return;
  if (WalkRefused()) return;
  NoteManualMove();
  // The item vector must belong to the list that was clicked, because the row value is an index
  // into it.
  const std::vector<GuideElement*>& items = list == monsterList ? monsterItems : npcItems;
  int handle = list->GetItemValue(list->selected);
  // Covers an empty list, no selection and a value beyond the copied items. Values count from 1,
  // so value 3 stands for items[2].
  if (handle <= 0 || handle > static_cast<int>(items.size())) return;
  const GuideElement* g = items[static_cast<size_t>(handle - 1)];
  ClearTargets();
  if (BlockedAt(g->x, g->y)) {
    ChatSystem::ShowSystemMessage("目的地有障碍,无法移动", 5, 0);
    return;
  }
  g_character->AutoPathTo(entry ? entry->mapId : -1, g->x, g->y, nullptr);
}

// The background, the close button, the 13 rows and the scroll bar are separate components, so
// each has to be switched. npcPanelOpen also feeds IsOverNpcPanel.
void BigMapMenu::SetNpcPanel(bool open) {
  npcPanelOpen = open ? 1 : 0;
  if (!form) return;
  for (const char* name : {"bdnpc", "npcclose"})
    if (Component* c = form->GetComponent(name)) c->SetVisible(open);
  for (int i = 1; i <= 13; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "npcname%d", i);
    if (Component* c = form->GetComponent(name)) c->SetVisible(open);
  }
  if (npcScrollBar) npcScrollBar->SetVisible(open);
}

void BigMapMenu::ScrollNpcSearch() {
  if (s_big && s_big->npcSearch) s_big->npcSearch->ScrollToSelection();
}

void BigMapMenu::UpdateNpcSearch(int mouseX, int mouseY) {
  if (s_big && s_big->npcSearch) s_big->npcSearch->Update(mouseX, mouseY);
}

// ---------------------------------------------------------------- world map

namespace {

void OnWorldClose(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  CloseForm("worldmap");
  OpenForm("bigmap");
}
void OnWorldBack(ComponentEvent* e, void* self) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<WorldMapMenu*>(self)->Back();
}
// The map number is the component's name ("12" or "12-3").
void OnWorldMapNumber(ComponentEvent* e, void* self) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  // atoi stops at the first character that is not a digit, so "12-3" opens map 12 just like "12".
  static_cast<WorldMapMenu*>(self)->ShowMap(std::atoi(e->component->name));
}

}  // namespace

WorldMapMenu* WorldMapMenu::Create() {
  if (s_instance) return s_instance;
  Form* f = FindForm("worldmap");
  if (!f) return nullptr;
  auto* w = new WorldMapMenu();
  w->form = f;
  if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnWorldClose, w);
  if (Component* c = f->GetComponent("back")) c->SetEventCallback(OnWorldBack, w);
  if (Component* c = f->GetComponent("word")) c->mouseTransparent = 1;
  char name[24];
  // Numbers without a component are skipped, so gaps are fine. "map12" is disabled, while the
  // component named "12" takes the clicks.
  for (int n = 1; n <= 499; ++n) {
    std::snprintf(name, sizeof name, "map%d", n);
    if (Component* c = f->GetComponent(name)) c->SetEnable(false);
    std::snprintf(name, sizeof name, "%d", n);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnWorldMapNumber, w);
  }
  w->ShowCountry(g_character ? g_character->country : 0);
  s_instance = w;
  return w;
}

// Shows the country's own variant of each numbered button, such as "12-3" for country 3, and hides
// the rest. Hidden variants also lose their callback. A country outside 1 to 4, such as the 0 used
// without a character, hides them all.
void WorldMapMenu::ShowCountry(int country) {
  shownCountry = country;
  char name[24];
  for (int n = 1; n <= 499; ++n)
    for (int variant = 1; variant <= 4; ++variant) {
      std::snprintf(name, sizeof name, "%d-%d", n, variant);
      Component* c = form->GetComponent(name);
      if (!c) continue;
      c->SetVisible(variant == country);
      c->SetEventCallback(variant == country ? OnWorldMapNumber : nullptr, this);
    }
}

void WorldMapMenu::Destroy() {
  if (!s_instance) return;
  // The preview goes first because FreePreview reads the instance, and the hooks go before the
  // delete because they point at it.
  s_instance->FreePreview();
  ForgetHooks(s_instance->form);
  delete s_instance;
  s_instance = nullptr;
}

void WorldMapMenu::FreePreview() {
  if (!preview) return;
  BigMapMenu* big = BigMapMenu::Instance();
  // The big map may still be showing this preview; its pointer is cleared before the memory goes.
  if (big && big->map == preview) big->map = nullptr;
  FreeMap(preview);
  preview = nullptr;
}

// Picking the character's own map shows the live one. Any other map is loaded as a preview, which
// this window owns until the next pick, a sync or Destroy. If the map is not listed or does not
// load, preview stays null and the big map opens with the picture it had.
void WorldMapMenu::ShowMap(int mapId) {
  CloseForm("worldmap");
  BigMapMenu* big = BigMapMenu::Instance();
  Map* current = g_character ? g_character->map : nullptr;
  if (current && mapId == current->m_id) {
    if (big) big->SyncToPlayer();
  } else {
    FreePreview();
    const MapListEntry* entry = g_mapList ? g_mapList->Find(mapId) : nullptr;
    if (entry && entry->dir && entry->dir[0]) {
      char path[300];
      std::snprintf(path, sizeof path, "map\\%s", entry->dir);
      preview = LoadMap(path);
    }
    if (preview) {
      // The id has to be set before big->ShowMap, which uses it to find the guide entry.
      preview->m_id = mapId;
      // Puts the camera on the middle of the map: 6400 pixels wide on a screen of 1024 gives 3200
      // - 512 = 2688.
      preview->SetCamera(preview->m_widthPx / 2 - g_screenWidth / 2, preview->m_heightPx / 2 - g_screenHeight / 2);
      BigMapMenu::ScrollNpcSearch();
      SelectMapForLocator(mapId);
      if (big && g_character) {
        big->ShowMap(preview);
        preview->AddDirtyRectScreen(0, 0, g_screenWidth, g_screenHeight);
      }
      if (big)
        big->SetScroll(big->zoom * (preview->m_widthPx / 2) / 64 - big->ViewWidth() / 2,
                       big->zoom * (preview->m_heightPx / 2) / 64 - big->ViewHeight() / 2);
    }
  }
  OpenForm("bigmap");
}

// Leaves without a choice: syncing drops any preview before the big map opens on the player's map.
void WorldMapMenu::Back() {
  CloseForm("worldmap");
  if (BigMapMenu* big = BigMapMenu::Instance()) big->SyncToPlayer();
  OpenForm("bigmap");
}
