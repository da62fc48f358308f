// The NPC shop (form "shop1"): an embedded bag panel, twelve goods cells on
// pages under six category tabs, buying through a count box and selling
// bag items, priced in money or merit by the shop's kind. The NPC-service
// holder makes it on the first message of main 75, feeds it the later ones
// and frees it once Update reports it closed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/windows/npc/HolderWindow.h"

struct Component;
struct ComponentEvent;
struct ItemTemplate;
class BagMenu;
class InputDialog;
class MsgBox;
class PageGroup;

struct ShopGoods {
  int templateId = 0;
  uint8_t category = 0;
  int32_t stock = -1;  // -1 unlimited
};

class SellBuyMenu : public HolderWindow {
 public:
  static constexpr int kCells = 12;
  static constexpr int kTabs = 6;
  static constexpr int kMarkedGoods = 60145;

  static SellBuyMenu* Create();
  bool Update() override;
  bool Take(const uint8_t* frame, size_t size) override;
  ~SellBuyMenu() override;

  // The count of a template the player can pay for: 0 without a price, a
  // price rate or a merit price.
  int MaxAffordable(const ItemTemplate* t) const;
  static int MoneyPrice(const ItemTemplate* t);
  static int MeritPrice(const ItemTemplate* t);
  int UnitPrice(const ItemTemplate* t) const;
  void SetPage(int p);
  void FilterTab();
  ShopGoods* FindGoods(uint16_t id);

  BagMenu* bag = nullptr;
  uint8_t closed = 0;
  Component* cells[kCells] = {};
  Component* prices[kCells] = {};
  std::vector<ShopGoods> goods;
  std::vector<int> view;  // indices into goods
  InputDialog* countDialog = nullptr;
  MsgBox* sellConfirm = nullptr;
  int page = 0;
  uint8_t tab = 0;
  uint8_t kind = 0;  // 0 money, 1 merit
  uint32_t deadline = 0;
  int largest = 0;
  std::string hint;
  int chosen = -1;  // index into goods
  int chosenMarker = -1;
  int selected = -1;  // index into the page view
  int buyMode = 0;    // 0 ask the count, 1 one at once
  PageGroup* tabs = nullptr;

 private:
  SellBuyMenu() : HolderWindow("SellBuyMenu") {}
  int CellOf(const Component* c) const;
  int EntryOfCell(int cell) const;  // index into the page view, -1 none
  void Choose(int viewIndex, int mode);
  void SendBuy(int count);
  void UpdateHint();
  void ReopenForm();
  static void OnBagClose(uintptr_t owner);
  static void OnCellEvent(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
  static bool CellTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawPrice(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawHint(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawPage(Component* c, int formX, int formY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void TabChanged(int tab, void* user);
};
