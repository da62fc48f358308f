// The map views: one class, BigMapMenu, shows a map as its picture
// ("Data\minimap\<name>.jpg") with the guide markers, the live objects, the
// team, the script's temporary marks and the walk's destination. It serves
// the big map window (form "bigmap": zoom, right-drag, clicks that walk,
// the NPC and monster lists) and the HUD's round mini-map (form "map").
// WorldMapMenu (form "worldmap") shows any map of the list on the big map.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Bitmap16;
struct Component;
struct ComponentEvent;
struct Form;
struct InputEvent;
struct ScrollBar;
struct Sprite;
class ComboBox;
class Map;
class MapObj;
struct GuideElement;
struct GuideMapEntry;
class SearchNPCMenu;

// A mark the scripts put on the big map.
struct GuideTempMark {
  std::string name;
  int32_t x = 0, y = 0;  // map pixels
  uint8_t frame = 0;     // of "MAP_TEMPELM.spr"
};

// Which view may show its tooltip this frame: -1 none, 0 the big map, 1 the mini-map.
extern int32_t g_mapTipOwner;

// What the views read of the live NPCs: the NPC of a name on a map and its
// quest mark (0 none, 1..6); tests put their own lookups here.
struct GuideNpcAccess {
  static MapObj* (*findByName)(Map* map, const char* name);
  static int (*questMark)(const MapObj* npc);
};

class BigMapMenu {
 public:
  static constexpr int kHoverTextSize = 1024;

  // The big map window (built once by the HUD) and the mini-map's view.
  static BigMapMenu* Instance() { return s_big; }
  static BigMapMenu* Create();
  static BigMapMenu* CreateMiniView(const char* formName, const char* viewName, const char* zoomInName,
                                    const char* zoomOutName, bool interactive);
  static void Destroy(BigMapMenu* view);

  // The big map window.
  void Toggle();
  void SyncToPlayer();
  void GoToListEntry(ComboBox* list);
  void SetNpcPanel(bool open);
  static void ScrollNpcSearch();
  static void UpdateNpcSearch(int mouseX, int mouseY);

  // The view.
  void ShowMap(Map* map);
  void ShowEntry(GuideMapEntry* entry);
  void CenterOn(int x, int y);
  void SetScroll(int x, int y);
  void UpdateVisibleMarkers();
  void ZoomIn();
  void ZoomOut();
  void DrawHoverTip(int ownerId);
  void InsertPositionLink(int x, int y);
  // Map pixels to view pixels and back.
  void MapToView(int x, int y, int* vx, int* vy) const;
  void ViewToMap(int vx, int vy, int* x, int* y) const;
  int ScaledWidth() const;
  int ScaledHeight() const;
  int ViewWidth() const;
  int ViewHeight() const;
  // The shown map while it is still loaded (the current or the preview map).
  Map* LiveMap() const;

  // The script's temporary marks: one per name; the empty name removes all.
  void InsertTempMark(const char* name, int x, int y, int frame);
  void RemoveTempMark(const char* name);

  int32_t maxZoom = 4, minZoom = 1;
  uint8_t showOtherNpcs = 1;
  int32_t zoom = 4;
  Map* map = nullptr;
  uint8_t interactive = 0;
  GuideMapEntry* entry = nullptr;
  int32_t scrollX = 0, scrollY = 0;
  int32_t dragX = 0, dragY = 0;
  uint8_t dragging = 0;
  uint32_t dragStart = 0;
  Bitmap16* picture = nullptr;
  Bitmap16* mask = nullptr;
  Bitmap16* emptyPicture = nullptr;
  Form* form = nullptr;
  uint8_t isBigMap = 0;
  ScrollBar* npcScrollBar = nullptr;
  ScrollBar* monsterScrollBar = nullptr;
  uint8_t npcPanelOpen = 0;
  Component* view = nullptr;
  std::vector<GuideElement*> visibleMarkers;
  Sprite* markerSprite = nullptr;
  Sprite* tempSprite = nullptr;
  Sprite* heroSprite = nullptr;  // "MAP_POINT1.spr", animated
  SearchNPCMenu* npcSearch = nullptr;
  ComboBox* monsterList = nullptr;
  ComboBox* npcList = nullptr;
  // The markers the two lists show: an item's value is its index here plus one.
  std::vector<GuideElement*> monsterItems, npcItems;
  std::vector<GuideTempMark> tempMarks;
  char hoverText[kHoverTextSize] = {};

  // Component and form hooks.
  static void OnViewEvent(ComponentEvent* e, void* self);
  static void DrawBigView(Component* c, int formX, int formY, int alpha, void* self);
  static void DrawMiniView(Component* c, int formX, int formY, int alpha, void* self);
  static void OnFormUpdate(Form* f, int mouseX, int mouseY, void* self, InputEvent* mouseEvent);

 private:
  BigMapMenu() = default;
  ~BigMapMenu();
  void FillLists();
  void FreePicture();
  bool BlockedAt(int x, int y) const;
  void DrawGuideMarkers(int rx, int ry, int mx, int my, std::string* text);
  void DrawObjects(int rx, int ry, int mx, int my, std::string* text, bool mini, int skipMode);
  void DrawObjectMarker(const MapObj* o, int rx, int ry, bool mini);
  void DrawHero(int rx, int ry, int mx, int my, std::string* text, bool mini);
  void DrawTeamMarkers(int rx, int ry, int mx, int my, std::string* text);
  void DrawDestination(int rx, int ry, bool mini);
  void DrawIcon(int iconKind, int x, int y, int alpha);
  void FinishHover(int rx, int ry, int mx, int my, std::string* text);
  bool IsOverNpcPanel(int mx, int my) const;
  static BigMapMenu* s_big;
};

class WorldMapMenu {
 public:
  static WorldMapMenu* Instance() { return s_instance; }
  static WorldMapMenu* Create();
  static void Destroy();
  void ShowMap(int mapId);
  void Back();
  void FreePreview();
  // Only the variant buttons of the country show ("<map>-<country>").
  void ShowCountry(int country);

  Map* preview = nullptr;
  int shownCountry = 0;
  Form* form = nullptr;

 private:
  static WorldMapMenu* s_instance;
};
