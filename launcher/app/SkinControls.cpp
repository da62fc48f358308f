/*
 * Drawing and mouse handling for the launcher's skinned controls. The Paint methods draw the
 * current state into the canvas they are given, while the mouse handlers change that state and ask
 * for a repaint or a new window size. Controls reach the dialog through owner(): a button reports
 * its click there, and a drop-down list registers itself as the popup while it is open.
 */
#include "launcher/app/SkinControls.h"

#include <algorithm>

#include "platform/sys/shell.h"

namespace {

plat::Font SongTi(int height) {
  plat::Font font;
  font.family = "宋体";
  font.height = height;
  return font;
}

}  // namespace

int CSkinBitmap::Width() {
  if (width_ == 0 || height_ == 0) {
    width_ = image_.width();
    height_ = image_.height();
  }
  return width_;
}

int CSkinBitmap::Height() {
  // Width fills both cached sizes, so it has to run before height_ is read.
  Width();
  return height_;
}

void CSkinBitmap::Draw(plat::Canvas& dc, int x, int y) const {
  dc.Blt(x, y, image_.width(), image_.height(), image_, 0, 0, plat::Rop::kCopy);
}

void CSkinBitmap::DrawTransparent(plat::Canvas& dc, int x, int y) {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  if (mask_.empty()) {
    mask_ = image_.MakeMask(image_.Pixel(0, 0));
    ++maskBuilds_;
  }
  plat::Canvas temp(w, h);
  temp.Blt(0, 0, w, h, dc, x, y, plat::Rop::kCopy);
  // Invert, And, Invert is a masked copy. Where the mask is white the image is XORed in twice and
  // the destination returns: 0x0F ^ 0x33 = 0x3C, and 0x3C ^ 0x33 = 0x0F. Where the mask is black
  // the And leaves 0, and the last step puts the image there.
  temp.Blt(0, 0, w, h, image_, 0, 0, plat::Rop::kInvert);
  temp.Blt(0, 0, w, h, mask_, 0, 0, plat::Rop::kAnd);
  temp.Blt(0, 0, w, h, image_, 0, 0, plat::Rop::kInvert);
  // Only the part of the destination that exists was copied in: copy back
  // the same part.
  const plat::Rect inside = plat::Rect::Xywh(x, y, w, h).Intersect(plat::Rect{0, 0, dc.width(), dc.height()});
  // The source offset skips what was cut off: at x = -5 the copy starts at column 5 of temp and
  // column 0 of the destination.
  dc.Blt(inside.left, inside.top, inside.Width(), inside.Height(), temp, inside.left - x, inside.top - y,
         plat::Rop::kCopy);
}

int CSkinButton::SetBitmaps(int normal, int pressed, int hover, int disabled) {
  // All four are emptied first, so a failed load cannot leave a picture from an earlier set. Paint
  // falls back to the normal bitmap for a state whose bitmap is empty.
  for (plat::Canvas& b : bitmaps_) b.Reset(0, 0);
  if (!LoadSkinBitmap(normal, &bitmaps_[kNormal])) return 0;
  bool all = true;
  const int numbers[4] = {normal, pressed, hover, disabled};
  for (int i = 1; i < 4; ++i) {
    if (numbers[i] != 0 && !LoadSkinBitmap(numbers[i], &bitmaps_[i])) all = false;
  }
  Invalidate();
  return all ? 1 : 0;
}

// Needs SetBackground to have been called. Without a background number there is no region, and the
// button keeps its plain rectangle for hits and painting.
void CSkinButton::PreSubclassWindow() {
  if (background_ == 0) return;
  LoadSkinBitmap(background_, &backgroundImage_);
  region_ = plat::RegionFromMask(backgroundImage_, plat::kWhite);
  hasRegion_ = true;
}

bool CSkinButton::HitTest(int x, int y) const {
  if (!CWndCtrl::HitTest(x, y)) return false;
  return !hasRegion_ || region_.Contains(x, y);
}

void CSkinButton::Paint(plat::Canvas& face) {
  // The disabled state is worked out anew at each paint: a button enabled again drops back to
  // normal, while pressed and hover are kept.
  if (state_ == kDisabled) state_ = kNormal;
  if (!IsWindowEnabled()) state_ = kDisabled;
  const plat::Canvas* chosen = &bitmaps_[kNormal];
  if (state_ != kNormal && !bitmaps_[state_].empty()) chosen = &bitmaps_[state_];
  const int w = face.width(), h = face.height();
  plat::Canvas painted(w, h);
  painted.Blt(0, 0, w, h, face, 0, 0, plat::Rop::kCopy);
  if (background_ != 0) painted.Blt(0, 0, w, h, backgroundImage_, 0, 0, plat::Rop::kPaint);
  // White is neutral to AND and black to OR. A white background pixel therefore shows the state
  // bitmap's colour, and a black one under a white state pixel leaves the face as it was.
  painted.Blt(0, 0, w, h, *chosen, 0, 0, plat::Rop::kAnd);
  if (!hasRegion_) {
    face = std::move(painted);
    return;
  }
  // The window's region clips the painting to the button's shape.
  for (const plat::Rect& r : region_.rects()) {
    // The region comes from the background bitmap, which may be larger than the face, so each
    // piece is cut to the face.
    const plat::Rect c = r.Intersect(plat::Rect{0, 0, w, h});
    face.Blt(c.left, c.top, c.Width(), c.Height(), painted, c.left, c.top, plat::Rop::kCopy);
  }
}

void CSkinButton::OnMouse(uint32_t message, int x, int y, int delta) {
  switch (message) {
    case plat::kSkinLButtonDown:
      state_ = kPressed;
      pressedInside_ = true;
      Invalidate();
      break;
    case plat::kSkinLButtonUp: {
      state_ = kHover;
      Invalidate();
      // A click needs the press and a release inside the shape. pressedInside_ is cleared before
      // the owner is told, so the button is settled when the owner's handler runs.
      const bool click = pressedInside_ && HitTest(x, y);
      pressedInside_ = false;
      if (click && owner()) owner()->NotifyClicked(id());
      break;
    }
    case plat::kSkinMouseMove:
      // Leave and hover tracking with a hover time of 1 ms: the hover
      // arrives with the first move.
      if (!tracking_) {
        tracking_ = 1;
        if (state_ != kPressed) {
          state_ = kHover;
          Invalidate();
        }
      }
      break;
    case plat::kSkinMouseLeave:
      // Only the look is reset. pressedInside_ stays, so pressing, dragging out, coming back and
      // releasing still counts as a click.
      state_ = kNormal;
      tracking_ = 0;
      Invalidate();
      break;
  }
}

int CSkinProgressCtrl::FilledWidth(int position, int range, int width) {
  if (range <= 0 || width <= 0 || position <= 0) return 0;
  long long filled;
  // With more steps than pixels, each pixel stands for range / width whole steps, at least 1 here,
  // so the division is valid. For range 1000 and width 300 that is 3; position 500 fills 166
  // pixels, and position 1000 gives 333, which the final min cuts to 300.
  if (width < range) filled = position / (range / width);
  else filled = static_cast<long long>(position) * width / range;
  return static_cast<int>(std::min<long long>(filled, width));
}

void CSkinProgressCtrl::SetPos(int position) {
  // Only the lower end is limited here; a position past the range is cut to the full width by
  // FilledWidth.
  position_ = std::max(position, 0);
  Invalidate();
}

void CSkinProgressCtrl::Paint(plat::Canvas& face) {
  const int w = face.width(), h = face.height();
  face.Fill(plat::Rect{0, 0, w, h}, RGB(20, 7, 1));
  face.FillPattern(plat::Rect{0, 0, FilledWidth(position_, range_, w), h}, bitmap_);
  const plat::Rect textRect{0, 0, w - 2, h};
  const plat::Font font = SongTi(12);
  if (centre_) plat::DrawText(face, centre_, textRect, plat::kDtCenter | plat::kDtVCenter, color_, font);
  if (right_) plat::DrawText(face, right_, textRect, plat::kDtRight | plat::kDtVCenter, color_, font);
}

void CLinkStatic::Paint(plat::Canvas& face) {
  const plat::Rect r{0, 0, face.width(), face.height()};
  if (bitmap_ != 0) {
    if (loaded_ != bitmap_) {
      LoadSkinBitmap(bitmap_, &bitmapImage_);
      // Remembered whether or not the load worked, so a missing bitmap is not tried again at each
      // paint.
      loaded_ = bitmap_;
    }
    // The pattern starts at the dialog's corner, as a brush of the parent's DC.
    plat::Canvas tiled(rect().right, rect().bottom);
    tiled.FillPattern(plat::Rect{rect().left, rect().top, rect().right, rect().bottom}, bitmapImage_);
    face.Blt(0, 0, r.Width(), r.Height(), tiled, rect().left, rect().top, plat::Rop::kCopy);
  }
  if (text_) plat::DrawText(face, text_, r, format_, color_, SongTi(12));
}

void CLinkStatic::OnMouse(uint32_t message, int x, int y, int delta) {
  if (message == plat::kSkinLButtonDown && address_) plat::sys::OpenUrl(address_);
}

void CSkinSliderCtrl::SetSkin(int track, int thumb, plat::CursorKind cursor) {
  cursor_ = cursor;
  track_.Load(track);
  thumb_.Load(thumb);
}

void CSkinSliderCtrl::SetRange(int minimum, int maximum, bool redraw) {
  min_ = minimum;
  max_ = maximum;
  // Setting the range moves the position to its minimum, so callers must set the position after
  // the range.
  SetPos(minimum);
}

void CSkinSliderCtrl::SetPos(int position) {
  // std::clamp needs its lower bound first; min and max keep that true for a range given in
  // reverse.
  position_ = std::clamp(position, std::min(min_, max_), std::max(min_, max_));
  Invalidate();
}

int CSkinSliderCtrl::ThumbX() {
  const int span = max_ - min_;
  if (span == 0) return 0;
  return (Width() - thumb_.Width()) * position_ / span;
}

void CSkinSliderCtrl::Paint(plat::Canvas& face) {
  track_.Draw(face, 0, 0);
  thumb_.DrawTransparent(face, ThumbX(), 0);
}

void CSkinSliderCtrl::MoveTo(int x) {
  const int travel = Width() - thumb_.Width();
  if (travel <= 0 || max_ == min_) return;
  // The pointer marks the middle of the thumb. With width 210, thumb 10 and range 0 to 100, x =
  // 105 gives (105 - 5) * 100 / 200 = 50. Near the ends the result can leave the range, and SetPos
  // clamps it.
  SetPos(min_ + (x - thumb_.Width() / 2) * (max_ - min_) / travel);
}

void CSkinSliderCtrl::OnMouse(uint32_t message, int x, int y, int delta) {
  switch (message) {
    case plat::kSkinLButtonDown:
      dragging_ = 1;
      MoveTo(x);
      break;
    case plat::kSkinMouseMove:
      if (dragging_) MoveTo(x);
      break;
    case plat::kSkinLButtonUp:
      dragging_ = 0;
      Invalidate();
      break;
  }
}

void CComboBox::Paint(plat::Canvas& face) {
  const int w = face.width();
  // closedHeight_ is 0 until the list is first opened; until then the face is just the closed
  // field. While open, the face is several rows tall and only closedHeight_ tells the height of
  // one.
  const int rowH = closedHeight_ > 0 ? closedHeight_ : face.height();
  const plat::Font font = SongTi(12);
  face.Fill(plat::Rect{0, 0, w, rowH}, plat::kWhite);
  face.Fill(plat::Rect{w - rowH, 0, w, rowH}, RGB(200, 200, 200));
  // The arrow of the drop-down button.
  for (int i = 0; i < rowH / 3; ++i) face.Fill(plat::Rect{w - rowH / 2 - i, rowH / 3 + i, w - rowH / 2 + i + 1, rowH / 3 + i + 1}, plat::kBlack);
  if (selection_ >= 0) plat::DrawText(face, items_[static_cast<size_t>(selection_)], plat::Rect{2, 0, w - rowH, rowH}, plat::kDtVCenter, plat::kBlack, font);
  if (!dropped_) return;
  for (int i = 0; i < GetCount(); ++i) {
    const plat::Rect row{0, rowH * (i + 1), w, rowH * (i + 2)};
    face.Fill(row, i == selection_ ? RGB(0, 120, 215) : plat::kWhite);
    plat::DrawText(face, items_[static_cast<size_t>(i)], plat::Rect{2, row.top, w, row.bottom}, plat::kDtVCenter,
                   i == selection_ ? plat::kWhite : plat::kBlack, font);
  }
}

void CComboBox::OnMouse(uint32_t message, int x, int y, int delta) {
  if (message != plat::kSkinLButtonDown) return;
  if (!dropped_) {
    // Must be taken before MoveWindow makes the control taller, as it is both the row height and
    // the height to return to.
    closedHeight_ = Height();
    dropped_ = true;
    if (owner()) owner()->SetPopup(this);
    MoveWindow(rect().left, rect().top, Width(), closedHeight_ * (GetCount() + 1));
    return;
  }
  // Row 0 of the open control is the field itself, hence the - 1. With a height of 20, y = 45
  // gives 45 / 20 - 1 = 1, the second item; a click on the field gives -1 and closes the list with
  // the selection unchanged.
  const int row = y / std::max(closedHeight_, 1) - 1;
  if (row >= 0 && row < GetCount()) selection_ = row;
  dropped_ = false;
  if (owner()) owner()->SetPopup(nullptr);
  MoveWindow(rect().left, rect().top, Width(), closedHeight_);
}

void CComboBox::OnPopupDismiss() {
  if (!dropped_) return;
  // Cleared before the owner is called, so a dismissal that comes back in from there returns at
  // once.
  dropped_ = false;
  if (owner()) owner()->SetPopup(nullptr);
  MoveWindow(rect().left, rect().top, Width(), closedHeight_);
}
