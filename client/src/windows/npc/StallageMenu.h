// The player's own stall (form "baitan"): bag items and pets put up with a
// price each, a shout line, selling started and stopped, the goods the
// server confirms (98/1, 98/22) and sells or gives back (98/2, 98/21). The
// goods of the last stall are remembered per character in
// "config\PSI_<id>.ini". A child of the main HUD; it takes every main 98.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/render/sprCache.h"

struct Component;
struct ComponentEvent;
struct Form;
struct SlaveRecord;
class BagMenu;
class InputDialog;
class Item;
class MsgBox;

struct StallGoods {
  uint32_t serial = 0;
  uint16_t templateId = 0;
  int32_t price = 0;
  int32_t count = 0;
};
struct StallPetGoods {
  uint32_t petId = 0;
  uint16_t value = 0;
  int32_t price = 0;
};
struct StallGoodsMemory {
  int64_t uniqueId = 0;
  int32_t price = 0;
};

// The page tabs of a stall form ("page1a".."page4a" lit, "page1b".."page4b"
// dark): the three goods pages, of which only those the goods fill can be
// chosen, and page 3, the pets. Shows the wanted page and answers the page
// shown.
int ShowStallPage(struct Form* form, int shown, int wanted, int goodsCount, int slotsPerPage);

class StallageMenu {
 public:
  static constexpr int kSlots = 12;
  static constexpr int kMaxGoods = 36;
  static constexpr int kMaxPetGoods = 12;
  static constexpr int kPetRows = 14;
  static constexpr int32_t kHighestPrice = 500000000;

  static StallageMenu* Create();
  static void Destroy(StallageMenu* w);
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t* frame, size_t size);
  bool OnPacket(const uint8_t* frame);

  // The HUD's window, for the callers outside it (null without a HUD).
  static StallageMenu* Current();
  static void RequestStall();
  static void Open();
  static void CloseStall();
  void SetPage(int page);
  void Hide();
  void SaveGoodsMemory();
  void LoadGoodsMemory();
  void RestoreGoods();
  // "config\PSI_<id>.ini" of the current character.
  static std::string MemoryFile();

  BagMenu* bag = nullptr;
  Form* form = nullptr;
  bool selling = false;
  bool idle = true;
  std::vector<StallGoods> goods;
  std::vector<Item*> items;  // placed on the stall, out of the bag
  std::vector<SlaveRecord*> pets;
  std::vector<StallGoodsMemory> memory;
  std::vector<StallPetGoods> petGoods;
  InputDialog* priceDialog = nullptr;
  InputDialog* shoutDialog = nullptr;
  MsgBox* notice = nullptr;
  MsgBox* memoryBox = nullptr;
  uint32_t pendingSerial = 0xFFFFFFFFu;
  // What the open price dialog prices: an item serial, or a pet id.
  bool pricingPet = false;
  uint32_t pricedPetId = 0;
  int page = 0;
  uint32_t slotDeadline = 0;
  std::string shout;
  int selectedIndex = -1;
  uint32_t selectedId = 0;
  SpriteHandle petIcons, lockIcon;

 private:
  void EndStall();
  void ShowNotice(const char* text);
  void PlaceItem(Item* item);
  void SendPlace(uint32_t serialOrPet, int32_t count, int32_t price);
  void PollDialogs();
  void PollPriceDialog();
  void GoodsRemoved(uint32_t serial, bool withdrawn, int32_t count);
  void PetGoodsRemoved(uint32_t petId, bool withdrawn);
  void Withdraw(int slot);
  int SlotOf(const Component* c) const;
  static void OnBagClose(uintptr_t owner);
  static void OnSlot(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawName(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawShout(Component* c, int formX, int formY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnPetRow(ComponentEvent* e, void* user);
  static void DrawPetRow(Component* c, int formX, int formY, int alpha, void* user);
};
