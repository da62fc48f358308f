// The one record of the icon being dragged between windows (bag, warehouse,
// shortcut bar, ...). A window starts a drag with Begin, the icon follows
// the mouse once shown, and the window under the mouse decides what a drop
// does before ending the drag with Clear and ClearTarget.
#pragma once
#include <cstdint>
#include <string>

struct DragItemStart {
  int32_t sourceId = 0;  // item serial or skill id
  int32_t slot = 0;      // the source's slot or second id
  uint8_t kind = 0;      // 1, 3 item icon; 2, 4 skill icon
  uint32_t icon = 0;
  uint8_t source = 0;  // the starting window's code (1 bag, 7 warehouse, ...)
  uint8_t flagA = 0;
  int32_t extra = 0;
};

struct DragItem {
  uint8_t dragging = 0;
  int32_t slot = 0;
  int32_t sourceId = 0;
  uint8_t kind = 0;
  uint8_t flagA = 0;
  uint8_t source = 0;
  uint32_t icon = 0;
  int32_t extra = 0;
  int32_t shown = 0;
  int32_t shownExtra = 0;
  int32_t startX = 0, startY = 0;
  uint8_t markA = 255, markB = 255;
  std::string name;

  static void Init();
  // False while a drag is under way.
  static bool Begin(const DragItemStart& start);
  static void Clear();
  static void SetTarget(int32_t value);
  static void ClearTarget();
  // Per frame (the bag): the icon shows once the left button is held and
  // the mouse has left the point where the drag began.
  static bool UpdateMoved();
  // Per frame, by the in-game stage's drawing.
  static void Draw();
  // The sheet and frame of an icon number of a kind ("skilllist.spr" for
  // skills; item icons by range over the three item sheets).
  static const char* SheetOf(uint8_t kind, uint32_t icon, int* frame);
};
extern DragItem g_dragItem;
