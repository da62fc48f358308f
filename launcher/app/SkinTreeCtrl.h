// The area tree's control: a tree of texts drawn over a background bitmap,
// captions with a one-pixel black outline in their own colours and, right of
// a caption, up to two animated status marks.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "launcher/app/GrowArray.h"
#include "launcher/app/SkinWnd.h"

struct TreeItem {
  std::string text;  // GBK
  void* data = nullptr;
  TreeItem* parent = nullptr;
  std::vector<TreeItem*> children;
  bool expanded = false;
};
using HTREEITEM = TreeItem*;

struct TreeItemInfo {
  HTREEITEM item = nullptr;
  uint8_t firstMark = 0;
  uint8_t secondMark = 0;
  plat::Color colour = 0;
  int32_t marksValid = 0;
  plat::Rect marks;
};

// One animated mark: frames over a mask (white where the mark is).
struct MarkAnimation {
  std::vector<plat::Canvas> frames;
  plat::Canvas mask;
  int32_t current = 0;
  int32_t count = 0;
  void Draw(plat::Canvas& dc, int x, int y) const;
  int Width() const { return mask.width(); }
  int Height() const { return mask.height(); }
};

// The two marks; one instance, found through StatusMarks::Instance().
class StatusMarks {
 public:
  StatusMarks();  // loads bitmaps 229 (228, 230) and 233 (231, 232)
  ~StatusMarks();
  StatusMarks(const StatusMarks&) = delete;
  StatusMarks& operator=(const StatusMarks&) = delete;
  static StatusMarks* Instance();
  // Advances both animations when more than 200 ms passed since the last change.
  void Tick();
  MarkAnimation first, second;
  uint32_t lastTick;
};

class CSkinTreeCtrl : public CWndCtrl {
 public:
  static constexpr plat::Color kNormalText = RGB(255, 253, 131);
  static constexpr plat::Color kSelectedText = RGB(0, 255, 0);
  static constexpr plat::Color kSelectedBack = RGB(0, 130, 255);
  static constexpr int kIndent = 16;
  static constexpr int kScrollBarWidth = 8;
  static constexpr plat::Color kScrollTrack = RGB(24, 30, 44);
  static constexpr plat::Color kScrollThumb = RGB(150, 140, 96);

  bool SetBackground(int number) {
    ++backgroundVersion_;
    return LoadSkinBitmap(number, &background_);
  }
  // 0 (nothing added) when marks and colour are both 0.
  int SetItemInfo(HTREEITEM item, int marks, plat::Color colour);
  const TreeItemInfo* InfoOf(HTREEITEM item) const;

  // The tree itself.
  HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = nullptr);
  void DeleteAllItems();
  void SetItemData(HTREEITEM item, void* data) { item->data = data; }
  void* GetItemData(HTREEITEM item) const { return item ? item->data : nullptr; }
  HTREEITEM GetChildItem(HTREEITEM item) const { return item && !item->children.empty() ? item->children[0] : nullptr; }
  HTREEITEM GetRootItem() const { return roots_.empty() ? nullptr : roots_[0]; }
  const std::vector<HTREEITEM>& roots() const { return roots_; }
  bool ItemHasChildren(HTREEITEM item) const { return item && !item->children.empty(); }
  // Selects (null clears) and tells the owner (selection changed).
  void SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const { return selected_; }
  void Expand(HTREEITEM item, bool expand);
  void SetItemHeight(int height) { itemHeight_ = height; }
  // The text rectangle of a shown item (local pixels); false when hidden.
  bool GetItemRect(HTREEITEM item, plat::Rect* r) const;
  HTREEITEM HitItem(int x, int y) const;
  std::vector<HTREEITEM> VisibleRows() const;
  bool hover() const { return hover_ != 0; }
  bool timerRunning() const { return timer_ != 0; }

  using SelChanged = std::function<void(HTREEITEM before, HTREEITEM after)>;
  void OnSelChanged(SelChanged handler) { selChanged_ = std::move(handler); }

  void Paint(plat::Canvas& face) override;
  void OnMouse(uint32_t message, int x, int y, int delta) override;
  plat::CursorKind CursorAt(int x, int y) const override {
    return hover_ ? plat::CursorKind::kHand : plat::CursorKind::kArrow;
  }
  void OnTimer(uint32_t id) override;
  // Up and Down move the selection one shown row, Home and End to the first
  // and the last; Enter opens or closes the selected item's children.
  bool OnKeyDown(uint32_t virtualKey) override;
  // The first shown row; the rows that fit; whether the scroll bar shows.
  int scroll() const { return scroll_; }
  int RowsShown() const;
  bool HasScrollBar() const;
  // The scroll bar's thumb (local pixels; empty without a bar).
  plat::Rect ScrollThumb() const;

 private:
  void DeleteItem(HTREEITEM item);
  void Flatten(HTREEITEM item, std::vector<HTREEITEM>* out) const;
  int Level(HTREEITEM item) const;
  void PaintDefault(plat::Canvas& mem) const;
  void PaintOutlined(plat::Canvas& mem) const;
  // Draws the marks of the shown items; each mark's rectangle goes to drawn.
  void PaintMarks(plat::Canvas& mem, std::vector<plat::Rect>* drawn = nullptr);
  // The size of a caption (measured once per text).
  void Extent(const std::string& text, int* width, int* height) const;
  // What the captions' layer depends on: size, rows, texts, colours,
  // selection and scrolling.
  std::string CaptionKey(int width, int height) const;
  void PaintScrollBar(plat::Canvas& face) const;
  void ScrollTo(int row);
  void EnsureVisible(HTREEITEM item);

  GrowArray<TreeItemInfo> infos_;
  int32_t hover_ = 0;
  plat::Canvas background_;
  uint32_t timer_ = 0;
  std::vector<std::unique_ptr<TreeItem>> items_;
  std::vector<HTREEITEM> roots_;
  HTREEITEM selected_ = nullptr;
  int itemHeight_ = 20;
  int scroll_ = 0;  // first shown row
  SelChanged selChanged_;
  // The captions as last drawn (white where nothing is), redrawn only when
  // their key changes: the marks' animation repaints without laying out text.
  plat::Canvas captions_;
  std::string captionKey_;
  // The face without marks or scroll bar (the captions laid over the
  // background), and the background tiled over the face; both remade when
  // the captions or the background change. A tick then composes only the
  // marks' rectangles.
  plat::Canvas composed_;
  plat::Canvas tiled_;
  uint32_t backgroundVersion_ = 0;
  uint32_t composedVersion_ = ~0u;
  mutable std::unordered_map<std::string, std::pair<int, int>> extents_;
};
