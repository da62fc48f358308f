// The repair window (form "repair"): the damaged equipment of the bag on
// four pages, the estimate of the chosen item and the repair of one item or
// all of them after a confirmation. The server opens it with 79/0 (mode 0
// ordinary, 1 the dearer repair); the NPC-service holder keeps it in its
// repair slot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/src/net/login/SafeLockWindows.h"
#include "client/src/windows/npc/HolderWindow.h"

struct Component;
struct ComponentEvent;
struct Form;
class Item;
class MsgBox;
class PageGroup;

class RepairMenu : public HolderWindow {
 public:
  static constexpr int kCells = 42;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  static RepairMenu* Create(int mode);
  bool Update() override;
  bool Take(const uint8_t* frame, size_t size) override;
  ~RepairMenu() override;

  // The money one repair costs: the level factors, the repair rate, at
  // least 1, two and a half times as much when `dear`.
  static int RepairCost(const Item* item, bool dear, bool wholeHundreds);
  // The "gold" estimate of a clicked item.
  static int Estimate(const Item* item);
  void RefreshList();
  void PruneRepaired();
  void AskRepairOne(bool dear);
  void AskRepairAll(bool dear);

  // Serials of the repairable bag items, in list order: an item that goes
  // away between frames is never reached through a stale pointer.
  std::vector<uint32_t> list;
  Form* form = nullptr;
  uint8_t mode = 0;
  uint32_t selected = kNone;
  MsgBox* infoBox = nullptr;
  MsgBox* confirmBox = nullptr;
  bool repairAll = false;
  PageGroup* pages = nullptr;
  int page = 0;
  SafeLockIndicator lockIcon;

 private:
  RepairMenu() : HolderWindow("RepairMenu") {}
  Component* cells[kCells] = {};
  int CellOf(const Component* c) const;
  Item* EntryOfCell(int cell) const;
  static void OnCellClick(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
  static bool CellTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawBalance(Component* c, int formX, int formY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void PageChanged(int page, void* user);
};
