/*
 * Keeps text as a list of heap-allocated elements, breaks it into line slots, and passes the
 * elements in view to the subclass's DrawElement. AddText only appends, so Relayout has to run
 * before the next draw: drawing reads the positions and slots that layout fills in. When the slots
 * run out, the oldest text is freed and layout starts over. CountVisibleLines stores how many
 * lines fit, and ScrollTo relies on that number, so it should be refreshed after a layout or a new
 * rectangle.
 */
#include "client/src/render/ChatTextBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
void FreeElement(ChatTextElement* e) {
  std::free(e->text);
  std::free(e->extra);
  delete e;
}
}  // namespace

ChatTextBox::~ChatTextBox() { Clear(); }

// Resets gap_ to 2 as well, while rect_ keeps its value.
void ChatTextBox::Clear() {
  for (ChatTextElement* e : elements_) FreeElement(e);
  elements_.clear();
  laidCount_ = 0;
  slotCount_ = 0;
  completeLines_ = 0;
  gap_ = 2;
  scrollLine_ = 0;
  fitCount_ = 0;
}

void ChatTextBox::AddElement(const char* bytes, int length, int kind, int value) {
  auto* e = new ChatTextElement();
  e->kind = kind;
  e->value = value;
  e->text = static_cast<char*>(std::malloc(length + 1));
  std::memcpy(e->text, bytes, length);
  e->text[length] = '\0';
  elements_.push_back(e);
}

// Null text counts as empty, yet the closing element of endKind is still added, so a call appends
// at least one element.
void ChatTextBox::AddText(const char* text, int endKind, int value) {
  for (const char* p = text ? text : ""; *p;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      AddElement("", 0, 1, 0);
      ++p;
    } else if (c > 31 && c < 128) {
      AddElement(p, 1, 0, value);
      ++p;
    } else {
      int n = p[1] ? 2 : 1;  // a unit never takes the terminator
      AddElement(p, n, 0, value);
      p += n;
    }
  }
  AddElement("", 0, endKind, 0);
}

// The loop ends because DropOldest removes at least one element per pass, and LayOut succeeds on
// an empty list.
void ChatTextBox::Relayout(bool restart) {
  if (restart || laidCount_ == 0) {
    laidCount_ = 0;
    slotCount_ = 0;
  }
  while (!LayOut(laidCount_)) DropOldest();
}

bool ChatTextBox::LayOut(int from) {
  int penX = 0, lineY = 0;
  if (from == 0) {
    slots_[0] = Slot{};
    slotCount_ = elements_.empty() ? 0 : 1;
  } else {
    const ChatTextElement& last = *elements_[from - 1];
    // Resumes right behind the last laid element, so new text continues its line.
    penX = last.x + last.width;
    lineY = last.y;
  }
  auto open = [&](int first, int indent) {
    if (slotCount_ >= kLineSlots) return false;
    const Slot& current = slots_[slotCount_ - 1];
    // A slot's height is -1 until an element lands in it; max keeps that from pulling the next
    // line up.
    lineY += std::max(current.height, 0) + gap_;
    slots_[slotCount_++] = Slot{first, -1, indent, lineY};
    return true;
  };
  for (int i = from; i < static_cast<int>(elements_.size()); ++i) {
    ChatTextElement& e = *elements_[i];
    e.width = ElementWidth(e);
    e.height = ElementHeight(e);
    // Element 0 already has slot 0, so a leading break opens no second line.
    if (e.kind == 1 && i != 0) {
      if (!open(i, 0)) return false;
      penX = 0;
    }
    // Prefix widths add up to the indent that wrapped lines inherit: three prefix elements of 6
    // pixels make them start at 18.
    if (e.value != 0) slots_[slotCount_ - 1].indent += e.width;
    // An element that does not fit wraps, also when the line is filled to
    // the last pixel; the first element of a line never wraps.
    if (e.width > 0 && penX > 0 && penX + e.width > rect_.width) {
      int indent = slots_[slotCount_ - 1].indent;
      if (!open(i, indent)) return false;
      penX = indent;
    }
    Slot& slot = slots_[slotCount_ - 1];
    slot.height = std::max(slot.height, e.height);
    e.x = penX;
    e.y = lineY;
    penX += e.width;
    laidCount_ = i + 1;
  }
  completeLines_ = GetLineCount();
  return true;
}

// Drops the first paragraph (up to the next element that starts a line),
// or, for one paragraph, its first line; everything is laid out again.
void ChatTextBox::DropOldest() {
  int cut = 0;
  for (int i = 1; i < static_cast<int>(elements_.size()); ++i)
    if (elements_[i]->kind == 1) {
      cut = i;
      break;
    }
  if (cut == 0) cut = slotCount_ > 1 ? slots_[1].first : static_cast<int>(elements_.size());
  if (cut <= 0) cut = 1;
  for (int i = 0; i < cut && i < static_cast<int>(elements_.size()); ++i) FreeElement(elements_[i]);
  elements_.erase(elements_.begin(), elements_.begin() + std::min<size_t>(cut, elements_.size()));
  // The slots hold element indices from before the erase, so layout must restart at element 0.
  laidCount_ = 0;
  slotCount_ = 0;
  scrollLine_ = 0;
}

// A break at the very end opens a slot with nothing after it, which is not counted: "ab" plus a
// closing break fills two slots but gives 1.
int ChatTextBox::GetLineCount() const {
  if (slotCount_ == 0) return 0;
  bool trailingBreak = !elements_.empty() && elements_.back()->kind == 1 && slots_[slotCount_ - 1].first ==
                                                                                 static_cast<int>(elements_.size()) - 1;
  return slotCount_ - (trailingBreak ? 1 : 0);
}

// Counts back from the newest line against rect_, with the gap included: at height 12 and gap 2, a
// rectangle of 40 holds two lines (28), as a third needs 42.
int ChatTextBox::CountVisibleLines() {
  int count = 0, sum = 0;
  for (int line = completeLines_ - 1; line >= 0; --line) {
    int h = std::max(slots_[line].height, 0) + gap_;
    if (sum + h > rect_.height) break;
    sum += h;
    ++count;
  }
  fitCount_ = count;
  return count;
}

int ChatTextBox::ScrollTo(int n) {
  int lines = GetLineCount();
  // When everything fits, the scroll line stays as it was.
  if (lines > fitCount_) scrollLine_ = std::max(0, std::min(lines - 1, n));
  return scrollLine_;
}

int ChatTextBox::LastOfLine(int line) const {
  return line + 1 < slotCount_ ? slots_[line + 1].first - 1 : static_cast<int>(elements_.size()) - 1;
}

int ChatTextBox::DrawDown(const ChatTextRect& rect, int argument1, int argument2) {
  if (slotCount_ == 0 || scrollLine_ >= slotCount_) return CountVisibleLines();
  const int scrollHeight = std::max(slots_[scrollLine_].height, 0);
  if (scrollHeight > rect.height) return CountVisibleLines();
  int first = scrollLine_, sum = scrollHeight + gap_;
  // Moves the first line up while earlier lines still fit together with the scroll line.
  while (first > 0 && sum + std::max(slots_[first - 1].height, 0) + gap_ <= rect.height)
    sum += std::max(slots_[--first].height, 0) + gap_;
  const int top = slots_[first].y;
  const int bottom = rect.y + rect.height - scrollHeight;
  for (int i = slots_[first].first; i < static_cast<int>(elements_.size()); ++i) {
    const ChatTextElement& e = *elements_[i];
    int y = rect.y + e.y - top;
    if (y > bottom) break;
    DrawElement(e, rect.x + e.x, y, e.width, argument1, argument2);
  }
  return CountVisibleLines();
}

void ChatTextBox::DrawUp(const ChatTextRect& rect, int argument1, int argument2) {
  if (slotCount_ == 0 || scrollLine_ >= slotCount_) return;
  const Slot& line = slots_[scrollLine_];
  // Puts the scroll line's bottom on the rectangle's bottom: with y 100 and height 40, a line at
  // 56 of height 12 gets offset 72 and lands at 128.
  const int offset = rect.y + rect.height - (line.y + std::max(line.height, 0));
  for (int i = LastOfLine(scrollLine_); i >= 0; --i) {
    const ChatTextElement& e = *elements_[i];
    int y = e.y + offset;
    if (y < rect.y) break;
    DrawElement(e, rect.x + e.x, y, e.width, argument1, argument2);
  }
}
