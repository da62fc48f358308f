// The multi-line text pane of the chat window and the message logs: items
// of plain text, link text, inline objects and line breaks laid out into
// lines of a fixed width, drawn bottom-aligned through operations the owner
// supplies, scrolled by whole lines, with links that answer the mouse.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Measures and draws one code: a byte, or two bytes as a 16-bit value (first
// byte low) for a double-byte character or a 0x04 icon pair; for objects the
// object value. Draw returning false stops the whole draw.
class RichTextOps {
 public:
  virtual ~RichTextOps() = default;
  virtual bool Draw(int code, int x, int y, int itemValue, void* drawArgument) = 0;
  virtual int Width(int code) = 0;
  virtual int Height(int code) = 0;
};

// What a link does under the mouse. OnHold may be null.
struct RichTextLinkHandlers {
  int (*OnHover)(int inputState, intptr_t object, const char* text, intptr_t value1, intptr_t value2) = nullptr;
  void (*OnHold)(intptr_t object, int x, int y, intptr_t value1, intptr_t value2) = nullptr;
};

struct RichTextPiece {
  int line, left, right;  // the item's run on one line, in layout columns
};

struct RichTextItem {
  enum Kind { kText = 0, kLink = 1, kObject = 2, kBreak = 3 };
  char* text = nullptr;
  intptr_t object = 0;
  int kind = kText;
  int value = 0;
  RichTextOps* ops = nullptr;
  int firstLine = 0, startX = 0, lastLine = 0, endX = 0;
  std::vector<RichTextPiece> pieces;
  const RichTextLinkHandlers* handlers = nullptr;
  intptr_t value1 = 0, value2 = 0;
  bool hovered = false, held = false;
  int hoverCount = 0;
  int pointX = 0, pointY = 0;
  std::string linkData;  // the link's own copy of its data (AddLink); object points at it
};

struct RichTextLine {
  int16_t height = 0, y = 0, indent = 0;
  // The tallest code or object on the line (height also counts the line
  // break that opened it).
  int16_t contentHeight = 0;
  int startItem = 0, startByte = 0;
};

class RichTextLayout {
 public:
  RichTextLayout() = default;
  ~RichTextLayout();
  RichTextLayout(const RichTextLayout&) = delete;
  RichTextLayout& operator=(const RichTextLayout&) = delete;

  // Formats into 1024 bytes (outside text goes in as a "%s" argument).
  void AddTextF(int value, intptr_t object, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void AddItem(int value, intptr_t object, bool lineBreak);
  void AddText(int value, intptr_t object, const char* text, int length);
  // A link whose item keeps its own copy of the data (the object handed to
  // the link handlers points at it); without data the text is plain.
  void AddLink(int value, const char* text, int length, const char* data, size_t dataSize);
  void InsertItem(RichTextItem* item);
  void Clear();

  std::vector<RichTextItem*> items;
  int insertIndex = 0;
  int laidCount = 0;
  std::vector<RichTextLine> lines;
  int firstVisible = 0;
  int endItem = 0, endByte = 0;
};

class RichTextBox {
 public:
  // A layout that finds more lines than this drops the oldest paragraphs
  // (those before the line break at or after line 50).
  static constexpr int kLineCap = 100;

  RichTextBox() = default;
  void Setup(int mode, int width, int height, RichTextOps* textOps, RichTextOps* objectOps);
  void SetLinkHandlers(const RichTextLinkHandlers* table, intptr_t value1, intptr_t value2);
  void SetVisibleLines(int n) { visibleLines_ = n; }
  int visibleLines() const { return visibleLines_; }
  // Formats into 4096 bytes; a trailing newline becomes a line-break item.
  void AddTextF(int value, intptr_t object, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void AddItem(int value, intptr_t object, bool lineBreak) { layout_.AddItem(value, object, lineBreak); }
  void Clear();
  void Layout();
  int GetFirstVisibleLine() const;
  void SetScrollLine(int n);
  void Draw(int x, int y, void* drawArgument, int unused = 0);
  int HitTest(int mouseX, int mouseY, int inputState);
  void FinishHover(int x, int y);
  void Destroy() { layout_.Clear(); }

  RichTextLayout& layout() { return layout_; }
  int LineCount() const { return static_cast<int>(layout_.lines.size()); }
  int ReferenceHeight() const;

 private:
  void LayOutFrom(int first);
  // Drops the items up to and including the line break at `cut`; the lines
  // after it keep their layout, moved up as if laid out from the top.
  void DropThrough(int cut);
  // Calls visit(code, byte, line, x) for each code of a text item, or once
  // for an object, in layout order; false from visit stops.
  template <typename Visit>
  bool WalkItem(const RichTextItem& item, Visit visit) const;
  int NewLine(int startItem, int startByte);

  RichTextLayout layout_;
  int mode_ = 0;
  int width_ = 0, height_ = 0;
  int visibleLines_ = 6;
  RichTextOps* textOps_ = nullptr;
  RichTextOps* objectOps_ = nullptr;
  bool enabled_ = false;
  bool laidOut_ = false;
  const RichTextLinkHandlers* handlers_ = nullptr;
  intptr_t handlerValue1_ = 0, handlerValue2_ = 0;
  int originX_ = 0, originY_ = 0;
};

// The length in bytes of the text code at p (1 or 2): a double-byte
// character, or a 0x04 icon pair, never past the terminator.
int RichTextCodeLength(const char* p);
