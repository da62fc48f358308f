// The quality upgrade window ("itemstrength2", main 128): one equipment in
// "up1" becomes the item its smelt rule names ("up2" shows it), for money
// and one quality stone. Texts go to the system message channel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/forge/ForgeWindows.h"

struct SmeltRule;
struct ItemTemplate;
struct ComponentEvent;

class ItemSmeltMenu : public ForgeWindow {
 public:
  static constexpr uint32_t kQualityStone = 43170;
  ItemSmeltMenu() : ForgeWindow(2) {}
  ~ItemSmeltMenu() override;
  void Build() override;
  bool Update() override;
  bool OnPacket(const uint8_t* frame, size_t size) override;
  void Close() override;
  void Dismiss() override;
  bool ReturnItem() override;

  // The item in the slot (taken out of the bag); validation shows its refusal.
  void Place(Item* item);
  bool Validate();
  // The ninth AddAttrib value x 50 x the quality factor (1, 2, 4, else 6).
  int GetCost() const;
  static int CostOf(const ItemTemplate* t);
  void StartRelease();
  void CancelClick();
  void SlotClick();

  Item* equipment = nullptr;
  uint32_t equipmentSerial = 0;
  const SmeltRule* rule = nullptr;
  const ItemTemplate* target = nullptr;
  std::string name;
  bool confirmPending = false;
  forge::ProgressTimer progress;
  MsgBox* box = nullptr;
  forge::MallStrip strip;

 private:
  void Forget();
  void CheckHeld();
  void Finish(bool success);
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
};
