// The demonize window ("mohua", main 127): one weapon, off-hand, bracers,
// shoes or treasure in "mainbit" goes up one demonize level per operation
// (0..18), for money and demon stones; "boxprotect" takes a protection
// stone, "upmainbit" shows the item one level higher. "lvdest" repeats the
// operation up to a target level.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/forge/ForgeWindows.h"

class CheckButton;
class IniKeyMap;
struct ItemTemplate;
struct ComponentEvent;

class DemonPowMenu : public ForgeWindow {
 public:
  static constexpr int kMaxLevel = 18;
  static constexpr uint32_t kDemonStone = 43161, kAdvancedStone = 43162, kProtectStone = 43163,
                            kBlessedStone = 43178;

  DemonPowMenu() : ForgeWindow(1) {}
  ~DemonPowMenu() override;
  void Build() override;
  bool Update() override;
  bool OnPacket(const uint8_t* frame, size_t size) override;
  void Close() override;
  bool ReturnItem() override;

  // Template Type 1, 2, 5, 6, 22 or 42 and item flag 22 not set.
  static bool IsDemonizable(const Item* item);
  bool IsProtectStone(const Item* item) const;
  // AddAttrib[8] x 5 x the third price rate x the colour factor, in double,
  // truncated.
  int GetCost() const;
  bool Validate();
  void Pick(Item* item);
  void RefreshMessage();
  void StartClick();
  void CancelClick();
  void RefillStone();
  void OnSuccess();
  void OnFailure();
  void SendRequest();
  void ReturnEquipment();
  void ReturnStone();
  // The item handler's 73/61 for the item in this window: the preview
  // follows the new level.
  static void NoteLevel(const Item* item);

  Item* equipment = nullptr;
  Item* preview = nullptr;  // owned copy, one level higher
  Item* stone = nullptr;
  forge::ProgressTimer progress;
  std::string message;
  std::string name;  // the equipment template's Name when it was put in
  MsgBox* box = nullptr;
  bool confirmPending = false;
  int target = -1;
  CheckButton* autoProtect = nullptr;
  CheckButton* advStone = nullptr;
  IniKeyMap* stoneEffect = nullptr;  // "StoneEffect.txt", read at each creation
  forge::MallStrip strip;

 private:
  void BuildPreview();
  bool Continue(int level);
  static void OnEquipmentSlot(ComponentEvent* e, void* user);
  static void OnStoneSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawMessage(Component* c, int formX, int formY, int alpha, void* user);
  void SlotEvent(ComponentEvent* e, bool stoneSlot);
};
