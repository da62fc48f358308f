// The pet equipment window "cwzhuangbei": the shown pet's four equipment
// slots, putting a bag item on the pet (78/73, from level 85) and raising a
// slot's star level with star stones (78/74), one step a second, repeated
// up to the level typed into "num".
#pragma once
#include <cstdint>
#include <string>

struct Component;
struct ComponentEvent;
struct Form;
struct ProgressBar;
class MsgBox;
class ItemTip;

class CwzhuangbeiMenu {
 public:
  static constexpr uint32_t kStarStone = 55205;
  static CwzhuangbeiMenu* Create();
  static void Destroy(CwzhuangbeiMenu* w);
  // Every frame from the pet window, with its form's position plus (304, 6).
  void Update(int x, int y);
  void SetPet(uint32_t petId) { petId_ = petId; }
  void TryEquip(uint32_t serial, int slot);
  void ContinueStarUp();
  void SelectSlot(int slot) { selected_ = slot; }
  // The star-up timer: idle starts it, running stops it.
  void ToggleStarUp();
  bool IsOpen() const;
  void OpenForm();
  void CloseForm();
  // The equipment tooltip of slot 0..3 ("" without one).
  std::string SlotTip(int slot) const;
  // The tooltip text from the equipment template's tooltip object, its star
  // level and the effect (addtype 0..3) of its table row.
  static std::string EquipTipText(const ItemTip& tip, int level, int addType, int addEffect);

  Form* form() const { return form_; }
  int selected() const { return selected_; }
  bool running() const { return start_ != 0; }
  MsgBox* box() const { return box_; }

 private:
  void Start();
  void Stop();
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTipHook(Component* c, int rightX, int topY, int alpha, void* user);

  Form* form_ = nullptr;
  int selected_ = -1;
  uint32_t petId_ = 0;
  uint32_t start_ = 0;
  uint32_t elapsed_ = 0, full_ = 1000;
  MsgBox* box_ = nullptr;
  ProgressBar* bar_ = nullptr;
};
