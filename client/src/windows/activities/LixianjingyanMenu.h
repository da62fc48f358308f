// The offline-experience window (form "lixianjingyan"): time spent offline
// earns the right to use offline-experience pills, one per full five hours.
// It shows the offline time, the time still obtainable today and, for each
// of the four pill kinds (templates 35241..35244), the pills held, to use
// and to buy with gold ingots, and sends the use (73/95) and purchase
// (65/55) requests after a confirmation.
//
// CharTransferQuery: the character-transfer query of the HUD's chain. On
// the server's 148/4 it asks for a character id and sends it (148/5); it
// reports the server's answer (148/6).
#pragma once
#include <cstddef>
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;
class ListBox;
class MsgBox;
class InputDialog;

class LixianjingyanMenu {
 public:
  static constexpr int kKinds = 4;
  static constexpr uint32_t kFirstPill = 35241;
  static constexpr int kPrices[kKinds] = {99, 199, 297, 398};
  static constexpr uint32_t kSecondsPerPill = 18000;
  static constexpr uint32_t kDailyCap = 126000;

  static LixianjingyanMenu* Create();
  static void Destroy(LixianjingyanMenu* w);
  // Opens the form and proposes the pills the offline time allows.
  void Show();
  void Update();
  bool OnPacket(const uint8_t*) { return false; }
  bool IsOpen() const;
  // The offline seconds and the seconds still obtainable today (64/122).
  void SetTimes(uint32_t offline, uint32_t today);

  // The buttons of kind n (1..4): the arrows (n 1..4 to use, 5..8 to buy),
  // use and buy.
  void Step(int n, int delta);
  void Use(int kind);
  void Buy(int kind);
  // The clamps and texts of one frame.
  void Refresh();
  uint32_t TodaySeconds() const;

  Form* form = nullptr;
  ListBox* list = nullptr;
  int32_t toUse[kKinds] = {};
  int32_t toBuy[kKinds] = {};
  MsgBox* buyBox = nullptr;
  int buyKind = 0;
  MsgBox* useBox = nullptr;
  int useKind = 0;
  uint32_t offlineSeconds = 0;
  uint32_t todaySeconds = 0;
  int rowOfKind[kKinds] = {-1, -1, -1, -1};

 private:
  struct Hook {
    LixianjingyanMenu* w;
    int n;
    int action;  // 0 use, 1 buy, 2 left, 3 right
  };
  Hook hooks_[kKinds * 6] = {};
  static void OnClose(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawPill(Component* c, int formX, int formY, int alpha, void* user);
  static bool TipPill(Component* c, int rightX, int topY, int alpha, void* user);
  void Poll();
  void SendUse(int kind);
  void SendPurchase(int kind);
};

class CharTransferQuery {
 public:
  static CharTransferQuery* Create() { return new CharTransferQuery(); }
  static void Destroy(CharTransferQuery* q);
  // Takes 148/6; opens the input box on 148/4 without taking it.
  bool OnPacket(const uint8_t* frame);
  void Update();

  InputDialog* box = nullptr;
};
