/*
 * Keeps the single drag record and draws its icon at the mouse. Begin fills the record and notes
 * the mouse position, UpdateMoved turns shown on once the mouse has left that point, and Draw then
 * paints the icon each time it is called. Clear empties the source fields but leaves shown to
 * ClearTarget.
 */
#include "client/src/map/DragItem.h"

#include "client/src/core/InputDevice.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/interface.h"

DragItem g_dragItem;

void DragItem::Init() { g_dragItem = DragItem(); }

bool DragItem::Begin(const DragItemStart& s) {
  DragItem& d = g_dragItem;
  if (d.dragging) return false;
  d.sourceId = s.sourceId, d.slot = s.slot, d.kind = s.kind, d.icon = s.icon;
  d.source = s.source, d.flagA = s.flagA, d.extra = s.extra;
  d.dragging = 1;
  GetInputMousePos(g_mouseDevice, &d.startX, &d.startY);
  return true;
}

void DragItem::Clear() {
  DragItem& d = g_dragItem;
  d.dragging = 0, d.slot = 0, d.sourceId = 0, d.kind = 0, d.flagA = 0, d.source = 0, d.icon = 0;
}

void DragItem::SetTarget(int32_t value) { g_dragItem.shown = value; }

void DragItem::ClearTarget() { g_dragItem.shown = g_dragItem.shownExtra = 0; }

bool DragItem::UpdateMoved() {
  DragItem& d = g_dragItem;
  // A non-zero kind stands for a drag in progress here, since Clear zeroes it.
  if (!g_mouseDevice || !g_mouseDevice->IsDown(kMouseLeft) || !d.kind) return false;
  int x, y;
  GetInputMousePos(g_mouseDevice, &x, &y);
  if (x == d.startX && y == d.startY) return false;
  d.shown = 1;
  return true;
}

const char* DragItem::SheetOf(uint8_t kind, uint32_t icon, int* frame) {
  if (kind == 2 || kind == 4) {
    *frame = static_cast<int>(icon);
    return "skilllist.spr";
  }
  if (icon < 500) {
    *frame = static_cast<int>(icon);
    return "itemlist.spr";
  }
  // Each sheet restarts its frames at 0: icon 750 is frame 250 of the second sheet, icon 1200
  // frame 200 of the third.
  if (icon < 1000) {
    *frame = static_cast<int>(icon - 500);
    return "ITEMLIST2.spr";
  }
  *frame = static_cast<int>(icon - 1000);
  return "ITEMLIST3.spr";
}

void DragItem::Draw() {
  DragItem& d = g_dragItem;
  if (!d.shown || !d.sourceId) return;
  int mx, my;
  GetInputMousePos(g_mouseDevice, &mx, &my);
  int frame = 0;
  const char* sheet = SheetOf(d.kind, d.icon, &frame);
  SpriteHandle handle;
  handle.Load(sheet, false);
  SpriteResource* s = handle.Get();
  if (!s) return;
  // Centres the frame on the mouse: with a width of 32, no hot offset and the mouse at 100, x is
  // 84.
  int x = s->GetFrameHotX(frame) + mx - s->GetFrameWidth(frame) / 2;
  int y = s->GetFrameHotY(frame) + my - s->GetFrameHeight(frame) / 2;
  DrawFrameRect(x, y, x + 32, y + 32, 0, 255, true, 0);
  s->DrawFrame(frame, x, y, 256, 0);
}
