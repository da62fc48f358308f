// Trade between two players (form "Trade"): an embedded bag panel, my offer
// of up to twelve items, four pets and a sum of money, and the partner's
// offer as the server shows it. Locking sends the whole offer at once
// (69/20); the trade button confirms (69/23) once both sides are locked.
// The NPC-service holder makes the window on 69/7, feeds it main 69, polls
// it and frees it (which sends 69/4).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/src/render/sprCache.h"
#include "client/src/windows/npc/HolderWindow.h"

struct Component;
struct ComponentEvent;
struct Form;
struct SlaveRecord;
class BagMenu;
class Item;

class TradeMenu : public HolderWindow {
 public:
  static constexpr int kSlots = 12;
  static constexpr int kMaxItems = 12;
  static constexpr int kMaxPets = 4;
  static constexpr int kPetRows = 14;
  static constexpr size_t kLockSize = 72;
  static constexpr uint32_t kNotTradable = 60145;

  static TradeMenu* Create();
  bool Update() override;
  bool Take(const uint8_t* frame, size_t size) override;
  ~TradeMenu() override;

  bool AddMyItem(Item* item);
  bool AddMyPet(SlaveRecord* pet);
  void OnLockResult(const uint8_t* payload, size_t size);
  void OnPartnerLocked(const uint8_t* payload, size_t size);
  void SetMyTab(int tab);
  void SetPartnerTab(int tab);
  // The 72-byte offer of 69/20 as it stands.
  void BuildLock(uint8_t out[kLockSize]) const;
  void Lock();
  void Confirm();

  BagMenu* bag = nullptr;
  Form* form = nullptr;
  std::vector<Item*> myItems;       // bag items (the bag's list owns them)
  std::vector<Item*> partnerItems;  // owned
  std::vector<SlaveRecord*> myPets;       // entries of the player's pet list
  std::vector<SlaveRecord*> partnerPets;  // owned (C allocator)
  bool cancelled = false, completed = false;
  bool locked = false, partnerLocked = false;
  uint32_t removeDeadline = 0;
  int32_t myMoney = 0;
  int myTab = 1, partnerTab = 1;
  Component* mySlots[kSlots] = {};
  Component* partnerSlots[kSlots] = {};
  Component *mask1 = nullptr, *mask2 = nullptr, *lockButton = nullptr, *tradeButton = nullptr;
  Component *fig1 = nullptr, *fig2 = nullptr;
  Component* tabButtons[4] = {};  // type1b..type4b
  Component* tabImages[4] = {};   // type1a..type4a
  Component* counts[4] = {};      // shu1..shu4
  Component* petRows[kPetRows] = {};
  SpriteHandle icons[3];
  SpriteHandle petIcons;

 private:
  TradeMenu() : HolderWindow("TradeMenu") {}
  Item* PartnerItem(uint32_t serial);
  void SetCount(int which, size_t n);
  void SetTab(int side, int tab);
  void ClampMoney(int64_t typed);
  static void OnMySlot(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void OnPetRow(ComponentEvent* e, void* user);
  static void DrawPetRow(Component* c, int formX, int formY, int alpha, void* user);
  static bool PetRowTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnMoneyEvent(ComponentEvent* e, void* user);
  static void DrawMoney(Component* c, int formX, int formY, int alpha, void* user);
};
