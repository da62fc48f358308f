// The auction house (form "paimaihang"): listings found by type, level,
// name and profession, ten a page in a list box; bidding and buying out
// (144/1), the player's own listings and bids, withdrawing (144/5), the
// items' details fetched page by page (144/3, 144/7), and the hawking
// dialog (form "pmhjiaomai", 144/12). A child of the main HUD; the auction
// listing window opens it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/src/data/PackedItem.h"

struct Component;
struct ComponentEvent;
struct Form;
struct ScrollBar;
class ComboBox;
class ListBox;
class PageGroup;

constexpr size_t kAuctionListingSize = 53;

struct AuctionRecord {
  uint8_t bytes[kAuctionListingSize] = {};
  std::unique_ptr<ItemDetail> detail;

  std::string Seller() const;  // within 16 bytes
  std::string Bidder() const;
  int32_t Price() const;
  int32_t BuyOut() const;
  uint32_t Id() const;
  int32_t SecondsLeft() const;
  uint8_t Level() const { return bytes[48]; }
  bool InIngots() const { return bytes[49] != 0; }
  uint16_t TemplateId() const;
  uint8_t Status() const { return bytes[52]; }
  void SetStatus(uint8_t s) { bytes[52] = s; }
  bool Mine() const;
};

// The hawking dialog: five text templates around the item's name.
class PmhjiaomaiMenu {
 public:
  static PmhjiaomaiMenu* Create();
  static void Destroy(PmhjiaomaiMenu* w);
  void Open(const char* itemName);
  void Close();
  void SelectTemplate(int k);

  Form* form = nullptr;
  PageGroup* tabs = nullptr;
  std::string name;
  std::string text;

 private:
  static void OnTab(int tab, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawText(Component* c, int formX, int formY, int alpha, void* user);
};

class PaimaihangMenu {
 public:
  static constexpr int kLines = 10;
  static constexpr uint32_t kHawkingCard = 38153;

  static PaimaihangMenu* Create();
  static void Destroy(PaimaihangMenu* w);
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t* frame, size_t size);
  bool OnPacket(const uint8_t* frame);

  // The HUD's window (null without one).
  static PaimaihangMenu* Current();
  static void Open();
  void OpenHouse();
  void Close();
  void Search(bool mine);
  void StoreLot(const uint8_t* listing);
  bool AttachDetail(uint32_t id, std::unique_ptr<ItemDetail>& detail);
  void Sold(uint32_t id);
  void SetPage(int n);
  void FillList();
  void RequestDetails();
  void Bid(int32_t amount, const AuctionRecord* r);
  void BidClick(bool buyOut);
  void WithdrawClick();
  void NewAuctionClick();
  void ReadDetails(const uint8_t* payload, size_t size);

  std::vector<std::unique_ptr<AuctionRecord>>& Shown() { return showMine ? mine : results; }
  AuctionRecord* RecordOfRow(int row);
  AuctionRecord* SelectedRecord();

  Form* form = nullptr;
  ListBox* list = nullptr;
  ComboBox* typeBox = nullptr;
  ComboBox* professionBox = nullptr;
  ScrollBar* typeBar = nullptr;
  ScrollBar* professionBar = nullptr;
  PageGroup* tabs = nullptr;
  std::vector<std::unique_ptr<AuctionRecord>> results, mine;
  bool showMine = false;
  int page = 0;
  PmhjiaomaiMenu* hawking = nullptr;

 private:
  PaimaihangMenu() = default;
  static AuctionRecord* Find(std::vector<std::unique_ptr<AuctionRecord>>& list, uint32_t id);
  void Empty(std::vector<std::unique_ptr<AuctionRecord>>& list);
  void SetPageCaption(int pages);
  static void OnTab(int tab, void* user);
  static void OnSorted(void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnIcon(ComponentEvent* e, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool IconTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void OnHawk(ComponentEvent* e, void* user);
};
