// The warehouse window an NPC opens (76/0): the form "bagbank" shows 42
// warehouse cells on six pages beside an embedded bag panel, the warehouse
// money and the deposit, fetch and tidy buttons. The NPC-service holder
// updates it every frame and frees it once it reports itself closed.
#pragma once
#include <cstdint>

struct Component;
struct ComponentEvent;
class BagMenu;
class InputDialog;
class PageGroup;
class ItemList;

class BankMenu {
 public:
  static constexpr int kCells = 42;
  static constexpr int32_t kMoneyLimit = 999999999;

  static BankMenu* Create();
  // False once the bag panel's "Close" closed the window.
  static bool Update(BankMenu* bank);
  static void Destroy(BankMenu* bank);

  BagMenu* bag = nullptr;
  InputDialog* moneyDialog = nullptr;
  uint8_t closed = 0;
  Component* cells[kCells] = {};
  uint32_t deadline = 0;
  uint32_t pendingFetch = 0xFFFFFFFFu;
  uint8_t moneyDirection = 0;  // 0 deposit, 1 fetch
  int32_t selectedCell = -1;
  PageGroup* pages = nullptr;
  int32_t page = 0;

 private:
  static ItemList* Warehouse();
  int SlotOfCell(int cell) const { return page * kCells + cell - 1; }
  int CellOf(const Component* c) const;
  static void OnClose(uintptr_t owner);
  static void OnCellEvent(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
  static bool CellTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawBalance(Component* c, int formX, int formY, int alpha, void* user);
  static void PageChanged(int page, void* user);
  void OpenMoneyDialog(const char* title, uint8_t direction);
  void ClampMoney();
  int32_t balanceCache = -1;
};
