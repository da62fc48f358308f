// Another player's stall (form "kanbaitan"): his goods on three pages and
// his pets on a fourth, what the player can afford under the mouse, and
// buying by double click with a quantity box and a confirmation (99/8,
// 99/24). The NPC-service holder makes it on the first main 99 message,
// feeds it every later one and frees it once it reports itself closed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/render/sprCache.h"
#include "client/src/windows/npc/HolderWindow.h"

struct Component;
struct ComponentEvent;
struct Form;
class BagMenu;
class InputDialog;
class Item;
class ItemSlots;
class MsgBox;

// 386 bytes of 99/25: a pet record with its head icon and price.
constexpr size_t kStallPetRecordSize = 386;
struct StallPetRecord {
  uint8_t bytes[kStallPetRecordSize];
  uint32_t PetId() const;
  std::string Name() const;  // within its 20 bytes
  int32_t HeadIcon() const;
  int32_t Price() const;
};

class StallageSellBuyMenu : public HolderWindow {
 public:
  static constexpr int kSlots = 12;
  static constexpr int kGoodsSlots = 252;

  static StallageSellBuyMenu* Create();
  bool Update() override;
  bool Take(const uint8_t* frame, size_t size) override;
  ~StallageSellBuyMenu() override;
  void Leave();
  void SetPage(int page);

  uint32_t ownerId = 0;
  BagMenu* bag = nullptr;
  Form* form = nullptr;
  bool closed = false;
  ItemSlots* goodsSlots = nullptr;
  std::vector<Item*> items;  // owned
  std::vector<StallPetRecord*> pets;  // owned
  InputDialog* quantityDialog = nullptr;
  MsgBox* confirmBox = nullptr;
  int page = 0;
  uint32_t clickDeadline = 0;
  std::string status;
  int32_t affordable = 0;
  int32_t quantity = 1;
  Item* selectedItem = nullptr;
  StallPetRecord* selectedPet = nullptr;
  int selectedIndex = -1;
  SpriteHandle petIcons;

 private:
  StallageSellBuyMenu() : HolderWindow("StallageSellBuyMenu") {}
  Item* FindItem(uint32_t serial);
  Item* ItemAtSlot(int slot) const;  // slot 1..12 of the current goods page
  void RemoveItem(Item* item);
  void ReportHero(int action);
  void CloseBrowsing();
  void Confirm(const char* text);
  void UpdateStatus();
  static void OnBagClose(uintptr_t owner);
  static void OnSlot(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawName(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawStatus(Component* c, int formX, int formY, int alpha, void* user);
  static void OnPageButton(ComponentEvent* e, void* user);
};
