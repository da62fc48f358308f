// The hypertext box of the NPC and quest windows: a server or quest text with
// inline links ("/*kind_word*/") laid out as a column of segments (plain
// text, item cells in rows of two, links), drawn with hover highlighting,
// and asked which link lies under a point. What a click does is the owner's.
#pragma once
#include <cstdint>
#include <vector>

struct Component;
struct Font;
struct ScrollBar;

struct HyperTextSegment {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // content coordinates
  int32_t kind = 0;         // 0 text, 1 item cell, 2..13 and 99 links
  char* text = nullptr;     // owned (kind 1: none, see itemId)
  int32_t itemId = 0;       // kind 1: the item template
  int32_t extra = 0;        // kind 1 count; 8, 9, 11 quest id; 10 id * 16 + ring; 99 number
  int32_t place[3] = {};    // kind 12: map id, x, y
  int32_t markerKind = 0;   // kind 13
  char* markerName = nullptr;  // kind 13, owned

  void Free();
};

class HyperTextBox {
 public:
  // Masks of the owners: every link, and the item cells alone.
  static constexpr int32_t kLinks = -4;
  static constexpr int32_t kItemCells = 2;

  // component may be null (the box then needs SetView); colour 0 gives the
  // default (240, 210, 180).
  static HyperTextBox* Create(Component* component, bool middleFont, uint16_t colour);
  static void Free(HyperTextBox* box);
  // Parses a text (the box keeps its own copy) and lays it out.
  void Parse(const char* text);
  void Layout();
  void Draw(int x, int y);
  // The first link of a kind in the mask under (x, y), relative to the box
  // on screen; the point must be inside the view.
  HyperTextSegment* HitTest(int32_t mask, int x, int y) const;
  // The 1-based position of that segment among the segments of the mask; -1 none.
  int HitIndex(int32_t mask, int x, int y) const;
  bool IsHovered(const HyperTextSegment* s, int x, int y) const;
  void SetTop(int offset);
  void SetView(int width, int height);
  void SyncScrollBar(ScrollBar* bar) const;
  void Clear();  // frees every segment

  int viewWidth() const { return viewRight_ - viewLeft_; }
  int viewHeight() const { return viewBottom_ - viewTop_; }
  int contentHeight() const { return contentBottom_; }
  int top() const { return viewTop_; }
  const std::vector<HyperTextSegment*>& segments() const { return segments_; }
  uint16_t colour() const { return colour_; }
  Component* component() const { return component_; }
  // The scroll bar's change callback: user is the box.
  static void OnScroll(int position, void* user);

 private:
  HyperTextBox() = default;
  void AddSegment(int kind, const char* body);
  void DrawItemCell(const HyperTextSegment* s, int x, int y, bool hovered);
  void ShowMarkerTip(const HyperTextSegment* s, int x, int y);

  std::vector<HyperTextSegment*> segments_;
  Font* font_ = nullptr;
  uint16_t colour_ = 0;
  Component* component_ = nullptr;
  int viewLeft_ = 0, viewTop_ = 0, viewRight_ = 0, viewBottom_ = 0;
  int contentBottom_ = 0;
};

// True when the digits before the first "/" of a text (at most three) are at
// least those after it, or either side has none.
bool IsProgressComplete(const char* text);
