/*
 * Shows a scrolling tree of texts over a tiled background, with coloured captions and two kinds of
 * animated marks. VisibleRows flattens the open branches into a row list that painting, hit
 * testing, keys and scrolling share, with scroll_ as the index of the first row shown. Paint keeps
 * the captions in a cached layer and draws the marks on a copy of it. PaintMarks also stores where
 * each item's marks lie, which the mouse and timer handlers read afterwards. Nodes are owned by
 * items_; the other links between them are plain pointers.
 */
#include "launcher/app/SkinTreeCtrl.h"

#include <algorithm>

#include "platform/sys/clock.h"

namespace {

// Not an owner: it points at the StatusMarks object constructed last, or is null. While it is
// null, trees draw no marks and their timers do nothing.
StatusMarks* g_statusMarks = nullptr;

plat::Font TreeFont() {
  plat::Font font;
  font.family = "宋体";
  font.height = 13;
  return font;
}

void LoadAnimation(MarkAnimation* a, int mask, int frame0, int frame1) {
  LoadSkinBitmap(mask, &a->mask);
  a->frames.resize(2);
  LoadSkinBitmap(frame0, &a->frames[0]);
  LoadSkinBitmap(frame1, &a->frames[1]);
  a->count = 2;
  a->current = 0;
}

// Lays mem over the background in r: where mem is white the background
// shows, elsewhere mem (the colour bits of both).
void SkinTreeCompose(plat::Canvas& face, const plat::Canvas& mem, const plat::Canvas& back, plat::Rect r) {
  r = r.Intersect(plat::Rect{0, 0, face.width(), face.height()});
  if (r.Empty()) return;
  for (int y = r.top; y < r.bottom; ++y) {
    // mem and back are read at the face's own coordinates, so both must be at least as large as
    // the face.
    const plat::Color* m = mem.Row(y);
    const plat::Color* b = back.Row(y);
    plat::Color* f = face.Row(y);
    for (int x = r.left; x < r.right; ++x) f[x] = (m[x] == plat::kWhite ? b[x] : m[x]) & 0xFFFFFF;
  }
}

}  // namespace

void MarkAnimation::Draw(plat::Canvas& dc, int x, int y) const {
  const int w = mask.width(), h = mask.height();
  if (w <= 0 || h <= 0 || count <= 0) return;
  plat::Canvas mem(w, h);
  mem.FillPattern(plat::Rect{0, 0, w, h}, mask);
  // OR with the mask turns the mark's area white, and the AND below then lays the frame's colours
  // into it. Frame pixels that are white leave the destination as it is.
  dc.Blt(x, y, w, h, mem, 0, 0, plat::Rop::kPaint);
  mem.Fill(plat::Rect{0, 0, w, h}, plat::kWhite);
  mem.FillPattern(plat::Rect{0, 0, w, h}, frames[static_cast<size_t>(current)]);
  dc.Blt(x, y, w, h, mem, 0, 0, plat::Rop::kAnd);
}

StatusMarks::StatusMarks() : lastTick(plat::TimeGetTime()) {
  LoadAnimation(&first, 229, 228, 230);
  LoadAnimation(&second, 233, 231, 232);
  g_statusMarks = this;
}

StatusMarks::~StatusMarks() {
  // Destroying an older object must not unregister a newer one that has taken its place.
  if (g_statusMarks == this) g_statusMarks = nullptr;
}

StatusMarks* StatusMarks::Instance() { return g_statusMarks; }

void StatusMarks::Tick() {
  const uint32_t now = plat::TimeGetTime();
  // Unsigned subtraction stays right when the millisecond counter wraps: now = 150 and lastTick =
  // 0xFFFFFF9C give 250, so the frame advances.
  if (now - lastTick <= 200) return;
  for (MarkAnimation* a : {&first, &second}) {
    if (a->count > 0) a->current = (a->current + 1) % a->count;
  }
  // Set to now and not moved on by 200, so a long pause advances one frame and does not cause a
  // burst of catching up.
  lastTick = now;
}

// marks holds two decimal digits: 10 sets the first mark, 1 the second, 11 both. Without marks and
// colour nothing is stored and 0 comes back. The info is appended with no search for an earlier
// one, so call this once per item.
int CSkinTreeCtrl::SetItemInfo(HTREEITEM item, int marks, plat::Color colour) {
  if (marks == 0 && colour == 0) return 0;
  auto info = std::make_unique<TreeItemInfo>();
  info->item = item;
  info->firstMark = marks / 10 == 1;
  info->secondMark = marks % 10 == 1;
  info->colour = colour;
  infos_.Add(std::move(info));
  return 1;
}

const TreeItemInfo* CSkinTreeCtrl::InfoOf(HTREEITEM item) const {
  for (int i = 0; i < infos_.Count(); ++i) {
    if (infos_[i]->item == item) return infos_[i];
  }
  return nullptr;
}

HTREEITEM CSkinTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent) {
  auto item = std::make_unique<TreeItem>();
  item->text = text;
  item->parent = parent;
  HTREEITEM h = item.get();
  (parent ? parent->children : roots_).push_back(h);
  // Only the owning pointer moves into the vector, so h and the links in the tree stay valid when
  // items_ grows.
  items_.push_back(std::move(item));
  Invalidate();
  return h;
}

// Drops the infos of the item and its whole subtree. The nodes stay in memory and linked;
// DeleteAllItems is what frees them.
void CSkinTreeCtrl::DeleteItem(HTREEITEM item) {
  for (HTREEITEM child : item->children) DeleteItem(child);
  // The deleted item's info goes with it.
  for (int i = infos_.Count() - 1; i >= 0; --i) {
    // Walking from the back keeps the indexes still to be visited valid after a removal.
    if (infos_[i]->item == item) infos_.RemoveAt(i);
  }
}

void CSkinTreeCtrl::DeleteAllItems() {
  for (HTREEITEM root : roots_) DeleteItem(root);
  const HTREEITEM before = selected_;
  selected_ = nullptr;
  roots_.clear();
  // The callback runs before items_ is cleared, so the handler can still read the old item, but it
  // must not keep the pointer. The tree already looks empty to it.
  if (before && selChanged_) selChanged_(before, nullptr);
  items_.clear();
  extents_.clear();
  scroll_ = 0;
  Invalidate();
}

void CSkinTreeCtrl::SelectItem(HTREEITEM item) {
  if (item == selected_) return;
  const HTREEITEM before = selected_;
  selected_ = item;
  // A selected item is shown: its parents open and its row scrolls into view.
  for (HTREEITEM p = item ? item->parent : nullptr; p; p = p->parent) p->expanded = true;
  // Works only after the parents are open, because a row under a closed parent is not in
  // VisibleRows. For a null item it finds nothing and does not scroll.
  EnsureVisible(item);
  Invalidate();
  if (selChanged_) selChanged_(before, item);
}

void CSkinTreeCtrl::Expand(HTREEITEM item, bool expand) {
  if (!item || item->expanded == expand) return;
  item->expanded = expand;
  ScrollTo(scroll_);  // fewer rows may leave the end of the list short
  // Expanding and collapsing repaint the whole control.
  Invalidate();
}

// At least 1 even in a very low window, so paging always moves and the row count is usable as a
// divisor.
int CSkinTreeCtrl::RowsShown() const { return itemHeight_ > 0 ? std::max(Height() / itemHeight_, 1) : 1; }

bool CSkinTreeCtrl::HasScrollBar() const { return static_cast<int>(VisibleRows().size()) > RowsShown(); }

void CSkinTreeCtrl::ScrollTo(int row) {
  const int rows = static_cast<int>(VisibleRows().size());
  // The largest first row that still fills the window: 30 rows with 10 shown give 20, and a list
  // that fits gives 0.
  const int last = std::max(rows - RowsShown(), 0);
  const int next = std::clamp(row, 0, last);
  if (next == scroll_) return;
  scroll_ = next;
  Invalidate();
}

void CSkinTreeCtrl::EnsureVisible(HTREEITEM item) {
  const std::vector<HTREEITEM> rows = VisibleRows();
  auto it = std::find(rows.begin(), rows.end(), item);
  if (it == rows.end()) return;
  const int row = static_cast<int>(it - rows.begin());
  if (row < scroll_) ScrollTo(row);
  else if (row >= scroll_ + RowsShown()) ScrollTo(row - RowsShown() + 1);
}

plat::Rect CSkinTreeCtrl::ScrollThumb() const {
  const int rows = static_cast<int>(VisibleRows().size());
  const int shown = RowsShown();
  if (rows <= shown) return plat::Rect{};
  const int h = Height();
  const int thumb = std::max(h * shown / rows, 12);
  // The thumb travels over the height left beside it, so the last scroll position ends at the
  // bottom. With height 200 and 10 of 40 rows shown, the thumb is 50 high; scroll_ = 30 gives 150
  // * 30 / 30 = 150.
  const int top = (h - thumb) * scroll_ / std::max(rows - shown, 1);
  return plat::Rect{Width() - kScrollBarWidth, top, Width(), top + thumb};
}

void CSkinTreeCtrl::PaintScrollBar(plat::Canvas& face) const {
  const plat::Rect thumb = ScrollThumb();
  if (thumb.Empty()) return;
  face.Fill(plat::Rect{Width() - kScrollBarWidth, 0, Width(), Height()}, kScrollTrack);
  face.Fill(plat::Rect{thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.bottom - 1}, kScrollThumb);
}

bool CSkinTreeCtrl::OnKeyDown(uint32_t key) {
  constexpr uint32_t kReturn = 0x0D, kEnd = 0x23, kHome = 0x24, kUp = 0x26, kDown = 0x28;
  const std::vector<HTREEITEM> rows = VisibleRows();
  if (rows.empty()) return false;
  auto it = std::find(rows.begin(), rows.end(), selected_);
  // -1 stands for no selection or one hidden under a closed parent; Up and Down then both go to
  // the first row.
  const int at = it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
  const int lastRow = static_cast<int>(rows.size()) - 1;
  switch (key) {
    case kUp: SelectItem(rows[static_cast<size_t>(at <= 0 ? 0 : at - 1)]); return true;
    case kDown: SelectItem(rows[static_cast<size_t>(at < 0 ? 0 : std::min(at + 1, lastRow))]); return true;
    case kHome: SelectItem(rows.front()); return true;
    case kEnd: SelectItem(rows.back()); return true;
    case kReturn:
      if (!ItemHasChildren(selected_)) return false;
      Expand(selected_, !selected_->expanded);
      return true;
    default: return false;
  }
}

// Parents come before their children. A closed item adds itself but nothing below it, and the
// expanded flags of its descendants are kept for when it opens again.
void CSkinTreeCtrl::Flatten(HTREEITEM item, std::vector<HTREEITEM>* out) const {
  out->push_back(item);
  if (!item->expanded) return;
  for (HTREEITEM child : item->children) Flatten(child, out);
}

std::vector<HTREEITEM> CSkinTreeCtrl::VisibleRows() const {
  std::vector<HTREEITEM> rows;
  for (HTREEITEM root : roots_) Flatten(root, &rows);
  return rows;
}

int CSkinTreeCtrl::Level(HTREEITEM item) const {
  int level = 0;
  for (HTREEITEM p = item->parent; p; p = p->parent) ++level;
  return level;
}

bool CSkinTreeCtrl::GetItemRect(HTREEITEM item, plat::Rect* r) const {
  const std::vector<HTREEITEM> rows = VisibleRows();
  auto it = std::find(rows.begin(), rows.end(), item);
  if (it == rows.end()) return false;
  const int row = static_cast<int>(it - rows.begin()) - scroll_;
  const int top = row * itemHeight_;
  // Rows partly inside still count. With height 50 and rows of 20, the third row spans 40 to 60
  // and is painted, although RowsShown is 2.
  if (top + itemHeight_ <= 0 || top >= Height()) return false;
  int tw = 0, th = 0;
  Extent(item->text, &tw, &th);
  const int left = 3 + Level(item) * kIndent;
  *r = plat::Rect{left, top, left + tw + 4, top + itemHeight_};
  return true;
}

HTREEITEM CSkinTreeCtrl::HitItem(int x, int y) const {
  const std::vector<HTREEITEM> rows = VisibleRows();
  // A negative y must be refused here: -5 / 20 is 0 in C++ and would hit the first shown row. x is
  // not looked at, so the full width of a row selects it.
  if (y < 0 || itemHeight_ <= 0) return nullptr;
  const size_t row = static_cast<size_t>(y / itemHeight_ + scroll_);
  return row < rows.size() ? rows[row] : nullptr;
}

void CSkinTreeCtrl::PaintDefault(plat::Canvas& mem) const {
  mem.Fill(plat::Rect{0, 0, mem.width(), mem.height()}, plat::kWhite);
  const plat::Font font = TreeFont();
  for (HTREEITEM item : VisibleRows()) {
    plat::Rect r;
    if (!GetItemRect(item, &r)) continue;
    int tw = 0, th = 0;
    Extent(item->text, &tw, &th);
    const int ty = r.top + (r.Height() - th) / 2;
    if (item == selected_) {
      mem.Fill(r, kSelectedBack);
      plat::TextOut(mem, r.left + 2, ty, item->text, kSelectedText, font);
    } else {
      plat::TextOut(mem, r.left + 2, ty, item->text, kNormalText, font);
    }
  }
}

void CSkinTreeCtrl::PaintOutlined(plat::Canvas& mem) const {
  const plat::Font font = TreeFont();
  for (int n = 0; n < infos_.Count(); ++n) {
    const TreeItemInfo* info = infos_[n];
    plat::Rect r;
    if (!GetItemRect(info->item, &r)) continue;
    for (int i = 0; i < 3; ++i) {
      // Nine black copies at offsets 0 to 2 lie under one coloured copy at offset 1, 1, which
      // leaves a one-pixel outline all round. Only items with an info get this, on top of the text
      // from PaintDefault.
      for (int j = 0; j < 3; ++j) plat::TextOut(mem, r.left + 2 + i, r.top + 1 + j, info->item->text, plat::kBlack, font);
    }
    const bool selected = info->item == selected_;
    // Colour 0 means the item has no colour of its own, and the selected item's own colour gives
    // way too.
    plat::TextOut(mem, r.left + 3, r.top + 2, info->item->text, selected || info->colour == 0 ? kSelectedText : info->colour,
                  font);
  }
}

void CSkinTreeCtrl::Extent(const std::string& text, int* width, int* height) const {
  // Sizes are cached by text alone, which holds because TreeFont always gives the same font; a
  // font that varied would have to be part of the key.
  auto found = extents_.find(text);
  if (found == extents_.end()) {
    int tw = 0, th = 0;
    plat::TextExtent(text, TreeFont(), &tw, &th);
    found = extents_.emplace(text, std::make_pair(tw, th)).first;
  }
  *width = found->second.first;
  *height = found->second.second;
}

void CSkinTreeCtrl::PaintMarks(plat::Canvas& mem, std::vector<plat::Rect>* drawn) {
  StatusMarks* marks = StatusMarks::Instance();
  for (int n = 0; n < infos_.Count(); ++n) {
    TreeItemInfo* info = infos_[n];
    plat::Rect r;
    if (!GetItemRect(info->item, &r)) continue;
    int x = r.right + 3;
    int bottom = r.top;
    if (marks && info->firstMark) {
      marks->first.Draw(mem, x, r.top);
      if (drawn) drawn->push_back(plat::Rect{x, r.top, x + marks->first.Width(), r.top + marks->first.Height()});
      x += marks->first.Width();
      bottom = r.top + marks->first.Height();
    }
    if (marks && info->secondMark) {
      if (info->firstMark) x += 3;
      marks->second.Draw(mem, x, r.top);
      if (drawn) drawn->push_back(plat::Rect{x, r.top, x + marks->second.Width(), r.top + marks->second.Height()});
      x += marks->second.Width();
      bottom = r.top + marks->second.Height();
    }
    // The rectangle spans both marks and the gap. With r.right = 100 and marks 16 wide, the first
    // covers 103 to 119, the second 122 to 138, and the stored range is 103 to 138. With no mark
    // drawn it is empty.
    info->marks = plat::Rect{r.right + 3, r.top, x, bottom};
    info->marksValid = 1;
  }
}

// Packs what the caption layer depends on into one byte string, which Paint compares with the last
// one. Anything new that alters the captions must be added here, or the old layer stays on screen.
// The marks are left out because they are drawn outside that layer.
std::string CSkinTreeCtrl::CaptionKey(int width, int height) const {
  std::string key;
  auto add = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
  const int head[] = {width, height, scroll_, itemHeight_};
  add(head, sizeof head);
  add(&selected_, sizeof selected_);
  for (HTREEITEM item : VisibleRows()) {
    plat::Rect r;
    if (!GetItemRect(item, &r)) continue;
    add(&item, sizeof item);
    add(&r, sizeof r);
    key += item->text;
    // The terminator keeps a text from running into the bytes of the next item, which could make
    // two different lists look alike.
    key += '\0';
  }
  for (int n = 0; n < infos_.Count(); ++n) {
    const TreeItemInfo* info = infos_[n];
    add(&info->item, sizeof info->item);
    add(&info->colour, sizeof info->colour);
  }
  return key;
}

void CSkinTreeCtrl::Paint(plat::Canvas& face) {
  const int w = face.width(), h = face.height();
  std::string key = CaptionKey(w, h);
  bool captionsChanged = false;
  if (captions_.width() != w || captions_.height() != h || key != captionKey_) {
    captions_.Reset(w, h);
    PaintDefault(captions_);
    PaintOutlined(captions_);
    captionKey_ = std::move(key);
    captionsChanged = true;
  }
  const plat::Rect all{0, 0, w, h};
  // A copy, so the marks drawn below never get into the cached captions.
  plat::Canvas mem = captions_;
  if (background_.empty()) {
    // No background to tile: the face keeps what lay below where the
    // captions are white.
    PaintMarks(mem);
    plat::Canvas mask = mem.MakeMask(plat::kWhite);
    mask.Invert();
    // Makes the white parts of the captions black, so the final OR adds nothing there. The mask is
    // then turned back to black out the face under the text. A white pixel ends as face | 0, a
    // text pixel as 0 | text.
    mem.Blt(0, 0, w, h, mask, 0, 0, plat::Rop::kAnd);
    mask.Invert();
    face.Blt(0, 0, w, h, mask, 0, 0, plat::Rop::kAnd);
    face.Blt(0, 0, w, h, mem, 0, 0, plat::Rop::kPaint);
  } else {
    // The caption key knows nothing of the background, so its version is compared separately;
    // without that a new background would not show until a caption changed.
    if (captionsChanged || composedVersion_ != backgroundVersion_ || composed_.width() != w ||
        composed_.height() != h) {
      tiled_.Reset(w, h);
      tiled_.FillPattern(all, background_);
      composed_.Reset(w, h);
      SkinTreeCompose(composed_, captions_, tiled_, all);
      composedVersion_ = backgroundVersion_;
    }
    // The marks lie over the captions; only their rectangles differ from
    // the composed face.
    std::vector<plat::Rect> drawn;
    PaintMarks(mem, &drawn);
    face.Blt(0, 0, w, h, composed_, 0, 0, plat::Rop::kCopy);
    for (const plat::Rect& r : drawn) SkinTreeCompose(face, mem, tiled_, r);
  }
  PaintScrollBar(face);
  // The first paint starts the animation timer, and timer_ keeps later paints from starting it
  // again.
  if (timer_ == 0) {
    timer_ = 1;
    SetTimer(1, 500);
  }
}

void CSkinTreeCtrl::OnMouse(uint32_t message, int x, int y, int delta) {
  switch (message) {
    case plat::kSkinMouseMove: {
      hover_ = 0;
      for (int i = 0; i < infos_.Count(); ++i) {
        const TreeItemInfo* info = infos_[i];
        const plat::Rect& m = info->marks;
        // The edges are excluded, so the empty rectangle of an item without marks can never match.
        if (info->marksValid && x > m.left && x < m.right && y > m.top && y < m.bottom) hover_ = 1;
      }
      break;
    }
    case plat::kSkinLButtonDown: {
      const plat::Rect thumb = ScrollThumb();
      // The thumb is empty when all rows fit, and clicks at the right edge then select items. A
      // click on the thumb itself falls through both tests and scrolls nothing.
      if (!thumb.Empty() && x >= thumb.left) {
        // The bar: a page up above the thumb, a page down below it.
        if (y < thumb.top) ScrollTo(scroll_ - RowsShown());
        if (y >= thumb.bottom) ScrollTo(scroll_ + RowsShown());
        break;
      }
      if (HTREEITEM item = HitItem(x, y)) SelectItem(item);
      break;
    }
    case plat::kSkinMouseWheel:
      // One wheel notch is 120, so each notch moves one row, upwards for a positive delta. Smaller
      // deltas divide to 0 and do not scroll.
      ScrollTo(scroll_ - delta / 120);
      break;
    case plat::kSkinMouseLeave:
      hover_ = 0;
      break;
  }
}

void CSkinTreeCtrl::OnTimer(uint32_t id) {
  // The marks animate; a repaint is due only where a shown mark changed frame.
  StatusMarks* marks = StatusMarks::Instance();
  if (!marks) return;
  bool shown = false;
  for (int i = 0; i < infos_.Count() && !shown; ++i) {
    plat::Rect r;
    shown = GetItemRect(infos_[i]->item, &r);
  }
  if (!shown) return;
  // Tick does nothing until more than 200 ms have passed, so the frames are compared before and
  // after to see whether a repaint is needed.
  const int first = marks->first.current, second = marks->second.current;
  marks->Tick();
  const bool firstChanged = marks->first.current != first, secondChanged = marks->second.current != second;
  if (!firstChanged && !secondChanged) return;
  for (int i = 0; i < infos_.Count(); ++i) {
    const TreeItemInfo* info = infos_[i];
    plat::Rect r;
    if (!info->marksValid || !GetItemRect(info->item, &r)) continue;
    // Repaints just the rectangle stored by the last PaintMarks, and only if a mark this item
    // shows has changed. marksValid guards against an info that has not been painted yet.
    if ((info->firstMark && firstChanged) || (info->secondMark && secondChanged)) InvalidateLocal(info->marks);
  }
}
