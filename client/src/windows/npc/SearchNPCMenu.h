// The NPC search window (form "searchNPC") of the big map: the names of the
// current map's NPCs or monster areas, two to a row; a double click or "btgo"
// walks the hero there. The big map makes it and steps its scroll bar; the
// information window's third button toggles it.
#pragma once
#include <cstdint>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
struct GuideElement;
class ScrollBar;

class SearchNPCMenu {
 public:
  static constexpr int kCells = 28;
  static SearchNPCMenu* Create(void* owner);  // the big map's record
  static void Destroy(SearchNPCMenu* menu);
  static SearchNPCMenu* Instance();
  static void Toggle();
  void Reset();
  void SetSource(void* bigMap) { owner = bigMap; }
  void SetScrollRange();
  // Kept in step with the big map: the scroll range of the shown list.
  void ScrollToSelection() { SetScrollRange(); }
  // Its per-frame step: the first visible row follows the scroll bar.
  void Update(int mouseX, int mouseY);
  const std::vector<GuideElement*>* ShownList() const;
  void Select(int index);
  void GoToSelection();
  void ClickCell(int cell);
  void ClickType(int kind);
  // The caption cell n shows (blinking while selected).
  void RefreshCell(Component* c);

  void* owner = nullptr;
  Form* form = nullptr;
  ScrollBar* bar = nullptr;
  int firstRow = -1;
  int selected = -1;
  uint32_t deadline = 0;
  int listKind = 2;  // 0 "type1" (nothing), 1 "type2", 2 "type3"
  int drawCounter = 0;
  bool toggle = false;

 private:
  SearchNPCMenu() = default;
  static void OnCell(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
};
