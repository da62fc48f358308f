// The launcher's skinned controls: bitmap holder with transparent drawing,
// bitmap button, progress bar, text label, slider and a plain drop-down list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/app/SkinWnd.h"

// A bitmap that draws itself plainly or with the colour of its top-left
// pixel transparent (a mask made on the first transparent draw, then kept).
class CSkinBitmap {
 public:
  bool Load(int number) { return LoadSkinBitmap(number, &image_); }
  void Attach(plat::Canvas image) {
    image_ = std::move(image);
    width_ = height_ = 0;
    mask_.Reset(0, 0);
    maskBuilds_ = 0;
  }
  int Width();
  int Height();
  void Draw(plat::Canvas& dc, int x, int y) const;
  void DrawTransparent(plat::Canvas& dc, int x, int y);
  const plat::Canvas& image() const { return image_; }
  int maskBuilds() const { return maskBuilds_; }

 private:
  plat::Canvas image_;
  int width_ = 0, height_ = 0;
  plat::Canvas mask_;
  int maskBuilds_ = 0;
};

// Bitmap button: shaped by the white pixels of its background bitmap and
// painted as background OR, then state bitmap AND.
class CSkinButton : public CWndCtrl {
 public:
  enum State { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };

  void SetBackground(int number) { background_ = number; }
  // Loads the four state bitmaps (0 = none); 0 when the normal one fails,
  // leaving all four empty; nonzero only when every requested one loaded.
  int SetBitmaps(int normal, int pressed, int hover, int disabled);
  // Builds the shape from the background bitmap (key colour white).
  void PreSubclassWindow();

  void Paint(plat::Canvas& face) override;
  bool HitTest(int x, int y) const override;
  void OnMouse(uint32_t message, int x, int y, int delta) override;
  plat::CursorKind CursorAt(int x, int y) const override { return plat::CursorKind::kHand; }

  int state() const { return state_; }
  const plat::Region& region() const { return region_; }
  bool hasRegion() const { return hasRegion_; }

 private:
  plat::Canvas bitmaps_[4];  // normal, pressed, hover, disabled
  int background_ = 0;
  plat::Canvas backgroundImage_;
  int state_ = kNormal;
  int tracking_ = 0;
  bool pressedInside_ = false;
  plat::Region region_;
  bool hasRegion_ = false;
};

// Progress bar: a dark track, the filled part tiled with a bitmap, a centred
// and a right-aligned text over it.
class CSkinProgressCtrl : public CWndCtrl {
 public:
  void SetBitmap(int number) { LoadSkinBitmap(number, &bitmap_); }
  void SetTexts(const char* centre, const char* right, plat::Color color) {
    centre_ = centre;
    right_ = right;
    color_ = color;
  }
  void SetRange(int upper) { range_ = upper; }
  int GetRange() const { return range_; }
  void SetPos(int position);
  int GetPos() const { return position_; }
  // The filled width for a client width (0 for an empty width or range).
  static int FilledWidth(int position, int range, int width);

  void Paint(plat::Canvas& face) override;

 private:
  plat::Canvas bitmap_;
  int position_ = 0;
  const char* centre_ = nullptr;
  const char* right_ = nullptr;
  plat::Color color_ = 0;
  int range_ = 100;
};

// Text label over an optional background bitmap; with an address it opens
// the page when clicked (http and https only) and shows the hand.
class CLinkStatic : public CWndCtrl {
 public:
  void SetLink(const char* text, plat::Color color, uint32_t format, int bitmap, const char* address) {
    text_ = text;
    color_ = color;
    format_ = format;
    bitmap_ = bitmap;
    address_ = address;
  }
  void Paint(plat::Canvas& face) override;
  void OnMouse(uint32_t message, int x, int y, int delta) override;
  plat::CursorKind CursorAt(int x, int y) const override {
    return address_ ? plat::CursorKind::kHand : plat::CursorKind::kArrow;
  }

 private:
  const char* text_ = nullptr;
  plat::Color color_ = 0;
  uint32_t format_ = 0;
  int bitmap_ = 0;
  const char* address_ = nullptr;
  plat::Canvas bitmapImage_;
  int loaded_ = 0;
};

// Slider: a track bitmap and a transparent thumb bitmap; the keyboard does
// not move it.
class CSkinSliderCtrl : public CWndCtrl {
 public:
  void SetSkin(int track, int thumb, plat::CursorKind cursor);
  void SetRange(int minimum, int maximum, bool redraw = true);
  void SetPos(int position);
  int GetPos() const { return position_; }
  int rangeMin() const { return min_; }
  int rangeMax() const { return max_; }
  bool dragging() const { return dragging_ != 0; }
  // Where the thumb is drawn (0 for an empty range).
  int ThumbX() ;

  void Paint(plat::Canvas& face) override;
  void OnMouse(uint32_t message, int x, int y, int delta) override;
  plat::CursorKind CursorAt(int x, int y) const override { return cursor_; }

  CSkinBitmap& track() { return track_; }
  CSkinBitmap& thumb() { return thumb_; }

 private:
  void MoveTo(int x);
  CSkinBitmap track_, thumb_;
  int dragging_ = 0;
  plat::CursorKind cursor_ = plat::CursorKind::kArrow;
  int min_ = 0, max_ = 100, position_ = 0;
};

// A drop-down list of texts with one selection (-1 none).
class CComboBox : public CWndCtrl {
 public:
  int AddString(const std::string& gbk) {
    items_.push_back(gbk);
    return static_cast<int>(items_.size()) - 1;
  }
  int GetCount() const { return static_cast<int>(items_.size()); }
  // An index outside the list clears the selection.
  void SetCurSel(int index) {
    selection_ = index >= 0 && index < GetCount() ? index : -1;
    Invalidate();
  }
  int GetCurSel() const { return selection_; }
  const std::string& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
  bool dropped() const { return dropped_; }

  void Paint(plat::Canvas& face) override;
  void OnMouse(uint32_t message, int x, int y, int delta) override;
  void OnPopupDismiss() override;

 private:
  std::vector<std::string> items_;
  int selection_ = -1;
  bool dropped_ = false;
  int closedHeight_ = 0;
};
