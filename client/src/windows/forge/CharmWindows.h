// The identify window ("Judge", main 138) and the engrave window ("mingke",
// main 152): one equipment in a slot, the charm the operation consumes found
// in the bag, a confirm box and a 3-second bar before the request (73/72
// identify, 73/99 engrave). The identify window repeats identifications by
// itself until the totals typed in "sx1".."sx5" are met. Both are stepped
// by the character's per-frame step.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/forge/ForgeWindows.h"
#include "client/src/windows/npc/HolderWindow.h"

struct ItemTemplate;
struct ComponentEvent;

namespace charm {
constexpr uint32_t kReidentifyCharm = 37235, kEngraveCharm = 35248, kReengraveCharm = 35249;
// Equipment the identify slot takes: Type 1-9, 20, 22, 24, 39, 42 or 45.
bool IsIdentifyType(int type);
// The charm flag an equipment Type needs: 19, 20 or 21; -1 for none.
int CharmFlagFor(int type);
}  // namespace charm

// What both windows share; `engrave` picks the engrave window's texts.
class CharmWork {
 public:
  explicit CharmWork(bool engraveWindow) : engrave(engraveWindow) {}
  void Build(Form* window, BagMenu* panel);
  void Free();
  void Step();
  bool AddItem(Item* item);
  bool ReturnItem();
  void Start();
  void Stop();
  void FindCharm();
  void OnIdentifyResult();
  void SetText(const char* text);
  // "item1": the charm needed; "item2": the one the request will use.
  void ShowCharmNames();
  const char* Text() const;

  bool engrave;
  Form* form = nullptr;
  BagMenu* bag = nullptr;
  forge::MallStrip strip;
  bool autoRepeat = false;
  Item* equipment = nullptr;
  uint32_t charmSerial = 0xFFFFFFFFu;
  const ItemTemplate* charmTemplate = nullptr;
  Component* messageLabel = nullptr;
  MsgBox* confirmBox = nullptr;
  int frameCounter = 0;
  forge::ProgressTimer progress;

 private:
  void SendRequest();
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
};

class JudgeMenu : public ForgeWindow {
 public:
  JudgeMenu() : ForgeWindow(6) {}
  ~JudgeMenu() override;
  void Build() override;
  bool Update() override;
  bool ReturnItem() override { return work.ReturnItem(); }
  void Close() override;
  // The item handler's identification record for the equipment in the slot.
  static void OnIdentifyResult(const Item* item);
  static JudgeMenu* Current();
  CharmWork work{false};
};

class MingkeMenu : public HolderWindow {
 public:
  MingkeMenu() : HolderWindow("MingkeMenu") {}
  ~MingkeMenu() override;
  static MingkeMenu* Create();
  static MingkeMenu* Current();
  bool Update() override { return true; }
  void Close(bool notify);
  void Step() { work.Step(); }
  BagMenu* bag = nullptr;
  CharmWork work{true};
};

// The character's per-frame step for the two windows.
void UpdateCharmWindows();
