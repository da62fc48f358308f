// The consignment market: the two markets by currency and item category
// (form "sell"), my consignments ("mysell") and my purchases ("mybuy"),
// consigning a bag item from the panel on "sellbag" at a total price, and
// buying, withdrawing and collecting through a confirmation (main 120). A
// child of the main HUD for as long as it lives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/src/render/sprCache.h"

struct Component;
struct ComponentEvent;
struct Form;
struct ItemTemplate;
class BagMenu;
class InputDialog;
class MsgBox;

constexpr size_t kConsignEntrySize = 57;
constexpr size_t kConsignKeySize = 9;

// One market entry as the server sends it, with its template and its two
// extra records (attributes, gem sockets) when they came.
struct ConsignEntry {
  uint8_t bytes[kConsignEntrySize] = {};
  const ItemTemplate* tmpl = nullptr;
  std::vector<uint8_t> attributes;  // 45 bytes or none
  std::vector<uint8_t> sockets;     // the socket record or none

  uint32_t SellerId() const;
  uint32_t ConsignId() const;
  uint16_t TemplateId() const;
  uint16_t Durability() const;
  uint16_t MaxDurability() const;
  uint8_t Currency() const { return bytes[15]; }
  uint16_t Count() const;
  uint8_t AttributeKind() const { return bytes[18]; }
  int32_t TimeValue() const;
  uint32_t BuyerId() const;
  int32_t Price() const;
  uint8_t Status() const { return bytes[32]; }
  void SetStatus(uint8_t s) { bytes[32] = s; }
  void SetBuyerId(uint32_t id);
  std::string SellerName() const;  // within its 20 bytes
  bool HasKey(const uint8_t* key) const;
};

class PlayerSellBuyMenu {
 public:
  static constexpr int kRows = 13;
  static constexpr int kCategories = 14;
  static constexpr int kMostOwn = 20;
  static constexpr int32_t kHighestPrice = 100000000;

  static PlayerSellBuyMenu* Create();
  static void Destroy(PlayerSellBuyMenu* w);
  bool Update(int = 0, int = 0);
  bool OnPacket(const uint8_t* frame, size_t size);
  bool OnPacket(const uint8_t* frame);

  static void Toggle();
  void ToggleForms();
  bool AddEntry(const uint8_t* entry, const uint8_t* attributes, size_t attributesSize, const uint8_t* sockets,
                size_t socketsSize);
  void ShowForm(int n);
  void SetPage(int n);
  void RefreshPageButtons();
  void BuyClick();
  void WithdrawClick();
  void TakeMoneyClick();
  void TakeItemClick();

  // The list the rows show now.
  std::vector<std::unique_ptr<ConsignEntry>>& ActiveList();
  int PageCount();
  static int CategoryOf(const ItemTemplate* t);

  Form* forms[3] = {};  // sell, mysell, mybuy
  Form* current = nullptr;
  uint8_t consignCurrency = 0;
  SpriteHandle highlight;
  BagMenu* bag = nullptr;
  InputDialog* priceDialog = nullptr;
  uint32_t pickedSerial = 0xFFFFFFFFu;
  MsgBox* confirmBox = nullptr;
  int confirmAction = 0;
  // The entry the confirmation was asked for: its key and its list.
  uint8_t confirmKey[kConsignKeySize] = {};
  MsgBox* notice = nullptr;
  int page = 0;
  int selected = -1;
  uint32_t rowDeadline = 0;
  bool pending = false;
  uint8_t view = 0;
  uint8_t category = 0;
  std::vector<std::unique_ptr<ConsignEntry>> market[2][kCategories];
  std::vector<std::unique_ptr<ConsignEntry>> mine, bought;
  std::mutex lock;

 private:
  PlayerSellBuyMenu() = default;
  void Notice(const char* text);
  void AskConfirm(const char* title, const char* format, int action);
  ConsignEntry* Selected();
  int FreeBagSlots() const;
  void SendKeyed(uint8_t sub, const ConsignEntry* e);
  void SendOpen();
  void RemoveMarketEntry(const uint8_t* key, uint8_t currency, bool free);
  static void OnTab(ComponentEvent* e, void* user);
  static void OnCategory(ComponentEvent* e, void* user);
  static void OnRow(ComponentEvent* e, void* user);
  static void DrawRow(Component* c, int formX, int formY, int alpha, void* user);
  static bool RowTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawPage(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawBalance(Component* c, int formX, int formY, int alpha, void* user);
};
