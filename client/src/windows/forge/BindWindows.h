// The three soul-binding windows: bind ("Bind", 117), unbind ("freeBind",
// 116) and cancel unbinding ("cancelFB", 118). Each takes one piece of
// equipment out of the bag, runs a 3000 ms bar and sends X/1 with its serial;
// the server's X/3 verdict becomes the hint.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/forge/ForgeWindows.h"

class ComboBox;
class MsgBox;
class Item;
struct ComponentEvent;

// What the three share: the held equipment, the bar, the hint on "upmsg".
class BindWindowBase : public ForgeWindow {
 public:
  Item* equipment = nullptr;
  forge::ProgressTimer progress;
  forge::Hint hint;
  int needed = 0, owned = 0;
  int counter = 0;

  // Gives a held equipment back to the bag unless the bar runs.
  bool TakeBackEquipment();
  bool ReturnItem() override { return TakeBackEquipment(); }
  // Closes the form and unlocks; with `notify` the server hears X/4.
  void CloseWindow(bool notify);
  void Close() override { CloseWindow(true); }
  void Dismiss() override { CloseWindow(false); }
  bool OnPacket(const uint8_t* frame, size_t size) override;
  // The checks of a bag item; the hint says why it stays in the bag.
  virtual bool PutEquipment(Item* item) = 0;
  ~BindWindowBase() override;

 protected:
  BindWindowBase(int ownTab, uint8_t main) : ForgeWindow(ownTab), main_(main) {}
  void BuildCommon(const char* label1, const char* label2, const char* firstHint);
  // Picks from the bag panel (not while running).
  void PickFromBag();
  virtual void OnResult(int code) = 0;
  virtual void Recount() {}
  void SendRequest(bool withTime, uint8_t time);
  void StartNow(const char* text);
  void ReleaseAfterSuccess();
  uint8_t main_;

 private:
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  virtual void StartClick() = 0;
  virtual void CancelClick() = 0;
};

class BindMenu : public BindWindowBase {
 public:
  BindMenu() : BindWindowBase(4, 117) {}
  ~BindMenu() override;
  void Build() override;
  bool Update() override;
  bool PutEquipment(Item* item) override;
  // The value of the chosen unbinding time (3 seven days .. 0 six hours).
  int ChosenTime() const;
  ComboBox* timeChoice = nullptr;
  MsgBox* confirm = nullptr;
  forge::MallStrip strip;

 private:
  void OnResult(int code) override;
  void Recount() override;
  void StartClick() override;
  void CancelClick() override;
};

class FreeBindMenu : public BindWindowBase {
 public:
  FreeBindMenu() : BindWindowBase(3, 116) {}
  void Build() override;
  bool Update() override;
  bool PutEquipment(Item* item) override;
  forge::MallStrip strip;

 private:
  void OnResult(int code) override;
  void Recount() override;
  void StartClick() override;
  void CancelClick() override;
};

class CancelFBMenu : public BindWindowBase {
 public:
  CancelFBMenu() : BindWindowBase(5, 118) {}
  void Build() override;
  bool Update() override;
  bool PutEquipment(Item* item) override;

 private:
  void OnResult(int code) override;
  void StartClick() override;
  void CancelClick() override;
};
