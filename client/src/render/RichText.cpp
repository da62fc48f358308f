/*
 * Keeps rich text as a list of text, link, object and break items, wraps it into lines, draws the
 * visible ones and tracks the mouse over links. Adding only queues items at insertIndex; Layout
 * later measures those from laidCount on, and Draw and HitTest both call it first. Draw also
 * stores the origin that HitTest needs to place the mouse. HitTest marks links as hovered or held;
 * the next Draw shades and unmarks the hovered ones in view, and FinishHover reports a held one.
 */
#include "client/src/render/RichText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/render/Primitives.h"

namespace {

// Must stay below kLineCap, because Layout reads the line at this index as soon as the cap is
// exceeded.
constexpr int kDropFromLine = 50;

// The text comes from malloc or realloc and the item from new, so each needs its own way of
// release.
void FreeItem(RichTextItem* item) {
  std::free(item->text);
  delete item;
}

// The first byte is the low one: 0x81 0x40 becomes 0x4081. The casts keep bytes above 0x7F from
// turning negative where char is signed.
int CodeAt(const char* p, int length) {
  if (length == 2) return static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8);
  return static_cast<uint8_t>(p[0]);
}

}  // namespace

// Returns 0 at the terminator. A lead byte with nothing after it counts as one byte, so a scan
// that advances by this length cannot step over the end of the text.
int RichTextCodeLength(const char* p) {
  uint8_t c = static_cast<uint8_t>(p[0]);
  if (!c) return 0;
  if ((c == 0x04 || (c >= 0x81 && c <= 0xFE)) && p[1]) return 2;
  return 1;
}

// ---- RichTextLayout -----------------------------------------------------

RichTextLayout::~RichTextLayout() { Clear(); }

void RichTextLayout::Clear() {
  for (RichTextItem* item : items) FreeItem(item);
  items.clear();
  lines.clear();
  insertIndex = laidCount = firstVisible = endItem = endByte = 0;
}

// Takes ownership of the item. A text item that follows another text item is joined to it and
// freed at once, so callers must not touch the item afterwards. Links are not joined, since each
// carries its own object and hover state.
void RichTextLayout::InsertItem(RichTextItem* item) {
  // Items from the insertion point on will shift, so their layout no longer counts.
  if (laidCount > insertIndex) laidCount = insertIndex;
  if (item->kind == RichTextItem::kText && insertIndex > 0 && items[insertIndex - 1]->kind == RichTextItem::kText) {
    RichTextItem* previous = items[insertIndex - 1];
    size_t a = std::strlen(previous->text), b = std::strlen(item->text);
    previous->text = static_cast<char*>(std::realloc(previous->text, a + b + 1));
    std::memcpy(previous->text + a, item->text, b + 1);
    FreeItem(item);
    // The longer text has to be measured again: with insertIndex = 3 and laidCount = 3, laidCount
    // drops to 2, the index of the joined item.
    if (laidCount > insertIndex - 1) laidCount = insertIndex - 1;
    return;
  }
  items.insert(items.begin() + insertIndex, item);
  ++insertIndex;
}

void RichTextLayout::AddText(int value, intptr_t object, const char* text, int length) {
  // A newline at the very end becomes a break item, so "abc\n" gives the text "abc" and a break,
  // and "\n" alone only a break. After 0x04 the newline byte is the second half of a two-byte code
  // and stays in the text. Newlines further inside are not split off.
  bool lineBreak = length > 0 && text[length - 1] == '\n' && !(length > 1 && text[length - 2] == 0x04);
  if (lineBreak) --length;
  if (length > 0) {
    auto* item = new RichTextItem();
    item->text = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(item->text, text, length);
    item->text[length] = '\0';
    item->kind = object ? RichTextItem::kLink : RichTextItem::kText;
    item->object = object;
    item->value = value;
    InsertItem(item);
  }
  if (lineBreak) {
    auto* item = new RichTextItem();
    item->kind = RichTextItem::kBreak;
    InsertItem(item);
  }
}

// Without data the text goes in as plain text. Otherwise the item keeps its own copy of the data,
// so the caller's buffer may go away after the call.
void RichTextLayout::AddLink(int value, const char* text, int length, const char* data, size_t dataSize) {
  if (!data || dataSize == 0) {
    AddText(value, 0, text, length);
    return;
  }
  if (length <= 0) return;
  auto* item = new RichTextItem();
  item->text = static_cast<char*>(std::malloc(length + 1));
  std::memcpy(item->text, text, length);
  item->text[length] = '\0';
  item->kind = RichTextItem::kLink;
  item->linkData.assign(data, dataSize);
  // Points into the item's own string, so it must be taken after the assign. It stays valid while
  // the item lives, because the list holds pointers and its growth does not move items.
  item->object = reinterpret_cast<intptr_t>(item->linkData.c_str());
  item->value = value;
  InsertItem(item);
}

// Formats into a buffer of `size` bytes (longer texts are cut) and adds it.
static void AddFormatted(RichTextLayout& layout, int value, intptr_t object, char* text, int size, const char* format,
                  va_list args) {
  int n = std::vsnprintf(text, size, format, args);
  // vsnprintf returns the length the full text would have had, or a negative value on failure.
  // With size = 1024 a text of 3000 bytes gives n = 1023, and a failure gives 0, which adds
  // nothing.
  n = std::clamp(n, 0, size - 1);
  layout.AddText(value, object, text, static_cast<int>(strnlen(text, n)));
}

void RichTextLayout::AddTextF(int value, intptr_t object, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  AddFormatted(*this, value, object, text, sizeof text, format, args);
  va_end(args);
}

void RichTextLayout::AddItem(int value, intptr_t object, bool lineBreak) {
  auto* item = new RichTextItem();
  // With no object the item is itself the break, so lineBreak adds a second item only after an
  // object.
  item->kind = object ? RichTextItem::kObject : RichTextItem::kBreak;
  item->object = object;
  item->value = value;
  InsertItem(item);
  if (lineBreak && object) {
    auto* br = new RichTextItem();
    br->kind = RichTextItem::kBreak;
    InsertItem(br);
  }
}

// ---- RichTextBox --------------------------------------------------------

void RichTextBox::Setup(int mode, int width, int height, RichTextOps* textOps, RichTextOps* objectOps) {
  mode_ = mode;
  width_ = width;
  height_ = height;
  enabled_ = textOps != nullptr;
  if (enabled_) {
    textOps_ = textOps;
    objectOps_ = objectOps;
  }
}

// Links receive these values when they are laid out, not here, so a link already measured keeps
// its old handlers until it is laid out again.
void RichTextBox::SetLinkHandlers(const RichTextLinkHandlers* table, intptr_t value1, intptr_t value2) {
  handlers_ = table;
  handlerValue1_ = value1;
  handlerValue2_ = value2;
}

void RichTextBox::AddTextF(int value, intptr_t object, const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  AddFormatted(layout_, value, object, text, sizeof text, format, args);
  va_end(args);
}

void RichTextBox::Clear() {
  layout_.Clear();
  laidOut_ = false;
}

int RichTextBox::ReferenceHeight() const { return textOps_ ? textOps_->Height('1') : 0; }

// Needs at least one line, and the height of the last one must be final, since the new y is built
// on it. The push_back may move the lines, so last must not be read after it.
int RichTextBox::NewLine(int startItem, int startByte) {
  RichTextLine line;
  const RichTextLine& last = layout_.lines.back();
  line.y = static_cast<int16_t>(last.y + last.height);
  line.startItem = startItem;
  line.startByte = startByte;
  layout_.lines.push_back(line);
  return static_cast<int>(layout_.lines.size()) - 1;
}

void RichTextBox::Layout() {
  if (!enabled_ || mode_ != 1) return;
  auto& lines = layout_.lines;
  // Past 100 lines the oldest paragraphs go: everything up to the first
  // line break at or after the item where line 50 begins.
  if (static_cast<int>(lines.size()) > kLineCap) {
    int from = lines[kDropFromLine].startItem;
    int cut = -1;
    for (int i = from; i < static_cast<int>(layout_.items.size()); ++i)
      if (layout_.items[i]->kind == RichTextItem::kBreak) {
        cut = i;
        break;
      }
    if (cut >= 0) DropThrough(cut);
  }
  // Only items added or changed since the previous call are measured, which keeps repeated calls
  // from Draw and HitTest cheap.
  if (layout_.laidCount < static_cast<int>(layout_.items.size())) LayOutFrom(layout_.laidCount);
  laidOut_ = true;
}

void RichTextBox::DropThrough(int cut) {
  auto& items = layout_.items;
  auto& lines = layout_.lines;
  // The break opened a line that starts at the next item: that line becomes
  // the first. Only the first line's height differs from a layout from the
  // top (no break opened it), so nothing is measured again.
  const bool laid = cut < layout_.laidCount;
  // The lastLine of a laid-out break is the line it opened, so this is the index of the line that
  // moves to the top.
  const int top = laid ? items[cut]->lastLine : 0;
  for (int i = 0; i <= cut; ++i) FreeItem(items[i]);
  items.erase(items.begin(), items.begin() + cut + 1);
  layout_.insertIndex -= cut + 1;
  layout_.firstVisible = 0;
  // Without a usable line for the new top, everything left is measured afresh on the next pass.
  if (!laid || top >= static_cast<int>(lines.size())) {
    layout_.laidCount = 0;
    return;
  }
  layout_.laidCount -= cut + 1;
  lines.erase(lines.begin(), lines.begin() + top);
  // The shift covers the lines dropped plus the height the first line loses. With y = 800, height
  // = 16 and contentHeight = 12, dy is 804, and a second line at 816 moves to 12, directly below
  // the first.
  const int dy = lines[0].y + lines[0].height - lines[0].contentHeight;
  lines[0].height = lines[0].contentHeight;
  lines[0].y = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    if (l > 0) lines[l].y = static_cast<int16_t>(lines[l].y - dy);
    lines[l].startItem -= cut + 1;
  }
  for (int i = 0; i < layout_.laidCount; ++i) {
    RichTextItem& item = *items[i];
    item.firstLine -= top;
    item.lastLine -= top;
    for (RichTextPiece& p : item.pieces) p.line -= top;
  }
}

// Replays the placement of one laid-out item from its startX and firstLine, handing visit each
// code with its byte offset, line and x until visit returns false. The wrapping tests must match
// those in LayOutFrom, or the codes would land on other lines than the ones measured.
template <typename Visit>
bool RichTextBox::WalkItem(const RichTextItem& item, Visit visit) const {
  int line = item.firstLine;
  int x = item.startX;
  if (item.kind == RichTextItem::kObject) {
    int w = item.ops->Width(static_cast<int>(item.object));
    if (x + w > width_) ++line, x = 0;
    return visit(static_cast<int>(item.object), 0, line, x);
  }
  if (item.kind == RichTextItem::kBreak || !item.text) return true;
  for (int b = 0; item.text[b];) {
    int n = RichTextCodeLength(item.text + b);
    int code = CodeAt(item.text + b, n);
    int w = item.ops->Width(code);
    int at = x;
    // With width_ = 100, x = 96 and w = 8 the code would end at 104, so it moves to the indent of
    // the next line.
    if (x + w > width_) {
      ++line;
      at = layout_.lines[line].indent;
      x = at + w;
    } else {
      x += w;
    }
    if (!visit(code, b, line, at)) return false;
    b += n;
  }
  return true;
}

// Lays out the items from first to the end. The pen resumes where the item before first ended, so
// that item must already be laid out; lines after its last one are discarded and built again.
void RichTextBox::LayOutFrom(int first) {
  auto& lines = layout_.lines;
  int penX = 0, current = 0;
  if (first == 0) {
    lines.clear();
    lines.push_back(RichTextLine{});
  } else {
    const RichTextItem* previous = layout_.items[first - 1];
    penX = previous->endX;
    current = previous->lastLine;
    lines.resize(current + 1);
  }
  const int refHeight = ReferenceHeight();
  for (int i = first; i < static_cast<int>(layout_.items.size()); ++i) {
    RichTextItem& item = *layout_.items[i];
    item.pieces.clear();
    item.firstLine = current;
    item.startX = penX;
    // Each item remembers the table it was measured with, and Draw uses that same one.
    item.ops = item.kind == RichTextItem::kObject ? objectOps_ : textOps_;
    if (item.kind == RichTextItem::kLink) {
      item.handlers = handlers_;
      item.value1 = handlerValue1_;
      item.value2 = handlerValue2_;
    }
    auto raise = [&](int h) {
      lines[current].height = static_cast<int16_t>(std::max<int>(lines[current].height, h));
      lines[current].contentHeight = static_cast<int16_t>(std::max<int>(lines[current].contentHeight, h));
    };
    if (item.kind == RichTextItem::kObject) {
      // Without an object table the object takes no room, but it still counts as laid out so that
      // later items can follow.
      if (!item.ops) {
        item.lastLine = current, item.endX = penX;
        layout_.laidCount = i + 1;
        continue;
      }
      int w = item.ops->Width(static_cast<int>(item.object));
      int left = penX;
      penX += w;
      // An object that does not fit starts a new line at 0, and one wider than the box stays there
      // and sticks out.
      if (penX > width_) {
        current = NewLine(i, 0);
        penX = w;
        left = 0;
      }
      raise(item.ops->Height(static_cast<int>(item.object)));
      item.pieces.push_back({current, left, penX});
    } else if (item.kind == RichTextItem::kBreak) {
      current = NewLine(i + 1, 0);
      // Gives an empty line the height of normal text. contentHeight is left alone, so DropThrough
      // can remove this minimum when the line becomes the first.
      lines[current].height = static_cast<int16_t>(std::max<int>(lines[current].height, refHeight));
      penX = 0;
    } else if (item.text) {
      int left = penX;
      for (int b = 0; item.text[b];) {
        int n = RichTextCodeLength(item.text + b);
        int code = CodeAt(item.text + b, n);
        int w = item.ops->Width(code);
        if (penX + w > width_) {
          // A piece is the stretch of an item on one line, later used for hit tests and shading.
          // With width_ = 100, a start at 90 and codes 8 wide, the first code ends at 98 and the
          // second wraps, closing the piece 90..98. The test skips empty pieces when the first
          // code wraps at once.
          if (penX > left) item.pieces.push_back({current, left, penX});
          current = NewLine(i, b);
          left = lines[current].indent;
          penX = left + w;
        } else {
          penX += w;
        }
        raise(item.ops->Height(code));
        b += n;
      }
      if (penX > left) item.pieces.push_back({current, left, penX});
    }
    item.lastLine = current;
    item.endX = penX;
    layout_.laidCount = i + 1;
  }
}

int RichTextBox::GetFirstVisibleLine() const {
  const auto& lines = layout_.lines;
  int last = static_cast<int>(lines.size()) - 2;
  if (last < 0) return 0;
  int lowest = std::max(0, last - visibleLines_ + 1);
  int sum = 0;
  for (int i = last; i >= lowest; --i) {
    if (sum + lines[i].height > height_) return i + 1;
    sum += lines[i].height;
  }
  return lowest;
}

void RichTextBox::SetScrollLine(int n) {
  if (n >= 0 && n < LineCount() - 1) layout_.firstVisible = n;
}

void RichTextBox::Draw(int x, int y, void* drawArgument, int) {
  if (!textOps_ || layout_.items.empty() || mode_ != 1) return;
  Layout();
  originX_ = x;
  originY_ = y;
  const auto& lines = layout_.lines;
  // The lines drawn run from first up to but not including end, and end stops at the last line of
  // the layout. A line therefore shows only once another has been opened after it.
  const int lastLine = std::min(layout_.firstVisible + visibleLines_, static_cast<int>(lines.size()) - 1);
  int first = std::clamp(layout_.firstVisible, 0, static_cast<int>(lines.size()) - 1);
  int end = first, sum = 0;
  while (end < lastLine && sum + lines[end].height <= height_) sum += lines[end++].height;
  if (end == lastLine) {  // at the bottom: show as much as fits above it
    int f = end, s = 0;
    while (f > 0 && s + lines[f - 1].height <= height_) s += lines[--f].height;
    first = f;
    layout_.firstVisible = f;
  }
  layout_.endItem = lines[end].startItem;
  layout_.endByte = lines[end].startByte;
  const RichTextLine& top = lines[first];
  const int refHeight = ReferenceHeight();
  bool stopped = false;
  // The first item may begin on a line above the view, so the walk skips its codes until first is
  // reached. A false from the item's Draw ends the whole pass, not just that item.
  for (int i = top.startItem; i <= layout_.endItem && i < static_cast<int>(layout_.items.size()) && !stopped; ++i) {
    const RichTextItem& item = *layout_.items[i];
    if (!item.ops || item.kind == RichTextItem::kBreak) continue;
    WalkItem(item, [&](int code, int b, int line, int at) {
      if (line < first) return true;
      if (line >= end) return false;
      const RichTextLine& l = lines[line];
      int h = item.kind == RichTextItem::kObject ? item.ops->Height(code) : refHeight;
      // Everything stands on the bottom of its line: for l.y = 48, l.height = 20, top.y = 32 and h
      // = 12 the top edge is y + 24.
      if (!item.ops->Draw(code, x + at, y + l.y + l.height - top.y - h, item.value, drawArgument)) {
        stopped = true;
        return false;
      }
      return true;
    });
  }
  // The link under the mouse is shaded while it has a hold handler.
  for (int i = top.startItem; i <= layout_.endItem && i < static_cast<int>(layout_.items.size()); ++i) {
    RichTextItem& item = *layout_.items[i];
    if (item.kind != RichTextItem::kLink || !item.hovered) continue;
    if (item.handlers && item.handlers->OnHold)
      for (const RichTextPiece& p : item.pieces) {
        if (p.line < first || p.line >= end) continue;
        const RichTextLine& l = lines[p.line];
        // FillRectAlpha includes the column at x + width, hence the - 1: a piece 10..30 is shaded
        // from column 10 to 29.
        FillRectAlpha(x + p.left, y + l.y + l.height - top.y - refHeight, p.right - p.left - 1, refHeight, 0xFFFF, 100);
      }
    // The mark lasts for one drawing, so HitTest has to set it again for the shading to stay.
    item.hovered = false;
  }
}

int RichTextBox::HitTest(int mouseX, int mouseY, int inputState) {
  Layout();
  const auto& lines = layout_.lines;
  if (lines.empty() || layout_.items.empty()) return 0;
  int px = mouseX - originX_, py = mouseY - originY_;
  if (px < 0 || py < 0 || px >= width_ || py >= height_) return 0;
  const int first = std::clamp(layout_.firstVisible, 0, static_cast<int>(lines.size()) - 1);
  // Moves the mouse position from box coordinates to layout coordinates, where the first visible
  // line need not start at 0.
  py += lines[first].y;
  int line = -1;
  for (int l = first; l < static_cast<int>(lines.size()); ++l)
    if (py >= lines[l].y && py < lines[l].y + lines[l].height) {
      line = l;
      break;
    }
  const int refHeight = ReferenceHeight();
  int result = 0;
  bool found = false;
  // Visits links outside the view and after a hit as well, so that those not under the mouse lose
  // their hoverCount. Only the first match counts as hit.
  for (RichTextItem* item : layout_.items) {
    if (item->kind != RichTextItem::kLink) continue;
    bool over = false;
    if (line >= 0 && !found)
      for (const RichTextPiece& p : item->pieces) {
        const RichTextLine& l = lines[p.line];
        if (p.line == line && px >= p.left && px < p.right && py >= l.y + l.height - refHeight && py < l.y + l.height)
          over = true;
      }
    if (!over) {
      item->hoverCount = 0;
      continue;
    }
    found = true;
    item->hovered = true;
    // Tested before the increment, so a link becomes held on its twelfth hit without a miss in
    // between.
    if (item->hoverCount > 10) item->held = true;
    ++item->hoverCount;
    item->pointX = mouseX;
    item->pointY = mouseY;
    if (item->handlers && item->handlers->OnHover)
      result = item->handlers->OnHover(inputState, item->object, item->text, item->value1, item->value2);
  }
  return result;
}

// Reports only the last held link in the list, with the mouse position of its latest hit. The item
// is still written to after OnHold returns, so the handler must not clear this box.
void RichTextBox::FinishHover(int, int) {
  RichTextItem* last = nullptr;
  for (RichTextItem* item : layout_.items)
    if (item->held) last = item;
  if (!last) return;
  if (last->handlers && last->handlers->OnHold)
    last->handlers->OnHold(last->object, last->pointX, last->pointY, last->value1, last->value2);
  last->held = false;
  last->pointX = last->pointY = 0;
}
