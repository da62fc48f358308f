// The follower revive window ("scfuhuo"): the dead followers of the bag
// (Type 21, durability 0), the price of reviving the chosen one, and the
// request to revive it. The NPC-service holder keeps it in its slot 5.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
class Item;
class MsgBox;

class SlaveReviveMenu {
 public:
  static constexpr int kCells = 42;
  static constexpr uint8_t kFollowerType = 21;
  static SlaveReviveMenu* Create(int kind);
  static void Destroy(SlaveReviveMenu* w);
  // False once the form has closed (the holder then frees the window).
  bool Update();
  // Main 79 sub 3 only.
  bool OnPacket(const uint8_t* frame, size_t size);
  void ShowMessage(const char* text);
  void Refill();
  void DropRevived();
  void SetPage(int p);
  void SetPrice(int n);
  void ClickCell(int n);  // 1..42
  void ClickRevive();
  int Pages() const;

  // Serials, not pointers: the bag may drop an item at any time.
  std::vector<uint32_t> listed;
  Form* form = nullptr;
  int page = 0;
  int kind = 2;
  int64_t chosen = -1;
  MsgBox* info = nullptr;
  MsgBox* confirm = nullptr;

 private:
  Item* Entry(int index) const;
  static void OnCell(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
  static bool CellTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawLabel(Component* c, int formX, int formY, int alpha, void* user);
};
