// The map of the current scene: its files, the ground and walk grid, the
// objects the server announced, the camera, the repaint bookkeeping and its
// path worker.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/src/core/helpers.h"
#include "client/src/map/MapDirtyControl.h"

struct Bitmap16;
struct PtrArray;
struct TileImage;
class Barrier;
class Entironment;
class LayerSet;
class MapObj;
class MapObj_GroundItem;
class MapObj_Mob;
class MapObj_NPC;
class MapObj_Player;
class MapObj_Plot;
class MapObj_SkillEffect;
class MsgBox;
class MTFindPath;
struct GridPath;

struct RegionEntry {
  int32_t id;
  char* name;   // owned; null when empty
  char* music;  // owned; null when empty
};

// The entries of "Regoin.lst".
struct RegionList {
  PtrArray* entries = nullptr;  // RegionEntry*
  static RegionEntry* Find(const RegionList* list, int id);
};

class Map {
 public:
  // --- loading (the directory "map\%s", no trailing backslash)
  friend Map* LoadMap(const char* path);
  friend void FreeMap(Map* map);

  // --- dirty rectangles (left, top, right, bottom; right and bottom exclusive)
  void AddDirtyRect(int left, int top, int right, int bottom);
  void AddDirtyRectScreen(int left, int top, int right, int bottom);
  void AddStaticDirtyRect(int left, int top, int right, int bottom);
  void AddStaticDirtyRectScreen(int left, int top, int right, int bottom);

  // --- frame
  void SetCamera(int x, int y);
  void Update();
  // Draws into the back buffer, keeping the ground in tileCache and the
  // picture of the frame in *frameCache (made or resized as needed).
  void Draw(Bitmap16* tileCache, Bitmap16** frameCache);
  void DrawInfo();
  void DrawScreenEffects(bool front);
  // A screen effect by name at a view point, under (front false) or over the
  // interface; false when it cannot be created.
  bool AddScreenEffect(const char* name, int x, int y, bool front);
  MapObj* FindAndFollow(int kind, uint32_t id);
  // Once a frame after Update: the highlight, the cursor, the gathering hint
  // and the move markers for the mouse at (x, y) in view pixels (MouseTargetObj.cpp).
  void OnMouse(int x, int y, int unused = 0);

  // --- messages: true when a handler consumed the frame (`size` bytes readable)
  bool OnPacket(const uint8_t* frame, size_t size);
  bool OnPlayerPacket(const uint8_t* frame, size_t size);  // main 65 (mapPlayerMessages.cpp)

  // --- effects attached to an owner object, within the settings' limits
  // (effects on or from the hero are never limited); none when refused.
  MapObj_SkillEffect* CreateEffect(uint16_t id, GeoPoint start, GeoPoint dest, MapObj* owner, MapObj* target,
                                   uint32_t ownerId, int direction);
  MapObj_SkillEffect* CreateEffectByName(const char* name, GeoPoint start, GeoPoint dest, MapObj* owner,
                                         MapObj* target, uint32_t ownerId, int direction);
  static bool HasEffect(uint16_t id, const MapObj* owner);
  static bool HasEffectByName(const char* name, const MapObj* owner);
  static void RemoveMiscEffects(uint16_t id, MapObj* object);

  // --- object list, sorted by kind, then id (unsigned)
  MapObj* FindObject(int kind, uint32_t id) const;
  MapObj* FindObjectById(uint32_t id) const;  // any kind
  void AddObject(MapObj* object);
  void RemoveObject(MapObj* object);
  static MapObj_Player* CreatePlayer(Map* map, uint32_t id, int sex);
  // The debug word "addplayer": standing players with the model's look at
  // random points of the visible area.
  void AddDummyPlayers(const MapObj_Player* model, int count);
  static MapObj_Mob* CreateMonster(Map* map, uint32_t id, int typeIndex, int state, int x, int y);
  static MapObj_Mob* CreatePet(Map* map, uint32_t id, int typeIndex);
  static MapObj_NPC* CreateNpc(Map* map, uint32_t id, int listIndex);
  static MapObj_Plot* CreatePlot(Map* map, uint32_t id, int chunkType, bool pickable);
  static MapObj_GroundItem* CreateGroundItem(Map* map, uint32_t id, int templateId);
  bool IsHiddenFromView(const MapObj* object) const;
  MapObj* FindObjectOfKindAt(int kind, int x, int y) const;
  MapObj* FindObjectAt(int x, int y) const;
  MapObj* FindNearestEnemy(uint32_t excludedId) const;
  MapObj* FindNextTarget();

  // --- the creatures' messages (mapCreatureMessages.cpp)
  bool OnMonsterPacket(const uint8_t* frame, size_t size);     // main 67
  bool OnNpcPacket(const uint8_t* frame, size_t size);         // main 66
  bool OnGroundItemPacket(const uint8_t* frame, size_t size);  // main 73, subs 11 and 12
  bool OnPlotPacket(const uint8_t* frame, size_t size);        // main 91
  bool OnEffectPacket(const uint8_t* frame, size_t size);      // main 100
  bool OnStatePacket(const uint8_t* frame, size_t size);       // main 101
  bool OnCombatNumberPacket(const uint8_t* frame, size_t size);  // main 105
  bool OnRelationPacket(const uint8_t* frame, size_t size);    // main 137
  // --- pets and skill results (mapPetMessages.cpp)
  bool OnPetPacket(const uint8_t* frame, size_t size);          // main 78
  bool OnSkillResultPacket(const uint8_t* frame, size_t size);  // main 77, subs 6..8
  // The leave-the-instance box of 67/16: a confirmed box sends 67/17.
  void PollLeaveBox();

  // --- script services: the first NPC of that name (letter case ignored);
  // SetBlock closes (true) or opens the polygon "x0_y0_x1_y1_..." (up to six points).
  MapObj_NPC* GetNpcByName(const char* name) const;
  int SetBlock(bool close, const char* text);

  // --- walking: a path of pixel points from `from` to `to` (see findpath.cpp);
  // near < 0: none; direct forbids the grid search.
  static GridPath* FindPath(const Barrier* barrier, GeoPoint from, GeoPoint to, int near, bool direct,
                            const std::atomic<bool>* stop = nullptr);

  // Fields, in the record's order.
  std::string m_key;  // the directory path given to LoadMap
  MapDirtyControl m_frameDirty;
  MapDirtyControl m_tileDirty;
  int32_t m_scrollX = 0, m_scrollY = 0;
  uint8_t m_cameraMoved = 0;
  int32_t m_widthPx = 0, m_heightPx = 0;
  int32_t m_cameraX = 0, m_cameraY = 0;
  int32_t m_viewW = 0, m_viewH = 0;
  int32_t m_id = 0;
  MsgBox* m_leaveBox = nullptr;
  TileImage* m_tiles = nullptr;
  Barrier* m_barrier = nullptr;
  RegionList m_regions;
  PtrArray* m_objects = nullptr;
  PtrArray* m_nearbyItems = nullptr;
  PtrArray* m_plots = nullptr;
  PtrArray* m_drawList = nullptr;
  PtrArray* m_groundObjects = nullptr;
  PtrArray* m_insideObjects = nullptr;
  MapObj* m_followed = nullptr;
  MapObj* m_highlighted = nullptr;
  int32_t m_visibleCount = 0;
  Entironment* m_environment = nullptr;
  LayerSet* m_layers = nullptr;
  int32_t m_bannerName = -1, m_bannerHave = -1;
  uint32_t m_bannerTime = 0;
  PtrArray* m_screenEffectsBack = nullptr;
  PtrArray* m_screenEffectsFront = nullptr;
  MTFindPath* m_pathWorker = nullptr;
  int32_t m_effectCount = 0;
  int32_t m_playerDetailRequests = 0, m_otherDetailRequests = 0;
  uint32_t m_leaveArgs[3] = {};

 private:
  bool OnPlayerFieldPacket(const uint8_t* frame, size_t size);
  void OnPlayerDetails(MapObj_Player* player, const uint8_t* payload, size_t size);
  static void SendPlayerRequestTo(uint8_t main, uint8_t sub);
  Map() = default;
  ~Map() = default;
  void BuildDrawList();
  void SortDrawList();
  bool WithinEffectLimits(const MapObj* owner, const MapObj* target, GeoPoint start) const;
  MapObj_SkillEffect* StartAttached(MapObj_SkillEffect* effect, MapObj* owner, GeoPoint start);

  // Calls of AddDirtyRect so far: Draw tells by it that an object drawn
  // reported a new rectangle.
  uint32_t m_dirtyAdds = 0;
};

// Null when "Tile.til" is missing or shorter than its header says.
Map* LoadMap(const char* path);
void FreeMap(Map* map);

// The effect a plot shows when its durability changes: "HP_UP" or "HP_DOWN".
const char* PlotDurabilityEffect(int32_t before, int32_t after);

// Added once to the camera target by the next Map::Update.
void SetScreenShake(int x, int y);
