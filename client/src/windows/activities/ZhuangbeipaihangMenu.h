// The equipment ranking ("zhuangbeipaihang"): two ranking lists in five
// categories, ten ranked pieces a page with rank, icon, name, score and
// owner and the piece's full tooltip; and the registration window
// ("zbdenglu") that puts one of the player's pieces up for the ranking.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "client/src/data/PackedItem.h"

struct Form;
struct Component;
struct ComponentEvent;
class ListBox;
class PageGroup;
class SlotBox;

class ZbdengluMenu {
 public:
  static ZbdengluMenu* Create();
  static void Destroy(ZbdengluMenu* w);
  // Opens the form with an empty slot.
  void Open();
  // Puts an item of the bag into the slot (the slot's click takes the bag's selected item).
  void Put(uint32_t serial, uint16_t templateId);
  // "start": checks the piece and sends 73/96; the form closes in every case.
  void Register();

  Form* form = nullptr;
  SlotBox* slot = nullptr;

 private:
  static void OnButton(ComponentEvent* e, void* user);
  static void OnSlot(ComponentEvent* e, void* control);
};

class ZhuangbeipaihangMenu {
 public:
  static constexpr int kRows = 10;
  static constexpr int kMaps = 10;
  static constexpr uint32_t kRequestInterval = 10000;
  static constexpr uint32_t kSettleMs = 500;

  struct Entry {
    uint32_t entryId = 0;
    char owner[16] = {};
    int32_t score = 0;
    uint8_t rank = 0;
    uint16_t templateId = 0;
    std::unique_ptr<ItemDetail> detail;
  };
  using EntryMap = std::map<uint8_t, std::unique_ptr<Entry>>;

  static ZhuangbeipaihangMenu* Create();
  static void Destroy(ZhuangbeipaihangMenu* w);
  static ZhuangbeipaihangMenu* Current();
  // Opens the form and asks for the current tabs' entries (throttled).
  static void Open();
  // 144/14: an entry's item detail; consumed in every case.
  bool OnPacket(const uint8_t* frame, size_t size);
  // 82/6 (handed on by the ranking window): one entry.
  static void AddEntry(const uint8_t* body, size_t length);
  void Update();

  void ThrottledRequest();
  void SelectTabs(int listTab, int categoryTab);
  // Shows page index a (from 0) of the current map and asks for its items.
  void ShowPage(int a);
  void Turn(int step);
  int MapIndex() const { return listTab * 5 + categoryTab; }
  const EntryMap& Map(int index) const { return maps[index]; }
  const Entry* RowEntry(int row) const;

  Form* form = nullptr;
  ListBox* list = nullptr;
  ZbdengluMenu* registration = nullptr;
  PageGroup* listTabs = nullptr;
  PageGroup* categoryTabs = nullptr;
  int page = 1, pageCount = 1;
  int listTab = 0, categoryTab = 0;
  EntryMap maps[kMaps];
  uint32_t requestTimes[kMaps] = {};
  uint32_t deadline = 0;
  int received = 0;
  std::vector<const Entry*> rowEntries;

 private:
  void Add(const uint8_t* body, size_t length);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnListTab(int page, void* user);
  static void OnCategoryTab(int page, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool IconTip(Component* c, int x, int y, int alpha, void* user);
  static void DrawNumber(Component* c, int formX, int formY, int alpha, void* user);
};
