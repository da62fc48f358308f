// The rectangles of the map to repaint, kept few: a new rectangle is
// trimmed against the listed ones, swallowed or swallowing, united with a
// heavily overlapping one or joined to an edge-aligned neighbour.
#pragma once
#include <cstdint>

struct PtrArray;

struct DirtyRect {
  int32_t left, top, right, bottom;  // right and bottom exclusive
};

struct MapDirtyControl {
  int32_t total = 0;           // area after the last ToScreen
  PtrArray* rects = nullptr;   // owned DirtyRect*
  int32_t bestOverlap = 0;

  static void Init(MapDirtyControl* c);
  // Takes the rectangle over (a heap DirtyRect from NewRect); null is ignored.
  static void Add(MapDirtyControl* c, DirtyRect* r);
  // Add(c, NewRect(...)), without the allocation when the first listed
  // rectangle holds the new one (Add drops it there at once): a frame in
  // which many objects animate inside one repainted area.
  static void AddArea(MapDirtyControl* c, int left, int top, int right, int bottom);
  // Map pixels to view pixels for a view of w x h at the camera; clipped,
  // empties dropped; a quarter of the view or more becomes the whole view.
  static void ToScreen(MapDirtyControl* c, int cameraX, int cameraY, int viewW, int viewH);
  static void Clear(MapDirtyControl* c);
  static void Destroy(MapDirtyControl* c);
  // The relation code of a listed A and a new B; 12 when either is missing.
  static int Classify(const DirtyRect* a, const DirtyRect* b);
  static DirtyRect* FindBestOverlap(MapDirtyControl* c, const DirtyRect* r);
  static void Append(MapDirtyControl* c, DirtyRect* r);

  static DirtyRect* NewRect(int left, int top, int right, int bottom);
  int Count() const;
  const DirtyRect* At(int i) const;
};
