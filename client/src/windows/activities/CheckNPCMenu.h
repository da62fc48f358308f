// The two finder windows of the main HUD that walk the hero to a guide-map
// marker ("xunlu"): "checkNPC" picks a map, then one of its NPCs, from two
// drop-down lists; "checkmonster" lists the monsters of the maps open to the
// player's country by level. Neither sends or takes a message.
#pragma once
#include <cstdint>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
struct GuideElement;
struct GuideMapEntry;
struct ScrollBar;
class GuideMap;

// The highlight of a list: moved to its own first y plus the selected row's
// offset, or off the form (y = 1000) while the row is out of view. The
// first y and the row height are taken at the first draw and kept.
struct LocatorHighlight {
  bool measured = false;
  int top = 0, rowHeight = 0;
  void Place(Component* highlight, Component* firstRow, int selected, int scroll, int visibleRows);
};

class CheckNPCMenu {
 public:
  static constexpr int kRows = 7;

  static CheckNPCMenu* Create();
  static void Destroy(CheckNPCMenu* w);
  static CheckNPCMenu* Instance();  // the HUD's
  static void Toggle();
  // The big map chooses the locator's map: an index of the guide map's list, -1 none.
  static void SetSelectedMap(int index);
  void Open();
  void Close();
  void Walk();
  void Update(int mouseX = 0, int mouseY = 0);
  void SelectMap(int index);  // a click on a map row
  void SelectNpc(int index);  // a click on an NPC row
  void ShowMapList(bool show);
  void ShowNpcList(bool show);
  void PressGo();  // "xunlu"
  const std::vector<GuideElement*>* Entries() const;  // the selected map's NPCs

  bool mapListOpen = false, npcListOpen = false;
  int selectedMap = -1;
  int selectedNpc = -1;
  Form* form = nullptr;
  GuideMap* guide = nullptr;
  ScrollBar* mapBar = nullptr;
  ScrollBar* npcBar = nullptr;
  // Measured once for the whole process: a later HUD finds the highlights moved.
  static LocatorHighlight mapMark, npcMark;

 private:
  CheckNPCMenu() = default;
  GuideMapEntry* MapAt(int index) const;
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawCaption(Component* c, int formX, int formY, int alpha, void* user);
};

class CheckmonsterMenu {
 public:
  static constexpr int kRows = 14;
  static constexpr uint32_t kDoubleClickMs = 500;

  static CheckmonsterMenu* Create();
  static void Destroy(CheckmonsterMenu* w);
  static CheckmonsterMenu* Instance();  // the HUD's
  static void Toggle();
  void Open();
  void Close();
  // The monsters of every map open to the player's country, by level.
  void Refresh(GuideMap* guide);
  void Walk();
  void Update(int mouseX = 0, int mouseY = 0);
  void SelectRow(int n);  // a click on row n (1..14)
  void PressGo();         // "xunlu"
  void ClickHighlight();  // a second click within 500 ms walks

  int selected = -1;
  uint32_t deadline = 0;
  Form* form = nullptr;
  std::vector<GuideElement*> monsters;
  ScrollBar* bar = nullptr;
  static LocatorHighlight mark;

 private:
  CheckmonsterMenu() = default;
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawCaption(Component* c, int formX, int formY, int alpha, void* user);
};

// The walk both windows refuse while auto-play runs, the hero follows
// someone or a server-led route is followed ("当前不可自动寻路").
bool LocatorMayWalk();

#include "client/src/windows/activities/WarListMenu.h"
