// The mount and fashion renewal window: two pages, each a form of its own
// (the mount page "zuoqiyanshi", the fashion page "shizhuangyanshi"). The
// player drags a mount or a fashion item from the bag into the page's slot,
// picks a duration, confirms, and after a three-second bar the window asks
// the server to renew the item with time stones (146/2). The HUD makes it on
// first need (the server's 146/0 or the bag's renewal entry), steps it every
// frame and offers it the messages of main 146.
#pragma once
#include <cstddef>
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;
struct ProgressBar;
class ComboBox;
class Item;
class MsgBox;

class ZuoqiyanshiMenu {
 public:
  static constexpr uint32_t kTimeStone = 35198;
  static constexpr uint32_t kTimerMs = 3000;
  static constexpr uint32_t kDoubleClickMs = 500;
  static constexpr int kRecountFrames = 25;
  // The duration options of both pages: days sent and stones needed.
  static constexpr int kOptionDays[3] = {7, 15, 30};
  static constexpr int kOptionStones[3] = {2, 4, 7};

  static ZuoqiyanshiMenu* Create();
  static void Destroy(ZuoqiyanshiMenu* w);
  // The HUD's handler for main 146: 146/0 makes the window in the slot when
  // there is none and opens it, 146/1 returns the item and closes it.
  static bool OnHudPacket(ZuoqiyanshiMenu** slot, const uint8_t* frame);

  void Open();
  void Close();
  void ShowPage(int page);
  // Puts the held item back into the bag's grid; false while busy or empty.
  bool ReturnItem();
  void PlaceItem(Item* item);
  void Confirm();
  void Update();
  bool OnPacket(const uint8_t* frame);
  bool HoldsItem() const { return Held() != nullptr; }
  // The held item, looked up in the bag by its serial: none once the server
  // took it away.
  Item* Held() const;
  // The open flag: set from an opening to the next closing.
  bool IsOpen() const { return openFlag != 0; }
  // Selects a duration option of the page's list (0..2).
  void SelectOption(int page, int option);

  int32_t heldSerial = -1;  // the item placed in the slot, -1 none
  Form* forms[2] = {};  // mount, fashion
  uint8_t page = 255;
  int32_t frameCounter = 0;
  int32_t owned[2] = {}, needed[2] = {};
  uint8_t busy = 0;
  struct Timer {
    uint32_t start = 0, duration = 0, elapsed = 0;
  } timers[2];
  int32_t openFlag = 0;
  MsgBox* confirmBox = nullptr;
  ComboBox* lists[2] = {};
  Component* needText[2] = {};
  Component* ownText[2] = {};
  ProgressBar* bars[2] = {};
  Component* timebars[2] = {};
  uint32_t lastSlotClick = 0;
  bool slotClicked = false;
  // The captions' hook data: page and whether needed (else owned).
  struct CountHook {
    ZuoqiyanshiMenu* w;
    int page;
    bool needed;
  } countHooks[4] = {};

 private:
  void Bind(int page);
  void SetTabs(int page);
  void StartTimer(int page);
  void Recount();
  static void OnTab(ComponentEvent* e, void* user);
  static void OnCloseButton(ComponentEvent* e, void* user);
  static void OnStart(ComponentEvent* e, void* user);
  static void OnSlot(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool TipSlot(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawCount(Component* c, int formX, int formY, int alpha, void* user);
};
