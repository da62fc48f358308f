// The secret-book transform window ("changebook", main 122): three pages
// and a moonlight box (35077) make a new page; the random exchange window
// ("panduola", main 121): one unwanted equipment for a random new one. Both
// send their request after a 3-second bar, without a confirm box.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/npc/HolderWindow.h"

struct ComponentEvent;
class BagMenu;

namespace exchange {
constexpr uint32_t kMoonBox = 35077;
// Secret books: 50001-50022, 50201-50222, 50401-50422, 50601-50622.
bool IsSecretBook(uint32_t templateId);
// Equipment the random exchange takes: Type 1-9, 20, 22, 24, 39, 42 or 45.
bool IsExchangeable(int type);
}  // namespace exchange

// What both windows share: the form, bag panel, message line and progress.
class ExchangeWindow : public HolderWindow {
 public:
  ~ExchangeWindow() override;
  bool Update() override;
  bool Take(const uint8_t* frame, size_t size) override;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  void Close();
  void SetText(const char* text);
  const char* Text() const;
  // The slot items go back to the bag; false while running or when empty.
  bool ReturnSlot(Item*& slot);

  Form* form = nullptr;
  BagMenu* bag = nullptr;
  Component* messageLabel = nullptr;
  forge::ProgressTimer progress;
  bool isRunning() const { return progress.running; }

 protected:
  ExchangeWindow(const char* name, uint8_t main, const char* formName);
  void Build(const char* const* slotNames, int slotCount, const char* firstText);
  virtual void Pick(Item* item) = 0;
  virtual void SendRequest() = 0;
  virtual void OnResult(int code) = 0;
  virtual Item** SlotFor(const Component* c) = 0;
  virtual void DropOn(Component* c, Item* item) = 0;
  uint8_t main_;

 private:
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  forge::DoubleClick click_;
};

class PageTransform : public ExchangeWindow {
 public:
  PageTransform() : ExchangeWindow("PageTransform", 122, "changebook") {}
  ~PageTransform() override;
  static PageTransform* Create();
  bool AddBox(Item* item);
  bool AddPage(Item* item, int index);  // -1: the first empty page
  void Start() override;
  void Stop() override;

  Item* moonBox = nullptr;
  Item* pages[3] = {};

 protected:
  void Pick(Item* item) override;
  void SendRequest() override;
  void OnResult(int code) override;
  Item** SlotFor(const Component* c) override;
  void DropOn(Component* c, Item* item) override;
};

class PanduolaMenu : public ExchangeWindow {
 public:
  PanduolaMenu() : ExchangeWindow("PanduolaMenu", 121, "panduola") {}
  ~PanduolaMenu() override;
  static PanduolaMenu* Create();
  bool AddItem(Item* item);
  void Start() override;
  void Stop() override;

  Item* equipment = nullptr;

 protected:
  void Pick(Item* item) override { AddItem(item); }
  void SendRequest() override;
  void OnResult(int code) override;
  Item** SlotFor(const Component* c) override;
  void DropOn(Component*, Item* item) override { if (!equipment) AddItem(item); }
};
