// Pet and item slots of the pet improvement windows and the modal pet
// chooser "cwlist". Slots keep ids and serials, never pointers, and look the
// pet or the item up at each use.
#pragma once
#include <cstdint>
#include <vector>

#include "client/src/net/login/SafeLockWindows.h"
#include "client/src/render/sprCache.h"

struct Component;
struct ComponentEvent;
struct SlaveRecord;

class SlaveSlot {
 public:
  SlaveSlot(Component* component, uint32_t petId, bool bind);
  virtual ~SlaveSlot();
  void BindHooks();
  // Keeps the id when the pet list holds that pet, else 0; the record or null.
  SlaveRecord* SetPet(uint32_t id);
  bool Validate();
  uint32_t petId = 0;
  Component* component = nullptr;

 private:
  static void Draw(Component* c, int formX, int formY, int alpha, void* user);
  static bool Tip(Component* c, int rightX, int topY, int alpha, void* user);
  SpriteHandle icons_;
};

class SlavePickTarget {
 public:
  virtual ~SlavePickTarget() = default;
  virtual void OnPicked(const SlaveRecord* record) = 0;
};

class SlavePickSlot : public SlavePickTarget {
 public:
  using PickedFn = void (*)(const SlaveRecord* record, void* user);
  using FilterFn = bool (*)(const SlaveRecord* record);
  SlavePickSlot(Component* component, PickedFn picked, void* user, FilterFn filter, uint32_t petId, bool bind);
  ~SlavePickSlot() override;
  void Pick();
  void OnPicked(const SlaveRecord* record) override;
  bool Check() const;
  void SetPickEnabled(bool on);
  SlaveSlot slot;
  uint8_t pickEnabled = 1;
  PickedFn picked = nullptr;
  void* user = nullptr;
  FilterFn filter = nullptr;

 private:
  static void OnClick(ComponentEvent* e, void* user);
};

class ItemSlot {
 public:
  ItemSlot(Component* component, uint32_t serial, bool bind);
  ~ItemSlot();
  void BindHooks();
  void SetItem(uint32_t serial);
  bool Validate();
  uint32_t serial = 0;
  Component* component = nullptr;

 private:
  static void Draw(Component* c, int formX, int formY, int alpha, void* user);
  static bool Tip(Component* c, int rightX, int topY, int alpha, void* user);
};

class CwlistMenu {
 public:
  CwlistMenu();
  ~CwlistMenu();
  static CwlistMenu* Instance();
  // At the game stage's start: builds the form's hooks once.
  void Create();
  void Release();
  void Open(SlavePickSlot* slot, SlavePickSlot::FilterFn filter, uint32_t currentId);
  void Select(int n);
  bool IsSelected(int n) const;
  void Confirm();
  void Cancel() { Close(); }
  void Close();
  const std::vector<uint32_t>& listed() const { return listed_; }
  uint32_t chosen() const { return chosen_; }
  bool created() const { return created_; }

 private:
  static void OnEntry(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawEntry(Component* c, int formX, int formY, int alpha, void* user);
  static bool EntryTip(Component* c, int rightX, int topY, int alpha, void* user);
  struct Form* form_ = nullptr;
  Component* entries_[14] = {};
  std::vector<uint32_t> listed_;
  uint32_t chosen_ = 0;
  SlavePickSlot* asking_ = nullptr;
  SlavePickSlot::FilterFn filter_ = nullptr;
  SlaveSlot* preview_ = nullptr;
  SafeLockIndicator lock_;  // lock kind 2 on "dasuo"
  bool created_ = false;
  SpriteHandle icons_;
};
