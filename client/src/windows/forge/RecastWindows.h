// The recast window ("remake", main 114): one upgraded equipment recast with
// molten crystals (35050). The attribute-transfer window ("moveAttribute",
// main 115): the upgrade attributes of the left item move onto the right
// one with qiankun stones (35051), or 35251 for fashion. Both send their
// request after a 3-second bar, without a confirm box.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/forge/ForgeWindows.h"
#include "client/src/windows/npc/HolderWindow.h"

struct ComponentEvent;

namespace recast {
constexpr uint32_t kCrystal = 35050, kQiankun = 35051, kFashionCharm = 35251;
// Crystals for a recast count (byte 43 of the upgrade record): t = count + 1,
// t*t/9 + t below 36, else 175.
int CrystalsFor(int count);
// Transfer stones: L the output's upgrade level, a and b the NeedLvl of the
// output and receiving items.
int StonesFor(int level, int a, int b);
int MoneyFor(int a, int b);
// The equipment kind of a template Type (0 not equipment, 12 fashion).
int KindOf(int type);
}  // namespace recast

class RemakeMenu : public HolderWindow {
 public:
  RemakeMenu() : HolderWindow("RemakeMenu") {}
  ~RemakeMenu() override;
  static RemakeMenu* Create();
  bool Update() override;
  bool Take(const uint8_t* frame, size_t size) override;
  bool AddItem(Item* item);
  bool ReturnItem();
  void Recount();
  void Start();
  void Stop();
  void Close(bool notify);
  void SendRequest();
  void SetText(const char* text);
  const char* Text() const;

  Item* equipment = nullptr;
  int stonesNeeded = 0, stonesOwned = 0;
  BagMenu* bag = nullptr;
  Form* form = nullptr;
  Component* messageLabel = nullptr;
  forge::ProgressTimer progress;
  int frameCounter = 0;

 private:
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
};

class MoveAttributeMenu : public ForgeWindow {
 public:
  MoveAttributeMenu() : ForgeWindow(10) {}
  ~MoveAttributeMenu() override;
  void Build() override;
  bool Update() override;  // always true: the record stays until freed
  bool OnPacket(const uint8_t* frame, size_t size) override;
  void Close() override;
  bool ReturnItem() override;
  bool AddItem(Item* item, int slot);
  bool ReturnSlot(int slot);
  bool Validate();
  void Recount();
  void Start();
  void Stop();
  void SetText(const char* text);
  const char* Text() const;

  forge::MallStrip strip;
  Item* items[2] = {};  // output (left), receiving (right)
  int stonesNeeded = 0, stonesOwned = 0;
  Component* messageLabel = nullptr;
  forge::ProgressTimer progress;
  int frameCounter = 0;

 private:
  int Kind(int slot) const;
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
};
