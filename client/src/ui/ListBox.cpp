/*
 * Shows rows of text cells through a fixed set of components, one per visible line, and builds a
 * drop-down box on top of that. Each component's event and draw callbacks lead through a Hook to
 * OnRowEvent and OnRowDraw, where RowAt turns the line into a row index using the scroll position.
 * Methods that change the number of rows finish with UpdateScrollMax, so the bar's range follows
 * the data. ComboBox keeps its items in step with the rows of its inner list and receives the
 * user's choice through selectCallback.
 */
#include "client/src/ui/ListBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "platform/sys/clock.h"

namespace {
uint32_t g_lastClickTime = 0;
int g_lastClickLine = -1;
// Tells an empty record apart from a real click whose time happens to be 0.
bool g_clicked = false;

using HookRef = ListBox::Hook;

void RowEvent(ComponentEvent* e, void* user) {
  auto* h = static_cast<HookRef*>(user);
  h->list->OnRowEvent(h->index, e);
}

void RowDraw(Component* c, int fx, int fy, int alpha, void* user) {
  auto* h = static_cast<HookRef*>(user);
  h->list->OnRowDraw(h->index, c, fx, fy, alpha);
}

void HeaderEvent(ComponentEvent* e, void* user) {
  auto* h = static_cast<HookRef*>(user);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) h->list->SortByColumn(h->index);
}

// Numeric texts compare by length, then bytewise: 1 when a > b.
int CompareNumber(const std::string& a, const std::string& b) {
  // A longer text counts as the larger number, which holds for non-negative integers without
  // leading zeros: "9" ranks below "10" because 1 byte is fewer than 2, while "25" and "31" fall
  // through to the byte comparison.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}
}  // namespace

void ResetListClickRecord() {
  g_lastClickTime = 0;
  g_lastClickLine = -1;
  g_clicked = false;
}

ListBox::ListBox(int n, Component** components, void* u) : lineCount(n), user(u) {
  for (int i = 0; i < n; ++i) {
    Component* c = components ? components[i] : nullptr;
    rowComponents.push_back(c);
    // Each hook is its own heap object, so the address handed to the component stays valid while
    // rowHooks_ grows. A null component still gets a slot and a hook, which keeps line numbers
    // equal to vector indexes.
    auto* h = new Hook{this, i};
    rowHooks_.push_back(h);
    if (c) {
      c->SetEventCallback(RowEvent, h);
      c->SetDrawCallback(RowDraw, h);
    }
  }
  if (n > 0 && rowComponents[0]) firstRowX = rowComponents[0]->x;
  columns[0] = n > 0 ? rowComponents[0] : nullptr;
}

// The list owns its rows and hooks. Components, scroll bar and marker are borrowed and are not
// deleted here.
ListBox::~ListBox() {
  for (Row* r : rows) delete r;
  for (Hook* h : rowHooks_) delete h;
  for (Hook* h : headerHooks_) delete h;
}

void ListBox::SetColumns(int count, Component** components) {
  count = std::clamp(count, 0, kMaxColumns);
  for (int i = 0; i < kMaxColumns; ++i) columns[i] = i < count && components ? components[i] : nullptr;
  columnCount = static_cast<uint8_t>(count);
}

void ListBox::SetScrollBar(ScrollBar* bar) {
  scrollBar = bar;
  for (Component* c : rowComponents)
    if (c) c->SetWheelTarget(bar);
  UpdateScrollMax();
}

void ListBox::SetSortHeaders(int count, Component** hs) {
  for (int i = 0; i < count; ++i) {
    Component* c = hs ? hs[i] : nullptr;
    headers.push_back(c);
    auto* h = new Hook{this, i};
    headerHooks_.push_back(h);
    if (c) c->SetEventCallback(HeaderEvent, h);
  }
}

void ListBox::SetNumericColumn(int column) {
  if (column >= 0 && column < kMaxColumns) numericColumns[column] = 1;
}

void ListBox::UpdateScrollMax() {
  // The value is the number of possible top rows: 20 rows on 8 lines give 13, for tops 0 to 12. A
  // list shorter than the view passes zero or less, for example 3 rows on 8 lines give -4.
  if (scrollBar) scrollBar->SetMax(RowCount() - lineCount + 1);
}

int ListBox::InsertRow(int index, const char* text) {
  auto* r = new Row();
  r->cells[0] = text ? text : "";
  // An index outside the list, such as the -1 from AddRow, means append. The index actually used
  // is returned, so the caller can go on to set cells and data on that row.
  if (index < 0 || index > RowCount()) index = RowCount();
  rows.insert(rows.begin() + index, r);
  UpdateScrollMax();
  return index;
}

bool ListBox::SetCell(int row, int column, const char* text) {
  if (row < 0 || row >= RowCount() || column < 0 || column > columnCount || column >= kMaxColumns) return false;
  rows[row]->cells[static_cast<uint8_t>(column)] = text ? text : "";
  return true;
}

// The pointer refers to the stored string and holds only until that cell is changed or its row is
// removed. A missing cell gives null, while a cell set from null text gives an empty string.
const char* ListBox::GetCell(int row, int column) const {
  if (row < 0 || row >= RowCount()) return nullptr;
  auto it = rows[row]->cells.find(static_cast<uint8_t>(column));
  return it == rows[row]->cells.end() ? nullptr : it->second.c_str();
}

void ListBox::SetRowColor(int row, uint16_t colour) {
  if (row < 0 || row >= RowCount()) return;
  rows[row]->hasColour = true;
  rows[row]->colour = colour;
}

uint16_t ListBox::GetRowColor(int row) const {
  if (row >= 0 && row < RowCount() && rows[row]->hasColour) return rows[row]->colour;
  return MakeColor(219, 201, 141);
}

void ListBox::SetRowIcon(int row, const char* name) {
  if (row >= 0 && row < RowCount()) rows[row]->icon = name ? name : "";
}

const char* ListBox::GetRowIcon(int row) const {
  if (row < 0 || row >= RowCount() || rows[row]->icon.empty()) return nullptr;
  return rows[row]->icon.c_str();
}

uint32_t ListBox::SetRowData(int row, uint32_t value) {
  // Row -1 stands for the selected row. With nothing selected it is still -1 after this line, and
  // the range check then returns 0.
  if (row == -1) row = selected;
  if (row < 0 || row >= RowCount()) return 0;
  uint32_t previous = rows[row]->hasData ? rows[row]->data : 0;
  rows[row]->hasData = true;
  rows[row]->data = value;
  return previous;
}

uint32_t ListBox::GetRowData(int row) const {
  if (row == -1) row = selected;
  if (row < 0 || row >= RowCount() || !rows[row]->hasData) return 0;
  return rows[row]->data;
}

// Scrolls just far enough to show the row. With 8 lines and the bar at 0, row 10 sets the position
// to 3, so rows 3 to 10 show; a row above the view becomes the top line. A row out of range leaves
// the selection as it was, and selectCallback is not called.
int ListBox::Select(int row) {
  if (row < 0 || row >= RowCount()) return -1;
  selected = row;
  if (scrollBar) {
    if (row >= scrollBar->position + lineCount)
      scrollBar->SetPos(row - lineCount + 1);
    else if (row < scrollBar->position)
      scrollBar->SetPos(row);
  }
  return row;
}

int ListBox::RowAt(int line) const {
  int r = (scrollBar ? scrollBar->position : 0) + firstRowOffset + line;
  return r >= 0 && r < RowCount() ? r : -1;
}

bool ListBox::RemoveRow(int row) {
  if (row < 0 || row >= RowCount()) return false;
  delete rows[row];
  rows.erase(rows.begin() + row);
  UpdateScrollMax();
  // Removing the last row while it is selected moves the selection up by one. When the list
  // becomes empty this yields -1, and the marker is hidden on the next line.
  if (selected >= RowCount()) selected = RowCount() - 1;
  if (selected == -1 && marker) marker->SetVisible(false);
  return true;
}

bool ListBox::RemoveRowByData(uint32_t value) {
  for (int i = 0; i < RowCount(); ++i)
    if (rows[i]->hasData && rows[i]->data == value) return RemoveRow(i);
  return false;
}

void ListBox::Clear() {
  selected = -1;
  if (marker) marker->SetVisible(false);
  if (scrollBar) scrollBar->SetPos(0);
  for (Row* r : rows) delete r;
  rows.clear();
  UpdateScrollMax();
}

void ListBox::SetVisible(bool visible) {
  for (Component* c : rowComponents)
    if (c) c->SetVisible(visible);
  if (scrollBar) scrollBar->SetVisible(visible);
}

// Whether row j, earlier in the order, is where row i (which has a cell in column c) goes before.
bool ListBox::Before(const Row* j, const Row* i, int c) const {
  auto ji = j->cells.find(static_cast<uint8_t>(c));
  const std::string& ti = i->cells.at(static_cast<uint8_t>(c));
  bool numeric = numericColumns[c] != 0;
  // A row without the cell yields to the row being placed in a positive sort, and is stepped over
  // in a negative one.
  if (ji == j->cells.end()) return sortState > 0;
  const std::string& tj = ji->second;
  // A positive state puts numbers largest first but text in ascending byte order; a negative state
  // reverses both. Equal values count as "before" only in the positive state, so ties swap order
  // there and keep it in the other.
  if (sortState > 0) return numeric ? CompareNumber(ti, tj) >= 0 : ti.compare(tj) <= 0;
  return numeric ? CompareNumber(tj, ti) > 0 : tj.compare(ti) < 0;
}

void ListBox::SortByColumn(int c) {
  if (c < 0 || c >= columnCount) return;
  // The sign holds the direction and the 1-based column keeps column 0 distinct from "unsorted".
  // Sorting column 2 gives 3, sorting it again gives -3, and once more gives 3.
  sortState = sortState == c + 1 ? -(c + 1) : c + 1;
  // Insertion sort in place: rows before i are already placed, and row i moves in front of the
  // first one that Before accepts. Rows lacking the cell are never picked up themselves, which
  // also keeps the at() call in Before from throwing.
  for (int i = 1; i < RowCount(); ++i) {
    Row* r = rows[i];
    if (!r->cells.count(static_cast<uint8_t>(c))) continue;
    for (int j = 0; j < i; ++j) {
      if (Before(rows[j], r, c)) {
        rows.erase(rows.begin() + i);
        rows.insert(rows.begin() + j, r);
        break;
      }
    }
  }
  if (sortCallback) sortCallback(user);
}

void ListBox::OnRowEvent(int line, ComponentEvent* e) {
  if (e->type == COMPONENT_EVENT_TYPE_RIGHT_UP && rightClickCallback) {
    // The selection changes before the callback so that the callback can read it. It becomes -1
    // when the line is blank.
    selected = RowAt(line);
    rightClickCallback(user);
  }
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    uint32_t now = plat::TimeGetTime();
    // Unsigned subtraction keeps the interval right when the millisecond clock wraps. Clicks at
    // 1000 and 1300 on one line make a double click (300 < 500), which calls doubleClickCallback
    // without selecting again.
    if (g_clicked && now - g_lastClickTime < 500 && line == g_lastClickLine) {
      if (doubleClickCallback) doubleClickCallback(user);
    } else {
      // This return also skips the click record and eventHook, so such a blank line cannot start a
      // double click.
      if (line >= RowCount()) return;
      if (marker && e->component) {
        marker->SetVisible(true);
        marker->y = e->component->y + 1;
      }
      selected = RowAt(line);
      if (selectCallback) selectCallback(selected, user);
    }
    g_lastClickTime = now;
    g_lastClickLine = line;
    g_clicked = true;
  }
  if (eventHook) eventHook(e, nullptr);
}

void ListBox::OnRowDraw(int line, Component* c, int fx, int fy, int alpha) {
  // Runs before RowAt, so a position changed by the update already applies to this line.
  if (scrollBar && g_interfaceManager) scrollBar->Update(g_interfaceManager->mouseX, g_interfaceManager->mouseY);
  int r = RowAt(line);
  if (r < 0) return;
  int px = fx + c->x, py = fy + c->y;
  if (r == selected) {
    // The owner's sprite is preferred; without one a translucent white fill marks the row. The
    // hover block below works alike but fainter, and draws on top when the row is both selected
    // and hovered.
    if (SpriteResource* s = selectionSprite.Get())
      s->DrawFrame(0, px, py + 1, alpha >= 255 ? 256 : alpha, 0);
    else
      FillRectAlpha(px, py, c->width, c->height, MakeColor(255, 255, 255), 100);
  }
  if (g_interfaceManager && g_interfaceManager->componentUnderMouse == c) {
    if (SpriteResource* s = hoverSprite.Get())
      s->DrawFrame(0, px, py + 1, alpha >= 255 ? 256 : alpha, 0);
    else
      FillRectAlpha(px, py, c->width, c->height, MakeColor(255, 255, 255), 30);
  }
  UiTextStyle style;
  style.colour = GetRowColor(r);
  style.alpha = alpha;
  int lineH = UiTextHeight("1", 0, kUiFontDefault);
  for (const auto& [key, text] : rows[r]->cells) {
    // The map is ordered by column, so the first key past the visible columns ends the row.
    if (key >= columnCount) break;
    Component* col = columns[key];
    std::string cut = text.substr(0, 49);
    int offset = 2;
    if (centreText && col) offset = (col->width - UiTextWidth(cut.c_str(), kUiFontDefault)) / 2;
    // Column components are laid out against the first row, so only this row's shift from it is
    // added. With firstRowX 10, a column at 120 and a row at 10, the text starts at fx + 122,
    // including the default offset of 2.
    int tx = fx + (col ? col->x : c->x) + c->x - firstRowX + offset;
    int ty = fy + c->y + (c->height - lineH) / 2;
    UiDrawText(tx, ty, 0, cut.c_str(), style, kUiFontDefault);
  }
  if (!rows[r]->icon.empty()) {
    SpriteHandle icon(rows[r]->icon.c_str(), false);
    if (SpriteResource* s = icon.Get()) s->DrawFrame(0, px, py + 1, 256, 0);
  }
}

// ---- combo box

namespace {
void ComboSelect(int row, void* user) {
  auto* box = static_cast<ComboBox*>(user);
  // The list reports -1 for a blank line, which must leave the box open and its choice unchanged.
  if (row < 0 || row >= static_cast<int>(box->items.size())) return;
  box->Open(false);
  box->selected = row;
  if (box->caption) box->caption->SetCaption(box->items[row].name, 1);
}

void ComboButton(ComponentEvent* e, void* user) {
  auto* box = static_cast<ComboBox*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN) return;
  // The enabled flag guards opening only; an open box can still be closed.
  if (box->open)
    box->Open(false);
  else if (box->enabled)
    box->Open(true);
}
}  // namespace

ComboBox::ComboBox(Component* cap, Component* button, ScrollBar* bar, int lineCount, Component** rowsC, Component* p)
    : caption(cap), panel(p), openButton(button) {
  list = new ListBox(lineCount, rowsC, this);
  if (bar) list->SetScrollBar(bar);
  list->selectCallback = ComboSelect;
  if (button) button->SetEventCallback(ComboButton, this);
  // Must come after the list is created, because Open uses it without a check.
  Open(false);
}

ComboBox::~ComboBox() { delete list; }

void ComboBox::Open(bool o) {
  open = o ? 1 : 0;
  list->SetVisible(o);
  if (panel) panel->SetVisible(o);
}

int ComboBox::AddItem(const char* name, int value, const char* text) {
  Item item{};
  snprintf(item.name, sizeof item.name, "%s", name ? name : "");
  snprintf(item.text, sizeof item.text, "%s", text ? text : "");
  item.value = value;
  items.push_back(item);
  // Names are cut to 31 bytes and texts to 19, so the longest row is 31 + 19 + 2 brackets = 52
  // bytes plus the terminator.
  char row[64];
  if (item.text[0])
    snprintf(row, sizeof row, "%s(%s)", item.name, item.text);
  else
    snprintf(row, sizeof row, "%s", item.name);
  // Row index and item index must stay equal, since ComboSelect looks up items by the row clicked.
  // Sorting or removing rows in the inner list directly would break that.
  return list->InsertRow(static_cast<int>(items.size()) - 1, row);
}

bool ComboBox::Select(int index) {
  // Stored even when out of range, so -1 deselects. The caption then stays as it was, and
  // GetItemValue gives 0 for such an index.
  selected = index;
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  if (caption) caption->SetCaption(items[index].name, 1);
  return true;
}

int ComboBox::GetItemValue(int index) const {
  return index >= 0 && index < static_cast<int>(items.size()) ? items[index].value : 0;
}

void ComboBox::Clear() {
  selected = -1;
  if (caption) caption->SetCaption("", 1);
  items.clear();
  list->Clear();
}

void ComboBox::SetEnable(bool flag) {
  if (!flag) Open(false);
  enabled = flag ? 1 : 0;
}
