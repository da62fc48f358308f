/*
 * Connects a platform window to the controls bound to it. A control asks for a repaint through its
 * owner, which hands the rectangle to the window; OnPaint then composes the background and the
 * visible controls that the dirty rectangle touches. Mouse, key and timer callbacks take the
 * dialog's recursive lock and end in the controls' virtual methods. The order of the Bind calls
 * sets the painting order, the order in which keys are offered and the ids of the control timers.
 */
#include "launcher/app/SkinWnd.h"

#include <cstdio>

#include "launcher/app/DebugLog.h"

bool LoadSkinBitmap(int number, plat::Canvas* out) {
  char path[64];
  snprintf(path, sizeof path, "skin\\%d.bmp", number);
  if (plat::LoadBmpFile(path, out)) return true;
  out->Reset(0, 0);
  g_xDebugLog.Write("skin bitmap %d missing", number);
  return false;
}

void CWndCtrl::MoveWindow(int x, int y, int w, int h) {
  // The old place is invalidated before rect_ changes, otherwise the control's former image would
  // stay on the face.
  if (owner_) owner_->InvalidateRect(rect_);
  rect_ = plat::Rect::Xywh(x, y, w, h);
  Invalidate();
}

void CWndCtrl::ShowWindow(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (owner_) owner_->InvalidateRect(rect_);
}

void CWndCtrl::EnableWindow(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  OnEnable(enabled);
  Invalidate();
}

void CWndCtrl::Invalidate() {
  if (owner_) owner_->InvalidateRect(rect_);
}

void CWndCtrl::InvalidateLocal(const plat::Rect& local) {
  // Moves the rectangle to client pixels and clips it to the control: in a control at (100, 50) of
  // 40 by 20, local (30, 0, 50, 10) becomes (130, 50, 140, 60).
  if (owner_) owner_->InvalidateRect(local.Offset(rect_.left, rect_.top).Intersect(rect_));
}

void CWndCtrl::SetTimer(uint32_t id, uint32_t ms) {
  if (owner_) owner_->SetControlTimer(this, id, ms);
}

CSkinDialog::CSkinDialog(int width, int height) : width_(width), height_(height) {}

CSkinDialog::~CSkinDialog() = default;

// The dialog keeps a plain pointer and does not own the control, which must live as long as the
// dialog may use it. Until it is bound, its repaint and timer requests do nothing.
void CSkinDialog::Bind(int id, CWndCtrl* control) {
  control->id_ = id;
  control->owner_ = this;
  controls_.push_back(control);
}

CWndCtrl* CSkinDialog::Control(int id) const {
  for (CWndCtrl* c : controls_) {
    if (c->id_ == id) return c;
  }
  return nullptr;
}

bool CSkinDialog::Create(CSkinDialog* parent) {
  plat::SkinWindowParams params;
  params.width = width_;
  params.height = height_;
  params.parent = parent ? parent->window() : nullptr;
  // The window exists before OnInitDialog runs, since timers and shapes set without a window are
  // dropped.
  window_ = plat::CreateSkinWindow(params, this);
  if (!window_) return false;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return OnInitDialog();
}

int CSkinDialog::DoModal(CSkinDialog* parent) {
  if (!Create(parent)) return -1;
  window_->Show();
  return window_->RunModal();
}

void CSkinDialog::EndDialog(int code) {
  if (window_) window_->EndModal(code);
}

void CSkinDialog::InvalidateRect(const plat::Rect& r) {
  if (window_) window_->Invalidate(r);
}

void CSkinDialog::InvalidateAll() { InvalidateRect(plat::Rect{0, 0, width_, height_}); }

void CSkinDialog::SetBackgroundBitmap(int number) {
  LoadSkinBitmap(number, &background_);
  InvalidateAll();
}

void CSkinDialog::SetRegionFromMask(int bitmap, plat::Color key) {
  plat::Canvas mask;
  LoadSkinBitmap(bitmap, &mask);
  if (window_) {
    window_->SetShape(plat::RegionFromMask(mask, key));
  }
}

void CSkinDialog::SetTimer(uint32_t id, uint32_t ms) {
  if (window_) window_->SetTimer(id, ms);
}

void CSkinDialog::KillTimer(uint32_t id) {
  if (window_) window_->KillTimer(id);
}

void CSkinDialog::SetControlTimer(CWndCtrl* control, uint32_t id, uint32_t ms) {
  for (size_t i = 0; i < controls_.size(); ++i) {
    // Each control has sixteen timer ids: timer 3 of the control at index 2 becomes 0x10000 + 35,
    // which OnTimer splits into 35 / 16 = 2 and 35 % 16 = 3. An id of 16 or more would reach
    // another control.
    if (controls_[i] == control) SetTimer(kControlTimerBase + static_cast<uint32_t>(i) * 16 + id, ms);
  }
}

void CSkinDialog::OnPaint(plat::Canvas& canvas, const plat::Rect& dirty) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The background: the bitmap copied at (0, 0) over the width and the
  // height plus 100; where it has no pixels the face stays black.
  canvas.Fill(dirty, plat::kBlack);
  plat::Canvas area(dirty.Width(), dirty.Height());
  area.Blt(-dirty.left, -dirty.top, width_, height_ + 100, background_, 0, 0, plat::Rop::kCopy);
  canvas.Blt(dirty.left, dirty.top, dirty.Width(), dirty.Height(), area, 0, 0, plat::Rop::kCopy);
  std::vector<CWndCtrl*> order = controls_;
  if (popup_) {
    // Taken out first so that the popup is painted once, and last, above the others.
    std::erase(order, popup_);
    order.push_back(popup_);
  }
  for (CWndCtrl* c : order) {
    const plat::Rect part = c->rect_.Intersect(dirty);
    if (!c->visible_ || part.Empty()) continue;
    // The control paints its face in its own coordinates over what lies
    // below it; only the dirty part goes back.
    plat::Canvas face(c->Width(), c->Height());
    face.Blt(0, 0, c->Width(), c->Height(), canvas, c->rect_.left, c->rect_.top, plat::Rop::kCopy);
    c->Paint(face);
    canvas.Blt(part.left, part.top, part.Width(), part.Height(), face, part.left - c->rect_.left,
               part.top - c->rect_.top, plat::Rop::kCopy);
  }
}

CWndCtrl* CSkinDialog::ControlAt(int x, int y) const {
  if (popup_ && popup_->visible_ && popup_->rect_.Contains(x, y)) return popup_;
  // Searched backwards because later controls are painted over earlier ones. Disabled controls are
  // found too, so they still cover what lies below.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    CWndCtrl* c = *it;
    if (c->visible_ && c->rect_.Contains(x, y) && c->HitTest(x - c->rect_.left, y - c->rect_.top)) return c;
  }
  return nullptr;
}

void CSkinDialog::OnMouse(uint32_t message, int x, int y, int delta) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Dismissed before the target is looked up, so the press goes to whatever is on top afterwards.
  if (message == plat::kSkinLButtonDown && popup_ && !popup_->rect_.Contains(x, y)) popup_->OnPopupDismiss();
  // From press to release the capturing control gets the mouse even outside its rectangle.
  CWndCtrl* target = capture_ ? capture_ : ControlAt(x, y);
  if (target && !target->enabled_) target = nullptr;
  if (message == plat::kSkinMouseLeave) target = nullptr;
  if (hover_ != target && hover_) {
    CWndCtrl* left = hover_;
    // Cleared before the call, so a handler that re-enters OnMouse does not cause a second leave
    // message.
    hover_ = nullptr;
    left->OnMouse(plat::kSkinMouseLeave, 0, 0, 0);
  }
  if (!target) return;
  hover_ = target;
  if (message == plat::kSkinLButtonDown) capture_ = target;
  if (message == plat::kSkinLButtonUp) capture_ = nullptr;
  target->OnMouse(message, x - target->rect_.left, y - target->rect_.top, delta);
}

bool CSkinDialog::IsCaption(int x, int y) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return ControlAt(x, y) == nullptr;
}

plat::CursorKind CSkinDialog::CursorAt(int x, int y) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  CWndCtrl* c = ControlAt(x, y);
  if (!c) return plat::CursorKind::kArrow;
  return c->CursorAt(x - c->rect_.left, y - c->rect_.top);
}

void CSkinDialog::OnKey(uint32_t virtualKey) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (CWndCtrl* c : controls_) {
    // The first control that uses the key ends the search; Enter and Escape reach the dialog only
    // when none did.
    if (c->IsWindowVisible() && c->IsWindowEnabled() && c->OnKeyDown(virtualKey)) return;
  }
  if (virtualKey == 0x0D) OnOK();
  if (virtualKey == 0x1B) OnCancel();
}

void CSkinDialog::OnTimer(uint32_t id) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (id >= kControlTimerBase) {
    const size_t index = (id - kControlTimerBase) / 16;
    if (index < controls_.size()) controls_[index]->OnTimer((id - kControlTimerBase) % 16);
    return;
  }
  OnDialogTimer(id);
}

void CSkinDialog::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  OnUserMessage(message, wParam, lParam);
}
