// A scrolling text list of one element per character, laid out into at most
// 100 lines with wrapped lines hanging under the paragraph's prefix, and
// drawn from a scroll line down or from the bottom up. Subclasses measure
// and draw the elements.
#pragma once
#include <vector>

struct ChatTextElement {
  int kind = 0;   // 1: the element starts a new line
  int value = 0;  // the owner's value; non-zero marks the paragraph's prefix
  char* text = nullptr;   // one character, a two-byte unit, or empty
  char* extra = nullptr;
  int height = 0, width = 0;
  int x = 0, y = 0;
};

struct ChatTextRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class ChatTextBox {
 public:
  static constexpr int kLineSlots = 100;

  ChatTextBox() = default;
  virtual ~ChatTextBox();
  ChatTextBox(const ChatTextBox&) = delete;
  ChatTextBox& operator=(const ChatTextBox&) = delete;

  virtual void DrawElement(const ChatTextElement& element, int x, int y, int width, int argument1, int argument2) {}
  virtual int ElementWidth(const ChatTextElement& element) { return 0; }
  virtual int ElementHeight(const ChatTextElement& element) { return 0; }

  // Appends the text as elements, then an empty element of the end kind
  // (1: what follows starts a new line).
  void AddText(const char* text, int endKind, int value);
  // Lays out what is new, or everything. When the lines would need more
  // than the 100 slots, the oldest paragraphs are dropped first.
  void Relayout(bool restart);
  void SetRect(const ChatTextRect& rect) { rect_ = rect; }
  int GetLineCount() const;
  int CountVisibleLines();
  int ScrollTo(int n);
  int DrawDown(const ChatTextRect& rect, int argument1, int argument2);
  void DrawUp(const ChatTextRect& rect, int argument1, int argument2);
  void Clear();
  const char* GetText(const ChatTextElement& element) const { return element.text; }

  int ElementCount() const { return static_cast<int>(elements_.size()); }
  const ChatTextElement& Element(int i) const { return *elements_[i]; }
  int SlotCount() const { return slotCount_; }
  int scrollLine() const { return scrollLine_; }

 private:
  struct Slot {
    int first = 0;
    int height = -1;
    int indent = 0;
    int y = 0;
  };
  void AddElement(const char* bytes, int length, int kind, int value);
  // False when a line is needed beyond the slots.
  bool LayOut(int from);
  void DropOldest();
  int LastOfLine(int line) const;

  std::vector<ChatTextElement*> elements_;
  int laidCount_ = 0;
  Slot slots_[kLineSlots];
  int slotCount_ = 0;
  int completeLines_ = 0;
  int gap_ = 2;
  ChatTextRect rect_;
  int scrollLine_ = 0;
  int fitCount_ = 0;
};
