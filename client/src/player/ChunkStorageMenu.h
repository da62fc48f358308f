// The window of a building plot (91/4): the form "weihu" shows the plot's
// storage of up to twelve kinds of goods, its building sheet and the shop
// ownership beside an embedded bag panel. Listed goods are stored by double
// clicking them in the bag; money is paid in through a dialog.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Component;
struct ComponentEvent;
class BagMenu;
class InputDialog;

class ChunkStorageMenu {
 public:
  struct Good {
    uint32_t templateId;
    uint32_t count;
  };
  static ChunkStorageMenu* Create();
  // Main 91 but 91/4: true when taken.
  static bool OnPacket(ChunkStorageMenu* menu, const uint8_t* frame, size_t size);
  // False once the bag panel's "Close" closed the window.
  static bool Update(ChunkStorageMenu* menu);
  static void Destroy(ChunkStorageMenu* menu);
  // The state line of the building sheet.
  const char* StateText() const;

  BagMenu* bag = nullptr;
  InputDialog* moneyDialog = nullptr;
  uint8_t closed = 0;
  std::vector<Good> goods;
  uint8_t state = 0;
  int32_t hp = 0, maxHp = 0, level = 0, exp = 0, maxExp = 0, defence = 0;
  uint32_t owned = 0;
  char ownerName[16] = {};
  int32_t salePrice = 0;
  int32_t profit = -1;
  Component* buyButton = nullptr;

 private:
  static void OnClose(uintptr_t owner);
  static void DrawGood(Component* c, int formX, int formY, int alpha, void* user);
  static bool GoodTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawInfo(Component* c, int formX, int formY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  const Good* GoodOf(const Component* c) const;
  Component* slots_[12] = {};
};
