// The pieces every forging window is built from: the item lock on the bag
// lists (take an item out of the cells, or reserve one unit of a stack), the
// progress timer over "bar"/"timebar", the hint text, the double click of a
// slot, the confirm-box poll and the mall strip that buys a missing
// material. Each window composes the ones it needs and keeps its own record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

struct Form;
struct Component;
struct ComponentEvent;
struct ProgressBar;
class Item;
class ItemList;
class MsgBox;
class BuyCountDialog;
struct MallGoods;

namespace forge {

uint32_t Now();

// The player's primary bag list and the active list (the current equipment
// set's); the same unless the set was switched.
ItemList* PrimaryList();
ItemList* ActiveList();

// Take-out lock: the item leaves the list's cells (and, with `allItems`, its
// all-items list too); giving back puts it into its old cell or the next
// free one and, with `allItems`, appends it again.
void TakeOut(ItemList* list, Item* item, bool allItems);
void GiveBack(ItemList* list, Item* item, bool allItems);
// Reserve lock: one unit of a stack is held by a slot; the bag hides a stack
// whose free count is below 1. Releasing never goes below 0.
void Reserve(Item* item);
void Release(Item* item);
// A left press on a filled slot: the item's pick sound and a drag of it
// (serial, template id, icon) from a window's drag source and slot number.
void StartSlotDrag(const Item* item, int source, int slotNumber);

// A slot's double click: each source file keeps one of these for all its
// windows. True when the click comes before the deadline; every click moves
// the deadline to now + 500 ms.
struct DoubleClick {
  uint32_t deadline = 0;
  bool Click(uint32_t now);
};

// The progress bar on "bar" (yellow, no text) bound to duration and elapsed,
// and "timebar" shown while it runs. `strict`: the operation is due only
// once the elapsed time exceeds the duration (else at or after it).
struct ProgressTimer {
  uint32_t duration = 3000;
  uint32_t elapsed = 0;
  uint32_t start = 0;
  bool running = false;
  bool strict = false;
  ProgressBar* bar = nullptr;
  Component* timebar = nullptr;

  void Build(Form* form, uint32_t durationMs, bool strictlyAfter);
  void Start();
  void Stop();
  // Per frame while running: elapsed follows the clock; true (and stopped)
  // once the operation is due.
  bool Tick();
  void Free();
};

// The hint: the caption of a component (alignment 1), or an owned copy that
// a draw hook shows with an outline.
struct Hint {
  Component* caption = nullptr;  // null: owned text, drawn by Draw
  std::string text;
  bool has = false;
  void Set(const char* value);
  const char* Get() const { return has ? text.c_str() : nullptr; }
  // The draw hook body: the text in the UI font, outlined in (51, 51, 51).
  void Draw(Component* c, int formX, int formY) const;
};

// The window's form takes the input and the interface manager is locked
// to it; Unlock lets every form have input again.
void LockOn(Form* form);
void Unlock();

// A polled box: -1 while open; otherwise the result, and the box is gone.
int PollBox(MsgBox*& box);
void DropBox(MsgBox*& box);

// Up to four mall goods on "sc1%d" (icon), "sc2%d" (price), "sc3%d" (buy),
// 1..4. The strip keeps the goods' item ids and finds the catalogue entries
// at each use: the catalogue may be replaced or emptied meanwhile.
class MallStrip {
 public:
  static constexpr int kPlaces = 4;
  static constexpr size_t kRequestSize = 1024;

  // Hooks the components and sets the price captions of the goods found;
  // with rmbWhenFree, goods at a mall price of 0 show their item's RMB
  // value, the unit price a purchase charges.
  void Bind(Form* form, const uint32_t (&itemIds)[kPlaces], bool rmbWhenFree = false);
  // The purchase flow (count dialog, then confirm box); false when the unit
  // price had to come from an item template that does not exist.
  bool Update();
  void Free();
  ~MallStrip() { Free(); }

  // The goods of a place (null when empty or not in the catalogue).
  const MallGoods* Goods(int place) const;
  // A component's place: the digit after "sc", modulo 10, minus 1.
  static int PlaceOf(const Component* c);
  void Buy(int place);

  uint32_t itemIds[kPlaces] = {};
  std::unique_ptr<uint8_t[]> request;
  BuyCountDialog* countDialog = nullptr;
  MsgBox* confirm = nullptr;
  uint32_t chosen = 0;  // the item id of the goods of the last buy click

 private:
  static void OnBuy(ComponentEvent* e, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool IconTip(Component* c, int rightX, int topY, int alpha, void* user);
  Form* form_ = nullptr;
};

// Equipment the binding windows take: template Type 1..9, 20, 22, 24, 39,
// 42, 45 or 48.
bool IsBindableType(int type);

// The count of items of the templates in a list, bound ones included.
int CountTemplates(ItemList* list, std::initializer_list<uint32_t> ids);

}  // namespace forge
