// The launcher's skinned dialogs and their child controls. A dialog owns a
// skinned window of the platform (plat::SkinWindow) and paints its whole
// face into the window's canvas: its background bitmap, then every visible
// control in order. Controls keep all their state here, apart from any
// desktop, so they can be driven and looked at without a display.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/skin/canvas.h"
#include "platform/skin/skinwindow.h"

// Skin bitmaps are files "skin\<number>.bmp" in the launcher's folder. A
// missing or unreadable one is logged and leaves out empty.
bool LoadSkinBitmap(int number, plat::Canvas* out);

// The desktop's colour notation for the launcher's colours.
constexpr plat::Color RGB(int r, int g, int b) { return plat::Rgb(r, g, b); }

class CSkinDialog;

// A child control: its place in the dialog (client pixels), visibility and
// enabled state. Mouse points handed to it are relative to its own corner.
class CWndCtrl {
 public:
  virtual ~CWndCtrl() = default;

  int id() const { return id_; }
  const plat::Rect& rect() const { return rect_; }
  int Width() const { return rect_.Width(); }
  int Height() const { return rect_.Height(); }
  bool IsWindowVisible() const { return visible_; }
  bool IsWindowEnabled() const { return enabled_; }
  CSkinDialog* owner() const { return owner_; }

  void MoveWindow(int x, int y, int w, int h);
  void ShowWindow(bool visible);
  void EnableWindow(bool enabled);
  // Repaints the part of the dialog under the control.
  void Invalidate();
  void InvalidateLocal(const plat::Rect& local);

  // Paints its face: a canvas of the control's size holding what lies below.
  virtual void Paint(plat::Canvas& canvas) = 0;
  // Whether a point (local) belongs to the control.
  virtual bool HitTest(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
  virtual void OnMouse(uint32_t message, int x, int y, int delta) {}
  virtual plat::CursorKind CursorAt(int x, int y) const { return plat::CursorKind::kArrow; }
  virtual void OnTimer(uint32_t id) {}
  virtual void OnEnable(bool enabled) {}
  // A press outside the control while it is the dialog's popup.
  virtual void OnPopupDismiss() {}
  // A key pressed in the dialog (virtual-key code); true when the control used it.
  virtual bool OnKeyDown(uint32_t virtualKey) { return false; }

 protected:
  friend class CSkinDialog;
  void SetTimer(uint32_t id, uint32_t ms);

  int id_ = 0;
  plat::Rect rect_;
  bool visible_ = true;
  bool enabled_ = true;
  CSkinDialog* owner_ = nullptr;
};

// A dialog: a skinned window, its background bitmap and its controls.
// Everything runs on the window's thread under the dialog's lock; worker
// threads that change texts, bars or buttons take the same lock.
class CSkinDialog : public plat::SkinWindowClient {
 public:
  CSkinDialog(int width, int height);
  ~CSkinDialog() override;
  CSkinDialog(const CSkinDialog&) = delete;
  CSkinDialog& operator=(const CSkinDialog&) = delete;

  // Binds a control to the dialog under its number.
  void Bind(int id, CWndCtrl* control);
  CWndCtrl* Control(int id) const;

  // Creates the window, runs OnInitDialog, shows it and runs it until
  // EndDialog; returns the code given there.
  int DoModal(CSkinDialog* parent = nullptr);
  // Creates the window and runs OnInitDialog without running it (tests and
  // the host's own loop).
  bool Create(CSkinDialog* parent = nullptr);
  void EndDialog(int code);

  plat::SkinWindow* window() const { return window_.get(); }
  std::recursive_mutex& lock() { return lock_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void InvalidateRect(const plat::Rect& r);
  void InvalidateAll();
  void SetBackgroundBitmap(int number);
  // The window's shape: the pixels of the mask bitmap equal to key.
  void SetRegionFromMask(int bitmap, plat::Color key);
  void SetTimer(uint32_t id, uint32_t ms);
  void KillTimer(uint32_t id);
  // A control shown above all others and first to take the mouse (an open
  // drop-down list); null when none.
  void SetPopup(CWndCtrl* control) { popup_ = control; }

  // SkinWindowClient.
  void OnPaint(plat::Canvas& canvas, const plat::Rect& dirty) override;
  void OnMouse(uint32_t message, int x, int y, int delta) override;
  bool IsCaption(int x, int y) override;
  plat::CursorKind CursorAt(int x, int y) override;
  void OnKey(uint32_t virtualKey) override;
  void OnTimer(uint32_t id) override;
  void OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void OnCloseRequest() override { OnCancel(); }

  // The control timer ids live above this value.
  static constexpr uint32_t kControlTimerBase = 0x10000;

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(1); }
  virtual void OnCancel() { EndDialog(2); }
  // A button's click (BN_CLICKED).
  virtual void OnCommand(int id) {}
  virtual void OnDialogTimer(uint32_t id) {}
  virtual void OnUserMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {}

 private:
  friend class CWndCtrl;
  CWndCtrl* ControlAt(int x, int y) const;
  void SetControlTimer(CWndCtrl* control, uint32_t id, uint32_t ms);

  int width_, height_;
  std::unique_ptr<plat::SkinWindow> window_;
  std::recursive_mutex lock_;
  std::vector<CWndCtrl*> controls_;
  plat::Canvas background_;
  CWndCtrl* capture_ = nullptr;
  CWndCtrl* hover_ = nullptr;
  CWndCtrl* popup_ = nullptr;

 public:
  // A click on a control that reports BN_CLICKED (buttons call this).
  void NotifyClicked(int id) { OnCommand(id); }
};
