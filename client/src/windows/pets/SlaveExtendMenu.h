// The strengthening page ("cwqh"): raises one of a pet's six strengthen
// levels with four materials from the bag after a three-second countdown;
// 78/55 reports the roll.
#pragma once
#include <cstdint>
#include <string>

struct Component;
struct ComponentEvent;
struct Form;
struct ProgressBar;
class BagMenu;
class CheckButton;
class SlavePickSlot;
struct SlaveRecord;

class SlaveExtendMenu {
 public:
  static constexpr uint8_t kMaterialType = 33;
  static SlaveExtendMenu* Create();
  static void Destroy(SlaveExtendMenu* w);
  static SlaveExtendMenu* Instance();
  static void Toggle();
  void Show(int x, int y);
  void Close();
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t* frame);
  void Clear();
  void SetCost(int cost);
  void SetRate(int rate);
  bool Evaluate();
  void Start();
  void ChooseAttribute(int index);
  // Puts a bag item into the slot its Skin names.
  void PutMaterial(uint32_t serial);
  void ClickSlot(int slot);
  bool IsOpen() const;

  BagMenu* bag = nullptr;
  Form* form = nullptr;
  ProgressBar* bar = nullptr;
  uint32_t duration = 3000, elapsed = 0, startTime = 0;
  bool running = false;
  int attribute = -1;
  uint32_t slots[4] = {};
  std::string note;
  CheckButton* autoProtect = nullptr;
  SlavePickSlot* pet = nullptr;
  uint32_t slotDeadline = 0;

 private:
  void LetGo(int slot);
  void RefillSlots();
  const SlaveRecord* Pet() const;
  static void OnButton(ComponentEvent* e, void* user);
  static void OnMode(ComponentEvent* e, void* user);
  static void DrawMode(Component* c, int formX, int formY, int alpha, void* user);
  static void OnSlot(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
};
