// The character's item containers: the bag, the second equipment set and
// the warehouse. A list owns its items and files each one either under its
// equipment place or into a container of numbered cells; windows that show
// foreign items make cell containers of their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>

struct PtrArray;
class Item;

// Numbered cells; the items are not owned.
class ItemSlots {
 public:
  static constexpr int kReadableCells = 252;
  static ItemSlots* Create(int capacity, bool quiet);
  static void Free(ItemSlots* slots);
  void Clear();
  // The cell the item went to, or the item count when it was refused.
  int Add(Item* item);
  bool Remove(Item* item);
  int GetCount() const;
  Item* GetAt(int n) const;
  Item* GetAtSlot(int cell) const;
  int IndexOfSlot(int cell) const;
  int GetCountAt(int n) const;
  int CountByTemplate(uint32_t templateId) const;

  PtrArray* m_items = nullptr;
  int32_t m_capacity = 0;
  int32_t m_highest = 0;
  Item** m_cells = nullptr;
  uint8_t m_quiet = 0;

 private:
  ItemSlots() = default;
  ~ItemSlots();
};

// An automatic-use rule: the items it may use, below which value, how often.
struct AutoUseRule {
  PtrArray* m_templates = nullptr;  // template ids, stored in the pointers
  uint32_t m_threshold = 100;
  uint32_t m_interval = 5000;
  uint32_t m_lastUse = 0;

  AutoUseRule();
  ~AutoUseRule();
  void AddTemplate(uint16_t templateId);
  void SetThreshold(uint32_t value) { m_threshold = value; }
  // 0 an item was used, 1 none of the listed items is held, 2 nothing was
  // needed or allowed.
  int Try(uint32_t value, class ItemList* list);
};

// The auto-play settings the rules read: per watched value (0 mana, 1 HP,
// 2 pet HP, 3 pet mana) a fixed item's serial (-1 none) and the template
// it must have, and whether auto-play's own recovery replaces the rules.
// The auto-play controller writes it every frame from its basic window.
struct AutoUseSettings {
  int32_t serial[4] = {-1, -1, -1, -1};
  uint16_t templateId[4] = {};
  bool ownRecovery = false;
};
AutoUseSettings& AutoUseSettingsRecord();

class ItemList {
 public:
  static constexpr int kMaxCells = 252;
  static ItemList* Create(int capacity, bool isBag);
  static void Free(ItemList* list);

  // Refused (none) besides: a bag or warehouse item when every cell is
  // taken, any item when the list holds MaxHeld() items.
  Item* AddFromRecord(const uint8_t* record, size_t length, bool notify);
  // The most items a list holds: its cells, the equipment places and as
  // many items kept outside the cells.
  int MaxHeld() const;
  void Detach(Item* item, bool free);
  void RemoveBySerial(uint32_t serial, bool free);
  void RemoveAll(bool free = true);
  // Ends an item's time limits and frees it.
  static void FreeItem(Item* item);
  void ApplyMove(uint32_t serial, uint8_t newPlace);
  void AddToList(Item* item);
  void RemoveFromList(Item* item);
  Item* First();
  Item* Next();
  Item* FindBySerial(uint32_t serial);
  Item* FindByTemplate(uint32_t templateId);
  Item* FindByType(int type, bool checkLevel);
  Item* FindByValuePair(int32_t k1, int32_t k2);
  int GetItemRecordValue(uint32_t serial);
  int CountEquipped() const;
  int CountByTemplate(uint32_t templateId, bool withBound) const;
  int RoomFor(uint32_t templateId, bool bound) const;
  bool CanTake(uint32_t templateId, bool bound) const;
  void SetCapacity(int n);
  void SortSlots();
  int Count() const;

  void CreateAutoUseRules();
  void CreateAutoUseRule(int index);
  void RunAutoUse(int rule);

  int32_t m_capacity = 0;
  int32_t m_total = 0;
  int32_t m_usable = 0;
  int32_t m_money = -1;
  int32_t m_cursor = 0;
  uint8_t m_isBag = 0;
  PtrArray* m_all = nullptr;  // owned items
  ItemSlots* m_slots = nullptr;
  Item* m_equip[16] = {};
  AutoUseRule* m_rules[8] = {};

 private:
  ItemList() = default;
  void Index(Item* item);
  void Unindex(Item* item);
  std::unordered_map<uint32_t, Item*> m_bySerial;  // the items of m_all by serial
};

// Quest item goals follow the count of a template (the quest windows).
void UpdateQuestItemCounters(uint32_t templateId);
