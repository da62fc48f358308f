// The boss refresh window (form "BOSSshuaxin"): when the world's bosses come
// back to life (main 149 from the server, counted down every frame), and the
// NPCs and monsters of a chosen map, on three tabs; a double click or
// "zoudaocichu" walks the hero to the chosen row. A child of the main HUD.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
struct GuideElement;
struct GuideMapEntry;
struct ScrollBar;
class ListBox;
class PageGroup;

struct BossTimer {
  int32_t marker = 0;   // the marker's number on its map (position id % 10000)
  int32_t mapId = 0;
  uint32_t respawn = 0;  // seconds of the millisecond clock; 0 alive
};

class BOSSshuaxinMenu {
 public:
  static constexpr int kRows = 14;
  static constexpr int kMapRows = 16;

  static BOSSshuaxinMenu* Create();
  static void Destroy(BOSSshuaxinMenu* w);
  static BOSSshuaxinMenu* Instance();  // the HUD's
  // The character's chain hands every message of main 149 here.
  static bool OnPacket(const uint8_t* frame, size_t size);
  static void Toggle();
  void Open();
  void Close();
  void Update();
  void Refresh();
  void Reset();  // a line change: the timers go, both lists empty
  void SelectTab(int tab);  // as the tab group's change does
  void Search(const char* text);
  void WalkTo(int row, bool travel);  // a double click (false) or "zoudaocichu" (true)
  void HandlePacket(uint8_t sub, const uint8_t* body, size_t length);
  static const char* StatusText(uint32_t respawn, uint32_t nowSeconds, bool* alive);

  static int lastTab;

  Form* form = nullptr;
  ListBox* list = nullptr;
  ListBox* maps = nullptr;
  PageGroup* tabs = nullptr;
  ScrollBar* bar = nullptr;
  ScrollBar* mapBar = nullptr;
  std::vector<BossTimer*> timers;
  int searchPos = 0;
  std::string lastSearch;

 private:
  BOSSshuaxinMenu() = default;
  int Tab() const;
  void SetCaptions(int tab);
  const GuideMapEntry* SelectedMap() const;
  void AddMarkerRow(const GuideElement* m, const GuideMapEntry* map, int tab);
  static void OnTabChange(int tab, void* user);
  static void OnMapSelect(int row, void* user);
  static void OnDoubleClick(void* user);
  static void OnButton(ComponentEvent* e, void* user);
};
