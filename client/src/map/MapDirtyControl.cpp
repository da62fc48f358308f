/*
 * Keeps a short list of rectangles to repaint. Add compares a new rectangle with the listed ones
 * through Classify, trims, drops or unites accordingly, and leaves the rest to Append, which joins
 * it to a neighbour or stores it. ToScreen rewrites the same list from map to view pixels in
 * place. It must therefore run once after a frame's additions, and the list must be cleared before
 * map rectangles are added again.
 */
#include "client/src/map/MapDirtyControl.h"

#include <algorithm>

#include "client/src/core/PtrArray.h"

namespace {

// Widened before multiplying, since 50000 x 50000 does not fit in 32 bits.
int64_t Area(const DirtyRect& r) { return static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top); }

bool SpansVertically(const DirtyRect& a, const DirtyRect& b) { return a.top <= b.top && a.bottom >= b.bottom; }
bool SpansHorizontally(const DirtyRect& a, const DirtyRect& b) { return a.left <= b.left && a.right >= b.right; }

DirtyRect* RectAt(PtrArray* list, int i) { return static_cast<DirtyRect*>(list->items[i]); }

}  // namespace

DirtyRect* MapDirtyControl::NewRect(int left, int top, int right, int bottom) {
  return new DirtyRect{left, top, right, bottom};
}

int MapDirtyControl::Count() const { return rects ? rects->count : 0; }
const DirtyRect* MapDirtyControl::At(int i) const { return static_cast<const DirtyRect*>(rects->items[i]); }

void MapDirtyControl::Init(MapDirtyControl* c) {
  c->rects = PtrArray::Create();
  c->total = 0;
  c->bestOverlap = 0;
}

// Codes 0 to 4 mean that A spans B along one axis: 0 is A holding B, and 1, 2, 3 and 4 are B
// sticking out at the left, right, top and bottom. Codes 6 to 10 are the same with A and B
// exchanged. Everything else is 12: apart, merely touching, crossing, or overlapping at a corner.
// For A = 0..10 x 0..10 and B = 5..15 x 2..8 the code is 2, and Add cuts B to 10..15.
int MapDirtyControl::Classify(const DirtyRect* pa, const DirtyRect* pb) {
  if (!pa || !pb) return 12;
  const DirtyRect &a = *pa, &b = *pb;
  if (SpansVertically(a, b)) {
    if (b.left < a.left && a.left < b.right && b.right <= a.right) return 1;
    if (SpansHorizontally(a, b)) return 0;
    if (a.left <= b.left && b.left < a.right && a.right < b.right) return 2;
  }
  if (SpansVertically(b, a)) {
    if (a.left < b.left && b.left < a.right && a.right <= b.right) return 7;
    if (SpansHorizontally(b, a)) return 6;
    if (b.left <= a.left && a.left < b.right && b.right < a.right) return 8;
  }
  if (SpansHorizontally(a, b)) {
    if (b.top < a.top && a.top < b.bottom && b.bottom <= a.bottom) return 3;
    if (a.top <= b.top && b.top < a.bottom && a.bottom < b.bottom) return 4;
  }
  if (SpansHorizontally(b, a)) {
    if (a.top < b.top && b.top < a.bottom && a.bottom <= b.bottom) return 9;
    if (b.top <= a.top && a.top < b.bottom && b.bottom < a.bottom) return 10;
  }
  return 12;
}

DirtyRect* MapDirtyControl::FindBestOverlap(MapDirtyControl* c, const DirtyRect* r) {
  DirtyRect* best = nullptr;
  int64_t bestArea = 0;
  for (int i = 0; i < c->rects->count; ++i) {
    DirtyRect* a = RectAt(c->rects, i);
    int w = std::min(a->right, r->right) - std::max(a->left, r->left);
    int h = std::min(a->bottom, r->bottom) - std::max(a->top, r->top);
    // Rectangles that only touch have a width or height of 0 here and do not count as overlapping.
    if (w <= 0 || h <= 0) continue;
    int64_t area = static_cast<int64_t>(w) * h;
    if (area > bestArea) {
      bestArea = area;
      best = a;
    }
  }
  // Add reads the area from this field as a second result, so it belongs to the latest search
  // only.
  c->bestOverlap = static_cast<int32_t>(bestArea);
  return best;
}

void MapDirtyControl::Add(MapDirtyControl* c, DirtyRect* b) {
  if (!b) return;
  if (!c->rects) Init(c);
  PtrArray* list = c->rects;
  // The best overlap depends on B and the list alone, not on the rectangle
  // being examined: it is searched again only after one of them changed (a
  // trim, a removal, a union). A new rectangle overlapping nothing is then
  // one scan of the list, not one per listed rectangle.
  bool bestKnown = false;
  DirtyRect* best = nullptr;
  for (int i = 0; i < list->count;) {
    DirtyRect* a = RectAt(list, i);
    const int relation = Classify(a, b);
    if (relation != 12) bestKnown = false;
    switch (relation) {
      case 0:
        delete b;
        return;
      // Codes 1 to 4 cut the new rectangle and 7 to 10 the listed one. The strip cut off stays
      // covered by the other rectangle, so no area is lost from the repaint.
      case 1: b->right = a->left; break;
      case 2: b->left = a->right; break;
      case 3: b->bottom = a->top; break;
      case 4: b->top = a->bottom; break;
      case 7: a->right = b->left; break;
      case 8: a->left = b->right; break;
      case 9: a->bottom = b->top; break;
      case 10: a->top = b->bottom; break;
      case 6:
        PtrArray::RemoveAt(list, i);
        delete a;
        // The index stays put because the next rectangle has moved into this slot.
        continue;
      default: {
        if (!bestKnown) {
          best = FindBestOverlap(c, b);
          bestKnown = true;
        }
        if (best) {
          DirtyRect u{std::min(best->left, b->left), std::min(best->top, b->top), std::max(best->right, b->right),
                      std::max(best->bottom, b->bottom)};
          int64_t overlap = c->bestOverlap;
          // The left side is the area of the union that neither rectangle needs. With best 0..10
          // and B 2..12 on both axes it is 144 + 64 - 100 - 100 = 8, below 4 * 64, so they unite.
          // With B at 8..18 it is 324 + 4 - 200 = 128, not below 16, so both stay.
          if (Area(u) + overlap - Area(*best) - Area(*b) < 4 * overlap) {
            *b = u;
            PtrArray::Remove(list, best);
            delete best;
            bestKnown = false;
            continue;
          }
        }
        break;
      }
    }
    ++i;
  }
  Append(c, b);
}

void MapDirtyControl::AddArea(MapDirtyControl* c, int left, int top, int right, int bottom) {
  if (c->rects && c->rects->count > 0) {
    // Only the first entry can give this shortcut: before reaching a later one, Add may already
    // have trimmed or united something.
    const DirtyRect& first = *RectAt(c->rects, 0);
    const DirtyRect r{left, top, right, bottom};
    if (SpansVertically(first, r) && SpansHorizontally(first, r)) return;
  }
  Add(c, NewRect(left, top, right, bottom));
}

void MapDirtyControl::Append(MapDirtyControl* c, DirtyRect* b) {
  if (!c->rects) Init(c);
  PtrArray* list = c->rects;
  for (int i = 0; i < list->count; ++i) {
    DirtyRect* r = RectAt(list, i);
    // Joins need equal edges on one axis and a gap of at most 10 pixels on the other, and the gap
    // is then repainted too: 0..100 x 0..20 and 0..100 x 28..40 become 0..100 x 0..40.
    bool vertical = r->left == b->left && r->right == b->right &&
                    ((b->top >= r->bottom && b->top - r->bottom <= 10) || (r->top >= b->bottom && r->top - b->bottom <= 10));
    bool horizontal = r->top == b->top && r->bottom == b->bottom &&
                      ((b->left >= r->right && b->left - r->right <= 10) || (r->left >= b->right && r->left - b->right <= 10));
    if (vertical || horizontal) {
      r->left = std::min(r->left, b->left);
      r->top = std::min(r->top, b->top);
      r->right = std::max(r->right, b->right);
      r->bottom = std::max(r->bottom, b->bottom);
      delete b;
      return;
    }
  }
  PtrArray::Add(list, b);
}

void MapDirtyControl::ToScreen(MapDirtyControl* c, int cameraX, int cameraY, int viewW, int viewH) {
  if (!c->rects) Init(c);
  PtrArray* list = c->rects;
  int64_t total = 0;
  for (int i = 0; i < list->count;) {
    DirtyRect* r = RectAt(list, i);
    r->left = std::max(r->left - cameraX, 0);
    r->top = std::max(r->top - cameraY, 0);
    r->right = std::min(r->right - cameraX, viewW);
    r->bottom = std::min(r->bottom - cameraY, viewH);
    // Clamping turns a rectangle outside the view inside out: with the camera at 100, 50..90
    // becomes 0..-10 and is dropped.
    if (r->right <= r->left || r->bottom <= r->top) {
      PtrArray::RemoveAt(list, i);
      delete r;
      continue;
    }
    // Where rectangles still overlap, the shared area is counted more than once.
    total += Area(*r);
    ++i;
  }
  c->total = static_cast<int32_t>(total);
  // For a view of 800 x 600 the limit is 120000 pixels. The field total keeps the sum from before
  // the replacement.
  if (list->count > 0 && total >= static_cast<int64_t>(viewW) * viewH / 4) {
    Clear(c);
    PtrArray::Add(list, NewRect(0, 0, viewW, viewH));
  }
}

void MapDirtyControl::Clear(MapDirtyControl* c) {
  if (!c->rects) return;
  for (int i = 0; i < c->rects->count; ++i) delete RectAt(c->rects, i);
  PtrArray::Clear(c->rects);
}

void MapDirtyControl::Destroy(MapDirtyControl* c) {
  Clear(c);
  PtrArray::Free(c->rects);
  // With the pointer null, a later Add or ToScreen creates the list afresh.
  c->rects = nullptr;
}
