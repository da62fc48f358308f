// The list box over a form's row components (one per visible line) and the
// combo box built on one.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/src/render/sprCache.h"
#include "client/src/ui/Widgets.h"

struct Sprite;
struct ScrollBar;

// Distinguishes lines, the fixed on-screen slots, from rows, the stored data. Methods take row
// indexes unless the parameter is called line, and RowAt converts between them.
class ListBox : public WidgetBase {
 public:
  static constexpr int kMaxColumns = 10;
  struct Row {
    std::map<uint8_t, std::string> cells;  // columns 0..9
    // Needed because every colour value, 0 included, can be set on purpose. Without it GetRowColor
    // returns the default text colour.
    bool hasColour = false;
    uint16_t colour = 0;
    std::string icon;
    // Keeps a row whose data was never set from matching RemoveRowByData(0).
    bool hasData = false;
    uint32_t data = 0;
  };

  ListBox(int lineCount, Component** rowComponents, void* user);
  ~ListBox() override;

  void SetColumns(int count, Component** components);
  void SetScrollBar(ScrollBar* bar);
  void SetSortHeaders(int count, Component** headers);
  void SetNumericColumn(int column);
  int AddRow(const char* text) { return InsertRow(-1, text); }
  int InsertRow(int index, const char* text);
  bool SetCell(int row, int column, const char* text);
  const char* GetCell(int row, int column) const;
  void SetRowColor(int row, uint16_t colour);
  uint16_t GetRowColor(int row) const;
  void SetRowIcon(int row, const char* spriteName);
  const char* GetRowIcon(int row) const;
  uint32_t SetRowData(int row, uint32_t value);
  uint32_t GetRowData(int row) const;
  int GetSelected() const { return selected; }
  int Select(int row);
  int RowAt(int line) const;
  bool RemoveRow(int row);
  bool RemoveRowByData(uint32_t value);
  void Clear();
  void SetVisible(bool visible);
  void SortByColumn(int column);
  int RowCount() const { return static_cast<int>(rows.size()); }

  // Row and header hooks reach these.
  void OnRowEvent(int line, ComponentEvent* e);
  void OnRowDraw(int line, Component* c, int formX, int formY, int alpha);

  // The x of the first row component at construction, used as the origin for column positions when
  // drawing.
  int firstRowX = 0;
  std::vector<Component*> rowComponents;
  std::vector<Component*> headers;
  std::vector<Row*> rows;
  int lineCount = 0;
  // 0 until a sort; afterwards the column number plus 1, negative for the reversed direction.
  int sortState = 0;
  // Nonzero marks a column whose texts compare as numbers, which also flips its first sort to
  // largest first.
  int numericColumns[kMaxColumns] = {};
  ScrollBar* scrollBar = nullptr;
  SpriteHandle selectionSprite;  // empty unless the owner loads one
  SpriteHandle hoverSprite;
  // Optional component moved beside the clicked line; hidden when the list is cleared or emptied.
  Component* marker = nullptr;
  int selected = -1;
  uint8_t columnCount = 1;
  uint8_t centreText = 0;
  // Added to the scroll position in RowAt, so it shifts drawing and clicks together.
  int firstRowOffset = 0;
  Component* columns[kMaxColumns] = {};
  void (*selectCallback)(int row, void* user) = nullptr;
  void (*doubleClickCallback)(void* user) = nullptr;
  void (*sortCallback)(void* user) = nullptr;
  void (*rightClickCallback)(void* user) = nullptr;
  // Passed back unchanged to each of the callbacks above.
  void* user = nullptr;

  // Gives the plain callback functions the list and the line or column number they belong to.
  struct Hook {
    ListBox* list;
    int index;
  };

 private:
  std::vector<Hook*> rowHooks_;
  std::vector<Hook*> headerHooks_;
  void UpdateScrollMax();
  bool Before(const Row* j, const Row* i, int column) const;
};

// The last list click of the whole program (double clicks across list boxes).
void ResetListClickRecord();

// Owns only its inner list. Its own selected is the item chosen and is separate from
// list->selected, which follows clicks in the list.
class ComboBox : public WidgetBase {
 public:
  struct Item {
    char name[32];  // room for ten double-byte characters
    char text[20];
    int value;
  };
  ComboBox(Component* caption, Component* openButton, ScrollBar* bar, int lineCount, Component** rows, Component* panel);
  ~ComboBox() override;
  int AddItem(const char* name, int value, const char* text);
  bool Select(int index);
  int GetItemValue(int index) const;
  void Clear();
  void SetEnable(bool flag);
  void Open(bool open);

  ListBox* list = nullptr;
  Component* caption = nullptr;
  Component* panel = nullptr;
  Component* openButton = nullptr;
  uint8_t open = 0;
  int selected = -1;
  std::vector<Item> items;
  uint8_t enabled = 1;
};
