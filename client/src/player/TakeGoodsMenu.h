// The goods the server holds for the player in a virtual bank (73/59 adds
// one, 73/61 takes one away): the form "takegoods" lists twelve a page with
// their icon and count, and the player collects them one by one (73/60).
// The HUD makes the window once; it stays closed until the player opens it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
class MsgBox;

class TakeGoodsMenu {
 public:
  static constexpr int kPerPage = 12;
  struct Good {
    uint32_t id;
    uint32_t templateId;
    uint8_t count;
  };

  static TakeGoodsMenu* Create();
  static void Destroy(TakeGoodsMenu* window);
  virtual ~TakeGoodsMenu();
  // Opens the form and locks the interface, or closes it and unlocks.
  void Toggle();
  // 73/59 and 73/61: true when taken.
  bool OnPacket(const uint8_t* frame, size_t size);
  void Update();
  int GetCount() const { return static_cast<int>(goods.size()); }
  void ClearGoods() { goods.clear(); }
  int PageCount() const { return GetCount() / kPerPage + (GetCount() % kPerPage ? 1 : 0); }

  int32_t page = 1;
  MsgBox* confirmation = nullptr;
  int32_t chosen = -1;
  Form* form = nullptr;
  uint8_t open = 0;
  std::vector<Good> goods;

 private:
  TakeGoodsMenu() = default;
  const Good* GoodAt(int position) const;
  int PositionOf(const Component* c) const;
  void Ask(int position);
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawGood(Component* c, int formX, int formY, int alpha, void* user);
  static bool GoodTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawPage(Component* c, int formX, int formY, int alpha, void* user);
  Component* goodCells_[kPerPage] = {};
  Component* takeButtons_[kPerPage] = {};
};
