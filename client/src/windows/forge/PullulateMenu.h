// The growth windows of main 155: the hammering window
// ("zbqianchuibailian") feeds growth tools into one equipment, one tool per
// 3-second pass, and repeats passes up to the level typed in "num" (at most
// 15); the refine window ("zbtilian") sends one grown equipment to be
// refined and shows the tool of its present level.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/forge/ForgeWindows.h"

class CheckButton;
struct ComponentEvent;

namespace growth {
constexpr int kMaxLevel = 15;
// The bonus of a growth level 1..15 in percent; 0 outside.
int Bonus(int level);
// The level of an item's growth record, -1 without one.
int LevelOf(const Item* item);
}  // namespace growth

class PullulateMenu : public ForgeWindow {
 public:
  PullulateMenu() : ForgeWindow(13) {}
  ~PullulateMenu() override;
  void Build() override;
  bool Update() override;
  bool OnPacket(const uint8_t* frame, size_t size) override;
  void Close() override;
  bool ReturnItem() override;

  bool Validate();
  void SendRequest();
  void OnStart();
  void OnEnd();
  void Pick(Item* item);
  void ReturnEquipment();
  void ReturnTool();

  Item* equipment = nullptr;
  Item* tool = nullptr;
  uint32_t toolTemplateId = 0;
  Component* defineComponent = nullptr;
  uint32_t deadline = 0;  // the slots' double click
  forge::ProgressTimer progress;
  forge::Hint status;
  bool confirmPending = false;
  MsgBox* confirmBox = nullptr;
  int targetLevel = -1;
  CheckButton* autoRefill = nullptr;

 private:
  void Continue(int level);
  void SetStatus(const char* format);
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawStatus(Component* c, int formX, int formY, int alpha, void* user);
};

class ZbtilianMenu : public ForgeWindow {
 public:
  ZbtilianMenu() : ForgeWindow(14) {}
  ~ZbtilianMenu() override;
  void Build() override;
  bool Update() override;  // always true: the record stays until freed
  void Close() override;
  bool ReturnItem() override;
  void SendRequest();
  // The growth tool of the equipment's level, 0 when none.
  int ToolTemplate() const;

  Item* equipment = nullptr;
  forge::Hint status;

 private:
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnStat(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawStatus(Component* c, int formX, int formY, int alpha, void* user);
};
