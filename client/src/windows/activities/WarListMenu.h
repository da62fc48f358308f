// The battle's participant lists ("warlist"): one list per force, a tab
// per force, 18 name rows over a scroll bar. The server adds players
// (108/9), removes them (108/10) and places the own side's players on the
// map (108/18); the guide map draws those comrades while a battle runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BigMapMenu;
struct ComponentEvent;
struct Form;
struct ScrollBar;

class WarListMenu {
 public:
  static constexpr int kRows = 18;
  static constexpr size_t kRecordBytes = 70;  // 108/9: id, name[64], level, force index
  struct Participant {
    uint32_t id = 0;
    char name[64] = {};
    uint8_t level = 0;
    uint8_t force = 0;  // 0-based
    int32_t x = 0, y = 0;
  };

  static WarListMenu* Create();
  static void Destroy(WarListMenu* w);
  bool OnPacket(const uint8_t* frame);  // 108/9, 108/10, 108/18; always false
  void SetBattle(uint16_t battlefield);
  void Reset();
  void Update(int mouseX, int mouseY);
  void Toggle();
  void ShowTabs();
  void RefreshNames(int position);

  // For the guide map, through the HUD's battle owner: whether a battle
  // runs, the comrades drawn on a view at its origin (their names added to
  // the tooltip text when the mouse is near), whether an object id is a
  // comrade (never the hero).
  static bool IsActive();
  static void DrawComrades(const BigMapMenu* view, int originX, int originY, std::string* tooltip);
  static bool IsComrade(uint32_t id);

  Form* form = nullptr;
  ScrollBar* bar = nullptr;
  std::vector<Participant> lists[5];
  int tab = 0;
  int position = 0;
  int forceCount = 0;
  uint16_t battlefield = 0;

 private:
  // The own side's list while the hero has a valid side, else null.
  const std::vector<Participant>* OwnSide() const;
  static void OnButton(ComponentEvent* e, void* user);
  static void OnScroll(int position, void* user);
};
