// The auction: the sell page "paimai" (an item from the embedded bag panel,
// or an amount of gold ingots, with a start and a buy-out price, sold by
// 73/79) and the bid page "jingpai" (the auction the server shows with
// 129/4, bid on through an input box or bought out with 129/3). The HUD
// owns it; the NPC-service holder offers it every message first (main 129).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Form;
struct Component;
struct ComponentEvent;
struct Sprite;
class BagMenu;
class Item;
class RadioGroup;
class InputDialog;

class PaimaiMenu {
 public:
  static constexpr uint32_t kDoubleClickMs = 500;
  static constexpr uint8_t kDragSource = 18;

  static PaimaiMenu* Create();
  static void Destroy(PaimaiMenu* w);
  // Page 1 the sell page, 0 the bid page; consignment: the auction house's mode.
  void ShowPage(int page, bool consignment);
  void CloseAll();
  void Sell();
  void Bid(bool buyout);
  void PlaceItem(Item* item);
  bool ReturnItem();
  // Main 129 (subs 4 to 8); false for anything else.
  bool OnPacket(const uint8_t* frame, size_t size);
  void Update();
  // The price the bid box opens with.
  int32_t SuggestedBid() const;
  // Item sale chosen (else ingots) and coins chosen (else ingots).
  bool SellsItem() const;
  bool PricedInCoins() const;

  BagMenu* bag = nullptr;
  int32_t heldSerial = -1;
  Form* sellForm = nullptr;
  RadioGroup* saleKind = nullptr;   // radio0 ingots, radio1 the item
  RadioGroup* priceMoney = nullptr;  // mode1 ingots, mode0 coins
  Item* shownItem = nullptr;
  uint32_t shownId = 0;
  Form* bidForm = nullptr;
  // The auction shown, as 129/4 gave it.
  uint8_t money = 0;
  uint16_t templateId = 0, itemSerial = 0;
  std::string bidder, owner;
  uint32_t ownerId = 0;
  int32_t start = 0, bid = 0, buyout = 0, remainingMs = 0;
  uint32_t receivedAt = 0;
  InputDialog* bidBox = nullptr;
  Sprite* tick = nullptr;
  bool consignment = false;
  uint8_t serverFlag = 0;
  uint32_t lastSlotClick = 0;
  bool slotClicked = false;

 private:
  void ClearShown();
  void ReadShown(const uint8_t* body, size_t length);
  void ShowResult(uint8_t kind, uint8_t code);
  static void OnBagClose(uintptr_t owner);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnSlot(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool TipSlot(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawFee(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawBidText(Component* c, int formX, int formY, int alpha, void* user);
};
