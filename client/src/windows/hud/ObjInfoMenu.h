// The target frame (form "monster"): the portrait, name, level, bars,
// relation box and state icons of what the player has selected on the map,
// the coloured ring drawn under it and the player menu opened on another
// player's portrait. The map objects drive it: the targeted object keeps a
// pointer to the frame, moves the ring every frame and draws it under
// itself.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/render/sprCache.h"

class MapObj;
class ContextMenu;
struct ActionPlayer;
struct Component;
struct ComponentEvent;
struct Form;
struct ProgressBar;

class TargetRing {
 public:
  TargetRing();
  ~TargetRing();
  void SetColour(int colour);  // 0 red, 1 green, 2 yellow
  void Start();
  void Stop();
  void Update(int x, int y);  // map position of the target
  void Draw(int x, int y);    // screen position of the target

  ActionPlayer* current = nullptr;
  SpriteHandle sprite;
  ActionPlayer* players[3] = {};
  uint32_t startTime = 0;
  uint8_t active = 0;
  int32_t lastFrame = -1;
  int32_t lastX = -1, lastY = -1;
  int32_t rect[4] = {};
  uint8_t colour = 2;

 private:
  void Repaint();
};

class ObjInfoMenu {
 public:
  static constexpr size_t kPetRecordSize = 376;

  // Made when the game stage starts, freed when it ends; Instance() gives a
  // bare frame (no form) outside the game so the map objects never hold null.
  static ObjInfoMenu* Create();
  static void Destroy();
  static ObjInfoMenu* Instance();
  static void Free() { Destroy(); }
  // The hot keys: whether a target is shown; selects an object or none.
  static bool IsOpen();
  static void Select(void* object);
  // The answer to a pet query (64/134): a record is stored only while a
  // target is shown and only when the payload holds a whole record.
  static void TakePetRecord(const uint8_t* payload, size_t size);

  void SetTarget(MapObj* object);
  void SetPetRecord(const uint8_t* record);
  void RefreshStateIcons();
  void UpdateRing(int x, int y) { ring.Update(x, y); }
  void DrawRing(int x, int y) {
    if (ring.active) ring.Draw(x, y);
  }
  void SetRingColour(int colour) { ring.SetColour(colour); }
  void SetLevelText(int level, uint8_t country);

  MapObj* target = nullptr;
  Form* form = nullptr;
  Component* levelText = nullptr;
  Component* nameText = nullptr;
  Component* badgeB = nullptr;
  Component* badgeJ = nullptr;
  Component* viewButton = nullptr;
  ProgressBar* hpBar = nullptr;
  ProgressBar* mpBar = nullptr;
  ContextMenu* contextMenu = nullptr;
  uint8_t* petRecord = nullptr;
  // Writes a pet record's description (the pet windows' tooltip; set by the
  // HUD's owner).
  static void (*describePet)(const uint8_t* record, char* text, size_t size);
  TargetRing ring;
  // The bars read these: the target's values as the toolkit wants them.
  uint32_t hp = 0, maxHp = 0, mp = 0, maxMp = 0;

  static void DrawPortrait(Component* c, int formX, int formY, int alpha, void* user);
  static void OnPortraitEvent(ComponentEvent* e, void* user);
  static bool DrawPetTip(Component* c, int x, int y, int alpha, void* user);
  static void DrawRelationBox(Component* c, int formX, int formY, int alpha, void* user);
  static void OnViewClick(ComponentEvent* e, void* user);

 private:
  void BindBars();
};
